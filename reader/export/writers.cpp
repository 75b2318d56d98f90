// The TXT, HTML and QVD forms of the loaded document.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/version.h"
#include "reader/document/document.h"
#include "reader/document/scan.h"
#include "reader/export/export.h"
#include "reader/manual/manual.h"
#include "reader/platform/file_output.h"

#if defined(TAVX_SCAN_SSE2)
#include <emmintrin.h>
#endif

namespace quilview {

const char* const HtmlColors[16] = {
    "#000000", "#0000a0", "#00a000", "#00a0a0", "#a00000", "#a000a0", "#ff8040", "#c0c0c0",
    "#808080", "#0000ff", "#00ff00", "#00ffff", "#ff0000", "#ff00ff", "#ffff00", "#ffffff"};

namespace {

// The UTF-8 of every CP437 byte as a length and up to three bytes, copied
// four at a time without a branch: ASCII as itself, the rest host's glyphs.
struct Utf8Glyphs {
    uint8_t length[256];
    char bytes[256][4];
};

const Utf8Glyphs& GlyphTable() {
    static const Utf8Glyphs table = [] {
        Utf8Glyphs t{};
        for (int b = 0; b < 256; b++) {
            const char ascii[2] = {char(b), 0};  // NUL too is itself
            const char* glyph = b < 0x80 ? ascii : host::Cp437GlyphUtf8(uint8_t(b));
            t.length[b] = b < 0x80 ? 1 : uint8_t(std::strlen(glyph));
            std::memcpy(t.bytes[b], glyph, t.length[b]);
        }
        return t;
    }();
    return table;
}

// Text as CP437, or as UTF-8 for reading on Linux: ASCII as itself, every
// other byte as its character. The output grows once per call, by the
// most the text can take.
void AppendText(std::string* out, const char* text, size_t length, bool utf8) {
    if (!utf8) {
        out->append(text, length);
        return;
    }
    const Utf8Glyphs& glyphs = GlyphTable();
    size_t start = out->size();
    out->resize(start + length * 3 + 1);  // room for the last four-byte copy
    char* at = out->data() + start;
    for (size_t i = 0; i < length; i++) {
        uint8_t c = uint8_t(text[i]);
        std::memcpy(at, glyphs.bytes[c], 4);
        at += glyphs.length[c];
    }
    out->resize(size_t(at - out->data()));
}

// A centred line shorter than the screen is written after the blanks that
// centre it on the 80-column screen.
void AppendCentred(std::string* out, const DocLine& line, bool utf8) {
    int32_t shift = CenterShift(line, DEFAULT_SCREEN_WIDTH);
    out->append(size_t(shift), ' ');
    AppendText(out, line.text, size_t(line.length), utf8);
}

// One display line of a wrapped text: a piece of a stored line, or the
// whole line after the blanks that centre it when `shift` is above 0 (a
// centred line shorter than the screen).
void AppendPiece(std::string* bytes, const DocLine& line, int32_t shift, int32_t start,
                 int32_t length, bool utf8) {
    if (shift > 0) {
        bytes->append(size_t(shift), ' ');
        start = 0;
        length = line.length;
    }
    AppendText(bytes, line.text + start, size_t(length), utf8);
    *bytes += '\n';
}

// The one escaping of the page, for text and attribute values alike: the
// characters HTML names by entity, the rest of the printable ASCII range as
// itself, every other byte as the numeric reference of its CP437 character
// so that no browser guesses a code page.
std::string HtmlCharText(uint8_t c) {
    switch (c) {
        case 0x22:
            return "&quot;";
        case 0x26:
            return "&amp;";
        case 0x3C:
            return "&lt;";
        case 0x3E:
            return "&gt;";
        case 0x84:
            return "&auml;";
        case 0x86:
            return "&aring;";
        case 0x8E:
            return "&Auml;";
        case 0x8F:
            return "&Aring;";
        case 0x94:
            return "&ouml;";
        case 0x99:
            return "&Ouml;";
        case 0x9C:
            return "&#163;";
        case 0xAB:
            return "&#189;";
        default:
            break;
    }
    if (c >= 0x20 && c < 0x7F) return std::string(1, char(c));
    return "&#" + std::to_string(uint32_t(host::kCp437ToUnicode[c])) + ";";
}

// HtmlCharText of every byte, made once: the page writes one per character.
struct HtmlChar {
    uint8_t length;
    char text[15];
};

const HtmlChar* HtmlCharTable() {
    static HtmlChar table[256];
    static bool made = false;
    if (!made) {
        for (int c = 0; c < 256; c++) {
            std::string text = HtmlCharText(uint8_t(c));
            table[c].length = uint8_t(text.size());
            std::memcpy(table[c].text, text.data(), text.size());
        }
        made = true;
    }
    return table;
}

std::string Format(const char* format, const char* a, const char* b = "", const char* c = "") {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// A label name as an attribute value. Names are written into NAME and HREF
// alike, so escaping both keeps every anchor matching, and a name holding a
// quote or angle brackets cannot end its attribute and add markup.
char* PutAttributeValue(char* at, const HtmlChar* table, const char* name) {
    for (const char* c = name; *c; ++c) {
        const HtmlChar& e = table[uint8_t(*c)];
        std::memcpy(at, e.text, 8);
        at += e.length;
    }
    return at;
}

// Text of a length known here, written without measuring it.
template <size_t N>
char* Put(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + N - 1;
}

// The most bytes a label's name takes once escaped, eight bytes being
// stored per character of it: a link's label or a label's name.
const size_t NAME_MAX_BYTES = 8 * size_t(std::max(LINK_LABEL_MAX, LABEL_FIELD_SIZE - 1));
const size_t ANCHOR_MAX = sizeof "<A NAME=\"\"></A>\n" + NAME_MAX_BYTES;
const size_t LINK_TAG_MAX = sizeof "<A HREF=\"#\"></A>" + NAME_MAX_BYTES;
// A colour change: the FONT that ends and the one that starts.
const size_t COLOUR_TAG = sizeof "</FONT><FONT COLOR=\"#000000\">" - 1;
// The tags and blanks that may stand around a line: a rule, the centring
// and the line's end.
const size_t LINE_FRAME_MAX = 64;

// The colour change to each foreground, made once from HtmlColors.
struct ColourTags {
    char tag[16][32];
};

const ColourTags* ColourTagTable() {
    static ColourTags tags;
    static bool made = false;
    if (!made) {
        for (int c = 0; c < 16; c++) {
            char* at = Put(tags.tag[c], "</FONT><FONT COLOR=\"");
            std::memcpy(at, HtmlColors[c], 7);
            Put(at + 7, "\">");
        }
        made = true;
    }
    return &tags;
}

// Plain text, the bulk of a page, is copied a stretch at a time: PlainCount
// tells how many of the PLAIN_WIDTH bytes at p, from the first, are
// printable ASCII that no entity names, but at most `limit`. The portable
// form tests eight bytes in a word; SSE2 tests thirty-two, so that most
// stretches between two tags take one test and one store.
#if defined(TAVX_SCAN_SSE2)
const int PLAIN_WIDTH = 32;

[[gnu::always_inline]] inline unsigned SpecialBytes(const char* p) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed, so the bytes from 0x80 up count as below 0x20 too.
    __m128i special = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')));
    return unsigned(_mm_movemask_epi8(special));
}

[[gnu::always_inline]] inline int PlainCount(const char* p, int32_t limit) {
    uint64_t mask = SpecialBytes(p) | uint64_t(SpecialBytes(p + 16)) << 16;
    return std::countr_zero(mask | uint64_t(1) << std::min(limit, PLAIN_WIDTH));
}
#else
const int PLAIN_WIDTH = 8;

// Each test sets a byte's top bit; a borrow or carry can only flag bytes
// above the first flagged one, never below it. The word is put together
// little end first whatever the machine's byte order, so its lowest flag is
// the first byte that needs the table.
const uint64_t ONES = 0x0101010101010101ULL;
const uint64_t HIGHS = 0x8080808080808080ULL;

[[gnu::always_inline]] inline uint64_t ZeroBytes(uint64_t v) {
    return (v - ONES) & ~v & HIGHS;
}

[[gnu::always_inline]] inline int PlainCount(const char* p, int32_t limit) {
    uint64_t t = LittleWord(p);
    uint64_t flags = (t - ONES * 0x20) & ~t & HIGHS;  // a byte under 0x20
    flags |= ((t + ONES * 0x01) | t) & HIGHS;         // a byte over 0x7E
    flags |= ZeroBytes(t ^ (ONES * '"')) | ZeroBytes(t ^ (ONES * '<')) |
             ZeroBytes(t ^ (ONES * '>')) | ZeroBytes(t ^ (ONES * '&'));
    if (limit < PLAIN_WIDTH) flags |= uint64_t(0x80) << (8 * limit);
    return std::countr_zero(flags) >> 3;  // 64 >> 3 when none is flagged
}
#endif

// A line's text as PutText reads it: PLAIN_WIDTH bytes from any column, in
// place, as the document keeps that many readable after every line.
static_assert(PLAIN_WIDTH <= TEXT_READ_SLACK, "a test past a line's end stays in its block");

struct HtmlText {
    const char* text;
    int32_t length;
    bool plain;  // no column needs the table

