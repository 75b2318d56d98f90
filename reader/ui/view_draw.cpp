// The viewer's drawing: the title and status bars, the page with its links
// and search matches, the help box.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "reader/document/document.h"
#include "reader/ui/ui.h"
#include "reader/ui/viewer.h"
#include "reader/ui/viewer_parts.h"

namespace quilview {

namespace {

const int STATUS_LINES_WIDTH = 27;
const uint8_t BAR_FOREGROUND = 10;  // light green
const uint8_t BAR_BACKGROUND = 1;   // blue

const int HELP_WIDTH = 60;
// No blank rows, so that the box fits a 24-row terminal.
const int HELP_HEIGHT = 23;
struct HelpRow {
    int row;  // below the box's top row
    const char* text;
};
const HelpRow HELP_ROWS[] = {
    {1, "Quilview online help"},
    {2, "<ARROW KEYS>    -- Moves the text / link selection  "},
    {3, "<PAGE-UP/DOWN>  -- Moves the one page up / down     "},
    {4, "<HOME/END>      -- Moves to the start / end of page "},
    {5, "<RETURN/ENTER>  -- Jumps to the selected link       "},
    {6, "<BACKSPACE>     -- Returns from a jumped link       "},
    {7, "<F1>            -- This help page                   "},
    {8, "<C>             -- Convert the document             "},
    {9, "<H>             -- Jump to home page (if defined)   "},
    {10, "<I>             -- Jump to index page (if defined)  "},
    {11, "<W>             -- Wrapping On/Off                  "},
    {12, "<ESC>           -- Quit                             "},
    {13, "<TAB/SHIFT-TAB> -- Selects the next / previous link "},
    {14, "</> <n> <N>     -- Search, next / previous match    "},
    {15, "<CTRL-U> <UP>   -- In /: clear / the last text again"},
    {16, "<SPACE> <B>     -- Also one page down / up          "},
    {17, "<G> <SHIFT-G>   -- Also the start / end of page     "},
    {18, "<J> <K> <N%>    -- Also down / up; to N% of the page"},
    {19, "<?> <Q>         -- Also this help page / quit       "},
    {20, "<CTRL-L>        -- Repaints the screen              "},
    {21, "Press a key to continue.."},
};

void PadTo(std::string* text, size_t width) {
    if (text->size() < width) text->append(width - text->size(), ' ');
}

void SetBarAttribute() {
    SetForeground(BAR_FOREGROUND);
    SetBackground(BAR_BACKGROUND);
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
    MarkMatches(row, d, shift);
    // After the links, so link colour beyond the piece (the links of a wrapped
    // line's later pieces) is wiped again.
    if (clearTail) ClearToLineEnd(shown > 0 ? shown : 0, row);
}

void DrawHelp(const void*) {
    SetForeground(15);
    SetBackground(1);
    int32_t y = (screenRows - HELP_HEIGHT) / 2;
    DrawBox((screenWidth - HELP_WIDTH) / 2, y, HELP_WIDTH, HELP_HEIGHT, BOX_FRAME | BOX_SHADOW);
    for (const HelpRow& help : HELP_ROWS)
        PutCentered(y + help.row, help.text);
}

// What the status bar says after the name about how the source was read.
std::string EncodingMark() {
    if (!document.readAsUtf8) return "";
    int64_t bad = Utf8BadBytes();
    if (bad == 0) return " (UTF-8)";
    return " (UTF-8, " + std::to_string(bad) + " bad bytes)";
}

// The file name as the status bar shows it from column `column` on: a name
// that does not fit loses its beginning, shown as "...", so that the file
// name itself, at the path's end, stays in view.
std::string FittedName(size_t column) {
    const std::string ELLIPSIS = "...";
    std::string name = ShownFileName(document.fileName);
    size_t tail = 1 + EncodingMark().size();  // the closing quote and the mark
    size_t room = size_t(screenWidth) > column + tail ? size_t(screenWidth) - column - tail : 0;
    if (name.size() <= room) return name;
    if (room <= ELLIPSIS.size()) return name.substr(name.size() - room);
    return ELLIPSIS + name.substr(name.size() - (room - ELLIPSIS.size()));
}

}  // namespace

int32_t LineShift(const DisplayLine& piece, const DocLine& line) {
    int32_t centre = CenterShift(line, screenWidth);
    return centre > 0 ? centre - view.leftColumn : -(piece.startCol + view.leftColumn);
}

void DrawWholeScreen() {
    SetAttribute(document.header.defaultAttr);
    ClearScreen();
    DrawBars(BARS_BOTH);
    DrawPage();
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
        status += "File: '" + FittedName(status.size() + 7) + "'" + EncodingMark();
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
    DrawHelp(nullptr);
    OpenPopUp(DrawHelp, nullptr, true);
    DropTypedKeys();
    // Any key closes the box, but the wheel: a notch is no answer.
    for (;;) {
        if (ReadScreenKey() != 0) break;
        if (ReadScreenKey() != host::SCAN_MOUSE) break;
        uint8_t event = LastMouseInput().event;
        if (event != host::MOUSE_WHEEL_UP && event != host::MOUSE_WHEEL_DOWN) break;
    }
    ClosePopUp();
    PopScreen();
    currentAttribute = saved;
}

}  // namespace quilview
