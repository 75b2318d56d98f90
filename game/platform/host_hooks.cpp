// What the real platform and the browser page's platform do alike; each
// fills its hooks table with these and its own operations.
#include "game/platform/host_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/platform/machine.h"
#include "host/host.h"
#include "host/options.h"

namespace tavarix {

namespace {

const int WAIT_SLICE_MS = 50;
const double SECONDS_PER_DAY = 86400;

bool frozenClock = false;
double frozenSeconds = 0;

}  // namespace

void PresentCurrentFrame() {
    host::PresentFrame(CurrentFrame());
}

bool ReadHostKeyHook(int timeoutMs, std::string* key) {
    if (timeoutMs >= 0) return host::ReadHostKey(timeoutMs, key);
    for (;;) {
        if (host::ReadHostKey(WAIT_SLICE_MS, key)) return true;
    }
}

// Sleeps while the host keeps the display alive.
void SleepKeepingKeys(double seconds) {
    double deadline = SteadySeconds() + seconds;
    for (;;) {
        double left = deadline - SteadySeconds();
        if (left <= 0) return;
        int ms = int(left * 1000);
#if !defined(__EMSCRIPTEN__)
        // Under a millisecond no key wait is short enough: the rest is
        // slept. A page cannot sleep without holding the browser, so there
        // it is one last millisecond's wait.
        if (ms < 1) {
            timespec wait = {0, long(left * 1e9)};
            nanosleep(&wait, nullptr);
            return;
        }
#endif
        std::string key;
        if (host::ReadHostKey(std::max(1, ms), &key)) BufferKey(key);
    }
}

double HookTimeOfDay() {
    return frozenClock ? frozenSeconds : LocalTimeOfDay();
}

bool ReadClockSetting(int* exitStatus) {
    const char* value = std::getenv("TAVARIX_CLOCK");
    if (value == nullptr || *value == '\0') return true;
    char* end = nullptr;
    double seconds = std::strtod(value, &end);
    if (*end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds >= SECONDS_PER_DAY) {
        std::fprintf(
            stderr,
            "tavarix: TAVARIX_CLOCK must be seconds since midnight (0 to 86399), not '%s'\n",
            host::PrintableText(value).c_str());
        *exitStatus = host::EXIT_USAGE;
        return false;
    }
    frozenClock = true;
    frozenSeconds = seconds;
    return true;
}

}  // namespace tavarix
