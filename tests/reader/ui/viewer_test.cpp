// Viewer scenarios: scripted keys on small documents, whole screens compared
// as text and attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reader/document/document.h"
#include "reader/ui/ui.h"
#include "reader/ui/viewer.h"
#include "tests/reader/ui/viewer_support.h"

using namespace quilview;

namespace {

class Viewer : public ::testing::Test {
  protected:
    void TearDown() override { FreeDocument(); }
};

std::string Text(const ScreenShot& shot) {
    return ShotText(shot);
}
std::string Attributes(const ScreenShot& shot) {
    return ShotAttributes(shot, VIEWER_LEGEND);
}

// ---- A long page on the full 80x50 screen ---------------------------------

std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "Line " + std::to_string(i) + "\n";
    return text;
}

std::string LongPageScreen(int firstLine, int first, int last) {
    std::vector<std::string> rows;
    for (int i = 0; i < 48; ++i)
        rows.push_back("Line " + std::to_string(firstLine + i));
    return ScreenOf(rows, StatusBar(first, last, 120, "long.txt"));
}

TEST_F(Viewer, StatusBarOfA120LinePage) {
    LoadForViewer(NumberedLines(120), "long.txt");
    RunViewerOn({KEY_PAGE_DOWN, KEY_END, KEY_ESC});
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(Text(shots[0]), LongPageScreen(1, 1, 48));
    EXPECT_EQ(Text(shots[1]), LongPageScreen(48, 48, 95));
    EXPECT_EQ(Text(shots[2]), LongPageScreen(73, 73, 120));
    std::vector<std::string> attributeRows = {"b80"};
    attributeRows.insert(attributeRows.end(), 48, ".80");
    attributeRows.push_back("b80");
    EXPECT_EQ(Attributes(shots[2]), Runs(attributeRows));
}

// ---- A page shorter than the text area ------------------------------------

TEST_F(Viewer, ShortPageNeverScrollsAndBlanksInTheDefaultColour) {
    LoadForViewer(QvdText({"one", "two", "three"}, "", "", false, "1E"), "short.qvd");
    RunViewerOn({KEY_END, KEY_PAGE_DOWN, KEY_DOWN, KEY_CTRL_RIGHT, KEY_PAGE_UP, KEY_HOME, KEY_ESC},
                12);
    const std::vector<ScreenShot>& shots = StepShots();
    std::string expected = ScreenOf({"one", "two", "three", "", "", "", "", "", "", ""},
                                    StatusBar(1, 3, 3, "short.qvd"));
    std::vector<std::string> attributeRows = {"b80"};
    attributeRows.insert(attributeRows.end(), 10, "d80");
    attributeRows.push_back("b80");
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE("before key " + std::to_string(i));
        EXPECT_EQ(Text(shots[i]), expected);
        EXPECT_EQ(Attributes(shots[i]), Runs(attributeRows));
    }
    EXPECT_EQ(Text(CurrentShot()), expected);
    EXPECT_EQ(view.topLine, 0);
}

// ---- Links ----------------------------------------------------------------

// links.qvd on a 12-row terminal (10 text rows): the first page has 17 lines.
const std::vector<std::string> LINKS_PAGE = {
    "[First] link on the first line",
    "Links [P] and [Q] share a line",
    "between",
    "then [R] on a later line",
    "line 4",
    "line 5",
    "line 6",
    "line 7",
    "line 8",
    "line 9",
    "line 10",
    "line 11",
    "line 12",
    "[Tail] after the last line",
    "[Missing] label",
    "closing line",
    "",
};

enum Link { NONE, FIRST, P, Q, R, TAIL, MISSING };

// Where each link of the page stands: line, first column, width.
struct LinkPlace {
    int line, column, width;
};
const LinkPlace LINK_PLACES[] = {{-1, 0, 0}, {0, 0, 7},  {1, 6, 3}, {1, 14, 3},
                                 {3, 5, 3},  {13, 0, 6}, {14, 0, 9}};

std::string LinksScreen(int top) {
    std::vector<std::string> rows(LINKS_PAGE.begin() + top, LINKS_PAGE.begin() + top + 10);
    int last = top + 10 < 17 ? top + 10 : 17;
    return ScreenOf(rows, StatusBar(top + 1, last, 17, "links.qvd"));
}

std::string LinksAttributes(int top, Link selected) {
    std::vector<std::string> rows = {"b80"};
    for (int line = top; line < top + 10; ++line) {
        std::string row;
        int column = 0;
        for (int k = FIRST; k <= MISSING; ++k) {
            const LinkPlace& place = LINK_PLACES[k];
            if (place.line != line) continue;
            if (place.column > column) row += " ." + std::to_string(place.column - column);
            row += std::string(" ") + (k == selected ? 'S' : 'l') + std::to_string(place.width);
            column = place.column + place.width;
        }
        rows.push_back(row + " ." + std::to_string(80 - column));
    }
    rows.push_back("b80");
    return Runs(rows);
}

TEST_F(Viewer, FirstScreenOfTheLinksPage) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    RunViewerOn({KEY_ESC}, 12);
    const ScreenShot& shot = StepShots().at(0);
    EXPECT_EQ(Text(shot),
              " Quilview v1.0 (C) 2026 Zizio & Bril <<FREEWARE>>   [F1 - HELP]\n"
              "[First] link on the first line\n"
              "Links [P] and [Q] share a line\n"
              "between\n"
              "then [R] on a later line\n"
              "line 4\n"
              "line 5\n"
              "line 6\n"
              "line 7\n"
              "line 8\n"
              "line 9\n"
              " Lines: 1-10/17            File: 'links.qvd'\n");
    EXPECT_EQ(Attributes(shot), Runs({"b80", "S7 .73", ".6 l3 .5 l3 .63", ".80", ".5 l3 .72", ".80",
                                      ".80", ".80", ".80", ".80", ".80", "b80"}));
}

