// UTF-8 sources: telling them from code page 437 and decoding them to it.
//
// A source is taken for UTF-8 when every byte before the end mark (0x1A)
// forms valid UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF) and at least one sequence is longer than a byte; pure ASCII
// reads the same either way. Decoding maps every character through the one
// CP437 table, '?' for those it lacks (and for malformed bytes when UTF-8 is
// forced).
#include <cstring>
#include <string_view>

#include "host/cp437.h"
#include "reader/document/loader.h"

namespace quilview {

namespace {

SourceEncoding sourceEncoding = ENCODING_AUTO;

const unsigned char END_MARK = 0x1A;

}  // namespace

void SetSourceEncoding(SourceEncoding encoding) {
    sourceEncoding = encoding;
}

namespace loading {

size_t SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

SourceEncoding CurrentSourceEncoding() {
    return sourceEncoding;
}

size_t SourceEnd(const unsigned char* p, size_t n) {
    const void* mark = std::memchr(p, END_MARK, n);
    return mark == nullptr ? n : size_t(static_cast<const unsigned char*>(mark) - p);
}

bool ScanUtf8(const unsigned char* p, size_t n, bool last, size_t* used, bool* multibyte) {
    const uint64_t HIGH = 0x8080808080808080ULL;
    size_t i = 0;
    std::string_view text(reinterpret_cast<const char*>(p), n);
    while (i < n) {
        // Thirty-two ASCII bytes at a time, then eight.
        uint64_t w[4];
        if (i + 32 <= n) {
            std::memcpy(w, p + i, 32);
            if (((w[0] | w[1] | w[2] | w[3]) & HIGH) == 0) {
                i += 32;
                continue;
            }
        }
        if (i + 8 <= n && (std::memcpy(w, p + i, 8), (w[0] & HIGH) == 0)) {
            i += 8;
            continue;
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        if (!last && i + SequenceLength(p[i]) > n) break;  // cut by the chunk's end
        if (host::NextUtf8CodePoint(text, &i) < 0) return false;
        *multibyte = true;
    }
    *used = i;
    return true;
}

size_t DecodeUtf8InPlace(char* data, size_t size) {
    std::string_view text(data, size);
    size_t in = 0, out = 0;
    while (in < size) {
        unsigned char c = static_cast<unsigned char>(data[in]);
        if (c < 0x80) {
            data[out++] = data[in++];
            continue;
        }
        int32_t cp = host::NextUtf8CodePoint(text, &in);
        int byte = cp < 0 ? -1 : host::UnicodeToCp437(static_cast<char32_t>(cp));
        data[out++] = byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

}  // namespace loading

}  // namespace quilview
