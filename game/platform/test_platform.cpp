// The test platform (see test_platform.h): hooks that take keys from a
// script, let emulated time pass only when the game waits, and capture what
// the game shows and plays.
#include "game/platform/test_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "game/platform/machine.h"
#include "host/cp437.h"

namespace tavarix {

namespace {

// The length is given because the text starts with NUL bytes, and a plain literal would end at the
// first one. A delay of 250 ms is this marker followed by "250".
const std::string DELAY_MARKER = std::string("\0\0wait", 6);
// Empty polls after the script has run out before the scenario ends: 50
// seconds of emulated polling, far more than any screen waits on its own.
const long EMPTY_POLL_LIMIT = 10000;

// Thrown to unwind the game's own calls back to RunScenario. It does not derive from
// std::exception, so a handler for that type does not stop it.
struct ScenarioEnd {
    ScenarioOutcome outcome;
    int status;
    std::string message;
};

TestPlatformOptions current;
std::deque<std::string> script;
double emulatedSeconds = 0;
// The emulated time at which the delay at the head of the script ends; negative while no delay has
// begun.
double delayUntil = -1;
long emptyPolls = 0;
int scenarioDepth = 0;

long presentCount = 0;
std::vector<int> pauses;
std::vector<PortAccess> portLog;
std::string playedSamples;
std::vector<CardBlock> cardBlocks;
std::vector<ProgramRun> programRuns;

// Outside RunScenario nothing would catch the exception, so the message is printed and the process
// aborts.
[[noreturn]] void EndScenario(ScenarioOutcome outcome, int status, const std::string& message) {
    if (scenarioDepth == 0) {
        std::fprintf(stderr, "test platform: outside RunScenario: %s\n", message.c_str());
        std::abort();
    }
    throw ScenarioEnd{outcome, status, message};
}

// The message carries the screen of the current mode, to show where the game was waiting.
// onFailure hears of it before the exception unwinds the scenario.
[[noreturn]] void KeysRanOut() {
    std::string message = "the key script ran out while the game waited for a key; screen:\n" +
                          (CurrentScreenMode() == MODE_PICTURE ? PictureText() : ScreenText());
    if (current.onFailure) current.onFailure(message);
    EndScenario(SCENARIO_KEYS_RAN_OUT, 0, message);
}

// The clock moves before the card catches up, so the samples due in the interval are played now:
// 0.1 s at 10000 samples per second asks for 1000 bytes.
void Advance(double seconds) {
    if (seconds > 0) emulatedSeconds += seconds;
    CatchUpCard();
}

bool IsDelay(const std::string& key) {
    return key.compare(0, DELAY_MARKER.size(), DELAY_MARKER) == 0;
}

void TestPresent() {
    presentCount++;
}

// Serves the head of the script: a key is delivered, a delay uses up emulated time, and a stop key
// ends the scenario. The loop goes round again when a delay has run out, to look at the entry
// behind it.
bool TestReadKey(int timeoutMs, std::string* key) {
    for (;;) {
        if (script.empty()) {
            if (timeoutMs < 0) KeysRanOut();
            Advance(timeoutMs / 1000.0);
            // Polls with a timeout of 0 move no time but still count, so a game that spins on the
            // keyboard also comes to an end. A delivered key sets the count back to 0.
            if (++emptyPolls > EMPTY_POLL_LIMIT) KeysRanOut();
            return false;
        }
        const std::string& next = script.front();
        if (IsDelay(next)) {
            // A delay starts when a read first meets it, not when it was queued. With a delay of
            // 100 ms and polls of 30 ms, four polls return false after 30, 30, 30 and 10 ms, and
            // the fifth delivers the next key.
            if (delayUntil < 0)
                delayUntil =
                    emulatedSeconds + std::atoi(next.c_str() + DELAY_MARKER.size()) / 1000.0;
            double left = delayUntil - emulatedSeconds;
            // The tolerance absorbs rounding in the sums of fractional seconds, which could
            // otherwise leave a tiny rest and cost one more empty poll.
            if (left <= 1e-9) {
                script.pop_front();
                delayUntil = -1;
                continue;
            }
            if (timeoutMs < 0) {
                Advance(left);
                continue;
            }
            Advance(std::min(left, timeoutMs / 1000.0));
            return false;
        }
        if (next == KEY_STOP) {
            // Removed before the throw, so a later RunScenario goes on with the keys behind it.
            script.pop_front();
            EndScenario(SCENARIO_STOPPED, 0, "");
        }
        *key = next;
        // next refers to the front of the queue, so the key has to be copied out before this
        // removes it.
        script.pop_front();
        emptyPolls = 0;
        return true;
    }
}

void TestSleep(double seconds) {
    Advance(seconds);
}

double TestMonotonic() {
    return emulatedSeconds;
}

// The time of day stands still while emulated time passes; SetClockSeconds moves it.
double TestTimeOfDay() {
    return current.clockSeconds;
}

std::string TestEnvironment(const char* name) {
    auto it = current.environment.find(name);
    return it == current.environment.end() ? "" : it->second;
}

// The run is recorded before the callback, so it stays in the list even if the callback throws.
// Without a callback the program counts as started.
bool TestRunProgram(const std::vector<std::string>& argv, const std::string& workingFolder) {
    programRuns.push_back({argv, workingFolder});
    return current.runProgram ? current.runProgram(argv, workingFolder) : true;
}

std::vector<std::string> TestDisplayArguments() {
    return {"--display", "terminal"};
}

// Drops one closing newline, such as the one FatalFileError adds, so that the result holds the
// bare message.
[[noreturn]] void TestEnd(int status, const std::string& message) {
    std::string text = message;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    EndScenario(SCENARIO_ENDED, status, text);
}

void NoLock() {}

void TestPortAccess(uint16_t port, uint8_t value, bool write) {
    portLog.push_back({port, value, write});
}

void TestPlayedByte(uint8_t byte) {
    playedSamples += char(byte);
    if (!cardBlocks.empty()) cardBlocks.back().played++;
}

void TestStartedBlock(uint32_t address, int bytes, double rate, bool highSpeed) {
    cardBlocks.push_back({address, bytes, rate, highSpeed, 0, false, false});
}

// While a block still plays, cut and finished are both false; here exactly one becomes true. The
// byte count passed in is ignored because TestPlayedByte keeps its own.
void TestEndedBlock(int, bool cut) {
    if (cardBlocks.empty()) return;
    cardBlocks.back().cut = cut;
    cardBlocks.back().finished = !cut;
}

void TestRetrace() {
    if (current.onRetrace) current.onRetrace();
}

void TestPause(int milliseconds) {
    pauses.push_back(milliseconds);
}

std::string GridText(int rows, int columns, uint8_t (*at)(int, int)) {
    std::string text;
    for (int row = 1; row <= rows; row++) {
        std::string line;
        for (int column = 1; column <= columns; column++)
            line += char(at(row, column));
        // On a blank line nothing is found and npos + 1 wraps to 0, so the whole line goes and
        // only its newline remains.
        line.erase(line.find_last_not_of(' ') + 1);
        text += host::Cp437ToUtf8(line) + "\n";
    }
    return text;
}

// Cells holding 0 read as blanks, so GridText can trim them at the end of a row.
uint8_t PictureCharacter(int row, int column) {
    uint8_t c = PictureCellAt(row, column).character;
    return c == 0 ? ' ' : c;
}

}  // namespace

std::string ExtendedKey(char scanCode) {
    return std::string(1, '\0') + scanCode;
}

std::string KeyDelay(int milliseconds) {
    return DELAY_MARKER + std::to_string(milliseconds);
}

// Converts before splitting, so a letter that takes two bytes in UTF-8, such as "ä", becomes one
// key.
std::vector<std::string> TypeKeys(const char* utf8) {
    std::vector<std::string> keys;
    for (char c : host::Utf8ToCp437(utf8))
        keys.push_back(std::string(1, c));
    return keys;
}

// The options and the emulated clock are set before the hooks that read them, and the hooks before
// the card and machine calls, which ask for the time.
void StartTestPlatform(const TestPlatformOptions& options) {
    current = options;
    script.assign(options.keys.begin(), options.keys.end());
    emulatedSeconds = 0;
    delayUntil = -1;
    emptyPolls = 0;
    presentCount = 0;
    pauses.clear();
    portLog.clear();
    playedSamples.clear();
    cardBlocks.clear();
    programRuns.clear();
    hooks = {
        .present = TestPresent,
        .readKey = TestReadKey,
        .sleepSeconds = TestSleep,
        .monotonicSeconds = TestMonotonic,
        .timeOfDaySeconds = TestTimeOfDay,
        .environment = TestEnvironment,
        .runProgram = TestRunProgram,
        .displayArguments = TestDisplayArguments,
        .end = TestEnd,
        .lockAudio = NoLock,
        .unlockAudio = NoLock,
        .portAccess = TestPortAccess,
    };
    testPlayedByte = TestPlayedByte;
    testStartedBlock = TestStartedBlock;
    testEndedBlock = TestEndedBlock;
    retraceObserver = TestRetrace;
    pauseObserver = TestPause;
    runFolder = options.folder;
    dataFolder = options.folder;
    SetPictureFont(options.font8x8);
    SetCardClockDriven(true);
    ResetMachine();
    // Has to follow ResetMachine, which would put the default version back.
    SetCardVersion(options.dspMajor, options.dspMinor);
    // The reset itself is not the game's doing.
    portLog.clear();
}

void SetClockSeconds(double seconds) {
    current.clockSeconds = seconds;
}

void AddKeys(const std::vector<std::string>& keys) {
    script.insert(script.end(), keys.begin(), keys.end());
}

// Delays are left out of the count, but a stop key still waiting is included.
size_t KeysLeft() {
    return size_t(std::count_if(script.begin(), script.end(),
                                [](const std::string& k) { return !IsDelay(k); }));
}

// A scenario that returns by itself leaves the result at its defaults. Exceptions other than
// ScenarioEnd pass on to the caller, and in nested runs the innermost one takes the end.
ScenarioResult RunScenario(const std::function<void()>& scenario) {
    // Counts nesting even when something else unwinds the scenario.
    struct Depth {
        Depth() { scenarioDepth++; }
        ~Depth() { scenarioDepth--; }
    } depth;
    ScenarioResult result;
    try {
        scenario();
    } catch (const ScenarioEnd& end) {
        result.outcome = end.outcome;
        result.status = end.status;
        result.message = end.message;
    }
    return result;
}

std::string ScreenText() {
    return GridText(TEXT_ROWS, TEXT_COLUMNS, ScreenCharacter);
}

// Unlike ScreenText, this keeps the blanks at the end of the row.
std::string ScreenRow(int row) {
    std::string line;
    for (int column = 1; column <= TEXT_COLUMNS; column++)
        line += char(ScreenCharacter(row, column));
    return host::Cp437ToUtf8(line);
}

// Each cell is two bytes, the character and then its attribute, and rows and columns count from 1.
// With 80 columns, row 2 column 3 lies at (80 + 2) * 2 = 164 from the start of the buffer.
uint8_t ScreenCharacter(int row, int column) {
    return Memory()[TEXT_BUFFER + ((row - 1) * TEXT_COLUMNS + column - 1) * 2];
}

uint8_t ScreenAttribute(int row, int column) {
    return Memory()[TEXT_BUFFER + ((row - 1) * TEXT_COLUMNS + column - 1) * 2 + 1];
}

std::string PictureText() {
    return GridText(PICTURE_ROWS, PICTURE_COLUMNS, PictureCharacter);
}

PictureTextCell PictureCellAt(int row, int column) {
    const PictureCell& cell = pictureText[row - 1][column - 1];
    return {cell.character, cell.color};
}

// Points into live memory, so later drawing shows through it; Palette returns a copy instead.
const uint8_t* FramePixels() {
    return Memory() + FRAME_BUFFER;
}

std::vector<uint8_t> Palette() {
    return std::vector<uint8_t>(DacPalette(), DacPalette() + 256 * 3);
}

long RetraceCount() {
    return retraceCount;
}

std::vector<int> Pauses() {
    return pauses;
}

long PresentCount() {
    return presentCount;
}

double EmulatedSeconds() {
    return emulatedSeconds;
}

// The reference follows the live log: later port accesses add to it, and ClearPortLog empties it.
const std::vector<PortAccess>& PortLog() {
    return portLog;
}

std::vector<PortAccess> PortWrites() {
    std::vector<PortAccess> writes;
    for (const PortAccess& a : portLog)
        if (a.write) writes.push_back(a);
    return writes;
}

void ClearPortLog() {
    portLog.clear();
}

const std::string& PlayedSamples() {
    return playedSamples;
}

const std::vector<CardBlock>& CardBlocks() {
    return cardBlocks;
}

void AdvanceTime(double seconds) {
    Advance(seconds);
}

const std::vector<ProgramRun>& ProgramRuns() {
    return programRuns;
}

}  // namespace tavarix
