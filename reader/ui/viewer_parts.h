// What the viewer's files share among themselves: positions in the
// document, the moves of the view that several keys make, and the search
// the key table starts. Private to reader/ui.
#pragma once

#include <cstdint>

#include "reader/document/document.h"
#include "reader/ui/viewer.h"

namespace quilview {

inline bool ValidDisplayLine(int32_t d) {
    return d >= 0 && d < document.displayCount;
}

// The stored line shown by display line d, -1 outside the table.
inline int32_t StoredLineAt(int32_t d) {
    return ValidDisplayLine(d) ? document.displayLines[d].line : -1;
}

// The first display line of stored line s, -1 when there is none.
int32_t FirstDisplayLineOf(int32_t s);
// The page bounds of display line d, when it is in the table.
void SetPageOf(int32_t d);
// topLine no further down than the page allows, and never above the page.
void ClampTopLine();
// The selected link's line is in the text area.
bool CursorOnScreen();
// The current position, for Backspace to return to; the oldest entry goes
// when the history is full.
void PushHistory();
// Scrolls sideways, if need be, so that columns first ... last (of the
// line's text) are on the screen.
void RevealColumns(const DocLine& line, int32_t first, int32_t last);
// Brings display line d into the text area with as little scrolling as
// possible.
void RevealLine(int32_t d);

// The screen column where column 0 of a piece's stored line lands: a
// centred line is placed by its centring, any other scrolled by the left
// column. The drawing and the mouse both place text by it.
int32_t LineShift(const DisplayLine& piece, const DocLine& line);
// Clears the screen and draws the bars and the page.
void DrawWholeScreen();

// The keys of the search (search.cpp): "/" asks for a text and looks from
// the top line on; n and N look again forward and backward.
Redraw StartSearch();
Redraw SearchAgain(bool forward);
// Marks the search's matches on text row `row`, which shows display line d
// placed by `shift` (LineShift): each in reverse video of its cells, the
// current one also bright.
void MarkMatches(int32_t row, int32_t d, int32_t shift);
// Some match of the search is marked on the screen.
bool MarksOnScreen();

}  // namespace quilview