TEST_F(Viewer, DownAndUpWalkTheLinksThenScroll) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    RunViewerOn({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_ESC},
                12);
    struct Expected {
        int top;
        Link selected;
    } states[] = {
        {0, FIRST}, {0, P}, {0, Q}, {0, R},  // Down selects P, Q (same line), then R
        {1, R},                              // no further link on screen: one line
        {1, Q},     {1, P},                  // Up from R: Q, then P
        {0, FIRST},                          // the line coming into view has First
        {0, FIRST},                          // at the top of the page nothing moves
    };
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE("before key " + std::to_string(i));
        const ScreenShot& shot = shots[i];  // after the key before it
        EXPECT_EQ(Text(shot), LinksScreen(states[i].top));
        EXPECT_EQ(Attributes(shot), LinksAttributes(states[i].top, states[i].selected));
    }
}

TEST_F(Viewer, ScrollingDownBringsTheNextLinkIntoViewSelected) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    RunViewerOn({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ESC},
                12);
    // After R three presses scroll; the third brings Tail's line in and selects it.
    EXPECT_EQ(Text(CurrentShot()), LinksScreen(4));
    EXPECT_EQ(Attributes(CurrentShot()), LinksAttributes(4, TAIL));
}

TEST_F(Viewer, PagingKeysKeepTheCursorOnTheScreen) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    RunViewerOn(
        {KEY_PAGE_DOWN, KEY_PAGE_UP, KEY_END, KEY_HOME, KEY_CTRL_RIGHT, KEY_CTRL_LEFT, KEY_ESC},
        12);
    struct Expected {
        int top;
        Link selected;
    } states[] = {
        {0, FIRST},    // start
        {7, MISSING},  // PgDn: min(0 + 9, 7); the last link on screen
        {0, FIRST},    // PgUp
        {7, MISSING},  // End
        {0, FIRST},    // Home
        {4, FIRST},    // Ctrl-Right: four lines, the cursor stays
        {0, FIRST},    // Ctrl-Left
    };
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE("before key " + std::to_string(i));
        const ScreenShot& shot = StepShots().at(i);
        EXPECT_EQ(Text(shot), LinksScreen(states[i].top));
        EXPECT_EQ(Attributes(shot), LinksAttributes(states[i].top, states[i].selected));
    }
}

TEST_F(Viewer, ALinkOnTheFirstLineIsFollowedAndBackspaceReturns) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    RunViewerOn({KEY_ENTER, KEY_BACKSPACE, KEY_BACKSPACE, KEY_ESC}, 12);
    const std::vector<ScreenShot>& shots = StepShots();
    EXPECT_EQ(Text(shots[1]), ScreenOf({"First page two", "P target", "Q target", "R target", "",
                                        "", "", "", "", ""},
                                       StatusBar(1, 4, 4, "links.qvd")));
    EXPECT_EQ(Attributes(shots[1]), Runs({"b80", ".80", ".80", ".80", ".80", ".80", ".80", ".80",
                                          ".80", ".80", ".80", "b80"}));
    // Back where it started, First selected again; a second Backspace does
    // nothing.
    EXPECT_EQ(Text(shots[2]), LinksScreen(0));
    EXPECT_EQ(Attributes(shots[2]), LinksAttributes(0, FIRST));
    EXPECT_EQ(Text(CurrentShot()), LinksScreen(0));
    EXPECT_EQ(view.historyDepth, 0);
}

TEST_F(Viewer, AMissingLinkLabelShowsItsErrorAndChangesNothing) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    RunViewerOn({KEY_END, KEY_ENTER, "x", KEY_ESC}, 12);
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 4u);
    ScreenShot box = shots[2];  // the error box waits for "x"
    std::string message = "Link label 'NOWHERE' is not defined!";
    // 36 characters: a 40 x 9 box at column 20, row 1 of the 12 rows.
    EXPECT_NE(ShotRow(box, 5).find(message), std::string::npos) << Text(box);
    EXPECT_EQ(ShotAttribute(box, 22, 5), 0x4E);
    EXPECT_EQ(ShotAttribute(box, 20, 1), 0x4F);
    EXPECT_EQ(Text(shots[3]), Text(shots[1]));
    EXPECT_EQ(Attributes(shots[3]), LinksAttributes(7, MISSING));
    EXPECT_EQ(view.historyDepth, 0);
}

TEST_F(Viewer, AJumpToALabelAfterTheLastLineShowsThePageEnd) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    // Ctrl-Right leaves the cursor on First, above the screen; Down takes
    // Tail, the first link after it on screen.
    RunViewerOn({KEY_CTRL_RIGHT, KEY_DOWN, KEY_ENTER, KEY_BACKSPACE, KEY_ESC}, 12);
    const std::vector<ScreenShot>& shots = StepShots();
    EXPECT_EQ(Attributes(shots[2]), LinksAttributes(4, TAIL));
    EXPECT_EQ(Text(shots[3]), LinksScreen(7));                  // topLine = max(maxTop, pageFirst)
    EXPECT_EQ(Attributes(shots[3]), LinksAttributes(7, TAIL));  // the first link on screen
    EXPECT_EQ(Text(shots[4]), LinksScreen(4));
    EXPECT_EQ(Attributes(shots[4]), LinksAttributes(4, TAIL));
}

// ---- History --------------------------------------------------------------

// 102 pages: page i holds the label Ni and a link to the next page.
std::string ChainOfPages() {
    std::vector<std::string> body;
    for (int i = 0; i < 102; ++i) {
        body.push_back("<LABEL:N" + std::to_string(i) + ">");
        body.push_back("page " + std::to_string(i) + " {L:N" + std::to_string(i + 1) + "}next{E}");
        body.push_back("<EOP>");
    }
    return QvdText(body);
}

