// UTF-8 sources: telling them from code page 437 and decoding them to it.
//
// A source is taken for UTF-8 when it starts with the byte-order mark, or
// when, before the end mark (0x1A), its valid multi-byte sequences (no
// overlong forms, surrogates or code points past U+10FFFF) are at least
// UTF8_MAJORITY times as many as the bytes that fit no sequence: one stray
// Latin-1 byte does not turn a UTF-8 document into mojibake, while CP437
// line drawing ("──│" is C4 C4 B3: one bad byte, then a sequence) stays
// CP437. Pure ASCII reads the same either way. Decoding maps every
// character through the one CP437 table, '?' for those it lacks and for
// each byte that fits no sequence; the byte-order mark is dropped.
#include <bit>
#include <cstring>
#include <string_view>

#include "host/cp437.h"
#include "reader/document/loader.h"

namespace quilview {

namespace {

SourceEncoding sourceEncoding = ENCODING_AUTO;
int64_t badBytes = 0;  // of the last decoding

const unsigned char END_MARK = 0x1A;
// Valid multi-byte sequences needed per byte that fits none.
const int64_t UTF8_MAJORITY = 10;

}  // namespace

void SetSourceEncoding(SourceEncoding encoding) {
    sourceEncoding = encoding;
}

int64_t Utf8BadBytes() {
    return badBytes;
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

bool StartsWithByteOrderMark(const unsigned char* p, size_t n) {
    return n >= sizeof BYTE_ORDER_MARK &&
           std::memcmp(p, BYTE_ORDER_MARK, sizeof BYTE_ORDER_MARK) == 0;
}

bool Utf8Majority(const Utf8Counts& counts) {
    return counts.byteOrderMark ||
           (counts.sequences > 0 && counts.sequences >= UTF8_MAJORITY * counts.badBytes);
}

bool Utf8Hopeless(const Utf8Counts& counts, int64_t unjudged) {
    return !counts.byteOrderMark &&
           counts.sequences + unjudged / 2 < UTF8_MAJORITY * counts.badBytes;
}

void ScanUtf8(const unsigned char* p, size_t n, bool last, size_t* used, Utf8Counts* counts) {
    const uint64_t HIGH = 0x8080808080808080ULL;
    size_t i = 0;
    std::string_view text(reinterpret_cast<const char*>(p), n);
    while (i < n) {
        // Thirty-two ASCII bytes at a time, then eight; in a word with a
        // byte beyond ASCII the ASCII bytes before it are passed at once.
        uint64_t w[4];
        if (i + 32 <= n) {
            std::memcpy(w, p + i, 32);
            if (((w[0] | w[1] | w[2] | w[3]) & HIGH) == 0) {
                i += 32;
                continue;
            }
        }
        if (i + 8 <= n) {
            // Eight bytes at a time up to the next lead byte (11xxxxxx). A
            // continuation byte (10xxxxxx) met here belongs to no sequence:
            // the decoder takes a sequence's continuation bytes with it.
            std::memcpy(w, p + i, 8);
            uint64_t high = w[0] & HIGH;
            if (high == 0) {
                i += 8;
                continue;
            }
            uint64_t lead = high & (w[0] << 1);
            uint64_t continuation = high & ~(w[0] << 1);
            if (lead == 0) {
                counts->badBytes += std::popcount(continuation);
                i += 8;
                continue;
            }
            bool little = std::endian::native == std::endian::little;
            int first = (little ? std::countr_zero(lead) : std::countl_zero(lead)) / 8;
            uint64_t before = first == 0 ? 0
                              : little   ? continuation & ((uint64_t(1) << (first * 8)) - 1)
                                         : continuation & ~(~uint64_t(0) >> (first * 8));
            counts->badBytes += std::popcount(before);
            i += size_t(first);
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // A byte no sequence starts with, or a lead without a continuation
        // byte after it, is bad whatever follows (CP437 text is mostly
        // these); the rest is left to the decoder.
        if (p[i] < 0xC2 || p[i] > 0xF4 || (i + 1 < n && (p[i + 1] & 0xC0) != 0x80)) {
            ++counts->badBytes;
            ++i;
            continue;
        }
        if (!last && i + SequenceLength(p[i]) > n) break;  // cut by the chunk's end
        if (host::NextUtf8CodePoint(text, &i) < 0)
            ++counts->badBytes;  // it moved on by that one byte
        else
            ++counts->sequences;
    }
    *used = i;
}

bool MostlyUtf8(const unsigned char* p, size_t n) {
    Utf8Counts counts;
    counts.byteOrderMark = StartsWithByteOrderMark(p, n);
    const size_t end = SourceEnd(p, n);
    const size_t BLOCK = 1 << 16;
    // A block at a time, so that a CP437 text is given up on early.
    for (size_t at = 0; at < end;) {
        size_t used = 0;
        size_t block = end - at < BLOCK ? end - at : BLOCK;
        ScanUtf8(p + at, block, at + block == end, &used, &counts);
        at += used > 0 ? used : block;
        if (Utf8Hopeless(counts, int64_t(end - at))) return false;
    }
    return Utf8Majority(counts);
}

size_t DecodeUtf8InPlace(char* data, size_t size) {
    std::string_view text(data, size);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    size_t in = StartsWithByteOrderMark(bytes, size) ? sizeof BYTE_ORDER_MARK : 0;
    size_t out = 0;
    const size_t end = SourceEnd(bytes, size);  // the loader stops at the end mark
    badBytes = 0;
    while (in < size) {
        unsigned char c = static_cast<unsigned char>(data[in]);
        if (c < 0x80) {
            data[out++] = data[in++];
            continue;
        }
        size_t at = in;
        int32_t cp = host::NextUtf8CodePoint(text, &in);
        if (cp < 0 && at < end) ++badBytes;
        int byte = cp < 0 ? -1 : host::UnicodeToCp437(static_cast<char32_t>(cp));
        data[out++] = byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

}  // namespace loading

}  // namespace quilview
