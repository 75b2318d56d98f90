// Key translation to DOS key text.
//
// Scan codes are the IBM PC BIOS keyboard's (INT 16h, enhanced keyboard):
// extended keys come as 0 and the scan code, and the code depends on the
// modifier (F1 59, Shift+F1 84, Ctrl+F1 94, Alt+F1 104; Left 75, Ctrl+Left
// 115). Terminal input is decoded from the byte sequences that xterm, tmux,
// rxvt and the Linux console send:
//   CSI = ESC [ params final   arrows A-D, Home H, End F, F1-F4 P-S (with a
//                              modifier: ESC [ 1 ; m X), ESC [ n ~ for the
//                              editing keys and F5-F12, ESC [ Z Shift+Tab,
//                              ESC [ [ A-E Linux console F1-F5
//   SS3 = ESC O final          F1-F4 P-S, Home H, End F, arrows A-D, keypad
//   ESC byte                   Alt+letter/digit/punctuation (the terminal's
//                              meta-sends-escape); ESC before any other
//                              byte is Esc and then that key
// The modifier parameter m is 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
#include "host/keys.h"

#include <SDL_keycode.h>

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

std::string Extended(uint8_t scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

}  // namespace

std::string MouseKeyText(MouseEvent event, int column, int row) {
    auto clamp = [](int v) { return static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return std::string{'\0', static_cast<char>(SCAN_MOUSE), static_cast<char>(event), clamp(column),
                       clamp(row)};
}

std::string WindowMouseKeyText(MouseEvent event, int x, int y, int boxX, int boxY, int boxWidth,
                               int boxHeight, int columns, int rows) {
    if (event != MOUSE_CLICK) return MouseKeyText(event, 0, 0);
    if (boxWidth <= 0 || boxHeight <= 0 || x < boxX || y < boxY || x >= boxX + boxWidth ||
        y >= boxY + boxHeight) {
        return "";
    }
    int column = static_cast<int>(static_cast<int64_t>(x - boxX) * columns / boxWidth);
    int row = static_cast<int>(static_cast<int64_t>(y - boxY) * rows / boxHeight);
    return MouseKeyText(event, column, row);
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
            return Extended(scan);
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

// --- Terminal input -------------------------------------------------------

namespace {

const char ESC = 0x1B;

enum Parse { PARSE_DONE, PARSE_INCOMPLETE, PARSE_BAD };

// Modifier parameter of xterm's encodings to KEYMOD flags.
int XtermMods(int param) {
    int bits = param > 1 ? param - 1 : 0;
    int mods = 0;
    if (bits & 1) {
        mods |= KEYMOD_SHIFT;
    }
    if (bits & (2 | 8)) {
        mods |= KEYMOD_ALT;
    }
    if (bits & 4) {
        mods |= KEYMOD_CTRL;
    }
    return mods;
}

HostKey LetterKey(char final) {
    switch (final) {
        case 'A':
            return HOST_KEY_UP;
        case 'B':
            return HOST_KEY_DOWN;
        case 'C':
            return HOST_KEY_RIGHT;
        case 'D':
            return HOST_KEY_LEFT;
        case 'H':
            return HOST_KEY_HOME;
        case 'F':
            return HOST_KEY_END;
        case 'P':
            return HOST_KEY_F1;
        case 'Q':
            return HOST_KEY_F2;
        case 'R':
            return HOST_KEY_F3;
        case 'S':
            return HOST_KEY_F4;
        default:
            return HOST_KEY_NONE;
    }
}

HostKey TildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return HOST_KEY_HOME;
        case 2:
            return HOST_KEY_INSERT;
        case 3:
            return HOST_KEY_DELETE;
        case 4:
        case 8:
            return HOST_KEY_END;
        case 5:
            return HOST_KEY_PAGE_UP;
        case 6:
            return HOST_KEY_PAGE_DOWN;
        case 11:
            return HOST_KEY_F1;
        case 12:
            return HOST_KEY_F2;
        case 13:
            return HOST_KEY_F3;
        case 14:
            return HOST_KEY_F4;
        case 15:
            return HOST_KEY_F5;
        case 17:
            return HOST_KEY_F6;
        case 18:
            return HOST_KEY_F7;
        case 19:
            return HOST_KEY_F8;
        case 20:
            return HOST_KEY_F9;
        case 21:
            return HOST_KEY_F10;
        case 23:
            return HOST_KEY_F11;
        case 24:
            return HOST_KEY_F12;
        default:
            return HOST_KEY_NONE;
    }
}

void Emit(const std::string& text, std::vector<std::string>* keys) {
    if (!text.empty()) {
        keys->push_back(text);
    }
}

// ESC [ ... at buf[start] (start is the index of ESC). Sets *length.
Parse ParseCsi(std::string_view buf, size_t start, size_t* length, std::vector<std::string>* keys) {
    size_t i = start + 2;
    if (i < buf.size() && buf[i] == '[') {
        // Linux console F1-F5: ESC [ [ A .. E.
        if (i + 1 >= buf.size()) {
            return PARSE_INCOMPLETE;
        }
        char f = buf[i + 1];
        *length = i + 2 - start;
        if (f >= 'A' && f <= 'E') {
            Emit(DosKeyText(static_cast<HostKey>(HOST_KEY_F1 + (f - 'A')), 0), keys);
        }
        return PARSE_DONE;
    }
    // SGR mouse report: ESC [ < button ; column ; row, M for a press, m for
    // a release; columns and rows from 1.
    bool mouseReport = i < buf.size() && buf[i] == '<';
    bool privateParams = false;
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    bool any = false;
    for (; i < buf.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(buf[i]);
        if (c >= '0' && c <= '9') {
            if (count < 4 && params[count] < 10000) {
                params[count] = params[count] * 10 + (c - '0');
            }
            any = true;
        } else if (c == ';') {
            ++count;
            any = true;
        } else if (c >= 0x3C && c <= 0x3F) {
            privateParams = true;  // a report or mouse event, not a key
        } else if (c >= 0x20 && c <= 0x2F) {
            privateParams = true;  // intermediate bytes: not a key either
        } else if (c >= 0x40 && c <= 0x7E) {
            break;
        } else {
            return PARSE_BAD;
        }
    }
    if (i >= buf.size()) {
        return PARSE_INCOMPLETE;
    }
    char final = buf[i];
    *length = i + 1 - start;
    if (mouseReport && final == 'M' && count == 2) {
        const int MOTION = 32, WHEEL = 64, BUTTONS = 3;
        int button = params[0];
        if ((button & MOTION) == 0) {
            if (button & WHEEL) {
                MouseEvent wheel = (button & 1) ? MOUSE_WHEEL_DOWN : MOUSE_WHEEL_UP;
                if ((button & BUTTONS) <= 1)
                    Emit(MouseKeyText(wheel, params[1] - 1, params[2] - 1), keys);
            } else if ((button & BUTTONS) == 0) {
                Emit(MouseKeyText(MOUSE_CLICK, params[1] - 1, params[2] - 1), keys);
            }
        }
        return PARSE_DONE;
    }
    if (privateParams) {
        return PARSE_DONE;
    }
    int first = any ? params[0] : 1;
    int mods = count >= 1 ? XtermMods(params[1]) : 0;
    if (final == '~') {
        Emit(DosKeyText(TildeKey(first), mods), keys);
    } else if (final == '^' || final == '$' || final == '@') {
        // rxvt: the editing and function keys with Ctrl, Shift, both.
        int rxvtMods = final == '^'   ? KEYMOD_CTRL
                       : final == '$' ? KEYMOD_SHIFT
                                      : KEYMOD_CTRL | KEYMOD_SHIFT;
        Emit(DosKeyText(TildeKey(first), rxvtMods), keys);
    } else if (final == 'Z') {
        Emit(DosKeyText(HOST_KEY_TAB, KEYMOD_SHIFT), keys);
    } else if (final >= 'a' && final <= 'd') {
        // rxvt: Shift+arrows.
        Emit(DosKeyText(LetterKey(static_cast<char>(final - 'a' + 'A')), KEYMOD_SHIFT), keys);
    } else {
        Emit(DosKeyText(LetterKey(final), mods), keys);
    }
    return PARSE_DONE;
}

// ESC O x at buf[start].
Parse ParseSs3(std::string_view buf, size_t start, size_t* length, std::vector<std::string>* keys) {
    if (start + 2 >= buf.size()) {
        return PARSE_INCOMPLETE;
    }
    char final = buf[start + 2];
    *length = 3;
    if (final >= 'a' && final <= 'd') {
        // rxvt: Ctrl+arrows.
        Emit(DosKeyText(LetterKey(static_cast<char>(final - 'a' + 'A')), KEYMOD_CTRL), keys);
    } else if (final == 'M') {
        Emit(DosKeyText(HOST_KEY_ENTER, 0), keys);  // keypad Enter
    } else if (final >= 'p' && final <= 'y') {
        Emit(std::string(1, static_cast<char>('0' + (final - 'p'))), keys);  // keypad digits
    } else if (final == 'j' || final == 'k' || final == 'm' || final == 'n' || final == 'o') {
        static const char kKeypad[] = "*+?-./";  // j k l m n o
        Emit(std::string(1, kKeypad[final - 'j']), keys);
    } else {
        Emit(DosKeyText(LetterKey(final), 0), keys);
    }
    return PARSE_DONE;
}

// The key of one plain byte (not ESC, not UTF-8).
std::string PlainByteKey(unsigned char c) {
    if (c == 0x7F || c == 0x08) {
        return DosKeyText(HOST_KEY_BACKSPACE, 0);
    }
    if (c == '\r' || c == '\n') {
        return DosKeyText(HOST_KEY_ENTER, 0);
    }
    if (c == 0) {
        return Extended(3);  // Ctrl+@ / Ctrl+Space
    }
    return std::string(1, static_cast<char>(c));
}

// Alt with the printable byte after ESC (Alt+letter, digit or punctuation:
// 0 and its scan code), or an empty text when the pair is no chord. ESC
// before Enter, Tab, Backspace, another Esc or a character DOS had no Alt
// code for is an Esc pressed just before that key, not a chord: the two
// arrive in one read when typed fast or sent together, and taking them as
// Alt would lose the Esc (Esc then Enter read as Alt+Enter).
std::string AltByteKey(unsigned char c) {
    if (c >= 0x20 && c < 0x7F && AltScanCode(static_cast<char>(c)) != 0) {
        return DosCharKeyText(c, KEYMOD_ALT);
    }
    return "";
}

int Utf8Length(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 0;
}

// Decodes one key at buf[i]. forced: the bytes have waited long enough, so
// an unfinished sequence is taken as what it is so far.
Parse DecodeOne(std::string_view buf, size_t i, bool forced, size_t* length,
                std::vector<std::string>* keys) {
    unsigned char c = static_cast<unsigned char>(buf[i]);
    if (c == ESC) {
        if (i + 1 >= buf.size()) {
            if (!forced) {
                return PARSE_INCOMPLETE;
            }
            *length = 1;
            Emit(DosKeyText(HOST_KEY_ESCAPE, 0), keys);
            return PARSE_DONE;
        }
        unsigned char next = static_cast<unsigned char>(buf[i + 1]);
        if (next == '[' || next == 'O') {
            Parse p = next == '[' ? ParseCsi(buf, i, length, keys) : ParseSs3(buf, i, length, keys);
            if (p == PARSE_INCOMPLETE && forced) {
                if (buf.size() - i == 2) {
                    *length = 2;  // Alt+[ or Alt+O typed on its own
                    Emit(AltByteKey(next), keys);
                } else {
                    *length = buf.size() - i;  // a cut-off sequence: dropped
                }
                return PARSE_DONE;
            }
            if (p != PARSE_BAD) {
                return p;
            }
        }
        std::string alt = AltByteKey(next);
        if (!alt.empty()) {
            *length = 2;
            keys->push_back(alt);
            return PARSE_DONE;
        }
        // Esc followed by something that makes no chord: Esc on its own.
        *length = 1;
        Emit(DosKeyText(HOST_KEY_ESCAPE, 0), keys);
        return PARSE_DONE;
    }
    if (c < 0x80) {
        *length = 1;
        Emit(PlainByteKey(c), keys);
        return PARSE_DONE;
    }
    int need = Utf8Length(c);
    if (need == 0) {
        *length = 1;  // a stray continuation byte or invalid lead
        return PARSE_DONE;
    }
    if (i + need > buf.size()) {
        // Unfinished: wait, unless a byte already there cannot continue it.
        for (size_t k = i + 1; k < buf.size(); ++k) {
            if ((static_cast<unsigned char>(buf[k]) & 0xC0) != 0x80) {
                *length = 1;
                return PARSE_DONE;
            }
        }
        if (!forced) {
            return PARSE_INCOMPLETE;
        }
        *length = buf.size() - i;
        return PARSE_DONE;
    }
    size_t pos = i;
    int32_t cp = NextUtf8CodePoint(buf, &pos);
    *length = pos - i;
    if (cp >= 0) {
        Emit(DosCharKeyText(static_cast<char32_t>(cp), 0), keys);
    }
    return PARSE_DONE;
}

}  // namespace