TEST_F(Viewer, AHundredAndOneJumpsReturnThroughTheLastHundred) {
    LoadForViewer(ChainOfPages(), "chain.qvd");
    std::vector<ScriptStep> keys(101, KEY_ENTER);
    keys.insert(keys.end(), 101, KEY_BACKSPACE);
    keys.push_back(KEY_ESC);
    RunViewerOn(keys, 12);
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 203u);
    auto pageRow = [](int page) { return "page " + std::to_string(page) + " [next]"; };
    for (int jumps = 0; jumps <= 101; ++jumps) {
        EXPECT_EQ(ShotRow(shots[jumps], 1).substr(0, pageRow(jumps).size()), pageRow(jumps))
            << "after " << jumps << " jumps";
    }
    // Backspace k (1 ... 100) returns to page 101 - k; the 101st does nothing.
    for (int back = 1; back <= 101; ++back) {
        int page = back <= 100 ? 101 - back : 1;
        const ScreenShot& shot = back < 101 ? shots[101 + back] : CurrentShot();
        EXPECT_EQ(ShotRow(shot, 1).substr(0, pageRow(page).size()), pageRow(page))
            << "after " << back << " Backspaces";
        EXPECT_EQ(ShotAttribute(shot, 7 + int(std::to_string(page).size()), 1), 0x0D)
            << "the link selected again after " << back << " Backspaces";
    }
    EXPECT_EQ(view.historyDepth, 0);
}

// ---- Wrap -----------------------------------------------------------------

std::string Words(int line, int count) {
    std::string text = "L" + std::to_string(line);
    for (int i = 0; i < count; ++i)
        text += " word" + std::to_string(i);
    return text;
}

// Twenty stored lines of 90 characters (14 words), each wrapped into two
// pieces at the space before "word12", and a link line to the label TOP.
std::string WrapDocument() {
    std::vector<std::string> body = {"<LABEL:TOP>"};
    for (int i = 0; i < 20; ++i)
        body.push_back(Words(i, 14));
    body.push_back("{L:TOP}back to the top{E}");
    return QvdText(body);
}

TEST_F(Viewer, WrapKeepsTheTopStoredLineAndResetsTheColumn) {
    LoadForViewer(WrapDocument(), "wrap.qvd");
    ASSERT_FALSE(document.wrapOn);
    RunViewerOn({KEY_CTRL_RIGHT, KEY_RIGHT, "w", "W", KEY_ESC}, 12);
    const std::vector<ScreenShot>& shots = StepShots();
    // Stored line 4 on top, four columns hidden at the left.
    EXPECT_EQ(ShotRow(shots[2], 1), Words(4, 14).substr(4, 80));
    // Wrapped: the top rows are the two pieces of stored line 4.
    EXPECT_EQ(ShotRow(shots[3], 1), Words(4, 14).substr(0, 76) + "    ");
    EXPECT_EQ(ShotRow(shots[3], 2).substr(0, 14), "word12 word13 ");
    EXPECT_EQ(ShotRow(shots[3], 11), StatusBar(9, 18, 41, "wrap.qvd") + std::string(37, ' '));
    // Unwrapped again: stored line 4 on top, from column 0.
    EXPECT_EQ(ShotRow(CurrentShot(), 1), Words(4, 14).substr(0, 80));
    EXPECT_EQ(view.leftColumn, 0);
    EXPECT_EQ(view.topLine, 4);
}

TEST_F(Viewer, BackspaceAfterAWrapToggleReturnsToTheStoredLine) {
    LoadForViewer(WrapDocument(), "wrap.qvd");
    // End: stored line 11 on top and the link line selected; Enter jumps to
    // TOP; W wraps; Backspace returns to stored line 11's first piece.
    RunViewerOn({KEY_END, KEY_ENTER, "w", KEY_BACKSPACE, KEY_ESC}, 12);
    const std::vector<ScreenShot>& shots = StepShots();
    EXPECT_EQ(ShotRow(shots[1], 1).substr(0, 12), Words(11, 14).substr(0, 12));
    EXPECT_EQ(ShotRow(shots[2], 1).substr(0, 12), Words(0, 14).substr(0, 12));
    EXPECT_EQ(ShotRow(shots[3], 2).substr(0, 14), "word12 word13 ");
    ASSERT_TRUE(document.wrapOn);
    EXPECT_EQ(ShotRow(CurrentShot(), 1).substr(0, 12), Words(11, 14).substr(0, 12));
    EXPECT_EQ(ShotRow(CurrentShot(), 2).substr(0, 14), "word12 word13 ");
    EXPECT_EQ(document.displayLines[view.topLine].line, 11);
    EXPECT_EQ(document.displayLines[view.topLine].startCol, 0);
}

// ---- Quitting, help, resize -----------------------------------------------

TEST_F(Viewer, KeysTypedAheadOfEscAreHandledFirst) {
    LoadForViewer(NumberedLines(120), "long.txt");
    RunViewerOn({TypedAhead({KEY_ESC, KEY_PAGE_DOWN, KEY_PAGE_DOWN})});
    EXPECT_EQ(Text(CurrentShot()), LongPageScreen(73, 73, 120));
}

TEST_F(Viewer, AltXQuits) {
    LoadForViewer(NumberedLines(3), "short.txt");
    RunViewerOn({KEY_ALT_X});
}

