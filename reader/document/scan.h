// The one rule for the reader's vector scans, and their one word load.
// SSE2 is used where the build targets it and TAVX_PORTABLE_SCAN is not
// defined (the portable test binaries build every scan without it), AVX2
// beside it where the processor has it at run time. The portable scans
// read words little end first whatever the byte order, so that bit or byte
// k of a result is always column k.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(TAVX_PORTABLE_SCAN)
#define TAVX_SCAN_SSE2 1
#endif
#if defined(TAVX_SCAN_SSE2) && defined(__x86_64__) && defined(__GNUC__)
#define TAVX_SCAN_AVX2 1
#endif

// A function marked TAVX_LEVEL_CLONES is compiled twice where the C library
// resolves indirect functions (glibc): for the x86-64-v3 level (POPCNT,
// BMI1/2, AVX2) and for the build's own target, the one run chosen once
// when the program starts. The baseline x86-64 has no bit-count
// instruction, so there std::popcount is a library call. A helper such a
// function calls is inlined into its copies only when marked always_inline:
// the compiler does not inline across differing targets otherwise.
// ThreadSanitizer instruments the resolver that picks a copy, and the
// resolver runs while the program is relocated, before the sanitizer's
// runtime is ready: those builds keep the one baseline copy.
#if defined(__SANITIZE_THREAD__)
#define TAVX_THREAD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVX_THREAD_SANITIZED 1
#endif
#endif
#if defined(TAVX_SCAN_AVX2) && defined(__GLIBC__) && !defined(TAVX_THREAD_SANITIZED)
#define TAVX_LEVEL_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define TAVX_LEVEL_CLONES
#endif

namespace quilview {

// Eight bytes from p as a word whose lowest byte is p[0].
inline uint64_t LittleWord(const void* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native != std::endian::little) x = __builtin_bswap64(x);
    return x;
}

}  // namespace quilview
