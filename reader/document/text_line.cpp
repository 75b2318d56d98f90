// The parse of one text line of the body: its colour codes, then its link
// markers, from where the line was read (or gathered) into its place.
//
// The colour pass turns the line S into T: "^C:bf^" sets the attribute
// (CaretToken: "^^C" keeps "^C" as text, "^^x" and a code that is not one
// stay as they are), each change ending a run. The link pass turns T into
// the stored line: "{L:label}text{E}" becomes the left border, the text
// and the right border (OpenerLabel, ClosesAt), each marker's column the
// attribute of its last character (RemoveMarkerColumns), and after a link
// the scan looks again at its last three columns (LinkPass, kept). Every
// line takes this one path. Its parts:
//
// - The carets and braces of S are found 64 columns at a time
//   (SpecialsOf) and listed in order.
// - Under <NO_COLORS>, or without a caret, a line is its own T; one with
//   no brace (or under <NO_LINKS>) has no link pass: the colour pass then
//   writes the line in its place. A line with carets and braces is
//   written by the colour pass into the work line and from there by the
//   link pass, which is given the braces' columns in T. So each byte
//   moves once or twice, and the stretches
//   between carets and braces move in fixed blocks (copies between
//   buffers apart, whose lengths decide no branch).
// - The rescan after a link joins what is written back up with what is
//   not read, in the work line, and lists the braces from there.
//
// What the other rules live in: control lines, storing, continuations and
// pages in body.cpp; the upper-case rule of labels is UpperChar.
#include <bit>
#include <cstdint>
#include <cstring>

#include "reader/document/loader.h"

#if defined(TAVX_SCAN_SSE2)
#include <emmintrin.h>
#endif

namespace quilview::loading {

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

uint64_t ByteMarks(const char* p, int count, char byte) {
#if defined(TAVX_SCAN_SSE2)
    const __m128i pattern = _mm_set1_epi8(byte);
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
    return ByteMarksPortable(p, count, byte);
#endif
}

namespace {

// ---- Finding carets and braces -------------------------------------------

// The bytes among the 64 from p (all readable) equal to either pattern
// (the same for a search of one), a bit each (bit k for p[k]), and those
// equal to the second in *seconds.
[[gnu::always_inline]] inline uint64_t SixtyFourMarks(const char* p, char first, char second,
                                                      uint64_t* seconds) {
#if defined(TAVX_SCAN_SSE2)
    const __m128i a = _mm_set1_epi8(first);
    const __m128i b = _mm_set1_epi8(second);
    uint64_t marks = 0;
    uint64_t bs = 0;
#pragma GCC unroll 4
    for (int i = 0; i < 64; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i isB = _mm_cmpeq_epi8(bytes, b);
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, a), isB);
        marks |= uint64_t(static_cast<unsigned>(_mm_movemask_epi8(hit))) << i;
        bs |= uint64_t(static_cast<unsigned>(_mm_movemask_epi8(isB))) << i;
    }
    *seconds = bs;
    return marks;
#else
    *seconds = ByteMarksPortable(p, 64, second);
    return ByteMarksPortable(p, 64, first) | *seconds;
#endif
}

// Appends the columns base + k of the bits set in `bits` to out[count...]:
// eight taken whatever the mask holds, so that how many there are decides
// no branch until they are walked. Returns the new count; out has room for
// 64 more.
[[gnu::always_inline]] inline int ListBits(uint64_t bits, int base, int* out, int count) {
    const int found = std::popcount(bits);
    int* to = out + count;
    // Not unrolled: unrolled, the compiler leaves the eight at the first
    // empty mask, a branch on the data taken at every line (measured 4% of
    // a QVD load).
#pragma GCC unroll 1
    for (int i = 0; i < 8; i++) {
        to[i] = base + std::countr_zero(bits);
        bits &= bits - 1;
    }
    for (int i = 8; i < found; i++) {
        to[i] = base + std::countr_zero(bits);
        bits &= bits - 1;
    }
    return count + found;
}

// The columns of the carets (when `carets`) and braces (when `braces`,
// one of the two wanted) of src[0, n), in order (src readable 64 bytes
// past n); *braceTotal is how many of them are braces (0 unless `braces`).
[[gnu::always_inline]] inline int SpecialsOf(const char* src, int n, bool carets, bool braces,
                                             int* out, int* braceTotal) {
    const char first = carets ? '^' : '{';
    const char second = braces ? '{' : '^';
    int seconds = 0;
    int count = 0;
    for (int base = 0; base < n; base += 64) {
        uint64_t these;
        uint64_t bits = SixtyFourMarks(src + base, first, second, &these);
        if (n - base < 64) {
            const uint64_t inside = ~uint64_t{0} >> (64 - (n - base));
            bits &= inside;
            these &= inside;
        }
        seconds += std::popcount(these);
        count = ListBits(bits, base, out, count);
    }
    *braceTotal = braces ? seconds : 0;
    return count;
}

