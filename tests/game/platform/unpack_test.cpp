// Unpacking the game's archives: plain file names only, the game's own kinds
// of file only, the size and count limits, damaged archives, printable
// messages.
#include "game/platform/unpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/options.h"
#include "tests/game/platform/fixture.h"
#include "tests/support/test_support.h"

using namespace tavarix;

namespace {

namespace fs = std::filesystem;

// A scratch folder with an archive beside an empty unpacking folder.
class UnpackTest : public testing::Test {
  protected:
    void SetUp() override {
        // The test's name in the path gives each test of this fixture a folder of its own.
        root = fs::temp_directory_path() /
               ("tavx_unpack_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left files here, and RunFiles would count them.
        // Removing a path that does not exist is no error.
        fs::remove_all(root);
        // The unpacking folder sits one level below "run", so that an entry climbing out with a
        // single "../" still lands where RunFiles looks.
        fs::create_directories(root / "run" / "inner");
        // Only the path is set here. Until a test calls MakeArchive no such file exists, which the
        // test of the missing archive relies on.
        archive = (root / "PICDATA.BIN").string();
        run = (root / "run" / "inner").string();
    }
    void TearDown() override { fs::remove_all(root); }

    void MakeArchive(const ArchiveEntries& entries) { MakeZip(archive, entries); }

    // Lists from the parent of the unpacking folder, with paths relative to it. The folder itself
    // therefore appears as "inner", and a list of just "inner" means that nothing was written.
    std::vector<std::string> RunFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root / "run"))
            names.push_back(fs::relative(e.path(), root / "run").string());
        // Directory iteration has no fixed order. Sorting is by byte value, so capitals come
        // before small letters in the expected lists.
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
    // "..x" must pass, since only the exact names "." and ".." are special. Backslash and colon
    // are refused although a POSIX file name may hold them.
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
        // An empty answer means that the name is acceptable; otherwise it holds the reason.
        EXPECT_EQ(EntryNameProblem(c.name).empty(), c.plain) << "name \"" << c.name << "\"";
    }
}