TEST_F(Viewer, HelpBoxAndItsRestore) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    RunViewerOn({KEY_F1, KEY_SPACE, "?", KEY_SPACE, KEY_ESC});
    const std::vector<ScreenShot>& shots = StepShots();
    for (int shown : {1, 3}) {
        SCOPED_TRACE(shown == 1 ? "F1" : "?");
        const ScreenShot& help = shots[shown];
        // 60 x 23 at column 10, row 13 of 50.
        EXPECT_EQ(ShotRow(help, 13).substr(0, 13), "line 12   ╔");
        struct {
            int row;
            const char* text;
        } rows[] = {
            {14, "Quilview online help"},
            {15, "<ARROW KEYS>    -- Moves the text / link selection  "},
            {25, "<ESC>           -- Quit"},
            {26, "<TAB/SHIFT-TAB> -- Selects the next / previous link"},
            {28, "<CTRL-U> <UP>   -- In /: clear / the last text again"},
            {31, "<J> <K> <N%>    -- Also down / up; to N% of the page"},
            {32, "<?> <Q>         -- Also this help page / quit"},
            {33, "<CTRL-L>        -- Repaints the screen"},
            {34, "Press a key to continue.."},
        };
        for (const auto& r : rows)
            EXPECT_NE(ShotRow(help, r.row).find(r.text), std::string::npos) << r.text;
        EXPECT_EQ(ShotAttribute(help, 10, 13), 0x1F);
        EXPECT_EQ(ShotAttribute(help, 70, 14), 0x08);
    }
    EXPECT_EQ(Text(shots[2]), Text(shots[0]));
    EXPECT_EQ(Attributes(shots[2]), Attributes(shots[0]));
    EXPECT_EQ(Text(shots[4]), Text(shots[0]));
    EXPECT_EQ(currentAttribute, document.header.defaultAttr);
}

TEST_F(Viewer, PagerKeysPageAndQuit) {
    LoadForViewer(NumberedLines(120), "long.txt");
    RunViewerOn({KEY_SPACE, KEY_SPACE, "b", "G", "g", "B", "Q"});
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 7u);
    EXPECT_EQ(Text(shots[1]), LongPageScreen(48, 48, 95));   // Space as PgDn
    EXPECT_EQ(Text(shots[2]), LongPageScreen(73, 73, 120));  // to maxTop
    EXPECT_EQ(Text(shots[3]), LongPageScreen(26, 26, 73));   // b as PgUp
    EXPECT_EQ(Text(shots[4]), LongPageScreen(73, 73, 120));  // G as End
    EXPECT_EQ(Text(shots[5]), LongPageScreen(1, 1, 48));     // g as Home
    EXPECT_EQ(Text(CurrentShot()), LongPageScreen(1, 1, 48));
    // q quits as Esc does: keys typed ahead of it are handled first.
    RunViewerOn({TypedAhead({"q", KEY_SPACE})});
    EXPECT_EQ(Text(CurrentShot()), LongPageScreen(48, 48, 95));
}

TEST_F(Viewer, StatusBarKeepsABlankBeforeTheFileName) {
    LoadForViewer(NumberedLines(3), "x.txt");
    StartTestPlatform({});
    ASSERT_TRUE(SetVideoMode(80, 50));
    struct Case {
        int32_t top, pageLast;
        const char* row;
    } cases[] = {
        {1000 - 1, 10000000 - 1, " Lines: 1000-1047/10000000 File: 'x.txt'"},   // 26: padded
        {10000 - 1, 1000000 - 1, " Lines: 10000-10047/1000000 File: 'x.txt'"},  // 27
        {1999999000, 2000000000, " Lines: 1999999001-1999999048/2000000001 File: 'x.txt'"},
    };
    for (const Case& c : cases) {
        SetUpViewer();
        view.pageFirst = 0;
        view.pageLast = c.pageLast;
        view.topLine = c.top;
        DrawBars(BARS_STATUS);
        std::string row = ShotRow(CurrentShot(), 49);
        EXPECT_EQ(row.substr(0, std::strlen(c.row)), c.row);
    }
}

