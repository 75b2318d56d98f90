// The test platform: the reader's video memory and keyboard without a
// presenter, for the reader's own tests. Keys come from a script, standard
// output, delays and mode switches are recorded, and the screen can be
// captured as text and attributes.
//
// Use:
//   StartTestPlatform({.keys = {KEY_F1, KEY_ESC}});
//   ScenarioResult result = RunScenario([] { RunViewer(); });
//   EXPECT_EQ(result.outcome, SCENARIO_RETURNED) << result.message;
//   EXPECT_EQ(ShotText(CurrentShot()), "...");
//
// A script step arrives when the program waits for it: a ReadKey with no
// key buffered, or the third of three polls in a row that found nothing (a
// program that checks once or twice for typed-ahead keys is not waiting). So
// a dialog that drops typed-ahead keys before waiting still gets its key,
// and a step of several keys (TypedAhead) arrives all at once. A scenario
// ends, as a failure, when the program waits for a key after the script has
// run out (a ReadKey, or polls that go on finding nothing): the program's
// stack is unwound by an exception that only RunScenario catches, so a
// scenario cannot hang. The reader's own code never throws or catches.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/keys.h"
#include "reader/platform/platform.h"

namespace quilview {

// ---- Keys ------------------------------------------------------------------

// Inline, so that each test file has them before its own key tables are
// initialised, whatever order the files' static initialisers run in.
inline const std::string KEY_ENTER(1, host::CODE_ENTER);          // "\r"
inline const std::string KEY_ESC(1, host::CODE_ESC);              // "\x1B"
inline const std::string KEY_BACKSPACE(1, host::CODE_BACKSPACE);  // "\b"
inline const std::string KEY_SPACE = " ";
// An extended key: 0 and the scan code.
std::string ExtendedKey(uint8_t scanCode);
inline const std::string KEY_UP{'\0', char(host::SCAN_UP)};
inline const std::string KEY_DOWN{'\0', char(host::SCAN_DOWN)};
inline const std::string KEY_LEFT{'\0', char(host::SCAN_LEFT)};
inline const std::string KEY_RIGHT{'\0', char(host::SCAN_RIGHT)};
inline const std::string KEY_HOME{'\0', char(host::SCAN_HOME)};
inline const std::string KEY_END{'\0', char(host::SCAN_END)};
inline const std::string KEY_PAGE_UP{'\0', char(host::SCAN_PAGE_UP)};
inline const std::string KEY_PAGE_DOWN{'\0', char(host::SCAN_PAGE_DOWN)};
inline const std::string KEY_CTRL_LEFT{'\0', char(host::SCAN_CTRL_LEFT)};
inline const std::string KEY_CTRL_RIGHT{'\0', char(host::SCAN_CTRL_RIGHT)};
inline const std::string KEY_F1{'\0', char(host::SCAN_F1)};
inline const std::string KEY_ALT_X{'\0', char(host::SCAN_ALT_X)};

// One step of a script: keys that arrive together, or a terminal resize.
struct ScriptStep {
    std::string keys;
    int resizeRows = 0;                            // > 0: the terminal now has this many rows
    ScriptStep(const std::string& k) : keys(k) {}  // NOLINT: keys read as steps
    ScriptStep(const char* k) : keys(k) {}         // NOLINT
    ScriptStep() = default;
};
// Keys typed ahead: they all arrive in one step.
ScriptStep TypedAhead(const std::vector<std::string>& keys);
// The terminal is resized to this many rows (terminal presenter only).
ScriptStep ResizeTerminal(int rows);

// ---- Starting and running --------------------------------------------------

struct TestPlatformOptions {
    std::vector<ScriptStep> keys = {};
    // 0: a window, every mode shown in full. Otherwise a terminal of this many
    // rows (and terminalColumns columns).
    int terminalRows = 0;
    int terminalColumns = 80;
    // false: the presenter opens when the screen is first shown, as the
    // host's does, and the terminal's rows count only from then on.
    bool presenterOpen = true;
};

// Resets the video memory (80x25, blank), the keyboard and the captures,
// and installs the test platform.
void StartTestPlatform(const TestPlatformOptions& options);
void AddKeys(const std::vector<ScriptStep>& keys);
size_t StepsLeft();

enum ScenarioOutcome {
    SCENARIO_RETURNED,      // the function returned
    SCENARIO_KEYS_RAN_OUT,  // a failure: the program waited for a key after the script
};

struct ScenarioResult {
    ScenarioOutcome outcome = SCENARIO_RETURNED;
    std::string message;  // the failure, with the screen at that moment
};

[[nodiscard]] ScenarioResult RunScenario(const std::function<void()>& scenario);

// ---- Captures --------------------------------------------------------------

struct ScreenShot {
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> cells;  // columns * rows * 2 bytes
};

ScreenShot CurrentShot();
// The screen each time a script step arrived, taken just before it: what
// the user saw when pressing the key.
const std::vector<ScreenShot>& StepShots();

// One line per row, UTF-8, trailing blanks cut, each ending "\n".
std::string ShotText(const ScreenShot& shot);
// One line per row, one character per cell naming its attribute through the
// legend; attributes missing from it show as '?'. Every cell is shown.
std::string ShotAttributes(const ScreenShot& shot, const std::map<uint8_t, char>& legend);
// One row of a shot, all cells, UTF-8.
std::string ShotRow(const ScreenShot& shot, int row);
uint8_t ShotAttribute(const ScreenShot& shot, int column, int row);

// What the program wrote to standard output, in order.
const std::string& OutputText();
const std::string& ErrorOutputText();
// Output, delays, flushes and mode switches in order: "out TEXT", "flush",
// "delay 1000", "mode 80x50" (the size asked for), "end".
const std::vector<std::string>& Events();
long PresentCount();
host::DisplayKind ChosenDisplay();

}  // namespace quilview
