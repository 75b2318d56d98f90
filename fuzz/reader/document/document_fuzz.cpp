// Fuzz entry for the document loader: loads the input as a document, checks
// what was built, wraps it on, off and on again at the screen width and at a
// narrow width the input chooses, and looks up every label and every page;
// then loads it padded, once with its lines parsed where they were read
// and once with each gathered first, and compares the two.
// Any broken rule traps, so the fuzzer (and the corpus replay test) stop.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "reader/document/document.h"

using namespace quilview;

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

void Quiet(const char*) {}

void CheckStoredLines() {
    const Document& d = document;
    Require(d.lineCount >= 0 && d.lineCount <= d.lineCapacity);
    for (int32_t k = 0; k < d.lineCount; k++) {
        const DocLine& line = d.lines[k];
        Require(line.text != nullptr);
        Require(line.runCount != 1);
        const AttrRun* runs = line.runCount > 0 ? LineRuns(line) : nullptr;
        Require(line.runCount == 0 || line.runStart + line.runCount <= d.runStoreCount);
        for (int32_t r = 0; r < int32_t(line.runCount); r++)
            Require(runs[r].endCol > (r > 0 ? runs[r - 1].endCol : 0) &&
                    (r + 1 < int32_t(line.runCount) || runs[r].endCol == line.length));
        Require(line.length == static_cast<int32_t>(strlen(line.text)));
        Require(line.linkCount >= 0 && (line.linkCount == 0) == (line.links == nullptr));
        for (int32_t i = 0; i < line.linkCount; i++) {
            const DocLink& link = line.links[i];
            Require(0 <= link.startCol && link.startCol <= link.endCol &&
                    link.endCol < line.length);
            size_t labelLength = strnlen(link.label, LABEL_FIELD_SIZE);
            Require(labelLength >= 1 && labelLength <= LINK_LABEL_MAX);
        }
        // Every attribute can be read.
        volatile uint8_t sink = 0;
        for (int32_t i = 0; i < line.length; i++)
            sink = sink + AttrAt(line, i);
    }
    Require(d.pageCount >= 1);
    for (int32_t p = 0; p < d.pageCount; p++) {
        Require(d.storedPageEnds[p] >= -1 && d.storedPageEnds[p] < d.lineCount);
        Require(p == 0 || d.storedPageEnds[p] >= d.storedPageEnds[p - 1]);
    }
    Require(d.storedPageEnds[d.pageCount - 1] == d.lineCount - 1);
    for (int32_t i = 0; i < d.labelCount; i++) {
        size_t nameLength = strnlen(d.storedLabels[i].name, LABEL_FIELD_SIZE);
        Require(nameLength >= 1 && nameLength <= LABEL_NAME_MAX);
        Require(d.storedLabels[i].line >= 0 && d.storedLabels[i].line <= d.lineCount);
    }
}

void CheckDisplay(int width) {
    const Document& d = document;
    Require(d.displayCapacity == (d.displayCount > 0 ? d.displayCount : 1));
    int32_t previous = -1;
    for (int32_t i = 0; i < d.displayCount; i++) {
        const DisplayLine& e = d.displayLines[i];
        Require(e.line >= 0 && e.line < d.lineCount && e.line >= previous);
        Require(e.startCol >= 0 && e.length >= 0 &&
                e.startCol + e.length <= d.lines[e.line].length);
        if (d.wrapOn) Require(e.length <= width);
        previous = e.line;
    }
    for (int32_t i = 0; i < d.labelCount; i++) {
        int32_t line = FindLabel(d.labels[i].name);
        Require(line >= 0 && line <= d.displayCount);
    }
    for (int32_t i = 0; i < d.displayCount; i++) {
        int32_t first = -1;
        int32_t last = -1;
        int32_t page = FindPage(i, &first, &last);
        Require(page >= 0 && page < d.pageCount && first <= i && i <= last);
    }
    Require(FindLabel("") == -1);
}

std::vector<DisplayLine> Snapshot() {
    return std::vector<DisplayLine>(document.displayLines,
                                    document.displayLines + document.displayCount);
}

bool Same(const std::vector<DisplayLine>& a) {
    if (static_cast<int32_t>(a.size()) != document.displayCount) return false;
    for (size_t i = 0; i < a.size(); i++) {
        const DisplayLine& b = document.displayLines[i];
        if (a[i].line != b.line || a[i].startCol != b.startCol || a[i].length != b.length)
            return false;
    }
    return true;
}

// Everything a load stores, as text.
std::string StoredForm() {
    const Document& d = document;
    std::string out;
    for (int32_t k = 0; k < d.lineCount; k++) {
        const DocLine& line = d.lines[k];
        out.append(line.text, size_t(line.length));
        out += line.centered ? "|c" : "|";
        for (int32_t i = 0; i < line.length; i++)
            out += static_cast<char>(AttrAt(line, i));
        for (int32_t i = 0; i < line.linkCount; i++)
            out += "|" + std::to_string(line.links[i].startCol) + "," +
                   std::to_string(line.links[i].endCol) + "," + line.links[i].label;
        out += "\n";
    }
    for (int32_t i = 0; i < d.labelCount; i++)
        out += std::string(d.storedLabels[i].name) + "@" + std::to_string(d.storedLabels[i].line);
    for (int32_t p = 0; p < d.pageCount; p++)
        out += " " + std::to_string(d.storedPageEnds[p]);
    return out;
}

// A body line standing whole in the source is parsed from there, and one
// with a carriage return from a copy gathered first: the input followed by
// enough plain lines for the first to be taken, loaded with line feeds and
// again with every line feed after a carriage return, must give one
// document.
void CheckReadAgainstGathered(const uint8_t* data, size_t size) {
    std::string padded(reinterpret_cast<const char*>(data), size);
    padded += "\n";
    for (int k = 0; k < 400; k++)
        padded += "plain padding line of sixty bytes or so, for room after it.\n";
    std::string returns;
    for (char c : padded) {
        if (c == '\n') returns += '\r';
        returns += c;
    }
    bool walked = LoadDocumentFromMemory(padded.data(), padded.size(), "fuzz.qvd");
    std::string walkedForm = walked ? StoredForm() : "";
    FreeDocument();
    bool passed = LoadDocumentFromMemory(returns.data(), returns.size(), "fuzz.qvd");
    Require(walked == passed);
    if (passed) Require(StoredForm() == walkedForm);
    FreeDocument();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetErrorDialog(Quiet);
    if (LoadDocumentFromMemory(reinterpret_cast<const char*>(data), size, "fuzz.qvd")) {
        CheckStoredLines();
        Require(document.wrapOn == 0 && document.displayCount == document.lineCount);
        CheckDisplay(DEFAULT_SCREEN_WIDTH);
        int narrow = 1 + static_cast<int>(size % 24);
        for (int width : {DEFAULT_SCREEN_WIDTH, narrow}) {
            Require(ApplyWrap(true, width));
            CheckDisplay(width);
            std::vector<DisplayLine> once = Snapshot();
            Require(ApplyWrap(false, width));
            CheckDisplay(width);
            Require(ApplyWrap(true, width));
            Require(Same(once));
        }
    } else {
        // A failed load leaves nothing behind.
        Require(document.lines == nullptr && document.lineCount == 0 &&
                document.displayLines == nullptr && document.fileName == nullptr);
    }
    FreeDocument();
    CheckReadAgainstGathered(data, size);
    SetErrorDialog(nullptr);
    return 0;
}
