// Fonts, frame rendering and the terminal's cell layout.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "host/cp437.h"
#include "host/font.h"
#include "host/render.h"
#include "host/terminal/cells.h"

using namespace host;

namespace {

// A PSF2 font of `count` 8x`height` glyphs, glyph i filled with byte i,
// with a Unicode table giving glyph i the code points in table[i].
std::string MakePsf2(int count, int height, const std::vector<std::u32string>& table) {
    std::string data("\x72\xB5\x4A\x86", 4);
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            data.push_back(static_cast<char>(v >> (8 * i)));
        }
    };
    le32(0);
    le32(32);
    le32(table.empty() ? 0 : 1);
    le32(count);
    le32(height);
    le32(height);
    le32(8);
    for (int g = 0; g < count; ++g) {
        data.append(height, static_cast<char>(g));
    }
    for (const std::u32string& cps : table) {
        for (char32_t cp : cps) {
            data += CodePointToUtf8(cp);
        }
        data.push_back('\xFF');
    }
    return data;
}

TEST(Fonts, Psf2WithUnicodeTable) {
    PsfFont font;
    std::string error;
    ASSERT_TRUE(ParsePsf(MakePsf2(3, 16, {U"A", U"\u263A\u263B", U"\u00E4"}), &font, &error))
        << error;
    EXPECT_EQ(font.width, 8);
    EXPECT_EQ(font.height, 16);
    EXPECT_EQ(font.glyphCount, 3);
    EXPECT_EQ(font.unicode.at(U'A'), 0);
    EXPECT_EQ(font.unicode.at(0x263B), 1);
    EXPECT_EQ(font.unicode.at(0x00E4), 2);
}

TEST(Fonts, Psf1WithTableAndSequences) {
    std::string data = "\x36\x04";
    data.push_back(0x02);  // 256 glyphs, with a table
    data.push_back(8);
    data.append(256 * 8, '\x11');
    for (int g = 0; g < 256; ++g) {
        if (g == 0x84) {
            data += std::string("\xE4\x00", 2);          // a-umlaut
            data += std::string("\xFE\xFF", 2);          // sequence start
            data += std::string("\x61\x00\x08\x03", 4);  // a + combining diaeresis: ignored
        }
        data += std::string("\xFF\xFF", 2);
    }
    PsfFont font;
    std::string error;
    ASSERT_TRUE(ParsePsf(data, &font, &error)) << error;
    EXPECT_EQ(font.glyphCount, 256);
    EXPECT_EQ(font.unicode.at(0x00E4), 0x84);
    EXPECT_EQ(font.unicode.count(U'a'), 0u);
}

