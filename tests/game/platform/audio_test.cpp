// The WAV capture holds what a listener hears; the device side resamples;
// the audio thread and the game share the card by the audio rule.
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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

// The capture's samples, each taken as the nearest of the levels, counted
// in runs: {level, length} in order. The few samples interpolated between
// two levels (a run shorter than a byte's worth) are left out.
std::vector<std::pair<int, int>> Runs(const std::string& data, const std::vector<int>& levels) {
    const int SHORTEST = 6;
    std::vector<std::pair<int, int>> raw;
    for (unsigned char c : data) {
        int nearest = levels[0];
        for (int level : levels)
            if (std::abs(int(c) - level) < std::abs(int(c) - nearest)) nearest = level;
        if (raw.empty() || raw.back().first != nearest) raw.push_back({nearest, 0});
        raw.back().second++;
    }
    std::vector<std::pair<int, int>> runs;
    for (const auto& run : raw) {
        if (run.second < SHORTEST) continue;
        if (!runs.empty() && runs.back().first == run.first) {
            runs.back().second += run.second;
        } else {
            runs.push_back(run);
        }
    }
    return runs;
}

// What a listener hears, at 44 100 samples a second: each block at its own
// rate (a cut one as far as it played), the pause between two sounds as
// silence, a long pause shortened to two seconds.
TEST_F(AudioTest, WaveCaptureHoldsEachSoundAtItsOwnRateAndThePausesBetween) {
    std::string path = folder_ + "/out.wav";
    std::string error;
    ASSERT_TRUE(OpenWaveCapture(path, &error)) << error;
    struct Sound {
        uint32_t address;
        int bytes;
        uint8_t timeConstant;
        uint8_t level;
        double then;  // seconds to let pass after it starts
    };
    const Sound sounds[] = {
        {0x30000, 2999, 166, 0x40, 0.1},  // 11 111 a second, cut after 1111 bytes
        {0x31000, 500, 156, 0xC0, 1.0},   // 10 000 a second, whole, then 0.95 s of pause
        {0x32000, 300, 197, 0x20, 6.0},   // 16 949 a second, then a pause cut to 2 s
        {0x33000, 200, 166, 0xE0, 1.0},
    };
    for (const Sound& sound : sounds) {
        for (int i = 0; i < sound.bytes; i++)
            Memory()[sound.address + i] = sound.level;
        StartBlock(sound.address, sound.bytes - 1, sound.timeConstant);
        AdvanceTime(sound.then);
    }
    FinishWaveCapture();

    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(Little(file, 4), 36u + (file.size() - 44));
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Little(file, 24), 44100u);  // one output rate
    EXPECT_EQ(Little(file, 28), 44100u);
    EXPECT_EQ(uint8_t(file[34]), 8);  // bits per sample
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(Little(file, 40), file.size() - 44);

    auto runs = Runs(file.substr(44), {128, 0x40, 0xC0, 0x20, 0xE0});
    const std::pair<int, double> expected[] = {
        {0x40, 1111 * 44100 / (1e6 / 90)},
        {0xC0, 500 * 44100 / (1e6 / 100)},
        {128, 0.95 * 44100},
        {0x20, 300 * 44100 / (1e6 / 59)},
        {128, 2.0 * 44100},
        {0xE0, 200 * 44100 / (1e6 / 90)},
    };
    std::string listed;
    for (const auto& [level, length] : runs)
        listed += std::to_string(level) + "x" + std::to_string(length) + " ";
    ASSERT_EQ(runs.size(), std::size(expected)) << listed;
    for (size_t i = 0; i < runs.size(); i++) {
        EXPECT_EQ(runs[i].first, expected[i].first) << "run " << i;
        EXPECT_NEAR(runs[i].second, expected[i].second, expected[i].second / 100) << "run " << i;
    }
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
