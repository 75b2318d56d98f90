// Loading as a whole: sources that give no document, the blocks a failed
// load leaves behind.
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

}  // namespace
