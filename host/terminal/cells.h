// What the terminal presenter draws, as pure functions. Private to host/.
//
// The terminal shows a grid of cells, each a CP437 glyph written as UTF-8
// with a foreground and background colour and SGR blink. Output uses ANSI
// (ECMA-48) sequences: CUP ESC [ row ; col H, SGR ESC [ ... m with 30-37 /
// 40-47 (ANSI colours), 90-97 / 100-107 (bright), 38;2;r;g;b / 48;2;r;g;b
// (true colour), 1 bold, 5 blink. Nothing else reaches the terminal: a cell
// byte is always written as its glyph, never as a control character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/render.h"

namespace host {

enum TerminalColours { COLOURS_8, COLOURS_16, COLOURS_TRUE };

// colorterm: $COLORTERM or null; rgb: terminfo's RGB flag; colors: its
// number of colours.
TerminalColours ChooseTerminalColours(const char* colorterm, bool rgb, int colors);

struct TermCell {
    uint8_t ch = ' ';
    bool blink = false;
    uint32_t fg = 0xAAAAAA;  // 0xRRGGBB
    uint32_t bg = 0;
    bool operator==(const TermCell&) const = default;
};

// The SGR sequence that sets a cell's colours and blink from scratch.
std::string CellSgr(const TermCell& cell, TerminalColours colours);
// The text colour (0-15) nearest to an RGB value.
int NearestTextColour(uint32_t rgb);

// The fewest columns any frame needs; a wider text frame needs its width.
const int MIN_TERMINAL_COLUMNS = 80;

// CP437's half blocks, which picture cells are drawn with.
const uint8_t UPPER_HALF_BLOCK = 0xDF;
const uint8_t LOWER_HALF_BLOCK = 0xDC;

// The colours and blink the terminal draws with, as sent: fg and bg are
// 0xRRGGBB in true colour, else a text colour (0-15; backgrounds 0-7 with
// eight colours, where a bright foreground is bold); -1 unknown.
struct TermPen {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool operator==(const TermPen&) const = default;
};

struct TermLayout {
    int columns = 0;
    int rows = 0;
    std::vector<TermCell> cells;  // rows * columns
    bool cursorVisible = false;
    int cursorColumn = 0;
    int cursorRow = 0;
    // The picture's place, in cells (width 0: none). Its cells are upper
    // half blocks (the foreground the upper pixel), except where text lies
    // over it. An image encoder (kitty graphics, sixel) draws this rectangle
    // itself and leaves DrawTerminal the text cells over it.
    int pictureLeft = 0;
    int pictureTop = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    // Only in the layout DrawTerminal keeps as shown: the terminal's pen and
    // whether its cursor is shown.
    TermPen pen;
    bool cursorShown = true;
};

// True when the terminal is too small for the frame: fewer columns than 80
// (or the text frame's width) or fewer rows than minimumRows.
bool TerminalTooSmall(const FrameCopy& frame, int columns, int rows, int minimumRows);

// Lays a frame out on a terminal of the given size: text cell for cell
// (when rows do not fit, those that hold text or the cursor are kept in
// view if they fit, else the cursor's row), a picture as half-block cells
// (upper half the foreground) scaled to fit with its 4:3 aspect, a blank
// frame black; a terminal too small gets a message naming the size needed.
void LayoutTerminal(const FrameCopy& frame, int columns, int rows, TermLayout* layout,
                    int minimumRows = 0);

// The bytes that turn the terminal from `shown` (empty: unknown, redraw
// everything) into `want`, cursor placement included; updates *shown.
// Per cell only what changed is sent: the glyph, and of the pen only the
// colour or blink that differs (a blank needs no foreground; a half block
// is drawn as the upper or the lower one, whichever keeps the pen); the
// cursor moves by the shortest sequence. Nothing at all when nothing
// changed.
std::string DrawTerminal(const TermLayout& want, TermLayout* shown, TerminalColours colours);

}  // namespace host
