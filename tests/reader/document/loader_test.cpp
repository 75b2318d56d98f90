// Loading as a whole: sources that give no document, the blocks a failed
// load leaves behind, the text and label blocks' bytes after the last
// line and label.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "tests/reader/document/document_support.h"

using namespace quilview;

namespace {

using LoaderTest = DocumentTest;

TEST_F(LoaderTest, SourceErrors) {
    EXPECT_FALSE(Load(""));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "File 'test.qvd' is too short..");
    ExpectEmptyDocument();

    // Carriage returns alone make no line.
    EXPECT_FALSE(Load("\r\r"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "File 'test.qvd' is too short..");

    EXPECT_FALSE(
        Load("\x1A"
             "after the end mark\n"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "File 'test.qvd' is too short..");

    EXPECT_FALSE(LoadPath("/nonexistent-folder/missing.qvd"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "Unable to open file '/nonexistent-folder/missing.qvd'..");
    ExpectEmptyDocument();

    // A folder opens but cannot be read.
    EXPECT_FALSE(LoadPath(TAVX_SOURCE_DIR));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], std::string("Unable to open file '") + TAVX_SOURCE_DIR + "'..");
}

TEST_F(LoaderTest, FailedLoadAfterGoodOneLeavesNothing) {
    ASSERT_TRUE(Load(Qvd({"<LABEL:A>", "{L:A}a link{E}"})));
    EXPECT_FALSE(Load(Header(3, "<VERSION:7>")));
    ExpectEmptyDocument();
    EXPECT_EQ(FindLabel("A"), -1);
}

// Every table of a loaded document, wrapped too, is one of
// the blocks FreeDocument frees: a table allocated past the owner would
// show here as a pointer it does not record.
TEST_F(LoaderTest, EveryTableIsARecordedBlock) {
    std::string many;
    for (int k = 0; k < 300; k++)
        many += "^C:1E^{L:A}" + std::to_string(k) + "{E} ^C:XX^" + std::string(90, 'w') + " ^\n";
    ASSERT_TRUE(Load(Qvd({"<LABEL:A>", many, "<EOP>"})));
    ASSERT_TRUE(ApplyWrap(true, 20));
    const Document& d = document;
    const void* tables[] = {d.lines,    d.displayLines, d.pageEnds,  d.storedPageEnds,
                            d.labels,   d.storedLabels, d.fileName,  d.textStore,
                            d.runStore, d.linkStore,    d.labelStore};
    for (const void* table : tables) {
        ASSERT_NE(table, nullptr);
        EXPECT_NE(std::find(d.blocks, d.blocks + d.blockCount, table), d.blocks + d.blockCount);
    }
    EXPECT_EQ(d.blockCount, int32_t(std::size(tables)));
    FreeDocument();
    EXPECT_EQ(document.blockCount, 0);
}

// Writers read lines in fixed-size blocks: every line's text can be read
// TEXT_READ_SLACK bytes on, and what follows the last line is zeroed, also
// when the lines fill the block exactly (plain text) or the last one was
// shortened (a continuation caret) or moved (joined).
TEST_F(LoaderTest, TextCanBeReadPastEveryLine) {
    const std::string cases[] = {
        "a\nbb\n",
        "no line feed at the end",
        "\ttab\n\tto the end",
        Qvd({"^C:01^colour {L:A}a link{E}", "the last line ^"}),
        Qvd({"joined ^", "to this", "<EOP>"}),
        Qvd({"^C:0F^" + std::string(3000, 'x')}),
    };
    for (const std::string& source : cases) {
        ASSERT_TRUE(Load(source)) << source;
        ASSERT_GT(document.lineCount, 0) << source;
        for (int32_t k = 0; k < document.lineCount; k++) {
            const DocLine& line = document.lines[k];
            std::string after(line.text + line.length, size_t(TEXT_READ_SLACK));
            EXPECT_EQ(after[0], '\0') << source << " line " << k;
            if (k == document.lineCount - 1) {
                EXPECT_EQ(after, std::string(size_t(TEXT_READ_SLACK), '\0')) << source;
            }
        }
    }
    ASSERT_TRUE(LoadPath(nullptr));
    const DocLine& last = document.lines[document.lineCount - 1];
    EXPECT_EQ(std::string(last.text + last.length, size_t(TEXT_READ_SLACK)),
              std::string(size_t(TEXT_READ_SLACK), '\0'));
}

// So are links' labels, whether the line was parsed where it was read or
// gathered first (a carriage return), the last label of all followed by
// zeros only.
TEST_F(LoaderTest, LabelsCanBeReadPastEveryLink) {
    const std::string longest(LINK_LABEL_MAX, 'q');
    const std::string cases[] = {
        Qvd({"{L:a}x{E}"}),
        Qvd({"{L:ab}x{E} {L:" + longest + "}y{E}", "{L:c d}z{E}\r"}),
        Qvd({"{L:" + longest + "}{E}\r"}),
    };
    for (const std::string& source : cases) {
        ASSERT_TRUE(Load(source)) << source;
        const char* lastLabel = nullptr;
        for (int32_t k = 0; k < document.lineCount; k++) {
            const DocLine& line = document.lines[k];
            for (int32_t i = 0; i < line.linkCount; i++) {
                const char* label = line.links[i].label;
                std::string after(label + strlen(label), size_t(TEXT_READ_SLACK));
                EXPECT_EQ(after[0], '\0') << source << " line " << k;
                if (lastLabel == nullptr || label > lastLabel) lastLabel = label;
            }
        }
        ASSERT_NE(lastLabel, nullptr) << source;
        EXPECT_EQ(std::string(lastLabel + strlen(lastLabel), size_t(TEXT_READ_SLACK)),
                  std::string(size_t(TEXT_READ_SLACK), '\0'))
            << source;
    }
    ASSERT_TRUE(LoadPath(nullptr));
    ASSERT_GT(document.labelStoreUsed, 0u);
    EXPECT_EQ(std::string(document.labelStore + document.labelStoreUsed, size_t(TEXT_READ_SLACK)),
              std::string(size_t(TEXT_READ_SLACK), '\0'));
}

}  // namespace