TEST(Fonts, DamagedFontsAreRefused) {
    PsfFont font;
    std::string error;
    std::string good = MakePsf2(4, 8, {});
    const std::string bad[] = {"", "hello", good.substr(0, 20), good.substr(0, 40),
                               std::string("\x36\x04\x00\x10", 4) + "short"};
    for (const std::string& data : bad) {
        EXPECT_FALSE(ParsePsf(data, &font, &error)) << data.size() << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

TEST(Fonts, LoadsGzippedFileAndNamesAMissingOne) {
    std::string path = (std::filesystem::temp_directory_path() / "host-font-test.psf.gz").string();
    gzFile out = gzopen(path.c_str(), "wb");
    std::string data = MakePsf2(2, 8, {U"x", U"y"});
    gzwrite(out, data.data(), static_cast<unsigned>(data.size()));
    gzclose(out);
    PsfFont font;
    std::string error;
    EXPECT_TRUE(LoadPsfFile(path, &font, &error)) << error;
    EXPECT_EQ(font.unicode.at(U'y'), 1);
    std::filesystem::remove(path);
    EXPECT_FALSE(LoadPsfFile(path, &font, &error));
    EXPECT_NE(error.find(path), std::string::npos);
}

TEST(Fonts, Cp437GlyphsComeFromTheFirstFontThatHasThem) {
    // Font a: ordered as code page 865; font b: a table with the cent sign.
    PsfFont a, b;
    std::string error;
    ASSERT_TRUE(ParsePsf(MakePsf2(256, 8, {}), &a, &error));
    ASSERT_TRUE(ParsePsf(MakePsf2(4, 16, {U"", U"", U"", U"\u00A2"}), &b, &error));
    std::vector<uint8_t> glyphs(256 * 8);
    int found = BuildCp437Glyphs({{&a, Cp865Order()}, {&b, nullptr}}, 8, glyphs.data());
    EXPECT_EQ(glyphs[0x41 * 8], 0x41);  // 'A' from font a
    EXPECT_EQ(glyphs[0x84 * 8], 0x84);
    EXPECT_EQ(glyphs[0x9B * 8], 0x03);  // CP865 has o-slash there: the cent from b, halved
    EXPECT_EQ(glyphs[0], 0);            // NUL is blank
    // CP437's yen (0x9D) and >> (0xAF) are in neither font: drawn as boxes.
    EXPECT_EQ(found, 254);
    EXPECT_EQ(glyphs[0x9D * 8 + 1], 0x7E);
}

TEST(Fonts, SystemFontsGiveEveryGlyph) {
    if (!std::filesystem::exists("/usr/share/consolefonts/default8x16.psf.gz")) {
        GTEST_SKIP() << "console-data is not installed (scripts/setup installs it)";
    }
    for (int height : {8, 16}) {
        const uint8_t* glyphs = HostFontGlyphs(height);
        auto ink = [&](int b) {
            int bits = 0;
            for (int y = 0; y < height; ++y) {
                bits += __builtin_popcount(glyphs[b * height + y]);
            }
            return bits;
        };
        EXPECT_EQ(ink(0x00), 0);
        EXPECT_EQ(ink(0x20), 0);
        EXPECT_EQ(ink(0xDB), 8 * height);  // full block
        for (int b = 1; b < 256; ++b) {
            if (b != 0x20 && b != 0xFF) {
                EXPECT_GT(ink(b), 0) << "byte " << b << " height " << height;
            }
        }
        // The smiley differs from the box drawn when a glyph is missing.
        EXPECT_NE(glyphs[0x01 * height + height / 2], 0x42);
    }
}

FrameCopy TextFrame(int columns, int rows, const std::string& firstRow, uint8_t attribute) {
    FrameCopy frame;
    frame.kind = FRAME_TEXT;
    frame.columns = columns;
    frame.rows = rows;
    frame.fontHeight = 16;
    frame.cells.assign(columns * rows * 2, 0);
    for (int i = 0; i < columns * rows; ++i) {
        frame.cells[i * 2] = ' ';
        frame.cells[i * 2 + 1] = 0x07;
    }
    for (size_t i = 0; i < firstRow.size(); ++i) {
        frame.cells[i * 2] = static_cast<uint8_t>(firstRow[i]);
        frame.cells[i * 2 + 1] = attribute;
    }
    return frame;
}

TEST(Render, NinthColumnRepeatsOnlyForLineDrawing) {
    FrameCopy frame = TextFrame(80, 25, "\xC4\xDB\xB3", 0x0F);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    RenderFrame(frame, true, true, &pixels, &width, &height);
    ASSERT_EQ(width, 720);
    ASSERT_EQ(height, 400);
    auto at = [&](int x, int y) { return pixels[y * width + x] & 0xFFFFFF; };
    const uint32_t WHITE = 0xFFFFFF, BLACK = 0;
    // Full block 0xDB: the eighth dot is set, the ninth copies it.
    EXPECT_EQ(at(9 + 7, 8), WHITE);
    EXPECT_EQ(at(9 + 8, 8), WHITE);
    // Vertical line 0xB3 is outside 0xC0-0xDF: its ninth dot stays background.
    EXPECT_EQ(at(18 + 8, 8), BLACK);
    int horizontal = 0;
    for (int y = 0; y < 16; ++y) {
        horizontal += at(8, y) == WHITE;  // 0xC4's ninth dot
    }
    EXPECT_GT(horizontal, 0);
}

TEST(Render, BlinkHidesForegroundAndTheCursorShows) {
    FrameCopy frame = TextFrame(80, 25, "\xDB", 0x9C);  // blinking light red on blue
    frame.cursorVisible = true;
    frame.cursorColumn = 1;
    frame.cursorRow = 0;
    std::vector<uint32_t> on, off;
    int width = 0, height = 0;
    RenderFrame(frame, true, true, &on, &width, &height);
    RenderFrame(frame, false, false, &off, &width, &height);
    EXPECT_EQ(on[0] & 0xFFFFFF, 0xFF5555u);
    EXPECT_EQ(off[0] & 0xFFFFFF, 0x0000AAu);                   // background: bits 4-6 only
    EXPECT_EQ(on[14 * width + 9 + 4] & 0xFFFFFF, 0xAAAAAAu);   // the cursor's line
    EXPECT_EQ(off[14 * width + 9 + 4] & 0xFFFFFF, 0x000000u);  // blinked away
    EXPECT_TRUE(FrameBlinks(frame));
    EXPECT_TRUE(CellBlinks(frame, 0, 0));
    EXPECT_FALSE(CellBlinks(frame, 2, 0));
}

Frame PictureFrame(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette) {
    Frame frame;
    frame.kind = FRAME_PICTURE;
    frame.pixels = pixels.data();
    frame.palette = palette.data();
    return frame;
}

TEST(Render, PictureColoursExpandSixBits) {
    std::vector<uint8_t> pixels(320 * 200, 1), palette(768, 0);
    palette[3] = 63;
    palette[4] = 32;
    palette[5] = 1;
    Frame frame = PictureFrame(pixels, palette);
    FrameCopy copy;
    CopyFrame(frame, &copy);
    EXPECT_TRUE(SameFrame(copy, frame));
    std::vector<uint32_t> out;
    int width = 0, height = 0;
    RenderFrame(copy, true, true, &out, &width, &height);
    EXPECT_EQ(out[0] & 0xFFFFFF, (255u << 16) | (130u << 8) | 4u);
    palette[5] = 2;
    EXPECT_FALSE(SameFrame(copy, frame));
}

TEST(Render, FramesWithMissingDataAreBlank) {
    Frame text;
    text.kind = FRAME_TEXT;  // no cells
    FrameCopy copy;
    CopyFrame(text, &copy);
    EXPECT_EQ(copy.kind, FRAME_BLANK);
    Frame picture;
    picture.kind = FRAME_PICTURE;
    CopyFrame(picture, &copy);
    EXPECT_EQ(copy.kind, FRAME_BLANK);
}

TEST(TerminalCells, ColourDepthChoice) {
    EXPECT_EQ(ChooseTerminalColours("truecolor", false, 8), COLOURS_TRUE);
    EXPECT_EQ(ChooseTerminalColours("24bit", false, 256), COLOURS_TRUE);
    EXPECT_EQ(ChooseTerminalColours(nullptr, true, 256), COLOURS_TRUE);
    EXPECT_EQ(ChooseTerminalColours(nullptr, false, 0x1000000), COLOURS_TRUE);
    EXPECT_EQ(ChooseTerminalColours("yes", false, 256), COLOURS_16);
    EXPECT_EQ(ChooseTerminalColours(nullptr, false, 16), COLOURS_16);
    EXPECT_EQ(ChooseTerminalColours(nullptr, false, 8), COLOURS_8);
}

TEST(TerminalCells, SgrSwapsRedAndBlueForAnsi) {
    struct Case {
        int fg, bg;
        bool blink;
        TerminalColours colours;
        const char* sgr;
    };
    const Case cases[] = {
        {1, 4, false, COLOURS_16, "\x1b[0;34;41m"},  // DOS blue on red
        {4, 1, false, COLOURS_16, "\x1b[0;31;44m"},
        {14, 0, true, COLOURS_16, "\x1b[0;93;40;5m"},  // yellow is bright brown
        {9, 6, false, COLOURS_16, "\x1b[0;94;43m"},
        {12, 0, false, COLOURS_8, "\x1b[0;1;31;40m"},
        {1, 4, false, COLOURS_TRUE, "\x1b[0;38;2;0;0;170;48;2;170;0;0m"},
        {6, 0, false, COLOURS_TRUE, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
    };
    for (const Case& c : cases) {
        TermCell cell;
        cell.fg = TextColourRgb(c.fg);
        cell.bg = TextColourRgb(c.bg);
        cell.blink = c.blink;
        EXPECT_EQ(CellSgr(cell, c.colours), c.sgr) << c.fg << " on " << c.bg;
    }
}

std::string LayoutRow(const TermLayout& layout, int row) {
    std::string text;
    for (int column = 0; column < layout.columns; ++column) {
        text += static_cast<char>(layout.cells[row * layout.columns + column].ch);
    }
    return text;
}

TEST(TerminalCells, NarrowTerminalGetsTheMessage) {
    FrameCopy frame = TextFrame(80, 25, "Hello", 0x07);
    TermLayout layout;
    LayoutTerminal(frame, 40, 10, &layout);
    std::string all;
    for (int row = 0; row < 10; ++row) {
        all += LayoutRow(layout, row) + "|";
    }
    EXPECT_EQ(all.substr(0, 82),
              "This terminal is 40 columns wide; the   |screen needs 80. Please widen it.       |");
    EXPECT_FALSE(layout.cursorVisible);
    // A 132-column mode says what it needs.
    LayoutTerminal(TextFrame(132, 43, "Hello", 0x07), 100, 10, &layout);
    EXPECT_EQ(LayoutRow(layout, 0).substr(0, 72),
              "This terminal is 100 columns wide; the screen needs 132. Please widen it");
}

TEST(TerminalCells, TooSmallTerminalNamesTheSizeNeeded) {
    struct Case {
        int columns, rows, minimumRows;
        const char* start;  // the message's first row, or the frame's
    };
    const Case cases[] = {
        {79, 24, 24, "This terminal is 79 columns wide; the screen needs 80. Please"},
        {80, 23, 24, "This terminal is 23 rows tall; the screen needs 24. Please make"},
        {70, 9, 10, "This terminal is 70x9; the screen needs 80x10. Please enlarge"},
        {80, 24, 24, "Hello"},
        {80, 9, 0, "Hello"},
    };
    for (const Case& c : cases) {
        FrameCopy frame = TextFrame(80, 25, "Hello", 0x07);
        TermLayout layout;
        LayoutTerminal(frame, c.columns, c.rows, &layout, c.minimumRows);
        EXPECT_EQ(LayoutRow(layout, 0).rfind(c.start, 0), 0u)
            << c.columns << "x" << c.rows << ": " << LayoutRow(layout, 0);
        EXPECT_EQ(TerminalTooSmall(frame, c.columns, c.rows, c.minimumRows),
                  std::string(c.start) != "Hello");
    }
}

TEST(TerminalCells, TwentyFiveRowsOnTwentyFourKeepTheRowsInUse) {
    // Which of the 25 rows is the terminal's first (column 1 of row n holds
    // 'A' + n, the top row's is blank): the bottom 24 when the
    // last row holds text, a coloured background or the cursor, unless the
    // top row does too (then the cursor decides, else the top stays).
    struct Case {
        bool topText, bottomText, bottomColoured, cursorAtBottom;
        char firstShown;
    };
    const Case cases[] = {
        {false, false, false, false, ' '}, {false, true, false, false, 'B'},
        {false, false, true, false, 'B'},  {false, false, false, true, 'B'},
        {true, true, false, false, ' '},   {true, true, false, true, 'B'},
    };
    for (const Case& c : cases) {
        FrameCopy frame = TextFrame(80, 25, "", 0x07);
        for (int row = 1; row < 24; ++row) {
            frame.cells[row * 80 * 2 + 2] = static_cast<uint8_t>('A' + row);
        }
        if (c.topText) frame.cells[0] = 'T';
        if (c.bottomText) frame.cells[24 * 80 * 2] = 'Z';
        if (c.bottomColoured) frame.cells[24 * 80 * 2 + 1] = 0x17;
        frame.cursorVisible = c.cursorAtBottom;
        frame.cursorRow = 24;
        TermLayout layout;
        LayoutTerminal(frame, 80, 24, &layout, 24);
        EXPECT_EQ(static_cast<char>(layout.cells[1].ch), c.firstShown)
            << c.topText << c.bottomText << c.bottomColoured << c.cursorAtBottom;
    }
}

TEST(TerminalCells, TallFrameKeepsTheCursorRowInView) {
    FrameCopy frame = TextFrame(80, 50, "top", 0x07);
    frame.cells[(45 * 80) * 2] = 'C';
    frame.cursorVisible = true;
    frame.cursorColumn = 3;
    frame.cursorRow = 45;
    TermLayout layout;
    LayoutTerminal(frame, 100, 30, &layout);
    EXPECT_EQ(LayoutRow(layout, 29)[0], 'C');
    EXPECT_TRUE(layout.cursorVisible);
    EXPECT_EQ(layout.cursorRow, 29);
    frame.cursorVisible = false;
    LayoutTerminal(frame, 100, 30, &layout);
    EXPECT_EQ(LayoutRow(layout, 0).substr(0, 3), "top");
}

TEST(TerminalCells, PictureAsHalfBlocksKeepsFourToThree) {
    std::vector<uint8_t> pixels(320 * 200, 0), palette(768, 0);
    for (int y = 0; y < 100; ++y) {
        std::fill(pixels.begin() + y * 320, pixels.begin() + y * 320 + 320, 1);
    }
    palette[3] = 63;  // colour 1: red; top half red, bottom half black
    FrameCopy copy;
    CopyFrame(PictureFrame(pixels, palette), &copy);
    struct Case {
        int columns, rows, width, height;
    };
    // width : 2 * height is 4 : 3 (a cell is half as wide as tall).
    for (const Case& c : {Case{80, 25, 66, 25}, Case{80, 60, 80, 30}, Case{200, 24, 64, 24}}) {
        TermLayout layout;
        LayoutTerminal(copy, c.columns, c.rows, &layout);
        int blocks = 0, minRow = c.rows, maxRow = -1, minColumn = c.columns, maxColumn = -1;
        for (int row = 0; row < c.rows; ++row) {
            for (int column = 0; column < c.columns; ++column) {
                if (layout.cells[row * c.columns + column].ch == 0xDF) {
                    ++blocks;
                    minRow = std::min(minRow, row);
                    maxRow = std::max(maxRow, row);
                    minColumn = std::min(minColumn, column);
                    maxColumn = std::max(maxColumn, column);
                }
            }
        }
        EXPECT_EQ(blocks, c.width * c.height) << c.columns << "x" << c.rows;
        EXPECT_EQ(maxColumn - minColumn + 1, c.width);
        EXPECT_EQ(maxRow - minRow + 1, c.height);
        EXPECT_EQ(minColumn, (c.columns - c.width) / 2);
        const TermCell& topLeft = layout.cells[minRow * c.columns + minColumn];
        const TermCell& bottomLeft = layout.cells[maxRow * c.columns + minColumn];
        EXPECT_EQ(topLeft.fg, 0xFF0000u);
        EXPECT_EQ(bottomLeft.bg, 0u);
    }
}

// The picture's text as the terminal shows it: rows of the layout where
// some text character lies, "row:column:text" for each run.
std::string TextOverPicture(const TermLayout& layout) {
    std::string out;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            const TermCell& cell = layout.cells[row * layout.columns + column];
            if (cell.ch == 0xDF || cell.ch == ' ') continue;
            int start = column;
            std::string run;
            for (; column < layout.columns; ++column) {
                uint8_t ch = layout.cells[row * layout.columns + column].ch;
                if (ch == 0xDF) break;
                run += static_cast<char>(ch);
            }
            while (!run.empty() && run.back() == ' ')
                run.pop_back();
            out += std::to_string(row) + ":" + std::to_string(start) + ":" + run + "\n";
        }
    }
    return out;
}

TEST(TerminalCells, PictureTextDrawnAsCharactersWhereItLies) {
    // A picture of colour 5 everywhere, with text printed in ink 9 on it.
    std::vector<uint8_t> pixels(320 * 200, 5), palette(768, 0);
    palette[5 * 3] = 63;      // colour 5: red
    palette[9 * 3 + 2] = 63;  // ink 9: blue
    auto withText = [&](const std::vector<std::tuple<int, int, std::string>>& texts) {
        std::vector<uint8_t> cells(40 * 25 * 2, 0);
        for (const auto& [row, column, text] : texts) {
            for (size_t i = 0; i < text.size(); ++i) {
                cells[(row * 40 + column + i) * 2] = static_cast<uint8_t>(text[i]);
                cells[(row * 40 + column + i) * 2 + 1] = 9;
            }
        }
        Frame frame = PictureFrame(pixels, palette);
        frame.pictureText = cells.data();
        FrameCopy copy;
        CopyFrame(frame, &copy);
        return copy;
    };
    struct Case {
        int columns, rows;
        std::vector<std::tuple<int, int, std::string>> texts;
        const char* expected;
    };
    std::vector<std::tuple<int, int, std::string>> credits = {{14, 15, "Peli-idea"}};
    std::vector<std::tuple<int, int, std::string>> labels = {
        {4, 0, "PCX-rutiinit by"}, {4, 30, "Bril"}, {24, 0, "(k/e)?"}};
    // Every row of text, on a terminal of 24 rows: two text rows would fall
    // on one row, so some move down one, all in order and none lost but
    // the first when 25 rows do not fit in 24.
    std::vector<std::tuple<int, int, std::string>> everyRow;
    for (int row = 0; row < 25; ++row) {
        everyRow.emplace_back(row, 0, std::string(1, static_cast<char>('A' + row)));
    }
    const Case cases[] = {
        {80, 25, credits, "14:31:Peli-idea\n"},
        {160, 50, credits, "29:62:Peli-idea\n"},
        {80, 25, labels, "4:7:PCX-rutiinit by\n4:56:Bril\n24:7:(k/e)?\n"},
        {80, 24, everyRow,
         "0:8:B\n1:8:C\n2:8:D\n3:8:E\n4:8:F\n5:8:G\n6:8:H\n7:8:I\n8:8:J\n9:8:K\n"
         "10:8:L\n11:8:M\n12:8:N\n13:8:O\n14:8:P\n15:8:Q\n16:8:R\n17:8:S\n18:8:T\n"
         "19:8:U\n20:8:V\n21:8:W\n22:8:X\n23:8:Y\n"},
    };
    for (const Case& c : cases) {
        TermLayout layout;
        LayoutTerminal(withText(c.texts), c.columns, c.rows, &layout);
        EXPECT_EQ(TextOverPicture(layout), c.expected) << c.columns << "x" << c.rows;
    }
    // The characters in their ink on colour 0; the picture around them as
    // it is, and where the text's cells lie the picture's colour 0.
    TermLayout layout;
    LayoutTerminal(withText(labels), 80, 25, &layout);
    const TermCell& p = layout.cells[4 * 80 + 7];
    EXPECT_EQ(p.ch, 'P');
    EXPECT_EQ(p.fg, 0x0000FFu);
    EXPECT_EQ(p.bg, 0u);
    EXPECT_EQ(layout.cells[4 * 80 + 30].bg, 0u);  // under "rutiinit", past the run
    EXPECT_EQ(layout.cells[10 * 80 + 30].fg, 0xFF0000u);
    EXPECT_EQ(layout.pictureLeft, 7);
    EXPECT_EQ(layout.pictureWidth, 66);
}

TEST(TerminalCells, DrawWritesGlyphsNeverControlBytesAndOnlyChanges) {
    std::string row;
    for (int b = 0; b < 32; ++b) {
        row += static_cast<char>(b);
    }
    row += "\x7F\x84\xC9";
    FrameCopy frame = TextFrame(80, 25, row, 0x1E);
    TermLayout want, shown;
    LayoutTerminal(frame, 80, 25, &want);
    std::string out = DrawTerminal(want, &shown, COLOURS_16);
    EXPECT_NE(out.find(" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂ä╔"), std::string::npos);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == 0x1B) {
            EXPECT_EQ(out[i + 1], '[') << "at " << i;
        } else {
            EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte " << int(c) << " at " << i;
        }
    }
    // Unchanged: nothing; cells changed: those, with only the foreground
    // (the last cell drawn was a blank on black), the blank between them
    // written again as it is shorter than a move, a longer gap moved over.
    EXPECT_EQ(DrawTerminal(want, &shown, COLOURS_16), "");
    want.cells[5 * 80 + 10].ch = 'Z';
    want.cells[5 * 80 + 12].ch = 'Y';
    want.cells[5 * 80 + 20].ch = 'X';
    EXPECT_EQ(DrawTerminal(want, &shown, COLOURS_16), "\x1b[6;11H\x1b[37mZ Y\x1b[7CX");
}

