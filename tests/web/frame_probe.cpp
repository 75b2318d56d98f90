// The native frame the browser's intro picture is compared with: runs the
// game's start on the test platform with the real archives up to its first
// wait for Enter (the ZIZIO picture) and writes that frame as a PNG through
// the host, as the window's screenshot would.
// Usage: web_frame_probe DATA_FOLDER WORK_FOLDER OUT.png
//    or: web_frame_probe --quiet-clock
// The second prints a frozen time of day (TAVARIX_CLOCK) from 1000 on at
// which a game's first day draws no event, as the shell's tests find one,
// so that the page's test of a day knows what comes.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "game/platform/test_platform.h"
#include "game/shell/shell.h"
#include "host/host.h"

using namespace tavarix;

namespace {

// The day's chance of an event, as game/sim/day.cpp draws it.
const int EVENT_SIDES = 20;
const int EVENT_FACE = 4;

int QuietClock() {
    for (double clock = 1000;; clock += 1) {
        TestPlatformOptions options;
        options.clockSeconds = clock;
        StartTestPlatform(options);
        Randomize();
        if (Dice(EVENT_SIDES) != EVENT_FACE) {
            std::printf("%.0f\n", clock);
            return 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--quiet-clock") == 0) return QuietClock();
    if (argc != 4) {
        std::fputs("Usage: web_frame_probe DATA_FOLDER WORK_FOLDER OUT.png | --quiet-clock\n",
                   stderr);
        return 2;
    }
    std::filesystem::path data = argv[1], work = argv[2];
    std::error_code error;
    std::filesystem::create_directories(work, error);
    for (const char* archive : {"PICDATA.BIN", "WAVDATA.BIN"}) {
        std::filesystem::copy_file(data / archive, work / archive,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "web_frame_probe: %s: %s\n", archive, error.message().c_str());
            return 1;
        }
    }
    TestPlatformOptions options;
    options.folder = work.string();
    options.keys = {KEY_STOP};
    options.font8x8 = host::HostFontGlyphs(8);
    StartTestPlatform(options);
    ScenarioResult result = RunScenario(StartUp);
    if (result.outcome != SCENARIO_STOPPED) {
        std::fprintf(stderr, "web_frame_probe: the start did not reach its first key: %s\n",
                     result.message.c_str());
        return 1;
    }
    std::vector<uint8_t> palette = Palette();
    host::Frame frame;
    frame.kind = host::FRAME_PICTURE;
    frame.pixels = FramePixels();
    frame.palette = palette.data();
    return host::SaveFramePng(frame, argv[3]) ? 0 : 1;
}
