// A heavy bitmap font for large lettering, drawn scaled up with a shaded
// face, an outline and a drop shadow.
#include <algorithm>
#include <vector>

#include "tools/assets/assets.h"

namespace {

// One glyph: its first row in the 11-row cell and its rows, '#' set.
struct Glyph {
    // Code point as DecodeUtf8 yields it, and the key FindGlyph compares; a character without an
    // entry is drawn as '?'.
    char32_t ch;
    // Capitals start at 2 and fill rows 2 to 8. Ä and Ö start at 0 to make room for the dots, and
    // g, with top 4 and seven rows, ends on row 10, the last of the cell.
    int top;
    const char* rows;  // rows separated by '|', all of one width
};

// Widths differ from glyph to glyph, and the first row of an entry sets the width for all its
// rows. The '?' entry must stay, because TextMask falls back on it without checking the result.
const Glyph kGlyphs[] = {
    {U'A', 2, ".###.|#...#|#...#|#####|#...#|#...#|#...#"},
    {U'B', 2, "####.|#...#|#...#|####.|#...#|#...#|####."},
    {U'C', 2, ".###.|#...#|#....|#....|#....|#...#|.###."},
    {U'D', 2, "####.|#...#|#...#|#...#|#...#|#...#|####."},
    {U'E', 2, "#####|#....|#....|####.|#....|#....|#####"},
    {U'F', 2, "#####|#....|#....|####.|#....|#....|#...."},
    {U'G', 2, ".###.|#...#|#....|#.###|#...#|#...#|.####"},
    {U'H', 2, "#...#|#...#|#...#|#####|#...#|#...#|#...#"},
    {U'I', 2, "###|.#.|.#.|.#.|.#.|.#.|###"},
    {U'J', 2, "..###|...#.|...#.|...#.|#..#.|#..#.|.##.."},
    {U'K', 2, "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#"},
    {U'L', 2, "#....|#....|#....|#....|#....|#....|#####"},
    {U'M', 2, "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#"},
    {U'N', 2, "#...#|##..#|#.#.#|#..##|#...#|#...#|#...#"},
    {U'O', 2, ".###.|#...#|#...#|#...#|#...#|#...#|.###."},
    {U'P', 2, "####.|#...#|#...#|####.|#....|#....|#...."},
    {U'Q', 2, ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#"},
    {U'R', 2, "####.|#...#|#...#|####.|#.#..|#..#.|#...#"},
    {U'S', 2, ".####|#....|#....|.###.|....#|....#|####."},
    {U'T', 2, "#####|..#..|..#..|..#..|..#..|..#..|..#.."},
    {U'U', 2, "#...#|#...#|#...#|#...#|#...#|#...#|.###."},
    {U'V', 2, "#...#|#...#|#...#|#...#|#...#|.#.#.|..#.."},
    {U'W', 2, "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#."},
    {U'X', 2, "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#"},
    {U'Y', 2, "#...#|#...#|.#.#.|..#..|..#..|..#..|..#.."},
    {U'Z', 2, "#####|....#|...#.|..#..|.#...|#....|#####"},
    {U'Ä', 0, ".#.#.|.....|.###.|#...#|#...#|#####|#...#|#...#|#...#"},
    {U'Ö', 0, ".#.#.|.....|.###.|#...#|#...#|#...#|#...#|#...#|.###."},
    {U'a', 4, ".###.|....#|.####|#...#|.####"},
    {U'b', 2, "#....|#....|####.|#...#|#...#|#...#|####."},
    {U'c', 4, ".####|#....|#....|#....|.####"},
    {U'd', 2, "....#|....#|.####|#...#|#...#|#...#|.####"},
    {U'e', 4, ".###.|#...#|#####|#....|.####"},
    {U'f', 2, "..##|.#..|####|.#..|.#..|.#..|.#.."},
    {U'g', 4, ".####|#...#|#...#|#...#|.####|....#|.###."},
    {U'h', 2, "#....|#....|####.|#...#|#...#|#...#|#...#"},
    {U'i', 2, "#|.|#|#|#|#|#"},
    {U'j', 2, "..#|...|..#|..#|..#|..#|..#|#.#|.#."},
    {U'k', 2, "#...|#...|#..#|#.#.|##..|#.#.|#..#"},
    {U'l', 2, "#|#|#|#|#|#|#"},
    {U'm', 4, "####.|#.#.#|#.#.#|#.#.#|#.#.#"},
    {U'n', 4, "####.|#...#|#...#|#...#|#...#"},
    {U'o', 4, ".###.|#...#|#...#|#...#|.###."},
    {U'p', 4, "####.|#...#|#...#|#...#|####.|#....|#...."},
    {U'q', 4, ".####|#...#|#...#|#...#|.####|....#|....#"},
    {U'r', 4, "#.##|##..|#...|#...|#..."},
    {U's', 4, ".####|#....|.###.|....#|####."},
    {U't', 2, ".#..|.#..|####|.#..|.#..|.#..|..##"},
    {U'u', 4, "#...#|#...#|#...#|#...#|.####"},
    {U'v', 4, "#...#|#...#|#...#|.#.#.|..#.."},
    {U'w', 4, "#...#|#...#|#.#.#|#.#.#|.#.#."},
    {U'x', 4, "#...#|.#.#.|..#..|.#.#.|#...#"},
    {U'y', 4, "#...#|#...#|#...#|.####|....#|...#.|.##.."},
    {U'z', 4, "#####|...#.|..#..|.#...|#####"},
    {U'ä', 2, ".#.#.|.....|.###.|....#|.####|#...#|.####"},
    {U'ö', 2, ".#.#.|.....|.###.|#...#|#...#|#...#|.###."},
    {U'0', 2, ".###.|#...#|#..##|#.#.#|##..#|#...#|.###."},
    {U'1', 2, ".#.|##.|.#.|.#.|.#.|.#.|###"},
    {U'2', 2, ".###.|#...#|....#|...#.|..#..|.#...|#####"},
    {U'3', 2, "#####|...#.|..#..|...#.|....#|#...#|.###."},
    {U'4', 2, "...#.|..##.|.#.#.|#..#.|#####|...#.|...#."},
    {U'5', 2, "#####|#....|####.|....#|....#|#...#|.###."},
    {U'6', 2, "..##.|.#...|#....|####.|#...#|#...#|.###."},
    {U'7', 2, "#####|....#|...#.|..#..|.#...|.#...|.#..."},
    {U'8', 2, ".###.|#...#|#...#|.###.|#...#|#...#|.###."},
    {U'9', 2, ".###.|#...#|#...#|.####|....#|...#.|.##.."},
    {U' ', 2, "..."},
    {U'!', 2, "#|#|#|#|#|.|#"},
    {U'?', 2, ".###.|#...#|....#|...#.|..#..|.....|..#.."},
    {U'.', 8, "#"},
    {U',', 8, ".#|#."},
    {U'-', 5, "####"},
    {U'=', 4, "#####|.....|#####"},
    {U':', 4, "#|.|.|.|#"},
    {U'/', 2, "......#|.....#.|....#..|...#...|..#....|.#.....|#......"},
    {U'\'', 2, "#|#"},
};

// Linear search that returns a pointer into the static table, so the caller does not own it, or
// nullptr for a character without an entry.
const Glyph* FindGlyph(char32_t ch) {
    for (const Glyph& g : kGlyphs)
        if (g.ch == ch) return &g;
    return nullptr;
}

}  // namespace

// Malformed input does not stop decoding: each bad byte becomes U+FFFD and decoding resumes at the
// next byte. C3 84 gives U+00C4, while C3 41 gives U+FFFD followed by 'A'.
std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        // Unsigned, because a signed char of 0x80 or more would be negative and the shifts below
        // would not match.
        unsigned char c = utf8[i];
        // The number of continuation bytes follows from the high bits of the lead byte: 110 means
        // one, 1110 two, 11110 three. Anything else, such as a stray continuation byte, gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The second test catches a sequence cut off by the end of the text, so the loop below can
        // read its continuation bytes without a bounds check.
        if (extra < 0 || i + extra >= utf8.size()) {
            out.push_back(U'\uFFFD');
            i++;
            continue;
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes. For C3 84 that leaves 3, and the loop makes it (3 << 6) | 4 =
        // 0xC4.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool bad = false;
        for (int k = 1; k <= extra; k++) {
            unsigned char d = utf8[i + k];
            if ((d & 0xC0) != 0x80) bad = true;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(bad ? U'\uFFFD' : cp);
        // After a bad sequence only the lead byte is skipped, so a valid character right behind it
        // is still decoded.
        i += bad ? 1 : extra + 1;
    }
    return out;
}

// Expands a glyph into a full cell of width by GLYPH_ROWS bytes, row by row, 1 for set. Returns
// false and leaves both outputs untouched if the character has no glyph.
bool GlyphBitmap(char32_t ch, int* width, std::vector<uint8_t>* bits) {
    const Glyph* g = FindGlyph(ch);
    if (!g) return false;
    std::string_view rows = g->rows;
    // Without a '|' find returns npos, which becomes negative as an int; a glyph of one row, such
    // as '-' or the space, then takes its whole string as the width.
    int w = int(rows.find('|'));
    if (w < 0) w = int(rows.size());
    *width = w;
    // Clears the whole cell, so the rows above top and below the last row of the glyph stay blank.
    bits->assign(size_t(w) * GLYPH_ROWS, 0);
    // For 'A', with top 2 and width 5, the first '#' in column 1 lands at index 2 * 5 + 1 = 11.
    int row = g->top, column = 0;
    for (char c : rows) {
        if (c == '|') {
            row++;
            column = 0;
            continue;
        }
        // The bounds keep an overlong row or a glyph that is too tall from writing outside its
        // place in the cell.
        if (c == '#' && row < GLYPH_ROWS && column < w) (*bits)[row * w + column] = 1;
        column++;
    }
    return true;
}

// Lays the glyphs side by side in one mask of *columns by GLYPH_ROWS bytes. The first pass
// measures, since the row length must be known before anything can be placed. Empty text gives 0
// columns and an empty mask.
std::vector<uint8_t> TextMask(std::string_view utf8, int spacing, int* columns) {
    std::u32string text = DecodeUtf8(utf8);
    std::vector<std::vector<uint8_t>> glyphs;
    std::vector<int> widths;
    int total = 0;
    for (char32_t ch : text) {
        int w;
        std::vector<uint8_t> bits;
        if (!GlyphBitmap(ch, &w, &bits)) GlyphBitmap(U'?', &w, &bits);
        // Spacing goes between glyphs, not before the first: "AI" with spacing 1 is 5 + 1 + 3 = 9
        // columns.
        total += (glyphs.empty() ? 0 : spacing) + w;
        glyphs.push_back(bits);
        widths.push_back(w);
    }
    *columns = total;
    std::vector<uint8_t> mask(size_t(total) * GLYPH_ROWS, 0);
    int x = 0;
    for (size_t i = 0; i < glyphs.size(); i++) {
        for (int r = 0; r < GLYPH_ROWS; r++)
            for (int c = 0; c < widths[i]; c++)
                mask[r * total + x + c] = glyphs[i][r * widths[i] + c];
        x += widths[i] + spacing;
    }
    return mask;
}

// Width of the lettering in canvas pixels, without outline and shadow, which reach beyond it.
int TextWidth(std::string_view utf8, const TextStyle& style) {
    int columns;
    TextMask(utf8, style.spacing, &columns);
    return columns * style.scaleX;
}

// x and y are the top left corner of the 11-row cell, so capitals begin two scaled rows below y.
// Both scales must be at least 1, as they are used as divisors.
void DrawText(Canvas& canvas, int x, int y, std::string_view utf8, const TextStyle& style) {
    int columns;
    std::vector<uint8_t> mask = TextMask(utf8, style.spacing, &columns);
    int w = columns * style.scaleX, h = GLYPH_ROWS * style.scaleY;
    // Cells outside the mask read as blank, so the neighbour tests below need no edge cases.
    auto cell = [&](int cx, int cy) {
        if (cx < 0 || cy < 0 || cx >= columns || cy >= GLYPH_ROWS) return false;
        return mask[cy * columns + cx] != 0;
    };
    // Tells whether the face covers a pixel, relative to the text's corner. The range check must
    // come before the division, which rounds towards zero: -1 / 4 is 0 and would hit the first
    // column.
    auto on = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= w || py >= h) return false;
        int cx = px / style.scaleX, cy = py / style.scaleY;
        if (cell(cx, cy)) return true;
        if (!style.smooth) return false;
        // A blank cell between two diagonal neighbours of a stroke gets the
        // triangle at their shared corner, so diagonals read as lines.
        double u = (px % style.scaleX + 0.5) / style.scaleX,
               v = (py % style.scaleY + 0.5) / style.scaleY;
        for (int dy = -1; dy <= 1; dy += 2)
            for (int dx = -1; dx <= 1; dx += 2) {
                // Both side neighbours must be set and the cell diagonally between them blank. If
                // that one is set too, the three form a solid corner, which stays square.
                if (!cell(cx + dx, cy) || !cell(cx, cy + dy) || cell(cx + dx, cy + dy)) continue;
                // Sum of the distances to the shared corner, in cell units; below 1 the pixel lies
                // in the triangle. At scale 4 by 4 this fills 6 of the 16 pixels.
                double along = (dx < 0 ? u : 1 - u) + (dy < 0 ? v : 1 - v);
                if (along < 1) return true;
            }
        return false;
    };
    // The outline lies outside the text box, so its scan has to start and end at least
    // outlineWidth pixels beyond it.
    int pad =
        std::max(style.outlineWidth, std::max(std::abs(style.shadowDx), std::abs(style.shadowDy))) +
        1;
    // Shadow first, then the outline ring, then the face on top.
    if (style.shadow >= 0)
        for (int py = 0; py < h; py++)
            for (int px = 0; px < w; px++)
                if (on(px, py))
                    PutPixel(canvas, x + px + style.shadowDx, y + py + style.shadowDy,
                             style.shadow);
    // A negative colour turns the outline off, as it does the shadow and the highlight.
    if (style.outline >= 0)
        for (int py = -pad; py < h + pad; py++)
            for (int px = -pad; px < w + pad; px++) {
                if (on(px, py)) continue;
                bool near = false;
                // Searches a square around the pixel and stops at the first hit, which gives the
                // ring square corners. With width 0 only the blank pixel itself is tested, so no
                // ring appears.
                for (int dy = -style.outlineWidth; dy <= style.outlineWidth && !near; dy++)
                    for (int dx = -style.outlineWidth; dx <= style.outlineWidth && !near; dx++)
                        near = on(px + dx, py + dy);
                if (near) PutPixel(canvas, x + px, y + py, style.outline);
            }
    // The face gradient spans the cap height (rows 2-8) so that every letter
    // of a line is shaded alike.
    double capTop = 2.0 * style.scaleY, capBottom = 9.0 * style.scaleY - 1;
    for (int py = 0; py < h; py++)
        for (int px = 0; px < w; px++) {
            if (!on(px, py)) continue;
            // At scaleY 4 the ramp runs from py 8 (0.0) to py 35 (1.0). Dots on capitals give
            // values below 0 and descenders values above 1, so RampColour is also called outside
            // that range.
            int colour = RampColour(style.face, (py - capTop) / (capBottom - capTop));
            // A face pixel with nothing directly above it is a top edge and takes the highlight
            // instead of the ramp, one canvas pixel thick at any scale.
            if (style.highlight >= 0 && !on(px, py - 1)) colour = style.highlight;
            PutPixel(canvas, x + px, y + py, colour);
        }
}

// Centres the lettering alone; outline and shadow do not count. Text wider than the canvas gets a
// negative x and overhangs on both sides.
void DrawTextCentred(Canvas& canvas, int y, std::string_view utf8, const TextStyle& style) {
    DrawText(canvas, (CANVAS_WIDTH - TextWidth(utf8, style)) / 2, y, utf8, style);
}
