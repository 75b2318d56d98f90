// TextScreen: the drawing primitives and the saved-screen stack.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "reader/screen/screen.h"

namespace quilview {

uint8_t currentAttribute = BLANK_ATTRIBUTE;
int32_t screenStackDepth = 0;

namespace {

const uint8_t SHADOW_ATTRIBUTE = 0x08;
const uint8_t FRAME_HORIZONTAL = 205;
const uint8_t FRAME_VERTICAL = 186;
const uint8_t FRAME_TOP_LEFT = 201;
const uint8_t FRAME_BOTTOM_LEFT = 200;
const uint8_t FRAME_TOP_RIGHT = 187;
const uint8_t FRAME_BOTTOM_RIGHT = 188;

uint8_t screenStack[SCREEN_STACK_SLOTS][SCREEN_SLOT_BYTES];
int screenStackBytes[SCREEN_STACK_SLOTS];  // bytes saved in each slot

bool OnScreen(int32_t x, int32_t y) {
    return x >= 0 && x < screenWidth && y >= 0 && y < screenRows;
}

uint8_t* Cell(int32_t x, int32_t y) {
    return &screenCells[(y * screenWidth + x) * 2];
}

void SetCell(int32_t x, int32_t y, uint8_t character, uint8_t attribute) {
    if (!OnScreen(x, y)) return;
    Cell(x, y)[0] = character;
    Cell(x, y)[1] = attribute;
}

int ScreenBytes() {
    int bytes = screenWidth * screenRows * 2;
    return bytes < SCREEN_SLOT_BYTES ? bytes : SCREEN_SLOT_BYTES;
}

}  // namespace

bool SetVideoMode(int columns, int rows) {
    if (!SwitchVideoMode(columns, rows)) return false;
    SetForeground(7);
    SetBackground(0);
    ClearScreen();
    return true;
}

void SetForeground(uint8_t colour) {
    currentAttribute = (currentAttribute & 0x70) | (colour & 0x0F) | (colour & 0x80);
}

void SetBackground(uint8_t colour) {
    currentAttribute = (currentAttribute & 0x8F) | ((colour & 7) << 4);
}

void SetAttribute(uint8_t attribute) {
    currentAttribute = attribute;
}

void ClearScreen() {
    for (int32_t y = 0; y < screenRows; ++y)
        ClearToLineEnd(0, y);
}

void PushScreen() {
    // Every pop-up pushes before it measures the screen; the first one may
    // come before anything opened the display (the start-up's error boxes),
    // when a short terminal's rows are not known yet.
    FitScreenToDisplay();
    if (screenStackDepth >= SCREEN_STACK_SLOTS) return;
    screenStackBytes[screenStackDepth] = ScreenBytes();
    std::memcpy(screenStack[screenStackDepth], screenCells, ScreenBytes());
    ++screenStackDepth;
}

void PopScreen() {
    if (screenStackDepth <= 0) return;
    --screenStackDepth;
    RestoreScreen(screenStackDepth);
}

void RestoreScreen(int slot) {
    if (slot < 0 || slot >= SCREEN_STACK_SLOTS) return;
    // A terminal that grew meanwhile has more rows than were saved: those
    // stay as they are rather than taking bytes the slot never held.
    int bytes = ScreenBytes();
    if (bytes > screenStackBytes[slot]) bytes = screenStackBytes[slot];
    std::memcpy(screenCells, screenStack[slot], bytes);
}

void ResaveScreen(int slot) {
    if (slot < 0 || slot >= screenStackDepth) return;
    screenStackBytes[slot] = ScreenBytes();
    std::memcpy(screenStack[slot], screenCells, ScreenBytes());
}

void ClearToLineEnd(int32_t x, int32_t y) {
    if (x >= screenWidth || y < 0 || y >= screenRows) return;
    for (int32_t col = x < 0 ? 0 : x; col < screenWidth; ++col) {
        SetCell(col, y, ' ', currentAttribute);
    }
}

void PutText(int32_t x, int32_t y, int32_t maxLength, const char* text, const uint8_t* attrs) {
    if (y < 0 || y >= screenRows || x >= screenWidth || text == nullptr) return;
    int64_t n = int64_t(std::strlen(text));
    if (n <= 0) return;
    int64_t end = int64_t(x) + (n < maxLength ? n : maxLength);
    if (end > screenWidth) end = screenWidth;
    for (int64_t col = x, i = 0; col < end; ++col, ++i) {
        if (col < 0) continue;
        SetCell(int32_t(col), y, uint8_t(text[i]), attrs ? attrs[i] : currentAttribute);
    }
}

void PutString(int32_t x, int32_t y, const char* text) {
    PutText(x, y, int32_t(std::strlen(text)), text, nullptr);
}

void PutCentered(int32_t y, const char* text) {
    int32_t n = int32_t(std::strlen(text));
    if (n == 0) return;
    // Kept: both halves round down, so a text of odd length sits one column
    // right of the middle (a box's message can touch its right frame); every
    // box and screen is laid out on this.
    PutText(screenWidth / 2 - n / 2, y, n, text, nullptr);
}

void PrintAt(int32_t x, int32_t y, const char* format, ...) {
    char buffer[FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    PutString(x, y, buffer);
}

void PaintSpan(int32_t y, int32_t x1, int32_t x2, uint8_t attribute) {
    if (x2 < x1) {
        int32_t swap = x1;
        x1 = x2;
        x2 = swap;
    }
    if (y < 0 || y >= screenRows || x1 >= screenWidth || x2 < 0) return;
    if (x1 < 0) x1 = 0;
    if (x2 > screenWidth - 1) x2 = screenWidth - 1;
    for (int32_t col = x1; col <= x2; ++col)
        Cell(col, y)[1] = attribute;
}

void DrawBox(int32_t x, int32_t y, int32_t w, int32_t h, int flags) {
    if (flags & BOX_SHADOW) {
        for (int32_t r = y; r < y + h; ++r) {
            for (int32_t col = x; col < x + w; ++col) {
                if (OnScreen(col + 2, r + 1)) Cell(col + 2, r + 1)[1] = SHADOW_ATTRIBUTE;
            }
        }
    }
    // The fill only visits rows and columns on the screen.
    int64_t top = y < 0 ? 0 : y, bottom = int64_t(y) + h, left = x < 0 ? 0 : x,
            right = int64_t(x) + w;
    if (bottom > screenRows) bottom = screenRows;
    if (right > screenWidth) right = screenWidth;
    for (int64_t r = top; r < bottom; ++r) {
        for (int64_t col = left; col < right; ++col) {
            SetCell(int32_t(col), int32_t(r), ' ', currentAttribute);
        }
    }
    if (!(flags & BOX_FRAME)) return;
    for (int32_t col = x; col < x + w; ++col) {
        SetCell(col, y, FRAME_HORIZONTAL, currentAttribute);
        SetCell(col, y + h - 1, FRAME_HORIZONTAL, currentAttribute);
    }
    for (int32_t r = y; r < y + h; ++r) {
        SetCell(x, r, FRAME_VERTICAL, currentAttribute);
        SetCell(x + w - 1, r, FRAME_VERTICAL, currentAttribute);
    }
    SetCell(x, y, FRAME_TOP_LEFT, currentAttribute);
    SetCell(x, y + h - 1, FRAME_BOTTOM_LEFT, currentAttribute);
    SetCell(x + w - 1, y, FRAME_TOP_RIGHT, currentAttribute);
    SetCell(x + w - 1, y + h - 1, FRAME_BOTTOM_RIGHT, currentAttribute);
}

uint8_t ReversedAttribute(uint8_t attribute, bool bright) {
    uint8_t foreground = attribute & 0x0F;
    uint8_t background = (attribute >> 4) & 0x07;
    uint8_t reversed = uint8_t(((foreground & 0x07) << 4) | background | (attribute & 0x80));
    // Text in its own background colour has no reverse that differs.
    if ((foreground & 0x07) == background) reversed = background == 7 ? 0x07 : 0x70;
    return bright ? uint8_t(reversed | 0x08) : reversed;
}

void ReverseSpan(int32_t y, int32_t x1, int32_t x2, bool bright) {
    if (x2 < x1) std::swap(x1, x2);
    if (y < 0 || y >= screenRows || x1 >= screenWidth || x2 < 0) return;
    x1 = x1 < 0 ? 0 : x1;
    x2 = x2 >= screenWidth ? screenWidth - 1 : x2;
    for (int32_t x = x1; x <= x2; ++x)
        Cell(x, y)[1] = ReversedAttribute(Cell(x, y)[1], bright);
}

}  // namespace quilview
