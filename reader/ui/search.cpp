// Search in the display lines, and the prompt on the status bar row that
// asks for the text.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "host/cp437.h"
#include "reader/document/document.h"
#include "reader/ui/ui.h"
#include "reader/ui/viewer.h"
#include "reader/ui/viewer_parts.h"

namespace quilview {

SearchState search = {"", {-1, 0}, false, ""};

namespace {

const uint8_t BAR_ATTRIBUTE = 0x1A;

constexpr std::array<uint8_t, 256> BuildFold() {
    std::array<uint8_t, 256> fold{};
    for (int b = 0; b < 256; ++b)
        fold[b] = host::Cp437Lower(static_cast<uint8_t>(b));
    return fold;
}
constexpr std::array<uint8_t, 256> FOLD = BuildFold();

// The characters of display line d as shown.
std::string_view PieceText(int32_t d) {
    const DisplayLine& piece = document.displayLines[d];
    return {document.lines[piece.line].text + piece.startCol, size_t(piece.length)};
}

bool MatchesAt(std::string_view text, size_t at, std::string_view folded) {
    for (size_t i = 1; i < folded.size(); ++i)
        if (FOLD[uint8_t(text[at + i])] != uint8_t(folded[i])) return false;
    return true;
}

// The first match in text starting at columns first ... last, or -1.
int32_t FindForward(std::string_view text, std::string_view folded, int32_t first, int32_t last) {
    if (text.size() < folded.size()) return -1;
    int32_t limit = int32_t(text.size() - folded.size());
    if (last > limit) last = limit;
    uint8_t lead = uint8_t(folded[0]);
    for (int32_t c = first < 0 ? 0 : first; c <= last; ++c)
        if (FOLD[uint8_t(text[c])] == lead && MatchesAt(text, size_t(c), folded)) return c;
    return -1;
}

// The last match in text starting at columns first ... last, or -1.
int32_t FindBackward(std::string_view text, std::string_view folded, int32_t first, int32_t last) {
    if (text.size() < folded.size()) return -1;
    int32_t limit = int32_t(text.size() - folded.size());
    if (last > limit) last = limit;
    uint8_t lead = uint8_t(folded[0]);
    for (int32_t c = last; c >= (first < 0 ? 0 : first); --c)
        if (FOLD[uint8_t(text[c])] == lead && MatchesAt(text, size_t(c), folded)) return c;
    return -1;
}

const int32_t LINE_END = INT32_MAX;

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

}  // namespace

bool FindText(std::string_view needle, TextPlace from, bool forward, TextPlace* found,
              bool* wrapped) {
    *wrapped = false;
    int32_t count = document.displayCount;
    if (needle.empty() || count <= 0) return false;
    std::string folded(needle);
    for (char& c : folded)
        c = char(FOLD[uint8_t(c)]);
    if (from.line < 0) from = {0, 0};
    if (from.line >= count) from = {count - 1, LINE_END};

    // Round the document once: the rest of the start line, the lines after
    // it to the end, the lines from the other end, then the start line's
    // first part.
    for (int32_t step = 0; step <= count; ++step) {
        int32_t d, column;
        if (forward) {
            d = (from.line + step) % count;
            int32_t first = step == 0 ? from.column : 0;
            int32_t last = step == count ? from.column - 1 : LINE_END;
            column = FindForward(PieceText(d), folded, first, last);
        } else {
            d = ((from.line - step) % count + count) % count;
            int32_t first = step < count ? 0 : from.column < LINE_END ? from.column + 1 : LINE_END;
            int32_t last = step == 0 ? from.column : LINE_END;
            column = FindBackward(PieceText(d), folded, first, last);
        }
        if (column >= 0) {
            *found = {d, column};
            *wrapped = forward ? from.line + step >= count : from.line - step < 0;
            return true;
        }
    }
    return false;
}

bool ReadSearchText(std::string* text) {
    uint8_t saved = currentAttribute;
    SetAttribute(BAR_ATTRIBUTE);
    size_t room = screenWidth > 2 ? size_t(screenWidth - 2) : 0;
    if (text->size() > room) text->resize(room);
    bool accepted = false;
    for (;;) {
        // The slash, the text so far and a mark where the next character goes.
        std::string row = "/" + *text + "_";
        row.resize(size_t(screenWidth), ' ');
        PutString(0, screenRows - 1, row.c_str());
        uint8_t key = ReadKey();
        if (key == 0) {
            ReadKey();  // extended keys do not edit
        } else if (key == host::CODE_ESC) {
            break;
        } else if (key == host::CODE_ENTER) {
            accepted = !text->empty();
            break;
        } else if (key == host::CODE_BACKSPACE) {
            if (!text->empty()) text->pop_back();
        } else if (key == host::CODE_CTRL_U) {
            text->clear();
        } else if (key >= ' ' && text->size() < room) {
            *text += char(key);
        }
    }
    SetAttribute(saved);
    return accepted;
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

}  // namespace quilview
