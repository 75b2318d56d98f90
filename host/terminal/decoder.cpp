// The terminal's key bytes decoded to DOS key text, from the sequences
// that xterm, tmux, rxvt and the Linux console send:
//   CSI = ESC [ params final   arrows A-D, Home H, End F, F1-F4 P-S (with a
//                              modifier: ESC [ 1 ; m X), ESC [ n ~ for the
//                              editing keys and F5-F12, ESC [ Z Shift+Tab,
//                              ESC [ [ A-E Linux console F1-F5
//   SS3 = ESC O final          F1-F4 P-S, Home H, End F, arrows A-D, keypad
//   ESC byte                   Alt+letter/digit/punctuation (the terminal's
//                              meta-sends-escape); ESC before any other
//                              byte is Esc and then that key
// The modifier parameter m is 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
#include "host/terminal/decoder.h"

#include "host/cp437.h"
#include "host/keys.h"

namespace host {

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

// The parameters of one CSI sequence: up to four numbers.
struct CsiParams {
    int numbers[4] = {0, 0, 0, 0};
    int separators = 0;   // the ';' seen
    bool any = false;     // a digit or ';' seen
    bool mouse = false;   // ESC [ <: an SGR mouse report
    bool report = false;  // private or intermediate bytes: a report, not a key
};

// The first number (1 when none was given) and the xterm modifiers.
int CsiFirst(const CsiParams& p) {
    return p.any ? p.numbers[0] : 1;
}
int CsiMods(const CsiParams& p) {
    return p.separators >= 1 ? XtermMods(p.numbers[1]) : 0;
}

void CsiLetter(char final, const CsiParams& p, std::vector<std::string>* keys) {
    Emit(DosKeyText(LetterKey(final), CsiMods(p)), keys);
}
void CsiTilde(char, const CsiParams& p, std::vector<std::string>* keys) {
    Emit(DosKeyText(TildeKey(CsiFirst(p)), CsiMods(p)), keys);
}
// rxvt: the editing and function keys with Ctrl (^), Shift ($) or both (@).
void CsiRxvtMods(char final, const CsiParams& p, std::vector<std::string>* keys) {
    int mods = final == '^'   ? KEYMOD_CTRL
               : final == '$' ? KEYMOD_SHIFT
                              : KEYMOD_CTRL | KEYMOD_SHIFT;
    Emit(DosKeyText(TildeKey(CsiFirst(p)), mods), keys);
}
void CsiBackTab(char, const CsiParams&, std::vector<std::string>* keys) {
    Emit(DosKeyText(HOST_KEY_TAB, KEYMOD_SHIFT), keys);
}
// rxvt: Shift+arrows.
void CsiRxvtShiftArrow(char final, const CsiParams&, std::vector<std::string>* keys) {
    Emit(DosKeyText(LetterKey(static_cast<char>(final - 'a' + 'A')), KEYMOD_SHIFT), keys);
}

// What each final byte of a key's CSI sequence means; any other final is
// looked up as a letter key (and is none when LetterKey knows it not).
struct CsiFinal {
    char final;
    void (*emit)(char final, const CsiParams& params, std::vector<std::string>* keys);
};
const CsiFinal kCsiFinals[] = {
    {'~', CsiTilde},          {'^', CsiRxvtMods},       {'$', CsiRxvtMods},
    {'@', CsiRxvtMods},       {'Z', CsiBackTab},        {'a', CsiRxvtShiftArrow},
    {'b', CsiRxvtShiftArrow}, {'c', CsiRxvtShiftArrow}, {'d', CsiRxvtShiftArrow},
};

// An SGR mouse press: ESC [ < button ; column ; row M, columns and rows
// from 1; the left button and the wheel only, motion dropped.
void EmitMouseReport(const CsiParams& p, std::vector<std::string>* keys) {
    const int MOTION = 32, WHEEL = 64, BUTTONS = 3;
    int button = p.numbers[0];
    if ((button & MOTION) != 0) {
        return;
    }
    if (button & WHEEL) {
        MouseEvent wheel = (button & 1) ? MOUSE_WHEEL_DOWN : MOUSE_WHEEL_UP;
        if ((button & BUTTONS) <= 1) {
            Emit(MouseKeyText(wheel, p.numbers[1] - 1, p.numbers[2] - 1), keys);
        }
    } else if ((button & BUTTONS) == 0) {
        Emit(MouseKeyText(MOUSE_CLICK, p.numbers[1] - 1, p.numbers[2] - 1), keys);
    }
}

// Reads the parameter bytes from buf[*i] up to the final byte, which *i
// is left at; PARSE_INCOMPLETE when it has not come, PARSE_BAD for a byte
// no CSI sequence holds.
Parse ScanCsiParams(std::string_view buf, size_t* i, CsiParams* p) {
    p->mouse = *i < buf.size() && buf[*i] == '<';
    for (; *i < buf.size(); ++*i) {
        unsigned char c = static_cast<unsigned char>(buf[*i]);
        if (c >= '0' && c <= '9') {
            int& number = p->numbers[p->separators < 4 ? p->separators : 3];
            if (p->separators < 4 && number < 10000) {
                number = number * 10 + (c - '0');
            }
            p->any = true;
        } else if (c == ';') {
            ++p->separators;
            p->any = true;
        } else if ((c >= 0x3C && c <= 0x3F) || (c >= 0x20 && c <= 0x2F)) {
            p->report = true;
        } else if (c >= 0x40 && c <= 0x7E) {
            return PARSE_DONE;
        } else {
            return PARSE_BAD;
        }
    }
    return PARSE_INCOMPLETE;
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
    CsiParams params;
    Parse scanned = ScanCsiParams(buf, &i, &params);
    if (scanned != PARSE_DONE) {
        return scanned;
    }
    char final = buf[i];
    *length = i + 1 - start;
    if (params.mouse && final == 'M' && params.separators == 2) {
        EmitMouseReport(params, keys);
        return PARSE_DONE;
    }
    if (params.report) {
        return PARSE_DONE;
    }
    for (const CsiFinal& entry : kCsiFinals) {
        if (entry.final == final) {
            entry.emit(final, params, keys);
            return PARSE_DONE;
        }
    }
    CsiLetter(final, params, keys);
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
        return ExtendedKeyText(3);  // Ctrl+@ / Ctrl+Space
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

}  // namespace host
