// The error, message and question boxes: their exact screens, their keys,
// and the screen and attribute they leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/platform/test_platform.h"
#include "reader/screen/screen.h"

using namespace quilview;

namespace {

// Frame characters take several bytes in UTF-8, so the string constructor that repeats one char
// cannot build a border.
std::string Repeat(const char* text, int n) {
    std::string repeated;
    for (int i = 0; i < n; ++i)
        repeated += text;
    return repeated;
}

// The screen as ShotText gives it: 25 rows with the blanks at their ends dropped, so an empty row
// is a bare newline. The message has 26 characters and the box is 30 x 9, centred at column (80 -
// 30) / 2 = 25 and row (25 - 9) / 2 = 8.
const char* const ERROR_SCREEN_TEXT =
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "                         ╔════════════════════════════╗\n"
    "                         ║                            ║\n"
    "                         ║           ERROR!           ║\n"
    "                         ║                            ║\n"
    "                         ║ Loading failed, quitting.. ║\n"
    "                         ║                            ║\n"
    "                         ║  Press a key to continue!  ║\n"
    "                         ║                            ║\n"
    "                         ╚════════════════════════════╝\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n";
// The same screen with one letter per cell, all 80 columns kept. It shows what the text cannot:
// the shadow, marked "s", lies two columns to the right of the box and one row below it. The
// letters are given their attribute values in the map that ErrorBoxOn80x25 passes to
// ShotAttributes.
const char* const ERROR_SCREEN_ATTRIBUTES =
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n"
    ".........................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.........................\n"
    ".........................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRss.......................\n"
    ".........................RRRRRRRRRRRREEEEEERRRRRRRRRRRRss.......................\n"
    ".........................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRss.......................\n"
    ".........................RRYYYYYYYYYYYYYYYYYYYYYYYYYYRRss.......................\n"
    ".........................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRss.......................\n"
    ".........................RRRGGGGGGGGGGGGGGGGGGGGGGGGRRRss.......................\n"
    ".........................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRss.......................\n"
    ".........................RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRss.......................\n"
    "...........................ssssssssssssssssssssssssssssss.......................\n"
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n"
    "................................................................................\n";

// The box is compared cell by cell while it waits for its key, then the screen, the attribute and
// the stack of saved screens are checked once it has closed.
TEST(Dialogs, ErrorBoxOn80x25) {
    StartTestPlatform({.keys = {"x"}});
    SetAttribute(0x07);
    ScreenShot before = CurrentShot();
    // An attribute the box does not use, and not that of the blank screen, so the check at the end
    // can only pass if the dialog puts the caller's value back.
    SetAttribute(0x9C);
    ScenarioResult result = RunScenario([] { ErrorDialog("Loading failed, quitting.."); });
    ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    // One shot is taken for each step, so a single shot means the box waited for a key just once.
    ASSERT_EQ(StepShots().size(), 1u);
    const ScreenShot& shown = StepShots()[0];
    EXPECT_EQ(ShotText(shown), ERROR_SCREEN_TEXT);
    EXPECT_EQ(
        ShotAttributes(
            shown, {{0x07, '.'}, {0x4F, 'R'}, {0xCE, 'E'}, {0x4E, 'Y'}, {0x4A, 'G'}, {0x08, 's'}}),
        ERROR_SCREEN_ATTRIBUTES);
    EXPECT_EQ(CurrentShot().cells, before.cells);
    EXPECT_EQ(currentAttribute, 0x9C);
    // The screen saved under the box must be taken off the stack again; a level left there would
    // build up with each dialog.
    EXPECT_EQ(screenStackDepth, 0);
}

// The message box has no title rows, so it is 6 rows high where the error box has 9. In 50 rows it
// starts at (50 - 6) / 2 = 22, with the message two rows and the prompt four rows below its top.
TEST(Dialogs, MessageBoxGeometryAndColours) {
    StartTestPlatform({.keys = {KEY_F1}});  // an extended key is taken whole
    ASSERT_TRUE(SetVideoMode(80, 50));
    SetAttribute(0x1E);
    ScenarioResult result =
        RunScenario([] { MessageBox("File '%s' saved successfully!", "a.TXT"); });
    ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    const ScreenShot& shown = StepShots().at(0);
    // 32 characters: a box of 36 x 6 at column 22, row 22.
    EXPECT_EQ(ShotRow(shown, 22),
              std::string(22, ' ') + "╔" + Repeat("═", 34) + "╗" + std::string(22, ' '));
    // The three escaped bytes are the UTF-8 form of the frame's side. ShotRow keeps the blanks at
    // the end of the row, so all 80 columns are spelled out.
    EXPECT_EQ(ShotRow(shown, 24), std::string(22, ' ') +
                                      "\xE2\x95\x91 File 'a.TXT' saved successfully! \xE2\x95\x91" +
                                      std::string(22, ' '));
    EXPECT_EQ(ShotRow(shown, 26),
              std::string(22, ' ') + "║     Press a key to continue!     ║" + std::string(22, ' '));
    // ShotAttribute takes the column first, then the row. The four cells are the frame's corner,
    // the first letter of the message, the first letter of the prompt and the top of the shadow,
    // at column 22 + 36 = 58 and row 22 + 1 = 23.
    EXPECT_EQ(ShotAttribute(shown, 22, 22), 0x3F);
    EXPECT_EQ(ShotAttribute(shown, 24, 24), 0x3E);
    EXPECT_EQ(ShotAttribute(shown, 28, 26), 0x3A);
    EXPECT_EQ(ShotAttribute(shown, 58, 23), 0x08);
    EXPECT_EQ(currentAttribute, 0x1E);
    EXPECT_EQ(ShotText(CurrentShot()), std::string(50, '\n'));
}

// One question: the default passed in, the keys typed at it and the byte that must come back. The
// name labels the case when a check fails.
struct AnswerCase {
    const char* name;
    uint8_t defaultAnswer;
    std::vector<ScriptStep> keys;
    uint8_t answer;
};

// Only y, n in either case and Enter end the question. Enter returns the default byte as it was
// passed, not reduced to 0 or 1, as the case with 0x41 shows. Where a letter is typed, most cases
// use the opposite default, so a default returned by mistake would be noticed.
TEST(Dialogs, AskYesNoAnswers) {
    const AnswerCase cases[] = {
        {"y", 0, {"y"}, 1},
        {"Y", 0, {"Y"}, 1},
        {"n", 1, {"n"}, 0},
        {"N", 1, {"N"}, 0},
        {"Enter with default 0", 0, {KEY_ENTER}, 0},
        {"Enter with default 1", 1, {KEY_ENTER}, 1},
        {"Enter gives the default's byte", 0x41, {KEY_ENTER}, 0x41},
        {"waits through Esc, Space and extended keys",
         0,
         {KEY_ESC, KEY_SPACE, KEY_F1, KEY_DOWN, "x", "y"},
         1},
        {"the scan code of an extended key is no answer", 1, {ExtendedKey('Y'), "n"}, 0},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartTestPlatform({.keys = c.keys});
        SetAttribute(0x5A);
        // No case expects 0xFF, so an answer that was never assigned cannot pass.
        uint8_t answer = 0xFF;
        ScenarioResult result =
            RunScenario([&] { answer = AskYesNo(c.defaultAnswer, "Write file '%s'? (y/N)", "x"); });
        ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
        EXPECT_EQ(answer, c.answer);
        // With no steps left, the keys that are no answer were read and passed over, and the
        // question did not end before the last key.
        EXPECT_EQ(StepsLeft(), 0u);
        EXPECT_EQ(currentAttribute, 0x5A);
        EXPECT_EQ(ShotText(CurrentShot()), std::string(25, '\n'));
    }
}

// The typed-ahead "y" would give 1, and so would the default; only the "n" typed once the box is
// up gives 0.
TEST(Dialogs, AskYesNoBoxAndTypedAheadKeysDropped) {
    StartTestPlatform({.keys = {"y", "n"}});
    uint8_t answer = 0xFF;
    ScenarioResult result = RunScenario([&] {
        // Polling until a key is reported brings the "y" step into the buffer before the question
        // is asked.
        while (!KeyPressed()) {
        }
        // "y" waits in the buffer; the question drops it.
        answer = AskYesNo(1, "Write file '%s'? (y/N)", "x");
    });
    ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    EXPECT_EQ(answer, 0);
    // Shot 0 belongs to the "y" step, before there was a box; shot 1 is the one that shows the
    // question.
    const ScreenShot& shown = StepShots().at(1);
    // 21 characters: 25 x 5 at column 27, row 10, the question at 30, 12.
    EXPECT_EQ(ShotRow(shown, 12), std::string(27, ' ') +
                                      "\xE2\x95\x91  Write file 'x'? (y/N)\xE2\x95\x91" +
                                      std::string(28, ' '));
    // The frame and the question share one attribute here. The last check is the top of the
    // shadow, at column 27 + 25 = 52 and row 10 + 1 = 11.
    EXPECT_EQ(ShotAttribute(shown, 27, 10), 0x2F);
    EXPECT_EQ(ShotAttribute(shown, 30, 12), 0x2F);
    EXPECT_EQ(ShotAttribute(shown, 52, 11), 0x08);
}

// The test is on the formatted text, not on the format: "%s" with an empty argument counts as
// empty. The script has no keys, so a dialog that waited for one would end the scenario with
// another outcome than SCENARIO_RETURNED.
TEST(Dialogs, EmptyMessagesShowNothingAndReadNoKey) {
    StartTestPlatform({});
    SetAttribute(0x31);
    uint8_t answer = 0xFF;
    const char* empty = "";
    ScenarioResult result = RunScenario([&] {
        ErrorDialog("%s", empty);
        MessageBox("%s", empty);
        answer = AskYesNo(1, "%s", empty);
    });
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    // An empty question answers 0 even though the default passed is 1.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(currentAttribute, 0x31);
    EXPECT_EQ(screenStackDepth, 0);
}

// The row checked is the message row, the fifth of a box that starts at row 8. Both sides of the
// frame fall outside the screen, so the row is all text, and closing the box must still leave a
// blank screen.
TEST(Dialogs, AnOverlongMessageIsCutAndClipped) {
    StartTestPlatform({.keys = {"k"}});
    std::string longText(3000, 'w');
    ScenarioResult result = RunScenario([&] { ErrorDialog("%s", longText.c_str()); });
    ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    // The box is wider than the screen: it covers every column.
    EXPECT_EQ(ShotRow(StepShots().at(0), 12), std::string(80, 'w'));
    EXPECT_EQ(ShotText(CurrentShot()), std::string(25, '\n'));
}

// "a" and "b" are dropped and F1 ends the wait. If only its zero byte were taken, the next read
// would return the scan code and not "z".
TEST(Dialogs, WaitAnyKeyDropsTypedAheadKeysAndTakesAnExtendedKeyWhole) {
    StartTestPlatform({.keys = {TypedAhead({"a", "b"}), KEY_F1, "z"}});
    ScenarioResult result = RunScenario([] {
        while (!KeyPressed()) {
        }
        WaitAnyKey();
        EXPECT_EQ(ReadKey(), 'z');
    });
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
}

// Before anything opened the presenter, a short terminal's rows are known
// only once the box opens it: the box is laid out on the rows shown.
TEST(Dialogs, TheFirstBoxOnAShortTerminalFitsItsRows) {
    StartTestPlatform({.keys = {"k"}, .terminalRows = 14, .presenterOpen = false});
    // The rows are still 25 here, which proves that the terminal's 14 are not yet known when the
    // dialog is called.
    ASSERT_EQ(screenRows, 25);
    ScenarioResult result = RunScenario([] { ErrorDialog("Loading failed, quitting.."); });
    ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    const ScreenShot& shown = StepShots().at(0);
    ASSERT_EQ(shown.rows, 14);
    // A box of 9 rows in 14 starts at (14 - 9) / 2 = 2 and ends at row 10. Laid out on 25 rows it
    // would start at row 8 and run past the last row shown.
    EXPECT_EQ(ShotRow(shown, 2),
              std::string(25, ' ') + "╔" + Repeat("═", 28) + "╗" + std::string(25, ' '));
    // The two blanks after the frame are the shadow's columns: the shadow shows in the attributes,
    // not in the text.
    EXPECT_EQ(ShotRow(shown, 8), std::string(25, ' ') + "║  Press a key to continue!  ║" +
                                     std::string(2, ' ') + std::string(23, ' '));
    EXPECT_EQ(ShotRow(shown, 10),
              std::string(25, ' ') + "╚" + Repeat("═", 28) + "╝" + std::string(25, ' '));
}

// The terminal grows from 20 to 30 rows while the box waits, but the mode has only 25, so rows 20
// to 24 come into view. They were not on show when the dialog opened, and must be blank in text
// and attribute after it closes.
TEST(Dialogs, ATerminalThatGrowsUnderADialogGetsBlankRows) {
    StartTestPlatform({.keys = {ResizeTerminal(30), "k"}, .terminalRows = 20});
    ASSERT_EQ(screenRows, 20);
    ScenarioResult result = RunScenario([] { ErrorDialog("grown"); });
    ASSERT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    EXPECT_EQ(screenRows, 25);
    EXPECT_EQ(ShotText(CurrentShot()), std::string(25, '\n'));
    // The expected attributes are 25 rows of 80 dots, so a trace of the box or its shadow in any
    // cell would fail.
    EXPECT_EQ(ShotAttributes(CurrentShot(), {{0x07, '.'}}), [] {
        std::string rows;
        for (int i = 0; i < 25; ++i)
            rows += std::string(80, '.') + "\n";
        return rows;
    }());
}

}  // namespace
