// The sixel picture: the picture scaled to its place, in its own 256
// palette colours (the DAC's, so nothing is dithered), run-length encoded
// by libsixel. See pictures.h.
#include <sixel.h>

#include <cstdio>
#include <vector>

#include "host/pictures/pictures.h"
#include "host/render.h"

namespace host {

namespace {

int AppendSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
    return 0;
}

}  // namespace

std::string SixelPicture(const uint8_t* pixels, const uint8_t* palette,
                         const PicturePlacement& place) {
    std::vector<uint8_t> scaled(static_cast<size_t>(place.width) * place.height);
    ScalePicture(pixels, place.width, place.height, scaled.data());
    unsigned char colours[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) {
        colours[i] = Expand6(palette[i]);
    }
    char head[32];
    std::snprintf(head, sizeof head, "\x1b[%d;%dH", place.row + 1, place.column + 1);
    std::string out = head;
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
        ok = SIXEL_SUCCEEDED(
            sixel_encode(scaled.data(), place.width, place.height, 8, dither, output));
    }
    if (output != nullptr) {
        sixel_output_unref(output);
    }
    if (dither != nullptr) {
        sixel_dither_unref(dither);
    }
    return ok ? out : "";
}

}  // namespace host
