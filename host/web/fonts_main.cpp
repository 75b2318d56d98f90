// tavx_web_fonts: writes the console glyphs the host builds at run time into
// one file for the browser pages, which have no console fonts to read: the
// 256 CP437 glyphs of height 8 (2048 bytes), then of height 16 (4096 bytes),
// one byte a row with bit 7 leftmost.
#include <cstdio>

#include "host/host.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: tavx_web_fonts OUTPUT\n", stderr);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = true;
    for (int height : {8, 16}) {
        size_t size = size_t(256) * height;
        ok = ok && std::fwrite(host::HostFontGlyphs(height), 1, size, out) == size;
    }
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "tavx_web_fonts: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