TEST_F(Viewer, StatusBarKeepsTheFileNamesEnd) {
    // 45 columns are left for the name after "File: '" and before "'".
    const std::string fits(45, 'f');
    const std::string dirs = "/home/user/documents/manuals/reader/";
    struct Case {
        std::string text, name, file;  // file: the status bar from column 27
    } cases[] = {
        {"plain\n", fits, "File: '" + fits + "'"},
        {"plain\n", "g" + fits, "File: '..." + fits.substr(3) + "'"},
        {"plain\n", dirs + "a-long-file-name.txt",
         "File: '...uments/manuals/reader/a-long-file-name.txt'"},
        {"\xC3\xA4\n", "/home/fi.txt", "File: '/home/fi.txt' (UTF-8)"},
        {"\xC3\xA4\n", dirs + "fi.txt", "File: '...er/documents/manuals/reader/fi.txt' (UTF-8)"},
        {"\xC3\xA4\n", dirs + "x/fi.txt", "File: '.../documents/manuals/reader/x/fi.txt' (UTF-8)"},
        {std::string(20, 'x') + "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
                                "\xC3\xA4\xC3\xA4\xE9\n",
         dirs + "fi.txt", "File: '...manuals/reader/fi.txt' (UTF-8, 1 bad bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadForViewer(c.text, c.name.c_str());
        StartTestPlatform({.terminalRows = 12});
        ASSERT_TRUE(SetVideoMode(80, 50));
        SetUpViewer();
        DrawBars(BARS_STATUS);
        std::string expected = c.file;
        expected.resize(80 - 27, ' ');
        EXPECT_EQ(ShotRow(CurrentShot(), 11).substr(27), expected);
        FreeDocument();
    }
}

// ---- Search ---------------------------------------------------------------

// links.qvd's second page (display lines 17-20) on the 12-row terminal,
// every "target" marked, the one of row `current` as the current match.
std::string SecondPageScreen(const std::string& status = StatusBar(1, 4, 4, "links.qvd")) {
    return ScreenOf({"First page two", "P target", "Q target", "R target", "", "", "", "", "", ""},
                    status);
}
std::string SecondPageAttributes(int current) {
    std::vector<std::string> rows = {"b80"};
    for (int row = 1; row <= 10; ++row) {
        if (current == 0 || row == 1 || row > 4)
            rows.push_back(".80");
        else
            rows.push_back(row == current ? ".2 M6 .72" : ".2 m6 .72");
    }
    rows.push_back("b80");
    return Runs(rows);
}

TEST_F(Viewer, SearchMarksEveryMatchAndKeepsOneHistoryEntry) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    RunViewerOn({"/", "TARGET", KEY_ENTER, "n", "n", "n", "N", "x", KEY_BACKSPACE, KEY_ESC}, 12);
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 10u);
    EXPECT_EQ(ShotRow(shots[1], 11), "/_" + std::string(78, ' '));
    EXPECT_EQ(ShotAttribute(shots[1], 0, 11), 0x1A);
    EXPECT_EQ(ShotRow(shots[2], 11).substr(0, 9), "/TARGET_ ");
    EXPECT_EQ(Text(shots[2]).substr(0, Text(shots[2]).rfind('/')),
              Text(shots[0]).substr(0, Text(shots[0]).rfind(" Lines")));
    // Enter: the first match, in any case, on the second page; every match
    // on the screen marked, the current one bright.
    struct Expected {
        int row;
        const char* message;
    } states[] = {
        {2, nullptr},           // P target
        {3, nullptr},           // n: Q target, on the screen already
        {4, nullptr},           // n: R target
        {2, "Search wrapped"},  // n: round the end to P target
        {4, "Search wrapped"},  // N: back round to R target
        {4, nullptr},           // x: the message goes, the marks stay
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("match " + std::to_string(i));
        const ScreenShot& shot = shots[3 + i];
        std::string status = states[i].message ? std::string(" ") + states[i].message
                                               : StatusBar(1, 4, 4, "links.qvd");
        EXPECT_EQ(Text(shot), SecondPageScreen(status));
        EXPECT_EQ(Attributes(shot), SecondPageAttributes(states[i].row));
    }
    // Backspace: back on the first page in one step, First selected; Esc
    // with no match on the screen quits.
    EXPECT_EQ(Text(shots[9]), LinksScreen(0));
    EXPECT_EQ(Attributes(shots[9]), LinksAttributes(0, FIRST));
    EXPECT_EQ(view.historyDepth, 0);
}

TEST_F(Viewer, ThePromptIsEmptyEachTimeAndUpOrEnterRepeatsTheLastText) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    // A search from the top line finds "line" on it; the second prompt is
    // empty, Up brings "line" back to edit; one that finds nothing; one
    // cleared with Ctrl+U and cancelled; Enter on an empty prompt repeats.
    RunViewerOn({"/", "line", KEY_ENTER, "/", KEY_UP, KEY_BACKSPACE + KEY_BACKSPACE + "ZZ",
                 KEY_ENTER, "/", "abc", "\x15", "d", KEY_ESC, "/", KEY_ENTER, KEY_ESC},
                12);
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 15u);
    EXPECT_EQ(Text(shots[3]), LinksScreen(0));  // no "Search wrapped": it is on the top line
    const std::string lineMarks =
        Runs({"b80", "S7 .19 M4 .50", ".6 l3 .5 l3 .9 m4 .50", ".80", ".5 l3 .12 m4 .56", "m4 .76",
              "m4 .76", "m4 .76", "m4 .76", "m4 .76", "m4 .76", "b80"});
    EXPECT_EQ(Attributes(shots[3]), lineMarks);
    EXPECT_EQ(ShotRow(shots[4], 11).substr(0, 3), "/_ ");  // empty again
    EXPECT_EQ(ShotRow(shots[5], 11).substr(0, 7), "/line_ ");
    EXPECT_EQ(ShotRow(shots[6], 11).substr(0, 7), "/liZZ_ ");
    EXPECT_EQ(ShotRow(shots[7], 11).substr(0, 16), " Not found: liZZ");
    EXPECT_EQ(Attributes(shots[7]), LinksAttributes(0, FIRST));  // no marks
    EXPECT_EQ(ShotRow(shots[9], 11).substr(0, 6), "/abc_ ");
    EXPECT_EQ(ShotRow(shots[10], 11).substr(0, 3), "/_ ");  // Ctrl+U
    EXPECT_EQ(ShotRow(shots[11], 11).substr(0, 4), "/d_ ");
    // Esc cancels: the view and the status bar as they were.
    EXPECT_EQ(Text(shots[12]), LinksScreen(0));
    EXPECT_EQ(Attributes(shots[12]), LinksAttributes(0, FIRST));
    // Enter on the empty prompt searches for liZZ again.
    EXPECT_EQ(ShotRow(shots[14], 11).substr(0, 16), " Not found: liZZ");
    EXPECT_EQ(search.text, "liZZ");
    EXPECT_EQ(view.historyDepth, 0);
}

// A heading in the highlight colour, then a line whose phrase "palaa
// edelliselle" runs across the wrap at column 76.
const std::string WRAP_LINE = std::string(70, 'w') + " palaa edelliselle sivulle";

