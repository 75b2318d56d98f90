// Outside text made safe to print. See text.h.
#include "host/text.h"

namespace host {

// Walks the text once, choosing by lead byte: a complete multi-byte sequence is copied or replaced
// as a unit, and a byte that starts none is judged alone.
std::string PrintableText(const std::string& text, bool keepLineBreaks) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut short there
    // fails the check below.
    auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    auto continuation = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = byte(i);
        size_t length = 0;  // of a whole UTF-8 sequence starting here
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
        }
        for (size_t k = 1; k < length; ++k) {
            if (!continuation(i + k)) length = 0;
        }
        if (c == '\n' && keepLineBreaks) {
            out += '\n';
        } else if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c < 0x80) {
            out += char(c);
        } else if (length > 0) {
            // U+0080-U+009F are the C1 controls as UTF-8.
            if (c == 0xC2 && byte(i + 1) <= 0x9F) {
                out += '?';
            } else {
                out.append(text, i, length);
            }
            // The loop's ++i adds the last step: C2 85 becomes one '?' with both bytes consumed.
            i += length - 1;
        } else {
            // A stray 0x9B becomes '?', while a lone 0xC3 passes unchanged.
            out += c <= 0x9F ? '?' : char(c);
        }
    }
    return out;
}

}  // namespace host
