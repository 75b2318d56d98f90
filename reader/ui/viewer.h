// The viewer: one page of the loaded document at a time on the text screen,
// a link cursor, jumps to labels and back along a history, wrap on and off,
// the help box.
//
// Row 0 is the title bar, rows 1 ... screenRows - 2 the text area and the
// last row the status bar; display line topLine + i is on text row 1 + i.
// The navigation works on the one ViewState and the global document; the
// key handler decides, the caller draws, so tests can drive both from tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quilview {

const int HISTORY_SIZE = 100;

struct HistoryEntry {
    int32_t topStoredLine;  // the stored line at the top when the jump was made
    int32_t cursorLine;
    int32_t cursorLink;
};

struct ViewState {
    int32_t pageFirst;   // first display line of the current page
    int32_t pageLast;    // last display line of the current page
    int32_t topLine;     // display line on the first text row
    int32_t leftColumn;  // columns of every line hidden at the left
    int32_t cursorLine;  // stored line of the selected link, -1 for none
    int32_t cursorLink;  // the link within that stored line
    int32_t historyDepth;
    HistoryEntry history[HISTORY_SIZE];  // oldest first
};

extern ViewState view;

// What the screen needs after a key.
enum Redraw {
    REDRAW_NONE,
    REDRAW_PAGE,  // DrawPage
    REDRAW_FULL   // DrawBars(1) and DrawPage
};

const int BARS_TITLE = 0;
const int BARS_STATUS = 1;
const int BARS_BOTH = 2;

// Runs the viewer on the loaded, wrapped document until Esc or Alt-X.
void RunViewer();
// The set-up of RunViewer without drawing: first page, home jump, empty
// history, first link selected.
void SetUpViewer();
// Handles one key: an ordinary key's byte, or the scan code of an extended
// key with extended set. Sets *quit for Esc and Alt-X.
Redraw HandleViewerKey(uint8_t key, bool extended, bool* quit);
// After a change of screenRows: topLine back within the page, the link
// cursor back on the screen.
void FitViewToScreen();

// The largest topLine at which the text area is still filled from the page.
int32_t MaxTop();
// The last display line in the text area.
int32_t LastVisibleLine();

void DrawBars(int mode);
void DrawPage();
void ShowHelp();

void SelectFirstLinkOnScreen();
void SelectLastLinkOnScreen();
// True when no link was found and the view should scroll.
bool SelectNextLink();
bool SelectPreviousLink();

// True when the jump was made; an undefined label shows errorFormat with
// the name in an error box.
bool JumpToLabel(const char* name, const char* errorFormat);
bool FollowLink();
bool GoBack();
void ToggleWrap();

// Tab and Shift+Tab: the next or previous link of the page in reading
// order, round from the last to the first; the view scrolls to it. False
// when the page has no link.
bool SelectLinkInOrder(bool forward);

// ---- Search ----------------------------------------------------------------

// A place in the stored lines: stored line, column of its text.
struct TextPlace {
    int32_t line;
    int32_t column;
};

// The search the viewer remembers between keys.
struct SearchState {
    std::string text;     // the last text searched for, CP437
    TextPlace match;      // the current match; line -1 for none
    bool marksShown;      // every match on the screen is marked, until Esc or a new search
    bool historyKept;     // this search's starting point is in the history
    std::string message;  // shown on the status bar until the next key
};

extern SearchState search;

// Looks for needle in any case in the stored lines as they are shown, so a
// match may run across the pieces of a wrapped line and wrap on or off
// finds the same; forward from `from` (a match starting there counts) or
// backward from it (a match starting there counts), round the document's
// end once. *wrapped tells whether it had to go round.
bool FindText(std::string_view needle, TextPlace from, bool forward, TextPlace* found,
              bool* wrapped);
// The one-line prompt on the status bar row, empty each time: Up brings
// back `last`, Enter on an empty line takes `last`, Ctrl+U clears. False
// when Esc (or an empty line with no last text) cancelled it.
bool ReadSearchText(std::string* text, const std::string& last);

}  // namespace quilview