TEST_F(Viewer, APhraseAcrossTheWrapIsFoundWithWrapOnAndOff) {
    struct Case {
        bool wrap;
        std::vector<std::string> rows;   // text rows 1-3
        std::vector<std::string> marks;  // their attributes with the match
    } cases[] = {
        {true,
         {"Main topics", WRAP_LINE.substr(0, 76), WRAP_LINE.substr(77)},
         {"H11 .69", ".71 M5 .4", "M11 .69"}},
        // Without wrap the view scrolls sideways to the match's end.
        {false, {"ics", WRAP_LINE.substr(8, 80), ""}, {"H3 .77", ".63 M17", ".80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrap ? "wrap on" : "wrap off");
        LoadForViewer(QvdText({"^C:HH^Main topics^C:XX^", WRAP_LINE}, "", "", c.wrap), "wrap.qvd");
        RunViewerOn({"/", "palaa EDELLISELLE", KEY_ENTER, KEY_ESC, KEY_ESC}, 12);
        const std::vector<ScreenShot>& shots = StepShots();
        ASSERT_EQ(shots.size(), 5u);
        std::vector<std::string> rows = c.rows;
        rows.resize(10);
        int total = c.wrap ? 3 : 2;
        EXPECT_EQ(Text(shots[3]), ScreenOf(rows, StatusBar(1, total, total, "wrap.qvd")));
        std::vector<std::string> attributes = {"b80"};
        attributes.insert(attributes.end(), c.marks.begin(), c.marks.end());
        attributes.insert(attributes.end(), 7, ".80");
        attributes.push_back("b80");
        EXPECT_EQ(Attributes(shots[3]), Runs(attributes));
        // Esc takes the marks away and leaves the view.
        EXPECT_EQ(Text(shots[4]), Text(shots[3]));
        attributes[2] = ".80";
        attributes[3] = ".80";
        EXPECT_EQ(Attributes(shots[4]), Runs(attributes));
        FreeDocument();
    }
}

TEST_F(Viewer, AHeadingMatchShowsAndTenJumpsAreOneHistoryEntry) {
    // "topic" on every tenth line: each n from the top row leaves the
    // 10-row text area.
    std::vector<std::string> body = {"^C:HH^Main topics^C:XX^"};
    for (int k = 1; k <= 12; ++k) {
        body.push_back("topic " + std::to_string(k));
        body.insert(body.end(), 9, "filler");
    }
    LoadForViewer(QvdText(body), "topics.qvd");
    std::vector<ScriptStep> keys = {"/", "main topics", KEY_ENTER, "/", "topic", KEY_ENTER};
    keys.insert(keys.end(), 10, "n");
    keys.insert(keys.end(), {KEY_DOWN, KEY_BACKSPACE, KEY_ESC, KEY_ESC});
    RunViewerOn(keys, 12);
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 20u);
    // The heading, in the highlight colour, is marked in reverse of it:
    // found on the top line, without "Search wrapped".
    EXPECT_EQ(ShotRow(shots[3], 1).substr(0, 11), "Main topics");
    EXPECT_EQ(ShotAttribute(shots[3], 0, 1), 0x78);  // 0x0F reversed, current
    EXPECT_EQ(ShotRow(shots[3], 11).substr(0, 8), " Lines: ");
    // "topic" starts in the heading; ten n later "topic 10" is the current
    // match on the top row; Down brings "topic 11" in, marked.
    EXPECT_EQ(ShotAttribute(shots[6], 5, 1), 0x78);
    EXPECT_EQ(ShotRow(shots[16], 1).substr(0, 8), "topic 10");
    EXPECT_EQ(ShotAttribute(shots[16], 0, 1), 0x78);
    EXPECT_EQ(ShotRow(shots[17], 10).substr(0, 8), "topic 11");
    EXPECT_EQ(ShotAttribute(shots[17], 0, 10), 0x70);
    EXPECT_EQ(ShotAttribute(shots[17], 5, 10), 0x07);
    // One Backspace: back where the search started, the marks kept.
    EXPECT_EQ(Text(shots[18]), Text(shots[0]));
    EXPECT_EQ(ShotAttribute(shots[18], 5, 1), 0x70);
    EXPECT_EQ(view.historyDepth, 0);
}

// ---- UTF-8 documents ------------------------------------------------------

TEST_F(Viewer, AUtf8DocumentShowsItsUmlautsAndSaysSo) {
    LoadForViewer("Hyv\xC3\xA4\xC3\xA4 p\xC3\xA4iv\xC3\xA4\xC3\xA4!\n\xC3\x96ljy\n", "fi.txt");
    RunViewerOn({KEY_ESC}, 12);
    const ScreenShot& shot = StepShots().at(0);
    EXPECT_EQ(Text(shot), ScreenOf({"Hyvää päivää!", "Öljy", "", "", "", "", "", "", "", ""},
                                   StatusBar(1, 2, 2, "fi.txt") + " (UTF-8)"));
    // One cell per character, each the CP437 byte.
    EXPECT_EQ(shot.cells[(80 * 1 + 3) * 2], 0x84);
    EXPECT_EQ(shot.cells[(80 * 2 + 0) * 2], 0x99);
    EXPECT_EQ(shot.cells[(80 * 1 + 12) * 2], '!');
}

TEST_F(Viewer, OneLatin1ByteLeavesTheUmlautsAndIsCounted) {
    std::string finnish = ReadFixture("../utf8/finnish.txt");
    LoadForViewer(finnish + "caf\xE9\n", "fi.txt");
    RunViewerOn({KEY_ESC}, 12);
    EXPECT_EQ(Text(StepShots().at(0)),
              ScreenOf({"Hyvää päivää!", "Öljyä, äyriäisiä ja Åland.", "Kahvi maksaa 2 markkaa.",
                        "caf?", "", "", "", "", "", ""},
                       StatusBar(1, 4, 4, "fi.txt") + " (UTF-8, 1 bad bytes)"));
}

TEST_F(Viewer, AByteOrderMarkBeforeTheHeaderIsAHypertextDocument) {
    LoadForViewer(
        "\xEF\xBB\xBF" + QvdText({"^C:1E^K\xC3\xA4sikirja", "{L:X}linkki{E}", "<LABEL:X>"}),
        "bom.qvd");
    RunViewerOn({KEY_ESC}, 12);
    const ScreenShot& shot = StepShots().at(0);
    EXPECT_EQ(Text(shot), ScreenOf({"Käsikirja", "[linkki]", "", "", "", "", "", "", "", ""},
                                   StatusBar(1, 2, 2, "bom.qvd") + " (UTF-8)"));
    EXPECT_EQ(Attributes(shot), Runs({"b80", "d9 .71", "S8 .72", ".80", ".80", ".80", ".80", ".80",
                                      ".80", ".80", ".80", "b80"}));
}

// ---- The mouse ------------------------------------------------------------

TEST_F(Viewer, AClickFollowsALinkAndTheWheelScrollsKeepingTheCursorOnScreen) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    using host::MouseKeyText;
    RunViewerOn(
        {MouseKeyText(host::MOUSE_CLICK, 6, 4),  // the right border of [R]
         KEY_BACKSPACE, MouseKeyText(host::MOUSE_WHEEL_DOWN, 50, 5),
         MouseKeyText(host::MOUSE_WHEEL_DOWN, 50, 5), MouseKeyText(host::MOUSE_WHEEL_UP, 50, 5),
         MouseKeyText(host::MOUSE_CLICK, 40, 1),  // beside "[P]"'s line: no link
         MouseKeyText(host::MOUSE_CLICK, 3, 0),   // the title bar
         MouseKeyText(host::MOUSE_CLICK, 5, 1), KEY_ESC},
        12);
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 9u);
    EXPECT_EQ(Text(shots[1]), SecondPageScreen());
    EXPECT_EQ(Attributes(shots[1]), SecondPageAttributes(0));
    struct Expected {
        int top;
        Link selected;
    } states[] = {
        {0, R},     // Backspace: back, R selected as it was when clicked
        {3, R},     // the wheel: three lines, R still on the screen
        {6, TAIL},  // R gone above: the first link on the screen
        {3, R},     // up: Tail gone below: the last link on the screen
        {3, R},     // a click on plain text does nothing
        {3, R},     // nor one on the title bar
    };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("after mouse step " + std::to_string(i + 1));
        EXPECT_EQ(Text(shots[2 + i]), LinksScreen(states[i].top));
        EXPECT_EQ(Attributes(shots[2 + i]), LinksAttributes(states[i].top, states[i].selected));
    }
    // A click on the left border of "[R]", now on the top row, follows it.
    EXPECT_EQ(Text(CurrentShot()), SecondPageScreen());
    EXPECT_EQ(view.historyDepth, 1);
}

