// Code page 437 <-> Unicode.
//
// The table is the IBM PC's character set as the VGA draws it: 0x01-0x1F and
// 0x7F are the graphic glyphs (smileys, card suits, arrows, house), not
// control characters; 0x00 is a blank cell. The table and the lookups are
// in the header, so that literals can be converted while compiling.
#include "host/cp437.h"

#include <array>

namespace host {

std::string Utf8ToCp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        int32_t cp = NextUtf8CodePoint(utf8, &pos);
        int b = cp < 0 ? -1 : UnicodeToCp437(static_cast<char32_t>(cp));
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

std::string CodePointToUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

const char* Cp437GlyphUtf8(uint8_t byte) {
    // Each glyph takes at most 3 bytes of UTF-8 and a terminating NUL.
    static const auto kGlyphs = [] {
        std::array<std::array<char, 4>, 256> glyphs{};
        for (int b = 0; b < 256; ++b) {
            std::string s = CodePointToUtf8(b == 0 ? U' ' : kCp437ToUnicode[b]);
            std::copy(s.begin(), s.end(), glyphs[b].begin());
        }
        return glyphs;
    }();
    return kGlyphs[byte].data();
}

std::string Cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size() * 2);
    for (char c : cp437) {
        out += Cp437GlyphUtf8(static_cast<uint8_t>(c));
    }
    return out;
}

}  // namespace host
