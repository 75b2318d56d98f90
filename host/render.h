// Rendering a frame of the emulated PC to RGB pixels, shared by the window,
// screenshots and the terminal's pictures. Private to host/.
//
// Text cells are (CP437 character, attribute): attribute bits 0-3 are the
// foreground colour, bits 4-6 the background, bit 7 blink (the VGA's default
// blink mode: the foreground blinks, the background has 8 colours). A cell
// is 9 pixels wide for up to 80 columns, the ninth column repeating the
// eighth for the line-drawing characters 0xC0-0xDF and blank otherwise, as
// the VGA does; 8 pixels in the wider modes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace host {

// The attribute bit that makes a text cell blink (the VGA's default
// mode; it is not a bright background here).
const uint8_t ATTRIBUTE_BLINK = 0x80;

// A frame's contents kept by the host, to compare and to redraw from.
struct FrameCopy {
    FrameKind kind = FRAME_BLANK;
    int columns = 0;
    int rows = 0;
    int fontHeight = 16;
    bool cursorVisible = false;
    int cursorColumn = 0;
    int cursorRow = 0;
    std::vector<uint8_t> cells;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> pictureText;  // empty: none
};

// Copies the frame; a frame with missing data or an impossible size becomes
// FRAME_BLANK.
void CopyFrame(const Frame& frame, FrameCopy* copy);
bool SameFrame(const FrameCopy& copy, const Frame& frame);
// True when some cell blinks or the cursor shows, so the frame changes by
// itself over time.
bool FrameBlinks(const FrameCopy& frame);

// The 16 colours of the text palette as 6-bit DAC values.
extern const uint8_t kTextPalette[16][3];
// A 6-bit DAC value as 8 bits: (v << 2) | (v >> 4), so 63 is 255.
inline uint8_t Expand6(uint8_t v) {
    v &= 63;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}
// 0xRRGGBB of a text colour.
uint32_t TextColourRgb(int colour);

int TextCellWidth(int columns);

// VGA blink timing: the attribute blink toggles every 16 frames at 70 Hz
// (a 1.875-2.2 Hz cycle depending on the card), the cursor twice as often.
const int BLINK_HALF_PERIOD_MS = 267;
const int CURSOR_HALF_PERIOD_MS = 133;

// Width : height of the screen as shown, in every presenter.
const int ASPECT_WIDTH = 4;
const int ASPECT_HEIGHT = 3;

// Renders to 0xFFRRGGBB pixels: a picture at 320x200, text at cell width x
// font height per cell, a blank frame as 640x400 black. blinkOn shows the
// blinking characters, cursorOn the cursor (when the frame has one).
void RenderFrame(const FrameCopy& frame, bool blinkOn, bool cursorOn, std::vector<uint32_t>* out,
                 int* width, int* height);

// One text cell of a text frame into pixels of the given row width, as
// RenderFrame draws it; for redrawing only the cells that blink.
void RenderTextCell(const FrameCopy& frame, int column, int row, bool blinkOn, bool cursorOn,
                    uint32_t* pixels, int width);
// True when a cell of a text frame looks different by blink phase.
bool CellBlinks(const FrameCopy& frame, int column, int row);

// Writes 0xFFRRGGBB pixels as an 8-bit RGB PNG.
bool WritePng(const char* path, const uint32_t* pixels, int width, int height, std::string* error);

}  // namespace host