// ---- Tab and Shift+Tab ----------------------------------------------------

TEST_F(Viewer, TabAndShiftTabWalkThePageLinksRoundAndScroll) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    std::vector<ScriptStep> keys(6, "\t");
    keys.insert(keys.end(), 6, ExtendedKey(host::SCAN_SHIFT_TAB));
    keys.push_back(KEY_ESC);
    RunViewerOn(keys, 12);
    struct Expected {
        int top;
        Link selected;
    } states[] = {
        {0, FIRST},   {0, P},     {0, Q},
        {0, R},       {4, TAIL},  // scrolled just far enough: Tail's line on the last row
        {5, MISSING},             // the last link of the page
        {0, FIRST},               // Tab wraps to the first
        {5, MISSING},             // Shift+Tab wraps to the last
        {5, TAIL},    {3, R},     {1, Q},
        {1, P},       {0, FIRST},
    };
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 13u);
    for (size_t i = 0; i < 13; ++i) {
        SCOPED_TRACE("before key " + std::to_string(i));
        EXPECT_EQ(Text(shots[i]), LinksScreen(states[i].top));
        EXPECT_EQ(Attributes(shots[i]), LinksAttributes(states[i].top, states[i].selected));
    }
}

TEST_F(Viewer, AResizeRedrawsWithTheTopLineClamped) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    RunViewerOn({KEY_END, ResizeTerminal(16), KEY_ESC}, 12);
    // End put topLine at 7 for 10 rows; 14 rows allow at most 3.
    std::vector<std::string> rows(LINKS_PAGE.begin() + 3, LINKS_PAGE.end());
    EXPECT_EQ(Text(CurrentShot()), ScreenOf(rows, StatusBar(4, 17, 17, "links.qvd")));
    EXPECT_EQ(view.topLine, 3);
}

TEST_F(Viewer, AResizeRedrawsAnOpenHelpBoxDialogOrPromptAtOnce) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    using host::MouseKeyText;
    RunViewerOn({KEY_F1, ResizeTerminal(40), MouseKeyText(host::MOUSE_WHEEL_DOWN, 50, 5), "x", "/",
                 ResizeTerminal(30), "ab", KEY_ESC, "c", ResizeTerminal(36), "q", KEY_ESC},
                30);
    const std::vector<ScreenShot>& shots = StepShots();
    ASSERT_EQ(shots.size(), 12u);
    // The help box centred on the 40 rows, the page and its bar under it.
    EXPECT_EQ(shots[2].rows, 40);
    EXPECT_NE(ShotRow(shots[2], 9).find("Quilview online help"), std::string::npos);
    EXPECT_EQ(ShotRow(shots[2], 9).substr(0, 10), "line 8    ");  // the page beside the box
    EXPECT_EQ(ShotRow(shots[2], 39).substr(0, 16), " Lines: 1-17/17 ");
    // A wheel notch leaves it open; x closes it over the redrawn page.
    EXPECT_EQ(Text(shots[3]), Text(shots[2]));
    EXPECT_EQ(ShotRow(shots[4], 9), ShotRow(CurrentShot(), 9));
    EXPECT_EQ(ShotRow(shots[4], 1).substr(0, 30), "[First] link on the first line");
    // The prompt on the new last row, the page above it.
    EXPECT_EQ(shots[6].rows, 30);
    EXPECT_EQ(ShotRow(shots[6], 29).substr(0, 3), "/_ ");
    EXPECT_EQ(ShotRow(shots[7], 29).substr(0, 4), "/ab_");
    // The conversion menu redrawn centred on 36 rows: its title on row 14.
    EXPECT_EQ(shots[10].rows, 36);
    EXPECT_NE(ShotRow(shots[10], 14).find("File conversion menu"), std::string::npos);
    EXPECT_EQ(ShotRow(shots[10], 35).substr(0, 16), " Lines: 1-17/17 ");
    // Closed, it leaves the page as the new size shows it.
    EXPECT_EQ(ShotRow(shots[11], 14), ShotRow(CurrentShot(), 14));
    EXPECT_EQ(ShotRow(shots[11], 14).substr(0, 26), "[Tail] after the last line");
}

