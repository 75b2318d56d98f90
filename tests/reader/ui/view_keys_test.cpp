// The key table as a pure decision: a key on a ViewState gives the new
// position and the redraw it needs.
#include <gtest/gtest.h>

#include <string>

#include "reader/document/document.h"
#include "reader/ui/ui.h"
#include "reader/ui/viewer.h"
#include "tests/reader/ui/viewer_support.h"

using namespace host;
using namespace quilview;

namespace {

// One key press and its expected result. The key is a scan code when extended is set and a
// character otherwise, so the same number can mean two things: 72 is Up or 'H'.
struct KeyCase {
    int topLine;
    uint8_t key;
    bool extended;
    int topAfter;
    Redraw redraw;
    bool quit;
};

// Lets a failed comparison print a word instead of a number; a value other than full or page reads
// as "none".
const char* RedrawName(Redraw redraw) {
    return redraw == REDRAW_FULL ? "full" : redraw == REDRAW_PAGE ? "page" : "none";
}

TEST(ViewKeys, PositionAndRedrawOnA120LinePage) {
    std::string text;
    for (int i = 1; i <= 120; ++i)
        text += "Line " + std::to_string(i) + "\n";
    LoadForViewer(text, "long.txt");
    StartTestPlatform({});
    ASSERT_TRUE(SetVideoMode(80, 50));  // 48 text rows: maxTop 72, a page step 47
    const KeyCase cases[] = {
        {0, SCAN_PAGE_DOWN, true, 47, REDRAW_FULL, false},
        {47, SCAN_PAGE_DOWN, true, 72, REDRAW_FULL, false},
        {72, SCAN_PAGE_DOWN, true, 72, REDRAW_PAGE, false},
        {50, SCAN_PAGE_UP, true, 3, REDRAW_FULL, false},
        {30, SCAN_PAGE_UP, true, 0, REDRAW_FULL, false},
        {0, SCAN_PAGE_UP, true, 0, REDRAW_PAGE, false},
        {0, SCAN_END, true, 72, REDRAW_FULL, false},
        {72, SCAN_END, true, 72, REDRAW_PAGE, false},
        {5, SCAN_HOME, true, 0, REDRAW_FULL, false},
        {0, SCAN_HOME, true, 0, REDRAW_PAGE, false},
        {3, SCAN_UP, true, 2, REDRAW_FULL, false},
        {0, SCAN_UP, true, 0, REDRAW_NONE, false},
        {71, SCAN_DOWN, true, 72, REDRAW_FULL, false},
        {72, SCAN_DOWN, true, 72, REDRAW_NONE, false},
        {70, SCAN_CTRL_RIGHT, true, 72, REDRAW_FULL, false},
        {2, SCAN_CTRL_LEFT, true, 0, REDRAW_FULL, false},
        {0, SCAN_LEFT, true, 0, REDRAW_NONE, false},
        {0, SCAN_RIGHT, true, 0, REDRAW_NONE, false},  // nothing wider than the screen
        {9, SCAN_INSERT, true, 9, REDRAW_NONE, false},
        {9, 27, false, 9, REDRAW_NONE, true},
        {9, SCAN_ALT_X, true, 9, REDRAW_NONE, true},
        {9, 'x', false, 9, REDRAW_NONE, false},
        {9, 8, false, 9, REDRAW_NONE, false},     // Backspace, empty history
        {9, 13, false, 9, REDRAW_NONE, false},    // Enter, no link selected
        {9, 'h', false, 9, REDRAW_NONE, false},   // no home label
        {9, 'I', false, 9, REDRAW_NONE, false},   // no index label
        {9, 'H', true, 8, REDRAW_FULL, false},    // scan code 72 is Up, not "H"
        {9, 'j', false, 10, REDRAW_FULL, false},  // j and k as Down and Up
        {9, 'k', false, 8, REDRAW_FULL, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE("top " + std::to_string(c.topLine) + ", key " + std::to_string(c.key) +
                     (c.extended ? " (extended)" : ""));
        SetUpViewer();
        view.topLine = c.topLine;
        bool quit = false;
        Redraw redraw = HandleViewerKey(c.key, c.extended, &quit);
        EXPECT_EQ(view.topLine, c.topAfter);
        EXPECT_STREQ(RedrawName(redraw), RedrawName(c.redraw));
        EXPECT_EQ(quit, c.quit);
    }
    FreeDocument();
}

TEST(ViewKeys, ANumberThenPercentGoesToThatShareOfThePage) {
    std::string text;
    for (int i = 1; i <= 120; ++i)
        text += "Line " + std::to_string(i) + "\n";
    LoadForViewer(text, "long.txt");
    StartTestPlatform({});
    ASSERT_TRUE(SetVideoMode(80, 50));  // maxTop 72
    const struct {
        const char* keys;
        int topAfter;
    } cases[] = {
        {"50%", 60},  {"25p", 30}, {"%", 0}, {"0p", 0}, {"99%", 72},  // the page's end stays filled
        {"999%", 72}, {"5x%", 0},  // another key forgets the number
        {"7", 9},                  // a number alone does nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUpViewer();
        view.topLine = 9;
        bool quit = false;
        for (const char* k = c.keys; *k; ++k)
            HandleViewerKey(uint8_t(*k), false, &quit);
        EXPECT_EQ(view.topLine, c.topAfter);
    }
    FreeDocument();
}

}  // namespace
