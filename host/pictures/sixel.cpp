// The sixel picture: the picture scaled to its place, in its own 256
// palette colours (the DAC's, so nothing is dithered), run-length encoded
// by libsixel. See pictures.h.
//
// A sixel image is DCS P q, the raster attributes " 1 ; 1 ; W ; H, the
// colour registers # n ; 2 ; r ; g ; b (percentages), then the bands of six
// rows, which select registers (# n) and hold only the pixels' indexes.
// A palette fade changes the registers, never the indexes: the bands of
// the last picture are kept, and a frame with the same pixels at the same
// place is the kept image with its registers written anew, no encoding.
#include <sixel.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/pictures/pictures.h"
#include "host/render.h"

namespace host {

namespace {

// The last picture encoded: what it was made from, and its image split
// into what comes before the registers, which registers it defines, and
// the bands after them.
struct KeptSixel {
    std::vector<uint8_t> pixels;
    PicturePlacement place;
    std::string head;
    std::vector<int> registers;
    std::string bands;
};
KeptSixel kept;

int AppendSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
    return 0;
}

bool SamePlace(const PicturePlacement& a, const PicturePlacement& b) {
    return a.column == b.column && a.row == b.row && a.xOffset == b.xOffset &&
           a.yOffset == b.yOffset && a.width == b.width && a.height == b.height;
}

// The registers for a palette, each a 6-bit DAC colour in percent.
std::string Registers(const std::vector<int>& registers, const uint8_t* palette) {
    std::string out;
    char one[32];
    for (int n : registers) {
        const uint8_t* c = &palette[n * 3];
        auto percent = [](uint8_t v) { return (Expand6(v) * 100 + 127) / 255; };
        std::snprintf(one, sizeof one, "#%d;2;%d;%d;%d", n, percent(c[0]), percent(c[1]),
                      percent(c[2]));
        out += one;
    }
    return out;
}

// Splits libsixel's image at its registers; false when it is not of the
// form expected (then it is sent whole and not kept).
bool SplitImage(const std::string& image, KeptSixel* into) {
    size_t raster = image.find('"');
    size_t at = raster == std::string::npos ? raster : image.find('#', raster);
    if (at == std::string::npos) {
        return false;
    }
    into->head = image.substr(0, at);
    into->registers.clear();
    while (at < image.size() && image[at] == '#') {
        size_t end = image.find_first_not_of("0123456789", at + 1);
        if (end == std::string::npos || image.compare(end, 3, ";2;") != 0) {
            break;  // a register selected: the bands begin
        }
        into->registers.push_back(std::atoi(image.c_str() + at + 1));
        at = image.find_first_not_of("0123456789;", end);
        if (at == std::string::npos) {
            return false;
        }
    }
    for (int n : into->registers) {
        if (n < 0 || n > 255) {
            return false;
        }
    }
    into->bands = image.substr(at);
    return !into->registers.empty();
}

std::string EncodeSixel(const uint8_t* scaled, const uint8_t* palette,
                        const PicturePlacement& place) {
    unsigned char colours[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) {
        colours[i] = Expand6(palette[i]);
    }
    std::string out;
    sixel_dither_t* dither = nullptr;
    sixel_output_t* output = nullptr;
    bool ok = SIXEL_SUCCEEDED(sixel_dither_new(&dither, 256, nullptr)) &&
              SIXEL_SUCCEEDED(sixel_output_new(&output, AppendSixel, &out, nullptr));
    if (ok) {
        sixel_dither_set_palette(dither, colours);
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
        // 7-bit controls: ESC P and ESC backslash, which every terminal takes.
        sixel_output_set_8bit_availability(output, 0);
        sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_SIZE);
        ok = SIXEL_SUCCEEDED(sixel_encode(const_cast<uint8_t*>(scaled), place.width, place.height,
                                          8, dither, output));
    }
    if (output != nullptr) {
        sixel_output_unref(output);
    }
    if (dither != nullptr) {
        sixel_dither_unref(dither);
    }
    return ok ? out : "";
}

}  // namespace

std::string SixelPicture(const uint8_t* pixels, const uint8_t* palette,
                         const PicturePlacement& place) {
    char head[32];
    std::snprintf(head, sizeof head, "\x1b[%d;%dH", place.row + 1, place.column + 1);
    const size_t count = static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT;
    if (!kept.bands.empty() && SamePlace(kept.place, place) &&
        std::memcmp(kept.pixels.data(), pixels, count) == 0) {
        return head + kept.head + Registers(kept.registers, palette) + kept.bands;
    }
    std::vector<uint8_t> scaled(static_cast<size_t>(place.width) * place.height);
    ScalePicture(pixels, place.width, place.height, scaled.data());
    std::string image = EncodeSixel(scaled.data(), palette, place);
    kept = KeptSixel();
    if (!image.empty() && SplitImage(image, &kept)) {
        kept.pixels.assign(pixels, pixels + count);
        kept.place = place;
    } else {
        kept = KeptSixel();
    }
    return image.empty() ? "" : head + image;
}

bool SixelKeepsPixels(const uint8_t* pixels) {
    const size_t count = static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT;
    return !kept.bands.empty() && std::memcmp(kept.pixels.data(), pixels, count) == 0;
}

bool CutSixel(std::string* queue, size_t imageAt, size_t sent) {
    if (imageAt >= queue->size()) {
        return false;
    }
    if (sent <= imageAt) {
        queue->resize(imageAt);
        return true;
    }
    // Band data never holds a '-' but as the end of a band; the head and
    // the registers hold none. The ST is the image's last two bytes.
    size_t bandEnd = queue->find('-', sent);
    if (bandEnd == std::string::npos || bandEnd + 2 >= queue->size()) {
        return false;
    }
    queue->resize(bandEnd);
    *queue += "\x1b\\";
    return true;
}

}  // namespace host
