// Pictures in pixels: asking the terminal, choosing, placing, and what the
// kitty and sixel encoders emit, decoded back (libpng, libsixel).
#include "host/pictures/pictures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sixel.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/keys.h"
#include "host/render.h"

using namespace host;

namespace {

// Makes terminal bytes printable, so that a failed comparison shows the sequence instead of acting
// on the terminal that prints the log. ESC becomes \e, any other byte outside 0x20..0x7e becomes
// \x and two hex digits, so "\x1b[A" reads \e[A and 0xc3 reads \xc3. The loop takes bytes as
// unsigned char: as a signed char, 0xc3 would be negative and print as ffffffc3.
std::string Visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1b) {
            out += "\\e";
        } else if (c < 0x20 || c >= 0x7f) {
            // Four characters and the terminating NUL are all that \x and two digits need.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// --- Asking the terminal ----------------------------------------------------

const char* const KITTY_OK = "\x1b_Gi=31;OK\x1b\\";
// Carries the id 31 of the query, like KITTY_OK, so only the text after the semicolon tells a
// refusal from support.
const char* const KITTY_ERROR = "\x1b_Gi=31;ENOENT:unsupported\x1b\\";
// Device attributes: the first number is the terminal's class, the ones after it its features. The
// 4 among the features is what stands for sixel here, and DA1_PLAIN differs by lacking it.
const char* const DA1_SIXEL = "\x1b[?63;1;2;4;6;9;15;22c";
const char* const DA1_PLAIN = "\x1b[?62;1;6;9;22c";
// Class 1 with feature 2, the shortest answer in the tables; neither number may be read as sixel.
const char* const DA1_VT100 = "\x1b[?1;2c";
// The height comes before the width: 6;20;10 is a cell 10 wide and 20 high. AREA_800X500 has the
// same order, so a swap in the decoder shows up in the expected sizes.
const char* const CELL_10X20 = "\x1b[6;20;10t";
const char* const AREA_800X500 = "\x1b[4;500;800t";

// One read from the terminal. Its time counts from the start of the probe, and its bytes end at
// the first NUL, so a chunk cannot hold a NUL itself.
struct Chunk {
    int atMs;
    const char* bytes;
};

// A script of reads and the state expected after them. The key bytes are what the probe must hand
// on, in the order typed, with the answers taken out; a size of 0 means that no answer gave one.
struct ProbeCase {
    const char* name;
    std::vector<Chunk> chunks;  // from the start of the probe
    int endMs;                  // the last look, with no input
    // While this is false the choice is not compared, so the protocol named in such a row is only
    // a filler.
    bool done;
    Pictures chosen;  // for auto outside a multiplexer
    std::string keys;
    int cellWidth, cellHeight, areaWidth, areaHeight;
};

// Plays each script into a fresh probe with made-up times, so the deadlines are tested without
// waiting. The rows at 99 and 100 ms pin the deadline from both sides, and those at 150 and 2000
// ms pin the span in which a late answer still counts.
TEST(PictureProbe, AnswersFromATableOfTerminals) {
    const ProbeCase cases[] = {
        {"kitty: graphics answer, then DA1",
         {{3, KITTY_OK}, {3, CELL_10X20}, {4, DA1_PLAIN}},
         4,
         true,
         PICTURES_KITTY,
         "",
         10,
         20,
         0,
         0},
        {"kitty and sixel both: kitty first",
         {{3, "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[4;500;800t\x1b[?62;4c"}},
         3,
         true,
         PICTURES_KITTY,
         "",
         10,
         20,
         800,
         500},
        {"kitty's error answer",
         {{2, KITTY_ERROR}, {2, DA1_PLAIN}},
         2,
         true,
         PICTURES_BLOCKS,
         "",
         0,
         0,
         0,
         0},
        {"DA1 with 4: sixel", {{5, DA1_SIXEL}}, 5, true, PICTURES_SIXEL, "", 0, 0, 0, 0},
        {"DA1 with 4 and an area size",
         {{5, AREA_800X500}, {6, DA1_SIXEL}},
         6,
         true,
         PICTURES_SIXEL,
         "",
         0,
         0,
         800,
         500},
        {"DA1 without 4", {{5, DA1_PLAIN}}, 5, true, PICTURES_BLOCKS, "", 0, 0, 0, 0},
        {"a VT100's class 1 and attribute 2 are no sixel",
         {{5, DA1_VT100}},
         5,
         true,
         PICTURES_BLOCKS,
         "",
         0,
         0,
         0,
         0},
        {"no answer at all: done at 100 ms", {}, 100, true, PICTURES_BLOCKS, "", 0, 0, 0, 0},
        {"no answer yet at 99 ms", {}, 99, false, PICTURES_BLOCKS, "", 0, 0, 0, 0},
        {"the kitty answer alone waits for DA1 until the time is up",
         {{10, KITTY_OK}},
         100,
         true,
         PICTURES_KITTY,
         "",
         0,
         0,
         0,
         0},
        {"an answer split between reads",
         {{2, "\x1b[?62;"}, {3, "4;22c"}},
         3,
         true,
         PICTURES_SIXEL,
         "",
         0,
         0,
         0,
         0},
        {"keys typed before, between and after the answers",
         {{1, "a\x1b[A"}, {2, KITTY_OK}, {2, "b"}, {3, "\x1b[1;5D"}, {4, DA1_PLAIN}, {4, "c"}},
         4,
         true,
         PICTURES_KITTY,
         "a\x1b[Ab\x1b[1;5Dc",
         0,
         0,
         0,
         0},
        {"UTF-8 and an Alt chord among the answers",
         {{1, "\xc3\xa4\x1bx"}, {2, DA1_SIXEL}},
         2,
         true,
         PICTURES_SIXEL,
         "\xc3\xa4\x1bx",
         0,
         0,
         0,
         0},
        {"a lone Esc is let through once its time is up",
         {{1, "\x1b"}},
         40,
         false,
         PICTURES_BLOCKS,
         "\x1b",
         0,
         0,
         0,
         0},
        {"Alt+_ then G is not taken for a kitty answer for ever",
         {{1, "\x1b_G"}},
         60,
         false,
         PICTURES_BLOCKS,
         "\x1b_G",
         0,
         0,
         0,
         0},
        {"a graphics answer to another id is taken out, not typed",
         {{1, "\x1b_Gi=99;OK\x1b\\"}},
         2,
         false,
         PICTURES_BLOCKS,
         "",
         0,
         0,
         0,
         0},
        {"late answers within two seconds are taken out and believed",
         {{150, KITTY_OK}, {150, CELL_10X20}, {150, DA1_SIXEL}, {151, "q"}},
         151,
         true,
         PICTURES_KITTY,
         "q",
         10,
         20,
         0,
         0},
        {"answers later than that are only taken out",
         {{2000, KITTY_OK}, {2000, CELL_10X20}, {2000, DA1_SIXEL}, {2001, "q"}},
         2001,
         true,
         PICTURES_BLOCKS,
         "q",
         0,
         0,
         0,
         0},
    };
    for (const ProbeCase& c : cases) {
        PictureProbe probe;
        // The clock starts at 1000, not 0, so a decoder that mixed up absolute times with times
        // since the start would fail.
        StartPictureProbe(&probe, 1000);
        std::string keys;
        for (const Chunk& chunk : c.chunks) {
            DecodeProbeInput(&probe, chunk.bytes, 1000 + chunk.atMs, &keys);
        }
        // A look with no input lets time alone act: it ends a probe nobody answered and releases a
        // held Esc. The lone Esc arrives at 1001 and is expected among the keys at 1040, while the
        // probe itself is still running.
        DecodeProbeInput(&probe, "", 1000 + c.endMs, &keys);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(probe.done, c.done);
        EXPECT_EQ(Visible(keys), Visible(c.keys));
        // Auto is resolved here as outside a multiplexer; the multiplexer's effect has its own
        // test under Choosing.
        if (c.done) {
            EXPECT_STREQ(PicturesName(ChoosePictures(PICTURES_AUTO, false, probe)),
                         PicturesName(c.chosen));
        }
        // The sizes are compared whether or not the probe is done, since an answer is kept as soon
        // as it is read.
        EXPECT_EQ(probe.cellWidth, c.cellWidth);
        EXPECT_EQ(probe.cellHeight, c.cellHeight);
        EXPECT_EQ(probe.areaWidth, c.areaWidth);
        EXPECT_EQ(probe.areaHeight, c.areaHeight);
    }
}

// Size answers no terminal could give: ignored, so the cell size comes from
// the grid (or the other answer), and the picture placed from them stays
// within 8x 320x200 and within the area the terminal reported.
TEST(PictureProbe, SizeAnswersBeyondAnyTerminalAreIgnored) {
    // The limits show in pairs of rows: a 64x128 cell is believed, 65 wide or 129 high is not, and
    // an area of 16384 is believed, 16385 is not. A size that breaks a limit leaves both numbers
    // of that answer at 0, not just the bad one.
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
        std::string keys;  // what is left for the key decoder
        int cellWidth, cellHeight, areaWidth, areaHeight;
    } cases[] = {
        {"huge cell", {{1, "\x1b[6;100000;100000t"}}, "", 0, 0, 0, 0},
        {"huge area", {{1, "\x1b[4;1048576;1048576t"}}, "", 0, 0, 0, 0},
        {"both huge", {{1, "\x1b[6;100000;100000t\x1b[4;1048576;1048576t"}}, "", 0, 0, 0, 0},
        {"largest cell believed", {{1, "\x1b[6;128;64t"}}, "", 64, 128, 0, 0},
        {"a cell one pixel too tall", {{1, "\x1b[6;129;64t"}}, "", 0, 0, 0, 0},
        {"a cell one pixel too wide", {{1, "\x1b[6;128;65t"}}, "", 0, 0, 0, 0},
        {"largest area believed", {{1, "\x1b[4;16384;16384t"}}, "", 0, 0, 16384, 16384},
        {"an area one pixel too wide", {{1, "\x1b[4;800;16385t"}}, "", 0, 0, 0, 0},
        {"zero cell", {{1, "\x1b[6;0;10t"}}, "", 0, 0, 0, 0},
        {"empty numbers", {{1, "\x1b[6;;t"}}, "", 0, 0, 0, 0},
        {"zero area", {{1, "\x1b[4;500;0t"}}, "", 0, 0, 0, 0},
        {"negative: no answer, left to the keys",
         {{1, "\x1b[6;-20;10t"}},
         "\x1b[6;-20;10t",
         0,
         0,
         0,
         0},
        {"overflowing digits",
         {{1, "\x1b[6;99999999999999999999;99999999999999999999t"}},
         "",
         0,
         0,
         0,
         0},
        {"too few numbers", {{1, "\x1b[6;20t"}}, "", 0, 0, 0, 0},
        {"too many numbers", {{1, "\x1b[6;20;10;5t"}}, "", 0, 0, 0, 0},
        {"huge cell split across reads", {{1, "\x1b[6;1000"}, {4, "00;100000t"}}, "", 0, 0, 0, 0},
        {"a real cell split across reads", {{1, "\x1b[6;2"}, {4, "0;10t"}}, "", 10, 20, 0, 0},
        {"a cell larger than the area reported",
         {{1, "\x1b[6;128;64t\x1b[4;480;640t"}},
         "",
         64,
         128,
         640,
         480},
    };
    // The grid by which an area is divided when there is no cell answer. The largest believed area
    // would give 16384 / 80 = 204 by 16384 / 24 = 682, far beyond a 64x128 cell, so the result of
    // that division has to be checked as well.
    const int columns = 80, rows = 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureProbe probe;
        StartPictureProbe(&probe, 1000);
        std::string keys;
        for (const Chunk& chunk : c.chunks) {
            DecodeProbeInput(&probe, chunk.bytes, 1000 + chunk.atMs, &keys);
        }
        // The attributes come after the last chunk, which is at 4 ms at the latest, so a sequence
        // split between reads has been completed before they end the probe.
        DecodeProbeInput(&probe, DA1_SIXEL, 1010, &keys);
        EXPECT_EQ(Visible(keys), Visible(c.keys));
        EXPECT_EQ(probe.cellWidth, c.cellWidth);
        EXPECT_EQ(probe.cellHeight, c.cellHeight);
        EXPECT_EQ(probe.areaWidth, c.areaWidth);
        EXPECT_EQ(probe.areaHeight, c.areaHeight);
        int cellWidth = 0, cellHeight = 0;
        // The two zeros stand for an ioctl that reports no pixels, which leaves the answers, and
        // then the default, to decide. Whatever was ignored above, the result must be a cell that
        // BelievableCell accepts.
        PictureCellSize(columns, rows, 0, 0, probe, &cellWidth, &cellHeight);
        EXPECT_TRUE(BelievableCell(cellWidth, cellHeight)) << cellWidth << "x" << cellHeight;
        PicturePlacement place;
        ASSERT_TRUE(PlacePicture(columns, rows, cellWidth, cellHeight, true, &place));
        EXPECT_LE(place.width, PICTURE_WIDTH * MAX_PICTURE_SCALE);
        EXPECT_LE(place.height, PICTURE_HEIGHT * MAX_PICTURE_SCALE);
        // PlacePicture is not told the area, so this bound has to come through the cell size. In
        // the last row 80x24 cells of 64x128 would cover 5120x3072, but the area is 640x480, which
        // allows cells of 8x20 at most.
        if (probe.areaWidth > 0) {
            EXPECT_LE(place.width, probe.areaWidth);
            EXPECT_LE(place.height, probe.areaHeight);
        }
    }
}

