// The body parser: control lines (page ends, labels, the colour, link and
// centring switches) and the storing of text lines, continued lines and
// pages; each text line is parsed by ParseTextLine (text_line.cpp) from
// where it was read into its place in the text block.
//
// Where each rule lives:
// - Control lines: ParseControlLine, on the line's normalised form; a
//   continued line is never one.
// - "/0" alone is a line with one blank: ParseBodyLine.
// - Colour codes, link markers, the rescan after a link: text_line.cpp.
// - A text line's runs: written by the parse after the run table's last
//   records (AimLineRuns), where they stay when none is empty; else, and
//   for a continuation, AppendRuns places them (StoreLine, JoinLine).
// - Centring: the switch in force when a line starts is stored with it
//   (StoreLine, and JoinLine for what it joins); the column is CenterShift.
// - Continuations: TestContinuation cuts the " ^" and marks the next text
//   line, which JoinLine appends to the last stored one, runs and links
//   moved along.
// - Page ends and the page's fresh state: AddPageEnd, ResetPageState.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "reader/document/loader.h"

namespace quilview::loading {

bool Fail(Parser& p, const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    ReportError("%s", message);
    p.failed = true;
    return false;
}

// The room of a table that doubles as it grows (from `first` when it has
// none) once it holds `wanted` records.
int64_t DoubledRoom(int64_t room, int64_t wanted, int64_t first) {
    int64_t grown = room > 0 ? room : first;
    while (grown < wanted)
        grown *= 2;
    return grown;
}

// Makes room for `wanted` runs in the document's table, which doubles as
// it grows.
bool GrowRunTable(int64_t wanted) {
    Document& d = document;
    if (wanted <= d.runCapacity) return true;
    int64_t grown = DoubledRoom(d.runCapacity, wanted, 1024);
    if (!ResizeTable(d.runStore, grown)) return false;
    d.runCapacity = grown;
    return true;
}

// Whether a run in attribute a lengthens the last one of the table instead
// of following it: the line's last run, in the same attribute.
[[gnu::always_inline]] inline bool LengthensLast(const AttrRun* table, int64_t stored, int lineRuns,
                                                 uint8_t a) {
    return lineRuns > 0 && table[stored - 1].attr == a;
}

// Appends a line's runs (ends relative to its first column, empty ones
// allowed) to the runs of the last stored line, which are the last ones of
// the table, their ends moved by `shift`; a first run in the attribute of
// the line's last run lengthens that one. False when memory ran out.
[[gnu::always_inline]] inline bool AppendRuns(DocLine& line, const AttrRun* runs, int count,
                                              int32_t shift) {
    Document& d = document;
    // Counts kept in locals (the line's is a bit-field) and written back
    // on every way out.
    AttrRun* table = d.runStore;
    int64_t stored = d.runStoreCount;
    int lineRuns = line.runCount;
    bool room = true;
    int32_t from = 0;
    // The limits looked at run by run only when the runs could reach them.
    const bool within = lineRuns + int64_t(count) < LINE_RUNS_MAX &&
                        stored + count < int64_t(UINT32_MAX) && stored + count <= d.runCapacity;
    for (int i = 0; i < count; i++) {
        int32_t end = runs[i].endCol;
        if (end <= from) continue;
        from = end;
        uint8_t a = runs[i].attr;
        if (LengthensLast(table, stored, lineRuns, a)) {
            table[stored - 1].endCol = shift + end;
            continue;
        }
        if (!within && stored == d.runCapacity) {
            if (!GrowRunTable(stored + 1)) {
                room = false;
                break;
            }
            table = d.runStore;
        }
        if (!within && (lineRuns == LINE_RUNS_MAX || stored >= int64_t(UINT32_MAX))) {
            room = false;
            break;
        }
        table[stored++] = AttrRun{shift + end, a};
        lineRuns++;
    }
    d.runStoreCount = stored;
    line.runCount = static_cast<uint32_t>(lineRuns);
    return room;
}

// Where the next text line writes its runs: after the last records of the
// table when they may stay there as they are written (grown for all the
// line can make, within the limits AppendRuns keeps), else in the scratch
// records, from where AppendRuns takes them. The line before has given up
// its single run.
void AimLineRuns(Parser& p, int length) {
    Document& d = document;
    const int64_t most = MostRuns(length);
    const int lineRuns = p.pending ? static_cast<int>(d.lines[d.lineCount - 1].runCount) : 0;
    const bool room = lineRuns + most < int64_t(LINE_RUNS_MAX) &&
                      d.runStoreCount + most < int64_t(UINT32_MAX) &&
                      GrowRunTable(d.runStoreCount + most);
    p.lineRuns = room ? d.runStore + d.runStoreCount : p.runScratch;
}

// The line at lineCount takes its text in the common block (where it may
// have been parsed already) and its attributes as runs: p.lineRuns, which
// stay where they are when written after the table's last records with
// none empty.
[[gnu::always_inline]] inline bool StoreLine(Parser& p, const char* text, int length,
                                             bool centered) {
    Document& d = document;
    if (d.lineCount >= d.lineCapacity || p.storeUsed + length + 1 > d.storeSize) {
        return Fail(p, "File '%s' changed while it was read..", d.fileName);
    }
    DocLine& line = d.lines[d.lineCount];
    line.text = d.textStore + p.storeUsed;
    if (line.text != text) memcpy(line.text, text, length);
    line.text[length] = '\0';
    line.length = length;
    const uint32_t runStart = static_cast<uint32_t>(d.runStoreCount);
    line.runStart = runStart;
    uint32_t lineRuns = static_cast<uint32_t>(p.lineRunCount);
    if (p.lineRunsKept && p.lineRuns == d.runStore + runStart) {
        d.runStoreCount += lineRuns;
    } else {
        line.runCount = 0;
        if (!AppendRuns(line, p.lineRuns, p.lineRunCount, 0)) return Fail(p, "%s", OUT_OF_MEMORY);
        lineRuns = line.runCount;
    }
    SetLineWord(line, lineRuns, centered, lineRuns > 0 ? d.runStore[runStart].attr : p.attr);
    p.storeUsed += length + 1;
    return true;
}

// Points every stored line with links at them in the table, where each
// line's links follow the line before's: after the table has moved.
void RelinkLines() {
    Document& d = document;
    int64_t at = 0;
    for (int32_t k = 0; k < d.lineCount; k++) {
        DocLine& line = d.lines[k];
        if (line.linkCount == 0) continue;
        line.links = d.linkStore + at;
        at += line.linkCount;
    }
}

// Makes room for `wanted` links in the document's table; its lines follow
// it when it moves.
bool GrowDocumentLinks(int64_t wanted) {
    Document& d = document;
    if (wanted <= d.linkCapacity) return true;
    int64_t grown = DoubledRoom(d.linkCapacity, wanted, 4);
    if (!ResizeTable(d.linkStore, grown)) return false;
    d.linkCapacity = grown;
    RelinkLines();
    return true;
}

// Counts the line's links, which the parse wrote after the last ones of
// the document's table (where the last stored line's are), their columns
// moved by `shift`. The caller points the line at them.
[[gnu::always_inline]] inline void TakeLinks(int count, int32_t shift) {
    Document& d = document;
    DocLink* links = d.linkStore + d.linkStoreCount;
    for (int k = 0; k < count && shift != 0; k++) {
        links[k].startCol += shift;
        links[k].endCol += shift;
    }
    d.linkStoreCount += count;
}

// Appends the parsed line to the last stored line.
[[gnu::always_inline]] inline bool JoinLine(Parser& p, const char* text, int length,
                                            int linkCount) {
    Document& d = document;
    DocLine& prev = d.lines[d.lineCount - 1];
    size_t at = static_cast<size_t>(prev.text - d.textStore) + prev.length;
    if (static_cast<int64_t>(prev.length) + length > INT32_MAX - 1) {
        return Fail(p, "%s", OUT_OF_MEMORY);
    }
    if (at + length + 1 > d.storeSize) {
        return Fail(p, "File '%s' changed while it was read..", d.fileName);
    }
    if (static_cast<int64_t>(prev.linkCount) + linkCount > INT32_MAX) {
        return Fail(p, "%s", OUT_OF_MEMORY);
    }
    TakeLinks(linkCount, prev.length);
    prev.linkCount += linkCount;
    if (prev.linkCount > 0) prev.links = d.linkStore + d.linkStoreCount - prev.linkCount;
    if (!AppendRuns(prev, p.lineRuns, p.lineRunCount, prev.length))
        return Fail(p, "%s", OUT_OF_MEMORY);
    // It may have been parsed where it now goes.
    if (text != d.textStore + at) memmove(d.textStore + at, text, length);
    d.textStore[at + length] = '\0';
    prev.length += length;
    SetLineWord(prev, prev.runCount, p.center, prev.attr);
    p.storeUsed = at + length + 1;
    return true;
}

// Cuts the caret of a line ending in " ^" and marks the next line as its
// continuation.
[[gnu::always_inline]] inline void TestContinuation(Parser& p) {
    Document& d = document;
    DocLine& last = d.lines[d.lineCount - 1];
    p.pending = false;
    if (last.length > 2 && last.text[last.length - 1] == '^' && last.text[last.length - 2] == ' ') {
        last.length--;
        last.text[last.length] = '\0';
        // The caret's column leaves the last run, and the run too when it
        // held nothing else.
        AttrRun& run = d.runStore[d.runStoreCount - 1];
        run.endCol = last.length;
        int32_t runStart = last.runCount > 1 ? d.runStore[d.runStoreCount - 2].endCol : 0;
        if (run.endCol <= runStart) {
            d.runStoreCount--;
            last.runCount--;
        }
        p.storeUsed = static_cast<size_t>(last.text - d.textStore) + last.length + 1;
        ClampLinks(d.linkStore + d.linkStoreCount - last.linkCount, last.linkCount, last.length);
        p.pending = true;
    }
}
// Whether the normalised line n (length characters) is the given text: the
// lengths first, so that most tests end there.
template <size_t N>
[[gnu::always_inline]] inline bool IsText(const char* n, int length, const char (&text)[N]) {
    return length == int(N - 1) && memcmp(n, text, N - 1) == 0;
}

bool AddPageEnd(Parser& p, int32_t line) {
    Document& d = document;
    if (d.pageCount >= d.pageCapacity) {
        return Fail(p, "File '%s' changed while it was read..", d.fileName);
    }
    d.storedPageEnds[d.pageCount++] = line;
    return true;
}

void ResetPageState(Parser& p) {
    p.attr = document.header.defaultAttr;
    p.center = false;
    p.colors = true;
    p.links = true;
}

// What a line whose first non-blank character is "<" turned out to be.
enum ControlResult { NOT_CONTROL, CONTROL_TAKEN, CONTROL_FAILED };

// Takes a control line, judged on its normalised form (one "<", the first
// character, and one ">", the last).
ControlResult ParseControlLine(Parser& p, const char* line, int length) {
    Document& d = document;
    memcpy(p.norm, line, length);
    p.norm[length] = '\0';
    const int normLength = NormalizeLine(p.norm);
    const char* n = p.norm;
    // Kept: a "<LABEL:...>" line with another "<" or ">" in it defines its
    // label and is a text line as well.
    const bool isControl = n[normLength - 1] == '>' &&
                           memchr(n + 1, '<', normLength - 1) == nullptr &&
                           memchr(n, '>', normLength - 1) == nullptr;
    if (IsText(n, normLength, "<EOP>")) {
        TakeSingleRun();
        p.lineRuns = p.runScratch;
        p.lineRuns[0] = AttrRun{1, d.header.defaultAttr};
        p.lineRunCount = 1;
        if (!StoreLine(p, " ", 1, false)) return CONTROL_FAILED;
        if (!AddPageEnd(p, d.lineCount)) return CONTROL_FAILED;
        d.lineCount++;
        ResetPageState(p);
    } else if (StartsWith(n, "<LABEL:") && n[normLength - 1] == '>' && normLength >= 9 &&
               normLength <= 9 + LABEL_NAME_MAX - 1) {
        if (d.labelCount >= d.labelCapacity) {
            Fail(p, "File '%s' changed while it was read..", d.fileName);
            return CONTROL_FAILED;
        }
        DocLabel& label = d.storedLabels[d.labelCount++];
        label.line = d.lineCount;
        memcpy(label.name, n + 7, normLength - 8);
        label.name[normLength - 8] = '\0';
    } else if (IsText(n, normLength, "<NO_COLORS>")) {
        p.colors = false;
    } else if (IsText(n, normLength, "<COLORS>")) {
        p.colors = true;
    } else if (IsText(n, normLength, "<NO_LINKS>")) {
        p.links = false;
    } else if (IsText(n, normLength, "<LINKS>")) {
        p.links = true;
    } else if (IsText(n, normLength, "<NO_CENTER>")) {
        p.center = false;
    } else if (IsText(n, normLength, "<CENTER>")) {
        p.center = true;
    } else {
        return NOT_CONTROL;
    }
    return isControl ? CONTROL_TAKEN : NOT_CONTROL;
}

bool ParseBodyLine(Parser& p, char* text, int length, const char* view, size_t readable) {
    Document& d = document;
    if (length == 2 && (view != nullptr ? view : text)[0] == '/' &&
        (view != nullptr ? view : text)[1] == '0') {
        text[0] = ' ';
        text[1] = '\0';
        length = 1;
        view = nullptr;
    }
    const char* line = view != nullptr ? view : text;
    // Only a line whose first non-blank character is "<" can be a control
    // line (its normalised form begins with "<"); every other line, an empty
    // one included, is text and needs no normalised copy.
    int first = 0;
    while (first < length && (line[first] == ' ' || line[first] == '\t'))
        first++;
    if (first < length && line[first] == '<' && !p.pending) {
        const ControlResult control = ParseControlLine(p, line, length);
        if (control != NOT_CONTROL) return control == CONTROL_TAKEN;
    }
    // A text line, parsed from where it was read when the parse may read
    // on past its end there, else from a copy in the work line; into its
    // place, which for a continuation is over the NUL of the line it
    // joins when that stands just before.
    char* dst = text;
    if (p.pending) {
        const DocLine& last = d.lines[d.lineCount - 1];
        if (text == last.text + last.length + 1) dst = text - 1;
    }
    const char* src = view;
    if (view == nullptr || readable < static_cast<size_t>(length) + PARSE_SLACK) {
        memcpy(p.gathered, line, length);
        src = p.gathered;
    }
    int linkCount = 0;
    // The runs may be written where they stay, so the line before gives
    // up its single run first.
    if (!p.pending) TakeSingleRun();
    AimLineRuns(p, length);
    if (!ParseTextLine(p, src, length, dst, &length, &linkCount)) return false;
    if (p.pending) {
        if (!JoinLine(p, dst, length, linkCount)) return false;
    } else {
        if (!StoreLine(p, dst, length, p.center)) return false;
        TakeLinks(linkCount, 0);
        DocLine& stored = d.lines[d.lineCount++];
        stored.linkCount = linkCount;
        if (linkCount > 0) stored.links = d.linkStore + d.linkStoreCount - linkCount;
    }
    TestContinuation(p);
    return true;
}

}  // namespace quilview::loading
