// The reader's video memory and keyboard over the test platform.
#include <gtest/gtest.h>

#include <string>

#include "reader/platform/test_platform.h"

using namespace quilview;

namespace {

// One row of the mode table: the terminal the platform starts with, the mode asked for, whether
// the switch is accepted and how many rows are then on show.
struct ModeCase {
    int terminalRows;  // 0: a window
    int columns, rows;
    bool accepted;
    int rowsShown;
};

// A set mode shows the smaller of its own rows and the terminal's: 80x50 in 24 rows shows 24, in
// 60 rows it shows 50. A terminal of 4 rows is raised to MIN_SCREEN_ROWS. A refused mode keeps 80
// columns and the rows shown before, 25 in a window or 24 in a terminal of 24.
TEST(VideoMode, PairsAndTerminalRows) {
    const ModeCase cases[] = {
        {0, 80, 25, true, 25},    {0, 80, 50, true, 50},
        {0, 80, 60, true, 60},    {0, 132, 43, true, 43},
        {0, 132, 60, true, 60},   {0, 80, 43, false, 25},
        {0, 40, 25, false, 25},   {0, 132, 25, false, 25},
        {24, 80, 50, true, 24},   {24, 80, 25, true, 24},
        {60, 80, 50, true, 50},   {24, 80, 60, false, 24},
        {24, 132, 43, false, 24}, {4, 80, 50, true, MIN_SCREEN_ROWS},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("terminal rows " + std::to_string(c.terminalRows) + ", mode " +
                     std::to_string(c.columns) + "x" + std::to_string(c.rows));
        StartTestPlatform({.terminalRows = c.terminalRows});
        // A mark in the first cell's character byte tells a blanked screen from one left alone.
        screenCells[0] = 'x';
        EXPECT_EQ(SwitchVideoMode(c.columns, c.rows), c.accepted);
        EXPECT_EQ(screenWidth, c.accepted ? c.columns : 80);
        EXPECT_EQ(screenRows, c.rowsShown);
        // A refused mode leaves the screen as it was; a set one blanks it.
        EXPECT_EQ(screenCells[0], c.accepted ? ' ' : 'x');
        // Cells are two bytes, character then attribute, so index 1 is the first cell's attribute.
        // The mark did not touch it, so it is blank whether the mode was set or refused.
        EXPECT_EQ(screenCells[1], BLANK_ATTRIBUTE);
    }
}

// 132x60 is accepted here because the terminal is wide and tall enough; the table above has 132x43
// refused with 24 rows.
TEST(VideoMode, LargeModesInAWideTallTerminal) {
    StartTestPlatform({.terminalRows = 60, .terminalColumns = 132});
    EXPECT_TRUE(SwitchVideoMode(132, 60));
    EXPECT_EQ(screenRows, 60);
    EXPECT_EQ(Events().back(), "mode 132x60");
}

TEST(Keyboard, ExtendedKeysComeAsZeroAndScanCode) {
    // Three steps give six bytes: one for "a", two for F1, one for Esc and two for Down. The two
    // typed-ahead keys arrive as a single step, hence three shots.
    StartTestPlatform({.keys = {"a", KEY_F1, TypedAhead({KEY_ESC, KEY_DOWN})}});
    std::string bytes;
    ScenarioResult result = RunScenario([&] {
        for (int i = 0; i < 6; ++i)
            bytes += char(ReadKey());
    });
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    // The length is given because the text holds zero bytes; without it the string would end after
    // "a".
    EXPECT_EQ(bytes, std::string("a\0;\x1B\0P", 6));
    EXPECT_EQ(StepShots().size(), 3u);
}

// What a box drops before it waits is only what was typed before it could
// be seen: the drop shows nothing, and the key typed next is kept.
TEST(Keyboard, DroppingTypedKeysShowsNothingAndKeepsTheNextKey) {
    // After "a" is read, "b" and both bytes of F1 are still waiting. A drop that left the scan
    // code behind would make the next read return something other than "c".
    StartTestPlatform({.keys = {TypedAhead({"a", "b", KEY_F1}), "c"}});
    ScenarioResult result = RunScenario([] {
        EXPECT_EQ(ReadKey(), 'a');
        long shown = PresentCount();
        DropTypedKeys();
        EXPECT_EQ(PresentCount(), shown);
        EXPECT_EQ(ReadKey(), 'c');
    });
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
}

TEST(Keyboard, AStepArrivesOnlyWhenTheProgramWaits) {
    StartTestPlatform({.keys = {"x", "y"}});
    ScenarioResult result = RunScenario([] {
        // Polls that look for typed-ahead keys find nothing unless the
        // script says so; one that goes on polling is waiting.
        EXPECT_FALSE(KeyPressed());
        // The third poll in a row counts as waiting and brings "x". After that key a single poll
        // finds nothing, and ReadKey itself waits and brings "y".
        EXPECT_FALSE(KeyPressed());
        EXPECT_TRUE(KeyPressed());
        EXPECT_EQ(ReadKey(), 'x');
        EXPECT_FALSE(KeyPressed());
        EXPECT_EQ(ReadKey(), 'y');
    });
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
}

TEST(Keyboard, ARunOutScriptEndsTheScenarioInsteadOfHanging) {
    StartTestPlatform({.keys = {"q"}});
    ScenarioResult read = RunScenario([] {
        ReadKey();
        // The script is spent, so this read ends the scenario and the failure below it is never
        // reached.
        ReadKey();
        ADD_FAILURE() << "went on after the script ran out";
    });
    EXPECT_EQ(read.outcome, SCENARIO_KEYS_RAN_OUT);
    EXPECT_NE(read.message.find("waited for a key"), std::string::npos) << read.message;

    StartTestPlatform({});
    // An endless poll must be ended as well, though it never calls ReadKey.
    ScenarioResult poll = RunScenario([] {
        while (!KeyPressed()) {
        }
    });
    EXPECT_EQ(poll.outcome, SCENARIO_KEYS_RAN_OUT);
}

TEST(Keyboard, ResizeStepChangesTheRowsShown) {
    StartTestPlatform(
        {.keys = {ResizeTerminal(30), "k", ResizeTerminal(70), "k"}, .terminalRows = 24});
    ASSERT_TRUE(SwitchVideoMode(80, 50));
    ASSERT_EQ(screenRows, 24);
    // Row 30, counted from 0, is the first row still hidden after the resize to 30 and comes into
    // view with the resize to 70.
    screenCells[(30 * 80) * 2] = 'z';  // a row out of view
    ScenarioResult result = RunScenario([] {
        EXPECT_FALSE(TakeScreenResize());
        // A resize step is not returned as a key: the read goes on to "k", and the new size is
        // reported once by TakeScreenResize.
        EXPECT_EQ(ReadKey(), 'k');
        EXPECT_TRUE(TakeScreenResize());
        EXPECT_FALSE(TakeScreenResize());
        EXPECT_EQ(screenRows, 30);
        EXPECT_EQ(ReadKey(), 'k');
        EXPECT_TRUE(TakeScreenResize());
        EXPECT_EQ(screenRows, 50);  // never more than the mode has
    });
    EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
    // Rows that came into view are blank, not left-overs.
    EXPECT_EQ(screenCells[(30 * 80) * 2], ' ');
}

TEST(Capture, TextAndAttributesOfEveryCell) {
    StartTestPlatform({});
    ASSERT_TRUE(SwitchVideoMode(80, 25));
    // This byte is the code page 437 form of the corner; the shot's text gives it in UTF-8.
    screenCells[0] = 0xC9;  // a frame corner
    screenCells[1] = 0x1F;
    screenCells[2] = 'A';
    ScreenShot shot = CurrentShot();
    std::string text = ShotText(shot);
    EXPECT_EQ(text.substr(0, text.find('\n')), "╔A");
    // The first cell's 0x1F is not in the map and shows as "?"; the cells left at 0x07 show as
    // dots.
    std::string attributes = ShotAttributes(shot, {{0x07, '.'}});
    EXPECT_EQ(attributes.substr(0, 4), "?...");
    // Each of the 25 rows is 80 columns and a newline. Unlike the text form, the attribute form
    // keeps the blanks at the end of a row.
    EXPECT_EQ(attributes.size(), size_t(25 * 81));
}

TEST(Output, WritesAndDelaysAreRecordedInOrder) {
    StartTestPlatform({});
    WriteOutput("one\n");
    Delay(1000);
    FlushOutput();
    WriteErrorOutput("bad\n");
    EXPECT_EQ(OutputText(), "one\n");
    EXPECT_EQ(ErrorOutputText(), "bad\n");
    // Error output is kept apart: "bad" is not among the events.
    EXPECT_EQ(Events(), (std::vector<std::string>{"out one\n", "delay 1000", "flush"}));
}

}  // namespace