// The window size ioctl's pixel fields are held to the same bounds, and the
// largest cells give the largest picture, 8x 320x200 at most.
TEST(PicturePlacement, NoCellSizeMakesThePictureLargerThanEightTimes) {
    PictureProbe probe;
    int w = 0, h = 0;
    // 65535 / 80 = 819 and 65535 / 24 = 2730 are no cell, so the default is expected. Width and
    // height are packed into one number, which keeps them apart as long as the height is below
    // 1000.
    PictureCellSize(80, 24, 65535, 65535, probe, &w, &h);
    EXPECT_EQ(w * 1000 + h, DEFAULT_CELL_WIDTH * 1000 + DEFAULT_CELL_HEIGHT);
    // Exactly the largest cell, 64x128, which must still be believed; packed, that is 64 * 1000 +
    // 128 = 64128.
    PictureCellSize(80, 24, 80 * 64, 24 * 128, probe, &w, &h);
    EXPECT_EQ(w * 1000 + h, 64128);
    PicturePlacement place;
    // With one row kept free the area is 500 * 64 = 32000 by 199 * 128 = 25472 pixels, so the
    // scale limit decides the size and not the terminal.
    ASSERT_TRUE(PlacePicture(500, 200, MAX_CELL_WIDTH, MAX_CELL_HEIGHT, true, &place));
    // Height-bound at 1600, 4:3 rounded down as everywhere.
    EXPECT_EQ(place.width, 2133);
    // The height follows from the width already rounded down: 1600 * 4 / 3 = 2133, then 2133 * 3 /
    // 4 = 1599. Deriving it straight from the 1600 would give one row more.
    EXPECT_EQ(place.height, 1599);
    EXPECT_LE(place.column + place.cellColumns, 500);
}

