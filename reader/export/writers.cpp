// The TXT, HTML and QVD forms of the loaded document.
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

// A centred line shorter than the screen is written after the blanks that
// centre it on the 80-column screen.
void AppendCentred(std::string* out, const DocLine& line) {
    int32_t shift = CenterShift(line, DEFAULT_SCREEN_WIDTH);
    out->append(size_t(shift), ' ');
    out->append(line.text, size_t(line.length));
}

// The one escaping of the page, for text and attribute values alike: the
// characters HTML names by entity, the rest of the printable ASCII range as
// itself, every other byte as the numeric reference of its CP437 character
// so that no browser guesses a code page.
void AppendHtmlChar(std::string* out, uint8_t c) {
    switch (c) {
        case 0x22:
            *out += "&quot;";
            return;
        case 0x26:
            *out += "&amp;";
            return;
        case 0x3C:
            *out += "&lt;";
            return;
        case 0x3E:
            *out += "&gt;";
            return;
        case 0x84:
            *out += "&auml;";
            return;
        case 0x86:
            *out += "&aring;";
            return;
        case 0x8E:
            *out += "&Auml;";
            return;
        case 0x8F:
            *out += "&Aring;";
            return;
        case 0x94:
            *out += "&ouml;";
            return;
        case 0x99:
            *out += "&Ouml;";
            return;
        case 0x9C:
            *out += "&#163;";
            return;
        case 0xAB:
            *out += "&#189;";
            return;
        default:
            break;
    }
    if (c >= 0x20 && c < 0x7F) {
        *out += char(c);
        return;
    }
    *out += "&#" + std::to_string(uint32_t(host::kCp437ToUnicode[c])) + ";";
}

std::string Format(const char* format, const char* a, const char* b = "", const char* c = "") {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// A label name as an attribute value. Names are written into NAME and HREF
// alike, so escaping both keeps every anchor matching, and a name holding a
// quote or angle brackets cannot end its attribute and add markup.
std::string AttributeValue(const char* name) {
    std::string value;
    for (const char* c = name; *c; ++c)
        AppendHtmlChar(&value, uint8_t(*c));
    return value;
}

// The anchors of the labels that refer to stored line j, in table order.
// The labels are in stored-line order, so one cursor walks them all.
void AppendAnchors(std::string* out, int32_t j, int32_t* label) {
    const Document& d = document;
    while (*label < d.labelCount && d.storedLabels[*label].line < j)
        ++*label;
    for (; *label < d.labelCount && d.storedLabels[*label].line == j; ++*label)
        *out +=
            Format("<A NAME=\"%s\"></A>\n", AttributeValue(d.storedLabels[*label].name).c_str());
}

// For each column of a line with links: the first link (in table order)
// starting there, or -1, and whether one ends there. Kept per line in
// buffers reused for the next, so a long line with many links stays linear.
struct LinkColumns {
    std::vector<int32_t> start;
    std::vector<uint8_t> end;
};

void MapLinks(const DocLine& line, LinkColumns* map) {
    map->start.assign(size_t(line.length), -1);
    map->end.assign(size_t(line.length), 0);
    for (int32_t l = line.linkCount - 1; l >= 0; l--) {
        const DocLink& link = line.links[l];
        if (link.startCol >= 0 && link.startCol < line.length)
            map->start[size_t(link.startCol)] = l;
        if (link.endCol >= 0 && link.endCol < line.length) map->end[size_t(link.endCol)] = 1;
    }
}

void AppendHtmlLine(std::string* out, const DocLine& line, int* colour, LinkColumns* map) {
    bool hasLinks = line.linkCount > 0;
    if (hasLinks) MapLinks(line, map);
    bool inLink = false;
    for (int32_t i = 0; i < line.length; i++) {
        int c = line.attrs[i] & 0x0F;
        if (c != *colour && !inLink) {
            *colour = c;
            *out += Format("</FONT><FONT COLOR=\"%s\">", HtmlColors[c]);
        }
        if (hasLinks && !inLink && map->start[size_t(i)] >= 0) {
            *out += Format("<A HREF=\"#%s\">",
                           AttributeValue(line.links[map->start[size_t(i)]].label).c_str());
            inLink = true;
        }
        AppendHtmlChar(out, uint8_t(line.text[i]));
        if (inLink && map->end[size_t(i)]) {
            *out += "</A>";
            inLink = false;
        }
    }
    if (inLink) *out += "</A>";
}

}  // namespace

void WriteText(FileOutput* out, bool wrapped) {
    std::string* bytes = &out->buffer;
    if (wrapped) {
        for (int32_t d = 0; d < document.displayCount; d++) {
            const DisplayLine& e = document.displayLines[d];
            const DocLine& line = document.lines[e.line];
            // A centred line shorter than the screen is a single piece.
            if (CenterShift(line, DEFAULT_SCREEN_WIDTH) > 0)
                AppendCentred(bytes, line);
            else
                bytes->append(line.text + e.startCol, size_t(e.length));
            *bytes += '\n';
            DrainFileOutput(out);
        }
    } else {
        for (int32_t i = 0; i < document.lineCount; i++) {
            AppendCentred(bytes, document.lines[i]);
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
    LinkColumns map;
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
            AppendHtmlLine(out, line, &colour, &map);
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

std::string TextBytes(bool wrapped) {
    FileOutput memory;
    WriteText(&memory, wrapped);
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