// The braces of t[from, n), in order.
int ListBraces(const char* t, int from, int n, int* out) {
    int count = 0;
    for (int base = from; base < n; base += 64)
        count = ListBits(ByteMarks(t + base, n - base < 64 ? n - base : 64, '{'), base, out, count);
    return count;
}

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

// ---- The colour pass -------------------------------------------------------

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

// What a caret at src[at] stands for: a colour code (attr >= 0, six bytes
// gone), or `literal` bytes from `from` taken as text.
struct CaretToken {
    int attr;
    int from;
    int literal;
};

[[gnu::always_inline]] inline CaretToken CaretAt(const Parser& p, const char* src, int n, int at) {
    const char next = at + 1 < n ? src[at + 1] : '\0';
    CaretToken token{-1, at, 1};
    if (IsCaretC(next)) {
        token.attr = CodeAttr(p, src, n, at);
        token.literal = token.attr >= 0 ? 0 : 6;
    } else if (next == '^') {
        if (at + 2 < n && IsCaretC(src[at + 2])) {
            token.from = at + 1;  // the escape caret goes; "^C" stays as text
            token.literal = 2;
        } else {
            token.literal = 3;
        }
    }
    if (token.literal > n - token.from) token.literal = n - token.from;
    return token;
}

// The line's columns so far (up to `end`) are in the current attribute.
[[gnu::always_inline]] inline void CloseRun(Parser& p, int end) {
    p.lineRuns[p.lineRunCount++] = AttrRun{end, p.attr};
    p.lineRunsKept = end > 0;
}

// The colour pass: src[0, n) into out (apart), given the columns of its
// carets and braces; the line's runs in p.lineRuns, the braces' columns
// in out in braces[*braceCount]. Returns the length written.
[[gnu::always_inline]] inline int ColorPass(Parser& p, const char* src, int n, char* out,
                                            const int* specials, int count, int* braces,
                                            int* braceCount) {
    // Kept in locals: the text's stores may alias the parser's fields.
    uint8_t current = p.attr;
    AttrRun* runs = p.lineRuns;
    int runCount = p.lineRunCount;
    int32_t last = 0;  // the end of the last run written
    bool kept = true;  // none of them empty (p.lineRunsKept)
    int found = 0;
    int r = 0;  // the first byte of src not yet taken
    int w = 0;  // the first column of out not yet written
    for (int k = 0; k < count; k++) {
        const int at = specials[k];
        if (src[at] == '{') {
            // Kept as it is, in the stretch up to the next caret or taken
            // as text with the caret before it: its column is its byte's
            // less what was taken out before.
            braces[found++] = at - (r - w);
            continue;
        }
        if (at < r) continue;  // a caret taken as text with the one before
        CopyBlocks(out + w, src + r, at - r);
        w += at - r;
        r = at;
        const CaretToken token = CaretAt(p, src, n, at);
        if (token.literal == 0) {
            if (token.attr != current) {
                runs[runCount++] = AttrRun{w, current};
                kept &= w > last;
                last = w;
            }
            current = static_cast<uint8_t>(token.attr);
            r = at + 6;
            continue;
        }
        memcpy(out + w, src + token.from, 8);
        w += token.literal;
        r = token.from + token.literal;
    }
    CopyBlocks(out + w, src + r, n - r);
    w += n - r;
    runs[runCount++] = AttrRun{w, current};
    p.attr = current;
    p.lineRunCount = runCount;
    p.lineRunsKept = kept & (w > last);
    *braceCount = found;
    return w;
}

// ---- The link pass ---------------------------------------------------------

[[gnu::always_inline]] inline bool OpensAt(const char* text, int n, int i) {
    return i + 2 < n && text[i] == '{' && UpperChar(text[i + 1]) == 'L' && text[i + 2] == ':';
}

[[gnu::always_inline]] inline bool ClosesAt(const char* text, int n, int i) {
    return i + 2 < n && text[i] == '{' && UpperChar(text[i + 1]) == 'E' && text[i + 2] == '}';
}

