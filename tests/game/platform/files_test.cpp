// Files in the run folder: numbers, bytes, names without regard to case,
// deleting by pattern, and the errors that end the program.
#include "tests/game/platform/fixture.h"

using namespace tavarix;

namespace {

using FilesTest = PlatformTest;

struct NumbersCase {
    std::string text;
    std::vector<double> numbers;
};

// Commas, blanks and line ends all separate numbers, and blank lines before the first number are
// skipped.
TEST_F(FilesTest, ReadsDecimalNumbers) {
    const NumbersCase cases[] = {
        {"1,2,3", {1, 2, 3}},
        {"  10\r\n 20 30\n", {10, 20, 30}},
        {"\n\n1 , 2", {1, 2}},
        {"-5,3.5,1E2,+7", {-5, 3.5, 100, 7}},
        {"1,,2", {1, 0, 2}},  // an empty field is 0
        {"63\n0\n12\n99", {63, 0, 12}},
    };
    for (const NumbersCase& c : cases) {
        WriteFile("T.PAL", c.text);
        std::vector<double> got;
        // The number of values asked for is the length of the expected list. The last case
        // therefore asks for three, and the 99 after them is left unread without an error. The
        // file is written as T.PAL and opened as t.pal.
        ScenarioResult result =
            RunScenario([&] { got = ReadNumbers("t.pal", int(c.numbers.size())); });
        EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << c.text << ": " << result.message;
        EXPECT_EQ(got, c.numbers) << c.text;
    }
}

struct ErrorCase {
    std::string text;  // "" : no file at all
    std::string message;
};

TEST_F(FilesTest, FileErrorsEndTheProgramNamingErrorAndFile) {
    const ErrorCase cases[] = {
        {"", "File not found: MENU.PAL"},
        {"1,2", "Input past end of file: MENU.PAL"},
        {"1,x2,3", "Bad number in file: MENU.PAL"},
        {"1,0x10,3", "Bad number in file: MENU.PAL"},
    };
    for (const ErrorCase& c : cases) {
        // The cases share one run folder, so the file of the case before must go, or a case
        // without a file would read it. Removing a file that isn't there is no error.
        std::filesystem::remove(folder_ + "/MENU.PAL");
        if (!c.text.empty()) WriteFile("MENU.PAL", c.text);
        // Three numbers are wanted, so "1,2" runs out at the third, while the other texts fail at
        // their second field; hexadecimal isn't taken.
        ScenarioResult result = RunScenario([] { ReadNumbers("MENU.PAL", 3); });
        EXPECT_EQ(result.outcome, SCENARIO_ENDED) << c.text;
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_EQ(result.message, c.message) << c.text;
    }
}

TEST_F(FilesTest, NamesMatchWithoutRegardToCase) {
    // The length is given because the second byte is zero, where a plain C string would end.
    WriteFile("Menu.Kuv", std::string("\x01\x00\xA0", 3));
    EXPECT_TRUE(FileExists("MENU.KUV"));
    EXPECT_TRUE(FileExists("menu.kuv"));
    EXPECT_FALSE(FileExists("MENU.PAL"));
    EXPECT_FALSE(FileExists("../Menu.Kuv"));
    std::string bytes;
    ScenarioResult result = RunScenario([&] { bytes = ReadFileBytes("menu.KUV"); });
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED);
    EXPECT_EQ(bytes, std::string("\x01\x00\xA0", 3));
}

TEST_F(FilesTest, DeletesMatchingFilesInTheRunFolderOnly) {
    for (const char* name : {"A.KUV", "b.kuv", "MENU.PAL", "ZS.WAV", "KUV", "notes.txt"})
        WriteFile(name, "x");
    // The pattern ignores case too, so b.kuv goes. KUV stays, as it has no dot before those
    // letters.
    DeleteFiles("*.KUV");
    EXPECT_FALSE(Exists("A.KUV"));
    EXPECT_FALSE(Exists("b.kuv"));
    EXPECT_TRUE(Exists("KUV"));
    EXPECT_TRUE(Exists("MENU.PAL"));
    DeleteFiles("*.KUV");  // nothing left to match: no error
    // The ? stands for one character, here the S.
    DeleteFiles("Z?.WAV");
    EXPECT_FALSE(Exists("ZS.WAV"));
    EXPECT_TRUE(Exists("notes.txt"));
    EXPECT_EQ(RunFolder(), folder_);
    EXPECT_EQ(DataFolder(), folder_);
}

}  // namespace