    explicit HtmlText(const DocLine& line) : text(line.text), length(line.length) {
        // Tested here, each stretch apart from the next, rather than as the
        // stretches go out, where each test waits for the one before.
        plain = true;
        for (int32_t c = 0; c < length && plain; c += PLAIN_WIDTH) {
            int32_t left = length - c;
            plain = PlainCount(text + c, left) == std::min(left, int32_t(PLAIN_WIDTH));
        }
    }
};

// A link's label as PutAttributeValue writes it, a stretch of plain bytes
// at a time: the label store keeps PLAIN_WIDTH bytes readable after every
// label, and the NUL ends a stretch as any byte below 0x20 does.
char* PutLinkLabel(char* at, const HtmlChar* table, const char* label) {
    for (;;) {
        int n = PlainCount(label, PLAIN_WIDTH);
        std::memcpy(at, label, PLAIN_WIDTH);
        at += n;
        label += n;
        if (n == PLAIN_WIDTH) continue;
        if (*label == '\0') return at;
        const HtmlChar& e = table[uint8_t(*label)];
        std::memcpy(at, e.text, 8);
        at += e.length;
        label++;
    }
}

// Columns [column, stop) escaped. A stretch of plain bytes goes out as one
// store of PLAIN_WIDTH bytes, those past the stretch overwritten next.
char* PutText(char* at, const HtmlChar* table, const HtmlText& line, int32_t column, int32_t stop) {
    while (line.plain) {
        std::memcpy(at, line.text + column, PLAIN_WIDTH);
        int32_t n = std::min(stop - column, int32_t(PLAIN_WIDTH));
        at += n;
        column += n;
        if (column >= stop) return at;
    }
    for (;;) {
        const char* p = line.text + column;
        int n = PlainCount(p, stop - column);
        std::memcpy(at, p, PLAIN_WIDTH);
        at += n;
        column += n;
        if (column >= stop) return at;
        if (n < PLAIN_WIDTH) {
            const HtmlChar& e = table[uint8_t(line.text[column])];
            std::memcpy(at, e.text, 8);
            at += e.length;
            if (++column >= stop) return at;
        }
    }
}

// The columns of a line where a link starts or ends, in column order: the
// first link (in table order) starting there, or NO_LINK, and whether one
// ends there. A line costs its links, however long it is.
const int32_t NO_LINK = INT32_MAX;

struct LinkMark {
    int32_t column;
    int32_t start;
    bool end;
};

// The marks go into `marks`, which keeps its size between lines; their
// count is returned. Links in column order, each ending before the next
// starts, need no sorting, and their columns are all distinct.
size_t MarkLinks(const DocLine& line, std::vector<LinkMark>* marks) {
    if (marks->size() < 2 * size_t(line.linkCount)) marks->resize(2 * size_t(line.linkCount));
    LinkMark* m = marks->data();
    size_t count = 0;
    bool ordered = true;
    int32_t last = -1;
    for (int32_t l = 0; l < line.linkCount; l++) {
        const DocLink& link = line.links[l];
        if (link.startCol >= 0 && link.startCol < line.length) {
            ordered = ordered && link.startCol > last;
            last = link.startCol;
            m[count++] = {link.startCol, l, false};
        }
        if (link.endCol >= 0 && link.endCol < line.length) {
            ordered = ordered && link.endCol > last;
            last = link.endCol;
            m[count++] = {link.endCol, NO_LINK, true};
        }
    }
    if (ordered) return count;
    std::sort(m, m + count,
              [](const LinkMark& a, const LinkMark& b) { return a.column < b.column; });
    size_t kept = 0;
    for (size_t k = 0; k < count; k++) {
        if (kept > 0 && m[kept - 1].column == m[k].column) {
            m[kept - 1].start = std::min(m[kept - 1].start, m[k].start);
            m[kept - 1].end = m[kept - 1].end || m[k].end;
        } else {
            m[kept++] = m[k];
        }
    }
    return kept;
}

// The most bytes one line's characters and tags take: each character at
// most eight, a colour change at each run and after each link, a link's
// tags with its label, and the overrun of the widest store.
size_t HtmlLineMax(const DocLine& line) {
    size_t runs = line.runCount == 0 ? 1 : size_t(line.runCount);
    return size_t(line.length) * 8 + (runs + size_t(line.linkCount)) * COLOUR_TAG +
           size_t(line.linkCount) * LINK_TAG_MAX + 2 * PLAIN_WIDTH;
}

// One line's characters with its colour changes and links. The colour
// changes where a character's foreground differs from the one in force,
// except inside a link, which keeps the link's colour to its end.
char* PutHtmlLine(char* at, const HtmlChar* table, const ColourTags* tags, const DocLine& line,
                  int* colour, std::vector<LinkMark>* marks) {
    HtmlText text(line);
    size_t markCount = line.linkCount > 0 ? MarkLinks(line, marks) : 0;
    const AttrRun* runs = line.runCount == 0 ? nullptr : LineRuns(line);
    int32_t runCount = runs == nullptr ? 1 : int32_t(line.runCount);
    size_t mark = 0;
    bool inLink = false;
    int32_t column = 0;
    for (int32_t r = 0; r < runCount && column < line.length; r++) {
        int32_t end = r == runCount - 1 ? line.length : std::min(runs[r].endCol, line.length);
        int c = (runs == nullptr ? int(line.attr) : int(runs[r].attr)) & 0x0F;
        while (column < end) {
            if (!inLink && c != *colour) {
                std::memcpy(at, tags->tag[c], COLOUR_TAG);
                at += COLOUR_TAG;
                *colour = c;
            }
            bool marked = mark < markCount && (*marks)[mark].column < end;
            int32_t stop = marked ? (*marks)[mark].column : end;
            at = PutText(at, table, text, column, stop);
            column = stop;
            if (!marked) break;
            const LinkMark& m = (*marks)[mark++];
            if (!inLink && m.start != NO_LINK) {
                at = Put(at, "<A HREF=\"#");
                at = PutLinkLabel(at, table, line.links[m.start].label);
                at = Put(at, "\">");
                inLink = true;
            }
            const HtmlChar& e = table[uint8_t(line.text[column])];
            std::memcpy(at, e.text, 8);
            at += e.length;
            column++;
            if (inLink && m.end) {
                at = Put(at, "</A>");
                inLink = false;
            }
        }
    }
    if (inLink) at = Put(at, "</A>");
    return at;
}

// The page's body is composed in a block of its own and handed to the
// output a block at a time, so its bytes are not copied into the output's
// buffer on the way.
struct HtmlBlock {
    FileOutput* output;
    std::vector<char> bytes;
    char* at;

