// The body parser: control lines (page ends, labels, the colour, link and
// centring switches), colour codes, link markers and continued lines, each
// line stored in the document's blocks as it is parsed.
//
// How a text line is scanned: the colour pass, then the link pass, each
// over the line in place. Each finds the byte it looks for (the caret, the
// brace) from a 64-bit mask of the next 64 columns, made by SSE2 compares
// or the portable eight-at-a-time test, and walks the mask's bits. Each
// pass compacts: a write cursor follows the read cursor, so the text the
// pass keeps moves once, in stretches between the codes or markers it
// removes, and not at all before the first one. The link pass sees the
// line as what it has written followed by what it has not read yet; when
// the rescan after a link must look at written columns that hold a brace,
// the two are joined up again and the scan goes on from there.
#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "reader/document/loader.h"

#if defined(TAVX_SCAN_SSE2)
#include <emmintrin.h>
#endif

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

uint64_t ByteMarksPortable(const char* p, int count, char byte) {
    // Eight at a time: a byte equal to `byte` is zero in x ^ pattern, and a
    // zero byte alone keeps its top bit clear in ((v & 0x7F..) + 0x7F..) | v
    // (no carry crosses a byte, so no other byte is flagged). The word is
    // put together little end first whatever the machine's byte order, so
    // bit k of the result is column k.
    const uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(byte);
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    uint64_t marks = 0;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t v = LittleWord(p + i) ^ pattern;
        uint64_t zero = ~(((v & low7) + low7) | v | low7);
        // The top bit of byte k to bit 56 + k, then down to bit k.
        uint64_t gathered = ((zero >> 7) * 0x0102040810204080ULL) >> 56;
        marks |= gathered << i;
    }
    for (; i < count; i++) {
        if (p[i] == byte) marks |= uint64_t{1} << i;
    }
    return marks;
}

namespace {

#if defined(TAVX_SCAN_SSE2)
// The marks of 64 bytes from p, all of them readable, of the bytes equal
// to either pattern (the two are one byte for a scan of one).
[[gnu::always_inline]] inline uint64_t SixtyFourMarks(const char* p, __m128i first,
                                                      __m128i second) {
    auto quarter = [&](int i) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second));
        return uint64_t(static_cast<unsigned>(_mm_movemask_epi8(hit))) << i;
    };
    return quarter(0) | quarter(16) | quarter(32) | quarter(48);
}
#endif

// The marks of p[0, count), where p[0, readable) may be read (readable >=
// count): all 64 bytes in one go when they may be read, the bits beyond
// count dropped.
[[gnu::always_inline]] inline uint64_t BlockMarks(const char* p, int count, int readable,
                                                  char byte) {
#if defined(TAVX_SCAN_SSE2)
    const __m128i pattern = _mm_set1_epi8(byte);
    if (readable >= 64) {
        uint64_t marks = SixtyFourMarks(p, pattern, pattern);
        return count >= 64 ? marks : marks & ((uint64_t{1} << count) - 1);
    }
    uint64_t marks = 0;
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        uint64_t mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)));
        marks |= mask << i;
    }
    if (i < count) marks |= ByteMarksPortable(p + i, count - i, byte) << i;
    return marks;
#else
    (void)readable;
    return ByteMarksPortable(p, count, byte);
#endif
}

}  // namespace

uint64_t ByteMarks(const char* p, int count, char byte) {
    return BlockMarks(p, count, count, byte);
}