// The offset of the first byte of p[0, count) (count <= 64, the 64 bytes
// readable) that is '}', '{' or '#', or count when none is; eight bytes a
// load, as CopyUpper reads the label.
[[gnu::always_inline]] inline int LabelStop(const char* p, int count) {
#if defined(TAVX_SCAN_SSE2)
    const __m128i close = _mm_set1_epi8('}');
    const __m128i brace = _mm_set1_epi8('{');
    const __m128i hash = _mm_set1_epi8('#');
    for (int i = 0; i < count; i += 8) {
        __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
        __m128i hit =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, close),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, brace), _mm_cmpeq_epi8(bytes, hash)));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)) & 0xFFu;
        if (mask != 0) {
            int at = i + std::countr_zero(mask);
            return at < count ? at : count;
        }
    }
    return count;
#else
    for (int i = 0; i < count; i++) {
        if (p[i] == '}' || p[i] == '{' || p[i] == '#') return i;
    }
    return count;
#endif
}

// The length of the label of a link opener "{L:label}" at `at`, or 0 when
// none opens there: a label is 1 to LINK_LABEL_MAX characters without '#'
// or '{', ended by '}'. Text is readable 64 bytes past n.
[[gnu::always_inline]] inline int OpenerLabel(const char* text, int n, int at) {
    if (!OpensAt(text, n, at)) return 0;
    const int window = n - (at + 3) < LINK_LABEL_MAX + 1 ? n - (at + 3) : LINK_LABEL_MAX + 1;
    const int stop = LabelStop(text + at + 3, window);
    return stop < window && text[at + 3 + stop] == '}' ? stop : 0;
}

// Whether out[from, to) (to - from <= 4) holds a brace.
[[gnu::always_inline]] inline bool HasBrace(const char* text, int from, int to) {
    if (to - from == 4) {
        uint32_t word;
        memcpy(&word, text + from, 4);
        const uint32_t x = word ^ 0x7B7B7B7Bu;  // '{' bytes become zero
        return ((x - 0x01010101u) & ~x & 0x80808080u) != 0;
    }
    for (int k = from; k < to; k++) {
        if (text[k] == '{') return true;
    }
    return false;
}

// Takes a closed link's markers out of the line's runs: the opener's
// labelLength + 3 columns from `open` and the closer's two from `close`
// (open < close). Every run is judged, those ending up to the opener
// kept: how many move decides no branch. A run left empty clears
// p.lineRunsKept.
[[gnu::always_inline]] inline void RemoveMarkerColumns(Parser& p, int open, int close,
                                                       int labelLength) {
    AttrRun* runs = p.lineRuns;
    int32_t before = 0;
    bool kept = p.lineRunsKept;
    for (int k = 0; k < p.lineRunCount; k++) {
        const int32_t end = runs[k].endCol;
        int32_t moved = end > close ? (end - 2 > close ? end - 2 : close) : end;
        moved -= labelLength + 3;
        moved = moved > open ? moved : open;
        moved = end > open ? moved : end;
        runs[k].endCol = moved;
        kept &= moved > before;
        before = moved;
    }
    p.lineRunsKept = kept;
}

// A label's characters in upper case (UpperChar), eight at a time in a
// block of fixed size: up to 7 bytes past the label are read (the text
// has 64 past its end) and written (the label store has TEXT_READ_SLACK
// after its size). Eight, not sixteen: the label is mostly read from the
// work line the colour pass has just written, and a narrow load more
// often lies within one of its stores (measured).
[[gnu::always_inline]] inline void CopyUpper(char* dst, const char* src, int count) {
    static_assert(TEXT_READ_SLACK >= 8);
    for (int i = 0; i < count; i += 8) {
        char block[8];
        memcpy(block, src + i, 8);
        for (char& c : block)
            c = UpperChar(c);
        memcpy(dst + i, block, 8);
    }
}

// Where the link pass stands. Column c of the line as the scan sees it is
// out[c] below the write cursor w and t[c + r - w] from there on (r: the
// first byte of t not read).
struct LinkScan {
    const char* t;
    int n;
    char* out;
    int w;
    int r;
    int open;    // the open link's first column, or -1
    int openAt;  // ... and the byte of its opener in t
    int labelLength;
    DocLink* links;  // the line's, after the last ones of the document's table
    int count;       // links closed
};

// Closes the open link at the closer at t[at]: its record and label, and
// out gets what lies before the opener, the borders in place of the
// markers' last characters, and the link's text. False when it fails.
[[gnu::always_inline]] inline bool CloseLink(Parser& p, LinkScan& s, int at) {
    Document& d = document;
    if (d.labelStoreUsed + s.labelLength + 1 > d.storeSize)
        return Fail(p, "File '%s' changed while it was read..", d.fileName);
    const int close = at - (s.r - s.w);
    DocLink& link = s.links[s.count++];
    link.startCol = s.open;
    link.endCol = close - s.labelLength - 3;
    char* label = d.labelStore + d.labelStoreUsed;
    CopyUpper(label, s.t + s.openAt + 3, s.labelLength);
    label[s.labelLength] = '\0';
    link.label = label;
    d.labelStoreUsed += s.labelLength + 1;
    CopyBlocks(s.out + s.w, s.t + s.r, s.openAt - s.r);
    s.w += s.openAt - s.r;
    s.out[s.w++] = d.header.linkBorderLeft;
    const int inner = s.openAt + s.labelLength + 4;
    CopyBlocks(s.out + s.w, s.t + inner, at - inner);
    s.w += at - inner;
    s.out[s.w++] = d.header.linkBorderRight;
    s.r = at + 3;
    RemoveMarkerColumns(p, s.open, close, s.labelLength);
    s.open = -1;
    return true;
}

