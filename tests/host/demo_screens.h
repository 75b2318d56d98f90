// The known screens host_demo shows and the process tests expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

using namespace host;

struct DemoScreen {
    Frame frame;
    std::vector<uint8_t> cells;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
};

// "text" (80x25), "text50" (80x50), "picture" or "blank". False for others.
bool MakeDemoScreen(const std::string& name, DemoScreen* screen);
// The CP437 bytes of row `row` of the text screens.
std::string DemoTextRow(int row, int rows);
// Palette entry i of the picture, 6-bit components.
void DemoPaletteEntry(int i, uint8_t rgb[3]);
// Palette index of picture pixel (x, y).
inline int DemoPixel(int x, int y) {
    return (x + 2 * y) & 255;
}
