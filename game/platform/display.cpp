// Display modes, the VGA DAC's palette, refresh waits and presenting.
//
// Modes: 80x25 text (cells at 0xB8000), 320x200 in 256 colours (mode 13h:
// one byte a pixel at 0xA0000, colours through the DAC), and 640x480 in 16
// colours (mode 12h), which the game only passes through and so is shown as
// a black screen. Setting a mode clears its screen, as the video BIOS does;
// mode 13h also loads the default palette.
// The DAC holds 256 colours of three 6-bit components (port side: ports.cpp).
// The display refreshes 70 times a second.
#include <cmath>
#include <cstring>
#include <vector>

#include "game/platform/machine.h"
#include "host/host.h"

namespace tavarix {

using namespace host;

namespace {

const double REFRESH_SECONDS = 1.0 / 70;
const int PALETTE_BYTES = 256 * 3;
const int TEXT_BYTES = TEXT_COLUMNS * TEXT_ROWS * 2;
const int PICTURE_BYTES = PICTURE_WIDTH * PICTURE_HEIGHT;

uint8_t dac[PALETTE_BYTES];
const uint8_t* pictureFont = nullptr;

// What was last presented, to present only what changed.
std::vector<uint8_t> presented;
bool presentedValid = false;

// The 16 colours of the text palette, then a grey ramp.
const uint8_t EGA_COLORS[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                   {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                   {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                   {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
const uint8_t GREY_RAMP[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
// Colours 32-247: nine hue circles of 24 colours (three intensities, each
// at three saturations). Each circle mixes a low and a high level with three
// steps between them.
const uint8_t HUE_LEVELS[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                  {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                  {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
// For each of the 24 hues: the level index (0 low .. 4 high) of red, green
// and blue, going from blue through magenta, red, yellow, green and cyan.
const uint8_t HUE_STEPS[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                                  {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                                  {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                                  {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

// The picture's text for the host: each cell the console printed whose
// glyph the pixels still show (a picture placed over it since takes it
// away), as (character, ink); 0 elsewhere.
uint8_t pictureTextCells[PICTURE_ROWS * PICTURE_COLUMNS * 2];

bool GlyphStillShown(int row, int column, const PictureCell& cell) {
    const uint8_t* font = pictureFont;
    if (font == nullptr) return true;  // nothing was drawn to compare with
    const uint8_t* glyph = font + cell.character * GLYPH_SIZE;
    const uint8_t* pixels =
        Memory() + FRAME_BUFFER + row * GLYPH_SIZE * FRAME_WIDTH + column * GLYPH_SIZE;
    for (int y = 0; y < GLYPH_SIZE; y++) {
        for (int x = 0; x < GLYPH_SIZE; x++) {
            uint8_t want = (glyph[y] & (0x80 >> x)) ? cell.color : 0;
            if (pixels[y * FRAME_WIDTH + x] != want) return false;
        }
    }
    return true;
}

void CollectPictureText() {
    for (int row = 0; row < PICTURE_ROWS; row++) {
        for (int column = 0; column < PICTURE_COLUMNS; column++) {
            const PictureCell& cell = pictureText[row][column];
            uint8_t* out = &pictureTextCells[(row * PICTURE_COLUMNS + column) * 2];
            bool shown = cell.character != 0 && GlyphStillShown(row, column, cell);
            out[0] = shown ? cell.character : 0;
            out[1] = shown ? cell.color : 0;
        }
    }
}

void Snapshot(std::vector<uint8_t>* out) {
    out->clear();
    out->push_back(uint8_t(screenMode));
    out->push_back(showCursor);
    out->push_back(uint8_t(CursorRow()));
    out->push_back(uint8_t(CursorColumn()));
    const uint8_t* memory = Memory();
    if (screenMode == MODE_TEXT) {
        out->insert(out->end(), memory + TEXT_BUFFER, memory + TEXT_BUFFER + TEXT_BYTES);
    } else if (screenMode == MODE_PICTURE) {
        out->insert(out->end(), memory + FRAME_BUFFER, memory + FRAME_BUFFER + PICTURE_BYTES);
        out->insert(out->end(), dac, dac + PALETTE_BYTES);
        const uint8_t* text = &pictureText[0][0].character;
        out->insert(out->end(), text, text + sizeof pictureText);
    }
}

}  // namespace

uint8_t* DacPalette() {
    return dac;
}

void SetPictureFont(const uint8_t* glyphs) {
    pictureFont = glyphs;
}

const uint8_t* PictureFont() {
    return pictureFont;
}

void SetScreenMode(ScreenMode mode) {
    screenMode = mode;
    if (mode == MODE_PICTURE) RestoreDefaultPalette();
    ResetConsole();
}

ScreenMode CurrentScreenMode() {
    return screenMode;
}

void RestoreDefaultPalette() {
    for (int i = 0; i < 16; i++) {
        std::memcpy(dac + i * 3, EGA_COLORS[i], 3);
        std::memset(dac + (16 + i) * 3, GREY_RAMP[i], 3);
    }
    for (int circle = 0; circle < 9; circle++) {
        for (int hue = 0; hue < 24; hue++) {
            uint8_t* entry = dac + (32 + circle * 24 + hue) * 3;
            for (int c = 0; c < 3; c++)
                entry[c] = HUE_LEVELS[circle][HUE_STEPS[hue][c]];
        }
    }
    std::memset(dac + 248 * 3, 0, 8 * 3);
}

Frame CurrentFrame() {
    Frame frame;
    if (screenMode == MODE_TEXT) {
        frame.kind = FRAME_TEXT;
        frame.columns = TEXT_COLUMNS;
        frame.rows = TEXT_ROWS;
        frame.fontHeight = 16;
        frame.cells = Memory() + TEXT_BUFFER;
        frame.cursorVisible = showCursor;
        frame.cursorColumn = CursorColumn() - 1;
        frame.cursorRow = CursorRow() - 1;
    } else if (screenMode == MODE_PICTURE) {
        frame.kind = FRAME_PICTURE;
        frame.pixels = Memory() + FRAME_BUFFER;
        frame.palette = dac;
        CollectPictureText();
        frame.pictureText = pictureTextCells;
    } else {
        frame.kind = FRAME_BLANK;
    }
    return frame;
}

void PresentIfChanged() {
    static std::vector<uint8_t> now;
    Snapshot(&now);
    if (presentedValid && now == presented) return;
    presented.swap(now);
    presentedValid = true;
    hooks.present();
}

void ForgetPresented() {
    presentedValid = false;
}

long retraceCount = 0;
void (*retraceObserver)() = nullptr;
void (*pauseObserver)(int milliseconds) = nullptr;

void WaitRetrace() {
    PresentIfChanged();
    retraceCount++;
    if (retraceObserver != nullptr) retraceObserver();
    // The refresh comes at fixed 1/70 s steps of the clock, so a loop of
    // waits keeps the display's pace however long each pass took.
    double now = hooks.monotonicSeconds();
    // A clock that stands a hair before a boundary counts as on it.
    double next = (std::floor(now / REFRESH_SECONDS + 1e-6) + 1) * REFRESH_SECONDS;
    hooks.sleepSeconds(next - now);
}

void Pause(int milliseconds) {
    PresentIfChanged();
    if (pauseObserver != nullptr) pauseObserver(milliseconds);
    if (milliseconds > 0) hooks.sleepSeconds(milliseconds / 1000.0);
}

}  // namespace tavarix