// The link pass: t[0, n) (its braces at braces[0, count)) into out,
// apart from it; the line's links after the last ones of
// the document's table (*linkCount, their columns the line's own), its runs moved with the columns.
// `work` is the work line (t itself, or apart from it). Returns the length written, or -1 when it
// failed.
[[gnu::always_inline]] inline int LinkPass(Parser& p, const char* t, int n, char* work, char* out,
                                           const int* braces, int count, int* linkCount) {
    Document& d = document;
    // Each link takes at least six columns out of the line: room for all
    // there can be, so that they are written in their place.
    const int64_t room = d.linkStoreCount + n / 4 + 2;
    if (room > d.linkCapacity && !GrowDocumentLinks(room)) {
        Fail(p, "%s", OUT_OF_MEMORY);
        return -1;
    }
    LinkScan s{t, n, out, 0, 0, -1, 0, 0, d.linkStore + d.linkStoreCount, 0};
    for (int k = 0; k < count; k++) {
        const int at = braces[k];
        if (at < s.r) continue;
        if (s.open < 0) {
            const int label = OpenerLabel(s.t, n, at);
            if (label > 0) {
                s.open = at - (s.r - s.w);
                s.openAt = at;
                s.labelLength = label;
            }
            continue;
        }
        if (!ClosesAt(s.t, n, at)) continue;
        if (!CloseLink(p, s, at)) return -1;
        // Kept: the scan steps back three characters into the link text,
        // so a marker among them is looked at again.
        const int back = s.w - 4 > 0 ? s.w - 4 : 0;
        if (!HasBrace(out, back, s.w)) continue;
        // A brace among the written columns: they go back before what is
        // not read (the markers took more room than that), in the work
        // line, and the scan goes on from there as if nothing were written.
        if (s.t != work) memcpy(work + s.r, s.t + s.r, size_t(n - s.r));
        s.t = work;
        const int joined = s.w - back;
        memcpy(work + s.r - joined, out + back, size_t(joined));
        s.r -= joined;
        s.w = back;
        braces = p.braces;
        count = ListBraces(work, s.r, n, p.braces);
        k = -1;
    }
    CopyBlocks(out + s.w, s.t + s.r, n - s.r);
    const int length = s.w + n - s.r;
    out[length] = '\0';
    ClampLinks(s.links, s.count, length);
    *linkCount = s.count;
    return length;
}

}  // namespace

TAVX_LEVEL_CLONES bool ParseTextLine(Parser& p, const char* src, int n, char* dst, int* lengthOut,
                                     int* linkCountOut) {
    if (p.colors && !p.halvesFilled) FillHalves(p);
    int braceTotal = 0;
    const int count =
        p.colors || p.links ? SpecialsOf(src, n, p.colors, p.links, p.specials, &braceTotal) : 0;
    p.lineRunCount = 0;
    *linkCountOut = 0;
    // The colour pass writes the line in its place, or into the work line
    // when it has a brace, from where the link pass writes it in its
    // place; without colour codes the line is its own colour pass's
    // output, which the link pass reads where it is.
    const char* t = src;
    int length = n;
    const int* braces = p.specials;
    int braceCount = count;
    // A line with braces and no caret is its own colour pass's output
    // too: the link pass reads it where it is.
    if (p.colors && count > braceTotal) {
        char* colored = braceTotal > 0 ? p.work : dst;
        length = ColorPass(p, src, n, colored, p.specials, count, p.braces, &braceCount);
        t = colored;
        braces = p.braces;
    } else {
        CloseRun(p, n);
    }
    // No link fits in fewer than eight characters.
    if (p.links && braceCount > 0 && length >= 8) {
        length = LinkPass(p, t, length, p.work, dst, braces, braceCount, linkCountOut);
        if (length < 0) return false;
    } else if (t != dst) {
        CopyBlocks(dst, t, length);
        dst[length] = '\0';
    } else {
        dst[length] = '\0';
    }
    *lengthOut = length;
    return true;
}

}  // namespace quilview::loading
