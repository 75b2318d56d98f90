// The game's help document as shipped: a hypertext document whose header
// is well formed and whose every link reaches a label that it defines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace {

// Lines lose only their '\n': a '\r' would stay at the end, and Normalised does not strip it, so a
// file with CR LF endings fails the header comparison. A file that cannot be opened gives no
// lines.
std::vector<std::string> HelpLines() {
    std::ifstream in(TAVX_BUILD_DIR "/game/shell/tavx.qvd", std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Upper case (ASCII letters only) with every blank removed.
std::string Normalised(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == ' ' || c == '\t') continue;
        // Bytes above 127, such as \x84, fall outside a to z whether char is signed or not, so
        // they pass through unchanged.
        out.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
    }
    return out;
}

// Unlike Normalised, this keeps blanks, so a blank inside a link target can still be caught.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

}  // namespace

TEST(Help, HeaderIsTheTwelveLinesTheReaderExpects) {
    std::vector<std::string> lines = HelpLines();
    // Fatal, because the loop below indexes the first twelve lines without checking.
    ASSERT_GT(lines.size(), 12u);
    const char* const header[12] = {"<HYPERTEXT>",
                                    "<HEADER>",
                                    "<VERSION:1>",
                                    "<DEFAULT_COLOR:07>",
                                    "<LINK_COLOR:0B>",
                                    "<SELLINK_COLOR:1E>",
                                    "<HILIGHT_COLOR:0E>",
                                    "<DEFAULT_WRAP:ON>",
                                    "<LINK_BORDERS:[]>",
                                    "<HOMELABEL:ETUSIVU>",
                                    "<INDEXLABEL:HAKEMISTO>",
                                    "<BODY>"};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(Normalised(lines[i]), header[i]) << "line " << i + 1;
}

TEST(Help, EveryLinkReachesADefinedLabelAndHomeAndIndexExist) {
    std::vector<std::string> lines = HelpLines();
    std::set<std::string> labels, targets;
    // <EOP> separates pages, so the count starts at one: two separators make three pages.
    int pages = 1;
    for (size_t i = 12; i < lines.size(); i++) {
        const std::string& line = lines[i];
        EXPECT_LT(line.size(), 2047u) << "line " << i + 1;
        EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << i + 1;
        // A continuation would glue the next line on; the help uses none.
        EXPECT_FALSE(line.size() >= 3 && line.compare(line.size() - 2, 2, " ^") == 0)
            << "line " << i + 1;
        std::string n = Normalised(line);
        if (n == "<EOP>") pages++;
        if (n.rfind("<LABEL:", 0) == 0 && n.back() == '>') {
            // 7 is the length of "<LABEL:" and 8 adds the closing '>'. "<LABEL:ETUSIVU>" has 15
            // characters, so 7 are taken from position 7. "<LABEL:>" gives an empty name, which
            // the size check rejects.
            std::string name = n.substr(7, n.size() - 8);
            EXPECT_TRUE(name.size() >= 1 && name.size() <= 49) << name;
            EXPECT_TRUE(labels.insert(name).second) << "label " << name << " defined twice";
            continue;
        }
        // Links: {L:label}text{E} on one line.
        std::string u = Upper(line);
        // In "{L:ETUSIVU}Alku{E}" the link starts at 0, close is 10 and end is 15, so the target
        // is the 7 characters from 3. Empty text would put end at close + 1. The search then
        // resumes behind the {E}.
        for (size_t at = u.find("{L:"); at != std::string::npos; at = u.find("{L:", at + 3)) {
            size_t close = u.find('}', at + 3);
            ASSERT_NE(close, std::string::npos) << "line " << i + 1;
            std::string target = u.substr(at + 3, close - at - 3);
            EXPECT_TRUE(target.size() >= 1 && target.size() <= 50) << "line " << i + 1;
            // A '{' in the target means that the closing brace was missed and the search ran on
            // into the next tag.
            EXPECT_EQ(target.find_first_of("{# "), std::string::npos) << "line " << i + 1;
            size_t end = u.find("{E}", close);
            ASSERT_NE(end, std::string::npos) << "link without {E} on line " << i + 1;
            EXPECT_GT(end, close + 1) << "empty link text on line " << i + 1;
            targets.insert(target);
            at = end;
        }
    }
    EXPECT_TRUE(labels.count("ETUSIVU"));
    EXPECT_TRUE(labels.count("HAKEMISTO"));
    for (const std::string& t : targets)
        EXPECT_TRUE(labels.count(t)) << "link to undefined label " << t;
    // Every page but the index can be left for the index.
    EXPECT_EQ(pages, int(labels.size()));
    std::set<std::string> unreached;
    // set_difference needs both ranges sorted, which std::set guarantees. What remains are labels
    // without a link.
    std::set_difference(labels.begin(), labels.end(), targets.begin(), targets.end(),
                        std::inserter(unreached, unreached.begin()));
    // The message is evaluated only on failure, so begin() is not dereferenced on an empty set.
    EXPECT_TRUE(unreached.empty()) << "no link leads to " << *unreached.begin();
}

TEST(Help, CoversTheTopicsAPlayerNeeds) {
    // Joining with line breaks keeps a fact from matching across two lines, so each must stand
    // unbroken on one line. The \x84 and \x94 in the list are ä and ö in CP437. A hex escape
    // swallows following hex digits, so a new fact with a letter a to f after one needs its
    // literal split.
    std::string all;
    for (const std::string& line : HelpLines())
        all += line + "\n";
    // A few facts in the words and figures the game itself uses.
    for (const char* fact :
         {"100 000", "200 pistett\x84", "Hell", "Messo", "Nette", "Njet", "90 000", "Gesco",
          "K\x84nnil\x84", "MummoBingo", "Zizio", "Bril", "Verokarhu", "Perint\x94", "Murtovaras",
          "Sponsori", "Yritysosto", "Murtoh\x84lyttimet"})
        EXPECT_NE(all.find(fact), std::string::npos) << fact;
}
