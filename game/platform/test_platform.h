// The test platform: the emulated PC without a presenter, for the game's own
// tests. Keys come from a script, the clock is frozen, time passes only
// when the game waits (a refresh 1/70 s, a pause its length, an empty poll
// 5 ms, or 25 ms after ten empty polls in a row), and everything the game
// shows or plays is captured.
//
// Use:
//   TestPlatformOptions options;
//   options.folder = temporaryFolder;       // data and run folder
//   options.keys = {"1", KEY_ENTER};
//   StartTestPlatform(options);
//   ScenarioResult result = RunScenario([] { MainMenu(); });
//   EXPECT_EQ(result.outcome, SCENARIO_STOPPED) << result.message;
//   EXPECT_EQ(ScreenText(), "...");
//
// A scenario ends when its function returns, when the game ends the program
// (EndProgram, FatalFileError: the status and message are recorded, the test
// process goes on), when the game reads KEY_STOP from the script, or, as a
// failure, when the game waits for a key after the script has run out.
// It ends by unwinding the game's stack with an exception that only
// RunScenario catches, so the game's destructors run and the sanitizers see
// no leaks; the game's own code never throws or catches. Every operation
// that waits is bounded, so a scenario cannot hang. Outside RunScenario such
// an end aborts the test program with a message saying why.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/platform/platform.h"
#include "host/keys.h"

namespace tavarix {

// ---- Keys ------------------------------------------------------------------

// Inline, so that each test file has them before its own key tables are
// initialised, whatever order the files' static initialisers run in.
inline const std::string KEY_ENTER(1, host::CODE_ENTER);          // "\r"
inline const std::string KEY_ESC(1, host::CODE_ESC);              // "\x1B"
inline const std::string KEY_BACKSPACE(1, host::CODE_BACKSPACE);  // "\b"
inline const std::string KEY_TAB(1, host::CODE_TAB);              // "\t"
// In a script: ends the scenario (SCENARIO_STOPPED) when the game reads it.
// Script markers begin with two NULs, which no key text does.
inline const std::string KEY_STOP("\0\0stop", 6);
// An extended key: NUL and the scan code ("H" up, "P" down, "K" left, ...).
std::string ExtendedKey(char scanCode);
// In a script: the next key comes only after this much time has passed;
// polls meanwhile find no key and a waiting read lets the time pass.
std::string KeyDelay(int milliseconds);
// One key per character of a UTF-8 text (as CP437 bytes).
std::vector<std::string> TypeKeys(const char* utf8);

// ---- Starting and running --------------------------------------------------

struct TestPlatformOptions {
    std::string folder;  // the data and run folder (the test's own temporary folder)
    std::vector<std::string> keys;
    double clockSeconds = 43200;  // the frozen time of day
    // Environment seen by GetEnvironment; BLASTER as the program sets it.
    std::map<std::string, std::string> environment = {{"BLASTER", "A220 I5 D1 H5 P330 T6"}};
    const uint8_t* font8x8 = nullptr;  // glyphs for text on the picture screen
    // Called by RunProgram with its arguments; its result is RunProgram's.
    // Unset: the run is only recorded and RunProgram returns true.
    std::function<bool(const std::vector<std::string>&, const std::string&)> runProgram;
    // Called when the script runs out while the game waits for a key (for
    // example with ADD_FAILURE); the scenario then ends either way.
    std::function<void(const std::string&)> onFailure;
    // Called at every display refresh the game waits for.
    std::function<void()> onRetrace;
    // The DSP version the sound card reports.
    uint8_t dspMajor = 4;
    uint8_t dspMinor = 5;
};

// Resets the whole emulated PC (memory, screen in text mode, DAC, DMA, card,
// generator, captures) and installs the test platform.
void StartTestPlatform(const TestPlatformOptions& options);
// Sets the frozen time of day.
void SetClockSeconds(double seconds);
// Adds keys at the end of the script.
void AddKeys(const std::vector<std::string>& keys);

enum ScenarioOutcome {
    SCENARIO_RETURNED,      // the function returned
    SCENARIO_ENDED,         // EndProgram or FatalFileError
    SCENARIO_STOPPED,       // KEY_STOP was read
    SCENARIO_KEYS_RAN_OUT,  // a failure: the game waited for a key after the script
};

struct ScenarioResult {
    ScenarioOutcome outcome = SCENARIO_RETURNED;
    int status = 0;       // SCENARIO_ENDED: the exit status
    std::string message;  // the error text (FatalFileError) or the failure
};

[[nodiscard]] ScenarioResult RunScenario(const std::function<void()>& scenario);
// Keys of the script not yet read.
size_t KeysLeft();

// ---- Captures --------------------------------------------------------------

// The text screen: 25 rows of UTF-8, trailing blanks cut, each ending "\n".
std::string ScreenText();
std::string ScreenRow(int row);  // one row, all 80 cells, UTF-8
uint8_t ScreenCharacter(int row, int column);
uint8_t ScreenAttribute(int row, int column);

// Text printed on the picture screen since it was last cleared: 25 rows of
// 40 cells, as ScreenText (cells never printed are blanks).
std::string PictureText();
struct PictureTextCell {
    uint8_t character;  // 0: never printed
    uint8_t color;
};
PictureTextCell PictureCellAt(int row, int column);

const uint8_t* FramePixels();    // 320 x 200 bytes at 0xA0000
std::vector<uint8_t> Palette();  // the DAC's 256 x 3 components
long RetraceCount();             // display refreshes waited for
std::vector<int> Pauses();       // the lengths of Pause calls, in order
long PresentCount();             // times the display was presented (changed)
double EmulatedSeconds();        // time passed since StartTestPlatform

struct PortAccess {
    uint16_t port;
    uint8_t value;
    bool write;
    bool operator==(const PortAccess&) const = default;
};
const std::vector<PortAccess>& PortLog();  // every PortOut and PortIn in order
std::vector<PortAccess> PortWrites();      // the writes only
void ClearPortLog();

// The bytes the card played, in order (a muted byte as 128).
const std::string& PlayedSamples();
struct CardBlock {
    uint32_t address;  // physical address of the first byte
    int bytes;         // count + 1
    double rate;       // samples per second
    bool highSpeed;
    int played;     // bytes played so far
    bool cut;       // ended by a new start or a reset
    bool finished;  // played to its end
};
const std::vector<CardBlock>& CardBlocks();
// Lets emulated time pass (the card plays on).
void AdvanceTime(double seconds);

struct ProgramRun {
    std::vector<std::string> argv;
    std::string workingFolder;
};
const std::vector<ProgramRun>& ProgramRuns();

}  // namespace tavarix
