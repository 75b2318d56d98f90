// String helpers of the parser and the error hook.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "reader/document/document.h"

namespace quilview {

namespace {

void (*errorDialog)(const char* message) = nullptr;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Returns -1 for anything but a hex digit, so callers must test the sign before using the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Works in place: the write position never passes the read position, so no unread character is
// overwritten.
void StripBlanks(char* text) {
    char* out = text;
    for (const char* in = text; *in != '\0'; in++) {
        if (!IsBlank(*in)) *out++ = *in;
    }
    *out = '\0';
}

// Each tab becomes TAB_SPACES blanks whatever its column; there are no tab stops. bufferSize
// counts the whole buffer, terminator included.
void ExpandTabs(char* text, size_t bufferSize) {
    if (bufferSize == 0) return;
    size_t length = strlen(text);
    size_t tabs = 0;
    for (size_t i = 0; i < length; i++)
        tabs += text[i] == '\t';
    if (tabs == 0) return;
    // Expand from the right so that no character is overwritten before it is
    // moved; characters that would land beyond the buffer are dropped.
    size_t expanded = length + tabs * (TAB_SPACES - 1);
    // The last byte is kept for the terminator, so text goes only into indexes below this.
    size_t limit = bufferSize - 1;
    size_t out = expanded;
    for (size_t in = length; in-- > 0;) {
        if (text[in] == '\t') {
            for (int k = 0; k < TAB_SPACES; k++) {
                out--;
                if (out < limit) text[out] = ' ';
            }
        } else {
            out--;
            if (out < limit) text[out] = text[in];
        }
    }
    text[expanded < limit ? expanded : limit] = '\0';
}

// An empty prefix matches nothing, unlike a bare strncmp of length 0.
bool StartsWith(const char* text, const char* prefix) {
    size_t prefixLength = strlen(prefix);
    return prefixLength > 0 && strncmp(text, prefix, prefixLength) == 0;
}

int CountChar(const char* text, char c) {
    int count = 0;
    for (; *text != '\0'; text++)
        count += *text == c;
    return count;
}

void DeleteChars(char* text, int position, int count) {
    int length = static_cast<int>(strlen(text));
    if (length == 0 || position < 0 || position >= length || count <= 0) return;
    if (count > length - position) count = length - position;
    // The extra 1 moves the terminator too. For "abcdef", position 4 and count 5, count is cut to
    // 2 and one byte moves, leaving "abcd".
    memmove(text + position, text + position + count, length - position - count + 1);
}

// Background is the high digit: '1' and 'F' give 1 * 16 + 15 = 31. If either is no hex digit the
// result is -1, which no valid pair yields.
int ParseAttrPair(char background, char foreground) {
    int high = HexValue(background);
    int low = HexValue(foreground);
    if (high < 0 || low < 0) return -1;
    return high * 16 + low;
}

void UpperCase(char* text) {
    for (; *text != '\0'; text++)
        *text = UpperChar(*text);
}

int NormalizeLine(char* text) {
    // StripBlanks and UpperCase in one pass.
    char* out = text;
    for (const char* in = text; *in != '\0'; in++) {
        if (!IsBlank(*in)) *out++ = UpperChar(*in);
    }
    *out = '\0';
    // The length after blanks are dropped, so a line of blanks alone gives 0.
    return static_cast<int>(out - text);
}

void SetErrorDialog(void (*dialog)(const char* message)) {
    errorDialog = dialog;
}

void ReportError(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters and still terminated.
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (errorDialog != nullptr) {
        // The message lives on this stack frame, so a dialog that keeps it must copy it.
        errorDialog(message);
    } else {
        fprintf(stderr, "%s\n", message);
    }
}

namespace {
void (*largeBlockAdvice)(void* block, size_t bytes) = nullptr;
}  // namespace

void SetLargeBlockAdvice(void (*advise)(void* block, size_t bytes)) {
    largeBlockAdvice = advise;
}

// Does nothing until SetLargeBlockAdvice has installed a function, so blocks allocated earlier get
// no advice.
void AdviseLargeBlock(void* block, size_t bytes) {
    if (largeBlockAdvice != nullptr) largeBlockAdvice(block, bytes);
}

}  // namespace quilview
