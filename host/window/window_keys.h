// SDL's key, text and mouse events -> DOS key text (host/keys.h), as pure
// functions of SDL's key codes and modifier bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"

namespace host {

// The DOS key text of an SDL key press (SDL_Keycode and SDL_Keymod values)
// for the keys that do not arrive as text: named keys, Ctrl+letter,
// Alt+letter, keypad navigation without Num Lock. Empty for a key whose
// character comes as text input, or for a key DOS has no code for.
std::string WindowKeyText(int32_t sdlKeycode, uint16_t sdlMod);
// The mouse key text of an event at point (x, y) of a window whose text
// frame of columns x rows fills the box at (boxX, boxY), boxWidth x
// boxHeight points; empty outside the box. The wheel gives column and row 0:
// where it turns does not matter.
std::string WindowMouseKeyText(MouseEvent event, int x, int y, int boxX, int boxY, int boxWidth,
                               int boxHeight, int columns, int rows);
// True when WindowKeyText takes a character key as an Alt or Ctrl chord, so
// the text input event the window system may also send for it must be
// dropped.
bool WindowKeyIsChord(int32_t sdlKeycode, uint16_t sdlMod);
// The DOS key texts of a text input event (UTF-8): one per character, mapped
// to CP437; characters CP437 lacks are dropped.
std::vector<std::string> WindowTextKeys(std::string_view utf8);

}  // namespace host
