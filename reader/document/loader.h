// Private to reader/document: the parts of the loader that its files share.
// source.cpp reads a source in pieces, count.cpp makes the first pass,
// header.cpp and body.cpp parse, loader.cpp allocates and runs the passes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "reader/document/document.h"
#include "reader/document/scan.h"

namespace quilview::loading {

const int HEADER_LINES = 12;
// A piece with every byte a tab, expanded, and its NUL.
const int WORK_SIZE = SOURCE_PIECE_MAX * TAB_SPACES + 1;
const size_t READ_CHUNK = 64 * 1024;
// Bytes after a file's chunk buffer that may be read (zeros or stale
// bytes), so that a parse may read blocks running past a line's end.
const size_t READ_SLACK = 64;
// Control bytes listed from each mask word before a count decides.
const size_t CONTROLS_TAKEN = 4;

inline constexpr char OUT_OF_MEMORY[] = "Out of memory!";

// ---- Reading sources in pieces (source.cpp) ------------------------------

// What a UTF-8 judge has seen.
struct Utf8Counts {
    int64_t sequences = 0;  // valid sequences of two to four bytes
    int64_t badBytes = 0;   // bytes that fit no sequence
    bool byteOrderMark = false;
};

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
    unsigned char* buffer;  // a file's: READ_CHUNK + READ_SLACK bytes
    // A file read with the encoding left to the loader is judged for UTF-8
    // (see ScanUtf8) chunk by chunk as the first pass reads it.
    bool judgeUtf8;
    Utf8Counts utf8Counts;       // of the bytes judged so far
    bool utf8Judged;             // the end mark was reached
    bool byteOrderMarkPassed;    // the start was looked at for the mark (in every encoding)
    unsigned char utf8Carry[4];  // a sequence cut by the chunk's end
    int utf8Carried;
    // The bytes of the file not judged yet, once known (at the first chunk):
    // the judging stops as soon as they could no longer make it UTF-8.
    bool utf8Sized;
    int64_t utf8Unjudged;
    // The control bytes (below 0x20) of the chunk's bytes [maskStart,
    // maskEnd), a bit each, made once for the window instead of a scan of
    // every line; maskStart is a multiple of 64, and the window is at most
    // READ_CHUNK bytes.
    size_t maskStart;
    size_t maskEnd;
    uint64_t mask[READ_CHUNK / 64];
    // The same control bytes as offsets from maskStart, in order, and the
    // first one not yet passed: a line's end is taken from here, so that
    // finding it does not wait on the search that found the line before.
    // Listed once a window's first line is read so (the plain text's second
    // pass reads none).
    bool listed;
    uint16_t controls[READ_CHUNK + CONTROLS_TAKEN];
    size_t controlCount;
    size_t controlNext;
};
static_assert(READ_CHUNK <= 65536, "an offset into the window fits in 16 bits");

// Whether a source judged while it was read is mostly UTF-8 (Utf8Majority).
bool JudgedUtf8(LineSource& s);

struct Piece {
    int length;
    int tabs;
    bool nul;  // a NUL byte is in it (the text ends there)
};

// Back to the first line; false when the source cannot be read again (a
// pipe).
bool Rewind(LineSource& s);
// Reads the next piece and copies its first `keep` bytes to out (which
// has room for them); false when the source has no more lines. With a
// view, a piece that stands whole in the source's chunk (a line ending
// there at its line feed, with no other control byte) is not copied: *view
// points at it there, valid until the next read; else *view is null.
// The passes try ReadListedLine first, which reads most such lines.
bool ReadPiece(LineSource& s, char* out, Piece* piece, int keep = SOURCE_PIECE_MAX,
               const char** view = nullptr);

// Lists the window's control bytes from its mask (controls, controlCount).
void ListControls(LineSource& s);

