// The frame last presented, kept for the presenters to redraw from, and
// the host's clock.
#include <time.h>

#include "host/presenter.h"

namespace host {

namespace {

FrameCopy shown;
bool shownValid = false;

}  // namespace

const FrameCopy& ShownFrame() {
    return shown;
}

bool KeepShownFrame(const Frame& frame) {
    if (shownValid && SameFrame(shown, frame)) {
        return false;
    }
    CopyFrame(frame, &shown);
    shownValid = true;
    return true;
}

void ForgetShownFrame() {
    shownValid = false;
}

int64_t HostNowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace host