// What a terminal shows after the bytes: CUP, CHA, CUF, CUB, ED 2, SGR and
// glyphs, enough to check what DrawTerminal sends.
struct ModelTerminal {
    struct Cell {
        std::string glyph = " ";
        int fg = -2, bg = -2;  // 0xRRGGBB or a DOS text colour; -2 default
        bool blink = false;
    };
    int columns, rows, row = 0, column = 0, fg = -2, bg = -2, top = 0, bottom;
    bool bold = false, blink = false;
    std::vector<Cell> cells;
    ModelTerminal(int c, int r) : columns(c), rows(r), bottom(r - 1), cells(size_t(c) * r) {}

    // Lines of the region from the cursor's row move by n (DL: up, IL:
    // down); the lines that come in are blank in the background colour.
    void MoveLines(int n, bool up) {
        ASSERT_TRUE(row >= top && row <= bottom);
        Cell blank;
        blank.bg = bg;
        auto at = [&](int r) { return cells.begin() + long(r) * columns; };
        for (int i = 0; i < n; ++i) {
            if (up) {
                std::copy(at(row + 1), at(bottom + 1), at(row));
                std::fill(at(bottom), at(bottom + 1), blank);
            } else {
                std::copy_backward(at(row), at(bottom), at(bottom + 1));
                std::fill(at(row), at(row + 1), blank);
            }
        }
    }