// What ReadPiece reads with a view for most lines, in few enough steps to
// stand inline in the passes' loops: the next piece when it is a line whose
// first control byte, in the window's list, is its line feed, short of a
// whole piece. False, and nothing read, for any other piece.
inline bool ReadListedLine(LineSource& s, Piece* piece, const char** view) {
    if (s.pos < s.maskStart || s.pos >= s.maskEnd) return false;
    if (!s.listed) ListControls(s);
    size_t limit = s.pos + SOURCE_PIECE_MAX;
    if (limit > s.maskEnd) limit = s.maskEnd;
    // Controls ReadPiece's own loop took are passed over.
    size_t at = s.pos - s.maskStart;
    size_t k = s.controlNext;
    while (k < s.controlCount && s.controls[k] < at)
        k++;
    s.controlNext = k;
    if (k == s.controlCount) return false;
    size_t found = s.maskStart + s.controls[k];
    if (found >= limit || s.data[found] != '\n') return false;
    *view = reinterpret_cast<const char*>(s.data + s.pos);
    *piece = Piece{static_cast<int>(found - s.pos), 0, false};
    s.pos = found + 1;
    s.controlNext = k + 1;
    return true;
}

// The bytes from `at` (in the current chunk) that may be read.
inline size_t ReadableFrom(const LineSource& s, const char* at) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(at);
    if (s.file != nullptr) return static_cast<size_t>(s.buffer + READ_CHUNK + READ_SLACK - p);
    return static_cast<size_t>(s.data + s.size - p);
}

// Sets bit i % 64 of mask[i / 64] for each byte p[i] below 0x20 of p[0, n)
// and clears the others (the last word's bits past n included): the mask
// ReadPiece finds line ends, carriage returns, tabs and the end mark in.
// AVX2 where the processor has it, else SSE2 where the build targets it
// (neither when TAVX_PORTABLE_SCAN is defined), else the portable one,
// which is right on either byte order. Every one built is declared here
// for the tests.
void MaskControls(const unsigned char* p, size_t n, uint64_t* mask);
void MaskControlsPortable(const unsigned char* p, size_t n, uint64_t* mask);
#if defined(TAVX_SCAN_SSE2)
void MaskControlsSse2(const unsigned char* p, size_t n, uint64_t* mask);
#endif
#if defined(TAVX_SCAN_AVX2)
bool Avx2Available();
void MaskControlsAvx2(const unsigned char* p, size_t n, uint64_t* mask);
#endif

// ---- UTF-8 sources (encoding.cpp) ----------------------------------------

SourceEncoding CurrentSourceEncoding();
// The bytes before the end mark (0x1A) of p[0, n).
size_t SourceEnd(const unsigned char* p, size_t n);
// The bytes of the UTF-8 sequence a lead byte starts, 1 for ASCII and for
// a byte no sequence starts with.
size_t SequenceLength(unsigned char lead);
// The UTF-8 byte-order mark, skipped at the start of a source in every
// encoding (a hypertext document still starts with "<HYPERTEXT>").
inline constexpr unsigned char BYTE_ORDER_MARK[3] = {0xEF, 0xBB, 0xBF};
bool StartsWithByteOrderMark(const unsigned char* p, size_t n);
// Adds the valid multi-byte sequences and the bytes that fit no sequence
// of p[0, n) to *counts and sets *used to the bytes judged: a sequence cut
// by the end is left over for the next call unless `last`.
void ScanUtf8(const unsigned char* p, size_t n, bool last, size_t* used, Utf8Counts* counts);
// The rule: the mark, or at least ten valid sequences per bad byte.
bool Utf8Majority(const Utf8Counts& counts);
// The rule can no longer hold, whatever the `unjudged` bytes still to come
// hold (at most one sequence per two of them).
bool Utf8Hopeless(const Utf8Counts& counts, int64_t unjudged);
// The rule over bytes in memory, up to the end mark.
bool MostlyUtf8(const unsigned char* p, size_t n);
// Decodes UTF-8 to CP437 in place, the byte-order mark dropped, each byte
// that fits no sequence one '?'; returns the new size and keeps the count
// of those bytes for Utf8BadBytes.
size_t DecodeUtf8InPlace(char* data, size_t size);

// ---- The document's storage (storage.cpp) --------------------------------

