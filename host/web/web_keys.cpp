// The names KeyboardEvent.key gives the keys that type no character, in
// HostKey's terms; everything else is one character, which DosCharKeyText
// maps to CP437 as the window's text input does.
#include "host/web/web_keys.h"

#include <cstdlib>

#include "host/cp437.h"
#include "host/keys.h"

namespace host {

namespace {

struct NamedKey {
    const char* name;
    HostKey key;
};

const NamedKey NAMED_KEYS[] = {
    {"ArrowUp", HOST_KEY_UP},     {"ArrowDown", HOST_KEY_DOWN},
    {"ArrowLeft", HOST_KEY_LEFT}, {"ArrowRight", HOST_KEY_RIGHT},
    {"Home", HOST_KEY_HOME},      {"End", HOST_KEY_END},
    {"PageUp", HOST_KEY_PAGE_UP}, {"PageDown", HOST_KEY_PAGE_DOWN},
    {"Insert", HOST_KEY_INSERT},  {"Delete", HOST_KEY_DELETE},
    {"F1", HOST_KEY_F1},          {"F2", HOST_KEY_F2},
    {"F3", HOST_KEY_F3},          {"F4", HOST_KEY_F4},
    {"F5", HOST_KEY_F5},          {"F6", HOST_KEY_F6},
    {"F7", HOST_KEY_F7},          {"F8", HOST_KEY_F8},
    {"F9", HOST_KEY_F9},          {"F10", HOST_KEY_F10},
    {"F11", HOST_KEY_F11},        {"F12", HOST_KEY_F12},
    {"Enter", HOST_KEY_ENTER},    {"Escape", HOST_KEY_ESCAPE},
    {"Tab", HOST_KEY_TAB},        {"Backspace", HOST_KEY_BACKSPACE},
};

}  // namespace

std::string WebKeyText(std::string_view event) {
    size_t space = event.find(' ');
    if (space == std::string_view::npos) return "";
    int mods = std::atoi(std::string(event.substr(0, space)).c_str());
    std::string_view name = event.substr(space + 1);
    for (const NamedKey& k : NAMED_KEYS) {
        if (name == k.name) return DosKeyText(k.key, mods);
    }
    size_t at = 0;
    int32_t ch = NextUtf8CodePoint(name, &at);
    if (ch < 0 || at != name.size()) return "";
    // Shift is already in the character.
    return DosCharKeyText(char32_t(ch), mods & ~KEYMOD_SHIFT);
}

}  // namespace host
