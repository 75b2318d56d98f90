// Video memory and the text modes.
//
// On a PC the reader wrote its cells to the colour text memory at 0xB8000
// and set modes through the video BIOS (int 10h): mode 3 for 80x25; mode 3
// and the 8x8 ROM font (AX = 1112h) for 80x50; VESA modes 108h, 10Ah and
// 10Ch (AX = 4F02h) for 80x60, 132x43 and 132x60. Here the cells live in
// screenCells and the presenter shows them; a mode is just a size.
#include <cstring>

#include "reader/platform/machine.h"
#include "reader/platform/platform.h"

namespace quilview {

uint8_t screenCells[SCREEN_CELL_BYTES];
int32_t screenWidth = 80;
int32_t screenRows = 25;

namespace {

struct VideoMode {
    int columns;
    int rows;
};

const VideoMode MODES[] = {{80, 25}, {80, 50}, {80, 60}, {132, 43}, {132, 60}};

int modeRows = 25;  // the rows of the mode set, before a short terminal cuts them
bool resizePending = false;

void BlankCells(int fromByte) {
    for (int i = fromByte; i + 1 < SCREEN_CELL_BYTES; i += 2) {
        screenCells[i] = ' ';
        screenCells[i + 1] = BLANK_ATTRIBUTE;
    }
}

int RowsShown(int rows) {
    int available = hooks.availableRows ? hooks.availableRows() : 0;
    if (available <= 0 || available >= rows) return rows;
    return available < MIN_SCREEN_ROWS ? (rows < MIN_SCREEN_ROWS ? rows : MIN_SCREEN_ROWS)
                                       : available;
}

}  // namespace

void ResetMachine() {
    screenWidth = 80;
    screenRows = 25;
    modeRows = 25;
    resizePending = false;
    BlankCells(0);
}

bool SwitchVideoMode(int columns, int rows) {
    bool known = false;
    for (const VideoMode& mode : MODES)
        known |= mode.columns == columns && mode.rows == rows;
    if (!known) return false;
    if (hooks.canShow && !hooks.canShow(columns, rows)) return false;
    if (hooks.modeChanging) hooks.modeChanging(columns, rows);
    modeRows = rows;
    screenWidth = columns;
    screenRows = RowsShown(rows);
    resizePending = false;
    BlankCells(0);
    return true;
}

void NoteAvailableRows() {
    int rows = RowsShown(modeRows);
    if (rows == screenRows) return;
    // Rows that come into view are blank until the caller redraws.
    if (rows > screenRows) BlankCells(screenRows * screenWidth * 2);
    screenRows = rows;
    resizePending = true;
}

void FitScreenToDisplay() {
    if (hooks.open) hooks.open();
    NoteAvailableRows();
}

bool TakeScreenResize() {
    bool resized = resizePending;
    resizePending = false;
    return resized;
}

}  // namespace quilview