// How a block is allocated: a table zeroed, a store left as it is (both
// handed to the large-block advice), or a small block.
enum BlockKind { BLOCK_TABLE, BLOCK_STORE, BLOCK_SMALL };
// A block of count records of size bytes, recorded in the document's
// blocks; null when memory ran out.
void* AllocateBlock(int64_t count, size_t size, BlockKind kind);
// A recorded block (or null: a new small one) resized to count records;
// null, the block left as it was, when memory ran out.
void* ResizeBlock(void* block, int64_t count, size_t size);
// Frees a recorded block before the document is freed.
void FreeBlock(void* block);
// Frees every recorded block: FreeDocument's release of the storage.
void FreeDocumentBlocks();

template <typename T>
T* AllocateTable(int64_t count, BlockKind kind = BLOCK_TABLE) {
    return static_cast<T*>(AllocateBlock(count, sizeof(T), kind));
}

// Resizes a recorded table to count records; false, the table unchanged,
// when memory ran out.
template <typename T>
bool ResizeTable(T*& table, int64_t count) {
    T* moved = static_cast<T*>(ResizeBlock(table, count, sizeof(T)));
    if (moved == nullptr) return false;
    table = moved;
    return true;
}

// ---- The first pass (count.cpp) ------------------------------------------

struct SourceCounts {
    int64_t lines;
    int64_t pageEnds;  // normalised form begins with "<EOP>"
    int64_t labels;    // ... not, but begins with "<LABEL:"
    int64_t storage;   // characters after tab expansion, plus a NUL per line
    int64_t longest;   // characters of the longest line after tab expansion
    bool firstIsHypertext;
};

// Bytes of each line after the first that the count looks at.
const int COUNT_HEAD = 64;

// Counts the whole source; work has room for a piece.
void CountSource(LineSource& s, char* work, SourceCounts* counts);

// ---- The parser (body.cpp, header.cpp) -----------------------------------

struct Parser {
    int sourceLine;  // 1-based number of the line being parsed
    uint8_t attr;    // current attribute
    bool colors;
    bool links;
    bool center;
    bool pending;  // the last stored line is continued
    size_t storeUsed;
    size_t plainLimit;  // plain text: one more than the longest line counted
    bool failed;
    // Work buffers of WORK_SIZE + PARSE_SLACK bytes: a line read, a line's
    // normalised form, a text line gathered to be parsed, the colour
    // pass's output that the link pass reads.
    char* text;
    char* norm;
    char* gathered;
    char* work;
    // The columns of a text line's carets and braces, and of its braces
    // after the colour pass (WORK_SIZE + 64 each).
    int* specials;
    int* braces;
    // Where the line being parsed writes its attribute runs (ends relative
    // to the line, in order, empty ones allowed; at most MostRuns): after
    // the last records of the document's table when it can take them as
    // they are, else runScratch (WORK_SIZE records, more than a line can
    // have). lineRunsKept: none is empty, so the table keeps them as they
    // are written.
    AttrRun* lineRuns;
    AttrRun* runScratch;
    int lineRunCount;
    bool lineRunsKept;
    // Each character's value as the background ([0]) and the foreground
    // ([1]) half of a colour code, or -1; filled from the header when the
    // first colour codes are read.
    int8_t halves[2][256];
    bool halvesFilled;
};

// A record's run count, centring and attribute share its last word. They
// are set together, as one store of the word made up in a register: the
// compiler stores the attribute on its own as a byte, and a byte store
// holds up the next read of the whole word (the next line's step reads it).
// The same bit-fields in a word of their own are laid out as the record's.
struct LineWordBits {
    uint32_t runCount : 23;
    uint32_t centered : 1;
    uint32_t attr : 8;
};
const size_t LINE_WORD_AT = offsetof(DocLine, runStart) + sizeof(uint32_t);
static_assert(sizeof(LineWordBits) == sizeof(uint32_t) &&
                  LINE_WORD_AT + sizeof(uint32_t) == sizeof(DocLine),
              "the record ends in one word of bit-fields");