    void Sgr(const std::vector<int>& p) {
        const int ANSI_TO_DOS[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        for (size_t i = 0; i < p.size(); ++i) {
            int v = p[i];
            if (v == 0) {
                fg = bg = -2;
                bold = blink = false;
            } else if (v == 1 || v == 22) {
                bold = v == 1;
            } else if (v == 5 || v == 25) {
                blink = v == 5;
            } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
                (v == 38 ? fg : bg) = p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4];
                i += 4;
            } else if (v >= 30 && v <= 37) {
                fg = ANSI_TO_DOS[v - 30];
            } else if (v >= 90 && v <= 97) {
                fg = 8 + ANSI_TO_DOS[v - 90];
            } else if (v >= 40 && v <= 47) {
                bg = ANSI_TO_DOS[v - 40];
            } else if (v >= 100 && v <= 107) {
                bg = 8 + ANSI_TO_DOS[v - 100];
            } else {
                ADD_FAILURE() << "SGR " << v;
            }
        }
    }
    void Feed(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b') {
                ASSERT_EQ(bytes[i + 1], '[');
                size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
                    ++end;
                }
                std::string body = bytes.substr(i + 2, end - i - 2);
                char final = bytes[end];
                i = end + 1;
                if (!body.empty() && body[0] == '?') {
                    continue;  // modes
                }
                std::vector<int> p;
                size_t at = 0;
                while (at <= body.size() && !body.empty()) {
                    size_t semi = body.find(';', at);
                    if (semi == std::string::npos) semi = body.size();
                    p.push_back(semi > at ? std::stoi(body.substr(at, semi - at)) : 0);
                    at = semi + 1;
                }
                int n = p.empty() || p[0] == 0 ? 1 : p[0];
                if (final == 'H') {
                    row = n - 1;
                    column = p.size() > 1 && p[1] > 0 ? p[1] - 1 : 0;
                } else if (final == 'G') {
                    column = n - 1;
                } else if (final == 'C') {
                    column += n;
                } else if (final == 'D') {
                    column -= n;
                } else if (final == 'r') {
                    top = p.empty() ? 0 : p[0] - 1;
                    bottom = p.size() > 1 ? p[1] - 1 : rows - 1;
                    row = column = 0;
                } else if (final == 'M' || final == 'L') {
                    MoveLines(n, final == 'M');
                } else if (final == 'J') {
                    cells.assign(cells.size(), Cell());
                } else if (final == 'm') {
                    Sgr(p.empty() ? std::vector<int>{0} : p);
                } else {
                    ADD_FAILURE() << "sequence " << body << final;
                }
                continue;
            }
            size_t length = 1;
            unsigned char lead = static_cast<unsigned char>(bytes[i]);
            length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            ASSERT_TRUE(row >= 0 && row < rows && column >= 0 && column < columns)
                << row << "," << column;
            Cell& cell = cells[size_t(row) * columns + column];
            cell.glyph = bytes.substr(i, length);
            cell.fg = fg;
            cell.bg = bg;
            cell.blink = blink;
            if (column + 1 < columns) ++column;
            i += length;
        }
    }
};

