// Terminal drawing as pure functions: colours (true colour / 16 / 8) and
// only what changed per cell (pen deltas, upper or lower half block,
// shortest cursor move; lines moved as a whole scrolled by DL/IL in a
// scroll region). See cells.h.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/cp437.h"
#include "host/terminal/cells.h"

namespace host {

namespace {

// DOS numbers the colours blue-green-red (1 blue, 4 red), ANSI red-green-
// blue (1 red, 4 blue): the index of each DOS colour among the ANSI ones.
const int DOS_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void Append(std::string* out, const char* format, int a, int b) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    *out += buffer;
}

void AppendRgb(std::string* out, int kind, uint32_t rgb) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, ";%d;2;%u;%u;%u", kind, (rgb >> 16) & 0xFF,
                  (rgb >> 8) & 0xFF, rgb & 0xFF);
    *out += buffer;
}

int ColourCode(uint32_t rgb, TerminalColours colours, bool background) {
    if (colours == COLOURS_TRUE) {
        return static_cast<int>(rgb);
    }
    int c = NearestTextColour(rgb);
    return colours == COLOURS_8 && background ? (c & 7) : c;
}

void AppendColour(std::string* out, int code, bool background, TerminalColours colours) {
    if (colours == COLOURS_TRUE) {
        AppendRgb(out, background ? 48 : 38, static_cast<uint32_t>(code));
    } else if (colours == COLOURS_16) {
        int base = background ? (code < 8 ? 40 : 100) : (code < 8 ? 30 : 90);
        Append(out, ";%d", base + DOS_TO_ANSI[code & 7], 0);
    } else {
        Append(out, ";%d", (background ? 40 : 30) + DOS_TO_ANSI[code & 7], 0);
    }
}

// The SGR that takes the terminal from pen `from` to `to` (-1 colours in
// `to`: keep what is there); empty when nothing changes.
std::string PenChange(const TermPen& from, const TermPen& to, TerminalColours colours) {
    std::string params;
    bool fresh = from.fg < 0 || from.bg < 0;
    if (fresh) {
        params = ";0";  // from a known start: reset, then set everything
    }
    if (to.bold != (fresh ? false : from.bold)) {
        params += to.bold ? ";1" : ";22";
    }
    if (to.fg >= 0 && (fresh || to.fg != from.fg)) {
        AppendColour(&params, to.fg, false, colours);
    }
    if (to.bg >= 0 && (fresh || to.bg != from.bg)) {
        AppendColour(&params, to.bg, true, colours);
    }
    if (to.blink != (fresh ? false : from.blink)) {
        params += to.blink ? ";5" : ";25";
    }
    if (params.empty()) {
        return params;
    }
    params[0] = '[';
    return "\x1b" + params + "m";
}

// One way to draw a cell: a glyph and the pen it needs.
struct CellChoice {
    uint8_t ch;
    TermPen pen;
};

// The ways of drawing a cell that look the same: a blank needs no
// foreground (nor blink), a half block may be the upper or the lower one,
// one of one colour a blank.
int CellChoices(const TermCell& cell, const TermPen& current, TerminalColours colours,
                CellChoice choices[3]) {
    TermPen pen;
    pen.fg = ColourCode(cell.fg, colours, false);
    pen.bg = ColourCode(cell.bg, colours, true);
    pen.blink = cell.blink;
    if (colours == COLOURS_8) {
        pen.bold = pen.fg >= 8;
    }
    int n = 0;
    if (cell.ch == ' ') {
        TermPen blank = pen;
        blank.fg = current.fg >= 0 ? current.fg : pen.fg;
        blank.bold = current.fg >= 0 ? current.bold : pen.bold;
        blank.blink = current.fg >= 0 ? current.blink : false;
        choices[n++] = {' ', blank};
        return n;
    }
    choices[n++] = {cell.ch, pen};
    if (cell.ch == UPPER_HALF_BLOCK && !cell.blink) {
        TermPen lower = pen;
        lower.fg = ColourCode(cell.bg, colours, false);
        lower.bg = ColourCode(cell.fg, colours, true);
        if (colours == COLOURS_8) {
            lower.bold = lower.fg >= 8;
        }
        choices[n++] = {LOWER_HALF_BLOCK, lower};
        // Both halves alike (as sent): a blank in the background colour.
        if (pen.bg == lower.bg || (colours != COLOURS_8 && pen.fg == pen.bg)) {
            TermPen blank = pen;
            blank.fg = current.fg >= 0 ? current.fg : pen.fg;
            blank.bold = current.fg >= 0 ? current.bold : pen.bold;
            choices[n++] = {' ', blank};
        }
    }
    return n;
}