// A late answer is said once, to choose again; the description names the
// protocol and when each answer came.
TEST(PictureProbe, LateAnswersAreToldOnceAndDescribed) {
    PictureProbe probe;
    StartPictureProbe(&probe, 1000);
    std::string keys;
    // Time runs out with nothing read: the probe is done and settles on blocks, but that alone is
    // no late answer, so there is nothing to take yet.
    DecodeProbeInput(&probe, "", 1000 + PROBE_TIMEOUT_MS, &keys);
    EXPECT_TRUE(probe.done);
    EXPECT_FALSE(TakeLateAnswers(&probe));
    EXPECT_EQ(DescribeProbe(probe, true, PICTURES_AUTO, PICTURES_BLOCKS),
              "pictures: blocks (asked for auto)\n"
              "answers (deadline 100 ms, late ones up to 2000 ms): graphics none, cell none, area "
              "none, attributes none\n");
    // 300 ms after the start, past the deadline but inside the two seconds. Both answers arrive in
    // one read and must count as one piece of news.
    DecodeProbeInput(&probe, std::string(KITTY_OK) + DA1_PLAIN, 1300, &keys);
    EXPECT_TRUE(TakeLateAnswers(&probe));
    // Taking the news clears it. Otherwise a caller that asks after each read would choose again
    // every time.
    EXPECT_FALSE(TakeLateAnswers(&probe));
    EXPECT_EQ(ChoosePictures(PICTURES_AUTO, false, probe), PICTURES_KITTY);
    EXPECT_EQ(DescribeProbe(probe, true, PICTURES_AUTO, PICTURES_KITTY),
              "pictures: kitty (asked for auto)\n"
              "answers (deadline 100 ms, late ones up to 2000 ms): graphics 300 ms OK, cell none, "
              "area none, attributes 300 ms\n");
    EXPECT_EQ(keys, "");
    // With false for whether the terminal was asked, the answers the probe still holds from above
    // are left out of the text.
    EXPECT_EQ(DescribeProbe(probe, false, PICTURES_BLOCKS, PICTURES_BLOCKS),
              "pictures: blocks (asked for blocks; the terminal was not asked)\n");
}

// The wait is the time until the probe next has something to do by itself: give up on answers, or
// release bytes held as a possible sequence. The nearer of the two counts, and -1 means neither is
// pending.
TEST(PictureProbe, WaitsUntilTheDeadlineOrAPendingSequenceIsDue) {
    PictureProbe probe;
    StartPictureProbe(&probe, 0);
    std::string keys;
    EXPECT_EQ(PictureProbeWaitMs(probe, 0), 100);
    EXPECT_EQ(PictureProbeWaitMs(probe, 70), 30);
    // An unfinished attributes answer, held back since its end may come in the next read. It
    // starts a wait of its own, but at 90 ms the deadline is only 10 ms away.
    DecodeProbeInput(&probe, "\x1b[?6", 90, &keys);
    EXPECT_EQ(PictureProbeWaitMs(probe, 90), 10);  // the deadline comes first
    // Completes ESC [ ? 62 c, which ends the probe before its deadline. Nothing is held any more,
    // so there is nothing left to wait for.
    DecodeProbeInput(&probe, "2c", 92, &keys);
    EXPECT_TRUE(probe.done);
    EXPECT_EQ(PictureProbeWaitMs(probe, 92), -1);
    // Holding back goes on after the probe is done, since late answers must still be recognised.
    // Of the Esc's wait 10 ms have passed at 210, and the key has not been handed on yet.
    DecodeProbeInput(&probe, "\x1b", 200, &keys);
    EXPECT_EQ(PictureProbeWaitMs(probe, 210), ESC_TIMEOUT_MS - 10);
    EXPECT_EQ(keys, "");
}

TEST(PictureProbe, QueriesEndWithDeviceAttributes) {
    // Device attributes are asked for last because practically any terminal answers them, and
    // answers come in the order of the questions: once that one is in, a missing graphics answer
    // means no support. AAAA is base64 for three zero bytes, the one 24-bit pixel that
    // s=1,v=1,f=24 announces.
    std::string queries = PictureProbeQueries(PASSTHROUGH_NONE);
    EXPECT_EQ(Visible(queries),
              Visible("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c"));
    // Inside tmux only the graphics query goes on to the terminal outside;
    // tmux answers the others itself.
    EXPECT_EQ(Visible(PictureProbeQueries(PASSTHROUGH_TMUX)),
              Visible("\x1bPtmux;\x1b\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\x1b\\\x1b\\"
                      "\x1b[16t\x1b[14t\x1b[c"));
}

// --- Choosing ----------------------------------------------------------------