// How a cell looks: a blank and a half block by their colours (top,
// bottom), a glyph with its colours.
std::string Looks(const std::string& glyph, int fg, int bg, bool blink) {
    int top = fg, bottom = bg;
    if (glyph == " ") {
        return "blank " + std::to_string(bg);
    }
    if (glyph == "▄") {
        std::swap(top, bottom);
    } else if (glyph != "▀") {
        return glyph + " " + std::to_string(fg) + "/" + std::to_string(bg) + (blink ? "b" : "");
    }
    if (top == bottom) {
        return "blank " + std::to_string(bg);
    }
    return "half " + std::to_string(top) + "/" + std::to_string(bottom);
}

std::string ScreenDifference(const TermLayout& want, const ModelTerminal& model,
                             TerminalColours colours) {
    for (int i = 0; i < want.columns * want.rows; ++i) {
        const TermCell& cell = want.cells[i];
        auto code = [&](uint32_t rgb) {
            return colours == COLOURS_TRUE ? int(rgb) : NearestTextColour(rgb);
        };
        std::string expected =
            Looks(Cp437GlyphUtf8(cell.ch), code(cell.fg), code(cell.bg), cell.blink);
        const ModelTerminal::Cell& got = model.cells[i];
        std::string seen = Looks(got.glyph, got.fg, got.bg, got.blink);
        if (seen != expected) {
            return "cell " + std::to_string(i % want.columns) + "," +
                   std::to_string(i / want.columns) + ": " + seen + " instead of " + expected;
        }
    }
    return "";
}

