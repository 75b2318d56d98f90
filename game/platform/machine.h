// Private to game/platform: the state of the emulated PC that the platform's
// files share, and the hooks through which it meets the outside world.
//
// Two sets of hooks exist: the real one (host_platform.cpp: presenter, host
// keys, wall clock, exit) and the test one (test_platform.cpp: scripted keys,
// emulated time, captures). Everything else in the folder is plain emulated
// hardware that does not know which set runs it.
//
// The audio rule. The audio thread (the device callback, RenderCard) and the
// game share the card, the DMA controller and the bytes of the block being
// played. Every port access takes the audio lock (ports.cpp), and so does
// the callback; but the game writes emulated memory (Memory(), the sample
// buffers included) without it. That is safe only because the audio side
// reads no memory but the playing block, through DmaFetch, and the driver
// never writes bytes the card may still fetch: a sound fills a buffer of its
// own while the one before may still be playing (wave.cpp frees that one
// only once the new block has started and cut it), and waits each block
// out (WaitOutputBlockDone) before it rewrites the buffer for the next.
// Code that writes a buffer the card is playing must take the lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/platform/platform.h"

namespace host {
struct Frame;
}

namespace tavarix {

struct PlatformHooks {
    // Shows the current display (real: PresentFrame; test: counted).
    void (*present)();
    // The next key: waits up to timeoutMs (negative: until one comes). The
    // test hooks end the scenario when a waiting read finds the script empty.
    bool (*readKey)(int timeoutMs, std::string* key);
    // Lets time pass: a pause, or the rest of a display refresh.
    void (*sleepSeconds)(double seconds);
    // A clock that only moves forward (seconds) and the time of day.
    double (*monotonicSeconds)();
    double (*timeOfDaySeconds)();
    std::string (*environment)(const char* name);
    bool (*runProgram)(const std::vector<std::string>& argv, const std::string& workingFolder);
    std::vector<std::string> (*displayArguments)();
    // Ends the program (real: restores the display, then writes message, if
    // any, to standard error and exits; test: records it and unwinds). Never
    // returns; a function pointer cannot say so in standard C++.
    void (*end)(int status, const std::string& message);
    // Guard for state the audio thread shares (card, DMA controller, memory).
    void (*lockAudio)();
    void (*unlockAudio)();
    // Each port access, for the test capture; may be null.
    void (*portAccess)(uint16_t port, uint8_t value, bool write);
};

extern PlatformHooks hooks;

// Puts every part of the emulated PC in its power-on state, in text mode.
void ResetMachine();
// The hooks' plain parts, shared by both platforms.
double SteadySeconds();
double LocalTimeOfDay();
std::string RealEnvironment(const char* name);
extern std::string runFolder;
extern std::string dataFolder;

// ---- Console and display (console.cpp, display.cpp) ----------------------

const int TEXT_COLUMNS = 80;
const int TEXT_ROWS = 25;
const int PICTURE_COLUMNS = 40;
const int PICTURE_ROWS = 25;
const int FRAME_WIDTH = 320;  // picture mode pixels
const int FRAME_HEIGHT = 200;
const int GLYPH_SIZE = 8;  // picture mode glyphs: 8x8 pixels
const uint8_t DEFAULT_TEXT_COLOR = 7;
const uint8_t DEFAULT_PICTURE_COLOR = 15;

struct PictureCell {
    uint8_t character;
    uint8_t color;
};

extern ScreenMode screenMode;
extern PictureCell pictureText[PICTURE_ROWS][PICTURE_COLUMNS];
extern bool showCursor;  // the text cursor is shown while a line is typed

// The console's own reset for a mode change: clears its screen, colour and
// cursor.
void ResetConsole();
// Presents the display if it changed since it was last shown.
void PresentIfChanged();
// Forgets what was last shown, so the next present draws again.
void ForgetPresented();
const uint8_t* PictureFont();
// The frame the host shows for the current display.
host::Frame CurrentFrame();
// Display refreshes waited for, and observers the test platform sets.
extern long retraceCount;
extern void (*retraceObserver)();
extern void (*pauseObserver)(int milliseconds);
// Echo of a typed line: moves one character back and blanks it.
void EraseLastCharacter();
uint8_t* DacPalette();  // 256 x 3 six-bit components

// ---- Keyboard (keyboard.cpp) -----------------------------------------------

void ResetKeyboard();
// Keys that arrived while the program paused, kept for the next read.
void BufferKey(const std::string& key);

// ---- Ports and devices (ports.cpp, dma.cpp, sound_card.cpp) ----------------

void ResetPorts();
void ResetDma();
void DmaOut(uint16_t port, uint8_t value);
uint8_t DmaIn(uint16_t port);
// Hands the device on channel the next byte of its transfer; false when the
// channel is masked, runs the wrong way or has reached its terminal count.
bool DmaFetch(int channel, uint8_t* byte);
// The physical address the channel will hand out next.
uint32_t DmaAddress(int channel);

const uint16_t CARD_BASE = 0x220;
const int CARD_DMA_CHANNEL = 1;
void ResetCard();  // the card of a machine just switched on (DSP 4.05)
// The DSP version the card reports until the next ResetCard.
void SetCardVersion(uint8_t major, uint8_t minor);
bool CardPort(uint16_t port);  // whether the card answers at this port
void CardOut(uint16_t port, uint8_t value);
uint8_t CardIn(uint16_t port);

// How the card's time passes. Clock-driven: the card plays what the
// monotonic clock says has passed, whenever the program touches it. Device:
// the audio callback pulls the samples and so sets the pace.
void SetCardClockDriven(bool clockDriven);
void CatchUpCard();  // clock-driven: play up to now
// How long the block playing has still to play, in seconds; 0 when none
// plays (or it is halted).
double CardSecondsLeft();
// Fills frames device samples at deviceRate from the card (audio thread).
void RenderCard(float* out, int frames, int deviceRate);

// Where the bytes the card plays go (audio.cpp): the WAV file, the test
// capture. A muted byte arrives as silence.
const uint8_t SILENCE = 128;  // the middle of 8-bit unsigned PCM
void CardPlayedByte(uint8_t byte);
void CardStartedBlock(uint32_t address, int bytes, double rate, bool highSpeed);
void CardEndedBlock(int played, bool cut);
extern void (*testPlayedByte)(uint8_t byte);
extern void (*testStartedBlock)(uint32_t address, int bytes, double rate, bool highSpeed);
extern void (*testEndedBlock)(int played, bool cut);

// The WAV capture (audio.cpp), at the audio device's rate.
const uint32_t CAPTURE_RATE = 44100;
bool OpenWaveCapture(const std::string& path, std::string* error);
void FinishWaveCapture();

// ---- Memory, clock, files ---------------------------------------------------

void ResetMemory();
void ResetClock();

// The numbers of a text file (see files.cpp): up to count of them;
// *complete is false when the text ran out first, *wellFormed false when a
// field is not a number (the numbers before it are returned).
std::vector<double> ParseNumbers(const std::string& text, int count, bool* complete,
                                 bool* wellFormed);

}  // namespace tavarix
