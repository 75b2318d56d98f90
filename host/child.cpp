// Waiting for a child program run while the host is suspended: its end
// (a pidfd, readable when it ends) and the host's signals wake the same
// poll; a termination signal is passed on to the child, which gets
// CHILD_GRACE_MS before it is killed, and then the quit path runs.
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/presenter.h"
#include "host/signals.h"

namespace host {

namespace {

// How long a child given a termination signal has to end before it is
// killed, and how often its end is looked for without a pidfd.
const int CHILD_GRACE_MS = 3000;
const int CHILD_POLL_MS = 50;
#ifdef SYS_pidfd_open
const long PIDFD_OPEN_CALL = SYS_pidfd_open;
#else
const long PIDFD_OPEN_CALL = 434;  // the same number on every Linux architecture
#endif

}  // namespace

int WaitHostChild(int pid) {
    // A pidfd becomes readable when the child ends, so the wait wakes for
    // that and for a signal alike; without one the child is looked at
    // every CHILD_POLL_MS.
    int childFd = static_cast<int>(syscall(PIDFD_OPEN_CALL, pid, 0));
    int status = 0;
    int passed = 0;
    int64_t passedAt = 0;
    for (;;) {
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR)) {
            break;
        }
        int sig = PendingQuitSignal();
        if (sig != 0 && passed == 0) {
            kill(pid, sig);
            passed = sig;
            passedAt = HostNowMs();
        } else if (passed != 0 && HostNowMs() - passedAt > CHILD_GRACE_MS) {
            kill(pid, SIGKILL);
        }
        pollfd fds[2] = {{childFd, POLLIN, 0}, {HostSignalFd(), POLLIN, 0}};
        poll(fds, 2, childFd >= 0 && passed == 0 ? -1 : CHILD_POLL_MS);
        DrainHostSignals();
    }
    if (childFd >= 0) {
        close(childFd);
    }
    if (passed != 0) {
        HostQuit(passed);
    }
    return status;
}

}  // namespace host
