// Terminal cell layout as pure functions: a frame's text, its picture as
// half blocks with the text printed over it, the too-small message. See
// cells.h.
#include "host/terminal/cells.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/cp437.h"

namespace host {

namespace {

void LayoutMessage(int columns, int rows, int neededColumns, int neededRows, TermLayout* layout) {
    char text[160];
    if (rows >= neededRows) {
        std::snprintf(text, sizeof text,
                      "This terminal is %d columns wide; the screen needs %d. Please widen it.",
                      columns, neededColumns);
    } else if (columns >= neededColumns) {
        std::snprintf(text, sizeof text,
                      "This terminal is %d rows tall; the screen needs %d. Please make it taller.",
                      rows, neededRows);
    } else {
        std::snprintf(text, sizeof text,
                      "This terminal is %dx%d; the screen needs %dx%d. Please enlarge it.", columns,
                      rows, neededColumns, neededRows);
    }
    // Words wrapped to the width, from the top left.
    std::string message = text;
    int row = 0, column = 0;
    size_t at = 0;
    while (at < message.size() && row < rows) {
        size_t end = message.find(' ', at);
        if (end == std::string::npos) {
            end = message.size();
        }
        int length = static_cast<int>(end - at);
        if (column > 0 && column + length > columns) {
            ++row;
            column = 0;
            continue;
        }
        for (int i = 0; i < length && row < rows; ++i) {
            if (column >= columns) {
                ++row;
                column = 0;
                if (row >= rows) {
                    break;
                }
            }
            layout->cells[row * columns + column].ch = static_cast<uint8_t>(message[at + i]);
            ++column;
        }
        ++column;
        at = end + 1;
    }
}

// Whether a text row shows anything: a glyph or a coloured background.
bool RowHoldsText(const FrameCopy& frame, int row) {
    for (int column = 0; column < frame.columns; ++column) {
        const uint8_t* cell = &frame.cells[(row * frame.columns + column) * 2];
        bool blank = cell[0] == ' ' || cell[0] == 0 || cell[0] == 0xFF;
        if (!blank || (cell[1] & 0x70) != 0) {
            return true;
        }
    }
    return false;
}

void LayoutText(const FrameCopy& frame, TermLayout* layout) {
    int showRows = std::min(frame.rows, layout->rows);
    int showColumns = std::min(frame.columns, layout->columns);
    // A frame taller than the terminal: the rows that hold text and the
    // cursor when they fit (the game's 25 rows on 24), else its top, moved
    // down as far as it takes to keep the cursor in view.
    int first = 0;
    int firstUsed = -1, lastUsed = -1;
    if (frame.rows > showRows) {
        for (int row = 0; row < frame.rows; ++row) {
            bool used = RowHoldsText(frame, row) || (frame.cursorVisible && frame.cursorRow == row);
            if (used) {
                firstUsed = firstUsed < 0 ? row : firstUsed;
                lastUsed = row;
            }
        }
    }
    if (firstUsed >= 0 && lastUsed - firstUsed < showRows) {
        first = std::max(0, lastUsed - showRows + 1);
    } else if (frame.cursorVisible && frame.cursorRow >= showRows) {
        first = frame.cursorRow - showRows + 1;
    }
    for (int row = 0; row < showRows; ++row) {
        for (int column = 0; column < showColumns; ++column) {
            const uint8_t* cell = &frame.cells[((first + row) * frame.columns + column) * 2];
            TermCell& out = layout->cells[row * layout->columns + column];
            out.ch = cell[0];
            out.fg = TextColourRgb(cell[1] & 15);
            out.bg = TextColourRgb((cell[1] >> 4) & 7);
            out.blink = (cell[1] & ATTRIBUTE_BLINK) != 0;
        }
    }
    if (frame.cursorVisible && frame.cursorColumn < showColumns) {
        layout->cursorVisible = true;
        layout->cursorColumn = frame.cursorColumn;
        layout->cursorRow = frame.cursorRow - first;
    }
}

// The picture's text as characters over it: each text row on the terminal
// row its middle falls on, each run of characters from the column its
// first cell lies on. Rows that would share a terminal row go on the next ones, in order.
void LayoutPictureText(const FrameCopy& frame, const uint32_t colours[256],
                       const bool text[PICTURE_TEXT_ROWS][PICTURE_TEXT_COLUMNS],
                       TermLayout* layout) {
    int left = layout->pictureLeft, top = layout->pictureTop;
    int width = layout->pictureWidth, height = layout->pictureHeight;
    int place[PICTURE_TEXT_ROWS];
    int used[PICTURE_TEXT_ROWS];
    int count = 0;
    for (int row = 0; row < PICTURE_TEXT_ROWS; ++row) {
        bool any = false;
        for (int column = 0; column < PICTURE_TEXT_COLUMNS; ++column) {
            any = any || text[row][column];
        }
        if (any) {
            int glyphHeight = PICTURE_HEIGHT / PICTURE_TEXT_ROWS;
            int want = top + (row * glyphHeight + glyphHeight / 2) * height / PICTURE_HEIGHT;
            place[count] = count > 0 ? std::max(want, place[count - 1] + 1) : want;
            used[count++] = row;
        }
    }
    // Pushed past the bottom: back up, keeping the order.
    for (int i = count - 1; i >= 0; --i) {
        int limit = i == count - 1 ? top + height - 1 : place[i + 1] - 1;
        place[i] = std::min(place[i], limit);
    }
    for (int i = 0; i < count; ++i) {
        if (place[i] < 0) {
            continue;  // more text rows than the terminal has
        }
        int row = used[i];
        for (int start = 0; start < PICTURE_TEXT_COLUMNS;) {
            if (!text[row][start]) {
                ++start;
                continue;
            }
            int end = start;
            while (end < PICTURE_TEXT_COLUMNS && text[row][end]) {
                ++end;
            }
            // From where its first cell lies: lines that start alike stay
            // aligned, and a run cannot reach the next one (a cell is at
            // least one column wide).
            int at = left + start * width / PICTURE_TEXT_COLUMNS;
            for (int c = start; c < end; ++c, ++at) {
                const uint8_t* cell = &frame.pictureText[(row * PICTURE_TEXT_COLUMNS + c) * 2];
                TermCell& out = layout->cells[place[i] * layout->columns + at];
                out.ch = cell[0];
                out.fg = colours[cell[1]];
                out.bg = colours[0];
                out.blink = false;
            }
            start = end;
        }
    }
}

void LayoutPicture(const FrameCopy& frame, TermLayout* layout) {
    // A cell is about twice as tall as wide, so its two halves are square
    // pixels: w cells by 2h half-cells shows 4:3 when w : 2h = 4 : 3.
    int width = std::min(layout->columns, layout->rows * 2 * ASPECT_WIDTH / ASPECT_HEIGHT);
    int height =
        std::min(layout->rows, (width * ASPECT_HEIGHT + ASPECT_WIDTH) / (2 * ASPECT_WIDTH));
    if (width <= 0 || height <= 0) {
        return;
    }
    int left = (layout->columns - width) / 2;
    int top = (layout->rows - height) / 2;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* p = &frame.palette[i * 3];
        colours[i] =
            static_cast<uint32_t>(Expand6(p[0])) << 16 | Expand6(p[1]) << 8 | Expand6(p[2]);
    }
    layout->pictureLeft = left;
    layout->pictureTop = top;
    layout->pictureWidth = width;
    layout->pictureHeight = height;
    // Where text lies the picture shows its background, colour 0: the
    // glyph's pixels would only be noise at this size.
    bool text[PICTURE_TEXT_ROWS][PICTURE_TEXT_COLUMNS] = {};
    bool anyText = false;
    if (frame.pictureText.size() == size_t(PICTURE_TEXT_ROWS * PICTURE_TEXT_COLUMNS * 2)) {
        for (int row = 0; row < PICTURE_TEXT_ROWS; ++row) {
            for (int column = 0; column < PICTURE_TEXT_COLUMNS; ++column) {
                text[row][column] =
                    frame.pictureText[(row * PICTURE_TEXT_COLUMNS + column) * 2] != 0;
                anyText = anyText || text[row][column];
            }
        }
    }
    int glyphWidth = PICTURE_WIDTH / PICTURE_TEXT_COLUMNS;
    int glyphHeight = PICTURE_HEIGHT / PICTURE_TEXT_ROWS;
    // Each half-cell is the average of the source pixels it covers.
    auto average = [&](int x0, int x1, int y0, int y1) {
        uint32_t r = 0, g = 0, b = 0, n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                bool under = anyText && text[y / glyphHeight][x / glyphWidth];
                uint32_t c = colours[under ? 0 : frame.pixels[y * PICTURE_WIDTH + x]];
                r += c >> 16;
                g += (c >> 8) & 0xFF;
                b += c & 0xFF;
                ++n;
            }
        }
        return (r / n) << 16 | (g / n) << 8 | (b / n);
    };
    int halves = height * 2;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            int x0 = column * PICTURE_WIDTH / width;
            int x1 = std::max(x0 + 1, (column + 1) * PICTURE_WIDTH / width);
            uint32_t half[2];
            for (int h = 0; h < 2; ++h) {
                int index = row * 2 + h;
                int y0 = index * PICTURE_HEIGHT / halves;
                int y1 = std::max(y0 + 1, (index + 1) * PICTURE_HEIGHT / halves);
                half[h] = average(x0, x1, y0, y1);
            }
            TermCell& out = layout->cells[(top + row) * layout->columns + left + column];
            out.ch = UPPER_HALF_BLOCK;
            out.fg = half[0];
            out.bg = half[1];
        }
    }
    if (anyText) {
        LayoutPictureText(frame, colours, text, layout);
    }
}

