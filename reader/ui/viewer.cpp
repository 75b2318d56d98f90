// The viewer's navigation, drawing and key loop.
#include "reader/ui/viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reader/document/document.h"
#include "reader/ui/ui.h"

namespace quilview {

ViewState view;

namespace {

const char* const HOME_ERROR = "Home label '%s' is not defined!";
const char* const INDEX_ERROR = "Index label '%s' is not defined!";
const char* const LINK_ERROR = "Link label '%s' is not defined!";
// Left, Right, Ctrl-Left and Ctrl-Right move this many steps per press.
const int SCROLL_STEPS = 4;
const int STATUS_LINES_WIDTH = 27;
// The wheel scrolls this many lines per notch.
const int WHEEL_LINES = 3;
// A match is highlighted in this when the header's highlight colour would
// not show (plain text has none: black on black).
const uint8_t FALLBACK_HIGHLIGHT = 0x70;
const uint8_t BAR_FOREGROUND = 10;  // light green
const uint8_t BAR_BACKGROUND = 1;   // blue

const int HELP_WIDTH = 60;
const int HELP_HEIGHT = 22;
struct HelpRow {
    int row;  // below the box's top row
    const char* text;
};
const HelpRow HELP_ROWS[] = {
    {1, "Quilview online help"},
    {3, "<ARROW KEYS>    -- Moves the text / link selection  "},
    {4, "<PAGE-UP/DOWN>  -- Moves the one page up / down     "},
    {5, "<HOME/END>      -- Moves to the start / end of page "},
    {6, "<RETURN/ENTER>  -- Jumps to the selected link       "},
    {7, "<BACKSPACE>     -- Returns from a jumped link       "},
    {8, "<F1>            -- This help page                   "},
    {9, "<C>             -- Convert the document             "},
    {10, "<H>             -- Jump to home page (if defined)   "},
    {11, "<I>             -- Jump to index page (if defined)  "},
    {12, "<W>             -- Wrapping On/Off                  "},
    {13, "<ESC>           -- Quit                             "},
    {14, "<TAB/SHIFT-TAB> -- Selects the next / previous link "},
    {15, "</> <n> <N>     -- Search, next / previous match    "},
    {16, "<SPACE> <B>     -- Also one page down / up          "},
    {17, "<G> <SHIFT-G>   -- Also the start / end of page     "},
    {18, "<?> <Q>         -- Also this help page / quit       "},
    {20, "Press a key to continue.."},
};

bool ValidDisplayLine(int32_t d) {
    return d >= 0 && d < document.displayCount;
}

// The stored line shown by display line d, -1 outside the table.
int32_t StoredLineAt(int32_t d) {
    return ValidDisplayLine(d) ? document.displayLines[d].line : -1;
}

bool HasLinks(int32_t d) {
    return ValidDisplayLine(d) && document.lines[StoredLineAt(d)].linkCount > 0;
}

int32_t LinkCountAt(int32_t d) {
    return document.lines[StoredLineAt(d)].linkCount;
}

// The first display line of stored line s, -1 when there is none.
int32_t FirstDisplayLineOf(int32_t s) {
    for (int32_t d = 0; d < document.displayCount; ++d) {
        if (document.displayLines[d].line == s) return d;
    }
    return -1;
}

void SetPageOf(int32_t d) {
    if (ValidDisplayLine(d)) FindPage(d, &view.pageFirst, &view.pageLast);
}

// topLine no further down than the page allows, and never above the page.
void ClampTopLine() {
    if (view.topLine > MaxTop()) view.topLine = MaxTop();
    if (view.topLine < view.pageFirst) view.topLine = view.pageFirst;
}

bool CursorOnScreen() {
    for (int32_t d = view.topLine; d <= LastVisibleLine(); ++d) {
        if (view.cursorLine >= 0 && StoredLineAt(d) == view.cursorLine) return true;
    }
    return false;
}

void PadTo(std::string* text, size_t width) {
    if (text->size() < width) text->append(width - text->size(), ' ');
}

void SetBarAttribute() {
    SetForeground(BAR_FOREGROUND);
    SetBackground(BAR_BACKGROUND);
}

uint8_t HighlightAttribute() {
    uint8_t a = document.header.highlightAttr;
    bool invisible = (a & 0x0F) == ((a >> 4) & 0x07) || a == document.header.defaultAttr;
    return invisible ? FALLBACK_HIGHLIGHT : a;
}

// The screen column where column 0 of a piece's stored line lands: a centred
// line is placed by its centring, any other scrolled by the left column. The
// drawing and the mouse both place links by it.
int32_t LineShift(const DisplayLine& piece, const DocLine& line) {
    int32_t centre = CenterShift(line, screenWidth);
    return centre > 0 ? centre - view.leftColumn : -(piece.startCol + view.leftColumn);
}

// The attributes of columns [from, from + count) of a line, in a block kept
// for the next line drawn.
const uint8_t* LineAttrs(const DocLine& line, int32_t from, int32_t count) {
    static std::vector<uint8_t> attrs;
    if (count < 0) count = 0;
    attrs.resize(size_t(count) + 1);
    CopyAttrs(line, from, count, attrs.data());
    return attrs.data();
}

void DrawLine(int32_t row, int32_t d) {
    const DisplayLine& piece = document.displayLines[d];
    const DocLine& line = document.lines[piece.line];
    int32_t shift = LineShift(piece, line);
    bool clearTail = false;
    int32_t shown = 0;
    if (CenterShift(line, screenWidth) > 0) {
        ClearToLineEnd(0, row);
        int32_t drawn = std::min(piece.length, std::max(0, screenWidth - shift));
        PutText(shift, row, piece.length, line.text, LineAttrs(line, 0, drawn));
    } else {
        shown = piece.length - view.leftColumn;
        int32_t from = -shift;
        if (shown > 0)
            PutText(0, row, shown, line.text + from,
                    LineAttrs(line, from, std::min({shown, screenWidth, line.length - from})));
        clearTail = shown < screenWidth;
    }
    for (int32_t k = 0; k < line.linkCount; ++k) {
        const DocLink& link = line.links[k];
        bool selected = piece.line == view.cursorLine && k == view.cursorLink;
        PaintSpan(row, shift + link.startCol, shift + link.endCol,
                  selected ? document.header.selLinkAttr : document.header.linkAttr);
    }
    if (search.matchShown && search.match.line == d) {
        int32_t x = shift + piece.startCol + search.match.column;
        PaintSpan(row, x, x + int32_t(search.text.size()) - 1, HighlightAttribute());
    }
    // After the links, so link colour beyond the piece (the links of a wrapped
    // line's later pieces) is wiped again.
    if (clearTail) ClearToLineEnd(shown > 0 ? shown : 0, row);
}

// The current position, for Backspace to return to; the oldest entry goes
// when the history is full.
void PushHistory() {
    if (view.historyDepth >= HISTORY_SIZE) {
        std::memmove(&view.history[0], &view.history[1], sizeof(HistoryEntry) * (HISTORY_SIZE - 1));
        view.historyDepth = HISTORY_SIZE - 1;
    }
    view.history[view.historyDepth++] = {StoredLineAt(view.topLine), view.cursorLine,
                                         view.cursorLink};
}

// Scrolls sideways, if need be, so that columns first ... last (of stored
// line `line`'s text) are on the screen.
void RevealColumns(const DocLine& line, int32_t first, int32_t last) {
    int32_t base = CenterShift(line, screenWidth);
    int32_t limit = document.widestLine > screenWidth ? document.widestLine - screenWidth + 1 : 0;
    if (base + first < view.leftColumn) {
        view.leftColumn = base + first;
    } else if (base + last >= view.leftColumn + screenWidth) {
        view.leftColumn = base + last - screenWidth + 1;
    }
    if (view.leftColumn > limit) view.leftColumn = limit;
    if (view.leftColumn < 0) view.leftColumn = 0;
}

// Brings display line d into the text area with as little scrolling as
// possible.
void RevealLine(int32_t d) {
    if (d < view.topLine) {
        view.topLine = d;
    } else if (d > LastVisibleLine()) {
        view.topLine = d - (screenRows - 3);
    }
    ClampTopLine();
}

// Moves the view to the match: to its page and its line on the top row as a
// jump does (with a history entry) unless it is already on the screen.
void ShowMatch(TextPlace match) {
    bool onScreen = match.line >= view.topLine && match.line <= LastVisibleLine() &&
                    match.line >= view.pageFirst && match.line <= view.pageLast;
    if (!onScreen) {
        PushHistory();
        SetPageOf(match.line);
        view.topLine = match.line;
        ClampTopLine();
        if (!CursorOnScreen()) SelectFirstLinkOnScreen();
    }
    const DisplayLine& piece = document.displayLines[match.line];
    int32_t first = piece.startCol + match.column;
    RevealColumns(document.lines[piece.line], first, first + int32_t(search.text.size()) - 1);
    search.match = match;
    search.matchShown = true;
}

// n and N, and Enter in the prompt: from just after (or before) the last
// match while it is on the screen, else from the top line on.
Redraw SearchAgain(bool forward) {
    if (search.text.empty()) return REDRAW_NONE;
    TextPlace from;
    bool matchOnScreen =
        search.match.line >= view.topLine && search.match.line <= LastVisibleLine();
    if (matchOnScreen) {
        from = {search.match.line, search.match.column + (forward ? 1 : -1)};
    } else {
        from = forward ? TextPlace{view.topLine + 1, 0} : TextPlace{view.topLine - 1, INT32_MAX};
    }
    if (from.column < 0) from = {from.line - 1, INT32_MAX};
    if (from.line < 0) from = {document.displayCount - 1, INT32_MAX};
    if (from.line >= document.displayCount) from = {0, 0};
    TextPlace found;
    bool wrapped = false;
    if (!FindText(search.text, from, forward, &found, &wrapped)) {
        search.message = "Not found: " + search.text;
        return REDRAW_FULL;
    }
    if (wrapped) search.message = "Search wrapped";
    ShowMatch(found);
    return REDRAW_FULL;
}

Redraw StartSearch() {
    std::string text = search.text;
    if (!ReadSearchText(&text)) return REDRAW_FULL;
    search.text = text;
    search.match.line = -1;  // a new search starts after the top line
    return SearchAgain(true);
}

// The display line of link k of stored line s on the current page: the
// piece that holds its left border.
int32_t DisplayLineOfLink(int32_t s, int32_t k) {
    int32_t column = document.lines[s].links[k].startCol;
    int32_t found = -1;
    for (int32_t d = view.pageFirst; d <= view.pageLast; ++d) {
        if (StoredLineAt(d) < s) continue;
        if (StoredLineAt(d) > s) break;
        if (found < 0 || document.displayLines[d].startCol <= column) found = d;
    }
    return found;
}

void ApplyRedraw(Redraw redraw) {
    if (redraw == REDRAW_FULL) DrawBars(BARS_STATUS);
    if (redraw != REDRAW_NONE) DrawPage();
}

void DrawWholeScreen() {
    SetAttribute(document.header.defaultAttr);
    ClearScreen();
    DrawBars(BARS_BOTH);
    DrawPage();
}

// The link drawn at column x of display line d, as DrawLine places it; -1
// when there is none (a link of another piece of the line included).
int32_t LinkAtColumn(int32_t d, int32_t x) {
    const DisplayLine& piece = document.displayLines[d];
    const DocLine& line = document.lines[piece.line];
    int32_t shift = LineShift(piece, line);
    int32_t pieceFirst = shift + piece.startCol;
    if (x < pieceFirst || x >= pieceFirst + piece.length) return -1;
    for (int32_t k = 0; k < line.linkCount; ++k) {
        if (x >= shift + line.links[k].startCol && x <= shift + line.links[k].endCol) return k;
    }
    return -1;
}

// A click on a link selects and follows it; the wheel scrolls as Up and
// Down do, the link cursor kept on the screen.
Redraw HandleMouse(MouseInput mouse) {
    if (mouse.event == host::MOUSE_CLICK) {
        int32_t d = view.topLine + mouse.row - 1;
        if (mouse.row < 1 || mouse.row > screenRows - 2 || d > LastVisibleLine())
            return REDRAW_NONE;
        if (!ValidDisplayLine(d)) return REDRAW_NONE;
        int32_t k = LinkAtColumn(d, mouse.column);
        if (k < 0) return REDRAW_NONE;
        view.cursorLine = StoredLineAt(d);
        view.cursorLink = k;
        return FollowLink() ? REDRAW_FULL : REDRAW_PAGE;
    }
    bool down = mouse.event == host::MOUSE_WHEEL_DOWN;
    if (!down && mouse.event != host::MOUSE_WHEEL_UP) return REDRAW_NONE;
    int32_t before = view.topLine;
    for (int i = 0; i < WHEEL_LINES; ++i) {
        if (down && view.topLine < MaxTop()) ++view.topLine;
        if (!down && view.topLine > view.pageFirst) --view.topLine;
    }
    if (view.topLine == before) return REDRAW_NONE;
    if (!CursorOnScreen()) {
        if (down)
            SelectFirstLinkOnScreen();
        else
            SelectLastLinkOnScreen();
    }
    return REDRAW_FULL;
}

Redraw HandleExtendedKey(uint8_t scanCode, bool* quit) {
    int32_t step = screenRows - 3;
    bool moved = false;
    switch (scanCode) {
        case host::SCAN_ALT_X:
            *quit = true;
            return REDRAW_NONE;
        case host::SCAN_F1:
            ShowHelp();
            return REDRAW_NONE;
        case host::SCAN_HOME:
            if (view.topLine > view.pageFirst || view.leftColumn > 0) {
                view.leftColumn = 0;
                view.topLine = view.pageFirst;
                SelectFirstLinkOnScreen();
                return REDRAW_FULL;
            }
            SelectFirstLinkOnScreen();
            return REDRAW_PAGE;
        case host::SCAN_UP:
            if (!SelectPreviousLink()) return REDRAW_PAGE;
            if (view.topLine <= view.pageFirst) return REDRAW_NONE;
            --view.topLine;
            return REDRAW_FULL;
        case host::SCAN_PAGE_UP:
            if (view.topLine > view.pageFirst) {
                view.topLine -= step;
                if (view.topLine < view.pageFirst) view.topLine = view.pageFirst;
                SelectFirstLinkOnScreen();
                return REDRAW_FULL;
            }
            SelectFirstLinkOnScreen();
            return REDRAW_PAGE;
        case host::SCAN_LEFT:
            for (int i = 0; i < SCROLL_STEPS; ++i) {
                if (view.leftColumn > 0) {
                    --view.leftColumn;
                    moved = true;
                }
            }
            return moved ? REDRAW_FULL : REDRAW_NONE;
        case host::SCAN_RIGHT:
            for (int i = 0; i < SCROLL_STEPS; ++i) {
                if (document.widestLine > screenWidth &&
                    // Kept: one column past the widest line's end, which leaves the
                    // last screen column blank there; the scroll limit users know.
                    view.leftColumn < document.widestLine - screenWidth + 1) {
                    ++view.leftColumn;
                    moved = true;
                }
            }
            return moved ? REDRAW_FULL : REDRAW_NONE;
        case host::SCAN_END:
            if (view.topLine < MaxTop() || view.leftColumn > 0) {
                view.leftColumn = 0;
                view.topLine = MaxTop() > view.pageFirst ? MaxTop() : view.pageFirst;
                SelectLastLinkOnScreen();
                return REDRAW_FULL;
            }
            SelectLastLinkOnScreen();
            return REDRAW_PAGE;
        case host::SCAN_DOWN:
            if (!SelectNextLink()) return REDRAW_PAGE;
            if (view.topLine >= MaxTop()) return REDRAW_NONE;
            ++view.topLine;
            return REDRAW_FULL;
        case host::SCAN_PAGE_DOWN:
            if (view.topLine < MaxTop()) {
                view.topLine += step;
                if (view.topLine > MaxTop()) view.topLine = MaxTop();
                SelectLastLinkOnScreen();
                return REDRAW_FULL;
            }
            SelectLastLinkOnScreen();
            return REDRAW_PAGE;
        case host::SCAN_MOUSE:
            return HandleMouse(LastMouseInput());
        case host::SCAN_SHIFT_TAB:
            return SelectLinkInOrder(false) ? REDRAW_FULL : REDRAW_NONE;
        case host::SCAN_CTRL_LEFT:
            for (int i = 0; i < SCROLL_STEPS; ++i) {
                if (view.topLine > view.pageFirst) --view.topLine;
            }
            return REDRAW_FULL;
        case host::SCAN_CTRL_RIGHT:
            for (int i = 0; i < SCROLL_STEPS; ++i) {
                if (view.topLine < MaxTop()) ++view.topLine;
            }
            return REDRAW_FULL;
        default:
            return REDRAW_NONE;
    }
}

}  // namespace

int32_t MaxTop() {
    return view.pageLast - screenRows + 3;
}

int32_t LastVisibleLine() {
    int32_t last = view.topLine + screenRows - 3;
    return last < view.pageLast ? last : view.pageLast;
}

void DrawBars(int mode) {
    SetBarAttribute();
    if (mode == BARS_TITLE || mode == BARS_BOTH) {
        std::string title = std::string(" ") + PRODUCT_LINE + "   [F1 - HELP]";
        PadTo(&title, screenWidth);
        PutString(0, 0, title.c_str());
    }
    if (mode == BARS_STATUS || mode == BARS_BOTH) {
        long first = view.topLine - view.pageFirst + 1;
        long total = view.pageLast - view.pageFirst + 1;
        long last = first + screenRows - 3 < total ? first + screenRows - 3 : total;
        char lines[64];
        std::snprintf(lines, sizeof lines, " Lines: %ld-%ld/%ld", first, last, total);
        std::string status = lines;
        // A Lines part longer than its columns still leaves a blank before
        // the file name.
        if (status.size() >= STATUS_LINES_WIDTH) status += ' ';
        PadTo(&status, STATUS_LINES_WIDTH);
        status += "File: '" + ShownFileName(document.fileName) + "'";
        if (document.readAsUtf8) {
            // Seen however long the name: the name gives way at its end.
            const std::string MARK = " (UTF-8)";
            if (status.size() + MARK.size() > size_t(screenWidth) &&
                size_t(screenWidth) > MARK.size())
                status.resize(size_t(screenWidth) - MARK.size());
            status += MARK;
        }
        if (!search.message.empty()) status = " " + search.message;
        PadTo(&status, screenWidth);
        PutString(0, screenRows - 1, status.c_str());
    }
}

void DrawPage() {
    SetAttribute(document.header.defaultAttr);
    for (int32_t row = 1; row <= screenRows - 2; ++row) {
        int32_t d = view.topLine + row - 1;
        if (d < view.pageFirst || d > view.pageLast || !ValidDisplayLine(d)) {
            ClearToLineEnd(0, row);
            continue;
        }
        DrawLine(row, d);
    }
}

void ShowHelp() {
    PushScreen();
    uint8_t saved = currentAttribute;
    SetForeground(15);
    SetBackground(1);
    int32_t y = (screenRows - HELP_HEIGHT) / 2;
    DrawBox((screenWidth - HELP_WIDTH) / 2, y, HELP_WIDTH, HELP_HEIGHT, BOX_FRAME | BOX_SHADOW);
    for (const HelpRow& help : HELP_ROWS)
        PutCentered(y + help.row, help.text);
    WaitAnyKey();
    PopScreen();
    currentAttribute = saved;
}

void SelectFirstLinkOnScreen() {
    view.cursorLine = -1;
    view.cursorLink = 0;
    for (int32_t d = view.topLine; d <= LastVisibleLine(); ++d) {
        if (!HasLinks(d)) continue;
        view.cursorLine = StoredLineAt(d);
        return;
    }
}

void SelectLastLinkOnScreen() {
    view.cursorLine = -1;
    view.cursorLink = 0;
    for (int32_t d = LastVisibleLine(); d >= view.topLine; --d) {
        if (!HasLinks(d)) continue;
        view.cursorLine = StoredLineAt(d);
        view.cursorLink = LinkCountAt(d) - 1;
        return;
    }
}

bool SelectNextLink() {
    int32_t last = LastVisibleLine();
    for (int32_t d = view.topLine; d <= last; ++d) {
        if (!HasLinks(d)) continue;
        int32_t s = StoredLineAt(d);
        if (s < view.cursorLine) continue;
        if (s == view.cursorLine) {
            if (view.cursorLink < LinkCountAt(d) - 1) {
                ++view.cursorLink;
                return false;
            }
            continue;
        }
        view.cursorLine = s;
        view.cursorLink = 0;
        return false;
    }
    // The line that scrolling down brings into view.
    if (last < view.pageLast && HasLinks(last + 1) && StoredLineAt(last + 1) != view.cursorLine) {
        view.cursorLine = StoredLineAt(last + 1);
        view.cursorLink = 0;
    }
    return true;
}

bool SelectPreviousLink() {
    for (int32_t d = LastVisibleLine(); d >= view.topLine; --d) {
        if (!HasLinks(d)) continue;
        int32_t s = StoredLineAt(d);
        if (s > view.cursorLine) continue;
        if (s == view.cursorLine) {
            if (view.cursorLink > 0) {
                --view.cursorLink;
                return false;
            }
            continue;
        }
        view.cursorLine = s;
        view.cursorLink = LinkCountAt(d) - 1;
        return false;
    }
    int32_t above = view.topLine - 1;
    if (view.topLine > view.pageFirst && HasLinks(above) &&
        StoredLineAt(above) != view.cursorLine) {
        view.cursorLine = StoredLineAt(above);
        view.cursorLink = LinkCountAt(above) - 1;
    }
    return true;
}

bool JumpToLabel(const char* name, const char* errorFormat) {
    if (name == nullptr || name[0] == '\0' || document.labelCount <= 0) return false;
    int32_t target = FindLabel(name);
    if (target < 0) {
        ErrorDialog(errorFormat, name);
        return false;
    }
    PushHistory();
    SetPageOf(target);
    view.topLine = target;
    // Kept: leftColumn stays as it was, so a jump from a page scrolled
    // sideways lands scrolled too; Home, End and W bring it back to 0.
    ClampTopLine();
    SelectFirstLinkOnScreen();
    return true;
}

bool FollowLink() {
    if (view.cursorLine < 0 || document.labelCount <= 0) return false;
    if (view.cursorLine >= document.lineCount) return false;
    const DocLine& line = document.lines[view.cursorLine];
    if (view.cursorLink < 0 || view.cursorLink >= line.linkCount) return false;
    return JumpToLabel(line.links[view.cursorLink].label, LINK_ERROR);
}

bool GoBack() {
    if (view.historyDepth == 0) return false;
    const HistoryEntry entry = view.history[--view.historyDepth];
    int32_t d = FirstDisplayLineOf(entry.topStoredLine);
    if (d >= 0) {
        SetPageOf(d);
        // Kept: not clamped to the page end, so the view returns exactly where
        // it was even if that leaves the text area short of the page's end.
        view.topLine = d;
    } else {
        view.topLine = view.pageFirst;
    }
    view.cursorLine = entry.cursorLine;
    view.cursorLink = entry.cursorLink;
    return true;
}

bool SelectLinkInOrder(bool forward) {
    if (view.pageLast < view.pageFirst) return false;
    int32_t firstLine = StoredLineAt(view.pageFirst);
    int32_t lastLine = StoredLineAt(view.pageLast);
    int32_t s = view.cursorLine;
    int32_t k = view.cursorLink;
    if (s < firstLine || s > lastLine) {
        // Nothing selected on this page: start at the screen's edge.
        s = forward ? StoredLineAt(view.topLine) : StoredLineAt(LastVisibleLine());
        k = forward ? -1 : document.lines[s].linkCount;
    }
    // Every link of the page is tried once, then the start link itself.
    int32_t lines = lastLine - firstLine + 1;
    for (int32_t step = 0; step <= lines; ++step) {
        int32_t count = document.lines[s].linkCount;
        int32_t next = forward ? k + 1 : k - 1;
        if (next >= 0 && next < count) {
            view.cursorLine = s;
            view.cursorLink = next;
            int32_t d = DisplayLineOfLink(s, next);
            if (d >= 0) RevealLine(d);
            const DocLine& line = document.lines[s];
            RevealColumns(line, line.links[next].startCol, line.links[next].endCol);
            return true;
        }
        if (forward) {
            s = s < lastLine ? s + 1 : firstLine;
            k = -1;
        } else {
            s = s > firstLine ? s - 1 : lastLine;
            k = document.lines[s].linkCount;
        }
    }
    return false;
}

void ToggleWrap() {
    search.match.line = -1;  // display lines change
    int32_t s = StoredLineAt(view.topLine);
    int32_t d;
    if (document.wrapOn) {
        ApplyWrap(false, screenWidth);
        d = s;  // without wrap display line i is stored line i
    } else {
        ApplyWrap(true, screenWidth);
        d = FirstDisplayLineOf(s);
    }
    SetPageOf(d);
    view.topLine = d;
    ClampTopLine();
    view.leftColumn = 0;
}

void SetUpViewer() {
    std::memset(&view, 0, sizeof view);
    view.pageFirst = 0;
    view.pageLast = -1;
    if (document.displayCount > 0) {
        // A document always ends a page at its last line; should the table
        // hold none, the whole document is one page.
        view.pageLast = document.displayCount - 1;
        for (int32_t p = 0; p < document.pageCount; ++p) {
            if (document.pageEnds[p] < 0) continue;
            view.pageFirst = p == 0 ? 0 : document.pageEnds[p - 1] + 1;
            view.pageLast = document.pageEnds[p];
            break;
        }
    }
    view.topLine = view.pageFirst;
    view.leftColumn = 0;
    view.cursorLine = -1;
    view.cursorLink = 0;
    search = {"", {-1, 0}, false, ""};
    JumpToLabel(document.header.homeLabel, HOME_ERROR);
    view.historyDepth = 0;  // the start-up jump leaves no history
    SelectFirstLinkOnScreen();
}

void FitViewToScreen() {
    ClampTopLine();
    if (!CursorOnScreen()) SelectFirstLinkOnScreen();
}

namespace {

Redraw HandleKey(uint8_t key, bool extended, bool* quit) {
    if (extended) return HandleExtendedKey(key, quit);
    // Keys of terminal pagers, on keys the viewer had no use for.
    switch (key) {
        case '?':
            return HandleExtendedKey(host::SCAN_F1, quit);
        case 'q':
        case 'Q':
            return HandleKey(host::CODE_ESC, false, quit);
        case ' ':
            return HandleExtendedKey(host::SCAN_PAGE_DOWN, quit);
        case 'b':
        case 'B':
            return HandleExtendedKey(host::SCAN_PAGE_UP, quit);
        case 'g':
            return HandleExtendedKey(host::SCAN_HOME, quit);
        case 'G':
            return HandleExtendedKey(host::SCAN_END, quit);
        case '/':
            return StartSearch();
        case 'n':
            return SearchAgain(true);
        case 'N':
            return SearchAgain(false);
        case host::CODE_TAB:
            return SelectLinkInOrder(true) ? REDRAW_FULL : REDRAW_NONE;
        default:
            break;
    }
    switch (key) {
        case host::CODE_ESC:
            *quit = true;
            return REDRAW_NONE;
        case host::CODE_BACKSPACE:
            return GoBack() ? REDRAW_FULL : REDRAW_NONE;
        case host::CODE_ENTER:
            return FollowLink() ? REDRAW_FULL : REDRAW_NONE;
        case 'C':
        case 'c':
            ConvertMenu();
            return REDRAW_NONE;
        case 'H':
        case 'h':
            return JumpToLabel(document.header.homeLabel, HOME_ERROR) ? REDRAW_FULL : REDRAW_NONE;
        case 'I':
        case 'i':
            return JumpToLabel(document.header.indexLabel, INDEX_ERROR) ? REDRAW_FULL : REDRAW_NONE;
        case 'W':
        case 'w':
            ToggleWrap();
            return REDRAW_FULL;
        default:
            return REDRAW_NONE;
    }
}

}  // namespace

Redraw HandleViewerKey(uint8_t key, bool extended, bool* quit) {
    // A message and a highlighted match last until the next key.
    bool transient = search.matchShown || !search.message.empty();
    search.matchShown = false;
    search.message.clear();
    Redraw redraw = HandleKey(key, extended, quit);
    return transient && redraw != REDRAW_FULL ? REDRAW_FULL : redraw;
}

void RunViewer() {
    SetUpViewer();
    DrawWholeScreen();
    bool quit = false;
    for (;;) {
        if (TakeScreenResize()) {
            FitViewToScreen();
            DrawWholeScreen();
        }
        if (KeyPressed()) {
            uint8_t key = ReadKey();
            bool extended = key == 0;
            if (extended) key = ReadKey();
            ApplyRedraw(HandleViewerKey(key, extended, &quit));
        } else if (quit) {
            return;
        }
    }
}

}  // namespace quilview
