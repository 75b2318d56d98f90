// A palette fade in the window, paced as the game paces one: 64 steps, each
// a new palette presented and then a wait to the next 1/70 s refresh of the
// emulated display (waiting through the host, which keeps the window
// serviced). The emulated fade lasts 64/70 s; the figure is the measured
// duration and its ratio to that. Runs on an Xvfb display of its own (a
// virtual X server with a 60 Hz output), skipped when Xvfb is missing.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"

namespace {

const int STEPS = 64;
const double REFRESH_SECONDS = 1.0 / 70;
const int RUNS = 5;

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// As the game's WaitRetrace: to the next 1/70 s boundary of the clock.
void WaitRefresh() {
    double now = Now();
    double next = (std::floor(now / REFRESH_SECONDS + 1e-6) + 1) * REFRESH_SECONDS;
    for (;;) {
        int ms = int((next - Now()) * 1000);
        if (ms <= 0) break;
        std::string key;
        host::ReadHostKey(ms, &key);
    }
    double left = next - Now();
    if (left > 0) {
        timespec wait = {0, long(left * 1e9)};
        nanosleep(&wait, nullptr);
    }
}

double Fade(std::vector<uint8_t>& pixels, std::vector<uint8_t>& palette) {
    host::Frame frame;
    frame.kind = host::FRAME_PICTURE;
    frame.pixels = pixels.data();
    frame.palette = palette.data();
    WaitRefresh();
    double start = Now();
    for (int step = STEPS - 1; step >= 0; step--) {
        for (int i = 0; i < 256; i++)
            for (int c = 0; c < 3; c++)
                palette[size_t(i * 3 + c)] = uint8_t(((i + c * 85) % 64) * step / (STEPS - 1));
        host::PresentFrame(frame);
        WaitRefresh();
    }
    return Now() - start;
}

}  // namespace

int main() {
    std::string display = ":" + std::to_string(170 + getpid() % 60);
    pid_t server = fork();
    if (server == 0) {
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               (char*)nullptr);
        _exit(127);
    }
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::HostOptions options;
    options.display = host::DISPLAY_WINDOW;
    options.title = "fade";
    std::string error;
    bool open = false;
    for (int i = 0; i < 100 && !open; i++) {
        usleep(50000);
        int status;
        if (waitpid(server, &status, WNOHANG) == server) break;
        open = host::OpenHost(options, &error);
    }
    if (!open) {
        std::printf("window_fade_bench: skipped, no window on Xvfb (%s)\n", error.c_str());
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        return 0;
    }
    std::vector<uint8_t> pixels(size_t(host::PICTURE_WIDTH * host::PICTURE_HEIGHT));
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint8_t(i % 256);
    std::vector<uint8_t> palette(256 * 3, 0);
    double emulated = STEPS * REFRESH_SECONDS;
    std::vector<double> times;
    for (int r = 0; r < RUNS; r++)
        times.push_back(Fade(pixels, palette));
    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];
    std::printf(
        "window fade of %d steps: %.3f s (median of %d; %.3f .. %.3f), emulated %.3f s, "
        "%.3fx\n",
        STEPS, median, RUNS, times.front(), times.back(), emulated, median / emulated);
    host::CloseHost();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 0;
}
