/*
 * Checks the Sound Blaster code by comparing the exact port writes it makes on a simulated
 * machine. The tests go from parsing the BLASTER variable through time constants and DSP version
 * to starting a block of output by DMA. They share the global blasterSettings and the machine's
 * log of port writes. A test therefore starts the machine, sets the base port, discards earlier
 * writes with TakePortWrites and only then makes the call under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/media/media.h"
#include "game/platform/platform.h"
#include "tests/game/media/media_support.h"

using namespace tavarix;

namespace {

TEST(ParseBlaster, FieldsTable) {
    struct Case {
        const char* value;
        int dma, base, irq;  // expected, starting from 9, 0x999, 9
    };
    // The base takes up to three hex digits, so "A2201" gives 0x220 and "A22" gives 0x22. When a
    // field is repeated the last one counts, and a field letter without a digit gives 0 rather
    // than keeping the old value.
    const Case cases[] = {
        {"A220 I5 D1 H5 P330 T6", 1, 0x220, 5},
        {"A220 I7 D3", 3, 0x220, 7},
        {"A240 D5", 5, 0x240, 9},
        {"A22", 9, 0x22, 9},
        {"A2", 9, 0x2, 9},
        {"a220 i5 d1", 9, 0x999, 9},  // lower-case letters are not fields
        {"I10", 9, 0x999, 1},         // one digit only
        {"AXYZ IX D", 0, 0, 0},       // no digit gives 0
        {"D1 A220 D3 A260", 3, 0x260, 9},
        {"A2201", 9, 0x220, 9},
        {"H5 P330 T6", 9, 0x999, 9},
    };
    for (const Case& c : cases) {
        // Set afresh for each case to values that no case sets, so a field that was not found
        // shows as untouched.
        int16_t dma = 9, base = 0x999, irq = 9;
        ParseBlaster(c.value, dma, base, irq);
        EXPECT_EQ(dma, c.dma) << c.value;
        EXPECT_EQ(base, c.base) << c.value;
        EXPECT_EQ(irq, c.irq) << c.value;
    }
}

TEST(ReadBlasterSettings, MissingOrEmptyPrintsTheMessageAndKeepsTheSettings) {
    // The cast gives both list elements one type; a bare nullptr beside a string literal would not
    // compile in this loop.
    for (const char* blaster : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(blaster ? "empty" : "unset");
        StartMachine(blaster);
        int16_t dma = 1, base = 0x220, irq = 5;
        ReadBlasterSettings(dma, base, irq);
        EXPECT_EQ(dma, 1);
        EXPECT_EQ(base, 0x220);
        EXPECT_EQ(irq, 5);
        EXPECT_EQ(ScreenLines(), std::vector<std::string>{MESSAGE_NO_BLASTER});
    }
    // All three values differ from the starting ones below, so a field left unread would show.
    StartMachine("A240 I7 D3");
    int16_t dma = 1, base = 0x220, irq = 5;
    ReadBlasterSettings(dma, base, irq);
    EXPECT_EQ(dma, 3);
    EXPECT_EQ(base, 0x240);
    EXPECT_EQ(irq, 7);
    EXPECT_TRUE(ScreenLines().empty());
}

// Normal speed is 256 minus the whole part of 1000000 / rate: 11000 gives 256 - 90 = 166. High
// speed is the high byte of 65536 - 256000000 / rate: 23000 gives 54406, and 54406 / 256 is 212.
TEST(TimeConstants, NormalAndHighSpeed) {
    EXPECT_EQ(NormalTimeConstant(10000), 156);
    EXPECT_EQ(NormalTimeConstant(11000), 166);
    EXPECT_EQ(NormalTimeConstant(17000), 198);
    EXPECT_EQ(NormalTimeConstant(22999), 213);
    EXPECT_EQ(HighSpeedTimeConstant(23000), 212);
    EXPECT_EQ(HighSpeedTimeConstant(44100), 233);
}

TEST(DspVersion, WrittenAsMajorPointMinor) {
    struct Case {
        int major, minor;
        float version;
        bool highSpeed;
    };
    // The minor number is written behind the point as it stands, so minor 5 gives 4.5 but minor 13
    // gives 4.13. High speed begins at 3.0; 2.99 is still too old.
    const Case cases[] = {
        {3, 2, 3.2f, true}, {4, 13, 4.13f, true},  {2, 1, 2.1f, false},
        {3, 0, 3.0f, true}, {2, 99, 2.99f, false}, {4, 5, 4.5f, true},
    };
    for (const Case& c : cases) {
        float v = VersionNumber(c.major, c.minor);
        EXPECT_FLOAT_EQ(v, c.version) << c.major << "." << c.minor;
        EXPECT_EQ(HighSpeedCapable(v), c.highSpeed) << c.major << "." << c.minor;
    }
}

TEST(DspVersion, AsksTheCard) {
    StartMachine();
    blasterSettings.basePort = 0x220;
    TakePortWrites();
    // The simulated card answers 4 and 5.
    EXPECT_FLOAT_EQ(DspVersion(), 4.5f);
    // The DSP command port is the base plus 0xC, and 0xE1 asks for the version.
    EXPECT_EQ(TakePortWrites(), (std::vector<PortWrite>{{0x22C, 0xE1}}));
}

TEST(Dsp, SpeakerAndMasterVolume) {
    StartMachine();
    blasterSettings.basePort = 0x220;
    TakePortWrites();
    SetSpeaker(1);
    SetSpeaker(0);
    int16_t right = 13, left = 13;
    MasterVolume(right, left, 0);
    // 0xD1 turns the speaker on and 0xD3 off. The mixer takes register 0x22 at base + 4 and its
    // value at base + 5, one volume in each half: 13 and 13 make 0xDD.
    EXPECT_EQ(TakePortWrites(),
              (std::vector<PortWrite>{{0x22C, 0xD1}, {0x22C, 0xD3}, {0x224, 0x22}, {0x225, 0xDD}}));
    // With 1 as the last argument the volumes are read back from the card. Starting from 3 and 2
    // shows that both variables were overwritten.
    right = 3, left = 2;
    MasterVolume(right, left, 1);
    EXPECT_EQ(right, 13);
    EXPECT_EQ(left, 13);
}

// Nothing answers at this base, so the waits for the DSP must end by themselves, and no command
// may go out afterwards.
TEST(Dsp, NoCardAnsweringGivesUp) {
    StartMachine("A240 I5 D1");
    blasterSettings.basePort = 0x240;
    TakePortWrites();
    DspWrite(0xD1);
    DspRead();
    SetSpeaker(1);
    EXPECT_EQ(TakePortWrites(), std::vector<PortWrite>{});
}

// The buffer's linear address is segment * 16 + offset.
struct Block {
    int channel;
    int32_t segment, offset, length, rate;
};

std::vector<PortWrite> StartBlock(Block b) {
    blasterSettings.basePort = 0x220;
    blasterSettings.dmaChannel = int16_t(b.channel);
    TakePortWrites();
    int32_t length = b.length;
    InGame([&] { StartOutputBlock(b.segment, b.offset, length, b.rate); });
    // The length is passed by reference and comes back one lower, because the DMA controller and
    // the DSP take the count minus one. This holds for refused blocks too, since every caller
    // passes through this check.
    EXPECT_EQ(length, b.length - 1);
    return TakePortWrites();
}

TEST(StartOutputBlock, NormalSpeedSequence) {
    StartMachine();
    std::vector<PortWrite> writes = StartBlock({1, 0x2000, 0x0010, 32767, 11000});
    // Channel 1 is masked (4 + 1), the flip-flop cleared and the mode set. Address 0x20010 then
    // goes out as 0x10, 0x00 and page 2, and 32767 - 1 = 0x7FFE low byte first, before the channel
    // is unmasked. The DSP gets time constant 0xA6 = 166 and command 0x14 with the same count.
    std::vector<PortWrite> expected = {
        {0x0A, 0x05},  {0x0C, 0x00},  {0x0B, 0x49},  {0x02, 0x10},  {0x02, 0x00},
        {0x83, 0x02},  {0x03, 0xFE},  {0x03, 0x7F},  {0x0A, 0x01},  // DMA
        {0x22C, 0x40}, {0x22C, 0xA6}, {0x22C, 0x14}, {0x22C, 0xFE}, {0x22C, 0x7F},
    };
    EXPECT_EQ(writes, expected) << Describe(writes);
    EXPECT_EQ(blasterSettings.dmaCountPort, 0x03);
}

TEST(StartOutputBlock, HighSpeedSequence) {
    StartMachine();
    std::vector<PortWrite> writes = StartBlock({1, 0x2000, 0x0010, 20000, 23000});
    // The version is asked only after the DMA channel is ready. Command 0x48 sets the block size,
    // 19999 = 0x4E1F, and 0x91 starts the output.
    std::vector<PortWrite> expected = {
        {0x0A, 0x05},  {0x0C, 0x00},  {0x0B, 0x49},  {0x02, 0x10},  {0x02, 0x00},  {0x83, 0x02},
        {0x03, 0x1F},  {0x03, 0x4E},  {0x0A, 0x01},  {0x22C, 0xE1}, {0x22C, 0x40}, {0x22C, 0xD4},
        {0x22C, 0x48}, {0x22C, 0x1F}, {0x22C, 0x4E}, {0x22C, 0x91},
    };
    EXPECT_EQ(writes, expected) << Describe(writes);
}

// A card older than DSP 3 cannot play at high speed: the DMA channel is
// programmed and unmasked, the version asked, then the message and nothing
// more; normal speed still plays on it.
TEST(StartOutputBlock, HighSpeedOnAnOldDspPrintsTheMessageAndStartsNothing) {
    StartMachine("A220 I5 D1 H5 P330 T6", 2, 1);
    std::vector<PortWrite> writes = StartBlock({1, 0x2000, 0x0010, 20000, 23000});
    std::vector<PortWrite> expected = {
        {0x0A, 0x05}, {0x0C, 0x00}, {0x0B, 0x49}, {0x02, 0x10}, {0x02, 0x00},
        {0x83, 0x02}, {0x03, 0x1F}, {0x03, 0x4E}, {0x0A, 0x01}, {0x22C, 0xE1},
    };
    EXPECT_EQ(writes, expected) << Describe(writes);
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{MESSAGE_HIGH_SPEED});
    EXPECT_FALSE(OutputBlockStarted());
    // Same machine as before, so this also shows that the refusal leaves normal playback usable.
    StartBlock({1, 0x2000, 0x0010, 100, 11000});
    EXPECT_TRUE(OutputBlockStarted());
}

TEST(StartOutputBlock, RateJustBelowHighSpeedTakesTheNormalPath) {
    StartMachine();
    std::vector<PortWrite> writes = StartBlock({1, 0x2000, 0, 100, 22999});
    // 9 DMA writes and 5 DSP writes: no version query and no 0x91. The size must hold before
    // begin() + 9 is used.
    ASSERT_EQ(writes.size(), 14u) << Describe(writes);
    EXPECT_EQ(std::vector<PortWrite>(writes.begin() + 9, writes.end()),
              (std::vector<PortWrite>{
                  {0x22C, 0x40}, {0x22C, 0xD5}, {0x22C, 0x14}, {0x22C, 99}, {0x22C, 0}}));
}

TEST(StartOutputBlock, ChannelPortsAndPages) {
    struct Case {
        int channel;
        int32_t segment, offset;
        uint16_t address, count, page;
        uint8_t mode, low, high, pageValue;
    };
    // Address and count ports are 2 * channel and the one after it, but page ports follow no
    // order. Segment 0x1000 with offset 0x2345 is linear 0x12345: low 0x45, high 0x23, page 1.
    const Case cases[] = {
        {0, 0x0800, 0x0005, 0x00, 0x01, 0x87, 0x48, 0x05, 0x80, 0x0},
        {1, 0x1000, 0x2345, 0x02, 0x03, 0x83, 0x49, 0x45, 0x23, 0x1},  // second 64 KB page
        {2, 0x1FFF, 0x000F, 0x04, 0x05, 0x81, 0x4A, 0xFF, 0xFF, 0x1},
        {3, 0x9000, 0x0000, 0x06, 0x07, 0x82, 0x4B, 0x00, 0x00, 0x9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        StartMachine();
        std::vector<PortWrite> writes = StartBlock({c.channel, c.segment, c.offset, 256, 10000});
        ASSERT_GE(writes.size(), 9u) << Describe(writes);
        std::vector<PortWrite> dma(writes.begin(), writes.begin() + 9);
        std::vector<PortWrite> expected = {
            {0x0A, uint8_t(c.channel + 4)},
            {0x0C, 0},
            {0x0B, c.mode},
            {c.address, c.low},
            {c.address, c.high},
            {c.page, c.pageValue},
            {c.count, 0xFF},
            {c.count, 0x00},
            {0x0A, uint8_t(c.channel)},
        };
        EXPECT_EQ(dma, expected) << Describe(dma);
        EXPECT_EQ(blasterSettings.dmaCountPort, c.count);
        // Index 10 is the byte after command 0x40, the time constant for 10000.
        EXPECT_EQ(writes[10], (PortWrite{0x22C, 156}));
    }
}

// The channel is checked before the first port write, so not even the mask register is touched.
TEST(StartOutputBlock, ChannelAboveThreePrintsAndWritesNothing) {
    StartMachine();
    std::vector<PortWrite> writes = StartBlock({5, 0x2000, 0, 100, 11000});
    EXPECT_EQ(writes, std::vector<PortWrite>{});
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{MESSAGE_DMA_CHANNEL});
    EXPECT_FALSE(OutputBlockStarted());
}

}  // namespace