void DecodeTerminalInput(TerminalDecoder* decoder, std::string_view input, int64_t nowMs,
                         std::vector<std::string>* keys) {
    // Bytes that waited past the timeout are taken as they are before the
    // new input is looked at: they were typed apart from it.
    if (!decoder->pending.empty() && nowMs - decoder->pendingSinceMs >= ESC_TIMEOUT_MS) {
        std::string old = std::move(decoder->pending);
        decoder->pending.clear();
        for (size_t i = 0, length = 0; i < old.size(); i += length) {
            DecodeOne(old, i, true, &length, keys);
        }
    }
    bool hadPending = !decoder->pending.empty();
    std::string buf = decoder->pending;
    buf.append(input);
    size_t i = 0;
    while (i < buf.size()) {
        size_t length = 0;
        if (DecodeOne(buf, i, false, &length, keys) == PARSE_INCOMPLETE) {
            break;
        }
        i += length;
    }
    if (i >= buf.size()) {
        decoder->pending.clear();
        return;
    }
    // Still the same unfinished bytes: their wait goes on from when they came.
    if (!(hadPending && i == 0)) {
        decoder->pendingSinceMs = nowMs;
    }
    decoder->pending = buf.substr(i);
}

int TerminalDecoderWaitMs(const TerminalDecoder& decoder, int64_t nowMs) {
    if (decoder.pending.empty()) {
        return -1;
    }
    int64_t left = decoder.pendingSinceMs + ESC_TIMEOUT_MS - nowMs;
    return left > 0 ? static_cast<int>(left) : 0;
}