TEST(PictureChoice, OptionEnvironmentAndMultiplexers) {
    // The option wins over the environment, even when it says auto: "auto" with "sixel" in the
    // environment stays auto. An empty variable counts as unset, and names must match exactly, so
    // "Kitty" is refused.
    struct Case {
        const char* option;
        const char* environment;
        bool ok;
        Pictures resolved;
    } resolves[] = {
        {nullptr, nullptr, true, PICTURES_AUTO},    {"kitty", nullptr, true, PICTURES_KITTY},
        {nullptr, "sixel", true, PICTURES_SIXEL},   {"auto", "sixel", true, PICTURES_AUTO},
        {"blocks", "kitty", true, PICTURES_BLOCKS}, {nullptr, "", true, PICTURES_AUTO},
        {"pixels", nullptr, false, PICTURES_AUTO},  {nullptr, "Kitty", false, PICTURES_AUTO},
    };
    for (const Case& c : resolves) {
        // A null pointer is shown as a dash, because a std::string must not be built from null.
        SCOPED_TRACE(std::string(c.option ? c.option : "-") + " / " +
                     (c.environment ? c.environment : "-"));
        // Starts as blocks, so a call that succeeds without storing its result fails the rows that
        // expect auto, kitty or sixel.
        Pictures pictures = PICTURES_BLOCKS;
        std::string error;
        EXPECT_EQ(ResolvePictures(c.option, c.environment, &pictures, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(pictures, c.resolved);
        } else {
            // The message has to list the accepted names, so that whoever mistyped one can correct
            // it.
            EXPECT_NE(error.find("auto, kitty, sixel or blocks"), std::string::npos) << error;
        }
    }

    // Any one of the three signs is enough: a TERM that begins with tmux or screen, or a TMUX or
    // STY that is not empty. The last two columns are not simply opposites: "linux" is no
    // multiplexer and still is not probed.
    struct Where {
        const char* term;
        const char* tmux;
        const char* sty;
        bool multiplexer;
        bool probeAuto;
    } wheres[] = {
        {"xterm-256color", nullptr, nullptr, false, true},
        {"tmux-256color", nullptr, nullptr, true, false},
        {"screen.xterm-256color", nullptr, nullptr, true, false},
        {"xterm", "/tmp/tmux-0/default,1,0", nullptr, true, false},
        {"xterm", nullptr, "1234.pts-0.host", true, false},
        {"xterm", "", "", false, true},
        {"linux", nullptr, nullptr, false, false},
        {nullptr, nullptr, nullptr, false, true},
    };
    // Only the graphics answer is filled in, to show that it decides the choice outside a
    // multiplexer and is disregarded under auto inside one.
    PictureProbe answeredKitty;
    answeredKitty.kitty = true;
    for (const Where& w : wheres) {
        SCOPED_TRACE(w.term ? w.term : "(no TERM)");
        bool multiplexer = InsideMultiplexer(w.term, w.tmux, w.sty);
        EXPECT_EQ(multiplexer, w.multiplexer);
        EXPECT_EQ(ShouldProbePictures(PICTURES_AUTO, w.term, w.tmux, w.sty), w.probeAuto);
        // Blocks need nothing from the terminal, so no question may be sent, whatever the
        // surroundings.
        EXPECT_FALSE(ShouldProbePictures(PICTURES_BLOCKS, w.term, w.tmux, w.sty));
        // Asked for, a protocol is used even inside a multiplexer.
        EXPECT_EQ(ChoosePictures(PICTURES_SIXEL, multiplexer, PictureProbe()), PICTURES_SIXEL);
        EXPECT_EQ(ChoosePictures(PICTURES_AUTO, multiplexer, answeredKitty),
                  multiplexer ? PICTURES_BLOCKS : PICTURES_KITTY);
    }
}

// --- Placing -----------------------------------------------------------------

TEST(PicturePlacement, LargestCentredFourToThree) {
    // The grid and cell size go in; the rest is the expected place. Column and row name the first
    // cell touched, the offsets the pixels into it, and the cell counts include cells covered only
    // in part. First row: 500 * 4 / 3 = 666 wide, 666 * 3 / 4 = 499 high, (800 - 666) / 2 = 67
    // pixels from the left, thus column 6 and offset 7, and 7 + 666 pixels reach into 68 cells.
    struct Case {
        int columns, rows, cellWidth, cellHeight;
        bool keepLastRow;
        int column, row, xOffset, yOffset, width, height, cellColumns, cellRows;
    } cases[] = {
        // 80x25 of 10x20 cells: 800x500, height-bound.
        {80, 25, 10, 20, false, 6, 0, 7, 0, 666, 499, 68, 25},
        // The same without the bottom row: 800x480.
        {80, 25, 10, 20, true, 8, 0, 0, 0, 640, 480, 64, 24},
        // A 1920x1080 area of 10x20 cells.
        {192, 54, 10, 20, false, 24, 0, 0, 0, 1440, 1080, 144, 54},
        // Width-bound: a tall terminal, centred vertically.
        {80, 60, 8, 16, false, 0, 15, 0, 0, 640, 480, 80, 30},
        // Odd cells: offsets inside the first cell.
        {81, 30, 7, 15, false, 0, 0, 0, 12, 567, 425, 81, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " cells of " +
                     std::to_string(c.cellWidth) + "x" + std::to_string(c.cellHeight));
        PicturePlacement p;
        // Asserted, since a failed placement would leave nothing meaningful to compare.
        ASSERT_TRUE(PlacePicture(c.columns, c.rows, c.cellWidth, c.cellHeight, c.keepLastRow, &p));
        EXPECT_EQ(p.column, c.column);
        EXPECT_EQ(p.row, c.row);
        EXPECT_EQ(p.xOffset, c.xOffset);
        EXPECT_EQ(p.yOffset, c.yOffset);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.cellColumns, c.cellColumns);
        EXPECT_EQ(p.cellRows, c.cellRows);
        EXPECT_LE(p.column + p.cellColumns, c.columns);
        // The last row, when kept, must stay free even of a cell covered in part.
        EXPECT_LE(p.row + p.cellRows, c.rows - (c.keepLastRow ? 1 : 0));
    }
    PicturePlacement p;
    // One row with the last kept free leaves no room, and neither does a grid without columns:
    // both are refused instead of giving an empty picture.
    EXPECT_FALSE(PlacePicture(80, 1, 10, 20, true, &p));
    EXPECT_FALSE(PlacePicture(0, 25, 10, 20, false, &p));
}