TEST_F(Viewer, HomeAndIndexKeysJumpToTheHeaderLabels) {
    LoadForViewer(
        QvdText({"<LABEL:HOME>", "home page", "<EOP>", "<LABEL:IDX>", "index page"}, "HOME", "IDX"),
        "hi.qvd");
    RunViewerOn({"i", "h", "I", KEY_BACKSPACE, KEY_ESC}, 12);
    const std::vector<ScreenShot>& shots = StepShots();
    EXPECT_EQ(ShotRow(shots[0], 1).substr(0, 9), "home page");
    EXPECT_EQ(ShotRow(shots[1], 1).substr(0, 10), "index page");
    EXPECT_EQ(ShotRow(shots[2], 1).substr(0, 9), "home page");
    EXPECT_EQ(ShotRow(shots[3], 1).substr(0, 10), "index page");
    EXPECT_EQ(ShotRow(CurrentShot(), 1).substr(0, 9), "home page");
    EXPECT_EQ(view.historyDepth, 2);
}

TEST_F(Viewer, AMissingHomeLabelShowsItsBoxBeforeTheFirstPage) {
    LoadForViewer(QvdText({"<LABEL:ELSEWHERE>", "first page"}, "HOME"), "nohome.qvd");
    RunViewerOn({"k", KEY_ESC}, 12);
    EXPECT_NE(ShotText(StepShots()[0]).find("Home label 'HOME' is not defined!"),
              std::string::npos);
    EXPECT_EQ(ShotRow(StepShots()[1], 1).substr(0, 10), "first page");
}

// ---- Horizontal scrolling, centring, wrapped pieces, the conversion menu --

TEST_F(Viewer, RightStopsWhenTheWidestLineEndsInTheNextToLastColumn) {
    std::string wide;
    for (int i = 0; i < 120; ++i)
        wide += char('a' + i % 26);
    LoadForViewer(QvdText({wide, "short"}), "wide.qvd");
    std::vector<ScriptStep> keys(11, KEY_RIGHT);  // 44 steps asked, 41 allowed
    keys.insert(keys.end(), 11, KEY_LEFT);
    keys.push_back(KEY_ESC);
    RunViewerOn(keys, 12);
    const ScreenShot& right = StepShots().at(11);
    EXPECT_EQ(ShotRow(right, 1), wide.substr(41) + " ");
    EXPECT_EQ(ShotRow(right, 2), std::string(80, ' '));  // "short" scrolled out of view
    EXPECT_EQ(ShotRow(CurrentShot(), 1), wide.substr(0, 80));
    EXPECT_EQ(view.leftColumn, 0);
}

TEST_F(Viewer, WithWrapOnLeftAndRightDoNothing) {
    LoadForViewer(QvdText({std::string(120, 'x')}, "", "", true), "wrapped.qvd");
    RunViewerOn({KEY_RIGHT, KEY_ESC}, 12);
    EXPECT_EQ(Text(StepShots()[1]), Text(StepShots()[0]));
    EXPECT_EQ(view.leftColumn, 0);
}

TEST_F(Viewer, CentredLinesMoveWithTheColumn) {
    std::string wide(100, '-');
    LoadForViewer(QvdText({"<CENTER>", "centred", "<NO_CENTER>", wide}), "centre.qvd");
    RunViewerOn({KEY_RIGHT, KEY_ESC}, 12);
    EXPECT_EQ(ShotRow(StepShots()[0], 1), std::string(36, ' ') + "centred" + std::string(37, ' '));
    EXPECT_EQ(ShotRow(StepShots()[1], 1), std::string(32, ' ') + "centred" + std::string(41, ' '));
}

TEST_F(Viewer, WrappedPiecesFillTheirRowsAndKeepTheirOwnLinks) {
    std::string exact(80, '=');
    std::string head(75, 'h');
    LoadForViewer(QvdText({exact, head + " {L:X}link target{E} and more text", "<LABEL:X>", "x"},
                          "", "", true),
                  "pieces.qvd");
    RunViewerOn({KEY_ESC}, 12);
    const ScreenShot& shot = StepShots()[0];
    EXPECT_EQ(ShotRow(shot, 1), exact);  // exactly the width: the last column too
    // The link belongs to the second piece; the first shows none of its colour.
    EXPECT_EQ(ShotRow(shot, 2), head + std::string(5, ' '));
    EXPECT_EQ(ShotRow(shot, 3).substr(0, 30), "[link target] and more text   ");
    std::string attributes = Attributes(shot);
    EXPECT_EQ(attributes.substr(81 * 2, 81 * 2),
              std::string(80, '.') + "\n" + std::string(13, 'S') + std::string(67, '.') + "\n");
}

TEST_F(Viewer, TheCKeyOpensTheConversionMenuOverThePage) {
    LoadForViewer(ReadFixture("links.qvd"), "links.qvd");
    RunViewerOn({"c", "q", KEY_ESC}, 12);
    EXPECT_NE(Text(StepShots().at(1)).find("File conversion menu"), std::string::npos)
        << Text(StepShots().at(1));
    EXPECT_EQ(Text(StepShots().at(2)), Text(StepShots().at(0)));
    EXPECT_EQ(Attributes(StepShots().at(2)), Attributes(StepShots().at(0)));
}

}  // namespace
