// A line's attributes as the viewer and the writers read them: one for the
// whole line, or runs; and the runs the parser makes, colour codes and
// continuations included.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "reader/document/document.h"
#include "tests/reader/document/document_support.h"

namespace {

std::string Copied(const DocLine& line, int32_t from, int32_t count) {
    std::string out(size_t(count), '\0');
    CopyAttrs(line, from, count, reinterpret_cast<uint8_t*>(out.data()));
    std::string hex;
    for (char c : out) {
        char two[4];
        std::snprintf(two, sizeof two, "%X", uint8_t(c) & 0x0F);
        hex += two;
    }
    return hex;
}

TEST(CopyAttrs, RunsAndOneAttribute) {
    // Columns 0-2 in 1, 3-4 in 2, 5-8 in 3.
    AttrRun runs[] = {{3, 1}, {5, 2}, {9, 3}};
    AttrRun* loaded = document.runStore;
    document.runStore = runs;
    DocLine line{};
    line.length = 9;
    line.runStart = 0;
    line.runCount = 3;
    struct Case {
        int32_t from, count;
        const char* expected;
    } cases[] = {
        {0, 9, "111223333"}, {2, 2, "12"},   {3, 2, "22"}, {4, 3, "233"},
        {8, 1, "3"},         {7, 4, "3333"}, {5, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Copied(line, c.from, c.count), c.expected) << c.from << "+" << c.count;
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(AttrAt(line, i), "111223333"[i] - '0') << i;
    DocLine single{};
    single.length = 4;
    single.attr = 0x1E;
    EXPECT_EQ(Copied(single, 1, 3), "EEE");
    EXPECT_EQ(AttrAt(single, 3), 0x1E);
    document.runStore = loaded;
}

// A line in one attribute keeps it in its record; others keep runs, also
// across a continuation whose caret ended a run of its own.
TEST_F(DocumentTest, RunsOfStoredLines) {
    ASSERT_TRUE(Load(Qvd({"plain", "a^C:4E^b^C:XX^c", "x ^C:1E^y ^", "^C:1E^z", "q ^C:4E^^"})));
    EXPECT_EQ(document.lines[0].runCount, 0u);
    EXPECT_EQ(uint8_t(document.lines[0].attr), 0x07);
    EXPECT_EQ(document.lines[1].runCount, 3u);
    EXPECT_EQ(LineAttrs(1), "07 4E 07");
    EXPECT_EQ(LineText(2), "x y z");
    EXPECT_EQ(LineAttrs(2), "07 07 1E 1E 1E");
    EXPECT_EQ(document.lines[2].runCount, 2u);
    EXPECT_EQ(LineRuns(document.lines[2])[1].endCol, 5);
    // The caret was the only character in 4E: its run goes with it.
    EXPECT_EQ(LineText(3), "q ");
    EXPECT_EQ(document.lines[3].runCount, 0u);
    EXPECT_EQ(LineAttrs(3), "1E 1E");  // the colour of the lines before
}

// The stored runs of line k: "ATTR" for a line in one attribute, else
// "END:ATTR" for each run.
std::string StoredRuns(int k) {
    const DocLine& line = document.lines[k];
    char part[16];
    if (line.runCount == 0) {
        std::snprintf(part, sizeof part, "%02X", unsigned(uint8_t(line.attr)));
        return part;
    }
    std::string out;
    for (uint32_t i = 0; i < line.runCount; i++) {
        const AttrRun& run = LineRuns(line)[i];
        std::snprintf(part, sizeof part, "%s%d:%02X", i > 0 ? " " : "", int(run.endCol),
                      unsigned(run.attr));
        out += part;
    }
    return out;
}

// Codes side by side, at either end of a line, or inside link markers
// leave runs with no column: none is stored, and the runs either side of
// one in the same attribute become one.
TEST_F(DocumentTest, StoredRunsAreNeitherEmptyNorRepeated) {
    struct Case {
        const char* line;
        const char* text;
        const char* runs;
    } cases[] = {
        {"^C:4E^ab", "ab", "4E"},
        {"ab^C:4E^", "ab", "07"},
        {"ab^C:4E^^C:1E^cd", "abcd", "2:07 4:1E"},
        {"ab^C:4E^^C:07^cd", "abcd", "07"},
        {"a{L:^C:4E^A^C:07^}b{E}", "a[b]", "07"},
        {"a{L:A}^C:4E^b^C:07^{E}c", "a[b]c", "2:07 3:4E 5:07"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(Qvd({c.line}))) << c.line;
        EXPECT_EQ(LineText(0), c.text) << c.line;
        EXPECT_EQ(StoredRuns(0), c.runs) << c.line;
    }
}

}  // namespace
