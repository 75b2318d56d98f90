// The DOS key table: named keys and character keys to DOS key text.
//
// Scan codes are the IBM PC BIOS keyboard's (INT 16h, enhanced keyboard):
// extended keys come as 0 and the scan code, and the code depends on the
// modifier (F1 59, Shift+F1 84, Ctrl+F1 94, Alt+F1 104; Left 75, Ctrl+Left
// 115). The terminal's byte decoder (host/terminal/decoder.cpp) and the
// window's key mapping (host/window/window_keys.cpp) both end here.
#include "host/keys.h"

#include "host/cp437.h"

namespace host {

namespace {

// One entry per HostKey: the DOS text for no modifier, Shift, Ctrl, Alt.
// A value below 0x100 is a one-byte key, EXT + n is 0 and scan code n,
// NO is a combination DOS had no code for.
const int EXT = 0x100;
const int NO = -1;

struct KeyCodes {
    int normal, shift, ctrl, alt;
};

const KeyCodes kKeyTable[HOST_KEY_COUNT] = {
    {NO, NO, NO, NO},                              // HOST_KEY_NONE
    {EXT + 72, EXT + 72, EXT + 141, EXT + 152},    // UP
    {EXT + 80, EXT + 80, EXT + 145, EXT + 154},    // DOWN
    {EXT + 75, EXT + 75, EXT + 115, EXT + 155},    // LEFT
    {EXT + 77, EXT + 77, EXT + 116, EXT + 157},    // RIGHT
    {EXT + 71, EXT + 71, EXT + 119, EXT + 151},    // HOME
    {EXT + 79, EXT + 79, EXT + 117, EXT + 159},    // END
    {EXT + 73, EXT + 73, EXT + 132, EXT + 153},    // PAGE_UP
    {EXT + 81, EXT + 81, EXT + 118, EXT + 161},    // PAGE_DOWN
    {EXT + 82, EXT + 82, EXT + 146, EXT + 162},    // INSERT
    {EXT + 83, EXT + 83, EXT + 147, EXT + 163},    // DELETE
    {EXT + 59, EXT + 84, EXT + 94, EXT + 104},     // F1
    {EXT + 60, EXT + 85, EXT + 95, EXT + 105},     // F2
    {EXT + 61, EXT + 86, EXT + 96, EXT + 106},     // F3
    {EXT + 62, EXT + 87, EXT + 97, EXT + 107},     // F4
    {EXT + 63, EXT + 88, EXT + 98, EXT + 108},     // F5
    {EXT + 64, EXT + 89, EXT + 99, EXT + 109},     // F6
    {EXT + 65, EXT + 90, EXT + 100, EXT + 110},    // F7
    {EXT + 66, EXT + 91, EXT + 101, EXT + 111},    // F8
    {EXT + 67, EXT + 92, EXT + 102, EXT + 112},    // F9
    {EXT + 68, EXT + 93, EXT + 103, EXT + 113},    // F10
    {EXT + 133, EXT + 135, EXT + 137, EXT + 139},  // F11
    {EXT + 134, EXT + 136, EXT + 138, EXT + 140},  // F12
    {13, 13, 10, EXT + 28},                        // ENTER
    {27, 27, 27, EXT + 1},                         // ESCAPE
    {9, EXT + 15, EXT + 148, EXT + 165},           // TAB
    {8, 8, 127, EXT + 14},                         // BACKSPACE
};

std::string CodeText(int code) {
    if (code == NO) {
        return "";
    }
    if (code >= EXT) {
        return std::string{'\0', static_cast<char>(code - EXT)};
    }
    return std::string(1, static_cast<char>(code));
}

}  // namespace

std::string ExtendedKeyText(uint8_t scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

std::string MouseKeyText(MouseEvent event, int column, int row) {
    auto clamp = [](int v) { return static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return std::string{'\0', static_cast<char>(SCAN_MOUSE), static_cast<char>(event), clamp(column),
                       clamp(row)};
}

std::string DosKeyText(HostKey key, int mods) {
    if (key <= HOST_KEY_NONE || key >= HOST_KEY_COUNT) {
        return "";
    }
    const KeyCodes& codes = kKeyTable[key];
    if (mods & KEYMOD_ALT) {
        return CodeText(codes.alt);
    }
    if (mods & KEYMOD_CTRL) {
        return CodeText(codes.ctrl);
    }
    if (mods & KEYMOD_SHIFT) {
        return CodeText(codes.shift);
    }
    return CodeText(codes.normal);
}

uint8_t AltScanCode(char ch) {
    static const char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    const uint8_t kFirstRowScan = 16;  // Q
    if (ch >= 'A' && ch <= 'Z') {
        ch = static_cast<char>(ch - 'A' + 'a');
    }
    if (ch >= 'a' && ch <= 'z') {
        for (size_t i = 0; i < sizeof kRows - 1; ++i) {
            if (kRows[i] == ch) {
                return static_cast<uint8_t>(kFirstRowScan + i);
            }
        }
    }
    // Alt+1 .. Alt+9, Alt+0, Alt+-, Alt+= are 120 .. 131.
    if (ch >= '1' && ch <= '9') {
        return static_cast<uint8_t>(120 + (ch - '1'));
    }
    if (ch == '0') {
        return 129;
    }
    if (ch == '-') {
        return 130;
    }
    if (ch == '=') {
        return 131;
    }
    // The enhanced keyboard's Alt with punctuation: the key's own scan code.
    static const char kPunctuation[] = "[];'`\\,./";
    static const uint8_t kPunctuationScan[] = {26, 27, 39, 40, 41, 43, 51, 52, 53};
    for (size_t i = 0; i < sizeof kPunctuationScan; ++i) {
        if (kPunctuation[i] == ch) {
            return kPunctuationScan[i];
        }
    }
    return 0;
}

std::string DosCharKeyText(char32_t ch, int mods) {
    if ((mods & KEYMOD_ALT) && ch < 0x80) {
        uint8_t scan = AltScanCode(static_cast<char>(ch));
        if (scan != 0) {
            return ExtendedKeyText(scan);
        }
    }
    if ((mods & KEYMOD_CTRL) && ch < 0x80) {
        char c = static_cast<char>(ch);
        if (c >= 'a' && c <= 'z') {
            return std::string(1, static_cast<char>(c - 'a' + 1));
        }
        if (c >= 'A' && c <= 'Z') {
            return std::string(1, static_cast<char>(c - 'A' + 1));
        }
        if (c == '[' || c == '\\' || c == ']') {
            return std::string(1, static_cast<char>(c & 0x1F));
        }
    }
    int b = UnicodeToCp437(ch);
    if (b < 0) {
        return "";
    }
    return std::string(1, static_cast<char>(b));
}

}  // namespace host
