// LoadDocument and FreeDocument: the allocation of every table from the
// first pass's counts, and the second pass that hands each line to the
// header checks or the body parser (hypertext) or stores it as it is (plain
// text).
//
// The source is read twice: the first pass (count.cpp) counts, so that
// every table is allocated once at its final size; the second pass reads
// each line straight into its place in the text block and parses it there
// (the header, and the last lines once the block has no room for a whole
// piece, go through a work buffer), so the raw lines never need to be kept.
// Attributes are runs in one table; a continuation is appended in place,
// since the line it continues is always the last one stored.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "reader/document/document.h"
#include "reader/document/loader.h"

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

bool displayTableWanted = true;

using namespace loading;

const int HYPERTEXT_MIN_LINES = 6;
const int EXTRA_LINES = 16;
const int EXTRA_PAGES = 16;
const int EXTRA_LABELS = 8;

// The run table holds the runs of lines in more than one attribute, in
// line order, and those of the last line: the parser takes a line's single
// run into its record once the next line is stored. So only the last line
// is left to do, and the table is shrunk to what it holds. Each line's
// links pointer was set as its links were stored.
void FinishRunTable() {
    Document& d = document;
    TakeSingleRun();
    const int64_t kept = d.runStoreCount;
    if (kept == 0) {
        FreeBlock(d.runStore);
        d.runStore = nullptr;
    } else if (kept < d.runCapacity) {
        ResizeTable(d.runStore, kept);  // kept where it is when it cannot shrink
    }
    d.runCapacity = kept;
}