// Draws the cell with the choice that sends the fewest bytes.
void DrawCell(const TermCell& cell, TerminalColours colours, TermPen* pen, std::string* out) {
    CellChoice choices[3];
    int n = CellChoices(cell, *pen, colours, choices);
    int best = 0;
    std::string bestSgr;
    size_t bestCost = 0;
    for (int i = 0; i < n; ++i) {
        std::string sgr = PenChange(*pen, choices[i].pen, colours);
        size_t cost = sgr.size() + std::strlen(Cp437GlyphUtf8(choices[i].ch));
        if (i == 0 || cost < bestCost) {
            best = i;
            bestSgr = sgr;
            bestCost = cost;
        }
    }
    *out += bestSgr;
    *out += Cp437GlyphUtf8(choices[best].ch);
    *pen = choices[best].pen;
}

// Moves the cursor from (atRow, atColumn) (-1: unknown) to (row, column)
// with the shortest sequence: a position, a column, a move right or left,
// or writing the cells in between again when they need no pen change.
void MoveCursor(const TermLayout& want, int row, int column, int atRow, int atColumn,
                const TermPen& pen, TerminalColours colours, std::string* out) {
    if (atRow == row && atColumn == column) {
        return;
    }
    std::string best;
    if (row == 0 && column == 0) {
        best = "\x1b[H";
    } else if (column == 0) {
        Append(&best, "\x1b[%dH", row + 1, 0);
    } else {
        Append(&best, "\x1b[%d;%dH", row + 1, column + 1);
    }
    auto consider = [&](const std::string& candidate) {
        if (candidate.size() < best.size()) {
            best = candidate;
        }
    };
    if (atRow == row && atColumn >= 0) {
        std::string move;
        Append(&move, "\x1b[%dG", column + 1, 0);
        consider(move);
        if (column > atColumn) {
            move.clear();
            if (column - atColumn == 1) {
                move = "\x1b[C";
            } else {
                Append(&move, "\x1b[%dC", column - atColumn, 0);
            }
            consider(move);
            // The cells in between are already right: write them again if
            // the pen draws them as they are.
            std::string again;
            for (int c = atColumn; c < column && again.size() < best.size(); ++c) {
                const TermCell& cell = want.cells[static_cast<size_t>(row) * want.columns + c];
                CellChoice choices[3];
                int n = CellChoices(cell, pen, colours, choices);
                int fits = -1;
                for (int i = 0; i < n && fits < 0; ++i) {
                    if (PenChange(pen, choices[i].pen, colours).empty()) {
                        fits = i;
                    }
                }
                if (fits < 0) {
                    again = best;  // not cheaper
                    break;
                }
                again += Cp437GlyphUtf8(choices[fits].ch);
            }
            consider(again);
        } else {
            move.clear();
            Append(&move, "\x1b[%dD", atColumn - column, 0);
            consider(move);
        }
    }
    *out += best;
}

bool SameRow(const TermLayout& a, int rowA, const TermLayout& b, int rowB) {
    const TermCell* x = &a.cells[static_cast<size_t>(rowA) * a.columns];
    const TermCell* y = &b.cells[static_cast<size_t>(rowB) * b.columns];
    return std::equal(x, x + a.columns, y);
}

// A screen moved by whole lines (the reader scrolled) is moved on the
// terminal too: within a scroll region (DECSTBM) lines are deleted (DL) or
// inserted (IL), and only the rows that come in are drawn after. The move
// chosen is the one that puts the most changed rows right; *shown follows,
// the new rows unknown so that they are drawn.
void ScrollMovedLines(const TermLayout& want, TermLayout* shown, std::string* out) {
    const int MIN_ROWS_SAVED = 2;
    int bestShift = 0, bestTop = 0, bestBottom = 0, bestSaved = 0;
    std::vector<bool> same(static_cast<size_t>(want.rows));
    for (int row = 0; row < want.rows; ++row) {
        same[row] = SameRow(want, row, *shown, row);
    }
    for (int shift = -want.rows / 2; shift <= want.rows / 2; ++shift) {
        if (shift == 0) {
            continue;
        }
        // Runs of want rows equal to the shown row `shift` below them.
        int start = -1, saved = 0;
        for (int row = 0; row <= want.rows; ++row) {
            int from = row + shift;
            bool moved = row < want.rows && from >= 0 && from < want.rows &&
                         SameRow(want, row, *shown, from);
            if (moved) {
                if (start < 0) {
                    start = row;
                    saved = 0;
                }
                saved += same[row] ? 0 : 1;
                continue;
            }
            if (start >= 0 && saved > bestSaved) {
                bestShift = shift;
                bestTop = start;
                bestBottom = row - 1;
                bestSaved = saved;
            }
            start = -1;
        }
    }
    if (bestSaved < MIN_ROWS_SAVED) {
        return;
    }
    // Up by k: rows top..bottom+k scroll up, k rows come in at the bottom.
    // Down by k: rows top-k..bottom scroll down, k come in at the top.
    int k = std::abs(bestShift);
    int regionTop = bestShift > 0 ? bestTop : bestTop - k;
    int regionBottom = bestShift > 0 ? bestBottom + k : bestBottom;
    Append(out, "\x1b[%d;%dr", regionTop + 1, regionBottom + 1);
    Append(out, "\x1b[%dH", regionTop + 1, 0);
    Append(out, bestShift > 0 ? "\x1b[%dM" : "\x1b[%dL", k, 0);
    *out += "\x1b[r";
    TermCell unknown;
    unknown.ch = 0;
    unknown.fg = unknown.bg = 0xFFFFFFFF;  // matches no cell, so it is drawn
    auto rowAt = [&](int row) {
        return shown->cells.begin() + static_cast<long>(row) * shown->columns;
    };
    if (bestShift > 0) {
        std::copy(rowAt(regionTop + k), rowAt(regionBottom + 1), rowAt(regionTop));
        std::fill(rowAt(regionBottom + 1 - k), rowAt(regionBottom + 1), unknown);
    } else {
        std::copy_backward(rowAt(regionTop), rowAt(regionBottom + 1 - k), rowAt(regionBottom + 1));
        std::fill(rowAt(regionTop), rowAt(regionTop + k), unknown);
    }
}

}  // namespace

