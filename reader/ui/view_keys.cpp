// The viewer's key table, the mouse and the key loop.
#include <cstdint>

#include "reader/document/document.h"
#include "reader/ui/ui.h"
#include "reader/ui/viewer.h"
#include "reader/ui/viewer_parts.h"

namespace quilview {

namespace {

const char* const HOME_ERROR = "Home label '%s' is not defined!";
const char* const INDEX_ERROR = "Index label '%s' is not defined!";
// Left, Right, Ctrl-Left and Ctrl-Right move this many steps per press.
const int SCROLL_STEPS = 4;
// The wheel scrolls this many lines per notch.
const int WHEEL_LINES = 3;
const int32_t PERCENT_MAX = 100;

// The number typed before % or p, -1 while none is.
int32_t typedNumber = -1;

// The link drawn at column x of display line d, as the drawing places it;
// -1 when there is none (a link of another piece of the line included).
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

Redraw KeyHome() {
    if (view.topLine > view.pageFirst || view.leftColumn > 0) {
        view.leftColumn = 0;
        view.topLine = view.pageFirst;
        SelectFirstLinkOnScreen();
        return REDRAW_FULL;
    }
    SelectFirstLinkOnScreen();
    return REDRAW_PAGE;
}

Redraw KeyEnd() {
    if (view.topLine < MaxTop() || view.leftColumn > 0) {
        view.leftColumn = 0;
        view.topLine = MaxTop() > view.pageFirst ? MaxTop() : view.pageFirst;
        SelectLastLinkOnScreen();
        return REDRAW_FULL;
    }
    SelectLastLinkOnScreen();
    return REDRAW_PAGE;
}

Redraw KeyUp() {
    if (!SelectPreviousLink()) return REDRAW_PAGE;
    if (view.topLine <= view.pageFirst) return REDRAW_NONE;
    --view.topLine;
    return REDRAW_FULL;
}

Redraw KeyDown() {
    if (!SelectNextLink()) return REDRAW_PAGE;
    if (view.topLine >= MaxTop()) return REDRAW_NONE;
    ++view.topLine;
    return REDRAW_FULL;
}

Redraw KeyPageUp() {
    if (view.topLine > view.pageFirst) {
        view.topLine -= screenRows - 3;
        if (view.topLine < view.pageFirst) view.topLine = view.pageFirst;
        SelectFirstLinkOnScreen();
        return REDRAW_FULL;
    }
    SelectFirstLinkOnScreen();
    return REDRAW_PAGE;
}

Redraw KeyPageDown() {
    if (view.topLine < MaxTop()) {
        view.topLine += screenRows - 3;
        if (view.topLine > MaxTop()) view.topLine = MaxTop();
        SelectLastLinkOnScreen();
        return REDRAW_FULL;
    }
    SelectLastLinkOnScreen();
    return REDRAW_PAGE;
}

Redraw KeyLeft() {
    bool moved = false;
    for (int i = 0; i < SCROLL_STEPS; ++i) {
        if (view.leftColumn > 0) {
            --view.leftColumn;
            moved = true;
        }
    }
    return moved ? REDRAW_FULL : REDRAW_NONE;
}

Redraw KeyRight() {
    bool moved = false;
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
}

Redraw KeyCtrlLeft() {
    for (int i = 0; i < SCROLL_STEPS; ++i) {
        if (view.topLine > view.pageFirst) --view.topLine;
    }
    return REDRAW_FULL;
}

Redraw KeyCtrlRight() {
    for (int i = 0; i < SCROLL_STEPS; ++i) {
        if (view.topLine < MaxTop()) ++view.topLine;
    }
    return REDRAW_FULL;
}

Redraw KeyHelp() {
    ShowHelp();
    return REDRAW_NONE;
}

Redraw KeyMouse() {
    return HandleMouse(LastMouseInput());
}

Redraw KeyShiftTab() {
    return SelectLinkInOrder(false) ? REDRAW_FULL : REDRAW_NONE;
}

struct ExtendedKeyAction {
    uint8_t scanCode;
    Redraw (*action)();
};
const ExtendedKeyAction EXTENDED_KEYS[] = {
    {host::SCAN_F1, KeyHelp},
    {host::SCAN_HOME, KeyHome},
    {host::SCAN_UP, KeyUp},
    {host::SCAN_PAGE_UP, KeyPageUp},
    {host::SCAN_LEFT, KeyLeft},
    {host::SCAN_RIGHT, KeyRight},
    {host::SCAN_END, KeyEnd},
    {host::SCAN_DOWN, KeyDown},
    {host::SCAN_PAGE_DOWN, KeyPageDown},
    {host::SCAN_MOUSE, KeyMouse},
    {host::SCAN_SHIFT_TAB, KeyShiftTab},
    {host::SCAN_CTRL_LEFT, KeyCtrlLeft},
    {host::SCAN_CTRL_RIGHT, KeyCtrlRight},
};

Redraw HandleExtendedKey(uint8_t scanCode, bool* quit) {
    if (scanCode == host::SCAN_ALT_X) {
        *quit = true;
        return REDRAW_NONE;
    }
    for (const ExtendedKeyAction& key : EXTENDED_KEYS) {
        if (key.scanCode == scanCode) return key.action();
    }
    return REDRAW_NONE;
}

// Keys of terminal pagers, on keys the viewer had no use for: the
// extended key each stands for, or 0.
uint8_t PagerKeyScanCode(uint8_t key) {
    switch (key) {
        case '?':
            return host::SCAN_F1;
        case ' ':
            return host::SCAN_PAGE_DOWN;
        case 'b':
        case 'B':
            return host::SCAN_PAGE_UP;
        case 'j':
            return host::SCAN_DOWN;
        case 'k':
            return host::SCAN_UP;
        case 'g':
            return host::SCAN_HOME;
        case 'G':
            return host::SCAN_END;
        default:
            return 0;
    }
}

// A number then % or p: that share of the page, as less goes into a file
// (no number: its start).
Redraw GoToPercent() {
    int32_t percent = typedNumber < 0 ? 0 : typedNumber;
    typedNumber = -1;
    int64_t lines = int64_t(view.pageLast) - view.pageFirst + 1;
    view.topLine = view.pageFirst + int32_t(lines * percent / PERCENT_MAX);
    ClampTopLine();
    SelectFirstLinkOnScreen();
    return REDRAW_FULL;
}

Redraw HandleKey(uint8_t key, bool extended, bool* quit) {
    if (!extended && key >= '0' && key <= '9') {
        int32_t number = (typedNumber < 0 ? 0 : typedNumber) * 10 + (key - '0');
        typedNumber = number > PERCENT_MAX ? PERCENT_MAX : number;
        return REDRAW_NONE;
    }
    if (!extended && (key == '%' || key == 'p')) return GoToPercent();
    typedNumber = -1;  // any other key forgets the number
    if (extended) return HandleExtendedKey(key, quit);
    uint8_t scanCode = PagerKeyScanCode(key);
    if (scanCode != 0) return HandleExtendedKey(scanCode, quit);
    switch (key) {
        case host::CODE_ESC:
            // Esc takes the search's marks away while some show; then it quits.
            if (MarksOnScreen()) {
                search.marksShown = false;
                return REDRAW_PAGE;
            }
            *quit = true;
            return REDRAW_NONE;
        case host::CODE_CTRL_L:
            RepaintDisplay();
            return REDRAW_NONE;
        case 'q':
        case 'Q':
            *quit = true;
            return REDRAW_NONE;
        case '/':
            return StartSearch();
        case 'n':
            return SearchAgain(true);
        case 'N':
            return SearchAgain(false);
        case host::CODE_TAB:
            return SelectLinkInOrder(true) ? REDRAW_FULL : REDRAW_NONE;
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

void ApplyRedraw(Redraw redraw) {
    if (redraw == REDRAW_FULL) DrawBars(BARS_STATUS);
    if (redraw != REDRAW_NONE) DrawPage();
}

}  // namespace

Redraw HandleViewerKey(uint8_t key, bool extended, bool* quit) {
    // A message lasts until the next key.
    bool transient = !search.message.empty();
    search.message.clear();
    Redraw redraw = HandleKey(key, extended, quit);
    return transient && redraw != REDRAW_FULL ? REDRAW_FULL : redraw;
}

void RunViewer() {
    SetUpViewer();
    typedNumber = -1;
    // A resize while a pop-up is open redraws the page under it at once.
    SetScreenRedraw([] {
        FitViewToScreen();
        DrawWholeScreen();
    });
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
            SetScreenRedraw(nullptr);
            return;
        }
    }
}

}  // namespace quilview
