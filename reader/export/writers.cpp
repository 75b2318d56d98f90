// The TXT, HTML and QVD forms of the loaded document.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/cp437.h"
#include "host/version.h"
#include "reader/document/document.h"
#include "reader/export/export.h"
#include "reader/manual/manual.h"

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

// The characters the page names by entity; the rest of the printable ASCII
// range goes out as itself ("&" stays bare), every other byte as the
// numeric reference of its CP437 character so that no browser guesses a
// code page.
void AppendHtmlChar(std::string* out, uint8_t c) {
    switch (c) {
        case 0x22:
            *out += "&quot;";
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
    *out += "&#" + std::to_string(uint32_t(kCp437ToUnicode[c])) + ";";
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
    for (const char* c = name; *c; ++c) {
        switch (*c) {
            case '"':
                value += "&quot;";
                break;
            case '<':
                value += "&lt;";
                break;
            case '>':
                value += "&gt;";
                break;
            case '&':
                value += "&amp;";
                break;
            default:
                value += *c;
        }
    }
    return value;
}

// The anchors of the labels that refer to stored line j, in table order.
void AppendAnchors(std::string* out, int32_t j) {
    for (int32_t k = 0; k < document.labelCount; k++)
        if (document.storedLabels[k].line == j)
            *out += Format("<A NAME=\"%s\"></A>\n",
                           AttributeValue(document.storedLabels[k].name).c_str());
}

bool IsPageBreak(int32_t j) {
    for (int32_t p = 0; p < document.pageCount - 1; p++)
        if (document.storedPageEnds[p] == j) return true;
    return false;
}

}  // namespace

std::string TextBytes(bool wrapped) {
    std::string out;
    if (wrapped) {
        for (int32_t d = 0; d < document.displayCount; d++) {
            const DisplayLine& e = document.displayLines[d];
            const DocLine& line = document.lines[e.line];
            // A centred line shorter than the screen is a single piece.
            if (CenterShift(line, DEFAULT_SCREEN_WIDTH) > 0)
                AppendCentred(&out, line);
            else
                out.append(line.text + e.startCol, size_t(e.length));
            out += '\n';
        }
    } else {
        for (int32_t i = 0; i < document.lineCount; i++) {
            AppendCentred(&out, document.lines[i]);
            out += '\n';
        }
    }
    return out;
}

std::string HtmlBytes() {
    const DocHeader& h = document.header;
    std::string out;
    out += "<HTML>\n<HEAD>\n";
    // The element is spelt right so that browsers take it as the page title.
    out += "<TITLE>Generated with Quilview version " PRODUCT_VERSION "</TITLE>\n";
    out += "   <META NAME=\"GENERATOR\" CONTENT=\"Quilview version " PRODUCT_VERSION "\">\n";
    out += "   <META NAME=\"FORMATTER\" CONTENT=\"Quilview version " PRODUCT_VERSION "\">\n";
    out += "</HEAD>\n";
    out += Format("<BODY BACKGROUND=\"\" BGCOLOR=\"%s\" TEXT=\"%s\"\n",
                  HtmlColors[(h.defaultAttr >> 4) & 7], HtmlColors[h.defaultAttr & 0x0F]);
    out += Format("      LINK=\"%s\" VLINK=\"%s\" ALINK=\"%s\">\n", HtmlColors[h.linkAttr & 0x0F],
                  HtmlColors[h.selLinkAttr & 0x0F], HtmlColors[h.selLinkAttr & 0x0F]);
    out += "\n";
    int colour = h.defaultAttr & 0x0F;
    out += Format("<FONT COLOR=\"%s\">\n", HtmlColors[colour]);

    bool centring = false;
    for (int32_t j = 0; j < document.lineCount; j++) {
        const DocLine& line = document.lines[j];
        if (IsPageBreak(j)) out += "<HR WIDTH=\"100%\" ALIGN=\"CENTER\">\n";
        AppendAnchors(&out, j);
        if (line.length > 0) {
            if (centring && !line.centered) {
                out += "</CENTER>\n";
                centring = false;
            } else if (!centring && line.centered) {
                out += "<CENTER>\n";
                centring = true;
            }
            bool inLink = false;
            for (int32_t i = 0; i < line.length; i++) {
                int c = line.attrs[i] & 0x0F;
                if (c != colour && !inLink) {
                    colour = c;
                    out += Format("</FONT><FONT COLOR=\"%s\">", HtmlColors[colour]);
                }
                if (!inLink) {
                    for (int32_t l = 0; l < line.linkCount; l++)
                        if (line.links[l].startCol == i) {
                            out += Format("<A HREF=\"#%s\">",
                                          AttributeValue(line.links[l].label).c_str());
                            inLink = true;
                            break;
                        }
                }
                AppendHtmlChar(&out, uint8_t(line.text[i]));
                if (inLink) {
                    for (int32_t l = 0; l < line.linkCount; l++)
                        if (line.links[l].endCol == i) {
                            out += "</A>";
                            inLink = false;
                            break;
                        }
                }
            }
            if (inLink) out += "</A>";
        }
        out += "<BR>\n";
    }
    // Labels defined after the last line refer to the end of the page.
    AppendAnchors(&out, document.lineCount);
    if (centring) out += "</CENTER>\n";
    out += "</FONT>\n";
    out += "\n</BODY>\n\n";
    out += "</HTML>\n\n";
    return out;
}

std::string ManualBytes() {
    std::string out;
    for (int i = 0; i < kManualLineCount; i++) {
        out += kManualLines[i];
        out += '\n';
    }
    return out;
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
