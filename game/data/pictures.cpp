// The game's seven full-screen pictures, drawn in code, each in Finnish and
// in English (NAME-EN: the same picture with its words in English).
//
// Every visible pixel uses a colour from 1 to 189, the colours a fade
// darkens; colour 0 is the black background and 190-255 stay unused.
// Palette layout shared by all pictures:
//   1-15    the sixteen text colours (15 is the colour the game prints in)
//   16-47   sky, 48-63 ground, 64-79 and 80-95 two lettering faces,
//   96-111  walls, 112-119 and 120-127 awning stripes, 128-143 glass,
//   144-159 metal, 160-175 sun and lamps, 176-183 roof, 184-189 outlines
#include <cmath>

#include "tools/assets/assets.h"

namespace {

const Ramp SKY = {16, 32};
const Ramp GROUND = {48, 16};
const Ramp FACE = {64, 16};
const Ramp FACE2 = {80, 16};
const Ramp WALL = {96, 16};
const Ramp STRIPE_A = {112, 8};
const Ramp STRIPE_B = {120, 8};
const Ramp GLASS = {128, 16};
const Ramp METAL = {144, 16};
const Ramp SUN = {160, 16};
const Ramp ROOF = {176, 8};
const int INK = 184;    // outlines
const int SHADE = 185;  // drop shadows
const int DARK = 186;   // wheels, door
const int INK2 = 187;   // closed shop's sign

// The words a picture carries, in one language.
struct PictureWords {
    const char* presents;  // ZIZIO
    const char* graphics;  // BRIL
    const char* subtitle;  // TAVX
    const MenuLine* menu;  // MENU
    const char* quitQuestion;
    const char* quitKeys;
    const char* quitLegend;
    const char* goodbye;
    const char* welcomeBack;
    const char* gameOver;
    const char* bankrupt;
    const char* closedSign;
};

const PictureWords kFinnishWords = {
    "esittää",
    "grafiikka",
    "Supermarkettipeli",
    kMenuLines,
    "Lopetetaanko?",
    "K / E",
    "K = kyllä     E = ei",
    "Näkemiin!",
    "Tervetuloa uudelleen!",
    "PELI LOPPUI",
    "Konkurssi!",
    "SULJETTU",
};
const PictureWords kEnglishWords = {
    "presents",
    "graphics",
    "The supermarket game",
    kEnglishMenuLines,
    "Quit?",
    "Y / N",
    "Y/K: yes    N/E: no",
    "Goodbye!",
    "Welcome back!",
    "GAME OVER",
    "Bankrupt!",
    "CLOSED",
};
// The language the picture being drawn speaks.
const PictureWords* pictureWords = &kFinnishWords;

template <void (*draw)(Canvas&)>
void InEnglish(Canvas& c) {
    pictureWords = &kEnglishWords;
    draw(c);
    pictureWords = &kFinnishWords;
}

void TextColours(Canvas& c) {
    const Rgb text[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                          {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                          {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                          {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 1; i < 16; i++)
        SetColour(c, i, text[i]);
}

// A shop front: roof band, striped awning with a scalloped edge, a sign,
// two shop windows and a door between them.
void DrawShop(Canvas& c, int x, int y, int w, int h, const char* sign, bool closed) {
    FillRectGradient(c, x - 4, y, x + w + 3, y + 7, ROOF, 1, 0);
    FillRectGradient(c, x, y + 8, x + w - 1, y + h - 1, WALL, 0.9, 0.3);
    // The sign board.
    int signH = 14;
    FillRect(c, x + 6, y + 11, x + w - 7, y + 11 + signH, INK);
    FillRectGradient(c, x + 7, y + 12, x + w - 8, y + 10 + signH, closed ? WALL : FACE2, 0.8, 0.2);
    TextStyle small;
    small.scaleX = 1;
    small.scaleY = 1;
    small.face = closed ? Ramp{INK2, 1} : Ramp{INK, 1};
    int tw = TextWidth(sign, small);
    DrawText(c, x + (w - tw) / 2, y + 11 + (signH - 11) / 2, sign, small);
    // Awning.
    int ay = y + 12 + signH + 2, stripe = 8;
    for (int sx = x - 2, k = 0; sx < x + w + 2; sx += stripe, k++) {
        Ramp r = k % 2 ? STRIPE_B : STRIPE_A;
        FillRectGradient(c, sx, ay, std::min(sx + stripe - 1, x + w + 1), ay + 9, r, 1, 0.3);
        FillCircle(c, sx + stripe / 2, ay + 10, stripe / 2, RampColour(r, 0.3));
    }
    // Windows and door.
    int wy = ay + 17, wh = y + h - 6 - wy;
    int door = w / 5;
    int winW = (w - door - 24) / 2;
    for (int k = 0; k < 2; k++) {
        int wx = k == 0 ? x + 8 : x + w - 8 - winW;
        FillRect(c, wx - 1, wy - 1, wx + winW, wy + wh, INK);
        if (closed) {
            FillRectGradient(c, wx, wy, wx + winW - 1, wy + wh - 1, WALL, 0.2, 0.1);
            // Boarded up.
            DrawLine(c, wx, wy + 2, wx + winW - 1, wy + wh - 3, 4, RampColour(ROOF, 0.8));
            DrawLine(c, wx, wy + wh - 3, wx + winW - 1, wy + 2, 4, RampColour(ROOF, 0.6));
        } else {
            FillRectGradient(c, wx, wy, wx + winW - 1, wy + wh - 1, GLASS, 1, 0.2);
            DrawLine(c, wx + 3, wy + wh - 4, wx + 10, wy + 3, 2, RampColour(GLASS, 1));
            // Goods on a shelf.
            for (int g = 0; g < winW / 7; g++)
                FillRect(c, wx + 2 + g * 7, wy + wh - 8, wx + 6 + g * 7, wy + wh - 2,
                         g % 3 == 0   ? 12
                         : g % 3 == 1 ? 14
                                      : 10);
        }
    }
    int dx = x + (w - door) / 2;
    FillRect(c, dx - 1, wy - 1, dx + door, y + h - 1, INK);
    FillRectGradient(c, dx, wy, dx + door - 1, y + h - 1, closed ? WALL : GLASS,
                     closed ? 0.15 : 0.7, closed ? 0.05 : 0.3);
    FillRect(c, dx + door / 2, wy, dx + door / 2, y + h - 1, INK);
}

// A shopping cart facing right, its basket w pixels wide.
void DrawCart(Canvas& c, int x, int y, int w) {
    int h = w * 2 / 3;
    std::vector<std::pair<int, int>> basket = {
        {x, y}, {x + w, y}, {x + w - w / 6, y + h}, {x + w / 8, y + h}};
    FillPolygon(c, basket, RampColour(METAL, 0.35));
    // Wire grid.
    for (int k = 1; k < 6; k++) {
        int gx = x + w * k / 6;
        DrawLine(c, gx, y, x + w / 8 + (w - w / 8 - w / 6) * k / 6, y + h, 1,
                 RampColour(METAL, 0.9));
    }
    for (int k = 1; k < 4; k++) {
        int gy = y + h * k / 4;
        int left = x + (w / 8) * k / 4, right = x + w - (w / 6) * k / 4;
        DrawLine(c, left, gy, right, gy, 1, RampColour(METAL, 0.8));
    }
    DrawLine(c, x, y, x + w, y, 2, RampColour(METAL, 1));
    // Handle and frame.
    DrawLine(c, x, y, x - w / 6, y - w / 6, 2, RampColour(METAL, 0.9));
    DrawLine(c, x - w / 6 - 3, y - w / 6, x - w / 6 + 2, y - w / 6, 3, 12);
    int by = y + h + w / 6;
    DrawLine(c, x + w / 8, y + h, x + w / 6, by, 2, RampColour(METAL, 0.7));
    DrawLine(c, x + w - w / 6, y + h, x + w - w / 5, by, 2, RampColour(METAL, 0.7));
    DrawLine(c, x + w / 6 - 2, by, x + w - w / 5 + 2, by, 2, RampColour(METAL, 0.7));
    int r = std::max(2, w / 14);
    FillCircle(c, x + w / 6, by + r, r, DARK);
    FillCircle(c, x + w - w / 5, by + r, r, DARK);
}

// Goods piled in a cart's basket.
void FillCart(Canvas& c, int x, int y, int w) {
    FillBall(c, x + w / 4, y - w / 10, w / 7, {SUN.first + 4, 12});
    FillRect(c, x + w / 2 - w / 10, y - w / 4, x + w / 2 + w / 10, y + 2, 12);
    FillRect(c, x + w / 2 - w / 10 + 2, y - w / 4 + 2, x + w / 2 + w / 10 - 2, y - w / 4 + 4, 15);
    FillBall(c, x + w * 3 / 4, y - w / 12, w / 8, {GLASS.first + 2, 14});
}

void Stars(Canvas& c, int y0, int y1, int count, unsigned seed) {
    // A fixed linear congruential sequence keeps the sky the same every build.
    unsigned s = seed;
    for (int i = 0; i < count; i++) {
        s = s * 1103515245u + 12345u;
        int x = int((s >> 8) % CANVAS_WIDTH);
        s = s * 1103515245u + 12345u;
        int y = y0 + int((s >> 8) % unsigned(y1 - y0));
        PutPixel(c, x, y, i % 5 == 0 ? 15 : i % 2 ? 7 : 8);
    }
}

// Raster bars: a band bright in the middle and dark at its edges.
void CopperBar(Canvas& c, int y, int height, Ramp ramp) {
    for (int k = 0; k < height; k++) {
        double t = 1.0 - std::fabs(k - (height - 1) / 2.0) / ((height - 1) / 2.0);
        FillRect(c, 0, y + k, CANVAS_WIDTH - 1, y + k, RampColour(ramp, t));
    }
}

void ChromeFace(Canvas& c, Ramp face) {
    SetRamp(c, face,
            {{63, 63, 63}, {44, 52, 63}, {14, 24, 48}, {36, 22, 8}, {62, 48, 18}, {63, 63, 52}});
}

void GoldFace(Canvas& c, Ramp face) {
    SetRamp(c, face, {{63, 63, 48}, {63, 54, 12}, {58, 36, 0}, {46, 20, 0}});
}

TextStyle Lettering(int scale, Ramp face) {
    TextStyle s;
    s.scaleX = scale;
    s.scaleY = scale;
    s.face = face;
    s.outline = INK;
    s.outlineWidth = std::max(1, scale / 4);
    s.shadow = SHADE;
    s.shadowDx = std::max(2, scale / 2);
    s.shadowDy = std::max(2, scale / 2);
    s.smooth = scale >= 5;
    return s;
}

void StreetScene(Canvas& c, int horizon) {
    FillRectDithered(c, 0, 0, CANVAS_WIDTH - 1, horizon - 1, SKY, 0, 1);
    FillRectDithered(c, 0, horizon, CANVAS_WIDTH - 1, CANVAS_HEIGHT - 1, GROUND, 1, 0);
    // Kerb and road markings.
    FillRect(c, 0, horizon, CANVAS_WIDTH - 1, horizon + 1, RampColour(GROUND, 1));
    for (int x = 4; x < CANVAS_WIDTH; x += 40)
        FillRect(c, x, CANVAS_HEIGHT - 12, x + 20, CANVAS_HEIGHT - 10, RampColour(GROUND, 0.9));
}

// ---- The pictures -----------------------------------------------------------

void DrawZizio(Canvas& c) {
    TextColours(c);
    ChromeFace(c, FACE);
    SetRamp(c, FACE2, {{40, 60, 63}, {10, 30, 63}});
    SetRamp(c, WALL, {{4, 0, 8}, {40, 0, 44}, {63, 30, 63}});
    SetRamp(c, GLASS, {{0, 4, 8}, {0, 36, 44}, {40, 63, 63}});
    SetRamp(c, SUN, {{8, 2, 0}, {50, 24, 0}, {63, 56, 30}});
    SetRamp(c, SKY, {{0, 0, 6}, {4, 0, 14}, {0, 0, 4}});
    SetColour(c, INK, {2, 2, 10});
    SetColour(c, SHADE, {1, 0, 4});
    FillRectDithered(c, 0, 0, CANVAS_WIDTH - 1, CANVAS_HEIGHT - 1, SKY, 0, 1);
    Stars(c, 0, CANVAS_HEIGHT, 90, 7);
    CopperBar(c, 30, 16, WALL);
    CopperBar(c, 92, 16, GLASS);
    CopperBar(c, 182, 16, SUN);
    TextStyle logo = Lettering(10, FACE);
    logo.outlineWidth = 2;
    logo.shadowDx = logo.shadowDy = 5;
    DrawTextCentred(c, 14, "Zizio", logo);
    TextStyle sub = Lettering(3, FACE2);
    DrawTextCentred(c, 150, pictureWords->presents, sub);
}

void DrawBril(Canvas& c) {
    TextColours(c);
    // The game prints its caption here in colour 15: a warm white on black.
    SetColour(c, 15, {63, 63, 44});
    SetRamp(c, FACE, {{40, 63, 40}, {10, 56, 30}, {0, 36, 30}, {0, 18, 28}});
    SetRamp(c, SKY, {{0, 0, 0}, {0, 6, 10}, {0, 12, 20}});
    SetRamp(
        c, WALL,
        {{63, 0, 0}, {63, 32, 0}, {63, 63, 0}, {0, 63, 0}, {0, 40, 63}, {32, 0, 63}, {63, 0, 63}});
    SetColour(c, INK, {0, 4, 6});
    SetColour(c, SHADE, {0, 2, 4});
    // Black at the top, so the printed caption on pixel rows 32-39 stands on
    // a plain background; the sea of colour starts below it.
    FillRectDithered(c, 0, 100, CANVAS_WIDTH - 1, CANVAS_HEIGHT - 1, SKY, 0, 1);
    Stars(c, 48, 150, 40, 11);
    // A rainbow brush stroke under the logo.
    for (int x = 0; x < CANVAS_WIDTH; x++) {
        int wave = int(std::lround(4 * std::sin(x / 18.0)));
        for (int k = 0; k < 14; k++)
            PutPixel(c, x, 160 + wave + k, WALL.first + k * 16 / 14);
    }
    TextStyle logo = Lettering(12, FACE);
    logo.outlineWidth = 2;
    logo.shadowDx = logo.shadowDy = 5;
    DrawTextCentred(c, 40, "Bril", logo);
    TextStyle sub = Lettering(2, FACE);
    sub.outline = -1;
    DrawTextCentred(c, 176, pictureWords->graphics, sub);
}

void DrawTitle(Canvas& c) {
    TextColours(c);
    SetRamp(c, SKY, {{2, 0, 16}, {14, 4, 30}, {40, 10, 34}, {63, 30, 16}, {63, 48, 10}});
    SetRamp(c, GROUND, {{6, 6, 8}, {16, 16, 18}, {26, 26, 28}});
    GoldFace(c, FACE);
    SetRamp(c, FACE2, {{63, 63, 63}, {40, 48, 63}});
    SetRamp(c, WALL, {{20, 14, 10}, {44, 34, 26}, {60, 54, 44}});
    SetRamp(c, STRIPE_A, {{30, 0, 0}, {63, 10, 10}});
    SetRamp(c, STRIPE_B, {{36, 36, 36}, {63, 63, 63}});
    SetRamp(c, GLASS, {{4, 10, 24}, {20, 36, 56}, {50, 60, 63}});
    SetRamp(c, METAL, {{12, 14, 18}, {36, 40, 46}, {60, 62, 63}});
    SetRamp(c, SUN, {{63, 20, 0}, {63, 44, 0}, {63, 63, 30}});
    SetRamp(c, ROOF, {{18, 6, 4}, {40, 16, 8}});
    SetColour(c, INK, {4, 2, 8});
    SetColour(c, SHADE, {8, 2, 12});
    SetColour(c, DARK, {6, 6, 6});
    SetColour(c, INK2, {40, 40, 40});
    StreetScene(c, 160);
    // The setting sun, its lower half behind the street.
    for (int dy = -26; dy < 0; dy++)
        for (int dx = -26; dx <= 26; dx++)
            if (dx * dx + dy * dy <= 26 * 26) {
                double lx = dx + 9, ly = dy + 9;
                PutPixel(c, 60 + dx, 160 + dy,
                         RampColour(SUN, 1.0 - std::sqrt(lx * lx + ly * ly) / 36));
            }
    DrawShop(c, 118, 86, 124, 74, "TAVARIX", false);
    DrawCart(c, 262, 150, 40);
    FillCart(c, 262, 150, 40);
    TextStyle title = Lettering(7, FACE);
    title.outlineWidth = 2;
    title.shadowDx = title.shadowDy = 4;
    DrawTextCentred(c, -8, "TAVARIX", title);
    TextStyle sub = Lettering(2, FACE2);
    DrawTextCentred(c, 58, pictureWords->subtitle, sub);
}

void DrawMenu(Canvas& c) {
    TextColours(c);
    SetRamp(c, SKY, {{0, 0, 22}, {0, 0, 12}, {0, 0, 6}});
    // Brighter than the other golds: the choices must stay light even when
    // a terminal shrinks every 4x4 pixels into one.
    SetRamp(c, FACE, {{63, 63, 52}, {63, 58, 20}, {63, 44, 0}});
    SetRamp(c, FACE2, {{63, 63, 63}, {50, 56, 63}});
    SetRamp(c, STRIPE_A, {{34, 0, 0}, {63, 8, 8}});
    SetRamp(c, STRIPE_B, {{40, 40, 40}, {63, 63, 63}});
    SetRamp(c, METAL, {{10, 12, 20}, {34, 38, 48}, {58, 60, 63}});
    SetRamp(c, SUN, {{63, 20, 0}, {63, 44, 0}, {63, 63, 30}});
    SetRamp(c, GLASS, {{10, 20, 40}, {30, 50, 63}});
    SetColour(c, INK, {8, 10, 30});
    SetColour(c, SHADE, {0, 0, 2});
    SetColour(c, DARK, {4, 4, 4});
    FillRectDithered(c, 0, 0, CANVAS_WIDTH - 1, CANVAS_HEIGHT - 1, SKY, 0, 1);
    // Awning along the top edge.
    for (int sx = 0, k = 0; sx < CANVAS_WIDTH; sx += 16, k++) {
        Ramp r = k % 2 ? STRIPE_B : STRIPE_A;
        FillRectGradient(c, sx, 0, sx + 15, 7, r, 1, 0.4);
        FillCircle(c, sx + 8, 8, 7, RampColour(r, 0.4));
        FillRect(c, sx, 0, sx + 15, 1, RampColour(r, 0.2));
    }
    DrawCart(c, 293, 70, 24);
    FillCart(c, 293, 70, 24);
    TextStyle keys = Lettering(kMenuScale, FACE2);
    keys.outline = -1;
    // Two blank cells between letters keep them apart even when a terminal
    // shrinks the picture by a ratio that is not whole.
    keys.spacing = kMenuSpacing;
    keys.shadowDx = keys.shadowDy = 4;
    TextStyle words = keys;
    words.face = FACE;
    // The caps are as wide as the widest key, "Esc", with its shadow and a
    // margin of two grid cells on either side, so that every key and its
    // shadow stay inside the frame.
    const int margin = 2 * kMenuScale;
    int inner = TextWidth("Esc", keys) + keys.shadowDx;
    int capWidth = inner + 2 * margin;
    for (int k = 0; k < 4; k++) {
        const MenuLine& line = pictureWords->menu[k];
        // A thin key cap around the key, faint enough to vanish when shrunk.
        int keyWidth = TextWidth(line.key, keys) + keys.shadowDx;
        int left = line.keyX - margin;
        DrawFrame(c, left, line.y + 4, left + capWidth - 1,
                  line.y + 9 * kMenuScale + 3 + keys.shadowDy, INK);
        DrawText(c, left + margin + (inner - keyWidth) / 2 / kMenuScale * kMenuScale, line.y,
                 line.key, keys);
        DrawText(c, line.wordsX, line.y, line.words, words);
    }
}

void DrawQuit(Canvas& c) {
    TextColours(c);
    SetRamp(c, SKY, {{20, 0, 0}, {8, 0, 2}, {2, 0, 4}});
    GoldFace(c, FACE);
    SetRamp(c, FACE2, {{63, 63, 63}, {63, 50, 50}, {50, 30, 30}});
    SetRamp(c, METAL, {{12, 8, 10}, {36, 32, 36}, {60, 58, 60}});
    SetRamp(c, SUN, {{63, 20, 0}, {63, 44, 0}, {63, 63, 30}});
    SetRamp(c, GLASS, {{10, 20, 40}, {30, 50, 63}});
    SetColour(c, INK, {10, 0, 0});
    SetColour(c, SHADE, {4, 0, 0});
    SetColour(c, DARK, {4, 4, 4});
    FillRectDithered(c, 0, 0, CANVAS_WIDTH - 1, CANVAS_HEIGHT - 1, SKY, 0, 1);
    DrawTextCentred(c, 16, pictureWords->quitQuestion, Lettering(4, FACE));
    TextStyle big = Lettering(8, FACE2);
    big.outlineWidth = 2;
    DrawTextCentred(c, 64, pictureWords->quitKeys, big);
    TextStyle small = Lettering(2, FACE);
    small.outline = -1;
    DrawTextCentred(c, 170, pictureWords->quitLegend, small);
    DrawCart(c, 30, 150, 30);
    DrawCart(c, 268, 150, 30);
}

void DrawGoodbye(Canvas& c) {
    TextColours(c);
    SetRamp(c, SKY, {{0, 0, 4}, {4, 2, 18}, {20, 8, 30}, {44, 20, 24}});
    SetRamp(c, GROUND, {{2, 2, 4}, {8, 8, 12}, {14, 14, 18}});
    ChromeFace(c, FACE);
    SetRamp(c, FACE2, {{63, 60, 40}, {63, 40, 20}});
    SetRamp(c, WALL, {{8, 6, 10}, {22, 18, 24}, {34, 30, 36}});
    SetRamp(c, STRIPE_A, {{16, 0, 4}, {40, 6, 10}});
    SetRamp(c, STRIPE_B, {{20, 20, 24}, {40, 40, 44}});
    SetRamp(c, GLASS, {{30, 20, 4}, {60, 50, 20}, {63, 63, 44}});
    SetRamp(c, METAL, {{8, 8, 14}, {24, 26, 34}, {44, 46, 54}});
    SetRamp(c, SUN, {{40, 40, 30}, {63, 63, 56}});
    SetRamp(c, ROOF, {{8, 4, 6}, {20, 10, 12}});
    SetColour(c, INK, {2, 0, 6});
    SetColour(c, SHADE, {1, 0, 4});
    SetColour(c, DARK, {3, 3, 3});
    StreetScene(c, 164);
    Stars(c, 0, 120, 70, 3);
    FillBall(c, 282, 104, 12, SUN);
    DrawShop(c, 24, 96, 110, 68, "TAVARIX", false);
    DrawCart(c, 196, 156, 36);
    FillCart(c, 196, 156, 36);
    TextStyle title = Lettering(6, FACE);
    title.outlineWidth = 2;
    DrawTextCentred(c, 0, pictureWords->goodbye, title);
    TextStyle sub = Lettering(2, FACE2);
    DrawTextCentred(c, 66, pictureWords->welcomeBack, sub);
}

void DrawGameOver(Canvas& c) {
    TextColours(c);
    SetRamp(c, SKY, {{2, 0, 0}, {12, 1, 0}, {34, 8, 0}});
    SetRamp(c, GROUND, {{4, 2, 2}, {12, 8, 8}, {20, 16, 14}});
    SetRamp(c, FACE, {{63, 63, 50}, {63, 40, 10}, {63, 12, 0}, {48, 0, 0}});
    GoldFace(c, FACE2);
    SetRamp(c, WALL, {{12, 10, 8}, {28, 24, 20}, {40, 36, 30}});
    SetRamp(c, STRIPE_A, {{20, 4, 4}, {36, 10, 10}});
    SetRamp(c, STRIPE_B, {{24, 22, 20}, {36, 34, 32}});
    SetRamp(c, METAL, {{10, 8, 8}, {30, 28, 28}, {50, 48, 48}});
    SetRamp(c, ROOF, {{14, 8, 4}, {36, 22, 10}});
    SetRamp(c, SUN, {{40, 0, 0}, {63, 30, 0}});
    SetRamp(c, GLASS, {{10, 10, 10}, {30, 30, 30}});
    SetColour(c, INK, {6, 0, 0});
    SetColour(c, SHADE, {2, 0, 0});
    SetColour(c, DARK, {4, 4, 4});
    SetColour(c, INK2, {50, 50, 50});
    StreetScene(c, 168);
    DrawShop(c, 100, 98, 120, 70, pictureWords->closedSign, true);
    // An empty cart left at the kerb.
    DrawCart(c, 250, 162, 34);
    TextStyle title = Lettering(5, FACE);
    title.outlineWidth = 2;
    DrawTextCentred(c, 0, pictureWords->gameOver, title);
    DrawTextCentred(c, 44, pictureWords->bankrupt, Lettering(4, FACE2));
}

}  // namespace

const PictureSource kPictures[] = {
    {"ZIZIO", DrawZizio},
    {"BRIL", DrawBril},
    {"TAVX", DrawTitle},
    {"MENU", DrawMenu},
    {"QUIT", DrawQuit},
    {"GBYE", DrawGoodbye},
    {"G-OVER", DrawGameOver},
    {"ZIZIO-EN", InEnglish<DrawZizio>},
    {"BRIL-EN", InEnglish<DrawBril>},
    {"TAVX-EN", InEnglish<DrawTitle>},
    {"MENU-EN", InEnglish<DrawMenu>},
    {"QUIT-EN", InEnglish<DrawQuit>},
    {"GBYE-EN", InEnglish<DrawGoodbye>},
    {"G-OVER-EN", InEnglish<DrawGameOver>},
};
const int kPictureCount = int(sizeof kPictures / sizeof kPictures[0]);

// The menu's lines on a grid of 4 pixels, so that a terminal of 80x50
// half-block pixels shows every letter cell as one whole pixel.
const int kMenuScale = 4;
const int kMenuSpacing = 2;
const MenuLine kMenuLines[4] = {
    {12, 116, 12, "1", "uusi peli"},
    {12, 116, 56, "4", "tekijät"},
    {12, 116, 100, "5", "ohjeet"},
    {12, 116, 144, "Esc", "lopetus"},
};
const MenuLine kEnglishMenuLines[4] = {
    {12, 116, 12, "1", "play"},
    {12, 116, 56, "4", "credits"},
    {12, 116, 100, "5", "help"},
    {12, 116, 144, "Esc", "quit"},
};

const int kIconCrop[4] = {109, 82, 142, 118};
