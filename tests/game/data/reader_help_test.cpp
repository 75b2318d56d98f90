// The game's help in Finnish and in English as the reader loads it: no
// error, home and index labels, every link reaching a label, every page
// reached by a link, the same labels, links and pages in both, and the
// facts a player looks for.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reader/document/document.h"
#include "tests/support/loader_errors.h"

using namespace quilview;

namespace {

const char* const kHelp = TAVX_BUILD_DIR "/game/shell/tavx.qvd";
const char* const kEnglishHelp = TAVX_BUILD_DIR "/game/shell/tavx-en.qvd";

// The document's labels in order, then per page its link targets in order.
std::vector<std::string> Structure() {
    // Flattens the loaded document into lines of text, so that two documents can be compared with
    // one EXPECT_EQ and a difference shows as readable text. Line numbers are part of it, so a
    // label that sits one line lower in one language already counts as a difference.
    std::vector<std::string> items;
    for (int32_t i = 0; i < document.labelCount; i++)
        items.push_back(std::string("label ") + document.storedLabels[i].name + " at line " +
                        std::to_string(document.storedLabels[i].line));
    int32_t first = 0;
    for (int32_t page = 0; page < document.pageCount; page++) {
        for (int32_t i = first; i <= document.storedPageEnds[page]; i++)
            for (int32_t k = 0; k < document.lines[i].linkCount; k++)
                items.push_back("page " + std::to_string(page + 1) + " links " +
                                document.lines[i].links[k].label);
        first = document.storedPageEnds[page] + 1;
    }
    return items;
}

std::string ReadAll(const char* file) {
    // Binary mode keeps the CP437 bytes as they are. A file that cannot be opened gives an empty
    // string, so it shows up as the first fact not being found.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(HelpInReader, BothLanguagesHaveTheSameLabelsLinksAndPages) {
    LoaderErrors errors;
    ASSERT_TRUE(LoadDocument(kHelp)) << errors.First();
    // document is a single global that the next load fills again, so the Finnish structure and
    // page count are copied out before it is freed.
    std::vector<std::string> finnish = Structure();
    int32_t pages = document.pageCount;
    FreeDocument();
    ASSERT_TRUE(LoadDocument(kEnglishHelp)) << errors.First();
    EXPECT_TRUE(errors.messages.empty()) << errors.First();
    // The order counts too: the same links in another order on a page fail.
    EXPECT_EQ(Structure(), finnish);
    EXPECT_EQ(document.pageCount, pages);
    // The English help keeps the Finnish label names. Structure compares label names and link
    // targets, so translating them in one file alone would fail the test.
    EXPECT_STREQ(document.header.homeLabel, "ETUSIVU");
    EXPECT_STREQ(document.header.indexLabel, "HAKEMISTO");
    FreeDocument();
}

TEST(HelpInReader, TheEnglishHelpTellsTheEnglishScreens) {
    std::string all = ReadAll(kEnglishHelp);
    // The game's own English words, and no Finnish heading left over.
    for (const char* fact : {"100 000", "200 points", "Out of dough!", "Not enough money.",
                             "Open a gas stop!", "Put a caf\x82 in your gas stop!", "Njet",
                             "K\x84nnil\x84", "GrannyBingo", "Parking Garage", "Time left today",
                             "The tax bear", "Y / N", "markets x 2 x r x total points"})
        EXPECT_NE(all.find(fact), std::string::npos) << fact;
    // The search minds capitals: the label HAKEMISTO belongs in this file, while the heading
    // Hakemisto does not.
    for (const char* finnish : {"Takaisin hakemistoon", "Hakemisto", "Yllätykset", "Tulot"})
        EXPECT_EQ(all.find(finnish), std::string::npos) << finnish;
}

TEST(HelpInReader, LoadsWithoutErrorAndEveryLinkReachesALabel) {
    LoaderErrors errors;
    ASSERT_TRUE(LoadDocument(kHelp)) << errors.First();
    EXPECT_TRUE(errors.messages.empty()) << errors.First();
    EXPECT_TRUE(document.isHypertext);
    EXPECT_STREQ(document.header.homeLabel, "ETUSIVU");
    EXPECT_STREQ(document.header.indexLabel, "HAKEMISTO");
    // The wrap the header asks for is applied first, so the label lookups and the walk over the
    // lines see the document in that layout.
    ASSERT_TRUE(ApplyWrap(document.header.defaultWrap != 0));
    EXPECT_GE(FindLabel(document.header.homeLabel), 0);
    EXPECT_GE(FindLabel(document.header.indexLabel), 0);
    // Filled while the links are checked and used at the end for the opposite question: whether
    // each label has a link to it.
    std::set<std::string> targets;
    for (int32_t i = 0; i < document.lineCount; i++) {
        const DocLine& line = document.lines[i];
        for (int32_t k = 0; k < line.linkCount; k++) {
            targets.insert(line.links[k].label);
            EXPECT_GE(FindLabel(line.links[k].label), 0)
                << "line " << i << ": " << line.links[k].label;
        }
    }
    // One label opens every page, and some link leads to each of them.
    EXPECT_EQ(document.pageCount, document.labelCount);
    // Every page but the index leads back to the index.
    int32_t first = 0;
    for (int32_t page = 0; page < document.pageCount; page++) {
        bool back = false;
        for (int32_t i = first; i <= document.storedPageEnds[page]; i++)
            for (int32_t k = 0; k < document.lines[i].linkCount; k++)
                back = back || std::string(document.lines[i].links[k].label) == "HAKEMISTO";
        // Takes label number N to open page N, which the equal counts above support. The bound is
        // still needed because EXPECT lets the test go on when the counts differ.
        bool isIndex = page < document.labelCount &&
                       std::string(document.storedLabels[page].name) == "HAKEMISTO";
        EXPECT_TRUE(back || isIndex) << "page " << page + 1 << " has no way back to the index";
        first = document.storedPageEnds[page] + 1;
    }
    for (int32_t i = 0; i < document.labelCount; i++)
        EXPECT_TRUE(targets.count(document.storedLabels[i].name))
            << "no link leads to " << document.storedLabels[i].name;
    FreeDocument();
}

TEST(HelpInReader, CoversTheTopicsAPlayerNeeds) {
    std::ifstream in(kHelp, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A fact is looked for as one unbroken run of bytes, so it is not found when a line break
    // splits it. In CP437 \x84 is ä and \x94 is ö.
    std::string all = text.str();
    // The facts in the words and figures the game itself uses, in CP437.
    for (const char* fact : {"100 000",
                             "200 pistett\x84",
                             "Hell",
                             "Messo",
                             "Nette",
                             "Njet",
                             "90 000",
                             "Gesco",
                             "K\x84nnil\x84",
                             "MummoBingo",
                             "Parkkihalli",
                             "Zizio",
                             "Bril",
                             "Verokarhu",
                             "Perint\x94",
                             "Murtovaras",
                             "Sponsori",
                             "Yritysosto",
                             "Murtoh\x84lyttimet",
                             "marketit x 2 x r x yhteispisteet"})
        EXPECT_NE(all.find(fact), std::string::npos) << fact;
}