TEST(TerminalCells, ChangesDrawnByDeltasShowEveryFrame) {
    // Text in several colours and blink, then a picture fading step by step
    // (each step a new palette, so halves change one at a time or both),
    // then text again: the model terminal must show each layout exactly,
    // and after the first full draw no SGR resets.
    std::vector<uint8_t> pixels(320 * 200), palette(768);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            pixels[y * 320 + x] = static_cast<uint8_t>((x / 40) * 8 + (y / 25) % 8);
        }
    }
    std::vector<FrameCopy> frames;
    frames.push_back(TextFrame(80, 25, "Hello \x01\x02 world", 0x1E));
    frames.push_back(TextFrame(80, 25, "Hellp \x01\x02 wprld", 0x9C));
    for (int step = 0; step < 6; ++step) {
        for (int i = 0; i < 256; ++i) {
            palette[i * 3] = static_cast<uint8_t>(std::max(0, (i * 7) % 64 - step * 9));
            palette[i * 3 + 1] = static_cast<uint8_t>(std::max(0, (i * 3) % 64 - step * 11));
            palette[i * 3 + 2] = static_cast<uint8_t>(step % 2 ? 0 : (i % 4) * 20);
        }
        FrameCopy copy;
        CopyFrame(PictureFrame(pixels, palette), &copy);
        frames.push_back(copy);
    }
    frames.push_back(TextFrame(80, 25, "Back", 0x07));
    for (TerminalColours colours : {COLOURS_TRUE, COLOURS_16}) {
        ModelTerminal model(80, 25);
        TermLayout shown;
        for (size_t f = 0; f < frames.size(); ++f) {
            TermLayout want;
            LayoutTerminal(frames[f], 80, 25, &want);
            std::string out = DrawTerminal(want, &shown, colours);
            if (f > 0) {
                EXPECT_EQ(out.find("\x1b[0"), std::string::npos) << "frame " << f;
            }
            model.Feed(out);
            EXPECT_EQ(ScreenDifference(want, model, colours), "")
                << "frame " << f << " colours " << colours;
        }
    }
}

