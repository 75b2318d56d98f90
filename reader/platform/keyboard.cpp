// The keyboard buffer, the delay and standard output.
//
// The BIOS keyboard buffer held one entry per key; reading it gave the
// character, or 0 and then the scan code for an extended key. Here the host
// delivers whole key texts ("\x1B", or "\0" and the scan code), which are
// kept as bytes and handed out one at a time.
#include <string>

#include "reader/platform/machine.h"
#include "reader/platform/platform.h"

namespace quilview {

ReaderHooks hooks = {};
host::DisplayKind displayChoice = host::DISPLAY_AUTO;

namespace {

std::string buffered;  // bytes of keys read from the host, not yet handed out
MouseInput lastMouse = {0, 0, 0};

void ShowScreen() {
    if (hooks.open) hooks.open();
    NoteAvailableRows();
    if (hooks.present) hooks.present();
}

}  // namespace

void ResetKeyboard() {
    buffered.clear();
}

MouseInput LastMouseInput() {
    return lastMouse;
}

bool KeyPressed() {
    if (!buffered.empty()) return true;
    ShowScreen();
    std::string key;
    if (hooks.pollKey && hooks.pollKey(&key)) buffered += key;
    NoteAvailableRows();
    return !buffered.empty();
}

void DropTypedKeys() {
    buffered.clear();
    std::string key;
    while (hooks.pollKey && hooks.pollKey(&key)) {
    }
}

uint8_t ReadKey() {
    while (buffered.empty()) {
        ShowScreen();
        std::string key;
        if (hooks.waitKey && hooks.waitKey(&key)) buffered += key;
        NoteAvailableRows();
    }
    // A mouse key is handed out as 0 and SCAN_MOUSE; its event and cell are
    // kept for LastMouseInput, so whoever reads the key, the next reader of
    // the mouse finds the right one.
    if (buffered.size() >= host::MOUSE_KEY_LENGTH && buffered[0] == '\0' &&
        uint8_t(buffered[1]) == host::SCAN_MOUSE) {
        lastMouse = {uint8_t(buffered[2]), uint8_t(buffered[3]), uint8_t(buffered[4])};
        buffered.erase(2, 3);
    }
    uint8_t byte = uint8_t(buffered[0]);
    buffered.erase(0, 1);
    return byte;
}

void RepaintDisplay() {
    host::RepaintScreen();  // nothing while the host is not open
}

void Delay(int milliseconds) {
    if (hooks.delay) hooks.delay(milliseconds);
}

void WriteOutput(const char* text) {
    if (hooks.write) hooks.write(text);
}

void FlushOutput() {
    if (hooks.flush) hooks.flush();
}

void WriteErrorOutput(const char* text) {
    if (hooks.writeError) hooks.writeError(text);
}

void SetDisplayChoice(host::DisplayKind display) {
    displayChoice = display;
}

void TakeTerminalAsInput() {
    if (hooks.terminalInput) hooks.terminalInput();
}

void EndPlatform() {
    if (hooks.end) hooks.end();
}

}  // namespace quilview