// The second pass: every source line through the header checks or the body
// parser (hypertext), or straight into the lines (plain text).
bool ReadLines(LineSource& s, Parser& p, int64_t sourceLines) {
    Document& d = document;
    Piece piece;
    int number = 0;
    while (number < sourceLines) {
        // Plain text and the body are read straight into their place while
        // the block has room for a whole piece with its tabs expanded; the
        // header is read into the work buffer.
        bool direct = (!d.isHypertext || number >= HEADER_LINES) &&
                      d.storeSize - p.storeUsed >= static_cast<size_t>(WORK_SIZE);
        char* text = direct ? d.textStore + p.storeUsed : p.text;
        // A body line that stands whole in the source's chunk is parsed
        // from there, not copied first.
        bool body = d.isHypertext && number >= HEADER_LINES;
        const char* view = nullptr;
        if (!(body && direct && ReadListedLine(s, &piece, &view)) &&
            !ReadPiece(s, text, &piece, SOURCE_PIECE_MAX, body && direct ? &view : nullptr))
            break;
        number++;
        int length = piece.length;
        if (view != nullptr) {
            p.sourceLine = number;
            if (!ParseBodyLine(p, text, length, view, ReadableFrom(s, view))) return false;
            continue;
        }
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
                static_cast<size_t>(length) >= p.plainLimit) {
                return Fail(p, "File '%s' changed while it was read..", d.fileName);
            }
            DocLine& line = d.lines[d.lineCount++];
            line.text = d.textStore + p.storeUsed;
            line.attr = PLAIN_ATTR;
            if (!direct) memcpy(line.text, text, length + 1);
            line.length = length;
            p.storeUsed += length + 1;
            continue;
        }
        if (number == 1) {
            continue;  // "<HYPERTEXT>"
        } else if (number <= HEADER_LINES) {
            NormalizeLine(p.text);
            if (!ParseHeaderLine(p, number, p.text)) return false;
            if (number == HEADER_LINES) ResetPageState(p);
        } else {
            if (!ParseBodyLine(p, text, length)) return false;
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

// Every table of the document at the size the counts call for; false when
// memory ran out (the tables allocated so far are the document's, freed
// with it).
bool AllocateTables(const SourceCounts& counts) {
    Document& d = document;
    d.isHypertext = counts.firstIsHypertext && counts.lines >= HYPERTEXT_MIN_LINES;
    d.lineCapacity = static_cast<int32_t>(counts.lines + EXTRA_LINES);
    d.lines = AllocateTable<DocLine>(d.lineCapacity);
    d.storeSize = static_cast<size_t>(counts.storage);
    d.textStore = AllocateTable<char>(counts.storage + TEXT_READ_SLACK, BLOCK_STORE);
    bool labelStoreOk = true;
    if (d.isHypertext) {
        d.labelStore = AllocateTable<char>(counts.storage + TEXT_READ_SLACK, BLOCK_STORE);
        labelStoreOk = d.labelStore != nullptr;
        // The run and link tables start at a size few documents outgrow
        // (they double beyond it), so that they are rarely moved and can
        // take large pages from the start; only what is written is backed.
        d.runCapacity = counts.lines + counts.storage / 16 + 1024;
        d.runStore = AllocateTable<AttrRun>(d.runCapacity);
        if (d.runStore == nullptr) d.runCapacity = 0;
        d.linkCapacity = counts.storage / 32 + 16;
        d.linkStore = AllocateTable<DocLink>(d.linkCapacity);
        if (d.linkStore == nullptr) d.linkCapacity = 0;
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
    return d.lines != nullptr && d.textStore != nullptr && labelStoreOk &&
           d.storedPageEnds != nullptr && d.pageEnds != nullptr && labelsOk;
}

// The first pass, the tables and the second pass; the work buffers are
// there. A source judged for UTF-8 that turns out to be UTF-8 is not
// loaded: *utf8 is set and false returned, nothing reported.
bool CountAndRead(LineSource& s, Parser& p, const char* name, bool* utf8) {
    SourceCounts counts;
    CountSource(s, p.text, &counts);
    bool isUtf8 = JudgedUtf8(s);
    s.judgeUtf8 = false;
    if (isUtf8 && utf8 != nullptr) {
        *utf8 = true;
        return false;
    }
    if (s.failed) {
        ReportError("Unable to open file '%s'..", name);
        return false;
    }
    if (counts.lines == 0) {
        ReportError("File '%s' is too short..", name);
        return false;
    }
    if (counts.lines > INT32_MAX / 4 || counts.storage > INT32_MAX * 8LL ||
        !AllocateTables(counts)) {
        ReportError("%s", OUT_OF_MEMORY);
        return false;
    }
    if (!Rewind(s)) {
        ReportError("Unable to open file '%s'..", name);
        return false;
    }
    // A plain line longer than the count found means the file changed.
    p.plainLimit = static_cast<size_t>(counts.longest) + 1;
    return ReadLines(s, p, counts.lines);
}

// What is left once every line is stored: the slack after the last line
// and label, the run table, and the display-line table unless declined.
bool FinishDocument(Parser& p) {
    Document& d = document;
    // What follows the last line and the last label may be read
    // (TEXT_READ_SLACK): the bytes before are all lines' texts and labels,
    // so only these are set.
    memset(d.textStore + p.storeUsed, 0, TEXT_READ_SLACK);
    if (d.labelStore != nullptr) memset(d.labelStore + d.labelStoreUsed, 0, TEXT_READ_SLACK);
    FinishRunTable();
    if (!displayTableWanted) return true;
    // The display-line table, one entry per stored line as unwrapped;
    // ApplyWrap resizes it to the pieces of a wrap.
    d.displayCapacity = d.lineCount > 0 ? d.lineCount : 1;
    d.displayLines = AllocateTable<DisplayLine>(d.displayCapacity);
    if (d.displayLines == nullptr) {
        ReportError("%s", OUT_OF_MEMORY);
        return false;
    }
    return ApplyWrap(false);
}

// Loads from a source (see CountAndRead for *utf8).
bool LoadFrom(LineSource& s, const char* name, bool* utf8 = nullptr) {
    Document& d = document;
    Parser p = {};
    d.fileName = AllocateTable<char>(int64_t(strlen(name)) + 1, BLOCK_SMALL);
    if (d.fileName != nullptr) strcpy(d.fileName, name);
    // The parser's work buffers and the file's chunk live for the load.
    p.text = static_cast<char*>(malloc(WORK_SIZE + PARSE_SLACK));
    p.norm = static_cast<char*>(malloc(WORK_SIZE + PARSE_SLACK));
    p.gathered = static_cast<char*>(malloc(WORK_SIZE + PARSE_SLACK));
    p.work = static_cast<char*>(malloc(WORK_SIZE + PARSE_SLACK));
    p.specials = static_cast<int*>(malloc(sizeof(int) * (WORK_SIZE + 64)));
    p.braces = static_cast<int*>(malloc(sizeof(int) * (WORK_SIZE + 64)));
    p.runScratch = static_cast<AttrRun*>(malloc(sizeof(AttrRun) * WORK_SIZE));
    s.buffer = s.file != nullptr ? static_cast<unsigned char*>(calloc(READ_CHUNK + READ_SLACK, 1))
                                 : nullptr;
    bool ok = false;
    if (d.fileName == nullptr || p.text == nullptr || p.norm == nullptr || p.gathered == nullptr ||
        p.work == nullptr || p.specials == nullptr || p.braces == nullptr ||
        p.runScratch == nullptr || (s.file != nullptr && s.buffer == nullptr)) {
        ReportError("%s", OUT_OF_MEMORY);
    } else {
        ok = CountAndRead(s, p, name, utf8) && FinishDocument(p);
    }
    free(p.text);
    free(p.norm);
    free(p.gathered);
    free(p.work);
    free(p.specials);
    free(p.braces);
    free(p.runScratch);
    free(s.buffer);
    if (!ok) FreeDocument();
    return ok;
}

}  // namespace

void SetDisplayTableWanted(bool wanted) {
    displayTableWanted = wanted;
}

void FreeDocument() {
    FreeDocumentBlocks();
    document = EmptyDocument();
}

namespace {

// The rest of f in one block of memory (malloc'd, *data); false, reported,
// when it cannot be read or held.
bool ReadAll(FILE* f, const char* name, char** data, size_t* size) {
    size_t capacity = READ_CHUNK, used = 0;
    char* block = static_cast<char*>(malloc(capacity));
    for (;;) {
        if (block == nullptr) {
            ReportError("%s", OUT_OF_MEMORY);
            return false;
        }
        if (used == capacity) {
            char* larger = capacity <= SIZE_MAX / 2
                               ? static_cast<char*>(realloc(block, capacity * 2))
                               : nullptr;
            if (larger == nullptr) free(block);
            block = larger;
            capacity *= 2;
            continue;
        }
        size_t got = fread(block + used, 1, capacity - used, f);
        used += got;
        if (got == 0) break;
    }
    if (ferror(f)) {
        free(block);
        ReportError("Unable to open file '%s'..", name);
        return false;
    }
    *data = block;
    *size = used;
    return true;
}

// Whether the bytes before the end mark are mostly UTF-8 (encoding.cpp).
bool MemoryIsUtf8(const unsigned char* data, size_t size) {
    return MostlyUtf8(data, size);
}

// Loads bytes held in memory, decoded from UTF-8 first when asked.
bool LoadFromBytes(char* data, size_t size, const char* name, bool decode) {
    if (decode) size = DecodeUtf8InPlace(data, size);
    LineSource s = {};
    s.memory = reinterpret_cast<const unsigned char*>(data);
    s.memorySize = size;
    s.data = s.memory;
    s.size = size;
    bool ok = LoadFrom(s, name);
    if (ok) document.readAsUtf8 = decode ? 1 : 0;
    return ok;
}

}  // namespace

const char* const STANDARD_INPUT_NAME = "-";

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
    bool standardInput = strcmp(path, STANDARD_INPUT_NAME) == 0;
    FILE* f = standardInput ? stdin : fopen(path, "rb");
    if (f == nullptr) {
        ReportError("Unable to open file '%s'..", path);
        return false;
    }
    // The two passes read the file twice; what cannot be read again is read
    // into memory once.
    bool rewindable = fseek(f, 0, SEEK_CUR) == 0;
    SourceEncoding encoding = CurrentSourceEncoding();
    bool decode = encoding == ENCODING_UTF8;
    bool ok = false;
    if (rewindable && !decode) {
        // The first pass judges whether the file is UTF-8; when it is, the
        // file is read into memory and decoded instead.
        s.file = f;
        s.judgeUtf8 = encoding == ENCODING_AUTO;
        ok = LoadFrom(s, path, &decode);
        if (decode && fseek(f, 0, SEEK_SET) != 0) {
            ReportError("Unable to open file '%s'..", path);
            decode = false;
        }
        clearerr(f);
    }
    if (!rewindable || decode) {
        char* data = nullptr;
        size_t size = 0;
        if (ReadAll(f, path, &data, &size)) {
            if (encoding == ENCODING_AUTO && !rewindable)
                decode = MemoryIsUtf8(reinterpret_cast<unsigned char*>(data), size);
            ok = LoadFromBytes(data, size, path, decode);
            free(data);
        }
    }
    if (!standardInput) fclose(f);
    return ok;
}

bool LoadDocumentFromMemory(const char* data, size_t size, const char* name) {
    FreeDocument();
    SourceEncoding encoding = CurrentSourceEncoding();
    bool decode = encoding == ENCODING_UTF8 ||
                  (encoding == ENCODING_AUTO &&
                   MemoryIsUtf8(reinterpret_cast<const unsigned char*>(data), size));
    if (decode) {
        // Decoded in a copy: the caller's bytes stay as they are.
        char* copy = static_cast<char*>(malloc(size > 0 ? size : 1));
        if (copy == nullptr) {
            ReportError("%s", OUT_OF_MEMORY);
            return false;
        }
        memcpy(copy, data, size);
        bool ok = LoadFromBytes(copy, size, name, true);
        free(copy);
        return ok;
    }
    LineSource s = {};
    s.memory = reinterpret_cast<const unsigned char*>(data);
    s.memorySize = size;
    s.data = s.memory;
    s.size = size;
    return LoadFrom(s, name);
}

}  // namespace quilview
