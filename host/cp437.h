// Code page 437 <-> Unicode: the one table of the project.
// All 256 bytes have a glyph, the control range 0x00-0x1F and 0x7F included
// (0x01 is U+263A, 0x7F is U+2302), so any byte can be shown as a character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Unicode code point of every CP437 byte.
extern const char32_t kCp437ToUnicode[256];

// The CP437 byte of a code point, or -1 when CP437 has none.
int UnicodeToCp437(char32_t codePoint);

// UTF-8 text to CP437 bytes; characters CP437 lacks become '?'.
std::string Utf8ToCp437(std::string_view utf8);
// CP437 bytes to UTF-8, every byte as its glyph.
std::string Cp437ToUtf8(std::string_view cp437);
// One code point as UTF-8.
std::string CodePointToUtf8(char32_t codePoint);
