// The WAV capture writes exactly what the card plays, cut blocks included.
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "game/platform/machine.h"
#include "tests/game/platform/fixture.h"

using namespace tavarix;

namespace {

using AudioTest = PlatformTest;

void StartBlock(uint32_t address, int count, uint8_t timeConstant) {
    ProgramDma(address, count);
    for (int b : {0xD1, 0x40, int(timeConstant), 0x14, count & 0xFF, count >> 8})
        PortOut(0x22C, uint8_t(b));
}

uint32_t Little(const std::string& bytes, int at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; i--)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

TEST_F(AudioTest, WaveCaptureHoldsThePlayedBytesAtTheFirstRate) {
    std::string path = folder_ + "/out.wav";
    std::string error;
    ASSERT_TRUE(OpenWaveCapture(path, &error)) << error;
    for (int i = 0; i < 3000; i++)
        Memory()[0x30000 + i] = uint8_t(i % 251);
    StartBlock(0x30000, 2999, 166);        // 11111 per second
    AdvanceTime(0.1);                      // 1111 bytes, then cut
    StartBlock(0x30000 + 2000, 499, 156);  // 10000 per second, played whole
    AdvanceTime(1.0);
    FinishWaveCapture();

    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 44u + 1111 + 500);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(Little(file, 4), 36u + 1611);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Little(file, 24), 11111u);  // the first block's rate
    EXPECT_EQ(uint8_t(file[34]), 8);      // bits per sample
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(Little(file, 40), 1611u);
    EXPECT_EQ(file.substr(44), PlayedSamples());
    EXPECT_EQ(file.substr(44, 1111),
              std::string(reinterpret_cast<char*>(Memory() + 0x30000), 1111));
}

TEST_F(AudioTest, TheDeviceSideResamplesAndFallsSilentAfterTheBlock) {
    for (int i = 0; i < 100; i++)
        Memory()[0x30000 + i] = 255;
    SetCardClockDriven(false);
    StartBlock(0x30000, 99, 156);  // 10000 per second
    // 440 device frames at 44000 per second take 100 card samples.
    float out[600];
    RenderCard(out, 600, 44000);
    EXPECT_EQ(PlayedSamples().size(), 100u);
    EXPECT_GT(out[200], 0.5f);
    EXPECT_NEAR(out[599], 0.0f, 1e-6);
    SetCardClockDriven(true);
}

// The audio rule of machine.h with a real second thread, as the device
// callback runs: it renders under the lock while the game programs the card
// through ports and writes the buffer without the lock, but only once the
// block before has played out. ThreadSanitizer (make check-thread) sees
// every access the two make.
std::mutex audioLock;

TEST_F(AudioTest, TheAudioThreadAndTheGameShareTheCardByTheRule) {
    hooks.lockAudio = [] { audioLock.lock(); };
    hooks.unlockAudio = [] { audioLock.unlock(); };
    hooks.lockAudio();
    SetCardClockDriven(false);
    hooks.unlockAudio();
    std::atomic<bool> stop = false;
    std::thread device([&] {
        float out[256];
        while (!stop) {
            hooks.lockAudio();
            RenderCard(out, 256, 44100);
            hooks.unlockAudio();
            std::this_thread::yield();
        }
    });
    auto dmaCount = [] {
        PortOut(0x0C, 0);
        int low = PortIn(0x03);
        return low | PortIn(0x03) << 8;
    };
    const uint8_t fills[] = {0xC0, 0x40};
    for (uint8_t fill : fills) {
        for (int i = 0; i < 1000; i++)
            Memory()[0x30000 + i] = fill;
        StartBlock(0x30000, 999, 156);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (dmaCount() != 0xFFFF && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    stop = true;
    device.join();
    hooks.lockAudio = hooks.unlockAudio = [] {};
    EXPECT_EQ(PlayedSamples(), std::string(1000, char(0xC0)) + std::string(1000, char(0x40)));
}

}  // namespace
