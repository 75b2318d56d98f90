// Frame rendering to RGB and PNG writing (libpng). See render.h.
#include "host/render.h"

// The browser build has no libpng: the page makes its PNGs from the canvas.
#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <cstdio>
#include <cstring>

namespace host {

namespace {

// Two bytes for each cell, character then attribute, as in a text frame.
const size_t PICTURE_TEXT_BYTES = PICTURE_TEXT_COLUMNS * PICTURE_TEXT_ROWS * 2;

// These limits also keep columns * rows * 2 small enough for int arithmetic in CopyFrame.
const int MAX_TEXT_COLUMNS = 255;
const int MAX_TEXT_ROWS = 255;
const int BLANK_WIDTH = 640;
const int BLANK_HEIGHT = 400;
const uint8_t LINE_DRAWING_FIRST = 0xC0;
const uint8_t LINE_DRAWING_LAST = 0xDF;

}  // namespace

const uint8_t kTextPalette[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// Only the low four bits of the colour count, so no index can leave the table. Colour 6 is {42,
// 21, 0}, which expands to 170, 85, 0 and gives 0xAA5500.
uint32_t TextColourRgb(int colour) {
    const uint8_t* c = kTextPalette[colour & 15];
    return static_cast<uint32_t>(Expand6(c[0])) << 16 | Expand6(c[1]) << 8 | Expand6(c[2]);
}

int TextCellWidth(int columns) {
    return columns <= 80 ? 9 : 8;
}

// The copy is reset first, so a frame that passes neither test below stays FRAME_BLANK with empty
// vectors. The caller's buffers must hold the full sizes read here; only null pointers and the
// text dimensions are checked.
void CopyFrame(const Frame& frame, FrameCopy* copy) {
    *copy = FrameCopy();
    if (frame.kind == FRAME_TEXT && frame.cells != nullptr && frame.columns > 0 && frame.rows > 0 &&
        frame.columns <= MAX_TEXT_COLUMNS && frame.rows <= MAX_TEXT_ROWS) {
        copy->kind = FRAME_TEXT;
        copy->columns = frame.columns;
        copy->rows = frame.rows;
        // Only heights 8 and 16 are kept, so a height of 14 becomes 16. SameFrame must round in
        // the same way.
        copy->fontHeight = frame.fontHeight <= 8 ? 8 : 16;
        // A cursor outside the grid is stored as not visible, so the drawing code needs no bounds
        // check for it.
        copy->cursorVisible = frame.cursorVisible && frame.cursorColumn >= 0 &&
                              frame.cursorRow >= 0 && frame.cursorColumn < frame.columns &&
                              frame.cursorRow < frame.rows;
        copy->cursorColumn = frame.cursorColumn;
        copy->cursorRow = frame.cursorRow;
        copy->cells.assign(frame.cells, frame.cells + frame.columns * frame.rows * 2);
    } else if (frame.kind == FRAME_PICTURE && frame.pixels != nullptr && frame.palette != nullptr) {
        copy->kind = FRAME_PICTURE;
        copy->pixels.assign(frame.pixels, frame.pixels + PICTURE_WIDTH * PICTURE_HEIGHT);
        copy->palette.assign(frame.palette, frame.palette + 256 * 3);
        if (frame.pictureText != nullptr) {
            copy->pictureText.assign(frame.pictureText, frame.pictureText + PICTURE_TEXT_BYTES);
        }
    }
}

// Compares with the caller's buffers directly, so an unchanged text or picture frame is recognised
// without being copied. The values CopyFrame adjusts, font height and cursor visibility, are
// adjusted here before they are compared.
bool SameFrame(const FrameCopy& copy, const Frame& frame) {
    FrameCopy other;
    if (frame.kind != copy.kind) {
        return false;
    }
    if (copy.kind == FRAME_TEXT) {
        bool cursor = frame.cursorVisible && frame.cursorColumn >= 0 && frame.cursorRow >= 0 &&
                      frame.cursorColumn < frame.columns && frame.cursorRow < frame.rows;
        // The null and size tests must come before memcmp: they ensure that the caller's cells
        // cover the copy's length. The cursor's position counts only while it shows, so moving a
        // hidden cursor is no change.
        return frame.cells != nullptr && frame.columns == copy.columns && frame.rows == copy.rows &&
               (frame.fontHeight <= 8 ? 8 : 16) == copy.fontHeight &&
               cursor == copy.cursorVisible &&
               (!cursor ||
                (frame.cursorColumn == copy.cursorColumn && frame.cursorRow == copy.cursorRow)) &&
               std::memcmp(frame.cells, copy.cells.data(), copy.cells.size()) == 0;
    }
    if (copy.kind == FRAME_PICTURE) {
        // A null pictureText matches only an empty copy, so text appearing over or leaving an
        // unchanged picture makes the frames differ.
        return frame.pixels != nullptr && frame.palette != nullptr &&
               std::memcmp(frame.pixels, copy.pixels.data(), copy.pixels.size()) == 0 &&
               std::memcmp(frame.palette, copy.palette.data(), copy.palette.size()) == 0 &&
               (frame.pictureText == nullptr
                    ? copy.pictureText.empty()
                    : !copy.pictureText.empty() &&
                          std::memcmp(frame.pictureText, copy.pictureText.data(),
                                      PICTURE_TEXT_BYTES) == 0);
    }
    CopyFrame(frame, &other);
    return other.kind == FRAME_BLANK;
}

bool FrameBlinks(const FrameCopy& frame) {
    if (frame.kind != FRAME_TEXT) {
        return false;
    }
    if (frame.cursorVisible) {
        return true;
    }
    // Starts at 1 and steps by 2 to visit only the attribute bytes.
    for (size_t i = 1; i < frame.cells.size(); i += 2) {
        if (frame.cells[i] & ATTRIBUTE_BLINK) {
            return true;
        }
    }
    return false;
}

void RenderFrame(const FrameCopy& frame, bool blinkOn, bool cursorOn, std::vector<uint32_t>* out,
                 int* width, int* height) {
    const uint32_t OPAQUE = 0xFF000000u;
    if (frame.kind == FRAME_PICTURE) {
        *width = PICTURE_WIDTH;
        *height = PICTURE_HEIGHT;
        // The palette is converted once into a table, so each pixel costs one lookup. Pixels are
        // bytes, so an index cannot pass 255.
        uint32_t colours[256];
        for (int i = 0; i < 256; ++i) {
            const uint8_t* p = &frame.palette[i * 3];
            colours[i] = OPAQUE | static_cast<uint32_t>(Expand6(p[0])) << 16 | Expand6(p[1]) << 8 |
                         Expand6(p[2]);
        }
        out->resize(PICTURE_WIDTH * PICTURE_HEIGHT);
        for (size_t i = 0; i < out->size(); ++i) {
            (*out)[i] = colours[frame.pixels[i]];
        }
        return;
    }
    if (frame.kind != FRAME_TEXT) {
        *width = BLANK_WIDTH;
        *height = BLANK_HEIGHT;
        out->assign(BLANK_WIDTH * BLANK_HEIGHT, OPAQUE);
        return;
    }
    *width = frame.columns * TextCellWidth(frame.columns);
    *height = frame.rows * frame.fontHeight;
    out->resize(static_cast<size_t>(*width) * *height);
    for (int row = 0; row < frame.rows; ++row) {
        for (int column = 0; column < frame.columns; ++column) {
            RenderTextCell(frame, column, row, blinkOn, cursorOn, out->data(), *width);
        }
    }
}

// The caller must pass a text frame and a cell inside it, as nothing is checked here.
bool CellBlinks(const FrameCopy& frame, int column, int row) {
    return (frame.cells[(row * frame.columns + column) * 2 + 1] & ATTRIBUTE_BLINK) ||
           (frame.cursorVisible && row == frame.cursorRow && column == frame.cursorColumn);
}

// pixels is the start of the whole image, not of the cell, and width is the image's row length in
// pixels. Every dot of the cell is written, background included, so a cell can be redrawn over its
// old look.
void RenderTextCell(const FrameCopy& frame, int column, int row, bool blinkOn, bool cursorOn,
                    uint32_t* pixels, int width) {
    const uint32_t OPAQUE = 0xFF000000u;
    int cellWidth = TextCellWidth(frame.columns);
    int cellHeight = frame.fontHeight;
    const uint8_t* font = HostFontGlyphs(cellHeight);
    const uint8_t* cell = &frame.cells[(row * frame.columns + column) * 2];
    uint8_t ch = cell[0];
    uint8_t attribute = cell[1];
    uint32_t fg = OPAQUE | TextColourRgb(attribute & 15);
    // Three bits only, since bit 7 is blink. Attribute 0x9E gives foreground 14 on background 1,
    // blinking.
    uint32_t bg = OPAQUE | TextColourRgb((attribute >> 4) & 7);
    bool hidden = (attribute & ATTRIBUTE_BLINK) && !blinkOn;
    bool cursorHere =
        cursorOn && frame.cursorVisible && row == frame.cursorRow && column == frame.cursorColumn;
    // A glyph takes cellHeight bytes, one per scan line, so character 65 at height 16 starts at
    // byte 1040.
    const uint8_t* glyph = font + ch * cellHeight;
    bool repeatEighth = ch >= LINE_DRAWING_FIRST && ch <= LINE_DRAWING_LAST;
    for (int y = 0; y < cellHeight; ++y) {
        uint32_t* line =
            pixels + static_cast<size_t>(row * cellHeight + y) * width + column * cellWidth;
        uint8_t bits = hidden ? 0 : glyph[y];
        // The cursor: the two scan lines above the bottom one, all 9 dots.
        bool cursorLine = cursorHere && (y == cellHeight - 3 || y == cellHeight - 2);
        if (cursorLine) {
            bits = 0xFF;
        }
        // The highest bit is the leftmost dot.
        for (int x = 0; x < 8; ++x) {
            line[x] = (bits & (0x80 >> x)) ? fg : bg;
        }
        if (cellWidth == 9) {
            // The whole "or" is the condition of the ?:. A hidden character has bits 0, so its
            // ninth dot falls back to the background too.
            line[8] = (repeatEighth && (bits & 1)) || cursorLine ? fg : bg;
        }
    }
}

#ifndef __EMSCRIPTEN__
// An existing file at path is truncated on opening; SaveScreenshot looks for an unused name
// beforehand. Each failure return after the opening closes the file and fills *error.
bool WritePng(const char* path, const uint32_t* pixels, int width, int height, std::string* error) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        *error = std::string(path) + ": cannot create";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        // Copes with either pointer being null, so one call serves both failures.
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        *error = "out of memory for PNG";
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    // libpng reports errors by longjmp; nothing with a destructor lives
    // between here and the writes below except row, made before.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        *error = std::string(path) + ": write failed";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            // Shifts take the colour apart whatever the machine's byte order, and the alpha byte
            // is dropped: 0xFFAA5500 becomes AA, 55, 00.
            row[x * 3] = static_cast<uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at the close, so a full disk can show up here after
    // libpng has succeeded.
    if (std::fclose(file) != 0) {
        *error = std::string(path) + ": write failed";
        return false;
    }
    return true;
}

#endif

}  // namespace host
