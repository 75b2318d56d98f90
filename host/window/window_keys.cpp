// SDL key, text and mouse events to DOS key text (SDL_Keycode and
// SDL_Keymod values; the DOS key table of host/keys.h does the rest).
#include "host/window/window_keys.h"

#include <SDL_keycode.h>

#include "host/cp437.h"

namespace host {

// Turns SDL key presses, typed text and mouse events into DOS key text, where an empty result
// means no key. For a key press WindowKeyText tries the named keys first, then Ctrl and left Alt
// chords, and leaves plain characters to WindowTextKeys. WindowKeyIsChord also tells the window
// which presses must have their text input dropped, so that one press is not queued twice. No
// state is kept between calls.
std::string WindowMouseKeyText(MouseEvent event, int x, int y, int boxX, int boxY, int boxWidth,
                               int boxHeight, int columns, int rows) {
    // The wheel counts wherever the pointer is, so x and y are ignored.
    if (event != MOUSE_CLICK) return MouseKeyText(event, 0, 0);
    if (boxWidth <= 0 || boxHeight <= 0 || x < boxX || y < boxY || x >= boxX + boxWidth ||
        y >= boxY + boxHeight) {
        return "";
    }
    // Scales the offset within the box to a cell, in 64 bits so the product cannot overflow. With
    // 80 columns in a box 640 wide starting at 100, x = 420 gives 320 * 80 / 640 = column 40. The
    // bounds check above keeps the result below columns.
    int column = static_cast<int>(static_cast<int64_t>(x - boxX) * columns / boxWidth);
    int row = static_cast<int>(static_cast<int64_t>(y - boxY) * rows / boxHeight);
    return MouseKeyText(event, column, row);
}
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
    // Relies on both enumerations running in order: F5 is four past F1 in each.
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
    // Only printable ASCII can be a chord, which also keeps the cast to char below lossless.
    if (keycode < 0x20 || keycode >= 0x7F) {
        return false;
    }
    int mods = WindowMods(mod);
    if (!(mods & (KEYMOD_ALT | KEYMOD_CTRL))) {
        return false;
    }
    std::string text = DosCharKeyText(static_cast<char32_t>(keycode), mods);
    // Ctrl or Alt must change what the key gives: when the result is empty or just the plain
    // character, the press is left to text input.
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
    // Plain characters arrive as text input, with the layout and Shift already applied.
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
        // No modifiers are passed, since the code point already reflects them.
        std::string key = DosCharKeyText(static_cast<char32_t>(cp), 0);
        if (!key.empty()) {
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

}  // namespace host
