// The game's shipped data files as the build made them: the two archives,
// the pictures inside them, the sounds, the help document, and the asset
// maker's determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "tools/assets/assets.h"

namespace {

const std::string kDataDir = TAVX_BUILD_DIR "/game/shell";

// A failed read marks the test failed but still returns a map, so callers carry on and meet the
// gaps as empty strings through operator[]. If a name came twice, the later entry's bytes would
// win.
std::map<std::string, std::string> Archive(const std::string& name) {
    std::vector<NamedFile> files;
    std::string error;
    EXPECT_TRUE(ReadArchive(kDataDir + "/" + name, &files, &error)) << error;
    std::map<std::string, std::string> out;
    for (auto& f : files)
        out[f.name] = f.bytes;
    return out;
}

// A palette file read the way the game reads it: numbers end at a comma, a
// blank or a line break.
std::vector<int> PaletteNumbers(const std::string& text) {
    std::vector<int> numbers;
    std::string digits;
    // The added line break ends the last number: without it "0,12,63" would give 0 and 12 and
    // leave 63 in digits.
    for (char c : text + "\n") {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else {
            EXPECT_TRUE(c == ',' || c == ' ' || c == '\n') << "stray character " << int(c);
            // Separators may follow one another: "5, 7" meets the comma with digits "5" and the
            // blank with none, so it gives two numbers and not an empty third, on which stoi would
            // throw.
            if (!digits.empty()) numbers.push_back(std::stoi(digits));
            digits.clear();
        }
    }
    return numbers;
}

// The shipped picture NAME as a canvas, from its KUV and PAL files.
std::unique_ptr<Canvas> ShippedPicture(const std::string& name) {
    // Read once, on the first call, and kept for the later ones. The map is not const because
    // operator[] adds an empty entry for a missing name; map entries stay put when others are
    // added, so kuv remains valid while the palette is looked up.
    static std::map<std::string, std::string> archive = Archive("PICDATA.BIN");
    auto canvas = std::make_unique<Canvas>();
    const std::string& kuv = archive[name + ".KUV"];
    std::vector<int> pal = PaletteNumbers(archive[name + ".PAL"]);
    EXPECT_EQ(kuv.size(), 7u + 64000u) << name;
    EXPECT_EQ(pal.size(), 768u) << name;
    // EXPECT lets the function go on after a wrong size, so the copy repeats the check; a shorter
    // file would be read past its end. After the 7 header bytes come 320x200 = 64000 pixels.
    if (kuv.size() == 64007) std::copy_n(kuv.begin() + 7, 64000, canvas->pixels);
    for (size_t i = 0; i < pal.size() && i < 768; i++)
        canvas->palette[i] = uint8_t(pal[i]);
    return canvas;
}

const char* const kPictureNames[] = {"ZIZIO",   "BRIL",    "TAVX",     "MENU",     "QUIT",
                                     "GBYE",    "G-OVER",  "ZIZIO-EN", "BRIL-EN",  "TAVX-EN",
                                     "MENU-EN", "QUIT-EN", "GBYE-EN",  "G-OVER-EN"};

// The three weights add up to 1 and a palette value goes up to 63, so black gives 0 and 63,63,63
// gives 1.
double Luminance(const uint8_t* rgb) {
    return (0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]) / 63.0;
}

}  // namespace

TEST(Archives, HoldExactlyTheFilesTheGameReads) {
    std::set<std::string> pictures, sounds;
    for (auto& [name, bytes] : Archive("PICDATA.BIN"))
        pictures.insert(name);
    for (auto& [name, bytes] : Archive("WAVDATA.BIN"))
        sounds.insert(name);
    std::set<std::string> expected;
    for (const char* n : kPictureNames) {
        expected.insert(std::string(n) + ".KUV");
        expected.insert(std::string(n) + ".PAL");
    }
    EXPECT_EQ(pictures, expected);
    EXPECT_EQ(sounds, (std::set<std::string>{"ZS.WAV", "G-OVER.WAV", "GBYE.WAV"}));
}

