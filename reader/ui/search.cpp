// Search in the display lines, and the prompt on the status bar row that
// asks for the text.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/cp437.h"
#include "reader/document/document.h"
#include "reader/ui/ui.h"
#include "reader/ui/viewer.h"
#include "reader/ui/viewer_parts.h"

namespace quilview {

SearchState search = {"", {-1, 0}, false, false, ""};

namespace {

const uint8_t BAR_ATTRIBUTE = 0x1A;

constexpr std::array<uint8_t, 256> BuildFold() {
    std::array<uint8_t, 256> fold{};
    for (int b = 0; b < 256; ++b)
        fold[b] = host::Cp437Lower(static_cast<uint8_t>(b));
    return fold;
}
constexpr std::array<uint8_t, 256> FOLD = BuildFold();

// The characters of stored line s as shown: the search looks at whole
// lines, so a match may run across the pieces of a wrapped one.
std::string_view LineText(int32_t s) {
    return {document.lines[s].text, size_t(document.lines[s].length)};
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        c = char(FOLD[uint8_t(c)]);
    return folded;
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

// The display line that shows column `column` of stored line s: the last
// piece of the line that starts at or before it. Display lines run in
// stored-line order, so a binary search finds the line's pieces.
int32_t DisplayLineOfPlace(TextPlace place) {
    const DisplayLine* lines = document.displayLines;
    const DisplayLine* end = lines + document.displayCount;
    const DisplayLine* d = std::upper_bound(
        lines, end, place, [](TextPlace p, const DisplayLine& e) { return p.line < e.line; });
    while (d > lines && (d - 1)->line == place.line && (d - 1)->startCol > place.column)
        --d;
    return d > lines && (d - 1)->line == place.line ? int32_t(d - lines - 1) : -1;
}

// Moves the view to the match: to its page and its first piece on the top
// row as a jump does unless it is already on the screen. The first such
// move of a search leaves a history entry, its starting point; n and N
// after it leave none.
void ShowMatch(TextPlace match) {
    int32_t d = DisplayLineOfPlace(match);
    bool onScreen =
        d >= view.topLine && d <= LastVisibleLine() && d >= view.pageFirst && d <= view.pageLast;
    if (!onScreen && d >= 0) {
        if (!search.historyKept) PushHistory();
        search.historyKept = true;
        SetPageOf(d);
        view.topLine = d;
        ClampTopLine();
        if (!CursorOnScreen()) SelectFirstLinkOnScreen();
    }
    int32_t last = match.column + int32_t(search.text.size()) - 1;
    RevealColumns(document.lines[match.line], match.column, last);
    search.match = match;
    search.marksShown = true;
}

// Where a search goes on from when the last match is not on the screen:
// forward from the top line's first column, backward from just before it.
TextPlace ScreenStart(bool forward) {
    if (!ValidDisplayLine(view.topLine)) return {0, 0};
    const DisplayLine& top = document.displayLines[view.topLine];
    if (forward) return {top.line, top.startCol};
    if (top.startCol > 0) return {top.line, top.startCol - 1};
    return {top.line - 1, LINE_END};
}

// The slash, the text so far and a mark where the next character goes, on
// the status bar row.
void DrawPrompt(const void* data) {
    const std::string& text = *static_cast<const std::string*>(data);
    SetAttribute(BAR_ATTRIBUTE);
    std::string row = "/" + text + "_";
    row.resize(size_t(screenWidth), ' ');
    PutString(0, screenRows - 1, row.c_str());
}

}  // namespace

bool FindText(std::string_view needle, TextPlace from, bool forward, TextPlace* found,
              bool* wrapped) {
    *wrapped = false;
    int32_t count = document.lineCount;
    if (needle.empty() || count <= 0) return false;
    std::string folded = Folded(needle);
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
            column = FindForward(LineText(d), folded, first, last);
        } else {
            d = ((from.line - step) % count + count) % count;
            int32_t first = step < count ? 0 : from.column < LINE_END ? from.column + 1 : LINE_END;
            int32_t last = step == 0 ? from.column : LINE_END;
            column = FindBackward(LineText(d), folded, first, last);
        }
        if (column >= 0) {
            *found = {d, column};
            *wrapped = forward ? from.line + step >= count : from.line - step < 0;
            return true;
        }
    }
    return false;
}

