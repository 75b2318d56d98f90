/*
 * Checks how a picture and its palette get from two files to the frame buffer and the DAC, and how
 * FadeToBlack darkens the palette afterwards. The picture tests build a palette text and a KUV
 * file in memory, put both in the run folder of a fresh machine, call ShowPicture and compare
 * memory, DAC colours or logged port writes with values computed here. The fade tests load the DAC
 * through its ports instead and need no files. Both kinds take the expected DAC values as six bits
 * per component.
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

// 256 colours of three components each.
const int COMPONENTS = 768;

// A KUV file: marker, segment, offset, length, data.
std::string KuvFile(uint16_t segment, uint16_t offset, const std::string& data,
                    uint8_t marker = 0xFD) {
    // The header is seven bytes with its three words low byte first: 64000 bytes of data (0xFA00)
    // are stored as 00 FA. The length field holds 16 bits, so data must stay below 65536 bytes.
    std::string file(7, '\0');
    file[0] = char(marker);
    file[1] = char(segment & 0xFF);
    file[2] = char(segment >> 8);
    file[3] = char(offset & 0xFF);
    file[4] = char(offset >> 8);
    file[5] = char(data.size() & 0xFF);
    file[6] = char(data.size() >> 8);
    return file + data;
}

std::string FullScreenData() {
    std::string data(64000, '\0');
    // The row number is added in, so rows differ by more than the running count: byte 320 is (2240
    // + 1) & 0xFF = 193. A picture loaded at the wrong place or cut short then fails the
    // comparison.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = char((i * 7 + i / 320) & 0xFF);
    return data;
}

// Palette numbers 0..767 mod 64, written with the given separator pattern.
std::vector<int> PaletteNumbers() {
    // Each number is five times its index modulo 64, so all stay within 0..63; index 13 gives 65
    // mod 64 = 1.
    std::vector<int> numbers;
    for (int i = 0; i < COMPONENTS; i++)
        numbers.push_back((i * 5) % 64);
    return numbers;
}

// Separators are used in turn and start over when they run out; the last number gets one as well.
// The list must not be empty, because its size is the divisor.
std::string PaletteText(const std::vector<int>& numbers,
                        const std::vector<std::string>& separators) {
    std::string text;
    for (size_t i = 0; i < numbers.size(); i++) {
        text += std::to_string(numbers[i]);
        text += separators[i % separators.size()];
    }
    return text;
}

std::vector<Colour> ReadPalette() {
    std::vector<Colour> palette;
    for (int c = 0; c < 256; c++)
        palette.push_back(ReadColour(c));
    return palette;
}

// Computes what the DAC should hold: the low six bits of three consecutive numbers per colour, so
// 300 becomes 44. It needs at least 768 numbers and ignores the rest.
std::vector<Colour> ColoursOf(const std::vector<int>& numbers) {
    std::vector<Colour> palette;
    for (int c = 0; c < 256; c++) {
        palette.push_back({numbers[c * 3] & 63, numbers[c * 3 + 1] & 63, numbers[c * 3 + 2] & 63});
    }
    return palette;
}

TEST(ShowPicture, PaletteNumbersInAnyLayoutGiveTheSamePalette) {
    struct Case {
        const char* what;
        std::vector<std::string> separators;
    };
    const Case cases[] = {
        {"one per line", {"\n"}},
        {"commas", {","}},
        {"blanks", {" "}},
        {"mixed, with leading blanks and blank lines", {", ", "\n  ", " ", ",\n", "\n\n ", ","}},
        {"CR LF lines", {"\r\n"}},
    };
    std::vector<int> numbers = PaletteNumbers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each layout, so the palette of the case before cannot make this one
        // pass.
        StartMachine();
        PutRunFile("PIC.PAL", PaletteText(numbers, c.separators));
        PutRunFile("PIC.KUV", KuvFile(0xA000, 0, FullScreenData()));
        InGame([] { ShowPicture("PIC"); });
        EXPECT_EQ(ReadPalette(), ColoursOf(numbers));
    }
}

TEST(ShowPicture, SurplusNumbersIgnoredAndValuesAbove63KeepTheirLowSixBits) {
    StartMachine();
    std::vector<int> numbers = PaletteNumbers();
    numbers[0] = 64;
    numbers[1] = 65;
    numbers[2] = 300;  // low byte 44
    // Two numbers follow the 768th; if loading wrapped round, they would overwrite the start of
    // the palette.
    std::string text = PaletteText(numbers, {"\n"}) + "77\n1\n";
    PutRunFile("PIC.PAL", text);
    PutRunFile("PIC.KUV", KuvFile(0xA000, 0, FullScreenData()));
    InGame([] { ShowPicture("PIC"); });
    EXPECT_EQ(ReadColour(0), (Colour{0, 1, 44}));
    std::vector<Colour> expected = ColoursOf(numbers);
    EXPECT_EQ(ReadPalette(), expected);
}

TEST(ShowPicture, PortSequenceBlanksThenWritesThePaletteAfterThePixels) {
    StartMachine();
    std::vector<int> numbers = PaletteNumbers();
    // Number 7 is the green of colour 2. The port is expected to receive 64 itself, not 0, so the
    // reduction to six bits belongs to the DAC and not to the loader.
    numbers[7] = 64;
    PutRunFile("MENU.PAL", PaletteText(numbers, {","}));
    std::string data = FullScreenData();
    PutRunFile("MENU.KUV", KuvFile(0xA000, 0, data));
    TakePortWrites();
    InGame([] { ShowPicture("MENU"); });

    std::vector<PortWrite> expected;
    // The index is written once per run of 768 values, because the DAC moves to the next colour by
    // itself after three values. Blanking and palette together make 2 * 769 = 1538 writes.
    expected.push_back({0x3C8, 0});
    for (int i = 0; i < COMPONENTS; i++)
        expected.push_back({0x3C9, 0});
    expected.push_back({0x3C8, 0});
    for (int n : numbers)
        expected.push_back({0x3C9, uint8_t(n)});
    std::vector<PortWrite> writes = TakePortWrites();
    EXPECT_EQ(writes, expected) << Describe(writes);
    // The explicit length matters: the data contains zero bytes, which would end a C string early.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Memory() + FRAME_BUFFER), data.size()),
              data);
}

TEST(ShowPicture, AnyMarkerByteLoads) {
    for (int marker : {0x00, 0xFD, 0x42, 0xFF}) {
        SCOPED_TRACE(marker);
        StartMachine();
        PutRunFile("PIC.PAL", PaletteText(PaletteNumbers(), {"\n"}));
        std::string data = FullScreenData();
        PutRunFile("PIC.KUV", KuvFile(0xA000, 0, data, uint8_t(marker)));
        InGame([] { ShowPicture("PIC"); });
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Memory() + FRAME_BUFFER), data.size()),
                  data);
    }
}

TEST(ShowPicture, BytesOutsideTheFrameBufferAreDropped) {
    StartMachine();
    uint8_t* memory = Memory();
    const uint32_t end = FRAME_BUFFER + 64000;
    // Marks the bytes next to both ends of the frame buffer, so a stray write there shows.
    memory[end] = 0x11;
    memory[FRAME_BUFFER - 1] = 0x22;
    PutRunFile("PIC.PAL", PaletteText(PaletteNumbers(), {"\n"}));
    // Ten bytes before the end of the frame buffer, twenty bytes long.
    PutRunFile("PIC.KUV", KuvFile(0xA000, 64000 - 10, std::string(20, '\x77')));
    InGame([] { ShowPicture("PIC"); });
    for (uint32_t a = end - 10; a < end; a++)
        EXPECT_EQ(memory[a], 0x77) << a;
    // The ten surplus bytes must leave the mark at the end and the nine zeros after it alone.
    for (uint32_t a = end; a < end + 10; a++)
        EXPECT_EQ(memory[a], a == end ? 0x11 : 0) << a;

    // Wholly below the frame buffer, ending just inside it.
    PutRunFile("PIC.KUV", KuvFile(0x9FFF, 0x0008, std::string(10, '\x55')));
    // The file's data starts at 0x9FFF0 + 8 = 0x9FFF8, eight bytes below 0xA0000. Eight of its ten
    // bytes are dropped, the mark among their targets stays, and the last two land on the first
    // two pixels.
    InGame([] { ShowPicture("PIC"); });
    EXPECT_EQ(memory[FRAME_BUFFER - 1], 0x22);
    EXPECT_EQ(memory[FRAME_BUFFER], 0x55);
    EXPECT_EQ(memory[FRAME_BUFFER + 1], 0x55);
    EXPECT_EQ(memory[FRAME_BUFFER + 2], 0x00);
}

TEST(ShowPicture, MissingOrShortFilesEndTheProgramNamingErrorAndFile) {
    struct Case {
        const char* what;
        const char* pal;  // nullptr: no file
        const char* kuv;
        // The size is kept apart because the header holds zero bytes, so the pointer cannot be
        // read as a C string.
        size_t kuvSize;  // 0: no file
        const char* message;
    };
    // The cases below hold pointers into these three strings, so the strings must outlive the
    // table. The whole picture file is 7 + 4 = 11 bytes; sizes 6 and 10 cut it one byte short of
    // the header's end and of the data's end.
    std::string palette = PaletteText(PaletteNumbers(), {"\n"});
    std::string shortPalette = PaletteText(std::vector<int>(767, 1), {"\n"});
    std::string kuv = KuvFile(0xA000, 0, "abcd");
    const Case cases[] = {
        {"no palette", nullptr, kuv.data(), kuv.size(), "File not found: PIC.pal"},
        {"767 numbers", shortPalette.c_str(), kuv.data(), kuv.size(),
         "Input past end of file: PIC.pal"},
        {"no picture", palette.c_str(), nullptr, 0, "File not found: PIC.kuv"},
        {"header cut", palette.c_str(), kuv.data(), 6, "Input past end of file: PIC.kuv"},
        {"data cut", palette.c_str(), kuv.data(), 10, "Input past end of file: PIC.kuv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartMachine();
        if (c.pal) PutRunFile("PIC.PAL", c.pal);
        if (c.kuv) PutRunFile("PIC.KUV", std::string(c.kuv, c.kuvSize));
        // The expected text has the extension in small letters although the file is put as
        // PIC.PAL.
        EXPECT_EQ(FatalMessage([] { ShowPicture("PIC"); }), c.message);
    }
}

// Sets colours from a table of (red, green, blue) through the DAC.
void SetColours(const std::vector<Colour>& colours) {
    // One index write is enough: each three values move the DAC on to the next colour.
    PortOut(0x3C8, 0);
    for (const Colour& c : colours) {
        PortOut(0x3C9, uint8_t(c.red));
        PortOut(0x3C9, uint8_t(c.green));
        PortOut(0x3C9, uint8_t(c.blue));
    }
}

// All components lie within 0..63; colour 100 is {36, 44, 27}. Colour 5 is set by hand to hold
// both lowest values and the highest, the cases the fade test follows pass by pass.
std::vector<Colour> TestColours() {
    std::vector<Colour> colours;
    for (int c = 0; c < 256; c++)
        colours.push_back({c % 64, (c * 3) % 64, 63 - c % 64});
    colours[5] = {0, 1, 63};
    return colours;
}

TEST(FadeToBlack, StepsEachComponentTowardsZeroAndBlanksColourZeroEveryPass) {
    StartMachine();
    std::vector<Colour> start = TestColours();
    SetColours(start);
    TakePortWrites();
    long refreshes = RetraceCount();
    InGame(FadeToBlack);
    EXPECT_EQ(RetraceCount() - refreshes, 63);  // one display refresh per pass
    std::vector<PortWrite> writes = TakePortWrites();

    // Per pass: colour 1-189 each read index, write index and three values;
    // then colour 0 set black.
    const size_t perPass = 189 * 5 + 4;
    // Stops here on a wrong count, since the loops below index the log directly. One pass is 949
    // writes.
    ASSERT_EQ(writes.size(), 63 * perPass);
    std::vector<Colour> colour5;
    for (int pass = 0; pass < 63; pass++) {
        size_t at = pass * perPass;
        // The position moves on five writes per colour, so after colour 189 it stands at the four
        // writes for colour 0.
        for (int c = 1; c <= 189; c++, at += 5) {
            ASSERT_EQ(writes[at], (PortWrite{0x3C7, uint8_t(c)}));
            ASSERT_EQ(writes[at + 1], (PortWrite{0x3C8, uint8_t(c)}));
            if (c == 5) {
                colour5.push_back(
                    {writes[at + 2].value, writes[at + 3].value, writes[at + 4].value});
            }
        }
        std::vector<PortWrite> black(writes.begin() + at, writes.begin() + at + 4);
        EXPECT_EQ(black, (std::vector<PortWrite>{{0x3C8, 0}, {0x3C9, 0}, {0x3C9, 0}, {0x3C9, 0}}))
            << "pass " << pass;
    }
    // A component at zero goes up to 1 and then back, so red runs 1, 0, 1 and green 0, 1, 0, while
    // blue falls from 63 to 0 in 63 passes.
    EXPECT_EQ(colour5[0], (Colour{1, 0, 62}));
    EXPECT_EQ(colour5[1], (Colour{0, 1, 61}));
    EXPECT_EQ(colour5[62], (Colour{1, 0, 0}));
    for (int pass = 0; pass < 63; pass++) {
        // Is 1 when an odd number of passes is done, counting this one: pass 0 is the first.
        int odd = pass % 2 == 0;
        EXPECT_EQ(colour5[pass], (Colour{odd, 1 - odd, 62 - pass})) << "pass " << pass;
    }

    std::vector<Colour> after = ReadPalette();
    EXPECT_EQ(after[0], (Colour{0, 0, 0}));
    for (int c = 1; c <= 189; c++) {
        // A component v needs v passes to reach zero and flips between 0 and 1 for the other 63 -
        // v. So 63 ends at 0, while 10 has 53 passes left and ends at 1.
        auto ends = [](int v) { return (63 - v) % 2 == 0 ? 0 : 1; };
        EXPECT_EQ(after[c], (Colour{ends(start[c].red), ends(start[c].green), ends(start[c].blue)}))
            << "colour " << c;
    }
    for (int c = 190; c < 256; c++)
        EXPECT_EQ(after[c], start[c]) << "colour " << c;
}

// The second fade starts from components that are already 0 or 1 and may only flip them; going
// below zero would show as a large value. Colours from 190 up stay as they were through both
// fades.
TEST(FadeToBlack, SecondFadeKeepsComponentsAtZeroOrOne) {
    StartMachine();
    std::vector<Colour> start = TestColours();
    SetColours(start);
    InGame(FadeToBlack);
    InGame(FadeToBlack);
    std::vector<Colour> after = ReadPalette();
    for (int c = 1; c <= 189; c++) {
        EXPECT_LE(after[c].red, 1) << c;
        EXPECT_LE(after[c].green, 1) << c;
        EXPECT_LE(after[c].blue, 1) << c;
    }
    for (int c = 190; c < 256; c++)
        EXPECT_EQ(after[c], start[c]) << "colour " << c;
}

}  // namespace
