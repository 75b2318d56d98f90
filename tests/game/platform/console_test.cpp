// Printing: endings, print zones, wrapping, scrolling, colours, the number
// format and text on the picture screen.
#include <cstring>

#include "tests/game/platform/fixture.h"

using namespace tavarix;

namespace {

using ConsoleTest = PlatformTest;

struct PrintCase {
    int column;  // where the text starts on row 1
    std::string text;
    PrintEnd end;
    int row;  // where the cursor ends
    int endColumn;
};

TEST_F(ConsoleTest, EndingsAndZones) {
    const std::string fourteen = "abcdefghijklmn";
    const PrintCase cases[] = {
        {1, "abc", PRINT_NEWLINE, 2, 1},
        {1, "abc", PRINT_STAY, 1, 4},
        {1, "abc", PRINT_ZONE, 1, 15},
        {1, "", PRINT_ZONE, 1, 15},        // from a zone start: a whole zone
        {1, fourteen, PRINT_ZONE, 1, 29},  // ends exactly on a zone start
        {15, "x", PRINT_ZONE, 1, 29},
        {57, "x", PRINT_ZONE, 1, 71},
        {67, "abcd", PRINT_ZONE, 2, 1},    // at 71, the last zone: next row
        {72, "x", PRINT_ZONE, 2, 1},       // past column 71
        {78, "abcdef", PRINT_STAY, 2, 4},  // wraps at the right edge
        {1, std::string(80, 'x'), PRINT_NEWLINE, 2, 1},
        {1, std::string(80, 'x'), PRINT_STAY, 1, 80},
    };
    for (const PrintCase& c : cases) {
        Restart();
        Locate(1, c.column);
        Print(c.text, c.end);
        EXPECT_EQ(CursorRow(), c.row) << "from column " << c.column << ": '" << c.text << "'";
        EXPECT_EQ(CursorColumn(), c.endColumn)
            << "from column " << c.column << ": '" << c.text << "'";
    }
}

TEST_F(ConsoleTest, ZonePaddingWritesBlanksAndWrapsText) {
    Print("ab", PRINT_ZONE);
    Print("cd", PRINT_ZONE);
    Print("ef", PRINT_NEWLINE);
    Locate(3, 78);
    Print("wrapped", PRINT_NEWLINE);
    Print("x", PRINT_STAY);
    std::string expected =
        "ab            cd            ef\n\n" + std::string(77, ' ') + "wra\npped\nx\n";
    EXPECT_EQ(ScreenText().substr(0, expected.size()), expected);
}

TEST_F(ConsoleTest, ANumberThatDoesNotFitStartsOnTheNextRow) {
    Locate(1, 76);
    PrintNumber(1234567, PRINT_STAY);
    EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
    EXPECT_EQ(ScreenRow(2).substr(0, 10), " 1234567  ");
    EXPECT_EQ(CursorColumn(), 10);
}

TEST_F(ConsoleTest, PrintingBelowTheLastRowScrolls) {
    for (int i = 1; i <= 26; i++)
        Print("line " + std::to_string(i), PRINT_NEWLINE);
    std::string expected;
    for (int i = 3; i <= 26; i++)
        expected += "line " + std::to_string(i) + "\n";
    expected += "\n";
    EXPECT_EQ(ScreenText(), expected);
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleTest, ColoursAndClear) {
    SetColor(14);
    Print("Tämä"_cp437, PRINT_STAY);
    EXPECT_EQ(ScreenCharacter(1, 2), 0x84);
    EXPECT_EQ(ScreenAttribute(1, 1), 14);
    EXPECT_EQ(ScreenRow(1).substr(0, 6), "Tämä");
    SetColor(2);
    ClearScreen();
    EXPECT_EQ(ScreenAttribute(25, 80), 2);
    EXPECT_EQ(ScreenText(), std::string(25, '\n'));
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorColumn(), 1);
    Locate(10, 0);  // column 0 keeps the column
    EXPECT_EQ(CursorRow(), 10);
    EXPECT_EQ(CursorColumn(), 1);
}

