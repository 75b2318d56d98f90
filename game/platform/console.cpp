// The console: printing on the text screen and on the picture screen.
//
// Text mode: 80x25 cells at 0xB8000, two bytes each (CP437 character, then
// attribute: bits 0-3 foreground, 4-6 background, 7 blink). The game sets
// only the foreground; the background stays 0.
// Picture mode: a 40x25 grid of 8x8 characters drawn into the frame buffer
// at 0xA0000 (320 bytes a row) in the drawing colour on colour 0; the grid is
// also kept as (character, colour) cells.
// Print zones are 14 columns wide (1, 15, 29, ...). A text that reaches the
// right edge goes on at column 1 of the next row; a number that does not fit
// in the rest of a row starts on the next. Going below the last row scrolls.
#include <cstring>

#include "game/platform/machine.h"
#include "host/cp437.h"

namespace tavarix {

ScreenMode screenMode = MODE_TEXT;
PictureCell pictureText[PICTURE_ROWS][PICTURE_COLUMNS];
bool showCursor = false;

namespace {

const int ZONE_WIDTH = 14;

int cursorRow = 1;
int cursorColumn = 1;  // one past the right edge after the last column is written
uint8_t color = DEFAULT_TEXT_COLOR;

int Columns() {
    return screenMode == MODE_PICTURE ? PICTURE_COLUMNS : TEXT_COLUMNS;
}

int Rows() {
    return screenMode == MODE_PICTURE ? PICTURE_ROWS : TEXT_ROWS;
}

uint8_t TextAttribute() {
    // Colours 16-31 are the blinking forms of 0-15, as in BASIC.
    return uint8_t((color & 0x0F) | (color & 0x10 ? 0x80 : 0));
}

uint8_t* TextCell(int row, int column) {
    return Memory() + TEXT_BUFFER + ((row - 1) * TEXT_COLUMNS + (column - 1)) * 2;
}

void DrawGlyph(int row, int column, uint8_t character, uint8_t ink) {
    const uint8_t* font = PictureFont();
    if (font == nullptr) return;
    const uint8_t* glyph = font + character * GLYPH_SIZE;
    uint8_t* pixels =
        Memory() + FRAME_BUFFER + (row - 1) * GLYPH_SIZE * FRAME_WIDTH + (column - 1) * GLYPH_SIZE;
    for (int y = 0; y < GLYPH_SIZE; y++) {
        for (int x = 0; x < GLYPH_SIZE; x++) {
            pixels[y * FRAME_WIDTH + x] = (glyph[y] & (0x80 >> x)) ? ink : 0;
        }
    }
}

void BlankTextRow(int row) {
    for (int column = 1; column <= TEXT_COLUMNS; column++) {
        uint8_t* cell = TextCell(row, column);
        cell[0] = ' ';
        cell[1] = TextAttribute();
    }
}

void ScrollUp() {
    if (screenMode == MODE_TEXT) {
        uint8_t* text = Memory() + TEXT_BUFFER;
        std::memmove(text, text + TEXT_COLUMNS * 2, (TEXT_ROWS - 1) * TEXT_COLUMNS * 2);
        BlankTextRow(TEXT_ROWS);
    } else if (screenMode == MODE_PICTURE) {
        uint8_t* pixels = Memory() + FRAME_BUFFER;
        const int rowBytes = GLYPH_SIZE * FRAME_WIDTH;
        std::memmove(pixels, pixels + rowBytes, (PICTURE_ROWS - 1) * rowBytes);
        std::memset(pixels + (PICTURE_ROWS - 1) * rowBytes, 0, rowBytes);
        std::memmove(pictureText[0], pictureText[1], sizeof pictureText - sizeof pictureText[0]);
        std::memset(pictureText[PICTURE_ROWS - 1], 0, sizeof pictureText[0]);
    }
}

void NewLine() {
    cursorColumn = 1;
    if (cursorRow < Rows()) {
        cursorRow++;
    } else {
        ScrollUp();
    }
}

void PutCharacter(uint8_t character) {
    if (cursorColumn > Columns()) NewLine();
    if (screenMode == MODE_TEXT) {
        uint8_t* cell = TextCell(cursorRow, cursorColumn);
        cell[0] = character;
        cell[1] = TextAttribute();
    } else if (screenMode == MODE_PICTURE) {
        pictureText[cursorRow - 1][cursorColumn - 1] = {character, color};
        DrawGlyph(cursorRow, cursorColumn, character, color);
    }
    cursorColumn++;
}

void FinishPrint(PrintEnd end) {
    if (end == PRINT_NEWLINE) {
        NewLine();
    } else if (end == PRINT_ZONE) {
        int blanks = ZONE_WIDTH - (cursorColumn - 1) % ZONE_WIDTH;
        // Past the last zone start of the row the next zone is column 1 of
        // the next row, as in BASIC; nothing is written on the way there.
        if (cursorColumn + blanks > Columns()) {
            NewLine();
        } else {
            for (int i = 0; i < blanks; i++)
                PutCharacter(' ');
        }
    }
}

void PrintItem(const std::string& text) {
    if (cursorColumn > 1 && cursorColumn - 1 + int(text.size()) > Columns()) NewLine();
    for (char c : text)
        PutCharacter(uint8_t(c));
}

}  // namespace

void ResetConsole() {
    color = screenMode == MODE_PICTURE ? DEFAULT_PICTURE_COLOR : DEFAULT_TEXT_COLOR;
    showCursor = false;
    ClearScreen();
}

void ClearScreen() {
    if (screenMode == MODE_TEXT) {
        for (int row = 1; row <= TEXT_ROWS; row++)
            BlankTextRow(row);
    } else if (screenMode == MODE_PICTURE) {
        std::memset(Memory() + FRAME_BUFFER, 0, FRAME_WIDTH * FRAME_HEIGHT);
    }
    std::memset(pictureText, 0, sizeof pictureText);
    cursorRow = 1;
    cursorColumn = 1;
}

void SetColor(int foreground) {
    color = uint8_t(screenMode == MODE_PICTURE ? foreground & 0xFF : foreground & 0x1F);
}

void Locate(int row, int column) {
    // Positions off the screen are held at its edges.
    if (row > 0) cursorRow = row > Rows() ? Rows() : row;
    if (column > 0) cursorColumn = column > Columns() ? Columns() : column;
}

int CursorRow() {
    return cursorRow;
}

int CursorColumn() {
    return cursorColumn > Columns() ? Columns() : cursorColumn;
}

void Print(std::string_view text, PrintEnd end) {
    for (char c : text)
        PutCharacter(uint8_t(c));
    FinishPrint(end);
}

void PrintNumber(double value, PrintEnd end) {
    PrintItem(FormatSingle(value));
    FinishPrint(end);
}

void PrintMoney(double value, PrintEnd end) {
    PrintItem(FormatDouble(value));
    FinishPrint(end);
}

void EraseLastCharacter() {
    if (cursorColumn > 1) {
        cursorColumn--;
    } else if (cursorRow > 1) {
        cursorRow--;
        cursorColumn = Columns();
    } else {
        return;
    }
    int row = cursorRow;
    int column = cursorColumn;
    PutCharacter(' ');
    cursorRow = row;
    cursorColumn = column;
}

}  // namespace tavarix
