// The test platform (see test_platform.h): hooks that take keys from a
// script and record what the reader shows and writes.
#include "reader/platform/test_platform.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "host/cp437.h"
#include "reader/platform/machine.h"

namespace quilview {

std::string ExtendedKey(uint8_t scanCode) {
    // The count constructor is needed because a "\0" literal would be read as a C string and give
    // an empty one.
    return std::string(1, '\0') + char(scanCode);
}

ScriptStep TypedAhead(const std::vector<std::string>& keys) {
    ScriptStep step;
    // The keys are joined into one text, so a single poll or wait puts them all in the keyboard
    // buffer, and ReadKey then hands them out byte by byte.
    for (const std::string& key : keys)
        step.keys += key;
    return step;
}

ScriptStep ResizeTerminal(int rows) {
    ScriptStep step;
    step.resizeRows = rows;
    return step;
}

namespace {

struct ScenarioEnd {
    std::string message;
};

TestPlatformOptions current;
std::deque<ScriptStep> script;
// Polls in a row that found nothing. A program that checks once or twice
// for typed-ahead keys is not waiting; one that goes on polling is.
int idlePolls = 0;
// How many RunScenario calls are on the stack; above 0 there is a handler for ScenarioEnd. A
// counter rather than a flag, so that the end of a nested scenario leaves the outer one marked as
// running.
int scenarioDepth = 0;
std::vector<ScreenShot> stepShots;
std::string output;
std::string errorOutput;
std::vector<std::string> events;
long presentCount = 0;
bool presenterOpen = false;

[[noreturn]] void KeysRanOut(const char* how) {
    std::string message = std::string("the key script ran out while the reader ") + how +
                          "; screen:\n" + ShotText(CurrentShot());
    if (scenarioDepth == 0) {
        std::fprintf(stderr, "test platform: outside RunScenario: %s\n", message.c_str());
        std::abort();
    }
    throw ScenarioEnd{message};
}

// Takes the next step; false when it was a resize (no key came).
bool Arrive(std::string* key) {
    // Taken before the step is looked at, so a resize step adds a shot too, still with the old row
    // count.
    stepShots.push_back(CurrentShot());
    ScriptStep step = script.front();
    script.pop_front();
    idlePolls = 0;
    // A resize wins over any keys in the same step. Only the terminal's size changes here;
    // screenRows follows when KeyPressed or ReadKey calls NoteAvailableRows after the hook
    // returns.
    if (step.resizeRows > 0) {
        current.terminalRows = step.resizeRows;
        return false;
    }
    *key = step.keys;
    return !key->empty();
}

void Open() {
    presenterOpen = true;
}

void Present() {
    ++presentCount;
}

int AvailableRows() {
    // 0 means no limit, so until the presenter opens the mode keeps all its rows.
    return presenterOpen ? current.terminalRows : 0;
}

bool CanShow(int columns, int rows) {
    // 80x25 and 80x50 pass whatever the terminal's size, since SwitchVideoMode cuts their rows to
    // fit. The larger modes need full room: 80x60 is refused in a terminal of 50 rows, 80x50 is
    // accepted in one of 20.
    if (current.terminalRows == 0 || (columns == 80 && (rows == 25 || rows == 50))) return true;
    return columns <= current.terminalColumns && rows <= current.terminalRows;
}

void ModeChanging(int columns, int rows) {
    events.push_back("mode " + std::to_string(columns) + "x" + std::to_string(rows));
}

bool PollKey(std::string* key) {
    // Two polls come back empty and the third takes a step. Arrive sets the count back to 0, so
    // the step after it again needs two empty polls, unless WaitKey takes it at once.
    if (idlePolls < 2) {
        ++idlePolls;
        return false;
    }
    // Must come before Arrive, which takes the front of the script without checking that there is
    // one.
    if (script.empty()) KeysRanOut("went on polling for keys");
    return Arrive(key);
}

bool WaitKey(std::string* key) {
    if (script.empty()) KeysRanOut("waited for a key");
    return Arrive(key);
}

void RecordDelay(int milliseconds) {
    events.push_back("delay " + std::to_string(milliseconds));
}

void Write(const char* text) {
    output += text;
    events.push_back(std::string("out ") + text);
}

void Flush() {
    events.push_back("flush");
}

void WriteError(const char* text) {
    errorOutput += text;
}

void End() {
    events.push_back("end");
}

}  // namespace

void StartTestPlatform(const TestPlatformOptions& options) {
    current = options;
    script.assign(options.keys.begin(), options.keys.end());
    idlePolls = 0;
    stepShots.clear();
    output.clear();
    errorOutput.clear();
    events.clear();
    presentCount = 0;
    presenterOpen = options.presenterOpen;
    hooks = {
        .open = Open,
        .present = Present,
        .availableRows = AvailableRows,
        .canShow = CanShow,
        .modeChanging = ModeChanging,
        .pollKey = PollKey,
        .waitKey = WaitKey,
        .delay = RecordDelay,
        .write = Write,
        .flush = Flush,
        .writeError = WriteError,
        .end = End,
        .terminalInput = nullptr,  // the script is the only source of keys
    };
    displayChoice = host::DISPLAY_AUTO;
    // The order matters: ResetMachine restores 25 rows, NoteAvailableRows asks the hooks just
    // installed and cuts them for a short open terminal (20 rows give 20, 5 give the minimum of
    // 10), and TakeScreenResize discards the resize this may have noted, so the program doesn't
    // start with a redraw request.
    ResetMachine();
    ResetKeyboard();
    NoteAvailableRows();
    TakeScreenResize();
}

void AddKeys(const std::vector<ScriptStep>& keys) {
    script.insert(script.end(), keys.begin(), keys.end());
}

size_t StepsLeft() {
    return script.size();
}

ScenarioResult RunScenario(const std::function<void()>& scenario) {
    ScenarioResult result;
    ++scenarioDepth;
    try {
        scenario();
    } catch (const ScenarioEnd& end) {
        result.outcome = SCENARIO_KEYS_RAN_OUT;
        result.message = end.message;
    }
    --scenarioDepth;
    return result;
}

ScreenShot CurrentShot() {
    ScreenShot shot;
    shot.columns = screenWidth;
    shot.rows = screenRows;
    // Copies just the visible cells, 80 * 25 * 2 = 4000 bytes at start-up, so later drawing
    // doesn't alter the shot.
    shot.cells.assign(screenCells, screenCells + screenWidth * screenRows * 2);
    return shot;
}

const std::vector<ScreenShot>& StepShots() {
    return stepShots;
}

std::string ShotRow(const ScreenShot& shot, int row) {
    std::string text;
    if (row < 0 || row >= shot.rows) return text;
    for (int x = 0; x < shot.columns; ++x) {
        text += host::Cp437GlyphUtf8(shot.cells[(row * shot.columns + x) * 2]);
    }
    return text;
}

std::string ShotText(const ScreenShot& shot) {
    std::string text;
    for (int y = 0; y < shot.rows; ++y) {
        std::string row = ShotRow(shot, y);
        // In a row of spaces only, find_last_not_of gives npos, and adding 1 wraps to 0, so the
        // whole row is erased and an empty line remains.
        row.erase(row.find_last_not_of(' ') + 1);
        text += row + "\n";
    }
    return text;
}

uint8_t ShotAttribute(const ScreenShot& shot, int column, int row) {
    // Outside the shot the result is 0, which a cell inside it can also hold.
    if (column < 0 || column >= shot.columns || row < 0 || row >= shot.rows) return 0;
    return shot.cells[(row * shot.columns + column) * 2 + 1];
}

std::string ShotAttributes(const ScreenShot& shot, const std::map<uint8_t, char>& legend) {
    std::string text;
    for (int y = 0; y < shot.rows; ++y) {
        for (int x = 0; x < shot.columns; ++x) {
            auto found = legend.find(ShotAttribute(shot, x, y));
            text += found == legend.end() ? '?' : found->second;
        }
        text += "\n";
    }
    return text;
}

const std::string& OutputText() {
    return output;
}

const std::string& ErrorOutputText() {
    return errorOutput;
}

const std::vector<std::string>& Events() {
    return events;
}

long PresentCount() {
    return presentCount;
}

host::DisplayKind ChosenDisplay() {
    return displayChoice;
}

}  // namespace quilview
