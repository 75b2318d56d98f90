// Code page 437 <-> Unicode: the one table of the project.
// All 256 bytes have a glyph, the control range 0x00-0x1F and 0x7F included
// (0x01 is U+263A, 0x7F is U+2302), so any byte can be shown as a character.
// 0x00 is U+0000 in the table and a blank cell on screen: the UTF-8 output
// functions write it as a space, so no control byte ever leaves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Unicode code point of every CP437 byte.
extern const char32_t kCp437ToUnicode[256];

// The CP437 byte of a code point, or -1 when CP437 has none. Code points
// below 0x80 map to themselves (ASCII and its control codes), so do the
// glyphs of the control range (U+263A is 0x01).
int UnicodeToCp437(char32_t codePoint);

// UTF-8 text to CP437 bytes; characters CP437 lacks, and malformed UTF-8,
// become '?'.
std::string Utf8ToCp437(std::string_view utf8);
// CP437 bytes to UTF-8, every byte as its glyph (0x00 as a space).
std::string Cp437ToUtf8(std::string_view cp437);
// One code point as UTF-8.
std::string CodePointToUtf8(char32_t codePoint);

// The glyph of one byte as NUL-terminated UTF-8 (0x00 as a space).
const char* Cp437GlyphUtf8(uint8_t byte);
// Decodes the UTF-8 sequence at utf8[*pos] and moves *pos past it. Returns
// the code point, or -1 for a malformed or truncated sequence (then *pos
// moves by one byte).
int32_t NextUtf8CodePoint(std::string_view utf8, size_t* pos);
