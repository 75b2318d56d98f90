// LoadDocument and FreeDocument: the two passes over a source and the body
// parser (control lines, colour codes, links, continuations, pages, labels).
//
// The source is read twice: the first pass counts lines, page ends, label
// definitions and characters, so that every table is allocated once at its
// final size; the second pass parses line by line in a work buffer. Lines
// are handed to the parser as they are read, so the raw lines never need to
// be kept. All text lives in one block and all attributes in another, at the
// same offsets; a continuation is appended in place, since the line it
// continues is always the last one stored.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "reader/document/document.h"

namespace quilview {

namespace {

// The settings of a document without header.
void ResetHeader(DocHeader& h) {
    h = DocHeader{};
    h.defaultAttr = PLAIN_ATTR;
    h.linkBorderLeft = '[';
    h.linkBorderRight = ']';
}

Document EmptyDocument() {
    Document d{};
    ResetHeader(d.header);
    return d;
}

}  // namespace

Document document = EmptyDocument();

const char* const BUILT_IN_NAME = "QUILVIEW.QVD";

namespace {

const int HEADER_LINES = 12;
const int HYPERTEXT_MIN_LINES = 6;
const int EXTRA_LINES = 16;
const int EXTRA_PAGES = 16;
const int EXTRA_LABELS = 8;
// A piece with every byte a tab, expanded, and its NUL.
const int WORK_SIZE = SOURCE_PIECE_MAX * TAB_SPACES + 1;
const size_t READ_CHUNK = 64 * 1024;

const char OUT_OF_MEMORY[] = "Out of memory!";

// ---- Reading sources in pieces ------------------------------------------

// A file, a block of memory or the manual's table, read as a byte stream.
// A line ends at a line feed, carriage returns are dropped wherever they are
// (and do not count towards the piece size), and 0x1A ends the source.
struct LineSource {
    FILE* file;
    const unsigned char* memory;
    size_t memorySize;
    const char* const* table;
    int tableCount;
    int tableIndex;
    bool tableLineEnd;          // the table line's own end is due next
    const unsigned char* data;  // current chunk
    size_t size;
    size_t pos;
    bool ended;
    bool failed;
    unsigned char* buffer;
};

const unsigned char LINE_FEED = '\n';

bool Refill(LineSource& s) {
    s.pos = 0;
    s.size = 0;
    if (s.ended) return false;
    if (s.file != nullptr) {
        size_t got = fread(s.buffer, 1, READ_CHUNK, s.file);
        if (got == 0) {
            if (ferror(s.file)) s.failed = true;
            s.ended = true;
            return false;
        }
        s.data = s.buffer;
        s.size = got;
        return true;
    }
    if (s.table != nullptr) {
        if (s.tableLineEnd) {
            s.tableLineEnd = false;
            s.data = &LINE_FEED;
            s.size = 1;
            return true;
        }
        if (s.tableIndex >= s.tableCount) {
            s.ended = true;
            return false;
        }
        const char* line = s.table[s.tableIndex++];
        s.data = reinterpret_cast<const unsigned char*>(line);
        s.size = strlen(line);
        s.tableLineEnd = true;
        return true;
    }
    s.ended = true;  // memory is one chunk, handed out by Rewind
    return false;
}

// Back to the first line; false when the source cannot be read again (a
// pipe).
bool Rewind(LineSource& s) {
    s.ended = false;
    s.failed = false;
    s.tableIndex = 0;
    s.tableLineEnd = false;
    s.data = s.memory;
    s.size = s.memorySize;
    s.pos = 0;
    if (s.file != nullptr) {
        s.size = 0;
        if (fseek(s.file, 0, SEEK_SET) != 0) return false;
        clearerr(s.file);
    }
    return true;
}

// Index of the first byte below 0x20 in p[0, n), or n: the scan that finds
// line ends, carriage returns, tabs and the end mark in one go.
size_t FindControl(const unsigned char* p, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time: a byte is below 0x20 when min(byte, 0x1F) == byte.
    const __m128i limit = _mm_set1_epi8(0x1F);
    for (; i + 16 <= n; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, limit), bytes));
        if (mask != 0) return i + __builtin_ctz(mask);
    }
#else
    // Eight at a time: a byte below 0x20 sets its top bit in
    // (x - 0x20..) & ~x; a borrow can flag bytes above the first one found,
    // never below it.
    const uint64_t low = 0x2020202020202020ULL;
    const uint64_t high = 0x8080808080808080ULL;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        memcpy(&x, p + i, 8);
        uint64_t flags = (x - low) & ~x & high;
        if (flags != 0) return i + (__builtin_ctzll(flags) >> 3);
    }