TEST(TerminalCells, LinesMovedAsAWholeAreScrolledNotRedrawn) {
    // A title row, 23 rows of full lines and a status row, as the reader
    // shows them, moved by one line and more either way: the terminal must
    // show each screen, and one line of scroll costs little.
    auto screen = [](int first) {
        FrameCopy frame = TextFrame(80, 25, " Title", 0x70);
        for (int row = 1; row < 24; ++row) {
            std::string line = "Line " + std::to_string(first + row) + " ";
            while (line.size() < 80)
                line += char('a' + (first + row + line.size()) % 26);
            for (int column = 0; column < 80; ++column) {
                frame.cells[(row * 80 + column) * 2] = static_cast<uint8_t>(line[column]);
            }
        }
        std::string status = " Lines: " + std::to_string(first + 1);
        for (size_t column = 0; column < status.size(); ++column) {
            frame.cells[(24 * 80 + column) * 2] = static_cast<uint8_t>(status[column]);
        }
        return frame;
    };
    struct Step {
        int first;
        size_t maxBytes;
    };
    const Step steps[] = {{0, 100000}, {1, 400}, {2, 400},    {5, 2000},
                          {4, 400},    {2, 600}, {40, 100000}};
    ModelTerminal model(80, 25);
    TermLayout shown;
    for (const Step& step : steps) {
        TermLayout want;
        LayoutTerminal(screen(step.first), 80, 25, &want);
        std::string out = DrawTerminal(want, &shown, COLOURS_TRUE);
        model.Feed(out);
        EXPECT_EQ(ScreenDifference(want, model, COLOURS_TRUE), "") << "first line " << step.first;
        EXPECT_LE(out.size(), step.maxBytes) << "first line " << step.first;
    }
}

TEST(TerminalCells, HalfBlockKeepsTheColourAlreadySet) {
    // Upper halves stay red, lower halves go from black to blue: each cell
    // sends only a new background (or, drawn the other way up, foreground),
    // never both.
    std::vector<uint8_t> pixels(320 * 200, 0), palette(768, 0);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            pixels[y * 320 + x] = (y * 50 / 200) % 2 == 0 ? 1 : 2;
        }
    }
    palette[3] = 63;
    FrameCopy copy;
    CopyFrame(PictureFrame(pixels, palette), &copy);
    TermLayout want, shown;
    LayoutTerminal(copy, 80, 25, &want);
    DrawTerminal(want, &shown, COLOURS_TRUE);
    palette[8] = 40;
    CopyFrame(PictureFrame(pixels, palette), &copy);
    LayoutTerminal(copy, 80, 25, &want);
    std::string out = DrawTerminal(want, &shown, COLOURS_TRUE);
    EXPECT_EQ(out.find("38;2;255;0;0"), std::string::npos);
    // 66 x 25 cells change; one colour and a glyph each, a move per row.
    EXPECT_LT(out.size(), size_t(66 * 25 * 4 + 25 * 8 + 25 * 20));
}

}  // namespace
