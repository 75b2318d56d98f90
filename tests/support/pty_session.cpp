/*
 * Runs a program on a pseudo-terminal and watches it from the master side. Start forks the child,
 * PumpSessions drains the masters into raw, and Text strips a copy of raw, so a test sees only
 * what has been pumped so far. The child and the terminal end separately: Ended resets pid, HangUp
 * resets master.
 */
#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/support/test_support.h"

// The hang-up comes first; a child still running after it gets SIGKILL, so the blocking waitpid
// cannot wait on a live program.
PtySession::~PtySession() {
    HangUp();
    if (pid > 0 && !Ended()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool PtySession::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       int columns, int rows) {
    winsize size = {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return false;
    if (pid == 0) {
        for (const std::string& e : env)
            putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // _exit leaves out the exit handlers and stdio buffers copied from the test process by the
        // fork.
        _exit(127);
    }
    // The read loop in PumpSessions relies on this: a drained terminal gives EAGAIN instead of
    // blocking.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Programs started later must not hold this terminal open: closing it
    // would then not hang it up.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    return true;
}

void PtySession::Type(const std::string& keys) {
    if (master < 0) return;
    ssize_t written = write(master, keys.data(), keys.size());
    (void)written;
}

void PtySession::HangUp() {
    if (master >= 0) close(master);
    master = -1;
}

std::string PtySession::Text() const {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\x1b') {
            out += raw[i];
            continue;
        }
        if (i + 1 < raw.size() && raw[i + 1] == '[') {
            // For ESC [ 3 1 m, j starts at '3' and stops at the final byte 'm'; the loop's ++i
            // then steps past it.
            size_t j = i + 2;
            while (j < raw.size() && !(raw[j] >= 0x40 && raw[j] <= 0x7E))
                ++j;
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

bool PtySession::Ended(int* status) {
    if (pid <= 0) return true;
    int s = 0;
    pid_t got = waitpid(pid, &s, WNOHANG);
    if (got == 0) return false;
    if (got == pid && status != nullptr) *status = s;
    // Once reaped, the id may be reused, so forgetting it keeps the destructor from killing a
    // stranger. Later calls return true but leave status unset.
    pid = -1;
    return true;
}

void PumpSessions(const std::vector<PtySession*>& sessions, int milliseconds) {
    std::vector<pollfd> fds;
    for (PtySession* s : sessions)
        fds.push_back({s->master, POLLIN, 0});
    // poll ignores negative descriptors, so hung-up sessions can stay in the list and the indexes
    // still match.
    if (poll(fds.data(), fds.size(), milliseconds) <= 0) return;
    for (size_t i = 0; i < sessions.size(); ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[8192];
        for (;;) {
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sessions[i]->raw.append(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EINTR)) sessions[i]->gone = true;
            break;
        }
    }
}

bool ProcessGone(pid_t pid) {
    if (pid <= 0) return true;
    std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold ')', so the last one counts: in "7 (a) b) Z 1" the
    // state is two past it.
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

long NumberInFile(const std::string& path) {
    return std::atol(ReadWholeFile(path).c_str());
}
