// The keyboard as DOS key text: one CP437 byte for an ordinary key, or NUL
// and the scan code for an extended key.
//
// Keys that arrive while the program pauses go to a type-ahead buffer of
// BUFFER_LIMIT keys (the size of the BIOS buffer) and are read first.
// Polling with nothing waiting lets a few milliseconds pass (5, and 25 once
// the keyboard has been idle for IDLE_POLLS polls), so a program that polls
// in a loop costs almost no processor time. A key ends the wait at once, so
// the longer wait adds no delay to typing.
#include <deque>

#include "game/platform/machine.h"

namespace tavarix {

namespace {

const size_t BUFFER_LIMIT = 15;
const int POLL_WAIT_MS = 5;
const int IDLE_POLL_WAIT_MS = 25;
const int IDLE_POLLS = 10;

std::deque<std::string> typeAhead;
int emptyPolls = 0;

std::string NextKey(int timeoutMs) {
    if (!typeAhead.empty()) {
        std::string key = typeAhead.front();
        typeAhead.pop_front();
        return key;
    }
    PresentIfChanged();
    std::string key;
    if (!hooks.readKey(timeoutMs, &key)) return "";
    return key;
}

}  // namespace

void ResetKeyboard() {
    typeAhead.clear();
    emptyPolls = 0;
}

void BufferKey(const std::string& key) {
    if (typeAhead.size() < BUFFER_LIMIT) typeAhead.push_back(key);
}

std::string Inkey() {
    std::string key = NextKey(emptyPolls < IDLE_POLLS ? POLL_WAIT_MS : IDLE_POLL_WAIT_MS);
    emptyPolls = key.empty() ? emptyPolls + 1 : 0;
    return key;
}

std::string WaitKey() {
    std::string key;
    while (key.empty())
        key = NextKey(-1);
    return key;
}

void WaitForEnter() {
    while (WaitKey() != host::TEXT_ENTER) {
    }
}

std::string InputLine(std::string_view prompt) {
    Print(prompt, PRINT_STAY);
    std::string line;
    showCursor = true;
    for (;;) {
        std::string key = WaitKey();
        if (key.size() != 1) continue;  // extended keys are not typed
        char c = key[0];
        if (c == host::CODE_ENTER) break;
        if (c == host::CODE_BACKSPACE) {
            if (!line.empty()) {
                line.pop_back();
                EraseLastCharacter();
            }
            continue;
        }
        if (uint8_t(c) < 32) continue;  // other control keys are not typed
        line += c;
        Print(key, PRINT_STAY);
    }
    showCursor = false;
    Print("", PRINT_NEWLINE);
    return line;
}

}  // namespace tavarix
