/*
 * Gives the document tests their fixture and turns the global document into strings and vectors
 * that one comparison can check. The fixture's loads go through the real loader and fill that
 * document, while the messages land in a recorder shared by the whole file. The view functions
 * take no document of their own, so they show whatever the latest load or wrap left, and a line
 * index must be below its line count.
 */
#include "tests/reader/document/document_support.h"

#include <cstdio>
#include <optional>

#include "tests/support/loader_errors.h"
#include "tests/support/qvd_header.h"

using namespace quilview;

namespace {

// Made afresh by each test, so each starts with none.
std::optional<LoaderErrors> loaderErrors;

}  // namespace

void DocumentTest::SetUp() {
    loaderErrors.emplace();
}

// The document is freed while the recorder still exists, and the recorder goes last.
void DocumentTest::TearDown() {
    FreeDocument();
    loaderErrors.reset();
}

// Clearing first means errors() holds the messages of the latest load alone. The recorder must
// exist, so this works only between SetUp and TearDown.
bool DocumentTest::Load(const std::string& bytes) {
    loaderErrors->messages.clear();
    return LoadDocumentFromMemory(bytes.data(), bytes.size(), "test.qvd");
}

bool DocumentTest::LoadPath(const char* path) {
    loaderErrors->messages.clear();
    return LoadDocument(path);
}

const std::vector<std::string>& DocumentTest::errors() const {
    return loaderErrors->messages;
}

std::string Header(int line, const std::string& replacement) {
    std::vector<std::string> lines = QvdHeaderLines();
    std::string out;
    for (int i = 0; i < 12; i++) {
        // `line` counts from 1, so the default 0 matches no line and leaves all twelve as they
        // are. An empty replacement gives a blank line, not a missing one.
        out += (i + 1 == line) ? replacement : lines[i];
        out += "\n";
    }
    return out;
}

std::string Qvd(const std::vector<std::string>& body) {
    std::string out = Header();
    for (const std::string& l : body)
        out += l + "\n";
    return out;
}

// Reads up to the first NUL, not by the line's stored length.
std::string LineText(int k) {
    return std::string(document.lines[k].text);
}

std::string LineAttrs(int k) {
    std::string out;
    const DocLine& line = document.lines[k];
    for (int i = 0; i < line.length; i++) {
        // Room for two digits and the NUL: 0x07 becomes "07".
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", AttrAt(line, i));
        if (!out.empty()) out += " ";
        out += hex;
    }
    return out;
}

std::string LineLinks(int k) {
    std::string out;
    const DocLine& line = document.lines[k];
    for (int i = 0; i < line.linkCount; i++) {
        out += "(" + std::to_string(line.links[i].startCol) + "," +
               std::to_string(line.links[i].endCol) + "," + line.links[i].label + ")";
    }
    return out;
}

std::string DisplayPieces() {
    std::string out;
    for (int d = 0; d < document.displayCount; d++) {
        const DisplayLine& e = document.displayLines[d];
        if (!out.empty()) out += " ";
        out += std::to_string(e.line) + ":(" + std::to_string(e.startCol) + "," +
               std::to_string(e.length) + ")";
    }
    return out;
}

std::string Join(const std::vector<int32_t>& values) {
    std::string out;
    for (int32_t v : values)
        out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

// With no document the null table and a count of 0 give an empty vector.
std::vector<int32_t> PageEnds() {
    return std::vector<int32_t>(document.pageEnds, document.pageEnds + document.pageCount);
}

std::vector<int32_t> StoredPageEnds() {
    return std::vector<int32_t>(document.storedPageEnds,
                                document.storedPageEnds + document.pageCount);
}

void ExpectEmptyDocument() {
    EXPECT_EQ(document.lines, nullptr);
    EXPECT_EQ(document.lineCount, 0);
    EXPECT_EQ(document.displayLines, nullptr);
    EXPECT_EQ(document.pageEnds, nullptr);
    EXPECT_EQ(document.storedLabels, nullptr);
    EXPECT_EQ(document.fileName, nullptr);
    EXPECT_EQ(document.header.defaultAttr, 0x07);
    EXPECT_EQ(document.header.linkBorderLeft, '[');
    EXPECT_EQ(document.header.homeLabel[0], '\0');
}
