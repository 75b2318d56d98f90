// The reader's platform in a browser page (the emscripten build): the
// screen shown by host/web's presenter, keys and mouse from the page, the
// page's clock. Standard output goes to the page's console (the banner and
// the farewell lines a terminal would show); waits return to the browser's
// event loop through the host's key reads. The page is never given back:
// the game's help runs the reader on the game's canvas and goes on there.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "host/options.h"
#include "reader/platform/machine.h"
#include "reader/platform/platform.h"

namespace quilview {

using namespace host;

namespace {

const int POLL_MS = 10;
const int WAIT_MS = 50;
const int FONT_HEIGHT_25_ROWS = 16;
const int FONT_HEIGHT_SMALL = 8;  // 43 rows and more: the 8x8 font

bool opened = false;

void Open() {
    if (opened) return;
    HostOptions options;
    options.title = "Quilview";
    options.minimumRows = MIN_SCREEN_ROWS;
    options.mouse = true;
    std::string error;
    opened = OpenHost(options, &error);
    if (!opened) std::fprintf(stderr, "quilview: %s\n", error.c_str());
}

void Present() {
    Frame frame;
    frame.kind = FRAME_TEXT;
    frame.columns = screenWidth;
    frame.rows = screenRows;
    frame.fontHeight = screenRows > 25 ? FONT_HEIGHT_SMALL : FONT_HEIGHT_25_ROWS;
    frame.cells = screenCells;
    PresentFrame(frame);
}

int AvailableRows() {
    return 0;
}

bool CanShow(int, int) {
    Open();
    return true;
}

void ModeChanging(int, int) {}

bool PollKey(std::string* key) {
    return ReadHostKey(POLL_MS, key);
}

bool WaitKey(std::string* key) {
    return ReadHostKey(WAIT_MS, key);
}

// Keys that come meanwhile stay in the page's queue for the reads after.
void Sleep(int milliseconds) {
    if (milliseconds > 0) emscripten_sleep(unsigned(milliseconds));
}

void Write(const char* text) {
    std::fputs(text, stdout);
}

void Flush() {
    std::fflush(stdout);
}

void WriteError(const char* text) {
    std::fflush(stdout);
    std::fputs(PrintableText(text, true).c_str(), stderr);
}

void End() {
    std::fflush(stdout);
}

}  // namespace

// A page's keys come from the page, whatever gave the document.
bool PrepareTerminalInput() {
    return true;
}

void UseHostPlatform() {
    hooks = {
        .open = Open,
        .present = Present,
        .availableRows = AvailableRows,
        .canShow = CanShow,
        .modeChanging = ModeChanging,
        .pollKey = PollKey,
        .waitKey = WaitKey,
        .delay = Sleep,
        .write = Write,
        .flush = Flush,
        .writeError = WriteError,
        .end = End,
        .terminalInput = nullptr,
    };
    ResetMachine();
    ResetKeyboard();
}

}  // namespace quilview
