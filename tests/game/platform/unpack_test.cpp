// Unpacking the game's archives: plain file names only, the size limit,
// damaged archives.
#include "game/platform/unpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/platform/fixture.h"
#include "tests/support/test_support.h"

using namespace tavarix;

namespace {

namespace fs = std::filesystem;

// A scratch folder with an archive beside an empty unpacking folder.
class UnpackTest : public testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("tavx_unpack_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "run" / "inner");
        archive = (root / "PICDATA.BIN").string();
        run = (root / "run" / "inner").string();
    }
    void TearDown() override { fs::remove_all(root); }

    void MakeArchive(const ArchiveEntries& entries) { MakeZip(archive, entries); }

    std::vector<std::string> RunFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root / "run"))
            names.push_back(fs::relative(e.path(), root / "run").string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    std::string archive, run;
};

TEST(EntryName, OnlyPlainNamesPass) {
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {
        {"MENU.KUV", true},    {"G-OVER.WAV", true},
        {"..x", true},         {"a b.pal", true},
        {"", false},           {".", false},
        {"..", false},         {"../MENU.KUV", false},
        {"/etc/x", false},     {"sub/MENU.KUV", false},
        {"dir/", false},       {"a\\b", false},
        {"C:MENU.KUV", false}, {"a\nb", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntryNameProblem(c.name).empty(), c.plain) << "name \"" << c.name << "\"";
    }
}

TEST_F(UnpackTest, UnpacksEveryEntryWithItsBytes) {
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = char(i * 31 % 251);
    MakeArchive({{"MENU.KUV", big}, {"MENU.PAL", "1,2,3\n"}, {"EMPTY.WAV", ""}});
    std::string error;
    ASSERT_TRUE(UnpackArchive(archive, run, &error)) << error;
    EXPECT_EQ(RunFiles(), (std::vector<std::string>{"inner", "inner/EMPTY.WAV", "inner/MENU.KUV",
                                                    "inner/MENU.PAL"}));
    EXPECT_EQ(ReadWholeFile(fs::path(run) / "MENU.KUV"), big);
    EXPECT_EQ(ReadWholeFile(fs::path(run) / "MENU.PAL"), "1,2,3\n");
}

TEST_F(UnpackTest, EntryOfExactlyEightMiBIsAccepted) {
    MakeArchive({{"BIG.WAV", std::string(MAX_ENTRY_SIZE, 'x')}});
    std::string error;
    ASSERT_TRUE(UnpackArchive(archive, run, &error)) << error;
    EXPECT_EQ(fs::file_size(fs::path(run) / "BIG.WAV"), MAX_ENTRY_SIZE);
}

// A bad entry anywhere refuses the whole archive before anything is written,
// and nothing lands outside the folder.
TEST_F(UnpackTest, BadEntryRefusesTheArchiveAndWritesNothing) {
    struct Case {
        std::string name;
        size_t size;
        const char* says;
    };
    const Case cases[] = {
        {"../ESCAPED.KUV", 10, "is not a plain file name"},
        {"sub/NESTED.KUV", 10, "is not a plain file name"},
        {"/tmp/ABSOLUTE.KUV", 10, "is not a plain file name"},
        {"..", 10, "is not a plain file name"},
        {"HUGE.WAV", MAX_ENTRY_SIZE + 1, "unpacks to more than 8 MiB"},
    };
    for (const Case& c : cases) {
        MakeArchive({{"MENU.KUV", "picture"}, {c.name, std::string(c.size, 'z')}});
        std::string error;
        EXPECT_FALSE(UnpackArchive(archive, run, &error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(RunFiles(), std::vector<std::string>{"inner"}) << c.name;
        EXPECT_FALSE(fs::exists("/tmp/ABSOLUTE.KUV"));
    }
}

TEST_F(UnpackTest, MissingOrDamagedArchiveIsAnError) {
    std::string error;
    EXPECT_FALSE(UnpackArchive(archive, run, &error));
    EXPECT_NE(error.find("not a readable ZIP archive"), std::string::npos) << error;

    std::ofstream(archive, std::ios::binary) << "this is not a ZIP archive at all";
    error.clear();
    EXPECT_FALSE(UnpackArchive(archive, run, &error));
    EXPECT_NE(error.find("not a readable ZIP archive"), std::string::npos) << error;
    EXPECT_EQ(RunFiles(), std::vector<std::string>{"inner"});
}

TEST_F(UnpackTest, ArchiveIsFoundWhateverTheCaseOfItsName) {
    MakeArchive({{"A.KUV", "a"}});
    std::string folder = root.string();
    EXPECT_EQ(FindFileInFolder(folder, "PICDATA.BIN"), archive);
    fs::rename(archive, root / "picdata.bin");
    EXPECT_EQ(FindFileInFolder(folder, "PICDATA.BIN"), (root / "picdata.bin").string());
    EXPECT_EQ(FindFileInFolder(folder, "WAVDATA.BIN"), "");
    EXPECT_EQ(FindFileInFolder((root / "none").string(), "PICDATA.BIN"), "");
}

}  // namespace