#endif
    for (; i < n; i++) {
        if (p[i] < 0x20) return i;
    }
    return n;
}

struct Piece {
    int length;
    int tabs;
    bool nul;  // a NUL byte is in it (the text ends there)
};

// Reads the next piece and copies its first `keep` bytes to out (which
// has room for them); false when the source has no more lines.
bool ReadPiece(LineSource& s, char* out, Piece* piece, int keep = SOURCE_PIECE_MAX) {
    *piece = Piece{};
    int n = 0;
    bool any = false;
    for (;;) {
        if (s.pos >= s.size && !Refill(s)) break;
        const unsigned char* p = s.data + s.pos;
        size_t avail = s.size - s.pos;
        size_t room = static_cast<size_t>(SOURCE_PIECE_MAX - n);
        size_t span = avail < room ? avail : room;
        size_t plain = FindControl(p, span);
        if (n < keep) memcpy(out + n, p, plain < static_cast<size_t>(keep - n) ? plain : keep - n);
        n += static_cast<int>(plain);
        s.pos += plain;
        any = any || plain > 0;
        if (plain == span) {
            if (n == SOURCE_PIECE_MAX) break;
            continue;  // on to the next chunk
        }
        unsigned char c = p[plain];
        s.pos++;
        // Dropped wherever it stands: a carriage return alone starts no line.
        if (c == '\r') continue;
        any = true;
        if (c == '\n') break;
        if (c == 0x1A) {
            any = n > 0;
            s.ended = true;
            s.pos = s.size;
            break;
        }
        if (n < keep) out[n] = static_cast<char>(c);
        n++;
        if (c == '\t') piece->tabs++;
        if (c == '\0') piece->nul = true;
        if (n == SOURCE_PIECE_MAX) break;
    }
    piece->length = n;
    return any;
}

// ---- First pass ----------------------------------------------------------

struct SourceCounts {
    int64_t lines;
    int64_t pageEnds;  // normalised form begins with "<EOP>"
    int64_t labels;    // ... not, but begins with "<LABEL:"
    int64_t storage;   // characters after tab expansion, plus a NUL per line
    int64_t longest;   // characters of the longest line after tab expansion
    bool firstIsHypertext;
};

// Compares the normalised form of text with prefix, which is upper case.
bool NormalizedStartsWith(const char* text, int length, const char* prefix) {
    int i = 0;
    for (const char* p = prefix; *p != '\0'; p++) {
        while (i < length && (text[i] == ' ' || text[i] == '\t'))
            i++;
        if (i == length) return false;
        char c = text[i++];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != *p) return false;
    }
    return true;
}

bool NormalizedEquals(const char* text, int length, const char* word) {
    if (!NormalizedStartsWith(text, length, word)) return false;
    // Nothing but blanks may follow.
    int seen = 0;
    int wordLength = static_cast<int>(strlen(word));
    for (int i = 0; i < length; i++) {
        if (text[i] == ' ' || text[i] == '\t') continue;
        if (++seen > wordLength) return false;
    }
    return true;
}

// Whether the normalised form may begin with prefix, judged on the first
// `head` bytes of a line of `length`: when those run out before the prefix
// is decided the answer is yes, so that a count built on it never falls
// short.
bool MayStartWith(const char* text, int head, int length, const char* prefix) {
    int i = 0;
    for (const char* p = prefix; *p != '\0'; p++) {
        while (i < head && (text[i] == ' ' || text[i] == '\t'))
            i++;
        if (i == head) return head < length;
        char c = text[i++];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != *p) return false;
    }
    return true;
}

// Bytes of each line after the first that the count looks at; a line
// whose kind they do not decide counts as both kinds.
const int COUNT_HEAD = 64;