// Adds one source at a time, from the weakest to the strongest, and leaves the earlier ones in
// place. Each step thus shows that the new source overrides those before it: default, area, cell
// answer, ioctl.
TEST(PicturePlacement, CellSizeFromTheIoctlThenTheAnswers) {
    PictureProbe probe;
    int w = 0, h = 0;
    PictureCellSize(80, 25, 0, 0, probe, &w, &h);
    EXPECT_EQ(w * 100 + h, DEFAULT_CELL_WIDTH * 100 + DEFAULT_CELL_HEIGHT);
    // Divided by the grid, 800 / 80 and 500 / 25 give a 10x20 cell, packed as 10 * 100 + 20 =
    // 1020.
    probe.areaWidth = 800;
    probe.areaHeight = 500;
    PictureCellSize(80, 25, 0, 0, probe, &w, &h);
    EXPECT_EQ(w * 100 + h, 1020);
    // The terminal's own cell size beats the one derived from the area, 10x20, and at 9x18 it also
    // fits within it.
    probe.cellWidth = 9;
    probe.cellHeight = 18;
    PictureCellSize(80, 25, 0, 0, probe, &w, &h);
    EXPECT_EQ(w * 100 + h, 918);
    // The ioctl's pixels give 560 / 80 = 7 by 400 / 25 = 16 and win over both answers still set in
    // the probe.
    PictureCellSize(80, 25, 560, 400, probe, &w, &h);
    EXPECT_EQ(w * 100 + h, 716);
}

// --- Encoding ----------------------------------------------------------------

// A picture that shows a wrong scale, a shift or a swapped colour: each
// pixel's index from its position, and a palette of distinct colours.
struct TestPicture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(PICTURE_WIDTH * PICTURE_HEIGHT);
    // Three components an entry, each 0 to 63 as in a VGA palette; Expand6 turns them into 8 bits.
    std::vector<uint8_t> palette = std::vector<uint8_t>(256 * 3);
    TestPicture() {
        for (int y = 0; y < PICTURE_HEIGHT; ++y) {
            for (int x = 0; x < PICTURE_WIDTH; ++x) {
                // Blocks of 5x3 pixels: the index goes up by 1 from block to block and by 7 from
                // one row of blocks to the next, modulo 256. At (12, 7) it is 2 + 2 * 7 = 16.
                // Neighbouring blocks differ both ways, so a shift or a wrong scale changes
                // colours at the block edges.
                pixels[y * PICTURE_WIDTH + x] = static_cast<uint8_t>((x / 5 + y / 3 * 7) & 255);
            }
        }
        for (int i = 0; i < 256; ++i) {
            // Red holds the low six bits of the index and blue the high six, so no two entries are
            // alike. The three ramps differ as well, so swapped components are noticed: entry 100
            // is 36, 60, 38.
            palette[i * 3] = static_cast<uint8_t>(i & 63);
            palette[i * 3 + 1] = static_cast<uint8_t>((i * 7) & 63);
            palette[i * 3 + 2] = static_cast<uint8_t>(63 - (i >> 2));
        }
    }
    // The colour the picture shows at (x, y) of a width x height scaling.
    uint32_t Expected(int x, int y, int width, int height) const {
        // Nearest source pixel, rounded down, and the encoders must round the same way to match.
        // At 640x480 the pixel (639, 479) comes from (319, 199), so the result stays inside the
        // picture for any x and y within the scaled size. The colour is packed as 0xRRGGBB.
        int sx = x * PICTURE_WIDTH / width, sy = y * PICTURE_HEIGHT / height;
        const uint8_t* c = &palette[pixels[sy * PICTURE_WIDTH + sx] * 3];
        return static_cast<uint32_t>(Expand6(c[0])) << 16 | Expand6(c[1]) << 8 | Expand6(c[2]);
    }
};

