// Console fonts: PSF files of the console-data package, read at run time.
//
// PSF1: magic 36 04, mode byte (bit 0: 512 glyphs, bit 1: Unicode table),
// glyph height; glyphs of one byte per row follow, then, with a table, per
// glyph a list of UCS-2 little-endian code points ended by FFFF (FFFE starts
// a combining sequence). PSF2: magic 72 B5 4A 86, eight 32-bit little-endian
// fields (version, header size, flags with bit 0 for a Unicode table, glyph
// count, bytes per glyph, height, width), glyphs, then per glyph UTF-8 code
// points ended by FF (FE starts a sequence). Either may be gzip'd.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host {

struct PsfFont {
    int width = 0;
    int height = 0;
    int glyphCount = 0;
    int bytesPerGlyph = 0;
    std::vector<uint8_t> glyphs;
    std::unordered_map<char32_t, int> unicode;  // code point -> glyph index
};

// Parses an uncompressed PSF1 or PSF2 image.
bool ParsePsf(std::string_view data, PsfFont* font, std::string* error);
// Reads a PSF file, gzip'd or not.
bool LoadPsfFile(const std::string& path, PsfFont* font, std::string* error);

// Where a font came from, for a CP437 glyph set.
struct FontSource {
    const PsfFont* font;
    // The code point of each glyph position for a font without a Unicode
    // table (256 entries), or null to use the font's own table.
    const char32_t* order;
};

// Builds the 256 CP437 glyphs of the given height (8 pixels wide, one byte a
// row, bit 7 leftmost, height bytes a glyph) from the first source that has
// each glyph; glyphs none has are drawn as a box (block and shade
// characters are drawn by rule). Returns how many glyphs came from fonts.
int BuildCp437Glyphs(const std::vector<FontSource>& sources, int height, uint8_t* out);

// The code points of code page 865 in glyph order: the CP437 table with the
// three places where the Nordic page differs (0x9B o-slash, 0x9D O-slash,
// 0xAF currency sign).
const char32_t* Cp865Order();

}  // namespace host