void CountSource(LineSource& s, char* work, SourceCounts* counts) {
    *counts = SourceCounts{};
    Piece piece;
    while (ReadPiece(s, work, &piece, counts->lines == 0 ? SOURCE_PIECE_MAX : COUNT_HEAD)) {
        int length = piece.length;
        int head = length < COUNT_HEAD ? length : COUNT_HEAD;
        if (counts->lines == 0) {
            // The text of a line ends at a NUL, here as in the second pass.
            int text = piece.nul ? static_cast<int>(strnlen(work, length)) : length;
            counts->firstIsHypertext = NormalizedEquals(work, text, "<HYPERTEXT>");
            head = length;
        }
        counts->lines++;
        int64_t expanded = length + static_cast<int64_t>(piece.tabs) * (TAB_SPACES - 1);
        counts->storage += expanded + 1;
        if (expanded > counts->longest) counts->longest = expanded;
        bool pageEnd = MayStartWith(work, head, length, "<EOP>");
        counts->pageEnds += pageEnd;
        if (!pageEnd || head < length)
            counts->labels += MayStartWith(work, head, length, "<LABEL:");
    }
}

// ---- The parser ----------------------------------------------------------

struct Parser {
    int sourceLine;  // 1-based number of the line being parsed
    uint8_t attr;    // current attribute
    bool colors;
    bool links;
    bool center;
    bool pending;      // the last stored line is continued
    int64_t linkRoom;  // records allocated for the links of the last stored line
    size_t storeUsed;
    size_t plainAttrSize;  // plain text: the size of the shared attribute block
    int64_t plainDisplay;  // plain text: the display-line reservation so far
    bool failed;
    // Work buffers of WORK_SIZE bytes.
    char* text;
    uint8_t* attrs;
    char* norm;
};

bool Fail(Parser& p, const char* format, ...) __attribute__((format(printf, 2, 3)));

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

