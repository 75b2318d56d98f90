// Console fonts: reading PSF1/PSF2 (gzip'd through zlib) and building the
// CP437 glyph sets the presenters draw with. The formats are described in
// font.h. The fonts stay in the system's console-data folder; the glyph sets
// for 8x16 and 8x8 are built once, on first use.
#include "host/font.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/cp437.h"
#include "host/host.h"

namespace host {

namespace {

// Turns console font files into two bitmap tables in CP437 byte order, one byte per pixel row. The
// first call of HostFontGlyphs runs BuildGlyphSets, which reads each file through LoadPsfFile and
// ParsePsf into a PsfFont. BuildCp437Glyphs then takes each character from the first source that
// has it at a usable height, and draws a substitute when none does. The FontSource entries point
// at the loaded fonts, so the fonts must stay in place until both tables are filled.
const uint8_t PSF1_MAGIC[2] = {0x36, 0x04};
const uint8_t PSF1_MODE_512 = 0x01;
const uint8_t PSF1_MODE_HAS_TABLE = 0x02;
const uint8_t PSF2_MAGIC[4] = {0x72, 0xB5, 0x4A, 0x86};
const uint32_t PSF2_HAS_UNICODE_TABLE = 0x01;
const int PSF2_HEADER_SIZE = 32;
// 4 MiB, a bound on the unpacked size, so that a small compressed file cannot fill the memory.
const size_t MAX_FONT_FILE = 4 << 20;

// Assembles the value byte by byte, so the result does not depend on the machine's byte order: 20
// 00 00 00 gives 32. The casts to uint8_t stop a char above 0x7F from being sign-extended. The
// caller makes sure that at + 4 bytes exist.
uint32_t Le32(std::string_view data, size_t at) {
    return static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8 |
           static_cast<uint8_t>(data[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3])) << 24;
}

// The header is four bytes, and a row is one byte because the width is fixed at 8. With height 16
// and 256 glyphs the bitmaps take 4096 bytes, so the Unicode table starts at offset 4100.
bool ParsePsf1(std::string_view data, PsfFont* font, std::string* error) {
    if (data.size() < 4) {
        *error = "PSF1 header cut off";
        return false;
    }
    uint8_t mode = static_cast<uint8_t>(data[2]);
    font->width = 8;
    font->height = static_cast<uint8_t>(data[3]);
    font->glyphCount = (mode & PSF1_MODE_512) ? 512 : 256;
    font->bytesPerGlyph = font->height;
    size_t glyphBytes = static_cast<size_t>(font->glyphCount) * font->bytesPerGlyph;
    // Height 0 needs its own test: it makes glyphBytes 0, which would pass the size test.
    if (font->height == 0 || data.size() < 4 + glyphBytes) {
        *error = "PSF1 glyphs cut off";
        return false;
    }
    font->glyphs.assign(data.begin() + 4, data.begin() + 4 + glyphBytes);
    if (mode & PSF1_MODE_HAS_TABLE) {
        size_t at = 4 + glyphBytes;
        int glyph = 0;
        bool inSequence = false;
        // A table that ends early is not an error; the glyphs keep the mappings read so far.
        while (glyph < font->glyphCount && at + 2 <= data.size()) {
            char32_t cp = static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8;
            at += 2;
            // Ends the entries of one glyph, so glyphs without any entry still advance the count.
            if (cp == 0xFFFF) {
                ++glyph;
                inSequence = false;
            } else if (cp == 0xFFFE) {
                // What follows, up to the next 0xFFFF, spells combined characters. Their parts are
                // skipped, since a lone part does not look like this glyph.
                inSequence = true;
            } else if (!inSequence) {
                font->unicode.emplace(cp, glyph);
            }
        }
    }
    return true;
}

bool ParsePsf2(std::string_view data, PsfFont* font, std::string* error) {
    if (data.size() < PSF2_HEADER_SIZE) {
        *error = "PSF2 header cut off";
        return false;
    }
    uint32_t headerSize = Le32(data, 8);
    uint32_t flags = Le32(data, 12);
    uint32_t count = Le32(data, 16);
    uint32_t bytesPerGlyph = Le32(data, 20);
    uint32_t height = Le32(data, 24);
    uint32_t width = Le32(data, 28);
    // Rows are padded to whole bytes: a width of 10 needs 2 bytes, so 16 rows need 32. The limits
    // also keep the later products and the conversions to int in range, at most 65536 glyphs of
    // 512 bytes.
    if (width == 0 || height == 0 || width > 64 || height > 64 || count == 0 || count > 65536 ||
        bytesPerGlyph != height * ((width + 7) / 8) || headerSize < PSF2_HEADER_SIZE) {
        *error = "PSF2 header makes no sense";
        return false;
    }
    size_t glyphBytes = static_cast<size_t>(count) * bytesPerGlyph;
    // The first test must come first: the subtraction is unsigned and would wrap for a header size
    // beyond the data.
    if (data.size() < headerSize || data.size() - headerSize < glyphBytes) {
        *error = "PSF2 glyphs cut off";
        return false;
    }
    font->width = static_cast<int>(width);
    font->height = static_cast<int>(height);
    font->glyphCount = static_cast<int>(count);
    font->bytesPerGlyph = static_cast<int>(bytesPerGlyph);
    // Glyphs start at the header size the file states, which may be more than 32.
    font->glyphs.assign(data.begin() + headerSize, data.begin() + headerSize + glyphBytes);
    if (flags & PSF2_HAS_UNICODE_TABLE) {
        size_t at = headerSize + glyphBytes;
        int glyph = 0;
        bool inSequence = false;
        while (glyph < font->glyphCount && at < data.size()) {
            uint8_t b = static_cast<uint8_t>(data[at]);
            // 0xFF and 0xFE never occur in UTF-8, so they can mark the end of a glyph's entries
            // and the start of a sequence.
            if (b == 0xFF) {
                ++glyph;
                inSequence = false;
                ++at;
            } else if (b == 0xFE) {
                inSequence = true;
                ++at;
            } else {
                // Moves at by at least one byte even for malformed text, so the loop always
                // advances. A character cut short by 0xFF skips only single bytes, and the end
                // mark is still seen.
                int32_t cp = NextUtf8CodePoint(data, &at);
                if (cp >= 0 && !inSequence) {
                    font->unicode.emplace(static_cast<char32_t>(cp), glyph);
                }
            }
        }
    }
    return true;
}

// Draws the block and shade characters by rule; a box for anything else.
void DrawFallbackGlyph(uint8_t byte, int height, uint8_t* glyph) {
    std::memset(glyph, 0, height);
    // For height 16 the lower half block fills rows 8..15 and the upper one rows 0..7.
    int half = height / 2;
    for (int y = 0; y < height; ++y) {
        uint8_t row = 0;
        switch (byte) {
            case 0x00:
            case 0x20:
            case 0xFF:
                row = 0;
                break;
            case 0xB0:
                // Alternating rows shift the dots: 0x88 and 0x22 set 2 pixels of 8, the next shade
                // sets 4 and the darkest 6.
                row = (y % 2) ? 0x22 : 0x88;
                break;
            case 0xB1:
                row = (y % 2) ? 0x55 : 0xAA;
                break;
            case 0xB2:
                row = (y % 2) ? 0xDD : 0x77;
                break;
            case 0xDB:
                row = 0xFF;
                break;
            case 0xDC:
                row = y >= half ? 0xFF : 0;
                break;
            case 0xDD:
                row = 0xF0;
                break;
            case 0xDE:
                row = 0x0F;
                break;
            case 0xDF:
                row = y < half ? 0xFF : 0;
                break;
            default:
                // The box leaves a one-pixel margin: at height 8 the bars are rows 1 and 6, the
                // sides rows 2..5, and rows 0 and 7 stay blank.
                if (y == 1 || y == height - 2) {
                    row = 0x7E;
                } else if (y > 1 && y < height - 2) {
                    row = 0x42;
                }
        }
        glyph[y] = row;
    }
}

}  // namespace

