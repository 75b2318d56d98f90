// The DAC, the DMA controller and the sound card, programmed through ports
// the way the game's driver programs them.
#include <cstring>

#include "tests/game/platform/fixture.h"

using namespace tavarix;

namespace {

using PortsTest = PlatformTest;

// A colour number written to DAC_READ or DAC_WRITE selects where to begin; each access to DAC_DATA
// then moves one component on, through red, green and blue and into the next colour.
const uint16_t DAC_READ = 0x3C7;
const uint16_t DAC_WRITE = 0x3C8;
const uint16_t DAC_DATA = 0x3C9;
// Written, this port takes commands and their arguments; read, its bit 7 says that the card is
// busy.
const uint16_t DSP_WRITE = 0x22C;
const uint16_t DSP_READ_DATA = 0x22A;
const uint16_t DSP_READ_STATUS = 0x22E;

TEST_F(PortsTest, DacWritesAndReadsBackAPalette) {
    PortOut(DAC_WRITE, 0);
    for (int i = 0; i < 768; i++)
        PortOut(DAC_DATA, uint8_t(i * 7 % 64));
    PortOut(DAC_READ, 0);
    for (int i = 0; i < 768; i++)
        ASSERT_EQ(PortIn(DAC_DATA), i * 7 % 64) << "component " << i;
    // Component 302 is the blue of colour 100: 302 * 7 = 2114, which leaves 2 after division by
    // 64.
    EXPECT_EQ(Palette()[3 * 100 + 2], (3 * 100 + 2) * 7 % 64);
}

TEST_F(PortsTest, DacKeepsSixBitsAndMovesOnAfterBlue) {
    PortOut(DAC_WRITE, 10);
    // Just the low six bits are kept, so 64 reads back as 0 and 65 as 1. The fourth value lands in
    // colour 11 without selecting it.
    for (uint8_t v : {64, 65, 63, 1, 2, 3})
        PortOut(DAC_DATA, v);
    PortOut(DAC_READ, 10);
    std::vector<int> read;
    for (int i = 0; i < 6; i++)
        read.push_back(PortIn(DAC_DATA));
    EXPECT_EQ(read, (std::vector<int>{0, 1, 63, 1, 2, 3}));
}

TEST_F(PortsTest, PortsNobodyAnswersReadFF) {
    for (uint16_t port : {0x240 + 0x0E, 0x240 + 0x0C, 0x300, 0x3DA, 0x60, 0x388})
        EXPECT_EQ(PortIn(port), 0xFF) << std::hex << port;
    PortOut(0x300, 1);  // ignored
    // Six reads and one write; ports that nobody answers are logged as well.
    EXPECT_EQ(PortLog().size(), 7u);
    EXPECT_EQ(PortWrites().size(), 1u);
}

// Sends command bytes the way a driver does, waiting before each one until the card is no longer
// busy. The wait has no limit, so a card that stayed busy would hang the test.
void Dsp(std::initializer_list<int> bytes) {
    for (int b : bytes) {
        while (PortIn(DSP_WRITE) & 0x80) {
        }
        PortOut(DSP_WRITE, uint8_t(b));
    }
}

// Reads how much channel 1 has left, as bytes minus one. Clearing the flip-flop first makes the
// low byte come first. The low byte is read in its own statement because C++ doesn't fix the order
// of two reads within one expression.
uint16_t DmaCount() {
    PortOut(0x0C, 0);
    int low = PortIn(0x03);
    return uint16_t(low | PortIn(0x03) << 8);
}

// As 31 is odd, the pattern runs through all 256 values before it repeats, so a skipped or doubled
// byte shows. Different seeds keep two blocks apart.
void FillPattern(uint32_t address, int bytes, int seed) {
    for (int i = 0; i < bytes; i++)
        Memory()[address + i] = uint8_t((i * 31 + seed) & 0xFF);
}

TEST_F(PortsTest, ABlockPlaysCountPlusOneBytesAtItsRate) {
    const uint32_t address = 0x23450;
    FillPattern(address, 20000, 1);
    Memory()[address + 20000] = 0x55;  // past the block: never played
    ProgramDma(address, 19999);
    // Speaker on, then time constant 166: 256 - 166 = 90 microseconds a byte, or 11111 a second.
    // 0x14 starts the block, with its length minus one, low byte first: 19999 is 0x4E1F, sent as
    // 0x1F, 0x4E.
    Dsp({0xD1, 0x40, 166, 0x14, 19999 & 0xFF, 19999 >> 8});
    ASSERT_EQ(CardBlocks().size(), 1u);
    EXPECT_EQ(CardBlocks()[0].address, address);
    EXPECT_EQ(CardBlocks()[0].bytes, 20000);
    EXPECT_EQ(int(CardBlocks()[0].rate), 11111);

    AdvanceTime(1.0);
    EXPECT_EQ(PlayedSamples().size(), 11111u);
    EXPECT_EQ(DmaCount(), 19999 - 11111);
    AdvanceTime(1.0);
    EXPECT_EQ(PlayedSamples(), std::string(reinterpret_cast<char*>(Memory() + address), 20000));
    // The count passes 0 after the last byte and wraps to 0xFFFF.
    EXPECT_EQ(DmaCount(), 0xFFFF);
    EXPECT_TRUE(CardBlocks()[0].finished);
    EXPECT_EQ(PortIn(0x08) & 0x02, 0x02);  // channel 1 reached terminal count
}

TEST_F(PortsTest, ANewStartCutsTheBlockThatIsPlaying) {
    FillPattern(0x30000, 20000, 1);
    FillPattern(0x40000, 1000, 2);
    ProgramDma(0x30000, 19999);
    Dsp({0xD1, 0x40, 166, 0x14, 19999 & 0xFF, 19999 >> 8});
    // Half a second at 11111.1 bytes a second is 5555 whole bytes, the point where the cut must
    // fall.
    AdvanceTime(0.5);
    ProgramDma(0x40000, 999);
    Dsp({0x40, 166, 0x14, 999 & 0xFF, 999 >> 8});
    AdvanceTime(1.0);
    ASSERT_EQ(CardBlocks().size(), 2u);
    EXPECT_TRUE(CardBlocks()[0].cut);
    EXPECT_EQ(CardBlocks()[0].played, 5555);
    EXPECT_TRUE(CardBlocks()[1].finished);
    std::string expected(reinterpret_cast<char*>(Memory() + 0x30000), 5555);
    expected.append(reinterpret_cast<char*>(Memory() + 0x40000), 1000);
    EXPECT_EQ(PlayedSamples(), expected);
}

TEST_F(PortsTest, HighSpeedStartAndVersion) {
    Dsp({0xE1});
    EXPECT_EQ(PortIn(DSP_READ_STATUS) & 0x80, 0x80);
    EXPECT_EQ(PortIn(DSP_READ_DATA), 4);
    EXPECT_EQ(PortIn(DSP_READ_DATA), 5);
    EXPECT_EQ(PortIn(DSP_READ_STATUS) & 0x80, 0);

    FillPattern(0x50000, 1000, 3);
    ProgramDma(0x50000, 999);
    // High speed takes two steps: 0x48 sets the length and 0x91 starts the block. The rate is
    // 256000000 / (65536 - 59648), about 43478 a second, so the 0.1 s below is more than 1000
    // bytes need.
    Dsp({0xD1, 0x40, 233, 0x48, 999 & 0xFF, 999 >> 8, 0x91});
    ASSERT_EQ(CardBlocks().size(), 1u);
    EXPECT_TRUE(CardBlocks()[0].highSpeed);
    EXPECT_EQ(CardBlocks()[0].bytes, 1000);
    EXPECT_NEAR(CardBlocks()[0].rate, 256000000.0 / (65536 - 233 * 256), 1e-6);
    AdvanceTime(0.1);
    EXPECT_EQ(PlayedSamples().size(), 1000u);
}

TEST_F(PortsTest, SpeakerOffPlaysSilenceAndMixerKeepsTheVolume) {
    FillPattern(0x30000, 100, 4);
    ProgramDma(0x30000, 99);
    // With the speaker off the block still runs for its full length, but each sample comes out as
    // 128, the middle of unsigned 8-bit sound.
    Dsp({0xD3, 0x40, 166, 0x14, 99, 0});
    AdvanceTime(0.1);
    EXPECT_EQ(PlayedSamples(), std::string(100, char(128)));

    PortOut(0x224, 0x22);
    PortOut(0x225, 0xDD);
    // The mixer register is selected again before it is read back.
    PortOut(0x224, 0x22);
    EXPECT_EQ(PortIn(0x225), 0xDD);
}

// The commands the game's driver does not send, as a program would: reset
// (1 then 0 at +6: 0xAA to read, speaker off, the block cut, a half-sent
// command forgotten), halt and continue, direct output's one argument, and
// the speaker status.
TEST_F(PortsTest, ResetHaltContinueDirectOutputAndSpeakerStatus) {
    const uint16_t DSP_RESET = 0x226;
    auto status = [] {
        Dsp({0xD8});
        return PortIn(DSP_READ_DATA);
    };
    EXPECT_EQ(status(), 0x00);
    Dsp({0xD1});
    EXPECT_EQ(status(), 0xFF);

    FillPattern(0x30000, 2000, 5);
    ProgramDma(0x30000, 1999);
    // 256 - 156 = 100 microseconds a byte, so each 0.01 s below plays 100 samples.
    Dsp({0x40, 156, 0x14, 1999 & 0xFF, 1999 >> 8});  // 10 000 a second
    AdvanceTime(0.01);
    EXPECT_EQ(PlayedSamples().size(), 100u);
    Dsp({0xD0});
    AdvanceTime(0.05);
    EXPECT_EQ(PlayedSamples().size(), 100u) << "halted";
    Dsp({0xD4});
    AdvanceTime(0.01);
    EXPECT_EQ(PlayedSamples().size(), 200u) << "continued";

    Dsp({0x40});  // a time constant whose argument never comes
    PortOut(DSP_RESET, 1);
    EXPECT_FALSE(CardBlocks()[0].cut) << "only the 0 that follows resets";
    PortOut(DSP_RESET, 0);
    EXPECT_TRUE(CardBlocks()[0].cut);
    EXPECT_EQ(PortIn(DSP_READ_STATUS) & 0x80, 0x80);
    EXPECT_EQ(PortIn(DSP_READ_DATA), 0xAA);
    EXPECT_EQ(PortIn(DSP_READ_STATUS) & 0x80, 0);
    // Had the reset kept the half-sent 0x40, it would swallow this 0xD8 as its argument and no
    // status would come back.
    EXPECT_EQ(status(), 0x00) << "the speaker is off after a reset";

    // Direct output takes its sample byte, so the 0xE1 after it is no
    // version query; the next one is.
    Dsp({0x10, 0xE1});
    EXPECT_EQ(PortIn(DSP_READ_STATUS) & 0x80, 0);
    Dsp({0xE1});
    EXPECT_EQ(PortIn(DSP_READ_DATA), 4);
    EXPECT_EQ(PortIn(DSP_READ_DATA), 5);
}

TEST_F(PortsTest, AMaskedChannelStallsTheCard) {
    ProgramDma(0x30000, 99);
    PortOut(0x0A, 0x05);  // masked again
    Dsp({0xD1, 0x40, 166, 0x14, 99, 0});
    AdvanceTime(1.0);
    EXPECT_TRUE(PlayedSamples().empty());
    // The count hasn't moved: the card was started, but the masked channel gave it no bytes.
    EXPECT_EQ(DmaCount(), 99);
}

TEST_F(PortsTest, DmaBuffersNeverCrossAPage) {
    std::vector<uint32_t> buffers;
    for (int i = 0; i < 8; i++) {
        uint32_t b = AllocateDmaBuffer(32767);
        ASSERT_NE(b, 0u);
        // The first and last byte must share a 64 KB page, because the page register stays fixed
        // while the 16-bit address counts up. Two buffers of 32767 bytes fit in one page.
        EXPECT_EQ(b / 0x10000, (b + 32767 - 1) / 0x10000) << std::hex << b;
        EXPECT_LT(b + 32767, FRAME_BUFFER);
        for (uint32_t other : buffers)
            EXPECT_TRUE(b + 32767 <= other || other + 32767 <= b);
        buffers.push_back(b);
    }
    FreeDmaBuffer(buffers[3]);
    EXPECT_EQ(AllocateDmaBuffer(32767), buffers[3]);
    // One byte more than a page can't fit without crossing, so the answer is 0.
    EXPECT_EQ(AllocateDmaBuffer(0x10001), 0u);
}

}  // namespace
