// Encoding one picture frame for a terminal: processor time and bytes per
// frame for the kitty graphics protocol, sixel and half-block cells, on a
// terminal of 80x25 cells of 10x20 pixels (800x500) and on a 1920x1080
// pixel cell area (192x54 cells). The picture is host_demo's: diagonal
// bands through all 256 colours, which run-lengths and deflate find no
// easier than a drawn picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/pictures/pictures.h"
#include "host/render.h"
#include "host/terminal/cells.h"

using namespace host;

namespace {

const int CELL_WIDTH = 10;
const int CELL_HEIGHT = 20;

FrameCopy DemoPicture() {
    FrameCopy frame;
    frame.kind = FRAME_PICTURE;
    frame.pixels.resize(PICTURE_WIDTH * PICTURE_HEIGHT);
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            frame.pixels[y * PICTURE_WIDTH + x] = static_cast<uint8_t>((x + 2 * y) & 255);
        }
    }
    frame.palette.resize(256 * 3);
    for (int i = 0; i < 256; ++i) {
        frame.palette[i * 3] = static_cast<uint8_t>(i % 64);
        frame.palette[i * 3 + 1] = static_cast<uint8_t>((i * 3) % 64);
        frame.palette[i * 3 + 2] = static_cast<uint8_t>(63 - i % 64);
    }
    return frame;
}

// range(0), range(1): the terminal in cells; range(2): 0 blocks, 1 kitty,
// 2 sixel.
void EncodePicture(benchmark::State& state) {
    int columns = static_cast<int>(state.range(0));
    int rows = static_cast<int>(state.range(1));
    int protocol = static_cast<int>(state.range(2));
    FrameCopy frame = DemoPicture();
    PicturePlacement place;
    if (!PlacePicture(columns, rows, CELL_WIDTH, CELL_HEIGHT, protocol == 2, &place)) {
        state.SkipWithError("nothing fits");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        if (protocol == 1) {
            out = KittyPicture(frame.pixels.data(), frame.palette.data(), place, KITTY_IMAGE_ID);
        } else if (protocol == 2) {
            out = SixelPicture(frame.pixels.data(), frame.palette.data(), place);
        } else {
            TermLayout want, shown;
            LayoutTerminal(frame, columns, rows, &want);
            out = DrawTerminal(want, &shown, COLOURS_TRUE);
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
        // The next frame of a fade: one step darker.
        for (uint8_t& v : frame.palette) {
            v = static_cast<uint8_t>(v > 0 ? v - 1 : 1);
        }
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
    state.counters["image_w"] = protocol == 0 ? 0 : place.width;
    state.counters["image_h"] = protocol == 0 ? 0 : place.height;
}

}  // namespace

// columns, rows, protocol (0 blocks, 1 kitty, 2 sixel)
BENCHMARK(EncodePicture)
    ->ArgNames({"columns", "rows", "protocol"})
    ->Args({80, 25, 0})
    ->Args({80, 25, 1})
    ->Args({80, 25, 2})
    ->Args({192, 54, 0})
    ->Args({192, 54, 1})
    ->Args({192, 54, 2})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
