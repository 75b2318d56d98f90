/*
 * Builds the demo screens by name, as data that a presenter can show and a test can compute again.
 * Text screens get their characters from DemoTextRow and their attributes by position; the picture
 * comes from DemoPixel and DemoPaletteEntry. The Frame points into the vectors of the same
 * DemoScreen, so that object must outlive each use of the frame, and the frame in a copy would
 * still point at the original's data.
 */
#include "tests/host/demo_screens.h"

#include <cstring>

using namespace host;

namespace {

const uint8_t FRAME_ATTRIBUTE = 0x1F;  // white on blue
const uint8_t TEXT_ATTRIBUTE = 0x1E;   // yellow on blue
// 0xCE is 1 100 1110 in binary: the blink bit, background 4 and text colour 14.
const uint8_t BLINK_ATTRIBUTE = 0xCE;  // blinking yellow on red

std::string Framed(std::string inside) {
    inside.resize(78, ' ');
    return "\xBA" + inside + "\xBA";
}

}  // namespace

// The result must be 80 bytes long, because MakeDemoScreen reads text[0] to text[79] unchecked;
// Framed pads or cuts the inside to 78 for that.
std::string DemoTextRow(int row, int rows) {
    if (row == 0) {
        return "\xC9" + std::string(78, '\xCD') + "\xBB";
    }
    if (row == rows - 1) {
        return "\xC8" + std::string(78, '\xCD') + "\xBC";
    }
    switch (row) {
        case 1:
            return Framed(
                " Host demo: \x84\x94 \x8E\x99 \x86\x8F \xDA\xC4\xC2\xC4\xBF "
                "\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF \xFE");
        case 2: {
            // The space stands in for byte 0, so glyph b lands in column b + 1 after the border,
            // and 0x7F follows in column 33.
            std::string glyphs = " ";
            for (int b = 1; b < 0x20; ++b) {
                glyphs += static_cast<char>(b);
            }
            return Framed(glyphs + "\x7F");
        }
        // The length of 29 is given because the text holds a NUL. The literal is split so that a
        // letter such as the B of BS isn't read as part of the hex escape before it.
        case 3:
            return Framed(
                std::string(" NUL\0BEL\x07"
                            "BS\x08"
                            "TAB\x09"
                            "LF\x0A"
                            "CR\x0D"
                            "ESC\x1B"
                            "end",
                            29));
        case 4:
            return Framed(" Blinking: BLINK");
        default:
            return Framed(std::string());
    }
}

void DemoPaletteEntry(int i, uint8_t rgb[3]) {
    // Entry 100 as an example: 100 % 64 = 36, 100 / 4 = 25 and 63 - 36 = 27.
    rgb[0] = static_cast<uint8_t>(i % 64);
    rgb[1] = static_cast<uint8_t>((i / 4) % 64);
    rgb[2] = static_cast<uint8_t>(63 - i % 64);
}

bool MakeDemoScreen(const std::string& name, DemoScreen* screen) {
    Frame& frame = screen->frame;
    if (name == "text" || name == "text50") {
        int rows = name == "text" ? 25 : 50;
        frame.kind = FRAME_TEXT;
        frame.columns = 80;
        frame.rows = rows;
        // Both sizes make a screen 400 lines high: 25 * 16 and 50 * 8.
        frame.fontHeight = rows == 25 ? 16 : 8;
        screen->cells.assign(80 * rows * 2, 0);
        for (int row = 0; row < rows; ++row) {
            std::string text = DemoTextRow(row, rows);
            for (int column = 0; column < 80; ++column) {
                uint8_t* cell = &screen->cells[(row * 80 + column) * 2];
                cell[0] = static_cast<uint8_t>(text[column]);
                bool inside = row > 0 && row < rows - 1 && column > 0 && column < 79;
                cell[1] = inside ? TEXT_ATTRIBUTE : FRAME_ATTRIBUTE;
                // Must match row 4 of DemoTextRow: the border and the 11 characters before BLINK
                // put the word in columns 12 to 16. The cursor at 18 leaves one blank cell after
                // it.
                if (row == 4 && column >= 12 && column < 17) {
                    cell[1] = BLINK_ATTRIBUTE;
                }
            }
        }
        // Taken after assign, which may move the buffer; the picture's pointers are set last for
        // the same reason.
        frame.cells = screen->cells.data();
        frame.cursorVisible = true;
        frame.cursorColumn = 18;
        frame.cursorRow = 4;
        return true;
    }
    if (name == "picture") {
        frame.kind = FRAME_PICTURE;
        screen->pixels.resize(PICTURE_WIDTH * PICTURE_HEIGHT);
        for (int y = 0; y < PICTURE_HEIGHT; ++y) {
            for (int x = 0; x < PICTURE_WIDTH; ++x) {
                screen->pixels[y * PICTURE_WIDTH + x] = static_cast<uint8_t>(DemoPixel(x, y));
            }
        }
        screen->palette.resize(256 * 3);
        for (int i = 0; i < 256; ++i) {
            DemoPaletteEntry(i, &screen->palette[i * 3]);
        }
        frame.pixels = screen->pixels.data();
        frame.palette = screen->palette.data();
        return true;
    }
    if (name == "blank") {
        frame.kind = FRAME_BLANK;
        return true;
    }
    return false;
}
