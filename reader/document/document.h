// reader/document: the loaded hypertext document.
//
// LoadDocument turns a QVD file, a plain text file or the built-in manual
// into the one global `document`: stored lines whose text is free of colour
// codes and link markers, a text attribute for every character, the links of
// each line, the labels, the page ends and the header settings. ApplyWrap
// builds the display-line table (pieces of stored lines, one per screen
// row) for wrap on or off and maps page ends and labels onto it.
//
// Stored-line indices and display-line indices are kept apart:
// storedPageEnds and storedLabels hold stored-line indices and never change
// after loading; pageEnds and labels hold display-line indices and are
// rebuilt by every ApplyWrap.
//
// Nothing here draws or reads keys. Errors go through the dialog hook set
// with SetErrorDialog (the reader sets its ErrorDialog); until one is set
// they are written to standard error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/manual/manual.h"

namespace quilview {

// Fixed text fields: up to 50 characters and the NUL.
const int LABEL_FIELD_SIZE = 51;
// Longest label name a "<LABEL:...>" line may define.
const int LABEL_NAME_MAX = 49;
// Longest link label and home/index label.
const int LINK_LABEL_MAX = 50;
// A source line is read in pieces of at most this many bytes, its line feed
// counted: a longer physical line continues as the next line.
const int SOURCE_PIECE_MAX = 2047;
// Every tab becomes exactly this many spaces.
const int TAB_SPACES = 8;
// The width every screen mode of the reader has.
const int DEFAULT_SCREEN_WIDTH = 80;
// The attribute of plain text and of a document without header.
const uint8_t PLAIN_ATTR = 0x07;
// Bytes that may be read past the end of any stored line's text, or of
// any link's label, its NUL the first of them: the text and label blocks
// have them after their last entries, zeroed, so that a writer can test and
// copy a line or a label in fixed-size blocks.
const int TEXT_READ_SLACK = 64;

// One link of a stored line.
struct DocLink {
    int32_t startCol;   // column of the left border character
    int32_t endCol;     // column of the right border character (inclusive)
    const char* label;  // target, upper case, blanks kept, 1-50 characters
};

// One label: in storedLabels `line` is a stored-line index, in labels the
// first display line of that stored line. A label defined after the last
// line refers to one past the last line.
struct DocLabel {
    int32_t line;
    char name[LABEL_FIELD_SIZE];  // upper case, no blanks, 1-49 characters
};

// The header settings of a QVD document.
struct DocHeader {
    uint8_t defaultAttr;                // DEFAULT_COLOR; 0x07 until a header sets it
    char linkBorderLeft;                // LINK_BORDERS; '[' until set
    char linkBorderRight;               // ']' until set
    uint8_t linkAttr;                   // LINK_COLOR; 0 until set
    uint8_t selLinkAttr;                // SELLINK_COLOR; 0 until set
    uint8_t highlightAttr;              // HILIGHT_COLOR, the H of colour codes; 0 until set
    uint8_t defaultWrap;                // DEFAULT_WRAP, 1 for ON; 0 until set
    char homeLabel[LABEL_FIELD_SIZE];   // upper case, no blanks; empty: none
    char indexLabel[LABEL_FIELD_SIZE];  // upper case, no blanks; empty: none
};

// A stretch of a stored line in one attribute: the columns from the end of
// the run before it (0 for the first) up to endCol, exclusive.
struct AttrRun {
    int32_t endCol;
    uint8_t attr;
};

// One stored line: a text line of the body, the blank line of a page end, or
// a line of a plain text file. Its attributes are read with AttrAt and
// CopyAttrs: a line in one attribute (every line of plain text) has it in
// `attr` and no runs.
struct DocLine {
    char* text;      // NUL-terminated; links shown as border, text, border
    DocLink* links;  // linkCount entries, or nullptr when there are none
    int32_t linkCount;
    int32_t length;          // characters in text (strlen(text))
    uint32_t runStart;       // the line's first run in document.runStore
    uint32_t runCount : 23;  // 0: the whole line in `attr`; else 2 or more
    uint32_t centered : 1;   // read while "<CENTER>" was in force
    uint32_t attr : 8;       // the attribute of a line in one attribute
};
// Two pointers and four words: 32 bytes on 64-bit targets, 24 on 32-bit ones.
static_assert(sizeof(DocLine) == 2 * sizeof(void*) + 16, "a stored line's record stays small");

// Most runs one line can have.
const uint32_t LINE_RUNS_MAX = (1u << 23) - 1;

// The attribute of column `column` (0 <= column < length) of a line.
uint8_t AttrAt(const DocLine& line, int32_t column);
// The attributes of columns [from, from + count) into out; columns at or
// past the line's length get the attribute of its last one.
void CopyAttrs(const DocLine& line, int32_t from, int32_t count, uint8_t* out);
// The runs of a line in more than one attribute (runCount of them):
// LineRuns, defined after the document below.

// One display line: the characters text[startCol .. startCol + length) of
// stored line `line`, each in the attribute of its column.
struct DisplayLine {
    int32_t line;
    int32_t startCol;
    int32_t length;  // may be 0
};

struct Document {
    DocLine* lines;  // lineCapacity records, those beyond lineCount empty
    int32_t lineCount;
    int32_t lineCapacity;  // source lines counted in the first pass + 16
    int32_t displayCount;
    DisplayLine* displayLines;  // built by ApplyWrap
    int32_t widestLine;         // wrap off: longest line, at least the width; on: the width
    uint8_t isHypertext;        // 1 in hypertext mode, 0 for plain text
    uint8_t isBuiltIn;          // 1 when the built-in manual is loaded
    uint8_t readAsUtf8;         // 1 when the source was decoded from UTF-8
    uint8_t wrapOn;             // the state displayLines was built for
    int32_t pageCount;
    int32_t* pageEnds;        // per page its last display line
    int32_t* storedPageEnds;  // per page its last stored line
    int32_t labelCount;
    DocLabel* labels;        // display-line indices, rebuilt by ApplyWrap
    DocLabel* storedLabels;  // stored-line indices, in definition order
    DocHeader header;
    char* fileName;  // as given, or "QUILVIEW.QVD" for the built-in manual

