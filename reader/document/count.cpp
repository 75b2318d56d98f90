// The first pass: counts lines, page ends, label definitions and characters
// so that every table of the document is allocated once at its final size.
// Only the first COUNT_HEAD bytes of a line after the first are looked at;
// a line they do not decide counts as both kinds, so no count falls short.
#include <cstring>

#include "reader/document/loader.h"

namespace quilview::loading {

namespace {

// Compares the normalised form of text with prefix, which is upper case.
bool NormalizedStartsWith(const char* text, int length, const char* prefix) {
    int i = 0;
    for (const char* p = prefix; *p != '\0'; p++) {
        while (i < length && (text[i] == ' ' || text[i] == '\t'))
            i++;
        if (i == length) return false;
        if (UpperChar(text[i++]) != *p) return false;
    }
    return true;
}

bool NormalizedEquals(const char* text, int length, const char* word) {
    if (!NormalizedStartsWith(text, length, word)) return false;
    // Nothing but blanks may follow.
    int seen = 0;
    int wordLength = static_cast<int>(strlen(word));
    for (int i = 0; i < length; i++) {
        if (text[i] == ' ' || text[i] == '\t') continue;
        if (++seen > wordLength) return false;
    }
    return true;
}

// Whether the normalised form may begin with prefix, judged on the first
// `head` bytes of a line of `length`: when those run out before the prefix
// is decided the answer is yes, so that a count built on it never falls
// short.
bool MayStartWith(const char* text, int head, int length, const char* prefix) {
    int i = 0;
    for (const char* p = prefix; *p != '\0'; p++) {
        while (i < head && (text[i] == ' ' || text[i] == '\t'))
            i++;
        if (i == head) return head < length;
        if (UpperChar(text[i++]) != *p) return false;
    }
    return true;
}

}  // namespace

void CountSource(LineSource& s, char* work, SourceCounts* counts) {
    *counts = SourceCounts{};
    Piece piece;
    const char* view = nullptr;
    while (ReadListedLine(s, &piece, &view) ||
           ReadPiece(s, work, &piece, counts->lines == 0 ? SOURCE_PIECE_MAX : COUNT_HEAD, &view)) {
        const char* bytes = view != nullptr ? view : work;
        int length = piece.length;
        int head = length < COUNT_HEAD ? length : COUNT_HEAD;
        if (counts->lines == 0) {
            // The text of a line ends at a NUL, here as in the second pass.
            int text = piece.nul ? static_cast<int>(strnlen(bytes, length)) : length;
            counts->firstIsHypertext = NormalizedEquals(bytes, text, "<HYPERTEXT>");
            head = length;
        }
        counts->lines++;
        int64_t expanded = length + static_cast<int64_t>(piece.tabs) * (TAB_SPACES - 1);
        counts->storage += expanded + 1;
        if (expanded > counts->longest) counts->longest = expanded;
        // Most lines start with neither a blank nor '<', and so with
        // neither mark.
        if (head > 0 && bytes[0] != '<' && bytes[0] != ' ' && bytes[0] != '\t') continue;
        bool pageEnd = MayStartWith(bytes, head, length, "<EOP>");
        counts->pageEnds += pageEnd;
        if (!pageEnd || head < length)
            counts->labels += MayStartWith(bytes, head, length, "<LABEL:");
    }
}

}  // namespace quilview::loading
