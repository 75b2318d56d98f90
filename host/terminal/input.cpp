// The terminal's keys: input read raw from standard input, freed of late
// answers to the start-up questions (DecodeProbeInput) and decoded by
// DecodeTerminalInput (decoder.h); a lone Esc waits ESC_TIMEOUT_MS, not
// curses' second. Keys typed at the too-small message are dropped.
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>

#include "host/signals.h"
#include "host/terminal/state.h"

namespace host {

namespace {

const int READ_CHUNK = 256;

}  // namespace

// Reads what the terminal writes as input; false on end of file or error.
bool ReadInput(std::vector<std::string>* keys) {
    char buffer[READ_CHUNK];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
        std::string_view input(buffer, static_cast<size_t>(n));
        if (!tty.probeSent) {
            DecodeTerminalInput(&tty.decoder, input, HostNowMs(), keys);
            return true;
        }
        std::string typed;
        DecodeProbeInput(&tty.probe, input, HostNowMs(), &typed);
        DecodeTerminalInput(&tty.decoder, typed, HostNowMs(), keys);
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

// Lets bytes held for a late answer go on to the key tty.decoder once due.
void TimeOutInput(std::vector<std::string>* keys) {
    std::string typed;
    DecodeProbeInput(&tty.probe, "", HostNowMs(), &typed);
    DecodeTerminalInput(&tty.decoder, typed, HostNowMs(), keys);
}

bool ReadTerminalKey(int timeoutMs, std::string* key) {
    int64_t deadline = HostNowMs() + timeoutMs;
    for (;;) {
        HandleSignals();
        if (!tty.keyQueue.empty()) {
            *key = tty.keyQueue.front();
            tty.keyQueue.pop_front();
            return true;
        }
        int64_t now = HostNowMs();
        int wait = static_cast<int>(std::max<int64_t>(deadline - now, 0));
        int escWait = TerminalDecoderWaitMs(tty.decoder, now);
        int answerWait = PictureProbeWaitMs(tty.probe, now);
        if (answerWait >= 0 && (escWait < 0 || answerWait < escWait)) {
            escWait = answerWait;
        }
        if (escWait >= 0 && escWait < wait) {
            wait = escWait;
        }
        if (now >= deadline && escWait != 0) {
            // Time is up; one last look without waiting.
            wait = 0;
        }
        int due = FrameDueMs();
        if (due == 0) {
            PumpOutput();
            due = FrameDueMs();
        }
        if (due >= 0 && due < wait) {
            wait = due;
        }
        bool writing = !tty.suspended && !tty.outQueue.empty();
        pollfd fds[3] = {{tty.suspended ? -1 : STDIN_FILENO, POLLIN, 0},
                         {HostSignalFd(), POLLIN, 0},
                         {writing ? tty.outFd : -1, POLLOUT, 0}};
        int ready = poll(fds, 3, wait);
        if (ready > 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            PumpOutput();
        }
        std::vector<std::string> keys;
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (!ReadInput(&keys)) {
                HostQuit(SIGHUP);  // the terminal went away
                return false;
            }
        } else {
            TimeOutInput(&keys);
        }
        // Keys typed at the too-small message were typed blind: dropped.
        // Ctrl+C still ends the program, as a signal.
        if (!TerminalTooSmall(ShownFrame(), tty.termColumns, tty.termRows, tty.minimumRows)) {
            tty.keyQueue.insert(tty.keyQueue.end(), keys.begin(), keys.end());
        }
        if (tty.keyQueue.empty() && HostNowMs() >= deadline && tty.decoder.pending.empty() &&
            tty.probe.pending.empty()) {
            HandleSignals();
            return false;
        }
        if (tty.keyQueue.empty() && wait == 0 && HostNowMs() >= deadline &&
            (TerminalDecoderWaitMs(tty.decoder, HostNowMs()) > 0 ||
             PictureProbeWaitMs(tty.probe, HostNowMs()) > 0)) {
            return false;  // an Esc is still waiting for its sequence
        }
    }
}

}  // namespace host
