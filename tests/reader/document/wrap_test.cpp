// Display lines: wrap off and on, page ends and labels on them, FindPage.
#include <string>
#include <vector>

#include "tests/reader/document/document_support.h"

using namespace quilview;

namespace {

class WrapTest : public DocumentTest {
  protected:
    void LoadText(const std::string& text) {
        ASSERT_TRUE(Load(text)) << (errors().empty() ? "" : errors()[0]);
    }
};

// Every character of every stored line is shown once, in order, except the
// space a first piece is cut at; no piece is wider than the width or lies
// outside its line or the table.
void ExpectPiecesCoverLines(int width) {
    // The table holds the pieces and nothing more.
    ASSERT_EQ(document.displayCapacity, document.displayCount > 0 ? document.displayCount : 1);
    int d = 0;
    for (int k = 0; k < document.lineCount; k++) {
        const DocLine& line = document.lines[k];
        std::string shown;
        int pieces = 0;
        int end = 0;
        for (; d < document.displayCount && document.displayLines[d].line == k; d++, pieces++) {
            const DisplayLine& e = document.displayLines[d];
            ASSERT_GE(e.startCol, end) << "line " << k;
            ASSERT_LE(e.startCol + e.length, line.length) << "line " << k;
            ASSERT_LE(e.length, width) << "line " << k;
            if (e.startCol > end) {
                // Only the space that ended the first piece is skipped.
                ASSERT_EQ(pieces, 1) << "line " << k;
                ASSERT_EQ(e.startCol, end + 1);
                ASSERT_EQ(line.text[end], ' ');
                shown += ' ';
            }
            shown.append(line.text + e.startCol, e.length);
            end = e.startCol + e.length;
        }
        ASSERT_GE(pieces, 1) << "line " << k;
        ASSERT_EQ(shown, std::string(line.text, line.length)) << "line " << k;
    }
    ASSERT_EQ(d, document.displayCount);
}

TEST_F(WrapTest, CutsWithWidthTen) {
    struct Case {
        std::string line;
        std::string pieces;
    };
    const Case cases[] = {
        {"aaaa bbbb cccc dddd eeee ffff", "0:(0,9) 0:(10,5) 0:(15,5) 0:(20,9)"},
        {"abcdefghijklmnopqrstuvwxyz", "0:(0,10) 0:(10,10) 0:(20,6)"},
        {"abcdefghijk", "0:(0,10) 0:(10,1)"},
        {"abcdefghij", "0:(0,10)"},
        {"", "0:(0,0)"},
        {"ab cdefghijkl", "0:(0,10) 0:(10,3)"},   // the space in column M - 1 is not used
        {"abc defghijkl", "0:(0,3) 0:(4,9)"},     // the space in column M is
        {"abcdefghi jkl", "0:(0,9) 0:(10,3)"},    // the space in column W - 1
        {"abcdefghij klm", "0:(0,10) 0:(10,4)"},  // the space in column W: hard cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LoadText(c.line + "\n");
        ASSERT_TRUE(ApplyWrap(true, 10));
        EXPECT_EQ(DisplayPieces(), c.pieces);
        EXPECT_EQ(document.widestLine, 10);
        EXPECT_EQ(document.wrapOn, 1);
        ExpectPiecesCoverLines(10);
    }
}

TEST_F(WrapTest, WrapOffKeepsOneLinePerStoredLine) {
    LoadText("short\n" + std::string(120, 'x') + "\n");
    EXPECT_EQ(DisplayPieces(), "0:(0,5) 1:(0,120)");
    EXPECT_EQ(document.widestLine, 120);
    LoadText("short\nlines\n");
    EXPECT_EQ(document.widestLine, 80);
    ASSERT_TRUE(ApplyWrap(false, 40));
    EXPECT_EQ(document.widestLine, 40);
}

TEST_F(WrapTest, PageEndsAndLabelsFollowThePieces) {
    // Stored lines: 0 "intro", 1 a line of three pieces, 2 the page end,
    // 3 "next", then a label after the last line.
    LoadText(Qvd({"intro", "<LABEL:LONG>", "aaaa bbbb cccc dddd eeee", "<EOP>", "<LABEL:NEXT>",
                  "next", "<LABEL:AFTER>"}));
    ASSERT_TRUE(ApplyWrap(false, 10));
    EXPECT_EQ(Join(PageEnds()), "2 3");
    EXPECT_EQ(FindLabel("LONG"), 1);
    EXPECT_EQ(FindLabel("AFTER"), 4);
    ASSERT_TRUE(ApplyWrap(true, 10));
    EXPECT_EQ(DisplayPieces(), "0:(0,5) 1:(0,9) 1:(10,5) 1:(15,9) 2:(0,1) 3:(0,4)");
    EXPECT_EQ(Join(PageEnds()), "4 5");
    EXPECT_EQ(FindLabel("LONG"), 1);
    EXPECT_EQ(FindLabel("NEXT"), 5);
    EXPECT_EQ(FindLabel("AFTER"), 6);
    EXPECT_EQ(Join(StoredPageEnds()), "2 3");
    EXPECT_EQ(document.storedLabels[1].line, 3);

    // A page whose last stored line has three pieces ends at the third.
    LoadText(Qvd({"aaaa bbbb cccc dddd eeee", "<EOP>", "b"}));
    ASSERT_TRUE(ApplyWrap(true, 10));
    // The page end's own blank line is the last of page 1.
    EXPECT_EQ(Join(PageEnds()), "3 4");
    LoadText(Qvd({"x ^", "aaaa bbbb cccc dddd eeee"}));
    ASSERT_TRUE(ApplyWrap(true, 10));
    EXPECT_EQ(Join(PageEnds()), "3");
}

TEST_F(WrapTest, FindPage) {
    LoadText(Qvd({"a", "b", "<EOP>", "c", "<EOP>", "<EOP>", "d"}));
    // Stored (and display) lines: a b _ c _ _ d; pages end at 2, 4, 5, 6.
    struct Case {
        int32_t d;
        int32_t page;
        int32_t first;
        int32_t last;
    };
    const Case cases[] = {
        {0, 0, 0, 2}, {2, 0, 0, 2},    {3, 1, 3, 4},     {5, 2, 5, 5},
        {6, 3, 6, 6}, {7, -1, 99, 99}, {-1, -1, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        int32_t first = 99;
        int32_t last = 99;
        EXPECT_EQ(FindPage(c.d, &first, &last), c.page);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(WrapTest, OnOffOnEqualsOn) {
    std::string body;
    for (int i = 0; i < 40; i++) {
        body += "<LABEL:L" + std::to_string(i) + ">\n";
        for (int w = 0; w <= i; w++)
            body += "word" + std::to_string(w) + (w % 7 ? " " : "  ");
        body += (i % 5 == 4) ? "\n<EOP>\n" : "\n";
    }
    LoadText(Header() + body);
    ASSERT_TRUE(ApplyWrap(true));
    std::string once = DisplayPieces();
    std::vector<int32_t> pages = PageEnds();
    std::vector<int32_t> labelLines;
    for (int i = 0; i < document.labelCount; i++)
        labelLines.push_back(document.labels[i].line);
    ASSERT_TRUE(ApplyWrap(false));
    ASSERT_TRUE(ApplyWrap(true));
    EXPECT_EQ(DisplayPieces(), once);
    EXPECT_EQ(PageEnds(), pages);
    for (int i = 0; i < document.labelCount; i++) {
        EXPECT_EQ(document.labels[i].line, labelLines[i]);
        EXPECT_STREQ(document.labels[i].name, document.storedLabels[i].name);
    }
    ExpectPiecesCoverLines(80);
}

TEST_F(WrapTest, TableGrowsForLineCutEarly) {
    // Spaces 42 apart give one cut every 42 characters, twice as many pieces
    // as the table reserves for lines of this length.
    std::string line;
    while (line.size() < 2000)
        line += std::string(41, 'w') + " ";
    std::string text;
    for (int i = 0; i < 50; i++)
        text += line + "\n";
    LoadText(text);
    int32_t reserved = document.displayCapacity;
    ASSERT_TRUE(ApplyWrap(true));
    EXPECT_GT(document.displayCount, reserved);
    ExpectPiecesCoverLines(80);
    ASSERT_TRUE(ApplyWrap(false));
    EXPECT_EQ(document.displayCount, 50);
    // Narrow widths, down to one column, still cover every character.
    for (int width : {1, 2, 3, 4, 5, 10}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(ApplyWrap(true, width));
        ExpectPiecesCoverLines(width);
    }
}

TEST_F(WrapTest, CenterShift) {
    DocLine line = {};
    line.centered = 1;
    line.length = 20;
    EXPECT_EQ(CenterShift(line, 80), 30);
    line.length = 79;
    EXPECT_EQ(CenterShift(line, 80), 0);
    line.length = 80;
    EXPECT_EQ(CenterShift(line, 80), 0);
    line.centered = 0;
    line.length = 20;
    EXPECT_EQ(CenterShift(line, 80), 0);
}

}  // namespace