TEST(Archives, PictureFilesHaveTheFullScreenHeaderAndSixBitPalettes) {
    auto archive = Archive("PICDATA.BIN");
    for (const char* n : kPictureNames) {
        const std::string& kuv = archive[std::string(n) + ".KUV"];
        ASSERT_EQ(kuv.size(), 64007u) << n;
        EXPECT_EQ(uint8_t(kuv[0]), 0xFD) << n;
        // Header words are stored low byte first: bytes 00 A0 give 0x00 | 0xA0 << 8 = 0xA000. The
        // casts matter where char is signed, because 0xA0 would otherwise be negative and spoil
        // the result.
        EXPECT_EQ(uint8_t(kuv[1]) | uint8_t(kuv[2]) << 8, 0xA000) << n;
        EXPECT_EQ(uint8_t(kuv[3]) | uint8_t(kuv[4]) << 8, 0) << n;
        EXPECT_EQ(uint8_t(kuv[5]) | uint8_t(kuv[6]) << 8, 64000) << n;
        std::vector<int> pal = PaletteNumbers(archive[std::string(n) + ".PAL"]);
        ASSERT_EQ(pal.size(), 768u) << n;
        EXPECT_TRUE(std::all_of(pal.begin(), pal.end(), [](int v) { return v >= 0 && v <= 63; }))
            << n;
    }
}

TEST(Archives, SoundsAreShortUnsignedMonoWavesAtTheGamesRates) {
    auto archive = Archive("WAVDATA.BIN");
    const std::pair<const char*, uint32_t> sounds[] = {
        {"ZS.WAV", 11000}, {"G-OVER.WAV", 10000}, {"GBYE.WAV", 17000}};
    for (auto [name, rate] : sounds) {
        const std::string& wav = archive[name];
        ASSERT_GT(wav.size(), 44u) << name;
        // Reads a little-endian number from its highest byte down: F8 2A 00 00 gives 0x2AF8, which
        // is 11000. The length check above keeps the offsets used here, up to byte 43, inside the
        // file.
        auto le = [&](int at, int size) {
            uint32_t v = 0;
            for (int k = size - 1; k >= 0; k--)
                v = v << 8 | uint8_t(wav[at + k]);
            return v;
        };
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le(20, 2), 1u) << name;  // PCM
        EXPECT_EQ(le(22, 2), 1u) << name;  // mono
        EXPECT_EQ(le(24, 4), rate) << name;
        EXPECT_EQ(le(34, 2), 8u) << name;
        EXPECT_EQ(wav.substr(36, 4), "data");
        size_t samples = wav.size() - 44;
        EXPECT_EQ(le(40, 4), samples) << name;
        // One block of the game's player holds 32 767 bytes.
        EXPECT_LT(samples, 32767u) << name;
        EXPECT_GT(samples, rate / 2) << name << " should last at least half a second";
        // Audible: the samples swing well away from the silent middle.
        auto [low, high] = std::minmax_element(
            wav.begin() + 44, wav.end(), [](char a, char b) { return uint8_t(a) < uint8_t(b); });
        // The samples are unsigned with the middle at 128, so they are compared as uint8_t; as
        // signed chars 0x80 would sort below 0x7F. A sound from 70 to 180 swings 110 and passes.
        EXPECT_GT(uint8_t(*high) - uint8_t(*low), 100) << name;
    }
}

TEST(Pictures, EveryPixelUsesBlackOrAColourTheFadeDarkens) {
    for (const char* n : kPictureNames) {
        auto canvas = ShippedPicture(n);
        int visible = 0;
        for (uint8_t p : canvas->pixels) {
            EXPECT_LE(p, 189) << n;
            if (p == 0) continue;
            visible++;
        }
        // Colour 0 stays black, and the picture really is a picture.
        EXPECT_EQ(canvas->palette[0] | canvas->palette[1] | canvas->palette[2], 0) << n;
        EXPECT_GT(visible, 64000 / 10) << n;
        std::set<uint8_t> colours(canvas->pixels, canvas->pixels + 64000);
        EXPECT_GT(colours.size(), 24u) << n << " should be drawn with gradients";
    }
}

