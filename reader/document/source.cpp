// Reading sources in pieces: a file, a block of memory or the manual's
// table as one byte stream, cut at line feeds and after SOURCE_PIECE_MAX
// bytes, carriage returns dropped, 0x1A ending the source.
#include <bit>
#include <cstdio>
#include <cstring>

#include "reader/document/loader.h"

#if defined(TAVX_SCAN_AVX2)
#include <immintrin.h>
#elif defined(TAVX_SCAN_SSE2)
#include <emmintrin.h>
#endif

namespace quilview::loading {

namespace {

const unsigned char LINE_FEED = '\n';

// Judges the next chunk of a file for UTF-8, going on from the sequence
// the last one cut.
bool Refill(LineSource& s);

void JudgeChunk(LineSource& s, const unsigned char* p, size_t n) {
    if (s.utf8Judged) return;
    size_t end = SourceEnd(p, n);
    bool last = end < n;
    s.utf8Judged = last;
    n = end;
    size_t used = 0;
    if (s.utf8Carried > 0) {
        // The cut sequence with the bytes that complete it. A bad byte cut
        // off at the chunk's end may be counted a little differently than
        // within a chunk; the judgement is by proportion.
        unsigned char sequence[8];
        size_t have = static_cast<size_t>(s.utf8Carried);
        memcpy(sequence, s.utf8Carry, have);
        size_t need = SequenceLength(sequence[0]);
        size_t take = need - have < n ? need - have : n;
        memcpy(sequence + have, p, take);
        if (have + take < need && !last) {
            memcpy(s.utf8Carry + have, p, take);
            s.utf8Carried = static_cast<int>(have + take);
            return;
        }
        ScanUtf8(sequence, have + take, true, &used, &s.utf8Counts);
        p += take;
        n -= take;
        s.utf8Carried = 0;
    }
    ScanUtf8(p, n, last, &used, &s.utf8Counts);
    s.utf8Carried = static_cast<int>(n - used);
    memcpy(s.utf8Carry, p + used, n - used);
    if (s.utf8Sized) {
        s.utf8Unjudged -= static_cast<int64_t>(used);
        if (Utf8Hopeless(s.utf8Counts, s.utf8Unjudged)) s.utf8Judged = true;  // CP437 for sure
    }
}

// The bytes of the file after its first chunk, for the judge to give up
// early on a CP437 file; unknown (never given up early) when it cannot seek.
void SizeForJudge(LineSource& s, size_t chunk) {
    s.utf8Sized = true;
    s.utf8Unjudged = INT64_MAX / 4;  // until known: never given up
    long here = ftell(s.file);
    if (here < 0 || fseek(s.file, 0, SEEK_END) != 0) return;
    long end = ftell(s.file);
    if (fseek(s.file, here, SEEK_SET) != 0 || end < here) {
        s.failed = true;  // the reading cannot go on where it was
        return;
    }
    s.utf8Unjudged = static_cast<int64_t>(end - here) + static_cast<int64_t>(chunk);
}

// At the start of a source, in any encoding: a byte-order mark is passed
// over, so that "<HYPERTEXT>" after it is still the first line.
void PassByteOrderMark(LineSource& s) {
    s.byteOrderMarkPassed = true;
    if (s.pos >= s.size && !Refill(s)) return;
    if (s.pos == 0 && StartsWithByteOrderMark(s.data, s.size)) {
        s.pos = sizeof BYTE_ORDER_MARK;
        s.utf8Counts.byteOrderMark = true;
    }
}

bool Refill(LineSource& s) {
    s.pos = 0;
    s.size = 0;
    s.maskStart = s.maskEnd = 0;
    if (s.ended) return false;
    if (s.file != nullptr) {
        size_t got = fread(s.buffer, 1, READ_CHUNK, s.file);
        if (got == 0) {
            if (ferror(s.file)) s.failed = true;
            s.ended = true;
            return false;
        }
        s.data = s.buffer;
        s.size = got;
        if (s.judgeUtf8 && !s.utf8Sized && !s.utf8Judged) SizeForJudge(s, got);
        if (s.judgeUtf8) JudgeChunk(s, s.buffer, got);
        return true;
    }
    if (s.table != nullptr) {
        if (s.tableLineEnd) {
            s.tableLineEnd = false;
            s.data = &LINE_FEED;
            s.size = 1;
            return true;
        }
        if (s.tableIndex >= s.tableCount) {
            s.ended = true;
            return false;
        }
        const char* line = s.table[s.tableIndex++];
        s.data = reinterpret_cast<const unsigned char*>(line);
        s.size = strlen(line);
        s.tableLineEnd = true;
        return true;
    }
    s.ended = true;  // memory is one chunk, handed out by Rewind
    return false;
}

}  // namespace

bool JudgedUtf8(LineSource& s) {
    if (!s.judgeUtf8 || s.failed) return false;
    if (s.utf8Carried > 0 && !s.utf8Judged) {
        // The file ended inside a sequence.
        size_t used = 0;
        const size_t carried = static_cast<size_t>(s.utf8Carried);
        ScanUtf8(s.utf8Carry, carried, true, &used, &s.utf8Counts);
        s.utf8Carried = 0;
    }
    return Utf8Majority(s.utf8Counts);
}

bool Rewind(LineSource& s) {
    s.byteOrderMarkPassed = false;
    s.maskStart = s.maskEnd = 0;
    s.ended = false;
    s.failed = false;
    s.tableIndex = 0;
    s.tableLineEnd = false;
    s.data = s.memory;
    s.size = s.memorySize;
    s.pos = 0;
    if (s.file != nullptr) {
        s.size = 0;
        if (fseek(s.file, 0, SEEK_SET) != 0) return false;
        clearerr(s.file);
    }
    return true;
}

void MaskControlsPortable(const unsigned char* p, size_t n, uint64_t* mask) {
    // A bit at a time, so right on either byte order.
    for (size_t w = 0; w * 64 < n; w++) {
        size_t end = n - w * 64 < 64 ? n - w * 64 : 64;
        uint64_t bits = 0;
        for (size_t k = 0; k < end; k++)
            bits |= uint64_t(p[w * 64 + k] < 0x20) << k;
        mask[w] = bits;
    }
}

#if defined(TAVX_SCAN_SSE2)
void MaskControlsSse2(const unsigned char* p, size_t n, uint64_t* mask) {
    // A byte is below 0x20 when min(byte, 0x1F) == byte; sixteen at a time.
    const __m128i limit = _mm_set1_epi8(0x1F);
    size_t w = 0;
    for (; w * 64 + 64 <= n; w++) {
        uint64_t bits = 0;
        for (int k = 0; k < 4; k++) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + w * 64 + k * 16));
            unsigned m = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, limit), bytes)));
            bits |= uint64_t(m) << (k * 16);
        }
        mask[w] = bits;
    }
    MaskControlsPortable(p + w * 64, n - w * 64, mask + w);
}
#endif