TerminalColours ChooseTerminalColours(const char* colorterm, bool rgb, int colors) {
    if (rgb || colors >= 0x1000000 ||
        (colorterm != nullptr &&
         (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))) {
        return COLOURS_TRUE;
    }
    return colors >= 16 ? COLOURS_16 : COLOURS_8;
}

int NearestTextColour(uint32_t rgb) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        uint32_t c = TextColourRgb(i);
        long dr = static_cast<long>(rgb >> 16) - static_cast<long>(c >> 16);
        long dg = static_cast<long>((rgb >> 8) & 0xFF) - static_cast<long>((c >> 8) & 0xFF);
        long db = static_cast<long>(rgb & 0xFF) - static_cast<long>(c & 0xFF);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::string CellSgr(const TermCell& cell, TerminalColours colours) {
    std::string out = "\x1b[0";
    if (colours == COLOURS_TRUE) {
        AppendRgb(&out, 38, cell.fg);
        AppendRgb(&out, 48, cell.bg);
    } else {
        int fg = NearestTextColour(cell.fg);
        int bg = NearestTextColour(cell.bg);
        if (colours == COLOURS_16) {
            Append(&out, ";%d;%d", (fg < 8 ? 30 : 90) + DOS_TO_ANSI[fg & 7],
                   (bg < 8 ? 40 : 100) + DOS_TO_ANSI[bg & 7]);
        } else {
            // Eight colours: bright foregrounds as bold, backgrounds dimmed.
            if (fg >= 8) {
                out += ";1";
            }
            Append(&out, ";%d;%d", 30 + DOS_TO_ANSI[fg & 7], 40 + DOS_TO_ANSI[bg & 7]);
        }
    }
    if (cell.blink) {
        out += ";5";
    }
    out += "m";
    return out;
}

std::string DrawTerminal(const TermLayout& want, TermLayout* shown, TerminalColours colours) {
    std::string out;
    bool full = shown->columns != want.columns || shown->rows != want.rows ||
                shown->cells.size() != want.cells.size();
    TermPen pen = shown->pen;
    bool cursorShown = shown->cursorShown;
    if (full) {
        out += "\x1b[0m\x1b[2J";
        pen = TermPen();
    }
    auto hideCursor = [&] {
        // Hidden while drawing, so it does not run along the screen.
        if (cursorShown) {
            out += "\x1b[?25l";
            cursorShown = false;
        }
    };
    if (!full) {
        ScrollMovedLines(want, shown, &out);
    }
    int atRow = -1, atColumn = -1;  // where the terminal's cursor is, -1 unknown
    for (int row = 0; row < want.rows; ++row) {
        for (int column = 0; column < want.columns; ++column) {
            size_t i = static_cast<size_t>(row) * want.columns + column;
            const TermCell& cell = want.cells[i];
            if (!full && shown->cells[i] == cell) {
                continue;
            }
            hideCursor();
            MoveCursor(want, row, column, atRow, atColumn, pen, colours, &out);
            DrawCell(cell, colours, &pen, &out);
            atRow = row;
            // Autowrap is off: after the last column the cursor stays on it.
            atColumn = column + 1 < want.columns ? column + 1 : -1;
        }
    }
    if (want.cursorVisible) {
        // Drawing hid it; else it may already stand where it should.
        if (!cursorShown || !shown->cursorVisible || shown->cursorRow != want.cursorRow ||
            shown->cursorColumn != want.cursorColumn) {
            MoveCursor(want, want.cursorRow, want.cursorColumn, atRow, atColumn, pen, colours,
                       &out);
        }
        if (!cursorShown) {
            out += "\x1b[?25h";
            cursorShown = true;
        }
    } else {
        hideCursor();
    }
    *shown = want;
    shown->pen = pen;
    shown->cursorShown = cursorShown;
    return out;
}

}  // namespace host
