// Drawing on a 320x200 canvas of colour numbers, and its palette ramps.
#include <algorithm>
#include <cmath>

#include "tools/assets/assets.h"

// Draws shapes into a canvas of colour numbers and fills its palette with gradients. SetRamp
// spreads colours over a run of palette entries, and the shaded shapes pick entries from such a
// run, so palette and drawing must use the same Ramp. Coordinates may lie off the canvas: PutPixel
// drops such pixels, FillRect trims its loops, and the other shapes draw through these two. Later
// drawing overwrites earlier, so a picture is painted from back to front.
void SetColour(Canvas& canvas, int index, Rgb colour) {
    if (index < 0 || index > 255) return;
    canvas.palette[index * 3] = uint8_t(std::clamp(colour.r, 0, 63));
    canvas.palette[index * 3 + 1] = uint8_t(std::clamp(colour.g, 0, 63));
    canvas.palette[index * 3 + 2] = uint8_t(std::clamp(colour.b, 0, 63));
}

void SetRamp(Canvas& canvas, Ramp ramp, const std::vector<Rgb>& stops) {
    if (stops.empty() || ramp.count <= 0) return;
    for (int i = 0; i < ramp.count; i++) {
        double t = ramp.count == 1 ? 0 : double(i) / (ramp.count - 1);
        // Position is measured in stops: with 5 entries and 3 stops, entry 1 has t 0.25 and
        // position 0.5, halfway between stops 0 and 1. The last entry lands exactly on the last
        // stop, where high is held back to stay inside the list.
        double position = t * double(stops.size() - 1);
        int low = std::min(int(position), int(stops.size()) - 1);
        int high = std::min(low + 1, int(stops.size()) - 1);
        double f = position - low;
        Rgb a = stops[low], b = stops[high];
        SetColour(canvas, ramp.first + i,
                  {int(std::lround(a.r + (b.r - a.r) * f)), int(std::lround(a.g + (b.g - a.g) * f)),
                   int(std::lround(a.b + (b.b - a.b) * f))});
    }
}

int RampColour(Ramp ramp, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // Rounds to the nearest entry: for 8 entries from 16, t 0.5 gives 3.5, which rounds to 4, so
    // colour 20.
    int i = int(std::lround(t * (ramp.count - 1)));
    return ramp.first + std::clamp(i, 0, ramp.count - 1);
}

void PutPixel(Canvas& canvas, int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= CANVAS_WIDTH || y >= CANVAS_HEIGHT) return;
    canvas.pixels[y * CANVAS_WIDTH + x] = uint8_t(colour);
}

int GetPixel(const Canvas& canvas, int x, int y) {
    if (x < 0 || y < 0 || x >= CANVAS_WIDTH || y >= CANVAS_HEIGHT) return 0;
    return canvas.pixels[y * CANVAS_WIDTH + x];
}

void FillRect(Canvas& canvas, int x0, int y0, int x1, int y1, int colour) {
    for (int y = std::max(y0, 0); y <= std::min(y1, CANVAS_HEIGHT - 1); y++)
        for (int x = std::max(x0, 0); x <= std::min(x1, CANVAS_WIDTH - 1); x++)
            canvas.pixels[y * CANVAS_WIDTH + x] = uint8_t(colour);
}

void FillRectGradient(Canvas& canvas, int x0, int y0, int x1, int y1, Ramp ramp, double from,
                      double to) {
    for (int y = y0; y <= y1; y++) {
        // A one-row rectangle takes the from shade, which also avoids dividing by zero.
        double t = y1 == y0 ? from : from + (to - from) * double(y - y0) / (y1 - y0);
        for (int x = x0; x <= x1; x++)
            PutPixel(canvas, x, y, RampColour(ramp, t));
    }
}

void FillRectDithered(Canvas& canvas, int x0, int y0, int x1, int y1, Ramp ramp, double from,
                      double to) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = y0; y <= y1; y++) {
        double t = y1 == y0 ? from : from + (to - from) * double(y - y0) / (y1 - y0);
        double position = std::clamp(t, 0.0, 1.0) * (ramp.count - 1);
        int low = int(position);
        double f = position - low;
        for (int x = x0; x <= x1; x++) {
            // The half step keeps thresholds between 1/32 and 31/32, so f 0 never moves up an
            // entry. With f 0.5, matrix values 0 to 7 pass and half the pixels of each 4x4 tile
            // take the next entry.
            double threshold = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
            int i = std::min(low + (f > threshold ? 1 : 0), ramp.count - 1);
            PutPixel(canvas, x, y, ramp.first + i);
        }
    }
}

