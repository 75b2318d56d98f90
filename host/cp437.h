// Code page 437 <-> Unicode: the one table of the project.
// All 256 bytes have a glyph, the control range 0x00-0x1F and 0x7F included
// (0x01 is U+263A, 0x7F is U+2302), so any byte can be shown as a character.
// 0x00 is U+0000 in the table and a blank cell on screen: the UTF-8 output
// functions write it as a space, so no control byte ever leaves them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Unicode code point of every CP437 byte.
inline constexpr char32_t kCp437ToUnicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Lookups that run while compiling as well as at run time.
namespace cp437_internal {

struct ReverseEntry {
    char32_t codePoint;
    uint8_t byte;
};

// Code points that have no byte of their own in the table but are commonly
// typed or written for one: beta for sharp s, mu for micro, ohm for Omega.
inline constexpr ReverseEntry kAliases[] = {
    {0x03B2, 0xE1},
    {0x03BC, 0xE6},
    {0x2126, 0xEA},
};

constexpr size_t kReverseSize = 256 + std::size(kAliases);

constexpr std::array<ReverseEntry, kReverseSize> BuildReverse() {
    std::array<ReverseEntry, kReverseSize> entries{};
    for (int b = 0; b < 256; ++b) {
        entries[b] = {kCp437ToUnicode[b], static_cast<uint8_t>(b)};
    }
    for (size_t i = 0; i < std::size(kAliases); ++i) {
        entries[256 + i] = kAliases[i];
    }
    std::sort(entries.begin(), entries.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
        return a.codePoint < b.codePoint;
    });
    return entries;
}

inline constexpr std::array<ReverseEntry, kReverseSize> kReverse = BuildReverse();

// Decodes one UTF-8 sequence at text[*pos]; advances *pos. Returns -1 for a
// malformed sequence (one byte is skipped).
constexpr int32_t DecodeUtf8(std::string_view text, size_t* pos) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(*pos);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++*pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        ++*pos;
        return -1;
    }
    if (*pos + length > text.size()) {
        ++*pos;
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        uint8_t next = byte(*pos + i);
        if ((next & 0xC0) != 0x80) {
            ++*pos;
            return -1;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++*pos;
        return -1;
    }
    *pos += length;
    return static_cast<int32_t>(cp);
}

}  // namespace cp437_internal

// The CP437 byte of a code point, or -1 when CP437 has none. Code points
// below 0x80 map to themselves (ASCII and its control codes), so do the
// glyphs of the control range (U+263A is 0x01).
constexpr int UnicodeToCp437(char32_t codePoint) {
    // ASCII, its control codes included, is the same in both.
    if (codePoint < 0x80) {
        return static_cast<int>(codePoint);
    }
    auto it =
        std::lower_bound(cp437_internal::kReverse.begin(), cp437_internal::kReverse.end(),
                         codePoint, [](const cp437_internal::ReverseEntry& entry, char32_t cp) {
                             return entry.codePoint < cp;
                         });
    if (it == cp437_internal::kReverse.end() || it->codePoint != codePoint) {
        return -1;
    }
    return it->byte;
}

// Decodes the UTF-8 sequence at utf8[*pos] and moves *pos past it. Returns
// the code point, or -1 for a malformed or truncated sequence (then *pos
// moves by one byte).
constexpr int32_t NextUtf8CodePoint(std::string_view utf8, size_t* pos) {
    return cp437_internal::DecodeUtf8(utf8, pos);
}

// UTF-8 text to CP437 bytes; characters CP437 lacks, and malformed UTF-8,
// become '?'.
std::string Utf8ToCp437(std::string_view utf8);
// CP437 bytes to UTF-8, every byte as its glyph (0x00 as a space).
std::string Cp437ToUtf8(std::string_view cp437);
// One code point as UTF-8.
std::string CodePointToUtf8(char32_t codePoint);

// The glyph of one byte as NUL-terminated UTF-8 (0x00 as a space).
const char* Cp437GlyphUtf8(uint8_t byte);

// ---- Literals converted while compiling ------------------------------------
//
// "Tiedostot purettu!"_cp437 is the CP437 bytes of a UTF-8 literal, made by
// the compiler and kept in static storage. A character CP437 lacks, or
// malformed UTF-8, stops the build instead of printing '?'.

template <size_t N>
struct Utf8Literal {
    char text[N];
    constexpr Utf8Literal(const char (&source)[N]) { std::copy(source, source + N, text); }
    constexpr std::string_view View() const { return {text, N - 1}; }
};

namespace cp437_internal {

// Not constexpr and never defined: a conversion that reaches it is not a
// constant expression, which the compiler reports at the literal.
void CharacterNotInCodePage437();

constexpr size_t CountCodePoints(std::string_view utf8) {
    size_t count = 0;
    for (size_t pos = 0; pos < utf8.size(); ++count) {
        int32_t cp = NextUtf8CodePoint(utf8, &pos);
        if (cp < 0 || UnicodeToCp437(static_cast<char32_t>(cp)) < 0) CharacterNotInCodePage437();
    }
    return count;
}

template <Utf8Literal source>
struct Cp437Literal {
    static constexpr size_t size = CountCodePoints(source.View());
    static constexpr std::array<char, size + 1> bytes = [] {
        std::array<char, size + 1> out{};
        std::string_view utf8 = source.View();
        size_t pos = 0;
        for (size_t i = 0; i < size; ++i) {
            int32_t cp = NextUtf8CodePoint(utf8, &pos);
            out[i] = static_cast<char>(UnicodeToCp437(static_cast<char32_t>(cp)));
        }
        return out;
    }();
};

}  // namespace cp437_internal

// In a namespace of its own, so that each program takes the literal alone
// with `using namespace host::literals`.
inline namespace literals {
template <Utf8Literal source>
constexpr std::string_view operator""_cp437() {
    return {cp437_internal::Cp437Literal<source>::bytes.data(),
            cp437_internal::Cp437Literal<source>::size};
}

}  // namespace literals

// The small letter of a CP437 capital, every other byte as itself: A-Z, and
// the Latin-1 capitals the table holds whose small letter it holds too
// (Ä Å Ç É Æ Ö Ü Ñ); what case-blind search folds by.
constexpr uint8_t Cp437Lower(uint8_t byte) {
    if (byte >= 'A' && byte <= 'Z') return static_cast<uint8_t>(byte + ('a' - 'A'));
    char32_t cp = kCp437ToUnicode[byte];
    // Latin-1 puts each small letter 0x20 above its capital; 0xD7 is the
    // multiplication sign.
    if (cp < 0xC0 || cp > 0xDE || cp == 0xD7) return byte;
    int small = UnicodeToCp437(cp + 0x20);
    return small < 0 ? byte : static_cast<uint8_t>(small);
}

}  // namespace host