bool ReadSearchText(std::string* text, const std::string& last) {
    uint8_t saved = currentAttribute;
    size_t room = screenWidth > 2 ? size_t(screenWidth - 2) : 0;
    text->clear();
    bool accepted = false;
    OpenPopUp(DrawPrompt, text, false);
    for (;;) {
        DrawPrompt(text);
        uint8_t key = ReadScreenKey();
        if (key == 0) {
            // Up brings the last text back to be edited; other extended
            // keys do not edit.
            if (ReadScreenKey() == host::SCAN_UP) *text = last.substr(0, room);
        } else if (key == host::CODE_ESC) {
            break;
        } else if (key == host::CODE_ENTER) {
            // An empty line searches for the last text again.
            if (text->empty()) *text = last;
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
    ClosePopUp();
    SetAttribute(saved);
    return accepted;
}

void MarkMatches(int32_t row, int32_t d, int32_t shift) {
    if (!search.marksShown || search.text.empty()) return;
    const DisplayLine& piece = document.displayLines[d];
    int32_t n = int32_t(search.text.size());
    // The columns of the stored line this row shows.
    int32_t shownFirst = std::max(piece.startCol, -shift);
    int32_t shownLast = std::min(piece.startCol + piece.length, screenWidth - shift) - 1;
    if (shownLast < shownFirst) return;
    // Per column shown: 0 no match, 1 a match, 2 the current match; marked
    // once each, so overlapping matches do not undo each other.
    std::vector<uint8_t> marks(size_t(shownLast - shownFirst + 1), 0);
    std::string folded = Folded(search.text);
    std::string_view text = LineText(piece.line);
    for (int32_t c = FindForward(text, folded, shownFirst - n + 1, shownLast); c >= 0;
         c = FindForward(text, folded, c + 1, shownLast)) {
        bool current = piece.line == search.match.line && c == search.match.column;
        for (int32_t k = std::max(c, shownFirst); k <= std::min(c + n - 1, shownLast); ++k)
            marks[size_t(k - shownFirst)] =
                std::max(marks[size_t(k - shownFirst)], uint8_t(current ? 2 : 1));
    }
    for (size_t k = 0; k < marks.size();) {
        size_t end = k;
        while (end + 1 < marks.size() && marks[end + 1] == marks[k])
            ++end;
        int32_t x = shift + shownFirst + int32_t(k);
        if (marks[k] != 0) ReverseSpan(row, x, x + int32_t(end - k), marks[k] == 2);
        k = end + 1;
    }
}

bool MarksOnScreen() {
    if (!search.marksShown || search.text.empty()) return false;
    std::string folded = Folded(search.text);
    int32_t n = int32_t(folded.size());
    for (int32_t d = view.topLine; d <= LastVisibleLine(); ++d) {
        if (!ValidDisplayLine(d)) continue;
        const DisplayLine& piece = document.displayLines[d];
        int32_t last = piece.startCol + piece.length - 1;
        if (FindForward(LineText(piece.line), folded, piece.startCol - n + 1, last) >= 0)
            return true;
    }
    return false;
}

// n and N, and Enter in the prompt: from just after (or before) the current
// match while it is on the screen, else from the screen's top line on.
Redraw SearchAgain(bool forward) {
    if (search.text.empty()) return REDRAW_NONE;
    int32_t count = document.lineCount;
    TextPlace from;
    int32_t shown = search.match.line >= 0 ? DisplayLineOfPlace(search.match) : -1;
    if (shown >= view.topLine && shown <= LastVisibleLine()) {
        from = {search.match.line, search.match.column + (forward ? 1 : -1)};
    } else {
        from = ScreenStart(forward);
    }
    if (from.column < 0) from = {from.line - 1, LINE_END};
    if (from.line < 0) from = {count - 1, LINE_END};
    if (from.line >= count) from = {0, 0};
    TextPlace found;
    bool wrapped = false;
    if (!FindText(search.text, from, forward, &found, &wrapped)) {
        search.message = "Not found: " + search.text;
        search.marksShown = false;
        return REDRAW_FULL;
    }
    if (wrapped) search.message = "Search wrapped";
    ShowMatch(found);
    return REDRAW_FULL;
}

Redraw StartSearch() {
    std::string text;
    if (!ReadSearchText(&text, search.text)) return REDRAW_FULL;
    search.text = text;
    search.match.line = -1;  // a new search starts at the top line
    search.marksShown = false;
    search.historyKept = false;
    return SearchAgain(true);
}

}  // namespace quilview