// Adding radius to the squared limit takes in pixels up to about half a pixel beyond the radius,
// which rounds the outline. For radius 2 the limit is 6: offset (1, 2) gives 5 and is drawn, (2,
// 2) gives 8 and is not.
void FillCircle(Canvas& canvas, int cx, int cy, int radius, int colour) {
    for (int dy = -radius; dy <= radius; dy++)
        for (int dx = -radius; dx <= radius; dx++)
            if (dx * dx + dy * dy <= radius * radius + radius)
                PutPixel(canvas, cx + dx, cy + dy, colour);
}

void FillBall(Canvas& canvas, int cx, int cy, int radius, Ramp ramp) {
    for (int dy = -radius; dy <= radius; dy++)
        for (int dx = -radius; dx <= radius; dx++) {
            if (dx * dx + dy * dy > radius * radius + radius) continue;
            // Light from the top left: brightest a third of the way up and left.
            double lx = dx + radius * 0.35, ly = dy + radius * 0.35;
            // The far rim lies about 1.5 radii from the light, so d exceeds 1 there and RampColour
            // clamps the shade to the ramp's first entry.
            double d = std::sqrt(lx * lx + ly * ly) / (radius * 1.35);
            PutPixel(canvas, cx + dx, cy + dy, RampColour(ramp, 1.0 - d));
        }
}

void FillPolygon(Canvas& canvas, const std::vector<std::pair<int, int>>& points, int colour) {
    if (points.size() < 3) return;
    int top = CANVAS_HEIGHT, bottom = -1;
    for (auto& p : points) {
        top = std::min(top, p.second);
        bottom = std::max(bottom, p.second);
    }
    for (int y = std::max(top, 0); y <= std::min(bottom, CANVAS_HEIGHT - 1); y++) {
        // Even-odd rule at the pixel centre of each row.
        double sy = y + 0.5;
        std::vector<double> crossings;
        for (size_t i = 0; i < points.size(); i++) {
            auto a = points[i], b = points[(i + 1) % points.size()];
            // Skips edges that do not cross this row, horizontal ones included, so the division
            // below never meets a zero height. As sy is never whole, it cannot hit a vertex, and
            // the crossings come in pairs.
            if ((a.second <= sy) == (b.second <= sy)) continue;
            crossings.push_back(a.first + (sy - a.second) * (b.first - a.first) /
                                              double(b.second - a.second));
        }
        std::sort(crossings.begin(), crossings.end());
        // Fills pixels whose centres lie between two crossings: 2.0 and 5.0 give x 2 to 4.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            for (int x = int(std::ceil(crossings[i] - 0.5));
                 x <= int(std::floor(crossings[i + 1] - 0.5)); x++)
                PutPixel(canvas, x, y, colour);
    }
}

void DrawLine(Canvas& canvas, int x0, int y0, int x1, int y1, int width, int colour) {
    // One step per pixel of the longer axis leaves no gaps; equal end points still draw one
    // square.
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    int r = width / 2;
    for (int i = 0; i <= steps; i++) {
        int x = steps ? x0 + int(std::lround(double(x1 - x0) * i / steps)) : x0;
        int y = steps ? y0 + int(std::lround(double(y1 - y0) * i / steps)) : y0;
        // An even width leans up and left: width 2 covers x-1 and x, width 3 covers x-1 to x+1.
        FillRect(canvas, x - r, y - r, x - r + width - 1, y - r + width - 1, colour);
    }
}

void DrawFrame(Canvas& canvas, int x0, int y0, int x1, int y1, int colour) {
    FillRect(canvas, x0, y0, x1, y0, colour);
    FillRect(canvas, x0, y1, x1, y1, colour);
    FillRect(canvas, x0, y0, x0, y1, colour);
    FillRect(canvas, x1, y0, x1, y1, colour);
}
