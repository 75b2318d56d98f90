// The viewer's navigation: the link cursor, jumps to labels and back along
// the history, Tab between links, the wrap switch, the set-up.
#include <cstring>

#include "reader/document/document.h"
#include "reader/ui/ui.h"
#include "reader/ui/viewer.h"
#include "reader/ui/viewer_parts.h"

namespace quilview {

ViewState view;

namespace {

const char* const HOME_ERROR = "Home label '%s' is not defined!";
const char* const LINK_ERROR = "Link label '%s' is not defined!";

bool HasLinks(int32_t d) {
    return ValidDisplayLine(d) && document.lines[StoredLineAt(d)].linkCount > 0;
}

int32_t LinkCountAt(int32_t d) {
    return document.lines[StoredLineAt(d)].linkCount;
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

}  // namespace

int32_t FirstDisplayLineOf(int32_t s) {
    for (int32_t d = 0; d < document.displayCount; ++d) {
        if (document.displayLines[d].line == s) return d;
    }
    return -1;
}

void SetPageOf(int32_t d) {
    if (ValidDisplayLine(d)) FindPage(d, &view.pageFirst, &view.pageLast);
}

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

void PushHistory() {
    if (view.historyDepth >= HISTORY_SIZE) {
        std::memmove(&view.history[0], &view.history[1], sizeof(HistoryEntry) * (HISTORY_SIZE - 1));
        view.historyDepth = HISTORY_SIZE - 1;
    }
    view.history[view.historyDepth++] = {StoredLineAt(view.topLine), view.cursorLine,
                                         view.cursorLink};
}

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

void RevealLine(int32_t d) {
    if (d < view.topLine) {
        view.topLine = d;
    } else if (d > LastVisibleLine()) {
        view.topLine = d - (screenRows - 3);
    }
    ClampTopLine();
}

int32_t MaxTop() {
    return view.pageLast - screenRows + 3;
}

int32_t LastVisibleLine() {
    int32_t last = view.topLine + screenRows - 3;
    return last < view.pageLast ? last : view.pageLast;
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
    search.historyKept = false;  // a search after the jump starts an entry of its own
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
    search.historyKept = false;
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
    search = {"", {-1, 0}, false, false, ""};
    JumpToLabel(document.header.homeLabel, HOME_ERROR);
    view.historyDepth = 0;  // the start-up jump leaves no history
    SelectFirstLinkOnScreen();
}

void FitViewToScreen() {
    ClampTopLine();
    if (!CursorOnScreen()) SelectFirstLinkOnScreen();
}

}  // namespace quilview
