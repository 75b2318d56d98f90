// Frames written as PNG files: on request (SaveFramePng) and for the
// window's PrtScr (SaveScreenshot, named by the date and time).
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "host/presenter.h"

namespace host {

bool SaveFramePng(const Frame& frame, const char* path) {
    FrameCopy copy;
    CopyFrame(frame, &copy);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    RenderFrame(copy, true, false, &pixels, &width, &height);
    std::string error;
    if (!WritePng(path, pixels.data(), width, height, &error)) {
        std::fprintf(stderr, "host: %s\n", error.c_str());
        return false;
    }
    return true;
}

void SaveScreenshot() {
    char name[64];
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::snprintf(name, sizeof name, "screenshot-%s.png", stamp);
    // Never over an existing file.
    for (int n = 2; access(name, F_OK) == 0 && n < 100; ++n) {
        std::snprintf(name, sizeof name, "screenshot-%s-%d.png", stamp, n);
    }
    std::vector<uint32_t> shot;
    int width = 0, height = 0;
    RenderFrame(ShownFrame(), true, false, &shot, &width, &height);
    std::string error;
    if (WritePng(name, shot.data(), width, height, &error)) {
        std::fprintf(stderr, "host: screen saved as %s\n", name);
    } else {
        std::fprintf(stderr, "host: %s\n", error.c_str());
    }
}

}  // namespace host