#if defined(TAVX_SCAN_AVX2)
bool Avx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// Compiled for AVX2 alone; called only where the processor has it.
__attribute__((target("avx2"))) void MaskControlsAvx2(const unsigned char* p, size_t n,
                                                      uint64_t* mask) {
    // Thirty-two at a time, by the same test as the SSE2 mask.
    const __m256i limit = _mm256_set1_epi8(0x1F);
    size_t w = 0;
    for (; w * 64 + 64 <= n; w++) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + w * 64));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + w * 64 + 32));
        uint32_t ma = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(a, limit), a)));
        uint32_t mb = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(b, limit), b)));
        mask[w] = uint64_t(ma) | uint64_t(mb) << 32;
    }
    MaskControlsPortable(p + w * 64, n - w * 64, mask + w);
}
#endif

void MaskControls(const unsigned char* p, size_t n, uint64_t* mask) {
#if defined(TAVX_SCAN_AVX2)
    if (Avx2Available()) {
        MaskControlsAvx2(p, n, mask);
        return;
    }
#endif
#if defined(TAVX_SCAN_SSE2)
    MaskControlsSse2(p, n, mask);
#else
    MaskControlsPortable(p, n, mask);
#endif
}

// The first CONTROLS_TAKEN of each mask word are taken whatever it holds
// (what is taken past its last is written over next), so that how many it
// holds decides no branch unless it holds more.
TAVX_LEVEL_CLONES void ListControls(LineSource& s) {
    const size_t n = s.maskEnd - s.maskStart;
    size_t count = 0;
    for (size_t w = 0; w * 64 < n; w++) {
        uint64_t bits = s.mask[w];
        for (size_t i = 0; i < CONTROLS_TAKEN; i++) {
            s.controls[count] = static_cast<uint16_t>(w * 64 + std::countr_zero(bits));
            count += bits != 0;
            bits &= bits - 1;
        }
        for (; bits != 0; bits &= bits - 1)
            s.controls[count++] = static_cast<uint16_t>(w * 64 + std::countr_zero(bits));
    }
    s.controlCount = count;
    s.controlNext = 0;
    s.listed = true;
}

