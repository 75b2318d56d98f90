/*
 * Checks how PlayWave cuts a sound file into blocks of at most 32767 bytes, programs the card for
 * them and reacts when there is no file, no setting or no usable card. Each test starts a machine
 * with a BLASTER value, puts a made-up sound file and plays it, then compares the logged port
 * writes, the simulated card's block records and the bytes it played. PlayWave can return while
 * its last block is still sounding, so the tests let time pass through CardPlayed before they
 * judge the played bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/media/media.h"
#include "game/platform/platform.h"
#include "game/platform/test_platform.h"
#include "tests/game/media/media_support.h"

using namespace tavarix;

namespace {

// A sound file: 44 header bytes that must never be played (0xEE), then
// sample bytes that count up from 1 and never hold 0.
std::string WaveFile(int samples) {
    // The sample pattern repeats after 251 bytes, which does not divide 32767: the second block
    // starts with 138, not 1, so playing the first block twice would be noticed.
    std::string file(44, '\xEE');
    for (int i = 0; i < samples; i++)
        file += char(1 + i % 251);
    return file;
}

struct DspBlock {
    int timeConstant;
    int length;  // count + 1
};

// The 0x40 tc 0x14 low high groups written to the DSP.
std::vector<DspBlock> NormalBlocks(const std::vector<PortWrite>& writes) {
    std::vector<uint8_t> dsp;
    for (const PortWrite& w : writes) {
        if (w.port == 0x22C) dsp.push_back(w.value);
    }
    std::vector<DspBlock> blocks;
    for (size_t i = 0; i + 4 < dsp.size(); i++) {
        if (dsp[i] == 0x40 && dsp[i + 2] == 0x14) {
            blocks.push_back({dsp[i + 1], dsp[i + 3] + dsp[i + 4] * 256 + 1});
            // Together with the loop's own step this skips the whole group, so its length bytes
            // cannot be taken for a new command.
            i += 4;
        }
    }
    return blocks;
}

TEST(PlayWave, BlocksAndTheBytesTheCardPlayed) {
    struct Case {
        int samples;
        int blocks;
        size_t played;  // whole blocks of 32 767 or the one short block
    };
    // A file shorter than one block is sent at its own length. From 32767 samples on, full blocks
    // are sent: 40000 leaves 7233 samples for the second block and 25534 zero bytes after them.
    const Case cases[] = {
        {20000, 1, 20000},
        {32767, 2, 2 * 32767},  // the second block is all zero bytes
        {40000, 2, 2 * 32767},  // played through, tail zero-filled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        StartMachine();
        std::string file = WaveFile(c.samples);
        PutRunFile("SOUND.WAV", file);
        InGame([] { PlayWave("SOUND.WAV", 11000); });

        std::vector<PortWrite> writes = TakePortWrites();
        std::vector<DspBlock> blocks = NormalBlocks(writes);
        ASSERT_EQ(int(blocks.size()), c.blocks);
        for (const DspBlock& b : blocks) {
            // 1000000 / 11000 is 90 without its fraction, and 256 - 90 = 166.
            EXPECT_EQ(b.timeConstant, 166);
            EXPECT_EQ(b.length, std::min(c.samples, 32767));
        }

        // Must come before the block records are read, since it lets the last block finish.
        std::vector<uint8_t> played = CardPlayed();
        ASSERT_EQ(int(CardBlocks().size()), c.blocks);
        for (const CardBlock& b : CardBlocks()) {
            EXPECT_EQ(b.bytes, std::min(c.samples, 32767));
            EXPECT_EQ(b.played, b.bytes);
            EXPECT_FALSE(b.cut);
            // The blocks share one buffer, so refilling it before the previous block has played
            // out would change the bytes compared below.
            EXPECT_EQ(b.address, CardBlocks()[0].address);
        }
        std::vector<uint8_t> expected(file.begin() + 44, file.end());
        expected.resize(c.played, 0);
        ASSERT_EQ(played.size(), expected.size());
        EXPECT_EQ(played.front(), 1);  // byte 44 of the file
        EXPECT_TRUE(played == expected) << "the card played other bytes";
        EXPECT_TRUE(ScreenLines().empty());
    }
}

TEST(PlayWave, SpeakerAndVolumeBeforeTheFirstBlock) {
    StartMachine();
    PutRunFile("SOUND.WAV", WaveFile(100));
    InGame([] { PlayWave("SOUND.WAV", 17000); });
    std::vector<PortWrite> writes = TakePortWrites();
    ASSERT_GE(writes.size(), 3u);
    // The mixer takes a register number at 0x224 and its value at 0x225, so the order of these two
    // writes matters.
    EXPECT_EQ(std::vector<PortWrite>(writes.begin(), writes.begin() + 3),
              (std::vector<PortWrite>{{0x22C, 0xD1}, {0x224, 0x22}, {0x225, 0xDD}}));
    std::vector<DspBlock> blocks = NormalBlocks(writes);
    ASSERT_EQ(blocks.size(), 1u);
    // 256 - 58, as 1000000 / 17000 is 58 without its fraction.
    EXPECT_EQ(blocks[0].timeConstant, 198);
    EXPECT_EQ(blocks[0].length, 100);
}

TEST(PlayWave, HighRatePlaysThroughAtHighSpeed) {
    StartMachine();
    std::string file = WaveFile(40000);
    PutRunFile("FAST.WAV", file);
    InGame([] { PlayWave("FAST.WAV", 44100); });
    std::vector<uint8_t> played = CardPlayed();
    ASSERT_EQ(CardBlocks().size(), 2u);
    for (const CardBlock& b : CardBlocks()) {
        EXPECT_TRUE(b.highSpeed);
        EXPECT_EQ(b.played, 32767);
        EXPECT_FALSE(b.cut);
    }
    std::vector<uint8_t> expected(file.begin() + 44, file.end());
    expected.resize(2 * 32767, 0);
    EXPECT_TRUE(played == expected) << "the card played other bytes";
}

TEST(PlayWave, NothingPlaysForAMissingOrHeaderOnlyFile) {
    StartMachine();
    InGame([] { PlayWave("NOSUCH.WAV", 11000); });
    // Trying to open a missing file must not create it.
    EXPECT_FALSE(RunFileExists("NOSUCH.WAV"));
    PutRunFile("EMPTY.WAV", std::string(44, '\x80'));
    InGame([] { PlayWave("EMPTY.WAV", 11000); });
    std::vector<PortWrite> writes = TakePortWrites();
    // The DMA controller's ports lie below 0x100. Writes to the card itself are allowed here, but
    // no transfer may be set up.
    for (const PortWrite& w : writes)
        EXPECT_GE(w.port, 0x100) << "DMA written: " << Describe({w});
    EXPECT_TRUE(CardPlayed().empty());
}

TEST(PlayWave, WithoutBlasterPrintsTheMessageAndKeepsTheLastSettings) {
    // No card ever configured: nothing is sent to any port.
    StartMachine(nullptr);
    PutRunFile("SOUND.WAV", WaveFile(100));
    InGame([] { PlayWave("SOUND.WAV", 11000); });
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{MESSAGE_NO_BLASTER});
    EXPECT_EQ(TakePortWrites(), std::vector<PortWrite>{});
    EXPECT_TRUE(CardPlayed().empty());

    // Settings read by an earlier sound stay in use.
    blasterSettings.basePort = 0x220;
    blasterSettings.dmaChannel = 1;
    InGame([] { PlayWave("SOUND.WAV", 11000); });
    EXPECT_EQ(ScreenLines(), (std::vector<std::string>{MESSAGE_NO_BLASTER, MESSAGE_NO_BLASTER}));
    EXPECT_EQ(CardPlayed().size(), 100u);
}

TEST(PlayWave, UnsupportedChannelPrintsOncePerBlockAndPlaysNothing) {
    StartMachine("A220 I5 D5");
    PutRunFile("SOUND.WAV", WaveFile(40000));
    InGame([] { PlayWave("SOUND.WAV", 11000); });
    // 40000 samples make two blocks, hence two messages.
    EXPECT_EQ(ScreenLines(), (std::vector<std::string>{MESSAGE_DMA_CHANNEL, MESSAGE_DMA_CHANNEL}));
    EXPECT_TRUE(CardPlayed().empty());
}

TEST(PlayWave, NoCardAnsweringPlaysNothingAndReturns) {
    // The simulated card sits at 0x220, so nothing answers at 0x240; the call must still come
    // back.
    StartMachine("A240 I5 D1");
    PutRunFile("SOUND.WAV", WaveFile(40000));
    InGame([] { PlayWave("SOUND.WAV", 11000); });
    EXPECT_TRUE(CardPlayed().empty());
}

TEST(PlayWave, ACardThatDoesNotPlayIsWaitedForOnlyBriefly) {
    // The simulated card fetches on channel 1, so a block programmed on
    // channel 3 never moves the count.
    StartMachine("A220 I5 D3");
    PutRunFile("SOUND.WAV", WaveFile(100000));
    InGame([] { PlayWave("SOUND.WAV", 11000); });
    // 100000 samples are three full blocks and one with the last 1699.
    EXPECT_EQ(NormalBlocks(TakePortWrites()).size(), 4u);
    // Read before CardPlayed, which adds 30 seconds. A full block would last about 2.9 seconds at
    // this rate, so the limit of half a second per block shows that PlayWave gives up early.
    EXPECT_LT(EmulatedSeconds(), 4 * 0.5);
    EXPECT_TRUE(CardPlayed().empty());
}

TEST(PlayWave, ANewSoundCutsThePreviousOne) {
    StartMachine();
    PutRunFile("A.WAV", WaveFile(20000));
    PutRunFile("B.WAV", std::string(44, '\0') + std::string(300, '\x90'));
    InGame([] { PlayWave("A.WAV", 11000); });
    InGame([] { PlayWave("B.WAV", 11000); });
    std::vector<uint8_t> played = CardPlayed();
    ASSERT_GE(played.size(), 300u);
    // Fewer bytes than both sounds together means the first was cut; the last 300 must be the
    // second sound, whole.
    EXPECT_LT(played.size(), 20000u + 300u);
    EXPECT_TRUE(std::vector<uint8_t>(played.end() - 300, played.end()) ==
                std::vector<uint8_t>(300, 0x90));
}

}  // namespace
