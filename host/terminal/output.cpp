// The terminal's output, written without blocking: through a descriptor
// of the terminal opened anew with O_NONBLOCK (or, failing that, standard
// output set non-blocking until the undo), a frame's bytes are queued and
// written as the terminal takes them, while keys are read and the program
// runs on. While bytes are queued no new frame is drawn; once they are
// out, the newest frame is (the ones in between are dropped), so a fade
// takes its own time on any link. Frames also come no closer than
// FRAME_INTERVAL_MS (a terminal shows no more anyway), which halves what a
// fade sends on a fast link. A sixel picture is cut short at a band's end
// when the newest frame is another picture or none. Bytes cut off at the
// end (leaving, a crash) are followed by CAN, which ends a sequence cut in
// two.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "host/terminal/state.h"

namespace host {

// A descriptor of the terminal that never blocks, shared with no one else.
void OpenOutput() {
    if (tty.outFd != STDOUT_FILENO) {
        return;
    }
    const char* name = ttyname(STDOUT_FILENO);
    int fd = name != nullptr ? open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd >= 0 && isatty(fd)) {
        tty.outFd = fd;
        return;
    }
    if (fd >= 0) {
        close(fd);
    }
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK) &&
        fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0) {
        tty.outFlagsChanged = flags;
    }
}

void CloseOutput() {
    if (tty.outFd != STDOUT_FILENO) {
        close(tty.outFd);
        tty.outFd = STDOUT_FILENO;
    }
}

// Forgets the queued bytes; those cut off are ended by the undo's CAN.
void DropOutput() {
    tty.outQueue.clear();
    tty.outSent = 0;
    tty.outSixelAt = std::string::npos;
}

// Writes what the terminal takes now; true when nothing is left queued.
bool FlushOutput() {
    while (tty.outSent < tty.outQueue.size()) {
        ssize_t n =
            write(tty.outFd, tty.outQueue.data() + tty.outSent, tty.outQueue.size() - tty.outSent);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN) {
                DropOutput();  // the terminal is gone
                tty.outCut = false;
            }
            break;
        }
        tty.outSent += static_cast<size_t>(n);
        tty.outCut = true;
    }
    if (tty.outSent < tty.outQueue.size()) {
        return false;
    }
    DropOutput();
    tty.outCut = false;
    return true;
}

namespace {

// A sixel picture on its way out is cut short at a band's end when the
// newest frame draws over all of it anyway (another picture, or no picture),
// so that frame need not wait for the old bands: at the end of a fade on a
// slow link the next picture comes that much sooner. A fade step's bands
// are finished, or the bottom of the picture would lag behind its top.
bool SixelSuperseded() {
    if (tty.outSixelAt == std::string::npos) {
        return false;
    }
    const FrameCopy& frame = ShownFrame();
    if (frame.kind == FRAME_PICTURE && SixelKeepsPixels(frame.pixels.data())) {
        return false;
    }
    bool cut = CutSixel(&tty.outQueue, tty.outSixelAt, tty.outSent);
    tty.outSixelAt = std::string::npos;
    return cut;
}

}  // namespace

// Draws the newest frame once the terminal has taken the last one.
void Redraw() {
    if (tty.suspended) {
        return;
    }
    int64_t now = HostNowMs();
    if (!FlushOutput() && SixelSuperseded()) {
        FlushOutput();
    }
    if (!tty.outQueue.empty() || now - tty.lastFrameMs < FRAME_INTERVAL_MS) {
        tty.frameWaiting = true;
        return;
    }
    tty.frameWaiting = false;
    tty.lastFrameMs = now;
    TermLayout want;
    LayoutTerminal(ShownFrame(), tty.termColumns, tty.termRows, &want, tty.minimumRows);
    std::string before, after;
    DrawPixelPicture(ShownFrame(), &want, &before, &after);
    tty.outQueue = before + DrawTerminal(want, &tty.shownLayout, tty.colours);
    if (tty.sixelShown && tty.passthrough == PASSTHROUGH_NONE) {
        tty.outSixelAt = tty.outQueue.size();
    }
    tty.outQueue += after;
    FlushOutput();
}

// Moves queued output on; called whenever the terminal may take more or a
// waiting frame may be due.
void PumpOutput() {
    if (FlushOutput() && tty.frameWaiting) {
        Redraw();
    }
}

// How long until a waiting frame may be drawn; -1 none waits.
int FrameDueMs() {
    if (!tty.frameWaiting || !tty.outQueue.empty() || tty.suspended) {
        return -1;
    }
    return static_cast<int>(
        std::max<int64_t>(tty.lastFrameMs + FRAME_INTERVAL_MS - HostNowMs(), 0));
}

}  // namespace host
