// Display modes, the default palette and presenting only what changed.
#include "game/platform/machine.h"
#include "host/host.h"
#include "tests/game/platform/fixture.h"

using namespace tavarix;
using namespace host;

namespace {

using DisplayTest = PlatformTest;

// Components are on the DAC's scale of 0 to 63, not 0 to 255.
struct PaletteCase {
    int color;
    uint8_t red, green, blue;
};

TEST_F(DisplayTest, PictureModeLoadsTheDefaultPalette) {
    // All 768 components (256 colours of three) are first set to 9. An entry that the mode change
    // failed to load would then still read 9, which matters most for colours expected to be black,
    // such as 0 and 248.
    PortOut(0x3C8, 0);
    for (int i = 0; i < 768; i++)
        PortOut(0x3C9, 9);
    SetScreenMode(MODE_PICTURE);
    const PaletteCase cases[] = {
        {0, 0, 0, 0},      {1, 0, 0, 42},    {6, 42, 21, 0},   {7, 42, 42, 42},   {8, 21, 21, 21},
        {14, 63, 63, 21},  {15, 63, 63, 63}, {16, 0, 0, 0},    {23, 24, 24, 24},  {31, 63, 63, 63},
        {32, 0, 0, 63},    {36, 63, 0, 63},  {40, 63, 0, 0},   {44, 63, 63, 0},   {48, 0, 63, 0},
        {55, 0, 16, 63},   {56, 31, 31, 63}, {80, 45, 45, 63}, {104, 0, 0, 28},   {128, 14, 14, 28},
        {152, 20, 20, 28}, {176, 0, 0, 16},  {200, 8, 8, 16},  {224, 11, 11, 16}, {247, 11, 12, 16},
        {248, 0, 0, 0},    {255, 0, 0, 0},
    };
    // The palette is one flat run of red, green and blue, so colour c starts at c * 3.
    std::vector<uint8_t> palette = Palette();
    for (const PaletteCase& c : cases) {
        EXPECT_EQ(palette[c.color * 3], c.red) << "colour " << c.color;
        EXPECT_EQ(palette[c.color * 3 + 1], c.green) << "colour " << c.color;
        EXPECT_EQ(palette[c.color * 3 + 2], c.blue) << "colour " << c.color;
    }
    // A single data write after selecting colour 5 changes just its red, component 5 * 3 = 15.
    // Restoring must bring that back from 1 to 42.
    PortOut(0x3C8, 5);
    PortOut(0x3C9, 1);
    RestoreDefaultPalette();
    EXPECT_EQ(Palette()[15], 42);
}

TEST_F(DisplayTest, SettingAModeClearsItsScreenAndSetsItsColour) {
    Print("text", PRINT_NEWLINE);
    SetScreenMode(MODE_PICTURE);
    EXPECT_EQ(CurrentScreenMode(), MODE_PICTURE);
    EXPECT_EQ(CurrentFrame().kind, FRAME_PICTURE);
    // Leaves a stray pixel, so that finding 0 there after the picture mode is set again shows that
    // the frame was cleared.
    Memory()[FRAME_BUFFER + 100] = 5;
    Print("x", PRINT_STAY);
    EXPECT_EQ(PictureCellAt(1, 1).color, 15);
    SetScreenMode(MODE_VGA16);
    EXPECT_EQ(CurrentFrame().kind, FRAME_BLANK);
    SetScreenMode(MODE_TEXT);
    EXPECT_EQ(CurrentFrame().kind, FRAME_TEXT);
    EXPECT_EQ(ScreenText(), std::string(25, '\n'));
    // Nothing has called SetColor, so 7 comes from entering the text mode; the picture mode's 15
    // must not carry over.
    Print("y", PRINT_STAY);
    EXPECT_EQ(ScreenAttribute(1, 1), 7);
    SetScreenMode(MODE_PICTURE);
    EXPECT_EQ(FramePixels()[100], 0);
    EXPECT_EQ(PictureText(), std::string(25, '\n'));
}

// Counts presents across polls, retraces and pauses. Each step builds on the count before it, so a
// step added in the middle shifts the later numbers.
TEST_F(DisplayTest, PresentsOnlyWhenSomethingChanged) {
    options_.keys = {KeyDelay(50), "a"};
    Restart();
    ScenarioResult result = RunScenario([] {
        while (Inkey().empty()) {
        }
    });
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED);
    EXPECT_EQ(PresentCount(), 1);  // ten polls, one picture
    Print("changed", PRINT_STAY);
    // The first retrace shows the new text; the second finds nothing new and must not present
    // again.
    WaitRetrace();
    WaitRetrace();
    EXPECT_EQ(PresentCount(), 2);
    PortOut(0x3C8, 0);  // the palette matters only in the picture mode
    PortOut(0x3C9, 30);
    Pause(10);
    EXPECT_EQ(PresentCount(), 2);
    // The mode change brings the third present. Colour 0's red is 30 from the earlier write until
    // the mode loads its palette, so writing 30 again is a real change and brings the fourth.
    SetScreenMode(MODE_PICTURE);
    Pause(10);
    PortOut(0x3C8, 0);
    PortOut(0x3C9, 30);
    WaitRetrace();
    EXPECT_EQ(PresentCount(), 4);
}

TEST_F(DisplayTest, PictureFrameCarriesTheTextItsPixelsStillShow) {
    // A font whose glyphs light every pixel of their rows.
    static uint8_t font[256 * 8];
    std::fill(std::begin(font), std::end(font), uint8_t(0xFF));
    SetPictureFont(font);
    SetScreenMode(MODE_PICTURE);
    SetColor(9);
    Locate(3, 5);
    Print("Hi there", PRINT_NEWLINE);
    // Takes row and column counted from 0, on a grid of 40 columns with two bytes a cell,
    // character then colour. Locate counts from 1, so Locate(3, 5) is textAt(2, 4) here.
    auto textAt = [](int row, int column) {
        const uint8_t* cell = CurrentFrame().pictureText + (row * 40 + column) * 2;
        return std::string(1, char(cell[0])) + "/" + std::to_string(cell[1]);
    };
    EXPECT_EQ(textAt(2, 4), "H/9");
    EXPECT_EQ(textAt(2, 6), " /9");  // a printed blank is text too
    EXPECT_EQ(textAt(2, 3), std::string(1, '\0') + "/0");
    // Pixels placed over a glyph (a picture loaded on top) take it away;
    // the cells beside it stay.
    Memory()[FRAME_BUFFER + 2 * 8 * 320 + 5 * 8 + 3] = 77;
    // The pixel is at x = 5 * 8 + 3 = 43 in pixel row 16, inside the cell of the 'i'. One
    // differing pixel is enough to make the whole cell read as character 0 in colour 0.
    EXPECT_EQ(textAt(2, 5), std::string(1, '\0') + "/0");
    EXPECT_EQ(textAt(2, 4), "H/9");
}

}  // namespace
