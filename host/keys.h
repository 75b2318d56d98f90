// Host key events -> DOS key text: the one key table of the project.
//
// DOS key text is what a DOS program read from the BIOS keyboard buffer: one
// byte for an ordinary key (its CP437 character, or a control code such as
// 13 for Enter, 8 for Backspace, 27 for Esc), or two bytes, 0 and the scan
// code, for an extended key. Both presenters reduce their events to a
// HostKey plus modifiers (or to typed text) and come here, so the scan codes
// live in one place: the terminal's byte decoder is host/terminal/decoder.h,
// the window's key mapping host/window/window_keys.h. Everything in this file is a pure function.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum HostKey {
    HOST_KEY_NONE,
    HOST_KEY_UP,
    HOST_KEY_DOWN,
    HOST_KEY_LEFT,
    HOST_KEY_RIGHT,
    HOST_KEY_HOME,
    HOST_KEY_END,
    HOST_KEY_PAGE_UP,
    HOST_KEY_PAGE_DOWN,
    HOST_KEY_INSERT,
    HOST_KEY_DELETE,
    HOST_KEY_F1,
    HOST_KEY_F2,
    HOST_KEY_F3,
    HOST_KEY_F4,
    HOST_KEY_F5,
    HOST_KEY_F6,
    HOST_KEY_F7,
    HOST_KEY_F8,
    HOST_KEY_F9,
    HOST_KEY_F10,
    HOST_KEY_F11,
    HOST_KEY_F12,
    HOST_KEY_ENTER,
    HOST_KEY_ESCAPE,
    HOST_KEY_TAB,
    HOST_KEY_BACKSPACE,
    HOST_KEY_COUNT
};

// Modifier flags.
const int KEYMOD_SHIFT = 1;
const int KEYMOD_CTRL = 2;
const int KEYMOD_ALT = 4;

// One-byte DOS key codes the programs test for by name, and the same keys
// as DOS key text for code that keeps keys as strings.
const char CODE_BACKSPACE = 8;
const char CODE_TAB = 9;
const char CODE_ENTER = 13;
const char CODE_ESC = 27;
const char CODE_CTRL_U = 21;  // clears a line being typed, as in shells
inline constexpr char TEXT_BACKSPACE[] = {CODE_BACKSPACE, 0};
inline constexpr char TEXT_TAB[] = {CODE_TAB, 0};
inline constexpr char TEXT_ENTER[] = {CODE_ENTER, 0};
inline constexpr char TEXT_ESC[] = {CODE_ESC, 0};

// DOS scan codes the programs test for by name.
const uint8_t SCAN_SHIFT_TAB = 15;
const uint8_t SCAN_F1 = 59;
const uint8_t SCAN_HOME = 71;
const uint8_t SCAN_UP = 72;
const uint8_t SCAN_PAGE_UP = 73;
const uint8_t SCAN_LEFT = 75;
const uint8_t SCAN_RIGHT = 77;
const uint8_t SCAN_END = 79;
const uint8_t SCAN_DOWN = 80;
const uint8_t SCAN_PAGE_DOWN = 81;
const uint8_t SCAN_INSERT = 82;
const uint8_t SCAN_DELETE = 83;
const uint8_t SCAN_CTRL_LEFT = 115;
const uint8_t SCAN_CTRL_RIGHT = 116;
const uint8_t SCAN_ALT_X = 45;

// A mouse event travels as a key text of its own, which DOS never had: 0,
// SCAN_MOUSE, the event, then the cell's column and row (from 0, at most
// 255). The reader's keyboard takes the last three bytes off again.
const uint8_t SCAN_MOUSE = 0xFE;
enum MouseEvent : uint8_t { MOUSE_CLICK = 1, MOUSE_WHEEL_UP = 2, MOUSE_WHEEL_DOWN = 3 };
const size_t MOUSE_KEY_LENGTH = 5;
std::string MouseKeyText(MouseEvent event, int column, int row);

// The DOS key text of a named key with modifiers (an empty text when DOS
// had no code for the combination).
std::string DosKeyText(HostKey key, int mods);
// The DOS key text of a character key pressed with modifiers: Alt+letter and
// Alt+digit give 0 and the scan code, Ctrl+letter its control code (1-26),
// otherwise the character's CP437 byte. Empty when CP437 lacks it.
std::string DosCharKeyText(char32_t ch, int mods);
// The scan code of Alt with an ASCII letter or digit, or 0 when there is none.
uint8_t AltScanCode(char ch);

// A lone Esc is told from the start of an escape sequence by the pause after
// it: the bytes of one sequence arrive together, a person pressing Esc then
// another key takes far longer. Esc arriving together with a key that has
// no Alt code (Enter, Tab, Backspace, Esc, space, most punctuation) is still
// Esc and then that key; only ESC before a letter, digit or the punctuation
// DOS gave Alt codes is taken as Alt (ESC x is Alt-X).
const int ESC_TIMEOUT_MS = 25;

// 0 and the scan code: an extended key's DOS key text.
std::string ExtendedKeyText(uint8_t scan);

}  // namespace host
