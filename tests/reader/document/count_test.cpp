// The first pass: what it counts of a source, and that a line it cannot
// judge from its first bytes counts as every kind it may be, so that no
// table allocated from the counts falls short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/document/loader.h"

using namespace quilview;
using namespace quilview::loading;

namespace {

SourceCounts Count(const std::string& bytes) {
    LineSource s = {};
    s.memory = reinterpret_cast<const unsigned char*>(bytes.data());
    s.memorySize = bytes.size();
    s.data = s.memory;
    s.size = s.memorySize;
    std::vector<char> work(WORK_SIZE);
    SourceCounts counts;
    CountSource(s, work.data(), &counts);
    return counts;
}

TEST(CountTest, CountsLinesPagesLabelsAndCharacters) {
    struct Case {
        std::string bytes;
        int64_t lines, pageEnds, labels, storage, longest;
        bool hypertext;
    };
    const std::string blanks(COUNT_HEAD, ' ');
    const Case cases[] = {
        {"one\ntwo", 2, 0, 0, 8, 3, false},
        {"one\ntwo\n", 2, 0, 0, 8, 3, false},
        {"\r\r", 0, 0, 0, 0, 0, false},
        {"\x1A"
         "after the end mark\n",
         0, 0, 0, 0, 0, false},
        // A tab takes TAB_SPACES characters.
        {"a\tb", 1, 0, 0, 11, 10, false},
        // Case and blanks do not matter; the first line's text ends at a NUL.
        {" <hyper text> \nx", 2, 0, 0, 17, 14, true},
        {std::string("<HYPERTEXT>\0junk", 16) + "\nx", 2, 0, 0, 19, 16, true},
        {"<HYPERTEXT> x\n", 1, 0, 0, 14, 13, false},
        {"x\n <eop> \n<Label:A>\n<LABEL:B\n", 4, 1, 2, 29, 9, false},
        {"x\n\t<EOP>\n\t\tlabel\n", 3, 1, 0, 38, 21, false},
        // Decided within the first bytes: a page end is no label.
        {"x\n" + blanks.substr(2) + "<EOP>", 2, 1, 0, 70, 67, false},
        // Not decided there: counted as both.
        {"x\n" + blanks.substr(1) + "<EOP>", 2, 1, 1, 71, 68, false},
        {"x\n" + blanks + "<EOP>", 2, 1, 1, 72, 69, false},
        {"x\n" + blanks + "text", 2, 1, 1, 71, 68, false},
    };
    for (const Case& c : cases) {
        SourceCounts counts = Count(c.bytes);
        std::string shown = "source \"" + c.bytes + "\"";
        EXPECT_EQ(counts.lines, c.lines) << shown;
        EXPECT_EQ(counts.pageEnds, c.pageEnds) << shown;
        EXPECT_EQ(counts.labels, c.labels) << shown;
        EXPECT_EQ(counts.storage, c.storage) << shown;
        EXPECT_EQ(counts.longest, c.longest) << shown;
        EXPECT_EQ(counts.firstIsHypertext, c.hypertext) << shown;
    }
}

TEST(CountTest, LongLinesCountAsPiecesOfTheirFullSize) {
    // 2047 bytes make a piece; the rest of the line is a line of its own.
    SourceCounts counts = Count(std::string(SOURCE_PIECE_MAX + 10, 'a') + "\n<EOP>\n");
    EXPECT_EQ(counts.lines, 3);
    EXPECT_EQ(counts.longest, SOURCE_PIECE_MAX);
    EXPECT_EQ(counts.storage, SOURCE_PIECE_MAX + 1 + 11 + 6);
    EXPECT_EQ(counts.pageEnds, 1);
}

}  // namespace