// Picks the parser by the leading magic bytes. The font is reset first but may be partly filled on
// failure, so it is to be used only after true.
bool ParsePsf(std::string_view data, PsfFont* font, std::string* error) {
    *font = PsfFont();
    if (data.size() >= 2 && std::memcmp(data.data(), PSF1_MAGIC, 2) == 0) {
        return ParsePsf1(data, font, error);
    }
    if (data.size() >= 4 && std::memcmp(data.data(), PSF2_MAGIC, 4) == 0) {
        return ParsePsf2(data, font, error);
    }
    *error = "not a PSF font";
    return false;
}

bool LoadPsfFile(const std::string& path, PsfFont* font, std::string* error) {
    // gzopen reads uncompressed files as they are, too.
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = path + ": cannot open";
        return false;
    }
    std::string data;
    char buffer[16384];
    int n = 0;
    // At the size limit the loop stops with n still positive, so this does not count as a read
    // error; the parser then judges what was read.
    while ((n = gzread(file, buffer, sizeof buffer)) > 0 && data.size() < MAX_FONT_FILE) {
        data.append(buffer, n);
    }
    bool readError = n < 0;
    gzclose(file);
    if (readError) {
        *error = path + ": damaged gzip data";
        return false;
    }
    if (!ParsePsf(data, font, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

// Fills 256 * height bytes at out. The order of the sources is their priority. The result counts
// the characters taken from a font plus the blank NUL, so 256 means that no substitute was drawn.
int BuildCp437Glyphs(const std::vector<FontSource>& sources, int height, uint8_t* out) {
    int found = 0;
    for (int b = 0; b < 256; ++b) {
        uint8_t* glyph = out + b * height;
        char32_t cp = kCp437ToUnicode[b];
        bool done = false;
        if (b == 0) {
            std::memset(glyph, 0, height);  // NUL is a blank cell
            ++found;
            continue;
        }
        for (const FontSource& source : sources) {
            const PsfFont& font = *source.font;
            // The output has one byte per row, so only fonts 8 pixels wide fit.
            if (font.width != 8 || font.height <= 0) {
                continue;
            }
            int index = -1;
            // With an order table the position of the code point is the glyph number, and the
            // font's own Unicode table is not consulted.
            if (source.order != nullptr) {
                for (int i = 0; i < 256 && i < font.glyphCount; ++i) {
                    if (source.order[i] == cp) {
                        index = i;
                        break;
                    }
                }
            } else {
                auto it = font.unicode.find(cp);
                if (it != font.unicode.end() && it->second < font.glyphCount) {
                    index = it->second;
                }
            }
            if (index < 0) {
                continue;
            }
            const uint8_t* from = font.glyphs.data() + index * font.bytesPerGlyph;
            if (font.height == height) {
                std::memcpy(glyph, from, height);
            } else if (font.height == height * 2) {
                for (int y = 0; y < height; ++y) {
                    // Joins two rows into one, so a stroke one row thick survives: 0x00 and 0x7E
                    // give 0x7E, where taking every second row could lose it.
                    glyph[y] = from[2 * y] | from[2 * y + 1];
                }
            } else if (font.height * 2 == height) {
                for (int y = 0; y < height; ++y) {
                    // Each row is used twice: rows 14 and 15 of the result both come from row 7.
                    glyph[y] = from[y / 2];
                }
            } else {
                // Other ratios, such as 14 rows for 16, are not scaled; the next source gets its
                // turn.
                continue;
            }
            done = true;
            break;
        }
        if (done) {
            ++found;
        } else {
            DrawFallbackGlyph(static_cast<uint8_t>(b), height, glyph);
        }
    }
    return found;
}

// CP437 with three places replaced. U+00A2, U+00A5 and U+00BB are then absent from the order, so
// BuildCp437Glyphs takes them from a later source instead of showing the wrong letter. The static
// vector keeps the pointer valid.
const char32_t* Cp865Order() {
    static const auto kOrder = [] {
        std::vector<char32_t> order(kCp437ToUnicode, kCp437ToUnicode + 256);
        order[0x9B] = 0x00F8;
        order[0x9D] = 0x00D8;
        order[0xAF] = 0x00A4;
        return order;
    }();
    return kOrder.data();
}

namespace {

// The fonts to look for, best first. default8x16 carries a Unicode table
// and holds the whole of CP437; no 8x8 font of console-data does, so the
// Nordic CP865 one (CP437 but for three letters) leads and the Latin-1 one
// fills in the three.
struct FontFile {
    const char* name;
    // True when glyph positions follow Cp865Order; false when the font's Unicode table is used.
    bool cp865;
};
const FontFile kFonts16[] = {
    {"default8x16.psf.gz", false},
    {"cp865-8x16.psf.gz", true},
    {"lat1u-16.psf.gz", false},
};
const FontFile kFonts8[] = {
    {"cp865-8x8.psf.gz", true},
    {"lat1u-08.psf.gz", false},
    {"cp857-8x8.psf.gz", false},
};
const char* const DEFAULT_FONT_FOLDER = "/usr/share/consolefonts";

// Byte b starts at b times the height: 'A', 0x41, is at 65 * 16 = 1040 in glyphs16.
struct GlyphSets {
    uint8_t glyphs8[256 * 8];
    uint8_t glyphs16[256 * 16];
};

GlyphSets* BuildGlyphSets() {
    static GlyphSets sets;
    const char* folder = std::getenv("TAVX_CONSOLE_FONTS");
    // An empty variable counts as unset.
    if (folder == nullptr || *folder == '\0') {
        folder = DEFAULT_FONT_FOLDER;
    }
    std::vector<PsfFont> fonts16, fonts8;
    auto load = [&](const FontFile* files, size_t count, std::vector<PsfFont>* into,
                    std::vector<FontSource>* sources) {
        // The sources keep pointers to elements of this vector. Without the reserve a later
        // push_back could move the fonts and leave those pointers dangling.
        into->reserve(count);
        for (size_t i = 0; i < count; ++i) {
            PsfFont font;
            std::string error;
            // A font that does not load is skipped and its error text dropped; the summary message
            // below covers it.
            if (LoadPsfFile(std::string(folder) + "/" + files[i].name, &font, &error)) {
                into->push_back(std::move(font));
                sources->push_back({&into->back(), files[i].cp865 ? Cp865Order() : nullptr});
            }
        }
    };
    std::vector<FontSource> sources16, sources8;
    load(kFonts16, std::size(kFonts16), &fonts16, &sources16);
    load(kFonts8, std::size(kFonts8), &fonts8, &sources8);
    // Each height falls back to the other's fonts, scaled.
    std::vector<FontSource> all16 = sources16, all8 = sources8;
    // Fonts of the right height stay in front, so a scaled glyph is used only where they lack the
    // character.
    all16.insert(all16.end(), sources8.begin(), sources8.end());
    all8.insert(all8.end(), sources16.begin(), sources16.end());
    // Copies the bitmaps into the static sets, so the loaded fonts can go when the function
    // returns.
    int found16 = BuildCp437Glyphs(all16, 16, sets.glyphs16);
    int found8 = BuildCp437Glyphs(all8, 8, sets.glyphs8);
    if (sources16.empty() && sources8.empty()) {
        std::fprintf(stderr,
                     "host: no console font found in %s (the console-data package has them); "
                     "drawing characters as boxes\n",
                     folder);
    } else if (sources16.empty() || sources8.empty() || found16 < 256 || found8 < 256) {
        std::fprintf(stderr,
                     "host: console fonts in %s are incomplete; some characters are "
                     "scaled or drawn as boxes\n",
                     folder);
    }
    return &sets;
}

}  // namespace

// The static makes the files load once, and the pointer stays valid afterwards. Only two sizes
// exist: heights up to 8 get 8 rows per glyph, all others 16, and the caller must step through the
// table by that size.
const uint8_t* HostFontGlyphs(int height) {
    static GlyphSets* sets = BuildGlyphSets();
    return height <= 8 ? sets->glyphs8 : sets->glyphs16;
}

}  // namespace host