TEST(Pictures, BrilLeavesThePrintedCaptionAPlainBandInAColourThatReads) {
    // The game prints "PCX-rutiinit by" (15 characters of 8x8) in colour 15
    // on pixel rows 32-39 from the left edge.
    auto canvas = ShippedPicture("BRIL");
    // The pixel at the left end of row 32 sets the band's colour, and the 120x8 pixels under the
    // caption must all match it. The colour itself is free as long as it contrasts with colour 15,
    // lighter or darker.
    int band = canvas->pixels[32 * 320];
    for (int y = 32; y < 40; y++)
        for (int x = 0; x < 15 * 8; x++)
            ASSERT_EQ(canvas->pixels[y * 320 + x], band) << x << "," << y;
    double contrast = Luminance(&canvas->palette[15 * 3]) - Luminance(&canvas->palette[band * 3]);
    EXPECT_GT(std::abs(contrast), 0.6);
}

namespace {

// Reads the text in a box of a binary screen by matching each run of set
// columns against the font's glyphs; three or more blank columns are a blank.
// Glyph rows 0-1 carry only capital umlauts, which the menu does not use, so
// the reading starts at row 2.
std::string ReadText(const std::vector<uint8_t>& on, int columns, int left, int right, int top) {
    struct Known {
        char32_t ch;
        int width;
        std::vector<uint8_t> bits;
    };
    std::vector<Known> glyphs;
    for (char32_t ch :
         DecodeUtf8("abcdefghijklmnopqrstuvwxyzäöABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
        Known k{ch, 0, {}};
        EXPECT_TRUE(GlyphBitmap(ch, &k.width, &k.bits));
        glyphs.push_back(k);
    }
    // r counts from the top of the glyph and x from the left edge of the screen. The caller must
    // keep top + GLYPH_ROWS within the screen's rows.
    auto set = [&](int r, int x) { return on[size_t(top + r) * columns + x] != 0; };
    auto used = [&](int x) {
        for (int r = 2; r < GLYPH_ROWS; r++)
            if (set(r, x)) return true;
        return false;
    };
    std::string text;
    int blanks = 0;
    for (int x = left; x <= right;) {
        if (!used(x)) {
            blanks++;
            x++;
            continue;
        }
        // One or two blank columns are the gap between letters. Blanks before the first letter add
        // nothing, and neither do those after the last, since the blank is added only when another
        // letter follows.
        if (!text.empty() && blanks >= 3) text += ' ';
        blanks = 0;
        int end = x;
        while (end <= right && used(end))
            end++;
        // A run that matches no glyph, for instance because two letters touch, stays in the text
        // as "?" and so shows up in the failed comparison.
        std::string found = "?";
        // The search does not stop at a match, so of two glyphs alike from row 2 down the later in
        // the list wins.
        for (const Known& g : glyphs) {
            if (g.width != end - x) continue;
            bool same = true;
            for (int r = 2; r < GLYPH_ROWS && same; r++)
                for (int c = 0; c < g.width && same; c++)
                    same = (g.bits[r * g.width + c] != 0) == set(r, x + c);
            if (same) found = g.ch == U'ä' ? "ä" : g.ch == U'ö' ? "ö" : std::string(1, char(g.ch));
        }
        text += found;
        x = end;
    }
    return text;
}

}  // namespace

// Each key of the menu, "Esc" the widest, lies with its shadow inside its
// key cap's frame, a margin clear on every side.
struct MenuPicture {
    const char* name;
    const MenuLine* lines;
    const char* expected[4];
};
const MenuPicture kMenus[] = {
    {"MENU", kMenuLines, {"1 uusi peli", "4 tekijät", "5 ohjeet", "Esc lopetus"}},
    {"MENU-EN", kEnglishMenuLines, {"1 play", "4 credits", "5 help", "Esc quit"}},
};

TEST(Pictures, MenuKeysStayInsideTheirFrames) {
    const int INK = 184, SHADE = 185, FACE2_FIRST = 80, FACE2_LAST = 95;
    for (const MenuPicture& menu : kMenus) {
        auto canvas = ShippedPicture(menu.name);
        for (int k = 0; k < 4; k++) {
            const MenuLine& line = menu.lines[k];
            // The boxes start inside out, so the first matching pixel sets all four edges, and a
            // right edge still at -1 means none was found.
            int frame[4] = {CANVAS_WIDTH, CANVAS_HEIGHT, -1, -1};  // left, top, right, bottom
            int key[4] = {CANVAS_WIDTH, CANVAS_HEIGHT, -1, -1};
            // The scan stops 4 columns short of the words, so that lettering there cannot widen
            // the boxes, and its rows are clipped to the canvas.
            for (int y = std::max(0, line.y - 2); y < std::min(CANVAS_HEIGHT, line.y + 46); y++)
                for (int x = 0; x < line.wordsX - 4; x++) {
                    int colour = canvas->pixels[y * CANVAS_WIDTH + x];
                    int* box = colour == INK ? frame
                               : colour == SHADE || (colour >= FACE2_FIRST && colour <= FACE2_LAST)
                                   ? key
                                   : nullptr;
                    if (box == nullptr) continue;
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x);
                    box[3] = std::max(box[3], y);
                }
            SCOPED_TRACE(std::string(menu.name) + " " + line.key);
            ASSERT_GE(frame[2], 0);
            ASSERT_GE(key[2], 0);
            // At least one column must lie between the outer edge of the frame and the key: with
            // the frame starting at 10, the key may start at 12 but not at 11. The other three
            // sides work the same way.
            EXPECT_GT(key[0], frame[0] + 1);
            EXPECT_GT(key[1], frame[1] + 1);
            EXPECT_LT(key[2], frame[2] - 1);
            EXPECT_LT(key[3], frame[3] - 1);
        }
    }
}

