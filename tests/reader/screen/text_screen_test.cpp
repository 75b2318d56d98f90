// The drawing primitives' clipping, the attribute setters and the stack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reader/platform/test_platform.h"
#include "reader/screen/screen.h"

using namespace quilview;

namespace {

// Filler for the bytes of screenCells behind the 80x25 picture. FreshScreen lays it down and
// OutsideUntouched looks for it afterwards, so any other value there means a primitive wrote past
// row 24.
const uint8_t CANARY = 0xA5;

// A blank 80x25 screen with every byte past it marked, so that a write
// outside the screen shows.
void FreshScreen() {
    // The order matters: setting the mode resets the attribute to 0x07 and blanks the cells, so
    // the marking and SetAttribute come after it. Blank cells therefore hold 0x07 while new
    // drawing uses 0x1E, which lets a test tell the two apart.
    StartTestPlatform({});
    ASSERT_TRUE(SetVideoMode(80, 25));
    // The picture takes 80 * 25 cells of two bytes, character and attribute, so the marked area
    // starts at byte 4000.
    std::memset(screenCells + 80 * 25 * 2, CANARY, SCREEN_CELL_BYTES - 80 * 25 * 2);
    SetAttribute(0x1E);
}

bool OutsideUntouched() {
    for (int i = 80 * 25 * 2; i < SCREEN_CELL_BYTES; ++i) {
        if (screenCells[i] != CANARY) return false;
    }
    return true;
}

// The row comes back at full width with its trailing blanks, so expected strings must account for
// all 80 cells. Frame characters are several bytes each in UTF-8, so substr by column works only
// on plain ASCII.
std::string Row(int y) {
    return ShotRow(CurrentShot(), y);
}

// One character per cell of row y: 'x' where the attribute is a, '.' else.
std::string Painted(int y, uint8_t a) {
    std::string marks;
    for (int x = 0; x < 80; ++x)
        marks += ShotAttribute(CurrentShot(), x, y) == a ? 'x' : '.';
    return marks;
}

// Each round moves end just past the next newline, so the result keeps its last one: two lines of
// "ab\ncd\nef" give end 3, then 6, and "ab\ncd\n".
std::string FirstLines(const std::string& text, int n) {
    size_t end = 0;
    for (int i = 0; i < n && end != std::string::npos; ++i)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

std::string Blanks(int n) {
    return std::string(n, ' ');
}

struct TextCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*draw)();
    int row;
    std::string expected;  // the whole row
};

// Column x holds the digit x % 10, so text shifted by a cell or cut at the wrong place no longer
// matches.
std::string Digits(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += char('0' + i % 10);
    return text;
}

TEST(TextScreen, TextClipsAtTheEdges) {
    // With 6 characters 74 cells are left over, 37 on each side; with 7 the odd blank goes to the
    // left, 37 and 36. Text on row 25 would begin at byte 4000, the first marked one.
    const TextCase cases[] = {
        {"PutString of 80 fills the row", [] { PutString(0, 3, Digits(80).c_str()); }, 3,
         Digits(80)},
        {"PutString of 81 is cut at the edge", [] { PutString(0, 3, Digits(81).c_str()); }, 3,
         Digits(80)},
        {"PutString in the last column writes one character", [] { PutString(79, 3, "abcdef"); }, 3,
         Blanks(79) + "a"},
        {"PutCentered of 6 starts at 37", [] { PutCentered(3, "abcdef"); }, 3,
         Blanks(37) + "abcdef" + Blanks(37)},
        {"PutCentered of 7 starts at 37", [] { PutCentered(3, "abcdefg"); }, 3,
         Blanks(37) + "abcdefg" + Blanks(36)},
        {"PutText at -3 writes the last three", [] { PutText(-3, 3, 6, "abcdef", nullptr); }, 3,
         "def" + Blanks(77)},
        {"PutText at -3 leaves the row above", [] { PutText(-3, 3, 6, "abcdef", nullptr); }, 2,
         Blanks(80)},
        {"PutText takes at most maxLength", [] { PutText(5, 3, 2, "abcdef", nullptr); }, 3,
         Blanks(5) + "ab" + Blanks(73)},
        {"PutText below the screen writes nothing", [] { PutText(0, 25, 6, "abcdef", nullptr); },
         24, Blanks(80)},
        {"ClearToLineEnd from a negative column clears the row",
         [] {
             // The row is filled first, since clearing an already blank row would prove nothing.
             PutString(0, 3, Digits(80).c_str());
             ClearToLineEnd(-5, 3);
         },
         3, Blanks(80)},
        {"ClearToLineEnd from 75",
         [] {
             PutString(0, 3, Digits(80).c_str());
             ClearToLineEnd(75, 3);
         },
         3, Digits(75) + Blanks(5)},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScreen();
        c.draw();
        EXPECT_EQ(Row(c.row), c.expected);
        EXPECT_TRUE(OutsideUntouched());
    }
}