namespace {

// Where one byte value stands in a line, found 64 columns at a time: the
// mask of the block read last is kept, and a column beyond it reads the
// next block. Columns at or after the read cursor of a pass are never
// written by that pass, so their marks stay true while it writes behind.
struct Marks {
    const char* text;
    int length;
    char byte;
    int base;       // first column of the block in `bits`
    uint64_t bits;  // bit k: column base + k holds the byte
};

// The bytes from a line's start that may be read: a body line has room
// for WORK_SIZE.
const int LINE_ROOM = WORK_SIZE;

[[gnu::always_inline]] inline void ReadMarks(Marks& m, int from) {
    int count = m.length - from < 64 ? m.length - from : 64;
    m.base = from;
    m.bits = BlockMarks(m.text + from, count, LINE_ROOM - from, m.byte);
}

[[gnu::always_inline]] inline Marks MarksOf(const char* text, int length, char byte) {
    Marks m{text, length, byte, 0, 0};
    ReadMarks(m, 0);
    return m;
}

// The first column at or after `from` that holds the byte, or the length.
[[gnu::always_inline]] inline int NextMark(Marks& m, int from) {
    for (;;) {
        if (from >= m.length) return m.length;
        if (from < m.base || from >= m.base + 64) ReadMarks(m, from);
        uint64_t bits = m.bits >> (from - m.base);
        if (bits != 0) return from + std::countr_zero(bits);
        from = m.base + 64;
    }
}

// Moves count bytes from src to dst (they may overlap): up to 64 bytes as
// two blocks, one from each end, each read before either is written.
template <int SIZE>
[[gnu::always_inline]] inline void MoveEnds(char* dst, const char* src, int count) {
    char head[SIZE];
    char tail[SIZE];
    memcpy(head, src, SIZE);
    memcpy(tail, src + count - SIZE, SIZE);
    memcpy(dst, head, SIZE);
    memcpy(dst + count - SIZE, tail, SIZE);
}

[[gnu::always_inline]] inline void MoveDown(char* dst, const char* src, int count) {
    if (dst == src || count <= 0) return;
    if (count >= 16) {
        if (count <= 32) return MoveEnds<16>(dst, src, count);
        if (count <= 64) return MoveEnds<32>(dst, src, count);
        memmove(dst, src, count);
    } else if (count >= 8) {
        MoveEnds<8>(dst, src, count);
    } else if (count >= 4) {
        MoveEnds<4>(dst, src, count);
    } else if (count >= 2) {
        MoveEnds<2>(dst, src, count);
    } else {
        *dst = *src;
    }
}

// A line's runs as the walk wrote them after the last ones of the run
// table, merged as AppendRuns would: the table's count once they are
// counted, and the line's runs then (a continuation's include those of
// the line it joins).
struct PlacedRuns {
    int64_t stored;
    int lineRuns;
};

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
bool AppendRuns(DocLine& line, const AttrRun* runs, int count, int32_t shift) {
    Document& d = document;
    // Counts kept in locals (the line's is a bit-field) and written back
    // on every way out.
    AttrRun* table = d.runStore;
    int64_t stored = d.runStoreCount;
    int lineRuns = line.runCount;
    bool room = true;
    int32_t from = 0;
    for (int i = 0; i < count; i++) {
        int32_t end = runs[i].endCol;
        if (end <= from) continue;
        from = end;
        uint8_t a = runs[i].attr;
        if (LengthensLast(table, stored, lineRuns, a)) {
            table[stored - 1].endCol = shift + end;
            continue;
        }
        if (stored == d.runCapacity) {
            if (!GrowRunTable(stored + 1)) {
                room = false;
                break;
            }
            table = d.runStore;
        }
        if (lineRuns == LINE_RUNS_MAX || stored >= int64_t(UINT32_MAX)) {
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

// The line at lineCount takes its text in the common block (where it may
// have been read already) and its attributes as runs: appended from `runs`,
// or already written after the table's last ones when `placed`.
[[gnu::always_inline]] inline bool StoreLine(Parser& p, const char* text, const AttrRun* runs,
                                             int runCount, int length, bool centered,
                                             const PlacedRuns* placed = nullptr) {
    Document& d = document;
    if (d.lineCount >= d.lineCapacity || p.storeUsed + length + 1 > d.storeSize) {
        return Fail(p, "File '%s' changed while it was read..", d.fileName);
    }
    TakeSingleRun();
    DocLine& line = d.lines[d.lineCount];
    line.text = d.textStore + p.storeUsed;
    if (line.text != text) memcpy(line.text, text, length);
    line.text[length] = '\0';
    line.length = length;
    const uint32_t runStart = static_cast<uint32_t>(d.runStoreCount);
    line.runStart = runStart;
    uint32_t lineRuns;
    if (placed != nullptr) {
        lineRuns = static_cast<uint32_t>(placed->lineRuns);
        d.runStoreCount = placed->stored;
    } else {
        line.runCount = 0;
        if (!AppendRuns(line, runs, runCount, 0)) return Fail(p, "%s", OUT_OF_MEMORY);
        lineRuns = line.runCount;
    }
    SetLineWord(line, lineRuns, centered, lineRuns > 0 ? d.runStore[runStart].attr : p.attr);
    p.storeUsed += length + 1;
    return true;
}

// Makes room for `wanted` links in the parser's table for one line, which
// doubles as it grows.
bool GrowLineLinks(Parser& p, int64_t wanted) {
    if (wanted <= p.lineLinkRoom) return true;
    int64_t grown = DoubledRoom(p.lineLinkRoom, wanted, 4);
    if (uint64_t(grown) > SIZE_MAX / sizeof(DocLink)) return false;
    DocLink* moved = static_cast<DocLink*>(realloc(p.lineLinks, sizeof(DocLink) * size_t(grown)));
    if (moved == nullptr) return false;
    p.lineLinks = moved;
    p.lineLinkRoom = grown;
    return true;
}

// Keeps link columns inside the text whatever overlapping markers did.
void ClampLinks(DocLink* links, int count, int length) {
    int last = length > 0 ? length - 1 : 0;
    for (int i = 0; i < count; i++) {
        DocLink& link = links[i];
        if (link.endCol > last) link.endCol = last;
        if (link.startCol > link.endCol) link.startCol = link.endCol;
        if (link.startCol < 0) link.startCol = 0;
    }
}

[[gnu::always_inline]] inline bool IsCaretC(char c) {
    return c == 'C' || c == 'c';
}

char HexDigit(int value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

// Resolves X (default) and H (highlight) to the hex digit of the chosen half.
char ResolveHalf(char c, bool background, const DocHeader& h) {
    uint8_t source;
    if (c == 'X' || c == 'x') {
        source = h.defaultAttr;
    } else if (c == 'H' || c == 'h') {
        source = h.highlightAttr;
    } else {
        return c;
    }
    return HexDigit(background ? source >> 4 : source);
}

// The value of each character as the background and as the foreground
// half of a colour code, or -1.
void FillHalves(Parser& p) {
    const DocHeader& h = document.header;
    for (int c = 0; c < 256; c++) {
        char ch = static_cast<char>(c);
        int back = ParseAttrPair(ResolveHalf(ch, true, h), '0');
        int fore = ParseAttrPair('0', ResolveHalf(ch, false, h));
        p.halves[0][c] = static_cast<int8_t>(back < 0 ? -1 : back >> 4);
        p.halves[1][c] = static_cast<int8_t>(fore);
    }
    p.halvesFilled = true;
}

// The attribute of a colour code "^C:bf^" at text[at] (its caret and 'C'
// seen), or -1 when the line holds none there.
[[gnu::always_inline]] inline int CodeAttr(const Parser& p, const char* text, int n, int at) {
    if (!(at + 5 < n && text[at + 2] == ':' && text[at + 5] == '^')) return -1;
    int back = p.halves[0][static_cast<unsigned char>(text[at + 3])];
    int fore = p.halves[1][static_cast<unsigned char>(text[at + 4])];
    return back >= 0 && fore >= 0 ? back << 4 | fore : -1;
}

// The line's columns so far (up to `end`) are in the current attribute.
void CloseRun(Parser& p, int end) {
    p.lineRuns[p.lineRunCount++] = AttrRun{end, p.attr};
}

// Interprets the colour codes of one line in place (the text before its
// first caret stays where it is); *length shrinks and the line's runs are
// in p.lineRuns.
void ApplyColorCodes(Parser& p, char* text, int* length) {
    int n = *length;
    // Kept in locals: the text's stores may alias the parser's fields.
    uint8_t current = p.attr;
    AttrRun* runs = p.lineRuns;
    int runCount = p.lineRunCount;
    Marks carets = MarksOf(text, n, '^');
    int w = NextMark(carets, 0);
    int r = w;
    // Characters taken as they are, carets among them.
    auto copy = [&](int count) {
        for (int k = 0; k < count && r < n; k++)
            text[w++] = text[r++];
    };
    while (r < n) {
        // Characters up to the next caret keep their order.
        int caret = NextMark(carets, r);
        MoveDown(text + w, text + r, caret - r);
        w += caret - r;
        r = caret;
        if (r >= n) break;
        char next = r + 1 < n ? text[r + 1] : '\0';
        if (IsCaretC(next)) {
            int attr = CodeAttr(p, text, n, r);
            if (attr >= 0) {
                if (attr != current) runs[runCount++] = AttrRun{w, current};
                current = static_cast<uint8_t>(attr);
                r += 6;
            } else {
                copy(6);
            }
        } else if (next == '^') {
            if (r + 2 < n && IsCaretC(text[r + 2])) {
                r++;  // the escape caret goes; "^C" stays as text
                copy(2);
            } else {
                copy(3);
            }
        } else {
            copy(1);
        }
    }
    runs[runCount++] = AttrRun{w, current};
    p.attr = current;
    p.lineRunCount = runCount;
    text[w] = '\0';
    *length = w;
}

[[gnu::always_inline]] inline bool OpensAt(const char* text, int n, int i) {
    return i + 2 < n && text[i] == '{' && UpperChar(text[i + 1]) == 'L' && text[i + 2] == ':';
}

[[gnu::always_inline]] inline bool ClosesAt(const char* text, int n, int i) {
    return i + 2 < n && text[i] == '{' && UpperChar(text[i + 1]) == 'E' && text[i + 2] == '}';
}

// Takes a closed link's markers out of the line's runs: the opener's
// labelLength + 3 columns from `open` and the closer's two from `close`
// (open < close). Run ends are in order, so only the last runs move.
void RemoveMarkerColumns(Parser& p, int open, int close, int labelLength) {
    AttrRun* runs = p.lineRuns;
    for (int k = p.lineRunCount - 1; k >= 0 && runs[k].endCol > open; k--) {
        int32_t end = runs[k].endCol;
        if (end > close) end = end - 2 > close ? end - 2 : close;
        end -= labelLength + 3;
        runs[k].endCol = end > open ? end : open;
    }
}

// The length of the label of a link opener "{L:label}" at `at`, or 0 when
// none opens there: a label is 1 to LINK_LABEL_MAX characters without '#'
// or '{'.
int OpenerLabel(const char* text, int n, int at) {
    if (!OpensAt(text, n, at)) return 0;
    for (int j = at + 3; j <= at + 3 + LINK_LABEL_MAX && j < n; j++) {
        char c = text[j];
        if (c == '}') return j - (at + 3);
        if (c == '{' || c == '#') return 0;
    }
    return 0;
}

bool HasBrace(const char* text, int from, int to) {
    for (int k = from; k < to; k++) {
        if (text[k] == '{') return true;
    }
    return false;
}

// Replaces the link markers of one line by the border characters and
// collects the links in the parser's table for one line (p.lineLinks, grown
// as needed and kept for the next line); false when memory ran out.
//
// Column c of the line as the scan sees it is text[c] below the write
// cursor w and text[c + r - w] from there on (r: the first byte not read).
// The markers are found at bytes not read yet; a closed link writes out
// what lies before its opener, its borders and its text.
bool ExtractLinks(Parser& p, char* text, int* length, int* countOut) {
    *countOut = 0;
    int n = *length;
    if (n < 8) return true;
    // Only at a brace can a marker start; the table grows as links close.
    Marks braces = MarksOf(text, n, '{');
    int at = NextMark(braces, 0);
    if (at >= n) return true;
    Document& d = document;
    const DocHeader& h = d.header;
    int count = 0;
    int w = 0;
    int r = 0;
    int open = -1;   // the open link's first column
    int openAt = 0;  // ... and the byte of its opener
    int labelLength = 0;
    while (at < n) {
        if (open < 0) {
            int label = OpenerLabel(text, n, at);
            if (label > 0) {
                open = at - (r - w);
                openAt = at;
                labelLength = label;
            }
            at = NextMark(braces, at + 1);
            continue;
        }
        if (!ClosesAt(text, n, at)) {
            at = NextMark(braces, at + 1);
            continue;
        }
        if (count == p.lineLinkRoom && !GrowLineLinks(p, count + 1)) {
            return Fail(p, "%s", OUT_OF_MEMORY);
        }
        if (d.labelStoreUsed + labelLength + 1 > d.storeSize)
            return Fail(p, "File '%s' changed while it was read..", d.fileName);
        int close = at - (r - w);
        DocLink& link = p.lineLinks[count++];
        link.startCol = open;
        link.endCol = close - labelLength - 3;
        char* label = d.labelStore + d.labelStoreUsed;
        for (int k = 0; k < labelLength; k++)
            label[k] = UpperChar(text[openAt + 3 + k]);
        label[labelLength] = '\0';
        link.label = label;
        d.labelStoreUsed += labelLength + 1;
        // Out go the text before the opener, the borders in place of the
        // markers' last characters, and the link's text between them.
        MoveDown(text + w, text + r, openAt - r);
        w += openAt - r;
        text[w++] = h.linkBorderLeft;
        int inner = openAt + labelLength + 4;
        MoveDown(text + w, text + inner, at - inner);
        w += at - inner;
        text[w++] = h.linkBorderRight;
        r = at + 3;
        RemoveMarkerColumns(p, open, close, labelLength);
        open = -1;
        // Kept: the scan steps back three characters into the link text,
        // so a marker among them is looked at again.
        int back = w - 4 > 0 ? w - 4 : 0;
        if (!HasBrace(text, back, w)) {
            at = NextMark(braces, r);
            continue;
        }
        // A brace among the written columns: the line is joined up again
        // and scanned on from there as if nothing were written.
        memmove(text + w, text + r, n - r);
        n -= r - w;
        r = w = back;
        braces = MarksOf(text, n, '{');
        at = NextMark(braces, back);
    }
    MoveDown(text + w, text + r, n - r);
    n -= r - w;
    text[n] = '\0';
    *length = n;
    ClampLinks(p.lineLinks, count, n);
    *countOut = count;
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

// Appends the line's links (p.lineLinks) to the document's one table of
// links, where the links of the last stored line are the last ones, and
// moves their columns by `shift`. The caller points the line at them.
bool AppendLinks(Parser& p, int count, int32_t shift) {
    Document& d = document;
    if (count == 0) return true;
    if (!GrowDocumentLinks(d.linkStoreCount + count)) return false;
    for (int k = 0; k < count; k++) {
        DocLink& link = d.linkStore[d.linkStoreCount++];
        link = p.lineLinks[k];
        link.startCol += shift;
        link.endCol += shift;
    }
    return true;
}

// Appends the line in the work buffers to the last stored line; its runs
// and links are already after the last ones of their tables when `placed`.
bool JoinLine(Parser& p, const char* text, int length, int linkCount,
              const PlacedRuns* placed = nullptr) {
    Document& d = document;
    DocLine& prev = d.lines[d.lineCount - 1];
    size_t at = static_cast<size_t>(prev.text - d.textStore) + prev.length;
    if (static_cast<int64_t>(prev.length) + length > INT32_MAX - 1) {
        return Fail(p, "%s", OUT_OF_MEMORY);
    }
    if (at + length + 1 > d.storeSize) {
        return Fail(p, "File '%s' changed while it was read..", d.fileName);
    }
    if (static_cast<int64_t>(prev.linkCount) + linkCount > INT32_MAX ||
        (placed == nullptr && !AppendLinks(p, linkCount, prev.length))) {
        return Fail(p, "%s", OUT_OF_MEMORY);
    }
    if (placed != nullptr) d.linkStoreCount += linkCount;
    prev.linkCount += linkCount;
    if (prev.linkCount > 0) prev.links = d.linkStore + d.linkStoreCount - prev.linkCount;
    uint32_t lineRuns;
    if (placed != nullptr) {
        lineRuns = static_cast<uint32_t>(placed->lineRuns);
        d.runStoreCount = placed->stored;
    } else {
        if (!AppendRuns(prev, p.lineRuns, p.lineRunCount, prev.length))
            return Fail(p, "%s", OUT_OF_MEMORY);
        lineRuns = prev.runCount;
    }
    // It may have been read just after the line's end or parsed where it
    // now goes.
    if (text != d.textStore + at) memmove(d.textStore + at, text, length);
    d.textStore[at + length] = '\0';
    prev.length += length;
    SetLineWord(prev, lineRuns, p.center, prev.attr);
    p.storeUsed = at + length + 1;
    return true;
}

// Cuts the caret of a line ending in " ^" and marks the next line as its
// continuation.
void TestContinuation(Parser& p) {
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

// ---- The one-pass parse of a text line read in place --------------------
//
// Most text lines are parsed in one walk from where the source holds them
// straight into their place in the text block: the carets and braces of
// the line are found 64 columns at a time, the text between them is copied
// in fixed blocks, and each caret or brace is judged as the colour pass
// and then the link pass would judge it. The two passes see the same bytes
// wherever no caret stands among the bytes a brace is judged by (a colour
// code holds no brace, so only a caret after a brace can change what the
// link pass sees); a line where one does, where a copied code holds a
// brace, where the rescan after a link would find a brace among the
// written columns, or where a link never closes, is left to the two
// passes. So a link opener is written as its left border at once, and what
// follows it, runs included, goes straight to its final columns.

// Bytes past a line's end that the walk may read in its source and write
// in its place: a copy moves whole blocks, the last one running on.
const int WALK_SLACK = 128;

// Copies count bytes from src to dst (apart) in blocks of 16: up to 63
// bytes past either end are read and written. A stretch of up to 64 bytes
// (most of them) is one fixed copy.
[[gnu::always_inline]] inline void CopyBlocks(char* dst, const char* src, int count) {
    if (count <= 64) {
        char block[64];  // four loads and four stores, no loop
        memcpy(block, src, 64);
        memcpy(dst, block, 64);
        return;
    }
    char block[16];
    for (int i = 0; i < count; i += 16) {
        memcpy(block, src + i, 16);
        memcpy(dst + i, block, 16);
    }
}

// Bit k set where p[k] is a caret (when `carets`) or a brace (when
// `braces`), for k < count <= 64; the 64 bytes from p may be read. One of
// the two is wanted.
[[gnu::always_inline]] inline uint64_t SpecialMarks(const char* p, int count, bool carets,
                                                    bool braces) {
    uint64_t marks = 0;
#if defined(TAVX_SCAN_SSE2)
    marks = SixtyFourMarks(p, _mm_set1_epi8(carets ? '^' : '{'), _mm_set1_epi8(braces ? '{' : '^'));
#else
    if (carets) marks |= ByteMarksPortable(p, 64, '^');
    if (braces) marks |= ByteMarksPortable(p, 64, '{');
#endif
    return marks & (~uint64_t{0} >> (64 - (count < 64 ? count : 64)));  // count >= 1
}

// The offset of the first byte of p[0, count) (count <= 64, the 64 bytes
// readable) that ends a link label: '}', '{', '#', or a caret when
// `carets`; count when none does.
[[gnu::always_inline]] inline int LabelStop(const char* p, int count, bool carets) {
#if defined(TAVX_SCAN_SSE2)
    const __m128i close = _mm_set1_epi8('}');
    const __m128i brace = _mm_set1_epi8('{');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i caret = _mm_set1_epi8(carets ? '^' : '}');
    for (int i = 0; i < count; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, close), _mm_cmpeq_epi8(bytes, brace)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, hash), _mm_cmpeq_epi8(bytes, caret)));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) {
            int at = i + std::countr_zero(mask);
            return at < count ? at : count;
        }
    }
    return count;
#else
    for (int i = 0; i < count; i++) {
        char c = p[i];
        if (c == '}' || c == '{' || c == '#' || (carets && c == '^')) return i;
    }
    return count;
#endif
}

// A label's characters in upper case, eight at a time: a byte from 'a' to
// 'z' (high bit clear) loses 0x20. Writes whole words: up to 7 bytes past
// the label.
[[gnu::always_inline]] inline void CopyUpper(char* dst, const char* src, int count) {
    const uint64_t ones = 0x0101010101010101ULL;
    const uint64_t high = 0x8080808080808080ULL;
    for (int i = 0; i < count; i += 8) {
        uint64_t x;
        memcpy(&x, src + i, 8);
        uint64_t low7 = x & ~high;
        uint64_t fromA = low7 + ones * (0x80 - 'a');      // high bit: at least 'a'
        uint64_t pastZ = low7 + ones * (0x80 - 'z' - 1);  // high bit: past 'z'
        uint64_t lower = fromA & ~pastZ & ~x & high;
        x ^= lower >> 2;
        memcpy(dst + i, &x, 8);
    }
}

enum WalkResult { WALK_DONE, WALK_TWO_PASSES };

// Where the line being parsed takes up its runs and columns: after those of
// the line it continues, or from none.
struct RunsFrom {
    int lineRuns;
    int32_t shift;
};

[[gnu::always_inline]] inline RunsFrom RunsFromOf(const Parser& p) {
    if (!p.pending) return RunsFrom{0, 0};
    const DocLine& prev = document.lines[document.lineCount - 1];
    return RunsFrom{static_cast<int>(prev.runCount), prev.length};
}

// Whether the run and link tables have room for all a walk of n bytes may
// write after their last entries (a run per six-byte colour code and one
// more, a link per eight bytes), grown here when short, within the limits
// AppendRuns keeps. A line they cannot take goes to the two passes, which
// grow the tables as they need and report what fails.
bool RoomToPlace(const Parser& p, int n) {
    Document& d = document;
    const int64_t runs = n + 2;
    const int64_t links = n / 4 + 2;
    const RunsFrom from = RunsFromOf(p);
    if (from.lineRuns + runs > LINE_RUNS_MAX || d.runStoreCount + runs > int64_t(UINT32_MAX) ||
        int64_t(from.shift) + n + WALK_SLACK > INT32_MAX - 1)
        return false;
    if (!GrowRunTable(d.runStoreCount + runs)) return false;
    return d.linkStoreCount + links <= d.linkCapacity ||
           GrowDocumentLinks(d.linkStoreCount + links);
}

// The run ending at `end` (relative to the line) in attribute a, placed
// after the table's last entries as AppendRuns places it: an empty one
// left out, one in the attribute of the line's last run lengthening that.
[[gnu::always_inline]] inline void PlaceRun(AttrRun* table, int64_t& stored, int& lineRuns,
                                            int32_t& from, int32_t shift, int32_t end, uint8_t a) {
    if (end <= from) return;
    from = end;
    if (LengthensLast(table, stored, lineRuns, a)) {
        table[stored - 1].endCol = shift + end;
        return;
    }
    table[stored++] = AttrRun{shift + end, a};
    lineRuns++;
}

// The line src[0, n) (readable to n + WALK_SLACK) parsed into dst (room
// for n + WALK_SLACK, and apart from src): the text, its runs and links
// after the last ones of their tables (RoomToPlace made room; a
// continuation's moved along and merged with the line it joins),
// *linkCountOut and *placed telling what they hold, p.attr and the label
// store moved on. On WALK_TWO_PASSES the parser's state and the tables'
// entries are as they were, but for the joined line's last run, which
// WalkLine puts back.
[[gnu::always_inline]] inline WalkResult WalkParts(Parser& p, const char* src, int n, char* dst,
                                                   int* lengthOut, int* linkCountOut,
                                                   PlacedRuns* placed) {
    Document& d = document;
    const bool colors = p.colors;
    const bool links = p.links;
    uint8_t current = p.attr;
    AttrRun* table = d.runStore;
    int64_t stored = d.runStoreCount;
    const RunsFrom start = RunsFromOf(p);
    int lineRuns = start.lineRuns;
    const int32_t shift = start.shift;
    int32_t from = 0;  // the end of the line's last run, relative to it
    DocLink* linkOut = d.linkStore + d.linkStoreCount;
    int linkCount = 0;
    size_t labelUsed = d.labelStoreUsed;
    int r = 0;        // the first byte of src not yet parsed
    int w = 0;        // the first column of dst not yet written
    int open = -1;    // the open link's first column in dst
    int labelAt = 0;  // ... its label's first byte in src
    int labelLength = 0;
    // The last column written with a brace: a brace goes to dst only here
    // (the stretches between carets and braces hold none, and a caret's
    // text with one leaves the line to the two passes), so the rescan's
    // look at the written columns needs no read of them.
    int lastBrace = -8;
    const char left = d.header.linkBorderLeft;
    const char right = d.header.linkBorderRight;
    // The columns of the carets and braces, in order: eight taken from each
    // 64-column mask whatever it holds, so that how many there are decides
    // no branch until they are walked.
    int specials[SOURCE_PIECE_MAX + 64];
    int count = 0;
    for (int base = 0; base < n && (colors || links); base += 64) {
        uint64_t bits = SpecialMarks(src + base, n - base, colors, links);
        int found = std::popcount(bits);
        int* out = specials + count;
        for (int i = 0; i < 8; i++) {
            out[i] = base + std::countr_zero(bits);
            bits &= bits - 1;
        }
        for (int i = 8; i < found; i++) {
            out[i] = base + std::countr_zero(bits);
            bits &= bits - 1;
        }
        count += found;
    }
    for (int k = 0; k < count; k++) {
        int at = specials[k];
        // Carets and braces before r were taken with the one before them.
        if (at < r) continue;
        CopyBlocks(dst + w, src + r, at - r);
        w += at - r;
        r = at;
        if (src[at] == '^') {
            char next = src[at + 1];  // NUL or past the end when at + 1 == n
            int literal = 1;          // bytes taken as text from the caret on
            if (IsCaretC(next) && at + 1 < n) {
                int attr = CodeAttr(p, src, n, at);
                if (attr >= 0) {
                    if (attr != current) PlaceRun(table, stored, lineRuns, from, shift, w, current);
                    current = static_cast<uint8_t>(attr);
                    literal = 0;
                    r = at + 6;
                } else {
                    literal = 6;
                }
            } else if (next == '^' && at + 1 < n) {
                if (at + 2 < n && IsCaretC(src[at + 2])) {
                    r++;  // the escape caret goes; "^C" stays as text
                    at++;
                    literal = 2;
                } else {
                    literal = 3;
                }
            }
            if (literal != 0) {
                if (literal > n - at) literal = n - at;
                if (links && literal > 1 && memchr(src + at, '{', literal) != nullptr)
                    return WALK_TWO_PASSES;
                memcpy(dst + w, src + at, 8);
                w += literal;
                r = at + literal;
            }
            continue;
        }
        // A brace: the bytes it is judged by must hold no caret.
        if (colors && ((at + 1 < n && src[at + 1] == '^') || (at + 2 < n && src[at + 2] == '^')))
            return WALK_TWO_PASSES;
        if (open < 0) {
            if (OpensAt(src, n, at)) {
                int window = n - (at + 3) < LINK_LABEL_MAX + 1 ? n - (at + 3) : LINK_LABEL_MAX + 1;
                int stop = LabelStop(src + at + 3, window, colors);
                if (stop < window && src[at + 3 + stop] == '^') return WALK_TWO_PASSES;
                if (stop > 0 && stop < window && src[at + 3 + stop] == '}') {
                    // Written as if it will close: the left border, and
                    // the link's text from the next column on (the
                    // label holds no caret or brace to look at again).
                    open = w;
                    labelAt = at + 3;
                    labelLength = stop;
                    if (left == '{') lastBrace = w;
                    dst[w++] = left;
                    r = at + 3 + stop + 1;
                    continue;
                }
            }
            lastBrace = w;
            dst[w++] = '{';
            r = at + 1;
            continue;
        }
        if (!ClosesAt(src, n, at)) {
            lastBrace = w;
            dst[w++] = '{';
            r = at + 1;
            continue;
        }
        // The open link closes here. The label is written in words: the
        // two passes judge a store too full for that.
        if (labelUsed + labelLength + 8 > d.storeSize) return WALK_TWO_PASSES;
        DocLink& link = linkOut[linkCount++];
        link.startCol = shift + open;
        link.endCol = shift + w;
        char* label = d.labelStore + labelUsed;
        CopyUpper(label, src + labelAt, labelLength);
        label[labelLength] = '\0';
        link.label = label;
        labelUsed += labelLength + 1;
        if (right == '{') lastBrace = w;
        dst[w++] = right;
        r = at + 3;
        open = -1;
        // The link pass's kept step-back: its rescan from three characters
        // back must find no brace there, or the two passes take the line.
        if (lastBrace >= w - 4) return WALK_TWO_PASSES;
    }
    // A link that never closed leaves its opener as text: the two passes
    // write it so.
    if (open >= 0) return WALK_TWO_PASSES;
    CopyBlocks(dst + w, src + r, n - r);
    w += n - r;
    PlaceRun(table, stored, lineRuns, from, shift, w, current);
    dst[w] = '\0';
    // Every link ends before the line does and after it starts: nothing to
    // clamp.
    placed->stored = stored;
    placed->lineRuns = lineRuns;
    p.attr = current;
    d.labelStoreUsed = labelUsed;
    *lengthOut = w;
    *linkCountOut = linkCount;
    return WALK_DONE;
}

TAVX_LEVEL_CLONES WalkResult WalkLine(Parser& p, const char* src, int n, char* dst, int* lengthOut,
                                      int* linkCountOut, PlacedRuns* placed) {
    Document& d = document;
    const bool joined = p.pending && d.lines[d.lineCount - 1].runCount > 0;
    const int32_t joinedEnd = joined ? d.runStore[d.runStoreCount - 1].endCol : 0;
    WalkResult walked = WalkParts(p, src, n, dst, lengthOut, linkCountOut, placed);
    if (walked == WALK_TWO_PASSES && joined) d.runStore[d.runStoreCount - 1].endCol = joinedEnd;
    return walked;
}

}  // namespace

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
        memcpy(p.norm, line, length);
        p.norm[length] = '\0';
        const int normLength = NormalizeLine(p.norm);
        const char* n = p.norm;
        // One "<" (the first character) and one ">" (the last).
        bool isControl = n[normLength - 1] == '>' &&
                         memchr(n + 1, '<', normLength - 1) == nullptr &&
                         memchr(n, '>', normLength - 1) == nullptr;
        if (IsText(n, normLength, "<EOP>")) {
            const AttrRun blank = {1, d.header.defaultAttr};
            if (!StoreLine(p, " ", &blank, 1, 1, false)) return false;
            if (!AddPageEnd(p, d.lineCount)) return false;
            d.lineCount++;
            ResetPageState(p);
        } else if (StartsWith(n, "<LABEL:") && n[normLength - 1] == '>' && normLength >= 9 &&
                   normLength <= 9 + LABEL_NAME_MAX - 1) {
            if (d.labelCount >= d.labelCapacity) {
                return Fail(p, "File '%s' changed while it was read..", d.fileName);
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
            isControl = false;
        }
        if (isControl) return true;
    }