namespace {

// The first control byte of the chunk in [s.pos, s.pos + span), relative
// to s.pos, or span; from the chunk's mask, made a window at a time.
size_t NextControl(LineSource& s, size_t span) {
    size_t from = s.pos;
    const size_t limit = s.pos + span;
    while (from < limit) {
        if (from < s.maskStart || from >= s.maskEnd) {
            s.maskStart = from & ~size_t(63);
            size_t n = s.size - s.maskStart < READ_CHUNK ? s.size - s.maskStart : READ_CHUNK;
            MaskControls(s.data + s.maskStart, n, s.mask);
            s.maskEnd = s.maskStart + n;
            s.listed = false;  // listed when a line is first taken from the list
        }
        size_t at = from - s.maskStart;
        uint64_t word = s.mask[at >> 6] >> (at & 63);
        if (word != 0) {
            size_t found = from + std::countr_zero(word);
            return (found < limit ? found : limit) - s.pos;
        }
        from = (from | 63) + 1;
    }
    return span;
}

}  // namespace

bool ReadPiece(LineSource& s, char* out, Piece* piece, int keep, const char** view) {
    *piece = Piece{};
    if (view != nullptr) *view = nullptr;
    if (!s.byteOrderMarkPassed) PassByteOrderMark(s);
    int n = 0;
    bool any = false;
    for (;;) {
        if (s.pos >= s.size && !Refill(s)) break;
        const unsigned char* p = s.data + s.pos;
        size_t avail = s.size - s.pos;
        size_t room = static_cast<size_t>(SOURCE_PIECE_MAX - n);
        size_t span = avail < room ? avail : room;
        size_t plain = NextControl(s, span);
        if (view != nullptr && n == 0 && plain < span && p[plain] == '\n') {
            // The whole piece, as it stands in the chunk.
            *view = reinterpret_cast<const char*>(p);
        } else if (n < keep) {
            memcpy(out + n, p, plain < static_cast<size_t>(keep - n) ? plain : keep - n);
        }
        n += static_cast<int>(plain);
        s.pos += plain;
        any = any || plain > 0;
        if (plain == span) {
            if (n == SOURCE_PIECE_MAX) break;
            continue;  // on to the next chunk
        }
        unsigned char c = p[plain];
        s.pos++;
        // Dropped wherever it stands: a carriage return alone starts no line.
        if (c == '\r') continue;
        any = true;
        if (c == '\n') break;
        if (c == 0x1A) {
            any = n > 0;
            s.ended = true;
            s.pos = s.size;
            break;
        }
        if (n < keep) out[n] = static_cast<char>(c);
        n++;
        if (c == '\t') piece->tabs++;
        if (c == '\0') piece->nul = true;
        if (n == SOURCE_PIECE_MAX) break;
    }
    piece->length = n;
    return any;
}

}  // namespace quilview::loading
