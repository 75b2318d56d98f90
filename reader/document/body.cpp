// The body parser: control lines (page ends, labels, the colour, link and
// centring switches), colour codes, link markers and continued lines, each
// line stored in the document's blocks as it is parsed.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "reader/document/loader.h"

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

namespace {

// Appends a line's runs (ends relative to its first column, empty ones
// allowed) to the runs of the last stored line, which are the last ones of
// the table, their ends moved by `shift`; a first run in the attribute of
// the line's last run lengthens that one. False when memory ran out.
bool AppendRuns(DocLine& line, const AttrRun* runs, int count, int32_t shift) {
    Document& d = document;
    int32_t from = 0;
    for (int i = 0; i < count; i++) {
        int32_t end = runs[i].endCol;
        if (end <= from) continue;
        from = end;
        uint8_t a = runs[i].attr;
        if (line.runCount > 0 && d.runStore[d.runStoreCount - 1].attr == a) {
            d.runStore[d.runStoreCount - 1].endCol = shift + end;
            continue;
        }
        if (d.runStoreCount == d.runCapacity) {
            int64_t grown = d.runCapacity > 0 ? d.runCapacity * 2 : 1024;
            AttrRun* moved =
                static_cast<AttrRun*>(realloc(d.runStore, sizeof(AttrRun) * size_t(grown)));
            if (moved == nullptr) return false;
            d.runStore = moved;
            d.runCapacity = grown;
        }
        if (line.runCount == LINE_RUNS_MAX || d.runStoreCount >= int64_t(UINT32_MAX)) return false;
        d.runStore[d.runStoreCount++] = AttrRun{shift + end, a};
        line.runCount++;
    }
    return true;
}

// The line at lineCount takes its text in the common block (where it may
// have been read already) and its attributes as runs.
bool StoreLine(Parser& p, const char* text, const AttrRun* runs, int runCount, int length) {
    Document& d = document;
    if (d.lineCount >= d.lineCapacity || p.storeUsed + length + 1 > d.storeSize) {
        return Fail(p, "File '%s' changed while it was read..", d.fileName);
    }
    DocLine& line = d.lines[d.lineCount];
    line.text = d.textStore + p.storeUsed;
    if (line.text != text) memcpy(line.text, text, length);
    line.text[length] = '\0';
    line.length = length;
    line.runCount = 0;
    line.runStart = static_cast<uint32_t>(d.runStoreCount);
    if (!AppendRuns(line, runs, runCount, 0)) return Fail(p, "%s", OUT_OF_MEMORY);
    line.attr = line.runCount > 0 ? d.runStore[line.runStart].attr : p.attr;
    p.storeUsed += length + 1;
    return true;
}

// Makes room for `wanted` links in a table that doubles as it grows.
bool GrowLinkTable(DocLink** table, int64_t* room, int64_t wanted) {
    if (wanted <= *room) return true;
    int64_t grown = *room > 0 ? *room : 4;
    while (grown < wanted)
        grown *= 2;
    DocLink* moved = static_cast<DocLink*>(realloc(*table, sizeof(DocLink) * size_t(grown)));
    if (moved == nullptr) return false;
    *table = moved;
    *room = grown;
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

// The line's columns so far (up to `end`) are in the current attribute.
void CloseRun(Parser& p, int end) {
    p.lineRuns[p.lineRunCount++] = AttrRun{end, p.attr};
}

// Interprets the colour codes of one line in place, from its first caret
// on; *length shrinks and the line's runs are in p.lineRuns.
void ApplyColorCodes(Parser& p, char* text, int* length, int firstCaret) {
    const DocHeader& h = document.header;
    int n = *length;
    int w = firstCaret;
    int r = firstCaret;
    auto copy = [&](int count) {
        for (int k = 0; k < count && r < n; k++)
            text[w++] = text[r++];
    };
    while (r < n) {
        // Characters up to the next caret keep their places' order as a run.
        const void* caret = memchr(text + r, '^', n - r);
        int run =
            caret != nullptr ? static_cast<int>(static_cast<const char*>(caret) - text) - r : n - r;
        if (run > 0) {
            if (w != r) memmove(text + w, text + r, run);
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
                if (attr != p.attr) CloseRun(p, w);
                p.attr = static_cast<uint8_t>(attr);
                r += 6;
            } else {
                copy(6);
            }
        } else {
            copy(1);
        }
    }
    CloseRun(p, w);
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

// Removes `count` characters at `at`, and their columns from the line's
// runs.
void RemoveAt(Parser& p, char* text, int* n, int at, int count) {
    memmove(text + at, text + at + count, *n - at - count + 1);
    *n -= count;
    for (int k = p.lineRunCount - 1; k >= 0 && p.lineRuns[k].endCol > at; k--) {
        int32_t end = p.lineRuns[k].endCol - count;
        p.lineRuns[k].endCol = end > at ? end : at;
    }
}

// Replaces the link markers of one line by the border characters and
// collects the links in the parser's table for one line (p.lineLinks, grown
// as needed and kept for the next line); false when memory ran out.
bool ExtractLinks(Parser& p, char* text, int* length, int* countOut) {
    *countOut = 0;
    int n = *length;
    if (n < 8) return true;
    // Only at a brace can a marker start; the table grows as links close.
    if (memchr(text, '{', n) == nullptr) return true;
    DocLink* links = p.lineLinks;
    int64_t capacity = p.lineLinkRoom;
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
                if (!GrowLinkTable(&p.lineLinks, &p.lineLinkRoom, count + 1))
                    return Fail(p, "%s", OUT_OF_MEMORY);
                links = p.lineLinks;
                capacity = p.lineLinkRoom;
            }
            Document& d = document;
            if (d.labelStoreUsed + labelLength + 1 > d.storeSize)
                return Fail(p, "File '%s' changed while it was read..", d.fileName);
            DocLink& link = links[count++];
            link.startCol = open;
            link.endCol = i - labelLength - 3;
            link.label = d.labelStore + d.labelStoreUsed;
            memcpy(d.labelStore + d.labelStoreUsed, label, labelLength + 1);
            d.labelStoreUsed += labelLength + 1;
            RemoveAt(p, text, &n, i, 2);
            text[i] = h.linkBorderRight;
            RemoveAt(p, text, &n, open, labelLength + 3);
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
    *countOut = count;
    return true;
}

// Appends the line's links (p.lineLinks) to the document's one table of
// links, where the links of the last stored line are the last ones, and
// moves their columns by `shift`.
bool AppendLinks(Parser& p, int count, int32_t shift) {
    Document& d = document;
    if (count == 0) return true;
    if (!GrowLinkTable(&d.linkStore, &d.linkCapacity, d.linkStoreCount + count)) return false;
    for (int k = 0; k < count; k++) {
        DocLink& link = d.linkStore[d.linkStoreCount++];
        link = p.lineLinks[k];
        link.startCol += shift;
        link.endCol += shift;
    }
    return true;
}

// Appends the line in the work buffers to the last stored line.
bool JoinLine(Parser& p, const char* text, int length, int linkCount) {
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
        !AppendLinks(p, linkCount, prev.length)) {
        return Fail(p, "%s", OUT_OF_MEMORY);
    }
    prev.linkCount += linkCount;
    if (!AppendRuns(prev, p.lineRuns, p.lineRunCount, prev.length))
        return Fail(p, "%s", OUT_OF_MEMORY);
    // It may have been read just after the line's end, where it now goes.
    memmove(d.textStore + at, text, length);
    d.textStore[at + length] = '\0';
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

}  // namespace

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
            const AttrRun blank = {1, d.header.defaultAttr};
            if (!StoreLine(p, " ", &blank, 1, 1)) return false;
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
    p.lineRunCount = 0;
    const char* caret = p.colors ? static_cast<const char*>(memchr(text, '^', length)) : nullptr;
    if (caret != nullptr) {
        ApplyColorCodes(p, text, &length, static_cast<int>(caret - text));
    } else {
        CloseRun(p, length);
    }
    int linkCount = 0;
    if (p.links && !ExtractLinks(p, text, &length, &linkCount)) return false;
    if (p.pending) {
        if (!JoinLine(p, text, length, linkCount)) return false;
    } else {
        if (!StoreLine(p, text, p.lineRuns, p.lineRunCount, length)) return false;
        if (!AppendLinks(p, linkCount, 0)) return Fail(p, "%s", OUT_OF_MEMORY);
        // The line's links pointer is set when the table has its final place.
        DocLine& line = d.lines[d.lineCount++];
        line.linkCount = linkCount;
        line.centered = p.center;
    }
    TestContinuation(p);
    return true;
}

}  // namespace quilview::loading