    // Storage behind the tables above; the rest of the reader never needs
    // these. The text of every line lives in one block; the attribute runs
    // of the lines in more than one attribute in one table, in line order.
    int32_t displayCapacity;  // entries of displayLines: displayCount (at least 1) after ApplyWrap
    int32_t pageCapacity;
    int32_t labelCapacity;
    char* textStore;  // storeSize bytes for lines, then TEXT_READ_SLACK
    size_t storeSize;
    AttrRun* runStore;
    int64_t runStoreCount;
    int64_t runCapacity;
    // The links of every line, in line order, in one table that doubles as
    // it grows; each line's links point into it.
    DocLink* linkStore;
    int64_t linkStoreCount;
    int64_t linkCapacity;
    // The links' labels, NUL-terminated one after the other. No more label
    // bytes than text bytes can come out of a source, so the block is
    // reserved at the text's size, never moves, and only what is written
    // takes memory. TEXT_READ_SLACK bytes follow its size.
    char* labelStore;
    size_t labelStoreUsed;
};

// How a source's bytes are read: auto takes a source that is valid UTF-8
// with at least one character beyond ASCII for UTF-8 and decodes it to
// CP437 (characters CP437 lacks become '?'); the others force one reading.
// The built-in manual is always CP437.
enum SourceEncoding { ENCODING_AUTO, ENCODING_CP437, ENCODING_UTF8 };
void SetSourceEncoding(SourceEncoding encoding);

// The name standard input is read under: LoadDocument("-").
extern const char* const STANDARD_INPUT_NAME;  // "-"

// The one document of the program; empty until LoadDocument succeeds.
extern Document document;

// Inline, as the writers call it for every line.
inline const AttrRun* LineRuns(const DocLine& line) {
    return document.runStore + line.runStart;
}

// The name the built-in manual is shown and converted under.
extern const char* const BUILT_IN_NAME;  // "QUILVIEW.QVD"

// Loads a document: a QVD or plain text file, standard input for "-", or
// with a null path the built-in manual. A source that cannot be read twice
// (a pipe, a FIFO, a terminal) or one decoded from UTF-8 is read into memory
// once and loaded from there, under the same limits and messages. Releases any previous document
// first. On success the document is complete and unwrapped (ApplyWrap(false) has run, unless the
// display table was declined with SetDisplayTableWanted). On failure
// the message has been reported, everything is released, the document is
// empty and false is returned.
bool LoadDocument(const char* path);
// A conversion writes from the stored lines alone: with false the loads that
// follow build no display table (displayLines null, displayCount 0, and
// ApplyWrap fails), which saves a record per line. True by default.
void SetDisplayTableWanted(bool wanted);
// The same from bytes in memory, shown under `name` (tests, fuzzing).
bool LoadDocumentFromMemory(const char* data, size_t size, const char* name);
// Releases everything and leaves the document empty; safe on an empty one.
void FreeDocument();

// The display line of a label (exact, case-sensitive), or -1 when the name
// is empty or not defined. Reports nothing.
int32_t FindLabel(const char* name);

// Rebuilds displayLines, displayCount, widestLine, pageEnds and labels for
// wrap on or off at the given screen width, and sets wrapOn. Returns false
// (after reporting "Out of memory!") when the table could not be enlarged
// for the pieces; the document is then left unwrapped.
bool ApplyWrap(bool on, int screenWidth = DEFAULT_SCREEN_WIDTH);

// The pieces ApplyWrap(true, width) cuts a stored line into, one at a time
// and without a display table: StartLineCut, then NextLinePiece until it
// returns false. A piece is `length` columns of the line's text from
// column `start`. Inline, so that a loop over many lines makes no call per
// piece.
struct LineCut {
    const char* text;
    int32_t length;
    int32_t width;
    int32_t minCut;
    int32_t pos;  // the rest of the line begins here, with a column not shown
    bool first;
    bool done;
};
// The leftmost column a wrap at `width` cuts at a space. A cut at column 0
// would not advance; such narrow widths cut at 1.
inline int WrapMinCut(int width) {
    int minCut = width - (width / 2 + 2);
    return minCut < 1 ? 1 : minCut;
}

inline void StartLineCut(LineCut* cut, const DocLine& line, int width) {
    cut->text = line.text;
    cut->length = line.length;
    cut->width = width < 1 ? 1 : width;
    cut->minCut = WrapMinCut(cut->width);
    cut->pos = 0;
    cut->first = true;
    cut->done = false;
}

inline bool NextLinePiece(LineCut* cut, int32_t* start, int32_t* length) {
    if (cut->done) return false;
    const int32_t W = cut->width;
    const int32_t L = cut->length;
    if (cut->first && L <= W) {
        *start = 0;
        *length = L;
        cut->done = true;
        return true;
    }
    if (L - cut->pos > W) {
        // The rightmost space of the rest at j, minCut <= j <= W - 1.
        const char* rest = cut->text + cut->pos;
        int32_t at = W;
        bool hard = true;
        // Words are short, so a backward walk finds the space sooner than a
        // library call would start.
        for (int32_t j = W - 1; j >= cut->minCut; j--) {
            if (rest[j] == ' ') {
                at = j;
                hard = false;
                break;
            }
        }
        *start = cut->first ? 0 : cut->pos + 1;
        *length = at;
        cut->pos += (cut->first && hard) ? W - 1 : at;
        cut->first = false;
        return true;
    }
    *start = cut->pos + 1;
    *length = L - cut->pos - 1;
    cut->done = true;
    return true;
}

// The page holding display line d: returns its number and sets *first and
// *last to its first and last display line; -1 (outputs untouched) when d
// lies outside the table.
int32_t FindPage(int32_t d, int32_t* first, int32_t* last);

// The column at which a centred stored line starts on a screen of the given
// width, or 0 when it is not drawn centred (not marked, or as wide as the
// screen or wider).
int32_t CenterShift(const DocLine& line, int screenWidth);

// Utilities of the parser, free for others. Upper-casing changes only a-z.
void StripBlanks(char* text);  // removes every space and tab
// Replaces each tab by TAB_SPACES spaces within a buffer of bufferSize bytes
// (8 * strlen + 1 always suffices); what would not fit is cut off.
void ExpandTabs(char* text, size_t bufferSize);
bool StartsWith(const char* text, const char* prefix);  // prefix not empty
int CountChar(const char* text, char c);
void DeleteChars(char* text, int position, int count);
// Two hex digits, background then foreground: background * 16 + foreground,
// or -1 when either is not 0-9, a-f or A-F.
int ParseAttrPair(char background, char foreground);
// The one upper-case rule of the reader: 'a'-'z' only, every other byte
// as it is.
inline char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
void UpperCase(char* text);
// Upper case without spaces and tabs: the form header lines, the first line
// and control-line candidates are judged by; returns its length.
int NormalizeLine(char* text);

// The big tables (lines, text and attribute stores, display lines) are
// handed, freshly allocated and not yet touched, to this advice; the
// reader's platform uses it to ask for large pages, which saves most of the
// page faults of a big file. Without one nothing is done.
void SetLargeBlockAdvice(void (*advise)(void* block, size_t bytes));
void AdviseLargeBlock(void* block, size_t bytes);

// Where errors are shown. ReportError formats into a 1024-byte buffer and
// hands it to the hook (or standard error while none is set).
void SetErrorDialog(void (*dialog)(const char* message));
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quilview