// --- Window input ---------------------------------------------------------

namespace {

// Right Alt is AltGr on most layouts (Finnish among them) and types
// characters such as @ and {, so only the left Alt makes Alt chords.
int WindowMods(uint16_t mod) {
    int mods = 0;
    if (mod & KMOD_SHIFT) {
        mods |= KEYMOD_SHIFT;
    }
    if (mod & KMOD_CTRL) {
        mods |= KEYMOD_CTRL;
    }
    if (mod & KMOD_LALT) {
        mods |= KEYMOD_ALT;
    }
    return mods;
}

HostKey WindowNamedKey(int32_t keycode, uint16_t mod) {
    switch (keycode) {
        case SDLK_UP:
            return HOST_KEY_UP;
        case SDLK_DOWN:
            return HOST_KEY_DOWN;
        case SDLK_LEFT:
            return HOST_KEY_LEFT;
        case SDLK_RIGHT:
            return HOST_KEY_RIGHT;
        case SDLK_HOME:
            return HOST_KEY_HOME;
        case SDLK_END:
            return HOST_KEY_END;
        case SDLK_PAGEUP:
            return HOST_KEY_PAGE_UP;
        case SDLK_PAGEDOWN:
            return HOST_KEY_PAGE_DOWN;
        case SDLK_INSERT:
            return HOST_KEY_INSERT;
        case SDLK_DELETE:
            return HOST_KEY_DELETE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return HOST_KEY_ENTER;
        case SDLK_ESCAPE:
            return HOST_KEY_ESCAPE;
        case SDLK_TAB:
            return HOST_KEY_TAB;
        case SDLK_BACKSPACE:
            return HOST_KEY_BACKSPACE;
        default:
            break;
    }
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) {
        return static_cast<HostKey>(HOST_KEY_F1 + (keycode - SDLK_F1));
    }
    // Without Num Lock the keypad is the cursor block; with it, its digits
    // arrive as text input.
    if (!(mod & KMOD_NUM)) {
        switch (keycode) {
            case SDLK_KP_8:
                return HOST_KEY_UP;
            case SDLK_KP_2:
                return HOST_KEY_DOWN;
            case SDLK_KP_4:
                return HOST_KEY_LEFT;
            case SDLK_KP_6:
                return HOST_KEY_RIGHT;
            case SDLK_KP_7:
                return HOST_KEY_HOME;
            case SDLK_KP_1:
                return HOST_KEY_END;
            case SDLK_KP_9:
                return HOST_KEY_PAGE_UP;
            case SDLK_KP_3:
                return HOST_KEY_PAGE_DOWN;
            case SDLK_KP_0:
                return HOST_KEY_INSERT;
            case SDLK_KP_PERIOD:
                return HOST_KEY_DELETE;
            default:
                break;
        }
    }
    return HOST_KEY_NONE;
}

}  // namespace

