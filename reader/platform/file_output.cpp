// Whole-or-nothing file output; see file_output.h.
#include "reader/platform/file_output.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"

namespace quilview {

namespace {

// How many symbolic links are followed before the output is refused, as
// the kernel's own limit.
const int MAX_LINKS = 40;
const int REMOVING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};

// The temporary file being written, for the exit and signal paths.
char pendingPath[PATH_MAX];
volatile sig_atomic_t pendingSet = 0;
bool removalAtExit = false;

void OnRemovingSignal(int sig) {
    RemovePendingTemporary();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Signals from outside held back while the pending path changes.
struct SignalsHeld {
    sigset_t old;
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

void ForgetPending() {
    SignalsHeld held;
    pendingSet = 0;
}

// Follows symbolic links to the path they end at, which need not exist.
// False for a loop or a chain too long.
bool ResolveLinks(const std::string& path, std::string* resolved) {
    std::string at = path;
    for (int i = 0; i < MAX_LINKS; i++) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *resolved = at;
            return true;
        }
        char target[PATH_MAX];
        ssize_t n = readlink(at.c_str(), target, sizeof target - 1);
        if (n <= 0) return false;
        target[n] = '\0';
        if (target[0] == '/') {
            at = target;
        } else {
            size_t slash = at.rfind('/');
            at = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + target;
        }
    }
    return false;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Writes to the output's file, a temporary file's bytes sent ahead to the
// disk every WRITE_BEHIND bytes; a failure of that is the flush's to report.
const size_t WRITE_BEHIND = size_t(8) << 20;

void WriteOut(FileOutput* output, const char* bytes, size_t count) {
    if (output->failed) return;
    if (!WriteAll(output->fd, bytes, count)) {
        output->failed = true;
        return;
    }
    output->written += count;
    if (!output->temporary.empty() && output->written - output->sent >= WRITE_BEHIND) {
        sync_file_range(output->fd, off64_t(output->sent), off64_t(output->written - output->sent),
                        SYNC_FILE_RANGE_WRITE);
        output->sent = output->written;
    }
}

// The mode a new file gets: the target's own when it exists, else what
// creat() would give under the current umask.
mode_t NewFileMode(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool OpenFileOutput(const std::string& target, FileOutput* output) {
    *output = FileOutput();
    output->target = target;
    if (target.empty()) return false;
    if (target == "-") {
        output->fd = STDOUT_FILENO;
        return true;
    }
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return false;
        output->fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return output->fd >= 0;
    }
    // The rename needs only the folder's permission; a file the user may not
    // write stays as it is, as opening it for writing would have failed.
    if (exists && access(target.c_str(), W_OK) != 0) return false;
    // A symbolic link is written through: the path it points at gets the
    // file, and the link stays.
    if (!ResolveLinks(target, &output->target)) return false;
    const std::string& path = output->target;
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = FolderOf(path) + "/." + base + ".XXXXXX";
    if (pattern.size() >= sizeof pendingPath) return false;
    if (!removalAtExit) {
        removalAtExit = true;
        std::atexit(RemovePendingTemporary);
        host::SetHostCrashCleanUp(RemovePendingTemporary);
    }
    int fd;
    {
        SignalsHeld held;
        fd = mkstemp(pattern.data());
        if (fd >= 0) {
            std::memcpy(pendingPath, pattern.c_str(), pattern.size() + 1);
            pendingSet = 1;
        }
    }
    if (fd < 0) return false;
    if (fchmod(fd, NewFileMode(target)) != 0) {
        close(fd);
        unlink(pattern.c_str());
        ForgetPending();
        return false;
    }
    output->fd = fd;
    output->temporary = pattern;
    return true;
}

void FlushFileOutput(FileOutput* output) {
    if (output->fd < 0) return;
    WriteOut(output, output->buffer.data(), output->buffer.size());
    output->buffer.clear();
}

void PutFileOutput(FileOutput* output, const char* bytes, size_t count) {
    if (output->fd < 0) {
        output->buffer.append(bytes, count);
        return;
    }
    FlushFileOutput(output);
    WriteOut(output, bytes, count);
}

bool CommitFileOutput(FileOutput* output, const std::string& bytes) {
    output->buffer += bytes;
    return CommitFileOutput(output);
}

bool CommitFileOutput(FileOutput* output) {
    if (output->fd < 0) return false;
    FlushFileOutput(output);
    bool ok = !output->failed;
    if (output->fd == STDOUT_FILENO) {
        output->fd = -1;
        return ok;
    }
    if (ok && !output->temporary.empty() && fsync(output->fd) != 0) ok = false;
    if (close(output->fd) != 0) ok = false;
    output->fd = -1;
    if (output->temporary.empty()) return ok;
    {
        SignalsHeld held;
        if (ok && rename(output->temporary.c_str(), output->target.c_str()) != 0) ok = false;
        if (!ok) unlink(output->temporary.c_str());
        pendingSet = 0;
    }
    output->temporary.clear();
    return ok;
}

void AbandonFileOutput(FileOutput* output) {
    if (output->fd >= 0 && output->fd != STDOUT_FILENO) close(output->fd);
    output->fd = -1;
    if (!output->temporary.empty()) {
        unlink(output->temporary.c_str());
        ForgetPending();
    }
    output->temporary.clear();
}

void RemovePendingTemporary() {
    if (pendingSet) {
        unlink(pendingPath);
        pendingSet = 0;
    }
}

void InstallTemporaryRemoval() {
    host::IgnoreFileSizeSignal();
    for (int sig : REMOVING_SIGNALS) {
        struct sigaction action {};
        action.sa_handler = OnRemovingSignal;
        sigfillset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

bool SameFile(const char* a, const char* b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace quilview