// The pen's code for a colour, as TermPen keeps it.
}  // namespace

bool TerminalTooSmall(const FrameCopy& frame, int columns, int rows, int minimumRows) {
    int needed = frame.kind == FRAME_TEXT ? std::max(frame.columns, MIN_TERMINAL_COLUMNS)
                                          : MIN_TERMINAL_COLUMNS;
    return columns < needed || rows < minimumRows;
}

void LayoutTerminal(const FrameCopy& frame, int columns, int rows, TermLayout* layout,
                    int minimumRows) {
    layout->columns = std::max(columns, 0);
    layout->rows = std::max(rows, 0);
    TermCell blank;
    blank.fg = TextColourRgb(7);
    blank.bg = 0;
    layout->cells.assign(static_cast<size_t>(layout->columns) * layout->rows, blank);
    layout->cursorVisible = false;
    layout->cursorColumn = layout->cursorRow = 0;
    if (TerminalTooSmall(frame, layout->columns, layout->rows, minimumRows)) {
        int needed = frame.kind == FRAME_TEXT ? std::max(frame.columns, MIN_TERMINAL_COLUMNS)
                                              : MIN_TERMINAL_COLUMNS;
        LayoutMessage(layout->columns, layout->rows, needed, minimumRows, layout);
        return;
    }
    if (frame.kind == FRAME_TEXT) {
        LayoutText(frame, layout);
    } else if (frame.kind == FRAME_PICTURE) {
        LayoutPicture(frame, layout);
    }
}

}  // namespace host