// Undoes the payload's base64 without help from the code under test. Padding is skipped, and the
// bits left over at the end, fewer than eight, are dropped; any other foreign character fails the
// test.
std::string DecodeBase64(std::string_view text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr also finds the terminating NUL, so a NUL in the text would pass for digit 64
        // without the check.
        const char* at = c != '\0' ? std::strchr(digits, c) : nullptr;
        if (at == nullptr) {
            EXPECT_EQ(c, '=') << "not base64";
            continue;
        }
        // Old bits are shifted out at the top and need no clearing, as only the low eight above
        // count are read. "QU" is 16 and 20: 16 * 64 + 20 = 1044 with 12 bits, and 1044 >> 4 = 65,
        // an A, with 4 bits left.
        bits = bits << 6 | static_cast<uint32_t>(at - digits);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

struct KittyImage {
    std::string cursor;     // the CSI before the first chunk
    std::string firstKeys;  // the first chunk's keys
    std::string payload;    // reassembled, still base64
    int chunks = 0;
    // Goes false at a broken rule and is not set back, while the text beside it tells the latest
    // rule broken. Tests check it before they trust the payload.
    bool wellFormed = true;
    std::string fault;
};

// Splits a kitty stream into its APC chunks as a terminal reads them.
KittyImage ReadKitty(const std::string& stream) {
    KittyImage image;
    // Without any chunk the whole stream ends up as the cursor part, the loop is skipped, and
    // more, still true, makes the result ill-formed at the end.
    size_t at = stream.find("\x1b_G");
    image.cursor = stream.substr(0, at);
    bool more = true;
    while (at != std::string::npos && at < stream.size()) {
        // The payload is base64 and the keys are plain text, so the first ESC backslash after the
        // start is the chunk's end.
        size_t end = stream.find("\x1b\\", at);
        // A chunk must begin exactly where the one before it ended, so stray bytes between chunks
        // are caught, and so is any chunk after the one that said m=0.
        if (stream.compare(at, 3, "\x1b_G") != 0 || end == std::string::npos || !more) {
            image.wellFormed = false;
            image.fault = "bytes outside a chunk, or a chunk after m=0";
            return image;
        }
        std::string body = stream.substr(at + 3, end - at - 3);
        size_t semicolon = body.find(';');
        std::string keys = body.substr(0, semicolon);
        std::string data = body.substr(semicolon + 1);
        if (image.chunks == 0) {
            image.firstKeys = keys;
        } else if (keys != "m=0" && keys != "m=1") {
            image.wellFormed = false;
            image.fault = "a later chunk with keys other than m: " + keys;
        }
        // The protocol limits a chunk's payload, and a length divisible by 4 keeps whole base64
        // groups together, so each chunk can be decoded by itself.
        if (data.size() > static_cast<size_t>(KITTY_CHUNK) || data.size() % 4 != 0) {
            image.wellFormed = false;
            image.fault = "a chunk of " + std::to_string(data.size()) + " bytes";
        }
        // A chunk without an m key counts as the last, which is how a picture that fits into one
        // chunk may be sent.
        more = keys.find("m=1") != std::string::npos;
        image.payload += data;
        ++image.chunks;
        at = end + 2;
    }
    if (more) {
        image.wellFormed = false;
        image.fault = "the last chunk has m=1";
    }
    return image;
}

TEST(KittyEncoder, ChunksReassembleToThePicturesPixels) {
    TestPicture picture;
    PicturePlacement place;
    // The place is 567x425 with 12 pixels of offset in its first cell: odd sizes that do not
    // divide evenly by 320x200, so errors in rounding show.
    ASSERT_TRUE(PlacePicture(81, 30, 7, 15, false, &place));
    std::string stream = KittyPicture(picture.pixels.data(), picture.palette.data(), place, 77);
    KittyImage image = ReadKitty(stream);
    ASSERT_TRUE(image.wellFormed) << image.fault;
    EXPECT_GT(image.chunks, 1);
    // Terminal rows and columns count from 1, so the cell at 0, 0 is 1;1.
    EXPECT_EQ(Visible(image.cursor), "\\e[1;1H");
    // Besides the PNG format and the ids, q=2 keeps the terminal from answering, as an answer
    // would arrive among the keys, C=1 leaves the cursor where it is, and z=-1 puts the picture
    // under the text. X and Y are the offsets within the first cell.
    EXPECT_EQ(image.firstKeys, "a=T,f=100,i=77,p=1,q=2,C=1,z=-1,X=0,Y=12,m=1");

    std::string png = DecodeBase64(image.payload);
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    png_image decoded{};
    decoded.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&decoded, png.data(), png.size()));
    // Set only after the header is read, since that call fills in the file's own format. It asks
    // for three plain bytes a pixel however the PNG stores them, and PNG_IMAGE_SIZE below depends
    // on it.
    decoded.format = PNG_FORMAT_RGB;
    // Asserted and not just expected: the loops below index the decoded pixels by the place's
    // size.
    ASSERT_EQ(static_cast<int>(decoded.width), place.width);
    ASSERT_EQ(static_cast<int>(decoded.height), place.height);
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(decoded));
    ASSERT_TRUE(png_image_finish_read(&decoded, nullptr, rgb.data(), 0, nullptr));
    int wrong = 0;
    for (int y = 0; y < place.height; ++y) {
        for (int x = 0; x < place.width; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * place.width + x) * 3];
            uint32_t got = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
            // wrong++ is reached only for a pixel that differs, so every wrong pixel is counted
            // but only the first three are reported.
            if (got != picture.Expected(x, y, place.width, place.height) && wrong++ < 3) {
                ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Sends three steps of a changing palette as a fade would, then the delete that ends the picture's
// life.
TEST(KittyEncoder, AFadeReplacesOneImageAndTheDeleteFreesIt) {
    TestPicture picture;
    PicturePlacement place;
    ASSERT_TRUE(PlacePicture(80, 25, 10, 20, false, &place));
    std::string previous;
    for (int step = 0; step < 3; ++step) {
        // Each component changes at every step, a 0 going up to 1, and stays within 0 to 63. The
        // payload therefore has to differ from the step before, and an encoder that reused its old
        // PNG would be caught.
        for (uint8_t& v : picture.palette) {
            v = static_cast<uint8_t>(v > 0 ? v - 1 : 1);
        }
        std::string stream =
            KittyPicture(picture.pixels.data(), picture.palette.data(), place, KITTY_IMAGE_ID);
        KittyImage image = ReadKitty(stream);
        ASSERT_TRUE(image.wellFormed) << image.fault;
        // The same image and placement ids every step: the terminal
        // replaces the picture where it is instead of stacking a new one.
        EXPECT_NE(image.firstKeys.find("a=T,f=100,i=1957,p=1,"), std::string::npos)
            << image.firstKeys;
        EXPECT_NE(image.payload, previous);
        previous = image.payload;
    }
    EXPECT_EQ(Visible(KittyDelete(KITTY_IMAGE_ID)), "\\e_Ga=d,d=I,i=1957,q=2\\e\\");
}

// The pixels of a sixel stream decoded by libsixel that differ from the
// picture's by more than the percentages' rounding (8-bit values within 2),
// in its first `rows` rows (-1: all, and the image of the place's size).
int WrongSixelPixels(const std::string& stream, const TestPicture& picture,
                     const PicturePlacement& place, int rows = -1) {
    // The cursor move in front is left off, as the decoder expects to start at the DCS. A copy is
    // needed anyway, since libsixel takes a pointer to bytes that are not const.
    std::string sixel = stream.substr(stream.find("\x1bP"));
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width = 0, height = 0, colours = 0;
    if (sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                         static_cast<int>(sixel.size()), &pixels, &width, &height, &palette,
                         &colours, nullptr) != SIXEL_OK) {
        ADD_FAILURE() << "libsixel cannot decode it";
        // Callers expect 0, so -1 fails them too.
        return -1;
    }
    EXPECT_EQ(width, place.width);
    // For a whole image the decoded height must match exactly; for a cut one only enough rows are
    // asked for.
    if (rows < 0) {
        EXPECT_EQ(height, place.height);
        rows = place.height;
    }
    EXPECT_GE(height, rows);
    int wrong = 0;
    // Bounded by both sizes, so an image decoded too small gives failures above and no read past
    // its pixels.
    for (int y = 0; y < std::min(height, rows); ++y) {
        for (int x = 0; x < std::min(width, place.width); ++x) {
            const unsigned char* c = &palette[pixels[y * width + x] * 3];
            uint32_t want = picture.Expected(x, y, place.width, place.height);
            int shifts[] = {16, 8, 0};
            for (int k = 0; k < 3; ++k) {
                // Sixel registers hold percentages: 101 of 255 is 39.6, written as 40, and comes
                // back as 102. The count is of components, so a pixel wrong in all three adds
                // three.
                if (std::abs(c[k] - static_cast<int>((want >> shifts[k]) & 0xFF)) > 2 &&
                    wrong++ < 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
        }
    }
    // libsixel allocated both with malloc, as no allocator was passed, and leaves them to the
    // caller.
    std::free(pixels);
    std::free(palette);
    return wrong;
}

TEST(SixelEncoder, DecodesBackToTheSamePixelsAtTheSameSize) {
    TestPicture picture;
    struct Size {
        // The first size gives 640x480, exactly 80 bands of six rows. The second gives 567x425,
        // whose last band has only five rows, so a partly filled band is covered as well.
        int columns, rows, cellWidth, cellHeight;
    } sizes[] = {{80, 25, 10, 20}, {81, 30, 7, 15}};
    for (const Size& s : sizes) {
        PicturePlacement place;
        ASSERT_TRUE(PlacePicture(s.columns, s.rows, s.cellWidth, s.cellHeight, true, &place));
        SCOPED_TRACE(std::to_string(place.width) + "x" + std::to_string(place.height));
        std::string stream = SixelPicture(picture.pixels.data(), picture.palette.data(), place);
        ASSERT_FALSE(stream.empty());
        char cursor[32];
        // The image must follow its cursor move directly, with rows and columns counted from 1.
        std::snprintf(cursor, sizeof cursor, "\x1b[%d;%dH\x1bP", place.row + 1, place.column + 1);
        ASSERT_EQ(stream.compare(0, std::strlen(cursor), cursor), 0)
            << Visible(stream.substr(0, 40));
        ASSERT_EQ(stream.substr(stream.size() - 2), "\x1b\\");
        EXPECT_EQ(WrongSixelPixels(stream, picture, place), 0);
    }
}

// A fade keeps the bands and writes the registers anew: each step decodes
// to the picture in that step's palette; new pixels, or a new place, are
// encoded afresh, never shown through the bands kept.
TEST(SixelEncoder, AFadeStepIsTheKeptImageInItsNewColours) {
    TestPicture picture;
    PicturePlacement place, other;
    ASSERT_TRUE(PlacePicture(80, 25, 10, 20, true, &place));
    // 773x579 against the 640x480 of the first place, so bands kept for one cannot pass for the
    // other.
    ASSERT_TRUE(PlacePicture(100, 30, 10, 20, true, &other));
    std::string first = SixelPicture(picture.pixels.data(), picture.palette.data(), place);
    EXPECT_EQ(WrongSixelPixels(first, picture, place), 0);
    for (int step = 0; step < 3; ++step) {
        for (uint8_t& v : picture.palette) {
            // Stops at 0, as an unsigned byte would wrap to a bright value. The pixels and the
            // place stay the same here, which is the case in which the bands may be reused.
            v = static_cast<uint8_t>(v > 10 ? v - 10 : 0);
        }
        std::string faded = SixelPicture(picture.pixels.data(), picture.palette.data(), place);
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(WrongSixelPixels(faded, picture, place), 0);
    }
    // Overwrites the top 50 rows in the same buffer, with palette and place unchanged. The pointer
    // passed is the same as before, so only a comparison of the pixels themselves can tell that
    // the kept bands are out of date.
    std::fill(picture.pixels.begin(), picture.pixels.begin() + 320 * 50, 7);
    EXPECT_EQ(WrongSixelPixels(SixelPicture(picture.pixels.data(), picture.palette.data(), place),
                               picture, place),
              0);
    EXPECT_EQ(WrongSixelPixels(SixelPicture(picture.pixels.data(), picture.palette.data(), other),
                               picture, other),
              0);
}

// A sixel image cut short while it is being written: what was written and
// the bands up to the next band's end are kept, the image still ends with
// ST and decodes to the picture's top rows; one not begun is dropped whole,
// and one in its last band is left as it is.
TEST(SixelEncoder, CutEndsTheImageAtTheNextBandsEnd) {
    TestPicture picture;
    PicturePlacement place;
    ASSERT_TRUE(PlacePicture(80, 25, 10, 20, true, &place));
    // Stands for text queued ahead of the image; whatever is cut, these bytes must survive.
    const std::string cells = "\x1b[H  ";
    const std::string image = SixelPicture(picture.pixels.data(), picture.palette.data(), place);
    // A minus sign in sixel data moves on to the next band of six rows, so the first one marks the
    // end of the first band and the last one the start of the last band.
    const size_t bands = image.find('-');
    ASSERT_NE(bands, std::string::npos);
    const size_t lastBand = image.rfind('-');
    // Three bytes are enough to count as begun, and then at least the first band must follow. One
    // byte past the first minus is already in the second band, so that is kept too: 12 rows.
    struct Case {
        const char* name;
        size_t sent;  // bytes of the image written
        bool cut;
        int rows;  // pixel rows the cut image still shows, -1 dropped
    } cases[] = {
        {"nothing written", 0, true, -1},
        {"the cursor move written", 3, true, 6},
        {"into the first band", bands - 1, true, 6},
        {"the first band's end written", bands + 1, true, 12},
        {"in the last band", lastBand + 1, false, place.height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string queue = cells + image;
        // Both offsets count from the start of the queue, not of the image: where the image
        // begins, and how far writing has come.
        EXPECT_EQ(CutSixel(&queue, cells.size(), cells.size() + c.sent), c.cut);
        if (c.rows < 0) {
            EXPECT_EQ(queue, cells);
            continue;
        }
        ASSERT_GE(queue.size(), cells.size() + c.sent);
        // What was written is already at the terminal, so the cut may only change bytes after it.
        EXPECT_EQ(queue.compare(0, cells.size() + c.sent, cells + image.substr(0, c.sent)), 0);
        ASSERT_EQ(queue.substr(queue.size() - 2), "\x1b\\");
        if (c.cut) {
            // The minus after the last band kept is gone, which leaves one fewer than there are
            // bands: none for 6 rows, one for 12.
            EXPECT_EQ(std::count(queue.begin(), queue.end(), '-'), c.rows / 6 - 1);
        }
        EXPECT_EQ(WrongSixelPixels(queue.substr(cells.size()), picture, place, c.rows), 0);
    }
    // With no image after the text there is nothing to cut, and the queue must stay as it is.
    std::string queue = cells;
    EXPECT_FALSE(CutSixel(&queue, cells.size(), cells.size()));
    EXPECT_EQ(queue, cells);
}

// --- Through a multiplexer ---------------------------------------------------

// What tmux sends on to the terminal outside: the contents of every
// ESC P tmux; ... ESC \, an ESC ESC in them as one ESC. Bytes outside a
// wrapping (tmux would act on them itself) are a fault.
std::string TmuxPassesOn(const std::string& written, std::string* fault) {
    const std::string start = "\x1bPtmux;";
    std::string out;
    size_t at = 0;
    while (at < written.size()) {
        // Each turn starts at a wrapping, so one that follows must join directly on to the last.
        if (written.compare(at, start.size(), start) != 0) {
            *fault = "outside a wrapping at " + std::to_string(at);
            return out;
        }
        at += start.size();
        for (;;) {
            // Two bytes are looked at together, and the end of a wrapping takes two itself, so a
            // single byte left means that the end is missing.
            if (at + 1 >= written.size()) {
                *fault = "a wrapping not ended";
                return out;
            }
            // Pairs are taken from the left, so this test comes first. In ESC ESC backslash ESC
            // backslash the first pair gives one ESC, the backslash after it is plain, and only
            // the last two bytes end the wrapping.
            if (written[at] == '\x1b' && written[at + 1] == '\x1b') {
                out += '\x1b';
                at += 2;
            } else if (written[at] == '\x1b' && written[at + 1] == '\\') {
                at += 2;
                break;
            } else if (written[at] == '\x1b') {
                *fault = "an ESC not doubled at " + std::to_string(at);
                return out;
            } else {
                out += written[at++];
            }
        }
    }
    return out;
}

// What GNU screen sends on for its DCS strings: ESC P starts one, an ST
// (ESC and backslash) ends it and writes it out, ESC ESC keeps one ESC,
// ESC and another byte keeps both; a string longer than screen holds ends
// as text (a fault).
std::string ScreenPassesOn(const std::string& written, std::string* fault,
                           std::vector<std::string>* strings) {
    // The longest string accepted here; the pieces made by PassThrough are held to SCREEN_PIECE in
    // the test below.
    const size_t SCREEN_HOLDS = 767;
    std::string out;
    size_t at = 0;
    while (at < written.size()) {
        if (written.compare(at, 2, "\x1bP") != 0) {
            *fault = "outside a string at " + std::to_string(at);
            return out;
        }
        at += 2;
        std::string string;
        for (;;) {
            if (at >= written.size()) {
                *fault = "a string not ended";
                return out;
            }
            char c = written[at++];
            if (c != '\x1b') {
                string += c;
                continue;
            }
            // ESC ESC: one ESC kept, still after an ESC.
            while (at < written.size() && written[at] == '\x1b') {
                string += '\x1b';
                ++at;
            }
            // An ST ends the string even right after a kept ESC, so ESC ESC backslash leaves one
            // ESC in the string and loses the backslash. A sequence's own ST can therefore not
            // pass in one string: its backslash has to open the next.
            if (at < written.size() && written[at] == '\\') {
                ++at;
                break;
            }
            // Some other byte follows, or nothing: the ESC is kept, and the next turn of the loop
            // takes the byte or reports the missing end.
            string += '\x1b';
        }
        if (string.size() > SCREEN_HOLDS) {
            *fault = "a string of " + std::to_string(string.size()) + " bytes";
        }
        strings->push_back(string);
        out += string;
    }
    return out;
}

TEST(Passthrough, WrapsEachSequenceForTmuxAndScreen) {
    const std::string deleted = KittyDelete(KITTY_IMAGE_ID);
    // A cursor move and two small chunks, their payloads "ABC" and "DEF" in base64: enough to show
    // where one wrapping ends and the next begins.
    const std::string twoChunks = "\x1b[3;5H\x1b_Ga=T,m=1;QUJD\x1b\\\x1b_Gm=0;REVG\x1b\\";
    // For tmux each ESC inside is doubled. For screen the delete becomes two strings: the first
    // passes on everything up to the ESC of its ST, the second only the backslash, and together
    // they are the delete again.
    struct Case {
        const char* name;
        std::string bytes;
        Passthrough how;
        std::string wrapped;
    } cases[] = {
        {"no multiplexer", twoChunks, PASSTHROUGH_NONE, twoChunks},
        {"tmux, the delete", deleted, PASSTHROUGH_TMUX,
         "\x1bPtmux;\x1b\x1b_Ga=d,d=I,i=1957,q=2\x1b\x1b\\\x1b\\"},
        {"tmux, a chunk at a time, the cursor move with the first", twoChunks, PASSTHROUGH_TMUX,
         "\x1bPtmux;\x1b\x1b[3;5H\x1b\x1b_Ga=T,m=1;QUJD\x1b\x1b\\\x1b\\"
         "\x1bPtmux;\x1b\x1b_Gm=0;REVG\x1b\x1b\\\x1b\\"},
        {"tmux, bytes after the last sequence",
         "\x1b"
         "7" +
             deleted +
             "\x1b"
             "8",
         PASSTHROUGH_TMUX,
         "\x1bPtmux;\x1b\x1b"
         "7\x1b\x1b_Ga=d,d=I,i=1957,q=2\x1b\x1b\\\x1b\\"
         "\x1bPtmux;\x1b\x1b"
         "8\x1b\\"},
        {"screen, the delete: its ST cut after the ESC", deleted, PASSTHROUGH_SCREEN,
         "\x1bP\x1b_Ga=d,d=I,i=1957,q=2\x1b\x1b\\\x1bP\\\x1b\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Visible(PassThrough(c.bytes, c.how)), Visible(c.wrapped));
    }
    EXPECT_EQ(MultiplexerPassthrough("/tmp/tmux-1/default,1,0", nullptr), PASSTHROUGH_TMUX);
    // With both variables set tmux wins, and an empty one counts as unset.
    EXPECT_EQ(MultiplexerPassthrough("/tmp/tmux-1/default,1,0", "12.pts-1.x"), PASSTHROUGH_TMUX);
    EXPECT_EQ(MultiplexerPassthrough("", "12.pts-1.x"), PASSTHROUGH_SCREEN);
    EXPECT_EQ(MultiplexerPassthrough("", ""), PASSTHROUGH_NONE);
    EXPECT_EQ(MultiplexerPassthrough(nullptr, nullptr), PASSTHROUGH_NONE);
}

// Wraps real streams and unwraps them with the two models above; what comes out must equal what
// went in, byte for byte.
TEST(Passthrough, PicturesComeOutWholeThroughBoth) {
    TestPicture picture;
    PicturePlacement place;
    ASSERT_TRUE(PlacePicture(80, 25, 10, 20, true, &place));
    std::string kitty =
        KittyPicture(picture.pixels.data(), picture.palette.data(), place, KITTY_IMAGE_ID);
    std::string sixel = SixelPicture(picture.pixels.data(), picture.palette.data(), place);
    ASSERT_FALSE(sixel.empty());
    // An ESC pair, and a sequence's ST, on each side of a screen string's end.
    std::vector<std::string> streams = {kitty, sixel, PictureProbeQueries(PASSTHROUGH_NONE)};
    // Exactly before bytes come ahead of the first ST, 3 of them for the ESC _ G. The five lengths
    // slide that ST, and the ESC that starts the next chunk, across the point where a screen
    // string is full.
    for (size_t before = SCREEN_PIECE - 3; before <= SCREEN_PIECE + 1; ++before) {
        streams.push_back("\x1b_G" + std::string(before - 3, 'A') + "\x1b\\\x1b_Gm=0;AAAA\x1b\\");
    }
    for (const std::string& stream : streams) {
        SCOPED_TRACE(Visible(stream.substr(0, 24)) + "... of " + std::to_string(stream.size()));
        std::string fault;
        // fault is shared by both models and must still be empty after the first, so that a
        // failure is blamed on the right one.
        EXPECT_EQ(TmuxPassesOn(PassThrough(stream, PASSTHROUGH_TMUX), &fault), stream);
        EXPECT_EQ(fault, "");
        std::vector<std::string> strings;
        EXPECT_EQ(ScreenPassesOn(PassThrough(stream, PASSTHROUGH_SCREEN), &fault, &strings),
                  stream);
        EXPECT_EQ(fault, "");
        // The last string has no follower and is left out here; ScreenPassesOn still holds it to
        // its own limit. Writing i + 1 < size also keeps an empty list from wrapping round below
        // zero.
        for (size_t i = 0; i + 1 < strings.size(); ++i) {
            EXPECT_LE(strings[i].size(), SCREEN_PIECE);
            // A string ends with an ESC only where the next one has its
            // backslash: no other ESC pair is cut.
            if (!strings[i].empty() && strings[i].back() == '\x1b') {
                EXPECT_EQ(strings[i + 1][0], '\\') << "string " << i;
            }
        }
    }
}

}  // namespace