TEST(TextScreen, PutTextTakesItsAttributeRow) {
    FreshScreen();
    const uint8_t attrs[] = {0x01, 0x02, 0x03};
    // Starting at column -1 drops 'a' together with 0x01. Attributes go with the characters, not
    // with the screen columns, so column 0 gets 0x02.
    PutText(-1, 0, 3, "abc", attrs);
    EXPECT_EQ(Row(0).substr(0, 3), "bc ");
    EXPECT_EQ(ShotAttribute(CurrentShot(), 0, 0), 0x02);
    EXPECT_EQ(ShotAttribute(CurrentShot(), 1, 0), 0x03);
    // The cell after the text still has the attribute of a blank screen, not the current 0x1E.
    EXPECT_EQ(ShotAttribute(CurrentShot(), 2, 0), 0x07);
}

TEST(TextScreen, PaintSpanSetsOnlyAttributesWithinTheRow) {
    // Both ends belong to the span and may come in either order: 10..5 and 5..10 each paint the
    // six cells 5 to 10, leaving 5 before and 69 after.
    struct SpanCase {
        int x1, x2;
        std::string painted;
    } cases[] = {
        {10, 5, "....." + std::string(6, 'x') + std::string(69, '.')},
        {5, 10, "....." + std::string(6, 'x') + std::string(69, '.')},
        {-4, 200, std::string(80, 'x')},
        {79, 79, std::string(79, '.') + "x"},
        {80, 90, std::string(80, '.')},
        {-9, -1, std::string(80, '.')},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + ".." + std::to_string(c.x2));
        FreshScreen();
        PutString(0, 4, Digits(80).c_str());
        PaintSpan(4, c.x1, c.x2, 0x4F);
        EXPECT_EQ(Painted(4, 0x4F), c.painted);
        EXPECT_EQ(Row(4), Digits(80));  // characters untouched
        // Without clipping, columns -9..-1 of row 4 would land on the last nine cells of row 3.
        EXPECT_EQ(Painted(3, 0x4F), std::string(80, '.'));
        EXPECT_TRUE(OutsideUntouched());
    }
    FreshScreen();
    PaintSpan(-1, 0, 79, 0x4F);
    PaintSpan(25, 0, 79, 0x4F);
    EXPECT_TRUE(OutsideUntouched());
}

TEST(TextScreen, BoxAtTheBottomRightCornerIsClipped) {
    FreshScreen();
    SetAttribute(0x07);
    // The digits cover columns 70 to 79, so the box's left side replaces the '6' and its blank
    // inside wipes "789".
    PutString(70, 23, "0123456789");
    SetAttribute(0x1F);
    // Columns 76..81, rows 22..25: the right column, the bottom row and the
    // whole shadow lie off the screen.
    DrawBox(76, 22, 6, 4, BOX_FRAME | BOX_SHADOW);
    ScreenShot shot = CurrentShot();
    EXPECT_EQ(ShotRow(shot, 22), Blanks(76) + "╔═══");
    EXPECT_EQ(ShotRow(shot, 23), Blanks(70) + "012345║   ");
    EXPECT_EQ(ShotRow(shot, 24), Blanks(76) + "║   ");
    std::string attributes = ShotAttributes(shot, {{0x07, '.'}, {0x1F, 'B'}, {0x08, 's'}});
    // Each row of the attribute map is 80 marks and a newline, so row 22 starts at 22 * 81.
    EXPECT_EQ(attributes.substr(22 * 81), std::string(76, '.') + "BBBB\n" + std::string(76, '.') +
                                              "BBBB\n" + std::string(76, '.') + "BBBB\n");
    EXPECT_TRUE(OutsideUntouched());
}

