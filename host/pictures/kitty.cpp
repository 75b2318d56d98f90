// The kitty graphics protocol's picture: an indexed PNG (libpng) of the
// picture scaled to its place, base64 in chunks of KITTY_CHUNK bytes. See
// pictures.h for the keys used.
#include <png.h>

#include <cstdio>
#include <vector>

#include "host/pictures/pictures.h"
#include "host/render.h"

namespace host {

namespace {

// Fast deflate: the scaled picture repeats its rows and runs, which even
// the fastest level packs well, and a fade sends 63 frames.
const int PNG_LEVEL = 1;

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void FlushPng(png_structp) {}

// The scaled picture as an 8-bit indexed PNG with the palette's colours.
bool EncodePng(const uint8_t* indexes, int width, int height, const uint8_t* palette,
               std::string* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendPng, FlushPng);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = Expand6(palette[i * 3]);
        colours[i].green = Expand6(palette[i * 3 + 1]);
        colours[i].blue = Expand6(palette[i * 3 + 2]);
    }
    png_set_PLTE(png, info, colours, 256);
    png_set_compression_level(png, PNG_LEVEL);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(indexes + static_cast<size_t>(y) * width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void AppendBase64(std::string* out, const std::string& data, size_t from, size_t length) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + from;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = static_cast<uint32_t>(p[i]) << 16 | p[i + 1] << 8 | p[i + 2];
        out->push_back(kDigits[v >> 18]);
        out->push_back(kDigits[(v >> 12) & 63]);
        out->push_back(kDigits[(v >> 6) & 63]);
        out->push_back(kDigits[v & 63]);
    }
    if (i < length) {
        uint32_t v = static_cast<uint32_t>(p[i]) << 16;
        if (i + 1 < length) {
            v |= p[i + 1] << 8;
        }
        out->push_back(kDigits[v >> 18]);
        out->push_back(kDigits[(v >> 12) & 63]);
        out->push_back(i + 1 < length ? kDigits[(v >> 6) & 63] : '=');
        out->push_back('=');
    }
}

}  // namespace

std::string KittyPicture(const uint8_t* pixels, const uint8_t* palette,
                         const PicturePlacement& place, int imageId) {
    std::vector<uint8_t> scaled(static_cast<size_t>(place.width) * place.height);
    ScalePicture(pixels, place.width, place.height, scaled.data());
    std::string png;
    if (!EncodePng(scaled.data(), place.width, place.height, palette, &png)) {
        return "";
    }
    char head[160];
    std::snprintf(head, sizeof head, "\x1b[%d;%dH\x1b_Ga=T,f=100,i=%d,p=1,q=2,C=1,z=-1,X=%d,Y=%d,",
                  place.row + 1, place.column + 1, imageId, place.xOffset, place.yOffset);
    std::string out = head;
    // Each chunk carries a whole number of base64 groups, so 3 bytes of PNG
    // make 4 of payload.
    const size_t chunkBytes = KITTY_CHUNK / 4 * 3;
    for (size_t at = 0; at < png.size(); at += chunkBytes) {
        bool last = at + chunkBytes >= png.size();
        if (at > 0) {
            out += "\x1b_G";
        }
        out += last ? "m=0;" : "m=1;";
        AppendBase64(&out, png, at, std::min(chunkBytes, png.size() - at));
        out += "\x1b\\";
    }
    return out;
}

std::string KittyDelete(int imageId) {
    char out[48];
    std::snprintf(out, sizeof out, "\x1b_Ga=d,d=I,i=%d,q=2\x1b\\", imageId);
    return out;
}

}  // namespace host