    // A text line.
    if (p.colors && !p.halvesFilled) FillHalves(p);
    if (view != nullptr && p.pending) {
        // A continuation read in place is parsed where it will be joined:
        // over the NUL of the line it continues, which stands just before.
        const DocLine& last = d.lines[d.lineCount - 1];
        if (text == last.text + last.length + 1) text--;
    }
    int linkCount = 0;
    WalkResult walked = WALK_TWO_PASSES;
    PlacedRuns placed = {};
    if (view != nullptr && length <= SOURCE_PIECE_MAX &&
        readable >= static_cast<size_t>(length) + WALK_SLACK && RoomToPlace(p, length)) {
        // The walk writes this line's runs where they will stay, so the
        // line before gives up its single run first.
        if (!p.pending) TakeSingleRun();
        walked = WalkLine(p, view, length, text, &length, &linkCount, &placed);
    }
    const PlacedRuns* walkedRuns = walked == WALK_DONE ? &placed : nullptr;
    if (walked == WALK_TWO_PASSES) {
        if (view != nullptr) {
            memcpy(text, view, length);
            text[length] = '\0';
        }
        p.lineRunCount = 0;
        if (p.colors) {
            ApplyColorCodes(p, text, &length);
        } else {
            CloseRun(p, length);
        }
        if (p.links && !ExtractLinks(p, text, &length, &linkCount)) return false;
    }
    if (p.pending) {
        if (!JoinLine(p, text, length, linkCount, walkedRuns)) return false;
    } else {
        if (!StoreLine(p, text, p.lineRuns, p.lineRunCount, length, p.center, walkedRuns))
            return false;
        if (walkedRuns != nullptr) {
            d.linkStoreCount += linkCount;
        } else if (!AppendLinks(p, linkCount, 0)) {
            return Fail(p, "%s", OUT_OF_MEMORY);
        }
        DocLine& stored = d.lines[d.lineCount++];
        stored.linkCount = linkCount;
        if (linkCount > 0) stored.links = d.linkStore + d.linkStoreCount - linkCount;
    }
    TestContinuation(p);
    return true;
}

}  // namespace quilview::loading
