// The TXT, HTML and QVD forms of the loaded document.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/version.h"
#include "reader/document/document.h"
#include "reader/export/export.h"
#include "reader/manual/manual.h"
#include "reader/platform/file_output.h"

namespace quilview {

const char* const HtmlColors[16] = {
    "#000000", "#0000a0", "#00a000", "#00a0a0", "#a00000", "#a000a0", "#ff8040", "#c0c0c0",
    "#808080", "#0000ff", "#00ff00", "#00ffff", "#ff0000", "#ff00ff", "#ffff00", "#ffffff"};

namespace {

// Text as CP437, or as UTF-8 for reading on Linux: ASCII as itself, every
// other byte as its character.
void AppendText(std::string* out, const char* text, size_t length, bool utf8) {
    if (!utf8) {
        out->append(text, length);
        return;
    }
    for (size_t i = 0; i < length; i++) {
        uint8_t c = uint8_t(text[i]);
        if (c < 0x80)
            *out += char(c);
        else
            *out += host::Cp437GlyphUtf8(c);
    }
}

// A centred line shorter than the screen is written after the blanks that
// centre it on the 80-column screen.
void AppendCentred(std::string* out, const DocLine& line, bool utf8) {
    int32_t shift = CenterShift(line, DEFAULT_SCREEN_WIDTH);
    out->append(size_t(shift), ' ');
    AppendText(out, line.text, size_t(line.length), utf8);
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
void AppendAttributeValue(std::string* value, const char* name) {
    const HtmlChar* table = HtmlCharTable();
    for (const char* c = name; *c; ++c)
        value->append(table[uint8_t(*c)].text, table[uint8_t(*c)].length);
}

// The anchors of the labels that refer to stored line j, in table order.
// The labels are in stored-line order, so one cursor walks them all.
void AppendAnchors(std::string* out, int32_t j, int32_t* label) {
    const Document& d = document;
    while (*label < d.labelCount && d.storedLabels[*label].line < j)
        ++*label;
    for (; *label < d.labelCount && d.storedLabels[*label].line == j; ++*label) {
        *out += "<A NAME=\"";
        AppendAttributeValue(out, d.storedLabels[*label].name);
        *out += "\"></A>\n";
    }
}

// A line of the page is composed in a block reused for the next line and
// handed to the output in one append: the characters as one 8-byte store of
// their table entry each, the tags between them. For each column of a line
// with links the block's maps hold the first link (in table order) starting
// there, or -1, and whether one ends there, so a long line with many links
// stays linear. The maps are kept cleared between lines: a line sets only
// its links' columns and UnmapLinks clears just those again, so a line
// costs its links, not its length.
struct HtmlLineBlock {
    std::vector<char> bytes;
    std::vector<uint8_t> attrs;  // the line's attribute of each column
    std::vector<int32_t> start;
    std::vector<uint8_t> end;
    std::vector<uint8_t> marks;  // 1 where a link starts or ends
};

void MapLinks(const DocLine& line, HtmlLineBlock* block) {
    if (block->start.size() < size_t(line.length)) {
        block->start.resize(size_t(line.length), -1);
        block->end.resize(size_t(line.length), 0);
        block->marks.resize(size_t(line.length), 0);
    }
    for (int32_t l = line.linkCount - 1; l >= 0; l--) {
        const DocLink& link = line.links[l];
        if (link.startCol >= 0 && link.startCol < line.length) {
            block->start[size_t(link.startCol)] = l;
            block->marks[size_t(link.startCol)] = 1;
        }
        if (link.endCol >= 0 && link.endCol < line.length) {
            block->end[size_t(link.endCol)] = 1;
            block->marks[size_t(link.endCol)] = 1;
        }
    }
}

void UnmapLinks(const DocLine& line, HtmlLineBlock* block) {
    for (int32_t l = 0; l < line.linkCount; l++) {
        const DocLink& link = line.links[l];
        if (link.startCol >= 0 && link.startCol < line.length) {
            block->start[size_t(link.startCol)] = -1;
            block->marks[size_t(link.startCol)] = 0;
        }
        if (link.endCol >= 0 && link.endCol < line.length) {
            block->end[size_t(link.endCol)] = 0;
            block->marks[size_t(link.endCol)] = 0;
        }
    }
}

char* Put(char* at, const char* text) {
    size_t n = std::strlen(text);
    std::memcpy(at, text, n);
    return at + n;
}

// A label name as an attribute value, escaped as AppendAttributeValue does.
char* PutAttributeValue(char* at, const char* name) {
    std::string value;
    AppendAttributeValue(&value, name);
    std::memcpy(at, value.data(), value.size());
    return at + value.size();
}

// The tags a character may bring: a colour change and a link's opening
// with its escaped label (at most six bytes per character of it).
const size_t COLOUR_TAG_MAX = sizeof "</FONT><FONT COLOR=\"#000000\">";
const size_t LINK_TAG_MAX = sizeof "<A HREF=\"#\"></A>" + 6 * LABEL_FIELD_SIZE;

// Eight bytes at once: how many of them, from the first, are printable
// ASCII that no entity names, have the foreground `colour` and no link mark.
// Each test sets a byte's top bit; a borrow or carry can only flag bytes
// above the first flagged one, never below it. Words are put together little
// end first whatever the machine's byte order, so the lowest flag is the
// first byte that needs the slow way.
const uint64_t ONES = 0x0101010101010101ULL;
const uint64_t HIGHS = 0x8080808080808080ULL;

uint64_t LittleWord(const void* bytes) {
    uint64_t x;
    std::memcpy(&x, bytes, 8);
    if constexpr (std::endian::native != std::endian::little) {
        uint64_t swapped = 0;
        for (int k = 0; k < 8; k++, x >>= 8)
            swapped = swapped << 8 | (x & 0xFF);
        x = swapped;
    }
    return x;
}

uint64_t ZeroBytes(uint64_t v) {
    return (v - ONES) & ~v & HIGHS;
}

// Bytes of at most 0x7F: the top bit of each one that is not zero.
uint64_t NonZeroBytes(uint64_t v) {
    return ((v + ONES * 0x7F) | v) & HIGHS;
}

int PlainPrefix(const char* text, const uint8_t* attrs, const uint8_t* marks, int colour) {
    uint64_t t = LittleWord(text);
    uint64_t flags = (t - ONES * 0x20) & ~t & HIGHS;  // a byte under 0x20
    flags |= ((t + ONES * 0x01) | t) & HIGHS;         // a byte over 0x7E
    // The characters HtmlCharText may name by entity take the table's way.
    flags |= ZeroBytes(t ^ (ONES * '"')) | ZeroBytes(t ^ (ONES * '<')) |
             ZeroBytes(t ^ (ONES * '>')) | ZeroBytes(t ^ (ONES * '&'));
    flags |= NonZeroBytes((LittleWord(attrs) ^ (ONES * uint64_t(colour))) & (ONES * 0x0F));
    if (marks != nullptr) flags |= NonZeroBytes(LittleWord(marks));
    return flags == 0 ? 8 : std::countr_zero(flags) >> 3;
}

void AppendHtmlLine(std::string* out, const DocLine& line, int* colour, HtmlLineBlock* block) {
    const HtmlChar* table = HtmlCharTable();
    bool hasLinks = line.linkCount > 0;
    if (hasLinks) MapLinks(line, block);
    size_t most =
        size_t(line.length) * (8 + COLOUR_TAG_MAX) + size_t(line.linkCount) * LINK_TAG_MAX + 16;
    if (block->bytes.size() < most) block->bytes.resize(most);
    if (block->attrs.size() < size_t(line.length) + 8) block->attrs.resize(size_t(line.length) + 8);
    const uint8_t* attrs = block->attrs.data();
    CopyAttrs(line, 0, line.length, block->attrs.data());
    char* first = block->bytes.data();
    char* at = first;
    bool inLink = false;
    const uint8_t* marks = hasLinks ? block->marks.data() : nullptr;
    for (int32_t i = 0; i < line.length; i++) {
        // Runs of plain text in one colour, the bulk of a page, are copied
        // eight bytes at a time where no link starts or ends; a shorter run
        // is stored as eight bytes too, the rest overwritten next. The last
        // columns are tested from a copy padded with a control byte, since
        // the line's text may end its block.
        for (;;) {
            int n;
            if (i + 8 <= line.length) {
                n = PlainPrefix(line.text + i, attrs + i, marks ? marks + i : nullptr, *colour);
            } else {
                char tail[8] = {};
                uint8_t tailMarks[8] = {};
                std::memcpy(tail, line.text + i, size_t(line.length - i));
                if (marks) std::memcpy(tailMarks, marks + i, size_t(line.length - i));
                n = PlainPrefix(tail, attrs + i, marks ? tailMarks : nullptr, *colour);
            }
            std::memcpy(at, line.text + i, size_t(std::min(8, line.length - i)));
            at += n;
            i += n;
            if (n < 8 || i == line.length) break;
        }
        if (i == line.length) break;
        int c = attrs[i] & 0x0F;
        if (c != *colour && !inLink) {
            *colour = c;
            at = Put(at, "</FONT><FONT COLOR=\"");
            at = Put(at, HtmlColors[c]);
            at = Put(at, "\">");
        }
        if (hasLinks && !inLink && block->start[size_t(i)] >= 0) {
            at = Put(at, "<A HREF=\"#");
            at = PutAttributeValue(at, line.links[block->start[size_t(i)]].label);
            at = Put(at, "\">");
            inLink = true;
        }
        const HtmlChar& e = table[uint8_t(line.text[i])];
        std::memcpy(at, e.text, 8);
        at += e.length;
        if (inLink && block->end[size_t(i)]) {
            at = Put(at, "</A>");
            inLink = false;
        }
    }
    if (inLink) at = Put(at, "</A>");
    if (hasLinks) UnmapLinks(line, block);
    out->append(first, size_t(at - first));
}

}  // namespace

void WriteText(FileOutput* out, bool wrapped, bool utf8) {
    std::string* bytes = &out->buffer;
    if (wrapped) {
        for (int32_t d = 0; d < document.displayCount; d++) {
            const DisplayLine& e = document.displayLines[d];
            const DocLine& line = document.lines[e.line];
            // A centred line shorter than the screen is a single piece.
            if (CenterShift(line, DEFAULT_SCREEN_WIDTH) > 0)
                AppendCentred(bytes, line, utf8);
            else
                AppendText(bytes, line.text + e.startCol, size_t(e.length), utf8);
            *bytes += '\n';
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
    HtmlLineBlock block;
    bool centring = false;
    for (int32_t j = 0; j < document.lineCount; j++) {
        const DocLine& line = document.lines[j];
        while (page < breaks && document.storedPageEnds[page] < j)
            page++;
        if (page < breaks && document.storedPageEnds[page] == j)
            *out += "<HR WIDTH=\"100%\" ALIGN=\"CENTER\">\n";
        AppendAnchors(out, j, &label);
        if (line.length > 0) {
            if (centring && !line.centered) {
                *out += "</CENTER>\n";
                centring = false;
            } else if (!centring && line.centered) {
                *out += "<CENTER>\n";
                centring = true;
            }
            AppendHtmlLine(out, line, &colour, &block);
        }
        *out += "<BR>\n";
        DrainFileOutput(output);
    }
    // Labels defined after the last line refer to the end of the page.
    AppendAnchors(out, document.lineCount, &label);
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