TEST_F(UnpackTest, UnpacksEveryEntryWithItsBytes) {
    std::string big(300000, '\0');
    // The pattern repeats every 251 bytes, a length that does not divide usual buffer sizes. A
    // 4096-byte block lost or written twice would shift what follows by 80 places in the pattern
    // and fail the comparison.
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
    // The limit is inclusive: this size passes, and HUGE.WAV in the next test, one byte longer, is
    // refused.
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
        // The good entry comes first. Unpacking that checked each entry only as it reached it
        // would already have written MENU.KUV, and RunFiles would show it.
        MakeArchive({{"MENU.KUV", "picture"}, {c.name, std::string(c.size, 'z')}});
        std::string error;
        EXPECT_FALSE(UnpackArchive(archive, run, &error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(RunFiles(), std::vector<std::string>{"inner"}) << c.name;
        // This path lies outside the scratch folder, where RunFiles cannot see it, so it needs a
        // check of its own.
        EXPECT_FALSE(fs::exists("/tmp/ABSOLUTE.KUV"));
    }
}

TEST_F(UnpackTest, MissingOrDamagedArchiveIsAnError) {
    std::string error;
    EXPECT_FALSE(UnpackArchive(archive, run, &error));
    EXPECT_NE(error.find("not a readable ZIP archive"), std::string::npos) << error;

    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(archive, std::ios::binary) << "this is not a ZIP archive at all";
    // Without this, the message of the first call could satisfy the check after the second.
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
    // The path returned has the spelling found on disk, not the one asked for.
    EXPECT_EQ(FindFileInFolder(folder, "PICDATA.BIN"), (root / "picdata.bin").string());
    EXPECT_EQ(FindFileInFolder(folder, "WAVDATA.BIN"), "");
    // A folder that does not exist gives the same answer as a file that is not there.
    EXPECT_EQ(FindFileInFolder((root / "none").string(), "PICDATA.BIN"), "");
}

// Archives that would fill the temporary folder are refused by what their
// directory declares, before anything is written: too many entries (tiny
// ones here), or more than 64 MiB in all (zeros, which compress to little).
TEST_F(UnpackTest, BombsAreRefusedBeforeAnythingIsWritten) {
    ArchiveEntries many;
    // One byte each keeps the sizes far below their limits, so only the count can be the reason.
    for (int i = 0; i < 300; i++)
        many.push_back({"S" + std::to_string(i) + ".WAV", "x"});
    ArchiveEntries large;
    // Each entry is just within its own limit and nine are few enough, but 9 x 8 MiB = 72 MiB
    // exceeds the total.
    for (int i = 0; i < 9; i++)
        large.push_back({"L" + std::to_string(i) + ".KUV", std::string(MAX_ENTRY_SIZE, '\0')});
    ArchiveEntries limit;  // exactly 64 entries of exactly 64 MiB in all
    for (int i = 0; i < 64; i++)
        limit.push_back({"E" + std::to_string(i) + ".PAL", std::string(1 << 20, '\0')});
    // A null message marks the archive that must unpack. Pointers keep the large lists from being
    // copied into the table.
    const std::pair<const ArchiveEntries*, const char*> cases[] = {
        {&many, "it has 300 entries, more than 64"},
        {&large, "its files unpack to more than 64 MiB in all"},
        {&limit, nullptr},
    };
    for (const auto& [entries, says] : cases) {
        fs::remove_all(run);
        fs::create_directories(run);
        MakeArchive(*entries);
        std::string error;
        bool unpacked = UnpackArchive(archive, run, &error);
        if (says == nullptr) {
            EXPECT_TRUE(unpacked) << error;
            // The 64 files and the entry "inner" itself.
            EXPECT_EQ(RunFiles().size(), 65u);
            continue;
        }
        EXPECT_FALSE(unpacked) << says;
        EXPECT_EQ(error, says);
        EXPECT_EQ(RunFiles(), std::vector<std::string>{"inner"}) << says;
    }
}

TEST_F(UnpackTest, OnlyTheGamesKindsOfFileAreUnpacked) {
    // Entries of other kinds are skipped without refusing the archive. Case does not matter, the
    // dot is required, and only the ending counts, so KUV.BIN is left out. ".wav" is taken,
    // although std::filesystem would see no extension in it.
    MakeArchive({{"MENU.KUV", "k"},
                 {"menu.pal", "p"},
                 {"Zs.WaV", "w"},
                 {"README.TXT", "r"},
                 {"RUN.SH", "#!/bin/sh"},
                 {"WAV", "no dot"},
                 {"KUV.BIN", "k"},
                 {".wav", "hidden"}});
    std::string error;
    ASSERT_TRUE(UnpackArchive(archive, run, &error)) << error;
    EXPECT_EQ(RunFiles(), (std::vector<std::string>{"inner", "inner/.wav", "inner/MENU.KUV",
                                                    "inner/Zs.WaV", "inner/menu.pal"}));
    const std::pair<const char*, bool> kinds[] = {
        {"A.KUV", true}, {"a.kuv", true},   {"B.Pal", true},  {"C.wav", true},
        {"D.KU", false}, {"E.KUVX", false}, {"F.TXT", false}, {"KUV", false},
    };
    for (const auto& [name, game] : kinds)
        EXPECT_EQ(IsGameFile(name), game) << name;
}

// An entry's name reaches standard error with its control characters
// replaced, whether stored as UTF-8 (C1 as U+0080-U+009F) or as raw bytes
// (which libzip reads as code page 437): an archive cannot drive the
// terminal.
TEST_F(UnpackTest, ControlCharactersInEntryNamesArePrintedAsQuestionMarks) {
    // The slash in each name gets it refused, which brings the name into the message. A two-byte
    // C1 character becomes one question mark, while the letter \xc3\x84 stays whole. The literals
    // are split because a hex escape would swallow a following digit such as the 2. With a null
    // message only the general checks below apply.
    const std::pair<std::string, const char*> cases[] = {
        {"\xc2\x9b"
         "2J/X.KUV",
         "entry \"?2J/X.KUV\" is not a plain file name"},
        {"\xc2\x90"
         "x\xc2\x9d/\xc3\x84.KUV",
         "entry \"?x?/\xc3\x84.KUV\" is not a plain file name"},
        {"\x1b]0;owned\x07/.KUV", nullptr},
        {"\x9b"
         "2J\x7f\x01/.WAV",
         nullptr},
    };
    for (const auto& [name, says] : cases) {
        MakeArchive({{name, "z"}});
        std::string error;
        EXPECT_FALSE(UnpackArchive(archive, run, &error));
        if (says != nullptr) {
            EXPECT_EQ(error, says);
        }
        // A second pass changes nothing, so no character was left to replace.
        EXPECT_EQ(host::PrintableText(error), error);
        // Checked apart from PrintableText, which would hide the escape character from the line
        // above if it let it through itself.
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
        EXPECT_EQ(RunFiles(), std::vector<std::string>{"inner"});
    }
}

class UnpackDataTest : public PlatformTest {};

TEST_F(UnpackDataTest, ARefusedArchiveIsNamedInTheMessage) {
    ArchiveEntries many;
    // One more than the limit of 64, and empty, so that no size limit plays a part.
    for (int i = 0; i < 65; i++)
        many.push_back({"S" + std::to_string(i) + ".WAV", ""});
    MakeZip(folder_ + "/PICDATA.BIN", many);
    // The refusal ends the program instead of returning, so the call runs as a scenario that
    // records the outcome, status and message.
    ScenarioResult result = RunScenario([] { UnpackDataArchive("PICDATA.BIN"); });
    EXPECT_EQ(result.outcome, SCENARIO_ENDED);
    EXPECT_EQ(result.status, 1);
    // The reason has the form UnpackArchive reports in the tests above; here it stands between a
    // fixed opening and the archive's full path, although only the bare name was passed.
    EXPECT_EQ(result.message, "Archive cannot be unpacked, it has 65 entries, more than 64: " +
                                  folder_ + "/PICDATA.BIN");
}

}  // namespace
