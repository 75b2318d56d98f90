// The game's platform operations: the PC that the game's code believes it
// runs on. Console printing with the print zones and number format of a DOS
// BASIC, the keyboard as key text, display modes, 1 MiB of conventional
// memory, I/O ports with a simulated VGA DAC, 8237 DMA controller and Sound
// Blaster, files in the game's run folder, time of day and random numbers.
//
// Texts are code page 437 bytes. Literals are written in UTF-8 in the source
// and converted by the compiler: "Tiedostot purettu!"_cp437 (host/cp437.h).
//
// Rows and columns count from 1. The text screen is 80x25; in the picture
// mode text goes on a 40x25 grid of 8x8 characters in the drawing colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/cp437.h"  // the "..."_cp437 literals
#include "host/keys.h"   // the key texts Inkey and WaitKey return (TEXT_ESC, ...)

namespace tavarix {

using namespace host::literals;

// ---- Start and end ---------------------------------------------------------

// Reads the presentation options (--display, --audio, --fullscreen, --help),
// opens the presenter and the audio, sets BLASTER when it is unset, finds the
// data folder and makes the private run folder. Returns false (after saying
// why on standard error) when the game cannot start; *exitStatus is then the
// status to end with (0 after --help).
bool StartPlatform(int argc, char** argv, int* exitStatus);
// The one way out: restores the display, finishes the WAV capture, removes
// the run folder, exits with status.
[[noreturn]] void EndProgram(int status);
// A failing file operation: restores the display, prints "ERROR: FILE" on
// standard error (for example "File not found: MENU.KUV"), exit status 1.
[[noreturn]] void FatalFileError(const char* error, const std::string& file);

// ---- Console ---------------------------------------------------------------

enum PrintEnd {
    PRINT_NEWLINE,  // the cursor goes to column 1 of the next row
    PRINT_STAY,     // the cursor stays after the text
    PRINT_ZONE      // pad to the next 14-column print zone
};

void ClearScreen();                // blanks in the current colours, cursor to 1,1
void SetColor(int foreground);     // 0..15 (text), 0..255 (picture mode)
void Locate(int row, int column);  // 0 keeps the current row or column
int CursorRow();
int CursorColumn();
void Print(std::string_view text, PrintEnd end);
void PrintNumber(double value, PrintEnd end);  // single precision value
void PrintMoney(double value, PrintEnd end);   // double precision value
// The number format: leading blank or minus, digits, one trailing blank.
std::string FormatSingle(double value);
std::string FormatDouble(double value);

// ---- Keyboard --------------------------------------------------------------

std::string Inkey();    // "" when no key waits, else the key's text
std::string WaitKey();  // blocks; no echo
void WaitForEnter();    // discards every key until Enter (13)
// Prints the prompt, then reads a line with echo in the current colour;
// Backspace edits, Enter ends it and moves to the next line.
std::string InputLine(std::string_view prompt);

// ---- Display modes ---------------------------------------------------------

enum ScreenMode {
    MODE_TEXT,     // 80x25 colour text
    MODE_PICTURE,  // 320x200, 256 colours (frame buffer at 0xA0000)
    MODE_VGA16     // 640x480, 16 colours: only ever a transient black screen
};

void SetScreenMode(ScreenMode mode);
ScreenMode CurrentScreenMode();
void RestoreDefaultPalette();  // the standard mode-13h palette
void WaitRetrace();            // one display refresh, 1/70 s
void Pause(int milliseconds);  // wall-clock pause; the screen is shown first
// The 8x8 glyphs (256 x 8 bytes, top row first, bit 7 leftmost) for text on
// the picture screen. Without a font that text is kept as cells only.
void SetPictureFont(const uint8_t* glyphs);

// ---- Memory ----------------------------------------------------------------

const uint32_t MEMORY_SIZE = 0x100000;
const uint32_t FRAME_BUFFER = 0xA0000;
const uint32_t TEXT_BUFFER = 0xB8000;

uint8_t* Memory();  // MEMORY_SIZE bytes of conventional memory
inline uint32_t PhysicalAddress(uint16_t segment, uint16_t offset) {
    return uint32_t(segment) * 16 + offset;
}
// A buffer of size bytes that does not cross a 64 KB page; returns its
// physical address (0 when none is free). Freed with FreeDmaBuffer.
uint32_t AllocateDmaBuffer(uint32_t size);
void FreeDmaBuffer(uint32_t address);

// ---- Ports -----------------------------------------------------------------

void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

// ---- Files (in the run folder; names matched without regard to case) -------

bool FileExists(const std::string& name);
// Reads count decimal numbers from a text file (a number ends at a comma, a
// blank or a line break). A missing file or too few numbers is fatal.
std::vector<double> ReadNumbers(const std::string& name, int count);
// Reads a whole file's bytes; a missing file is fatal.
std::string ReadFileBytes(const std::string& name);
// Deletes the files matching a wildcard pattern ("*.KUV"); none is no error.
void DeleteFiles(const std::string& pattern);
const std::string& RunFolder();
const std::string& DataFolder();
// Unpacks the ZIP archive of that name in the data folder into the run
// folder. A missing or unreadable archive, or an entry that is not a plain
// file name or unpacks to more than 8 MiB, ends the program with a message
// naming the archive and what is wrong.
void UnpackDataArchive(const char* archive);

// ---- Environment and programs ---------------------------------------------

std::string GetEnvironment(const char* name);
// Runs program with arguments (no shell) in the working folder and waits.
// A bare program name is looked for beside the game, then where the build
// tree puts it, then on the PATH.
// The host gives up the terminal meanwhile. Returns false when it could not
// be started.
bool RunProgram(const std::vector<std::string>& argv, const std::string& workingFolder);
// The presentation options to hand on to a child program ("--display", ...).
std::vector<std::string> DisplayArguments();

// ---- Time and chance -------------------------------------------------------

double TimerSeconds();  // seconds since midnight, advancing 18.2 times a second
int32_t ClockTicks();   // the same in whole ticks of 1/18.2 s
// Reseeds from the time of day. A reseed within the same clock tick as the
// one before leaves the generator running, so its draws go on with the
// sequence instead of repeating it.
void Randomize();
double Rnd();          // uniform in [0, 1)
double Int(double x);  // largest whole number not above x
int Dice(int sides);   // INT(RND * sides) + 1

}  // namespace tavarix
