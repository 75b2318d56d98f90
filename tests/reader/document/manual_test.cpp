// The built-in manual: its header, labels, pages and links.
#include <fstream>
#include <string>
#include <vector>

#include "tests/reader/document/document_support.h"

using namespace quilview;

namespace {

// Loads the built-in manual through a null path and checks the resulting global document against
// the facts its readers depend on: header values, label order, page bounds, link targets and the
// formatting it demonstrates. Label and page checks use stored line numbers, while link targets
// are display lines and are therefore checked with wrap off and on. The last test ties the
// compiled table to the manual's source file, so editing one without the other fails.
class ManualTest : public DocumentTest {};

TEST_F(ManualTest, LoadsWithSixteenLabelsAndFourteenPages) {
    ASSERT_TRUE(LoadPath(nullptr)) << (errors().empty() ? "" : errors()[0]);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(document.isBuiltIn, 1);
    EXPECT_EQ(document.isHypertext, 1);
    EXPECT_STREQ(document.fileName, "QUILVIEW.QVD");
    const DocHeader& h = document.header;
    EXPECT_EQ(h.defaultAttr, 0x07);
    EXPECT_EQ(h.linkAttr, 0x05);
    EXPECT_EQ(h.selLinkAttr, 0x0D);
    EXPECT_EQ(h.highlightAttr, 0x0F);
    EXPECT_EQ(h.defaultWrap, 1);
    EXPECT_EQ(h.linkBorderLeft, '[');
    EXPECT_EQ(h.linkBorderRight, ']');
    EXPECT_STREQ(h.homeLabel, "TITTLEPAGE");
    EXPECT_STREQ(h.indexLabel, "INDEX");

    // The comparison covers order as well as names, and the page checks below rely on that order:
    // index 12 must be S_CONTROLWORDS, the last label that starts a page.
    const std::vector<std::string> expected = {
        "TITTLEPAGE",     "INDEX",   "INTRODUCTION", "WHY_MADE", "WHATS_NEW", "REQUIREMENTS",
        "HOW_TO_USE",     "CONVERT", "BUGS",         "LEGAL",    "SPECS",     "S_COLORS",
        "S_CONTROLWORDS", "CREDITS", "GREETS",       "CONTACT"};
    std::vector<std::string> names;
    for (int i = 0; i < document.labelCount; i++)
        names.push_back(document.storedLabels[i].name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(document.pageCount, 14);

    // The first thirteen labels start the first thirteen pages; credits,
    // greetings and contact share the last one.
    for (int i = 1; i < 13; i++) {
        // A page end is the index of the page's last line, so the next page starts one line later:
        // label 1, INDEX, must sit at storedPageEnds[0] + 1.
        EXPECT_EQ(document.storedLabels[i].line, document.storedPageEnds[i - 1] + 1) << names[i];
    }
    for (int i = 13; i < document.labelCount; i++) {
        EXPECT_GT(document.storedLabels[i].line, document.storedPageEnds[12]) << names[i];
        EXPECT_LE(document.storedLabels[i].line, document.storedPageEnds[13]) << names[i];
    }
    // The first label has no page end before it, so the loop above starts at 1 and this one is
    // checked alone.
    EXPECT_EQ(document.storedLabels[0].line, 0);
}

TEST_F(ManualTest, EveryLinkReachesALabelInBothWrapStates) {
    ASSERT_TRUE(LoadPath(nullptr));
    // Counted over both wrap states, so a manual with 16 links would give 32 and pass the check at
    // the end.
    int links = 0;
    for (bool wrap : {false, true}) {
        ASSERT_TRUE(ApplyWrap(wrap));
        for (int k = 0; k < document.lineCount; k++) {
            const DocLine& line = document.lines[k];
            for (int i = 0; i < line.linkCount; i++) {
                links++;
                // The result is a display line, or -1 for an unknown label. It is compared with
                // displayCount, so both must be read after ApplyWrap has set the state for this
                // round.
                int32_t d = FindLabel(line.links[i].label);
                EXPECT_GE(d, 0) << "line " << k << " links to " << line.links[i].label;
                EXPECT_LT(d, document.displayCount);
                // Both columns are inclusive and point at the borders themselves: in `ab [Kyl]`
                // the link runs from column 3 to column 7.
                EXPECT_EQ(line.text[line.links[i].startCol], '[');
                EXPECT_EQ(line.text[line.links[i].endCol], ']');
            }
        }
    }
    EXPECT_GT(links, 30);
}

TEST_F(ManualTest, ShowsTheFormatsDevices) {
    ASSERT_TRUE(LoadPath(nullptr));
    // The three flags gather over all lines, so each device may appear on a different line.
    bool continued = false;
    bool centered = false;
    bool highlighted = false;
    for (int k = 0; k < document.lineCount; k++) {
        const DocLine& line = document.lines[k];
        centered = centered || line.centered;
        for (int i = 0; i < line.length; i++)
            highlighted = highlighted || AttrAt(line, i) == 0x0F;
        // A stored line longer than the screen comes from continuations.
        continued = continued || line.length > 80;
    }
    EXPECT_TRUE(continued);
    EXPECT_TRUE(centered);
    EXPECT_TRUE(highlighted);

    // The control-word page shows link markers and colour codes as written.
    int32_t first = document.storedLabels[12].line;
    // The page end is inclusive, hence `<=` in the loop. A parsed link would show only its borders
    // and text, so finding `{L:` in the stored text proves that the markup was left unparsed here.
    int32_t last = document.storedPageEnds[12];
    bool rawLink = false;
    bool rawColor = false;
    for (int32_t k = first; k <= last; k++) {
        std::string text = LineText(k);
        rawLink = rawLink || text.find("{L:") != std::string::npos;
        rawColor = rawColor || text.find("^C:") != std::string::npos;
    }
    EXPECT_TRUE(rawLink);
    EXPECT_TRUE(rawColor);
}

TEST_F(ManualTest, TableHoldsTheFileLineForLine) {
    std::ifstream in(std::string(TAVX_SOURCE_DIR) + "/reader/manual/quilview.qvd");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Fatal, because the loop below indexes `lines` up to kManualLineCount. getline drops the line
    // feeds, so the table's entries must hold none.
    ASSERT_EQ(static_cast<int>(lines.size()), kManualLineCount);
    for (int i = 0; i < kManualLineCount; i++)
        EXPECT_EQ(lines[i], kManualLines[i]) << i;
    // The manual written out and loaded as a file gives the same document.
    std::string bytes;
    for (const std::string& l : lines)
        bytes += l + "\n";
    ASSERT_TRUE(LoadPath(nullptr));
    // Both values are copied before the next load replaces the global document. Only the line
    // count and the last line are compared between the two loads.
    int32_t lineCount = document.lineCount;
    std::string lastText = LineText(lineCount - 1);
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(document.lineCount, lineCount);
    EXPECT_EQ(LineText(lineCount - 1), lastText);
    EXPECT_EQ(document.isBuiltIn, 0);
}

}  // namespace
