// KeyboardEvent keys -> DOS key text, through host/keys.h's one table.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The page's key event "MODS KEY": MODS the KEYMOD_* flags in decimal, KEY
// the event's key ("ArrowUp", "F1", "a", "Ä", " "). Empty for a key DOS has
// no code for (a modifier alone, "Dead", "Unidentified").
std::string WebKeyText(std::string_view event);

}  // namespace host
