// Keys, line input, and how the test platform ends a scenario.
#include "tests/game/platform/fixture.h"

using namespace tavarix;

namespace {

using KeyboardTest = PlatformTest;

struct LineCase {
    std::vector<std::string> keys;
    std::string typed;  // InputLine's result, CP437
    std::string row;    // the prompt's row afterwards
};

// Each case types a script at the prompt and checks the returned text, the row on screen and where
// the cursor ends. Keys that aren't text, such as Tab and extended keys, must leave no trace in
// any of them.
TEST_F(KeyboardTest, LineInputWithBackspace) {
    const LineCase cases[] = {
        {{"a", "b", KEY_BACKSPACE, "c", KEY_ENTER}, "ac", "Nimi? ac"},
        {{KEY_BACKSPACE, "x", KEY_ENTER}, "x", "Nimi? x"},  // nothing to erase: prompt stays
        {{"a", "b", KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, KEY_ENTER}, "", "Nimi?"},
        {{"a", ExtendedKey('K'), KEY_TAB, "b", KEY_ENTER}, "ab", "Nimi? ab"},
        {{"\x84", "\x94", KEY_ENTER}, "\x84\x94", "Nimi? äö"},
        {{KEY_ENTER}, "", "Nimi?"},
    };
    for (const LineCase& c : cases) {
        options_.keys = c.keys;
        // The key script is handed over when the platform starts, so each case needs a restart.
        // That also gives an empty screen with the prompt on row 1.
        Restart();
        SetColor(4);
        std::string typed;
        ScenarioResult result = RunScenario([&] { typed = InputLine("Nimi? "); });
        EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
        EXPECT_EQ(typed, c.typed) << c.row;
        std::string row = ScreenRow(1);
        // Screen rows are padded with blanks to full width. Cutting them off also takes the blank
        // that ends the prompt, which is why an empty line is expected as "Nimi?".
        EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.row);
        // The echo is in the current colour.
        if (!c.typed.empty()) {
            // The prompt fills columns 1 to 6, so column 7 holds the first typed character.
            EXPECT_EQ(ScreenAttribute(1, 7), 4) << c.row;
        }
        EXPECT_EQ(CursorRow(), 2);
        EXPECT_EQ(CursorColumn(), 1);
    }
}

TEST_F(KeyboardTest, PollWaitAndEnter) {
    options_.keys = {KeyDelay(100), "a", ExtendedKey('H'), "b", KEY_ESC, KEY_ENTER, "c"};
    Restart();
    std::vector<std::string> seen;
    ScenarioResult result = RunScenario([&] {
        int empty = 0;
        std::string key;
        // Polling never blocks: an empty string means that no key is due yet, and the number of
        // empty polls shows how far each one moves the emulated clock.
        while ((key = Inkey()).empty())
            empty++;
        seen.push_back(std::to_string(empty));
        seen.push_back(key);
        seen.push_back(WaitKey());
        WaitForEnter();
    });
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    // 100 ms of polls: ten of 5 ms, then two of 25 ms once idle.
    EXPECT_EQ(seen, (std::vector<std::string>{"12", "a", std::string("\0H", 2)}));
    EXPECT_EQ(KeysLeft(), 1u);  // WaitForEnter took b, Esc and Enter
}

TEST_F(KeyboardTest, AScriptThatRunsOutEndsTheScenarioAsAFailure) {
    std::string failure;
    options_.keys = {"x"};
    // The callback writes to a local variable, so it must not be called after this test body
    // returns.
    options_.onFailure = [&](const std::string& m) { failure = m; };
    Restart();
    Print("waiting here", PRINT_NEWLINE);
    // WaitKey uses up the only key, so WaitForEnter is the call that finds the script empty. The
    // message must hold the text on screen, so a failing scenario shows where it was waiting.
    ScenarioResult result = RunScenario([] {
        WaitKey();
        WaitForEnter();
    });
    EXPECT_EQ(result.outcome, SCENARIO_KEYS_RAN_OUT);
    EXPECT_NE(result.message.find("waiting here"), std::string::npos) << result.message;
    EXPECT_EQ(failure, result.message);

    // A poll loop that never sees a key ends too.
    result = RunScenario([] {
        // The loop has no exit of its own; the scenario ends from inside Inkey. There is no
        // restart before it, so the script is still used up.
        for (;;)
            Inkey();
    });
    EXPECT_EQ(result.outcome, SCENARIO_KEYS_RAN_OUT);
}

TEST_F(KeyboardTest, StopEndAndFatalErrorEndTheScenario) {
    options_.keys = {"1", KEY_STOP, "2"};
    Restart();
    // The first WaitKey returns "1" and the second meets KEY_STOP, which ends the scenario instead
    // of being returned. "2" is the one key left.
    ScenarioResult result = RunScenario([] {
        for (;;)
            WaitKey();
    });
    EXPECT_EQ(result.outcome, SCENARIO_STOPPED);
    EXPECT_EQ(KeysLeft(), 1u);

    result = RunScenario([] { EndProgram(3); });
    EXPECT_EQ(result.outcome, SCENARIO_ENDED);
    EXPECT_EQ(result.status, 3);

    // Nothing was written to the run folder, so the read fails, and a file error ends the program
    // with status 1.
    result = RunScenario([] { ReadFileBytes("MENU.KUV"); });
    EXPECT_EQ(result.outcome, SCENARIO_ENDED);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.message, "File not found: MENU.KUV");
}

TEST_F(KeyboardTest, RefreshesAndPausesAreInstantButRecorded) {
    int seen = 0;
    options_.onRetrace = [&] { seen++; };
    Restart();
    for (int i = 0; i < 63; i++)
        WaitRetrace();
    Pause(1500);
    EXPECT_EQ(RetraceCount(), 63);
    EXPECT_EQ(seen, 63);
    EXPECT_EQ(Pauses(), std::vector<int>{1500});
    // 63 retraces at 70 a second are 0.9 s, and the pause adds 1.5 s, so the emulated clock stands
    // at 2.4 s. The pause adds no retraces to the count.
    EXPECT_NEAR(EmulatedSeconds(), 63.0 / 70 + 1.5, 1e-6);
}

TEST_F(KeyboardTest, ProgramRunsAreRecorded) {
    // Stands in for starting a real program: its result is what RunProgram returns, so one run
    // succeeds and one fails. Both must be recorded.
    options_.runProgram = [](const std::vector<std::string>& argv, const std::string&) {
        return argv[0] == "quilview";
    };
    Restart();
    EXPECT_TRUE(RunProgram({"quilview", "tavx.qvd"}, folder_));
    EXPECT_FALSE(RunProgram({"missing"}, "/"));
    ASSERT_EQ(ProgramRuns().size(), 2u);
    EXPECT_EQ(ProgramRuns()[0].argv, (std::vector<std::string>{"quilview", "tavx.qvd"}));
    EXPECT_EQ(ProgramRuns()[0].workingFolder, folder_);
    EXPECT_EQ(GetEnvironment("BLASTER"), "A220 I5 D1 H5 P330 T6");
}

}  // namespace