TEST(Pictures, MenuStillReadsAsItsFourChoicesOnAn80x25HalfBlockTerminal) {
    for (const MenuPicture& menu : kMenus) {
        auto canvas = ShippedPicture(menu.name);
        // Half blocks give two pixels per character row, so 25 rows make 50. Each terminal pixel
        // covers 4x4 canvas pixels, hence the divisions by 4 below.
        const int columns = 80, rows = 50;
        std::vector<double> lum = HalfBlockLuminance(*canvas, columns, rows);
        std::vector<uint8_t> on(lum.size());
        for (size_t i = 0; i < lum.size(); i++)
            on[i] = lum[i] > 0.4;
        const char* const* expected = menu.expected;
        for (int k = 0; k < 4; k++) {
            const MenuLine& line = menu.lines[k];
            TextStyle style;
            style.scaleX = style.scaleY = kMenuScale;
            style.spacing = kMenuSpacing;
            int left = line.keyX / 4 - 1,
                right = (line.wordsX + TextWidth(line.words, style)) / 4 + 1;
            int top = line.y / 4;
            ASSERT_LE(top + GLYPH_ROWS, rows);
            EXPECT_EQ(ReadText(on, columns, left, right, top), expected[k]);
            // Crisp letters: every terminal pixel of the line is plainly lettering
            // or plainly background, none a muddy blend of the two.
            double darkestLetter = 1, brightestGround = 0;
            for (int r = top + 2; r < top + GLYPH_ROWS; r++)
                for (int c = left; c <= right; c++) {
                    double v = lum[size_t(r) * columns + c];
                    if (v > 0.4)
                        darkestLetter = std::min(darkestLetter, v);
                    else
                        brightestGround = std::max(brightestGround, v);
                }
            // A line can read correctly and still fail here: letters at 0.45 over ground at 0.35
            // fall on the right sides of the 0.4 threshold but differ by only 0.1.
            EXPECT_GT(darkestLetter - brightestGround, 0.35) << expected[k];
        }
    }
}
