// The asset maker: draws the game's pictures into 320x200 canvases with
// their palettes, synthesises its sounds, and writes the shipped files
// (NAME.KUV, NAME.PAL, NAME.WAV, the two ZIP archives, the help document in
// code page 437, the icon and a contact sheet). Every output is a pure
// function of the sources, so two builds give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- Canvas ----------------------------------------------------------------

const int CANVAS_WIDTH = 320;
const int CANVAS_HEIGHT = 200;

struct Rgb {
    int r, g, b;  // 0..63 each
};

// One picture: pixels as colour numbers, palette as 6-bit triples.
struct Canvas {
    uint8_t pixels[CANVAS_WIDTH * CANVAS_HEIGHT] = {};
    uint8_t palette[256 * 3] = {};
};

// A run of palette entries holding one gradient, darkest or first at first.
struct Ramp {
    int first;
    int count;
};

void SetColour(Canvas& canvas, int index, Rgb colour);
// Fills count entries from first with a gradient through the stops, spaced
// evenly.
void SetRamp(Canvas& canvas, Ramp ramp, const std::vector<Rgb>& stops);
// The ramp entry at position t (0..1), clamped.
int RampColour(Ramp ramp, double t);

void PutPixel(Canvas& canvas, int x, int y, int colour);
int GetPixel(const Canvas& canvas, int x, int y);
void FillRect(Canvas& canvas, int x0, int y0, int x1, int y1, int colour);  // inclusive
// Vertical gradient: row y0 gets the ramp's start, row y1 its end.
void FillRectGradient(Canvas& canvas, int x0, int y0, int x1, int y1, Ramp ramp, double from = 0,
                      double to = 1);
// Ordered dither between neighbouring ramp entries for smoother skies.
void FillRectDithered(Canvas& canvas, int x0, int y0, int x1, int y1, Ramp ramp, double from,
                      double to);
void FillCircle(Canvas& canvas, int cx, int cy, int radius, int colour);
// A disc shaded from top-left (ramp end) to bottom-right (ramp start).
void FillBall(Canvas& canvas, int cx, int cy, int radius, Ramp ramp);
void FillPolygon(Canvas& canvas, const std::vector<std::pair<int, int>>& points, int colour);
void DrawLine(Canvas& canvas, int x0, int y0, int x1, int y1, int width, int colour);
void DrawFrame(Canvas& canvas, int x0, int y0, int x1, int y1, int colour);  // 1-pixel outline

// ---- Lettering ---------------------------------------------------------------

// Glyph cells: 11 rows; capitals stand on rows 2-8, small letters on rows
// 4-8, descenders reach row 10, capital umlauts use row 0.
const int GLYPH_ROWS = 11;

struct TextStyle {
    int scaleX = 4;
    int scaleY = 4;
    Ramp face = {0, 1};  // gradient over the cap height, top to bottom
    int outline = -1;    // colour of a ring around the letters, -1 none
    int outlineWidth = 1;
    int shadow = -1;  // colour of a drop shadow, -1 none
    int shadowDx = 2;
    int shadowDy = 2;
    int highlight = -1;   // colour of the top edge of every stroke, -1 none
    bool smooth = false;  // bridge diagonal steps with triangles (large sizes)
    int spacing = 1;      // blank glyph cells between letters
};

// Unicode code points of a UTF-8 text; a malformed byte gives U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
// The glyph bitmap of a character: width columns, GLYPH_ROWS rows, row-major.
// Returns false for a character the font lacks.
bool GlyphBitmap(char32_t ch, int* width, std::vector<uint8_t>* bits);
int TextWidth(std::string_view utf8, const TextStyle& style);  // in pixels
// Draws text with its top-left glyph cell at (x, y).
void DrawText(Canvas& canvas, int x, int y, std::string_view utf8, const TextStyle& style);
void DrawTextCentred(Canvas& canvas, int y, std::string_view utf8, const TextStyle& style);
// Renders text at one pixel per glyph cell into a mask (columns x GLYPH_ROWS),
// spacing blank columns between letters.
std::vector<uint8_t> TextMask(std::string_view utf8, int spacing, int* columns);

// ---- Pictures (game/data/pictures.cpp) --------------------------------------

struct PictureSource {
    const char* name;  // base name, e.g. "MENU"; the English one "MENU-EN"
    void (*draw)(Canvas& canvas);
};

extern const PictureSource kPictures[];
extern const int kPictureCount;

// Where the main menu's four choices stand, for the legibility check: the
// key in its key cap from keyX, the words from wordsX, the glyph cells'
// top at y (pixels), drawn at kMenuScale with kMenuSpacing between letters.
struct MenuLine {
    int keyX, wordsX, y;
    const char* key;
    const char* words;
};
extern const MenuLine kMenuLines[4];
extern const MenuLine kEnglishMenuLines[4];  // MENU-EN
extern const int kMenuScale;
extern const int kMenuSpacing;
// The part of the title picture that becomes the icon: x, y, width, height.
extern const int kIconCrop[4];

// ---- Sounds (game/data/sounds.cpp) ------------------------------------------

struct Note {
    double pitch;  // MIDI note number; 0 is a rest
    double beats;
    double volume;  // 0..1
};

struct Voice {
    std::vector<Note> notes;
    double duty;   // pulse width of the tone, 0.5 a square
    double decay;  // per second, of each note's envelope
};

struct SoundSource {
    const char* name;  // file name, e.g. "ZS.WAV"
    int rate;          // samples per second
    double tempo;      // beats per minute
    std::vector<Voice> voices;
    double glide;  // semitones per second added to every pitch (a falling phrase < 0)
};

std::vector<SoundSource> SoundSources();

// ---- Making the files --------------------------------------------------------

struct NamedFile {
    std::string name;
    std::string bytes;
};

std::string KuvBytes(const Canvas& canvas);
std::string PalText(const Canvas& canvas);
std::vector<uint8_t> SynthesiseSamples(const SoundSource& sound);
std::string WavBytes(const std::vector<uint8_t>& samples, int rate);

std::vector<NamedFile> PictureFiles();  // NAME.KUV and NAME.PAL of every picture
std::vector<NamedFile> SoundFiles();    // NAME.WAV of every sound

// Writes a ZIP archive of the files in order, with one fixed date and
// deflate, so that the bytes depend only on the contents. Returns false and
// sets *error on failure.
bool WriteArchive(const std::string& path, const std::vector<NamedFile>& files, std::string* error);
// Reads every file of a ZIP archive, in archive order.
bool ReadArchive(const std::string& path, std::vector<NamedFile>* files, std::string* error);

// UTF-8 help text to code page 437; sets *error on a character CP437 lacks.
bool HelpToCp437(std::string_view utf8, std::string* cp437, std::string* error);

// RGB image, 8 bits per channel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

Image CanvasImage(const Canvas& canvas);
Image ContactSheet();  // all pictures through their palettes, with margins
// A square icon cut from the title picture and scaled to size pixels.
Image IconImage(int size);
// The same crop as a scalable icon: the picture's own pixels as SVG
// rectangles (a run of one colour per rectangle), 1.2 times as tall as wide.
std::string IconSvg();
bool WritePng(const std::string& path, const Image& image, std::string* error);

// Luminance (0..1) of each pixel of the picture area-averaged into a
// columns x rows screen, as a terminal of half-block cells shows it.
std::vector<double> HalfBlockLuminance(const Canvas& canvas, int columns, int rows);
