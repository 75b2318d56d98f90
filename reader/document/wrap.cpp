// Display lines: ApplyWrap, FindPage, FindLabel and the centring rule.
//
// Wrap on cuts a stored line longer than the width W into pieces: at the
// rightmost space in columns M .. W-1 of the rest (M = W - (W / 2 + 2)),
// else hard at W. The rest always begins with one character that the next
// piece does not show again: the space cut at, or the last character of a
// hard-cut first piece. The cut itself is StartLineCut/NextLinePiece,
// inline in document.h so that a writer can follow it without a table.
#include <cstdlib>
#include <cstring>

#include "reader/document/document.h"
#include "reader/document/loader.h"

namespace quilview {

namespace {

struct Wrapper {
    int width;
    int minCut;
    DisplayLine* out;  // nullptr: count only
    int64_t count;
    bool sized;  // the table is known to hold every remaining piece
};

void Emit(Wrapper& w, int32_t line, int32_t start, int32_t length) {
    if (w.out != nullptr) w.out[w.count] = DisplayLine{line, start, length};
    w.count++;
}

// The pieces of one stored line.
void CutLine(Wrapper& w, int32_t k, const DocLine& line) {
    LineCut cut;
    StartLineCut(&cut, line, w.width);
    int32_t start, length;
    while (NextLinePiece(&cut, &start, &length))
        Emit(w, k, start, length);
}

// Sets the table to `count` entries (at least one, so that it stays
// allocated); false, the table unchanged, when memory ran out.
bool ResizeDisplayTable(int64_t count) {
    Document& d = document;
    if (count < 1) count = 1;
    if (count > INT32_MAX) return false;
    if (!loading::ResizeTable(d.displayLines, count)) return false;
    d.displayCapacity = static_cast<int32_t>(count);
    return true;
}

// Makes room for the most pieces lines `from` onward can yield; false when
// memory ran out. Only the lengths are read: the table is trimmed to the
// pieces made once the wrap is done, and pages never written cost nothing.
bool GrowDisplayTable(Wrapper& w, int32_t from) {
    Document& d = document;
    int64_t most = w.count;
    for (int32_t k = from; k < d.lineCount; k++)
        most += d.lines[k].length / w.minCut + 2;
    if (!ResizeDisplayTable(most)) return false;
    w.out = d.displayLines;
    w.sized = true;
    return true;
}

void WrapOff(int width) {
    Document& d = document;
    int32_t widest = width;
    for (int32_t k = 0; k < d.lineCount; k++) {
        d.displayLines[k] = DisplayLine{k, 0, d.lines[k].length};
        if (d.lines[k].length > widest) widest = d.lines[k].length;
    }
    d.displayCount = d.lineCount;
    // One entry per stored line: the table is trimmed to that (when that
    // fails it is merely larger).
    if (d.displayCapacity > d.lineCount) ResizeDisplayTable(d.lineCount);
    d.widestLine = widest;
    if (d.pageCount > 0) memcpy(d.pageEnds, d.storedPageEnds, sizeof(int32_t) * d.pageCount);
    if (d.labelCount > 0) memcpy(d.labels, d.storedLabels, sizeof(DocLabel) * d.labelCount);
    d.wrapOn = 0;
}

}  // namespace

bool ApplyWrap(bool on, int screenWidth) {
    Document& d = document;
    if (d.displayLines == nullptr && d.lineCount > 0) return false;
    int width = screenWidth < 1 ? 1 : screenWidth;
    if (!on) {
        WrapOff(width);
        return true;
    }
    int minCut = WrapMinCut(width);
    Wrapper w = {width, minCut, d.displayLines, 0, false};
    int32_t page = 0;
    int32_t label = 0;
    // Page ends and labels are in stored-line order, so one walk maps both.
    while (page < d.pageCount && d.storedPageEnds[page] < 0)
        d.pageEnds[page++] = -1;
    for (int32_t k = 0; k < d.lineCount; k++) {
        const DocLine& line = d.lines[k];
        // A line yields at most (length / minCut) + 2 pieces.
        int64_t most = line.length / minCut + 2;
        if (!w.sized && w.count + most > d.displayCapacity && !GrowDisplayTable(w, k)) {
            ReportError("Out of memory!");
            WrapOff(width);
            return false;
        }
        for (; label < d.labelCount && d.storedLabels[label].line <= k; label++) {
            d.labels[label] = d.storedLabels[label];
            d.labels[label].line = static_cast<int32_t>(w.count);
        }
        CutLine(w, k, line);
        for (; page < d.pageCount && d.storedPageEnds[page] <= k; page++) {
            d.pageEnds[page] = static_cast<int32_t>(w.count - 1);
        }
    }
    d.displayCount = static_cast<int32_t>(w.count);
    if (d.displayCapacity > d.displayCount) ResizeDisplayTable(d.displayCount);
    for (; label < d.labelCount; label++) {
        d.labels[label] = d.storedLabels[label];
        d.labels[label].line = d.displayCount;
    }
    for (; page < d.pageCount; page++)
        d.pageEnds[page] = d.displayCount - 1;
    d.widestLine = width;
    d.wrapOn = 1;
    return true;
}

int32_t FindPage(int32_t d, int32_t* first, int32_t* last) {
    const Document& doc = document;
    if (d < 0 || d >= doc.displayCount) return -1;
    for (int32_t p = 0; p < doc.pageCount; p++) {
        if (doc.pageEnds[p] >= d) {
            *first = p == 0 ? 0 : doc.pageEnds[p - 1] + 1;
            *last = doc.pageEnds[p];
            return p;
        }
    }
    return -1;
}

int32_t FindLabel(const char* name) {
    const Document& doc = document;
    if (name == nullptr || name[0] == '\0') return -1;
    for (int32_t i = 0; i < doc.labelCount; i++) {
        if (strcmp(doc.labels[i].name, name) == 0) return doc.labels[i].line;
    }
    return -1;
}

int32_t CenterShift(const DocLine& line, int screenWidth) {
    if (!line.centered || line.length >= screenWidth) return 0;
    return (screenWidth - line.length) / 2;
}

}  // namespace quilview