struct NumberCase {
    double value;
    const char* single;
    const char* money;
};

TEST(NumberFormat, SingleAndDoublePrecision) {
    const NumberCase cases[] = {
        {0, " 0 ", " 0 "},
        {7, " 7 ", " 7 "},
        {-5, "-5 ", "-5 "},
        {200000, " 200000 ", " 200000 "},
        {1234567, " 1234567 ", " 1234567 "},
        {0.5, " .5 ", " .5 "},
        {-0.25, "-.25 ", "-.25 "},
        {2.5, " 2.5 ", " 2.5 "},
        // Eight digits and more: the whole number the float holds.
        {12345678, " 12345678 ", " 12345678 "},
        {123456789, " 123456792 ", " 123456789 "},
        {123456789012.0, " 123456790528 ", " 123456789012 "},
        {-987654321098.0, "-987654324224 ", "-987654321098 "},
        {1.0 / 3, " .3333333 ", " .3333333333333333 "},
        {0.00001, " 1E-05 ", " 1D-05 "},
        {-0.0, " 0 ", " 0 "},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(FormatSingle(c.value), c.single) << c.value;
        EXPECT_EQ(FormatDouble(c.value), c.money) << c.value;
    }
}

TEST_F(ConsoleTest, NumbersPrintInTheirFormat) {
    PrintNumber(7, PRINT_STAY);
    PrintMoney(200000, PRINT_ZONE);
    PrintNumber(-5, PRINT_NEWLINE);
    EXPECT_EQ(ScreenRow(1).substr(0, 20), " 7  200000    -5    ");
}

// Glyph c of the test font has every row equal to c, so a character's bits
// show in its pixels.
uint8_t testFont[256 * 8];

TEST_F(ConsoleTest, PictureModeTextOnTheFortyColumnGrid) {
    for (int c = 0; c < 256; c++)
        std::memset(testFont + c * 8, c, 8);
    options_.font8x8 = testFont;
    Restart();
    SetScreenMode(MODE_PICTURE);
    Locate(5, 0);
    Print("PCX-rutiinit by", PRINT_NEWLINE);
    EXPECT_EQ(PictureCellAt(5, 1).character, 'P');
    EXPECT_EQ(PictureCellAt(5, 1).color, 15);
    EXPECT_EQ(PictureText().substr(0, 21), "\n\n\n\nPCX-rutiinit by\n\n");
    // 'P' is 0x50: pixels 1 and 3 of each of its rows are in colour 15.
    const uint8_t* row = FramePixels() + 4 * 8 * 320 + 3 * 320;
    const uint8_t expected[8] = {0, 15, 0, 15, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(row, expected, 8), 0);

    SetColor(3);
    Locate(7, 38);
    Print("abcde", PRINT_STAY);  // wraps at column 40
    EXPECT_EQ(PictureCellAt(7, 40).character, 'c');
    EXPECT_EQ(PictureCellAt(8, 2).character, 'e');
    EXPECT_EQ(PictureCellAt(8, 2).color, 3);
    Locate(1, 29);
    Print("", PRINT_ZONE);  // no zone starts after 29 on 40 columns
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(CursorColumn(), 1);

    ClearScreen();
    EXPECT_EQ(PictureText(), std::string(25, '\n'));
    EXPECT_EQ(FramePixels()[4 * 8 * 320 + 3 * 320 + 1], 0);
}

TEST_F(ConsoleTest, PictureTextIsKeptWithoutAFont) {
    SetScreenMode(MODE_PICTURE);
    Memory()[FRAME_BUFFER] = 9;
    Print("Peli-idea", PRINT_NEWLINE);
    EXPECT_EQ(PictureText().substr(0, 10), "Peli-idea\n");
    EXPECT_EQ(Memory()[FRAME_BUFFER], 9);  // nothing drawn without glyphs
}

}  // namespace