bool WindowKeyIsChord(int32_t keycode, uint16_t mod) {
    if (keycode < 0x20 || keycode >= 0x7F) {
        return false;
    }
    int mods = WindowMods(mod);
    if (!(mods & (KEYMOD_ALT | KEYMOD_CTRL))) {
        return false;
    }
    std::string text = DosCharKeyText(static_cast<char32_t>(keycode), mods);
    return !text.empty() && text != std::string(1, static_cast<char>(keycode));
}

std::string WindowKeyText(int32_t keycode, uint16_t mod) {
    int mods = WindowMods(mod);
    HostKey key = WindowNamedKey(keycode, mod);
    if (key != HOST_KEY_NONE) {
        return DosKeyText(key, mods);
    }
    if (WindowKeyIsChord(keycode, mod)) {
        return DosCharKeyText(static_cast<char32_t>(keycode), mods);
    }
    return "";
}

std::vector<std::string> WindowTextKeys(std::string_view utf8) {
    std::vector<std::string> keys;
    size_t pos = 0;
    while (pos < utf8.size()) {
        int32_t cp = NextUtf8CodePoint(utf8, &pos);
        if (cp < 0x20 || cp == 0x7F) {
            continue;  // malformed, or a control code: keys bring those
        }
        Emit(DosCharKeyText(static_cast<char32_t>(cp), 0), &keys);
    }
    return keys;
}

}  // namespace host