// The line at lineCount takes text and attrs in the common blocks.
bool StoreLine(Parser& p, const char* text, const uint8_t* attrs, int length) {
    Document& d = document;
    if (d.lineCount >= d.lineCapacity || p.storeUsed + length + 1 > d.storeSize) {
        return Fail(p, "File '%s' changed while it was read..", d.fileName);
    }
    DocLine& line = d.lines[d.lineCount];
    line.text = d.textStore + p.storeUsed;
    line.attrs = d.attrStore + p.storeUsed;
    memcpy(line.text, text, length);
    line.text[length] = '\0';
    memcpy(line.attrs, attrs, length);
    line.attrs[length] = 0;
    line.length = length;
    p.storeUsed += length + 1;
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

bool IsCaretC(char c) {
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

// Interprets the colour codes of one line in place; *length shrinks.
void ApplyColorCodes(Parser& p, char* text, uint8_t* attrs, int* length) {
    const DocHeader& h = document.header;
    int n = *length;
    int w = 0;
    int r = 0;
    auto copy = [&](int count) {
        for (int k = 0; k < count && r < n; k++) {
            text[w] = text[r++];
            attrs[w++] = p.attr;
        }
    };
    while (r < n) {
        // Characters up to the next caret keep their places' order as a run.
        const void* caret = memchr(text + r, '^', n - r);
        int run =
            caret != nullptr ? static_cast<int>(static_cast<const char*>(caret) - text) - r : n - r;
        if (run > 0) {
            memmove(text + w, text + r, run);
            memset(attrs + w, p.attr, run);
            w += run;
            r += run;
            if (r >= n) break;
        }
        char c = text[r];
        char next = r + 1 < n ? text[r + 1] : '\0';
        if (c == '^' && next == '^') {
            if (r + 2 < n && IsCaretC(text[r + 2])) {
                r++;  // the escape caret goes; "^C" stays as text
                copy(2);
            } else {
                copy(3);
            }
        } else if (c == '^' && IsCaretC(next)) {
            int attr = -1;
            if (r + 5 < n && text[r + 2] == ':' && text[r + 5] == '^') {
                attr = ParseAttrPair(ResolveHalf(text[r + 3], true, h),
                                     ResolveHalf(text[r + 4], false, h));
            }
            if (attr >= 0) {
                p.attr = static_cast<uint8_t>(attr);
                r += 6;
            } else {
                copy(6);
            }
        } else {
            copy(1);
        }
    }
    text[w] = '\0';
    *length = w;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool OpensAt(const char* text, int n, int i) {
    return i + 2 < n && text[i] == '{' && Upper(text[i + 1]) == 'L' && text[i + 2] == ':';
}

bool ClosesAt(const char* text, int n, int i) {
    return i + 2 < n && text[i] == '{' && Upper(text[i + 1]) == 'E' && text[i + 2] == '}';
}

void RemoveAt(char* text, uint8_t* attrs, int* n, int at, int count) {
    memmove(text + at, text + at + count, *n - at - count + 1);
    memmove(attrs + at, attrs + at + count, *n - at - count);
    *n -= count;
}

// Replaces the link markers of one line by the border characters and
// collects the links; false when memory ran out.
bool ExtractLinks(Parser& p, char* text, uint8_t* attrs, int* length, DocLink** linksOut,
                  int* countOut, int* roomOut) {
    *linksOut = nullptr;
    *countOut = 0;
    *roomOut = 0;
    int n = *length;
    if (n < 8) return true;
    int openers = 0;
    int closers = 0;
    for (const char* brace = static_cast<const char*>(memchr(text, '{', n)); brace != nullptr;
         brace = static_cast<const char*>(memchr(brace + 1, '{', n - (brace + 1 - text)))) {
        int i = static_cast<int>(brace - text);
        openers += OpensAt(text, n, i);
        closers += ClosesAt(text, n, i);
    }
    int capacity = (openers < closers ? openers : closers);
    if (capacity == 0) return true;
    DocLink* links = static_cast<DocLink*>(malloc(sizeof(DocLink) * capacity));
    if (links == nullptr) return Fail(p, "%s", OUT_OF_MEMORY);
    const DocHeader& h = document.header;
    int count = 0;
    int open = -1;
    int labelLength = 0;
    char label[LABEL_FIELD_SIZE];
    int i = 0;
    while (i < n) {
        if (open < 0 && OpensAt(text, n, i)) {
            int close = -1;
            for (int j = i + 3; j <= i + 3 + LINK_LABEL_MAX && j < n; j++) {
                char c = text[j];
                if (c == '}') {
                    close = j;
                    break;
                }
                if (c == '{' || c == '#') break;
            }
            if (close > i + 3) {
                labelLength = close - (i + 3);
                for (int k = 0; k < labelLength; k++)
                    label[k] = Upper(text[i + 3 + k]);
                label[labelLength] = '\0';
                open = i;
            }
            i++;
        } else if (open >= 0 && ClosesAt(text, n, i)) {
            if (count == capacity) {
                // Border characters can form new markers; make room.
                DocLink* grown =
                    static_cast<DocLink*>(realloc(links, sizeof(DocLink) * capacity * 2));
                if (grown == nullptr) {
                    free(links);
                    return Fail(p, "%s", OUT_OF_MEMORY);
                }
                links = grown;
                capacity *= 2;
            }
            DocLink& link = links[count++];
            link.startCol = open;
            link.endCol = i - labelLength - 3;
            memcpy(link.label, label, labelLength + 1);
            RemoveAt(text, attrs, &n, i, 2);
            text[i] = h.linkBorderRight;
            RemoveAt(text, attrs, &n, open, labelLength + 3);
            text[open] = h.linkBorderLeft;
            open = -1;
            // Kept: the scan steps back three characters into the link text,
            // so a marker among them is looked at again.
            i = i - labelLength - 6;
            if (i < 0) i = 0;
        } else {
            // On to the next brace: only there can a marker start.
            const void* brace = i + 1 < n ? memchr(text + i + 1, '{', n - i - 1) : nullptr;
            i = brace != nullptr ? static_cast<int>(static_cast<const char*>(brace) - text) : n;
        }
    }
    *length = n;
    ClampLinks(links, count, n);
    if (count == 0) {
        free(links);
        return true;
    }
    *linksOut = links;
    *countOut = count;
    *roomOut = capacity;
    return true;
}

// Records a joined line's links have room for: the next power of two.
int64_t RoomFor(int64_t count) {
    int64_t room = 1;
    while (room < count)
        room *= 2;
    return room;
}

// Appends the line in the work buffers to the last stored line.
bool JoinLine(Parser& p, const char* text, const uint8_t* attrs, int length, DocLink* links,
              int linkCount) {
    Document& d = document;
    DocLine& prev = d.lines[d.lineCount - 1];
    size_t at = static_cast<size_t>(prev.text - d.textStore) + prev.length;
    if (static_cast<int64_t>(prev.length) + length > INT32_MAX - 1) {
        free(links);
        return Fail(p, "%s", OUT_OF_MEMORY);
    }
    if (at + length + 1 > d.storeSize) {
        free(links);
        return Fail(p, "File '%s' changed while it was read..", d.fileName);
    }
    if (linkCount > 0) {
        // The links of a joined line grow in powers of two, so that a long
        // run of continued lines with links costs linear time.
        int64_t total = static_cast<int64_t>(prev.linkCount) + linkCount;
        if (total > p.linkRoom) {
            DocLink* joined = static_cast<DocLink*>(
                realloc(prev.links, sizeof(DocLink) * static_cast<size_t>(RoomFor(total))));
            if (joined == nullptr) {
                free(links);
                return Fail(p, "%s", OUT_OF_MEMORY);
            }
            prev.links = joined;
            p.linkRoom = RoomFor(total);
        }
        for (int k = 0; k < linkCount; k++) {
            DocLink& link = prev.links[prev.linkCount + k];
            link = links[k];
            link.startCol += prev.length;
            link.endCol += prev.length;
        }
        free(links);
        prev.linkCount += linkCount;
    }
    memcpy(d.textStore + at, text, length);
    d.textStore[at + length] = '\0';
    memcpy(d.attrStore + at, attrs, length);
    d.attrStore[at + length] = 0;
    prev.length += length;
    prev.centered = p.center;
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
        p.storeUsed = static_cast<size_t>(last.text - d.textStore) + last.length + 1;
        ClampLinks(last.links, last.linkCount, last.length);
        p.pending = true;
    }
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

bool ParseBodyLine(Parser& p, char* text, int length) {
    Document& d = document;
    if (length == 2 && text[0] == '/' && text[1] == '0') {
        text[0] = ' ';
        text[1] = '\0';
        length = 1;
    }
    // Only a line whose first non-blank character is "<" can be a control
    // line (its normalised form begins with "<"); every other line, an empty
    // one included, is text and needs no normalised copy.
    int first = 0;
    while (first < length && (text[first] == ' ' || text[first] == '\t'))
        first++;
    if (first < length && text[first] == '<' && !p.pending) {
        memcpy(p.norm, text, length + 1);
        NormalizeLine(p.norm);
        const char* n = p.norm;
        int normLength = static_cast<int>(strlen(n));
        bool isControl =
            CountChar(n, '<') == 1 && CountChar(n, '>') == 1 && n[normLength - 1] == '>';
        if (strcmp(n, "<EOP>") == 0) {
            uint8_t blankAttr = d.header.defaultAttr;
            if (!StoreLine(p, " ", &blankAttr, 1)) return false;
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
        } else if (strcmp(n, "<NO_COLORS>") == 0) {
            p.colors = false;
        } else if (strcmp(n, "<COLORS>") == 0) {
            p.colors = true;
        } else if (strcmp(n, "<NO_LINKS>") == 0) {
            p.links = false;
        } else if (strcmp(n, "<LINKS>") == 0) {
            p.links = true;
        } else if (strcmp(n, "<NO_CENTER>") == 0) {
            p.center = false;
        } else if (strcmp(n, "<CENTER>") == 0) {
            p.center = true;
        } else {
            isControl = false;
        }
        if (isControl) return true;
    }

    // A text line.
    memset(p.attrs, p.attr, length);
    if (p.colors && memchr(text, '^', length) != nullptr) {
        ApplyColorCodes(p, text, p.attrs, &length);
    }
    DocLink* links = nullptr;
    int linkCount = 0;
    int linkRoom = 0;
    if (p.links && !ExtractLinks(p, text, p.attrs, &length, &links, &linkCount, &linkRoom)) {
        return false;
    }
    if (p.pending) {
        if (!JoinLine(p, text, p.attrs, length, links, linkCount)) return false;
    } else {
        if (!StoreLine(p, text, p.attrs, length)) {
            free(links);
            return false;
        }
        DocLine& line = d.lines[d.lineCount++];
        line.links = links;
        line.linkCount = linkCount;
        line.centered = p.center;
        p.linkRoom = linkRoom;
    }
    TestContinuation(p);
    return true;
}

// ---- The header ----------------------------------------------------------

// The value between the prefix and the last character of a normalised line.
int HeaderValue(const char* norm, const char* prefix, char* out, int outSize) {
    int prefixLength = static_cast<int>(strlen(prefix));
    int valueLength = static_cast<int>(strlen(norm)) - prefixLength - 1;
    if (valueLength < 0) valueLength = 0;
    if (valueLength < outSize) {
        memcpy(out, norm + prefixLength, valueLength);
        out[valueLength] = '\0';
    }
    return valueLength;
}

bool ParseColorLine(Parser& p, const char* n, const char* prefix, int formLength,
                    const char* expected, const char* invalid, uint8_t* attr) {
    int prefixLength = static_cast<int>(strlen(prefix));
    if (!StartsWith(n, prefix) || CountChar(n, '>') != 1 ||
        static_cast<int>(strlen(n)) != formLength) {
        return Fail(p, expected, p.sourceLine);
    }
    int value = ParseAttrPair(n[prefixLength], n[prefixLength + 1]);
    if (value < 0) return Fail(p, invalid, p.sourceLine);
    *attr = static_cast<uint8_t>(value);
    return true;
}

bool ParseLabelLine(Parser& p, const char* n, const char* prefix, const char* expected,
                    const char* tooLong, char* out) {
    if (!StartsWith(n, prefix) || CountChar(n, '>') != 1) return Fail(p, expected, p.sourceLine);
    if (HeaderValue(n, prefix, out, LABEL_FIELD_SIZE) > LINK_LABEL_MAX) {
        return Fail(p, tooLong, LINK_LABEL_MAX, p.sourceLine);
    }
    return true;
}

// Checks header line `number` (2-12) in its normalised form.
bool ParseHeaderLine(Parser& p, int number, const char* n) {
    DocHeader& h = document.header;
    p.sourceLine = number;
    switch (number) {
        case 2:
            if (strcmp(n, "<HEADER>") != 0)
                return Fail(p, "'<HEADER>' expected on line #%d..", number);
            return true;
        case 3: {
            if (!StartsWith(n, "<VERSION:") || CountChar(n, '>') != 1) {
                return Fail(p, "'<VERSION:x>' expected on line #%d..", number);
            }
            const char* digits = n + strlen("<VERSION:");
            char* end = nullptr;
            long version = strtol(digits, &end, 10);
            if (end == digits || version != 1) {
                return Fail(p, "Version number is invalid on line #%d..", number);
            }
            return true;
        }
        case 4:
            return ParseColorLine(p, n, "<DEFAULT_COLOR:", 18,
                                  "'<DEFAULT_COLOR:xx>' expected on line #%d..",
                                  "Default color is invalid on line #%d..", &h.defaultAttr);
        case 5:
            return ParseColorLine(p, n, "<LINK_COLOR:", 15,
                                  "'<LINK_COLOR:xx>' expected on line #%d..",
                                  "Link color is invalid on line #%d..", &h.linkAttr);
        case 6:
            return ParseColorLine(p, n, "<SELLINK_COLOR:", 18,
                                  "'<SELLINK_COLOR:xx>' expected on line #%d..",
                                  "Selected link color is invalid on line #%d..", &h.selLinkAttr);
        case 7:
            return ParseColorLine(
                p, n, "<HILIGHT_COLOR:", 18, "'<HILIGHT_COLOR:xx>' expected on line #%d..",
                "Hi-lighted link color is invalid on line #%d..", &h.highlightAttr);
        case 8: {
            if (!StartsWith(n, "<DEFAULT_WRAP:") || CountChar(n, '>') != 1) {
                return Fail(p, "'<DEFAULT_WRAP:x>' expected on line #%d..", number);
            }
            char value[4] = "";
            int length = HeaderValue(n, "<DEFAULT_WRAP:", value, sizeof value);
            if (length == 2 && strcmp(value, "ON") == 0) {
                h.defaultWrap = 1;
            } else if (length == 3 && strcmp(value, "OFF") == 0) {
                h.defaultWrap = 0;
            } else {
                return Fail(p, "Default wrap needs either ON- or OFF-position on line #%d..",
                            number);
            }
            return true;
        }
        case 9: {
            int length = static_cast<int>(strlen(n));
            if (!StartsWith(n, "<LINK_BORDERS:") || length != 17 || n[length - 1] != '>') {
                return Fail(p, "'<LINK_BORDERS:xx>' expected on line #%d..", number);
            }
            h.linkBorderLeft = n[14];
            h.linkBorderRight = n[15];
            return true;
        }
        case 10:
            return ParseLabelLine(p, n, "<HOMELABEL:", "'<HOMELABEL:x>' expected on line #%d..",
                                  "Home label is too long (max. %d chars) on line #%d..",
                                  h.homeLabel);
        case 11:
            return ParseLabelLine(p, n, "<INDEXLABEL:", "'<INDEXLABEL:x>' expected on line #%d..",
                                  "Index label is too long (max. %d chars) on line #%d..",
                                  h.indexLabel);
        case 12:
            if (strcmp(n, "<BODY>") != 0) return Fail(p, "'<BODY>' expected on line #%d..", number);
            return true;
        default:
            return true;
    }
}

// ---- The load ------------------------------------------------------------

template <typename T>
T* AllocateTable(int64_t count) {
    T* table = static_cast<T*>(calloc(static_cast<size_t>(count), sizeof(T)));
    if (table != nullptr) AdviseLargeBlock(table, static_cast<size_t>(count) * sizeof(T));
    return table;
}

// The second pass: every source line through the header checks or the body
// parser (hypertext), or straight into the lines (plain text).
bool ReadLines(LineSource& s, Parser& p, int64_t sourceLines) {
    Document& d = document;
    Piece piece;
    int number = 0;
    while (number < sourceLines) {
        // Plain text is read straight into its place while the block has
        // room for a whole piece with its tabs expanded.
        bool direct = !d.isHypertext && d.storeSize - p.storeUsed >= static_cast<size_t>(WORK_SIZE);
        char* text = direct ? d.textStore + p.storeUsed : p.text;
        if (!ReadPiece(s, text, &piece)) break;
        number++;
        int length = piece.length;
        text[length] = '\0';
        if (piece.nul) length = static_cast<int>(strnlen(text, length));  // the text ends there
        if (piece.tabs > 0) {
            ExpandTabs(text, WORK_SIZE);
            length = static_cast<int>(strlen(text));
        }
        p.sourceLine = number;
        if (!d.isHypertext) {
            // Plain text: the line as read, all in light grey; every line
            // shares the one block of grey attributes.
            if (d.lineCount >= d.lineCapacity || p.storeUsed + length + 1 > d.storeSize ||
                static_cast<size_t>(length) >= p.plainAttrSize) {
                return Fail(p, "File '%s' changed while it was read..", d.fileName);
            }
            DocLine& line = d.lines[d.lineCount++];
            line.text = d.textStore + p.storeUsed;
            line.attrs = d.attrStore;
            if (!direct) memcpy(line.text, text, length + 1);
            line.length = length;
            p.storeUsed += length + 1;
            p.plainDisplay += length / 80 + 2;
            continue;
        }
        if (number == 1) {
            continue;  // "<HYPERTEXT>"
        } else if (number <= HEADER_LINES) {
            NormalizeLine(p.text);
            if (!ParseHeaderLine(p, number, p.text)) return false;
            if (number == HEADER_LINES) ResetPageState(p);
        } else {
            if (!ParseBodyLine(p, p.text, length)) return false;
        }
    }
    if (s.failed) return Fail(p, "Unable to open file '%s'..", d.fileName);
    if (number < sourceLines) return Fail(p, "File '%s' changed while it was read..", d.fileName);
    if (d.isHypertext) {
        // Header lines the source does not have count as empty lines.
        for (int missing = number + 1; missing <= HEADER_LINES; missing++) {
            if (!ParseHeaderLine(p, missing, "")) return false;
        }
        if (!AddPageEnd(p, d.lineCount - 1)) return false;
    } else {
        d.storedPageEnds[0] = d.lineCount - 1;
        d.pageCount = 1;
    }
    return true;
}

bool LoadFrom(LineSource& s, const char* name) {
    Document& d = document;
    Parser p = {};
    d.fileName = strdup(name);
    bool ok = false;
    p.text = static_cast<char*>(malloc(WORK_SIZE));
    p.norm = static_cast<char*>(malloc(WORK_SIZE));
    p.attrs = static_cast<uint8_t*>(malloc(WORK_SIZE));
    s.buffer = s.file != nullptr ? static_cast<unsigned char*>(malloc(READ_CHUNK)) : nullptr;
    if (d.fileName == nullptr || p.text == nullptr || p.norm == nullptr || p.attrs == nullptr ||
        (s.file != nullptr && s.buffer == nullptr)) {
        ReportError("%s", OUT_OF_MEMORY);
    } else {
        SourceCounts counts;
        CountSource(s, p.text, &counts);
        if (s.failed) {
            ReportError("Unable to open file '%s'..", name);
        } else if (counts.lines == 0) {
            ReportError("File '%s' is too short..", name);
        } else if (counts.lines > INT32_MAX / 4 || counts.storage > INT32_MAX * 8LL) {
            ReportError("%s", OUT_OF_MEMORY);
        } else {
            d.isHypertext = counts.firstIsHypertext && counts.lines >= HYPERTEXT_MIN_LINES;
            d.lineCapacity = static_cast<int32_t>(counts.lines + EXTRA_LINES);
            d.lines = AllocateTable<DocLine>(d.lineCapacity);
            d.storeSize = static_cast<size_t>(counts.storage);
            d.textStore = static_cast<char*>(malloc(d.storeSize));
            if (d.textStore != nullptr) AdviseLargeBlock(d.textStore, d.storeSize);
            // Plain text is grey throughout: its lines share one block as
            // long as the longest line.
            p.plainAttrSize = static_cast<size_t>(counts.longest) + 1;
            d.attrStore =
                static_cast<uint8_t*>(malloc(d.isHypertext ? d.storeSize : p.plainAttrSize));
            if (d.attrStore != nullptr && !d.isHypertext) {
                memset(d.attrStore, PLAIN_ATTR, p.plainAttrSize);
            } else if (d.attrStore != nullptr) {
                AdviseLargeBlock(d.attrStore, d.storeSize);
            }
            d.pageCapacity = static_cast<int32_t>(counts.pageEnds + EXTRA_PAGES);
            d.storedPageEnds = AllocateTable<int32_t>(d.pageCapacity);
            d.pageEnds = AllocateTable<int32_t>(d.pageCapacity);
            bool labelsOk = true;
            if (d.isHypertext && counts.labels > 0) {
                d.labelCapacity = static_cast<int32_t>(counts.labels + EXTRA_LABELS);
                d.storedLabels = AllocateTable<DocLabel>(d.labelCapacity);
                d.labels = AllocateTable<DocLabel>(d.labelCapacity);
                labelsOk = d.storedLabels != nullptr && d.labels != nullptr;
            }
            if (d.lines == nullptr || d.textStore == nullptr || d.attrStore == nullptr ||
                d.storedPageEnds == nullptr || d.pageEnds == nullptr || !labelsOk) {
                ReportError("%s", OUT_OF_MEMORY);
            } else if (!Rewind(s)) {
                ReportError("Unable to open file '%s'..", name);
            } else {
                ok = ReadLines(s, p, counts.lines);
            }
        }
    }
    if (ok) {
        // The display-line table: (length / 80) + 2 entries per stored line
        // and 16 more; ApplyWrap enlarges it when long words need more.
        int64_t capacity = EXTRA_LINES + p.plainDisplay;
        if (d.isHypertext) {
            for (int32_t k = 0; k < d.lineCount; k++)
                capacity += d.lines[k].length / 80 + 2;
        }
        if (capacity > INT32_MAX) capacity = INT32_MAX;
        d.displayCapacity = static_cast<int32_t>(capacity);
        d.displayLines = AllocateTable<DisplayLine>(d.displayCapacity);
        if (d.displayLines == nullptr) {
            ReportError("%s", OUT_OF_MEMORY);
            ok = false;
        } else {
            ok = ApplyWrap(false);
        }
    }
    free(p.text);
    free(p.norm);
    free(p.attrs);
    free(s.buffer);
    if (!ok) FreeDocument();
    return ok;
}

}  // namespace

void FreeDocument() {
    Document& d = document;
    if (d.lines != nullptr) {
        for (int32_t k = 0; k < d.lineCapacity; k++)
            free(d.lines[k].links);
    }
    free(d.lines);
    free(d.displayLines);
    free(d.pageEnds);
    free(d.storedPageEnds);
    free(d.labels);
    free(d.storedLabels);
    free(d.textStore);
    free(d.attrStore);
    free(d.fileName);
    d = EmptyDocument();
}

bool LoadDocument(const char* path) {
    FreeDocument();
    LineSource s = {};
    if (path == nullptr) {
        s.table = kManualLines;
        s.tableCount = kManualLineCount;
        bool ok = LoadFrom(s, BUILT_IN_NAME);
        if (ok) document.isBuiltIn = 1;
        return ok;
    }
    s.file = fopen(path, "rb");
    if (s.file == nullptr) {
        ReportError("Unable to open file '%s'..", path);
        return false;
    }
    bool ok = LoadFrom(s, path);
    fclose(s.file);
    return ok;
}

bool LoadDocumentFromMemory(const char* data, size_t size, const char* name) {
    FreeDocument();
    LineSource s = {};
    s.memory = reinterpret_cast<const unsigned char*>(data);
    s.memorySize = size;
    s.data = s.memory;
    s.size = size;
    return LoadFrom(s, name);
}

}  // namespace quilview