[[gnu::always_inline]] inline void SetLineWord(DocLine& line, uint32_t runCount, bool centered,
                                               uint8_t attr) {
    // Copied through memcpy rather than std::bit_cast, which older C++
    // libraries (emscripten's among them) lack; it compiles to the same.
    const LineWordBits bits{runCount, centered, attr};
    uint32_t word;
    memcpy(&word, &bits, sizeof word);
    memcpy(reinterpret_cast<char*>(&line) + LINE_WORD_AT, &word, sizeof word);
}

// The last stored line, complete once another is to be stored (or the
// document done), keeps a
// single run in its own record: the table holds only the runs of lines in
// more than one attribute, and those of the last line, which a
// continuation extends.
//
// The record's word is written whole either way (see SetLineWord): its
// run count and attribute as they are, or none and the single run's.
[[gnu::always_inline]] inline void TakeSingleRun() {
    Document& d = document;
    if (d.lineCount == 0) return;
    DocLine& before = d.lines[d.lineCount - 1];
    const uint32_t runs = before.runCount;
    const bool single = runs == 1;
    const int64_t stored = d.runStoreCount;
    const uint8_t attr = runs > 0 ? d.runStore[stored - 1].attr : before.attr;
    SetLineWord(before, single ? 0 : runs, before.centered, single ? attr : before.attr);
    d.runStoreCount = stored - int64_t{single};
}

// Bit k set where p[k] == byte, for k < count <= 64: the scan the body
// parser finds carets and braces with. SSE2 where the machine has it (and
// TAVX_PORTABLE_SCAN is not defined), else the portable test, which is
// right on either byte order.
uint64_t ByteMarks(const char* p, int count, char byte);
uint64_t ByteMarksPortable(const char* p, int count, char byte);

// Reports the message through the error hook and marks the parse failed;
// returns false.
bool Fail(Parser& p, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The attribute and switches every page starts with.
void ResetPageState(Parser& p);
bool AddPageEnd(Parser& p, int32_t line);
// Bytes past a line's end that the text-line parse may read in its source
// and write in its place: its copies and scans move 64-byte blocks, the
// last one running up to 63 bytes on. The text block has this much after
// the room of a whole piece (TEXT_READ_SLACK).
const int PARSE_SLACK = 64;
static_assert(PARSE_SLACK <= TEXT_READ_SLACK, "a line parsed in the text block fits there");

// The most runs a text line of n bytes makes: one for each colour code
// (six bytes) and the last.
[[gnu::always_inline]] inline int64_t MostRuns(int n) {
    return n / 6 + 2;
}

// Parses a text line src[0, n) (readable to n + PARSE_SLACK) into dst
// (room for n + PARSE_SLACK, apart from src): its colour codes and then
// its link markers (text_line.cpp). The line's runs end up in p.lineRuns,
// its links after the last ones of the document's table (*linkCount of
// them, not yet counted there, in the line's own columns), p.attr moves
// on; false when it failed (reported).
bool ParseTextLine(Parser& p, const char* src, int n, char* dst, int* length, int* linkCount);
// Keeps link columns inside a line of `length` columns whatever
// overlapping markers did.
[[gnu::always_inline]] inline void ClampLinks(DocLink* links, int count, int length) {
    int last = length > 0 ? length - 1 : 0;
    for (int i = 0; i < count; i++) {
        DocLink& link = links[i];
        if (link.endCol > last) link.endCol = last;
        if (link.startCol > link.endCol) link.startCol = link.endCol;
        if (link.startCol < 0) link.startCol = 0;
    }
}
// Makes room for `wanted` links in the document's table; its lines follow
// it when it moves. False when memory ran out.
bool GrowDocumentLinks(int64_t wanted);

// One body line of length bytes, parsed into text (room for WORK_SIZE +
// PARSE_SLACK bytes: the work buffer or where it would be stored): there
// already with a NUL after it, or, with a view, still in the source at
// view, where `readable` bytes from view may be read.
bool ParseBodyLine(Parser& p, char* text, int length, const char* view = nullptr,
                   size_t readable = 0);
// Checks header line `number` (2-12) in its normalised form.
bool ParseHeaderLine(Parser& p, int number, const char* n);

}  // namespace quilview::loading