TEST(TextScreen, BoxShadowShowsRightOfAndBelowTheBox) {
    FreshScreen();
    SetAttribute(0x07);
    for (int y = 0; y < 25; ++y)
        PutString(0, y, Digits(80).c_str());
    SetAttribute(0x2F);
    // The box covers columns 2 to 5 of rows 1 to 3. Its shadow is two columns wide on the right,
    // starting one row down, and one row high below, starting two columns in. It changes
    // attributes only: the digits under it stay.
    DrawBox(2, 1, 4, 3, BOX_FRAME | BOX_SHADOW);
    ScreenShot shot = CurrentShot();
    std::string text = ShotText(shot);
    EXPECT_EQ(FirstLines(text, 5), Digits(80) + "\n" + "01╔══╗" + Digits(80).substr(6) + "\n" +
                                       "01║  ║" + Digits(80).substr(6) + "\n" + "01╚══╝" +
                                       Digits(80).substr(6) + "\n" + Digits(80) + "\n");
    std::string attributes = ShotAttributes(shot, {{0x07, '.'}, {0x2F, 'G'}, {0x08, 's'}});
    std::string rest(72, '.');
    EXPECT_EQ(attributes.substr(0, 5 * 81), std::string(80, '.') + "\n" + "..GGGG.." + rest + "\n" +
                                                "..GGGGss" + rest + "\n" + "..GGGGss" + rest +
                                                "\n" + "....ssss" + rest + "\n");
}

TEST(TextScreen, AttributeSetters) {
    struct SetterCase {
        uint8_t before;
        void (*set)(uint8_t);
        uint8_t argument;
        uint8_t after;
    } cases[] = {
        {0x17, SetForeground, 0x0E, 0x1E}, {0x97, SetForeground, 0x0E, 0x1E},
        {0x17, SetForeground, 0x8E, 0x9E}, {0x17, SetForeground, 0x7C, 0x1C},
        {0x17, SetBackground, 4, 0x47},    {0x97, SetBackground, 0x0C, 0xC7},
        {0x17, SetAttribute, 0xCE, 0xCE},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " with " + std::to_string(c.argument));
        currentAttribute = c.before;
        c.set(c.argument);
        EXPECT_EQ(currentAttribute, c.after);
    }
}

TEST(TextScreen, SetVideoModeResetsAttributeAndScreenButNotTheStack) {
    FreshScreen();
    SetAttribute(0x9E);
    PutString(0, 0, "gone");
    PushScreen();
    // A refused mode must leave attribute and picture as they were.
    EXPECT_FALSE(SetVideoMode(81, 25));
    EXPECT_EQ(currentAttribute, 0x9E);
    EXPECT_EQ(Row(0).substr(0, 4), "gone");
    ASSERT_TRUE(SetVideoMode(80, 50));
    EXPECT_EQ(currentAttribute, 0x07);
    // ShotText drops trailing blanks, so an empty 50-row screen is 50 bare newlines.
    EXPECT_EQ(ShotText(CurrentShot()), std::string(50, '\n'));
    EXPECT_EQ(screenStackDepth, 1);
    PopScreen();
    EXPECT_EQ(screenStackDepth, 0);
}

TEST(TextScreen, TheEleventhPushStoresNothing) {
    FreshScreen();
    for (int i = 0; i < SCREEN_STACK_SLOTS; ++i) {
        PutString(0, 0, ("screen " + std::to_string(i)).c_str());
        PushScreen();
    }
    PutString(0, 0, "screen X");
    // The ten slots are full, so this screen is not saved and the depth stays put; the next pop
    // brings back "screen 9", not "screen X".
    PushScreen();
    EXPECT_EQ(screenStackDepth, SCREEN_STACK_SLOTS);
    PutString(0, 0, "drawn on");
    PopScreen();
    EXPECT_EQ(Row(0).substr(0, 8), "screen 9");
    // One pop is already done, so nine remain, the last restoring "screen 0".
    for (int i = SCREEN_STACK_SLOTS - 2; i >= 0; --i)
        PopScreen();
    EXPECT_EQ(Row(0).substr(0, 8), "screen 0");
    EXPECT_EQ(screenStackDepth, 0);
    // Padded to eight characters to cover all of "screen 0".
    PutString(0, 0, "kept    ");
    PopScreen();  // empty: nothing happens
    EXPECT_EQ(Row(0).substr(0, 8), "kept    ");
}

TEST(TextScreen, PrintAtFormats) {
    FreshScreen();
    PrintAt(2, 1, "%s=%d/%ld", "n", 7, 12L);
    EXPECT_EQ(Row(1).substr(0, 10), "  n=7/12  ");
}

}  // namespace