    explicit HtmlBlock(FileOutput* to) : output(to), bytes(FILE_OUTPUT_BLOCK * 2) {
        at = bytes.data();
    }
    size_t Used() const { return size_t(at - bytes.data()); }
    void Hand() {
        PutFileOutput(output, bytes.data(), Used());
        at = bytes.data();
    }
    // Room for `most` more bytes at `at`.
    char* Room(size_t most) {
        if (bytes.size() - Used() < most) {
            Hand();
            if (bytes.size() < most) {
                bytes.resize(most);
                at = bytes.data();
            }
        }
        return at;
    }
};

// The anchors of the labels that refer to stored line j, in table order.
// The labels are in stored-line order, so one cursor walks them all.
void PutAnchors(HtmlBlock* block, int32_t j, int32_t* label) {
    const Document& d = document;
    while (*label < d.labelCount && d.storedLabels[*label].line < j)
        ++*label;
    for (; *label < d.labelCount && d.storedLabels[*label].line == j; ++*label) {
        char* at = block->Room(ANCHOR_MAX);
        at = Put(at, "<A NAME=\"");
        at = PutAttributeValue(at, HtmlCharTable(), d.storedLabels[*label].name);
        block->at = Put(at, "\"></A>\n");
    }
}
}  // namespace

void WriteWrappedText(FileOutput* out, int width, bool utf8) {
    std::string* bytes = &out->buffer;
    for (int32_t k = 0; k < document.lineCount; k++) {
        const DocLine& line = document.lines[k];
        int32_t shift = CenterShift(line, DEFAULT_SCREEN_WIDTH);
        LineCut cut;
        StartLineCut(&cut, line, width);
        int32_t start, length;
        while (NextLinePiece(&cut, &start, &length))
            AppendPiece(bytes, line, shift, start, length, utf8);
        DrainFileOutput(out);
    }
}

void WriteText(FileOutput* out, bool wrapped, bool utf8) {
    std::string* bytes = &out->buffer;
    if (wrapped) {
        for (int32_t d = 0; d < document.displayCount; d++) {
            const DisplayLine& e = document.displayLines[d];
            const DocLine& line = document.lines[e.line];
            AppendPiece(bytes, line, CenterShift(line, DEFAULT_SCREEN_WIDTH), e.startCol, e.length,
                        utf8);
            DrainFileOutput(out);
        }
    } else {
        for (int32_t i = 0; i < document.lineCount; i++) {
            AppendCentred(bytes, document.lines[i], utf8);
            *bytes += '\n';
            DrainFileOutput(out);
        }
    }
}

void WriteHtml(FileOutput* output) {
    const DocHeader& h = document.header;
    std::string* out = &output->buffer;
    *out += "<HTML>\n<HEAD>\n";
    // The element is spelt right so that browsers take it as the page title.
    *out += "<TITLE>Generated with Quilview version " PRODUCT_VERSION "</TITLE>\n";
    *out += "   <META NAME=\"GENERATOR\" CONTENT=\"Quilview version " PRODUCT_VERSION "\">\n";
    *out += "   <META NAME=\"FORMATTER\" CONTENT=\"Quilview version " PRODUCT_VERSION "\">\n";
    *out += "</HEAD>\n";
    *out += Format("<BODY BACKGROUND=\"\" BGCOLOR=\"%s\" TEXT=\"%s\"\n",
                   HtmlColors[(h.defaultAttr >> 4) & 7], HtmlColors[h.defaultAttr & 0x0F]);
    *out += Format("      LINK=\"%s\" VLINK=\"%s\" ALINK=\"%s\">\n", HtmlColors[h.linkAttr & 0x0F],
                   HtmlColors[h.selLinkAttr & 0x0F], HtmlColors[h.selLinkAttr & 0x0F]);
    *out += "\n";
    int colour = h.defaultAttr & 0x0F;
    *out += Format("<FONT COLOR=\"%s\">\n", HtmlColors[colour]);

    // Page ends and labels are in stored-line order: one cursor each.
    int32_t page = 0;
    int32_t label = 0;
    int32_t breaks = document.pageCount - 1;  // the last page end draws no rule
    HtmlBlock block(output);
    const HtmlChar* table = HtmlCharTable();
    const ColourTags* tags = ColourTagTable();
    std::vector<LinkMark> marks;
    bool centring = false;
    for (int32_t j = 0; j < document.lineCount; j++) {
        const DocLine& line = document.lines[j];
        while (page < breaks && document.storedPageEnds[page] < j)
            page++;
        if (page < breaks && document.storedPageEnds[page] == j)
            block.at = Put(block.Room(LINE_FRAME_MAX), "<HR WIDTH=\"100%\" ALIGN=\"CENTER\">\n");
        // Most lines have no label: the cursor's test alone.
        if (label < document.labelCount && document.storedLabels[label].line <= j)
            PutAnchors(&block, j, &label);
        char* at = block.Room(HtmlLineMax(line) + LINE_FRAME_MAX);
        if (line.length > 0) {
            if (centring && !line.centered) {
                at = Put(at, "</CENTER>\n");
                centring = false;
            } else if (!centring && line.centered) {
                at = Put(at, "<CENTER>\n");
                centring = true;
            }
            at = PutHtmlLine(at, table, tags, line, &colour, &marks);
        }
        block.at = Put(at, "<BR>\n");
        if (block.Used() >= FILE_OUTPUT_BLOCK) block.Hand();
    }
    // Labels defined after the last line refer to the end of the page.
    PutAnchors(&block, document.lineCount, &label);
    block.Hand();
    if (centring) *out += "</CENTER>\n";
    *out += "</FONT>\n";
    *out += "\n</BODY>\n\n";
    *out += "</HTML>\n\n";
}

void WriteManual(FileOutput* out) {
    for (int i = 0; i < kManualLineCount; i++) {
        out->buffer += kManualLines[i];
        out->buffer += '\n';
    }
}

std::string TextBytes(bool wrapped, bool utf8) {
    FileOutput memory;
    WriteText(&memory, wrapped, utf8);
    return memory.buffer;
}

std::string HtmlBytes() {
    FileOutput memory;
    WriteHtml(&memory);
    return memory.buffer;
}

std::string ManualBytes() {
    FileOutput memory;
    WriteManual(&memory);
    return memory.buffer;
}

void ReplaceExtension(std::string* name, const char* extension) {
    if (name->empty()) return;
    // Only the last path component can hold the extension, so that "./ab"
    // and "../x" keep their folders.
    size_t slash = name->rfind('/');
    size_t componentStart = slash == std::string::npos ? 0 : slash + 1;
    size_t n = name->size();
    size_t from = n >= 4 ? n - 4 : 0;
    if (from < componentStart) from = componentStart;
    size_t dot = name->find('.', from);
    if (dot == std::string::npos) dot = n;
    name->resize(dot);
    *name += '.';
    *name += extension;
}

}  // namespace quilview
