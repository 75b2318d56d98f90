// Where the run folder is made, and what is unpacked again when a file of
// it is gone: only what the game unpacked and did not delete itself, never
// from a folder someone else put in its place.
#include "game/platform/run_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/game/platform/fixture.h"

namespace {

namespace fs = std::filesystem;

const uid_t USER = 1000;

TEST(RunFolderBase, XdgRuntimeDirOnlyWhenPrivateToTheUser) {
    const FolderFacts PRIVATE = {true, USER, 0700};
    struct Row {
        const char* runtime;
        FolderFacts facts;
        const char* tmp;
        const char* base;
    };
    const Row rows[] = {
        {"/run/user/1000", PRIVATE, "", "/run/user/1000"},
        {"/run/user/1000", PRIVATE, "/var/tmp", "/run/user/1000"},
        {"/run/user/1000", {true, USER, 0300}, "", "/run/user/1000"},  // enough to make folders
        {"", PRIVATE, "", "/tmp"},
        {"", PRIVATE, "/var/tmp", "/var/tmp"},
        {"run/user/1000", PRIVATE, "", "/tmp"},                           // not absolute
        {"/run/user/1000", {false, USER, 0700}, "/var/tmp", "/var/tmp"},  // missing, not a folder
        {"/run/user/1000", {true, 0, 0700}, "", "/tmp"},                  // another user's
        {"/run/user/1000", {true, USER, 0770}, "", "/tmp"},               // the group may write
        {"/run/user/1000", {true, USER, 0702}, "", "/tmp"},               // others may write
        {"/run/user/1000", {true, USER, 0750}, "", "/tmp"},               // the group may look in
        {"/run/user/1000", {true, USER, 0500}, "", "/tmp"},               // the user cannot write
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ChooseRunFolderBase(row.runtime, row.facts, USER, row.tmp), row.base)
            << "XDG_RUNTIME_DIR='" << row.runtime << "' owner " << row.facts.owner << " mode "
            << std::oct << row.facts.mode << " TMPDIR='" << row.tmp << "'";
    }
}

// A real run folder (under the test's own TMPDIR) with PICDATA.BIN of the
// test's data folder unpacked into it.
class RunFolderTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        fs::create_directory(tmp_);
        setenv("TMPDIR", tmp_.c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
        MakeZip(folder_ + "/PICDATA.BIN", {{"MENU.PAL", "1 2 3"}, {"MENU.KUV", "picture"}});
        std::string base;
        int error = 0;
        ASSERT_TRUE(OpenRunFolder(&base, &error)) << base << ": " << error;
        first_ = RunFolder();
        ASSERT_EQ(fs::path(first_).parent_path(), tmp_);
        UnpackDataArchive("PICDATA.BIN");
    }
    void TearDown() override {
        RemoveRunFolder();
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    fs::path tmp_ = fs::path(folder_) / "tmp";
    std::string first_;
};

TEST_F(RunFolderTest, AFileGoneIsUnpackedAgainIntoANewFolder) {
    fs::remove(fs::path(first_) / "MENU.KUV");
    EXPECT_EQ(ReadFileBytes("menu.kuv"), "picture");
    EXPECT_NE(RunFolder(), first_);
    EXPECT_EQ(fs::path(RunFolder()).parent_path(), tmp_);
    EXPECT_EQ(fs::status(RunFolder()).permissions(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(first_)) << "the old folder's remains stay";

    // Once for each time it is asked for: a file the archive no longer
    // holds is the error it always was.
    std::string second = RunFolder();
    MakeZip(folder_ + "/PICDATA.BIN", {{"MENU.PAL", "1 2 3"}});
    fs::remove_all(second);
    ScenarioResult result = RunScenario([] { ReadFileBytes("MENU.KUV"); });
    EXPECT_EQ(result.outcome, SCENARIO_ENDED);
    EXPECT_EQ(result.message, "File not found: MENU.KUV");
    EXPECT_TRUE(fs::exists(fs::path(RunFolder()) / "MENU.PAL"));
}

TEST_F(RunFolderTest, AFolderPutInItsPlaceIsNeitherReadNorRemoved) {
    fs::rename(first_, first_ + ".taken");
    fs::create_directory(first_);
    std::ofstream(fs::path(first_) / "MENU.PAL") << "9 9 9";
    EXPECT_EQ(ReadFileBytes("MENU.PAL"), "1 2 3");
    EXPECT_NE(RunFolder(), first_);
    EXPECT_EQ(ReadWholeFile(fs::path(first_) / "MENU.PAL"), "9 9 9");
    fs::remove_all(first_ + ".taken");
}

TEST_F(RunFolderTest, FilesNeverUnpackedOrDeletedByTheGameAreNotUnpackedAgain) {
    EXPECT_FALSE(FileExists("ZS.WAV"));
    DeleteFiles("*.PAL");
    EXPECT_FALSE(FileExists("MENU.PAL"));
    EXPECT_EQ(RunFolder(), first_);
    EXPECT_TRUE(FileExists("MENU.KUV"));
}

}  // namespace
