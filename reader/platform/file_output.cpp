// Whole-or-nothing file output; see file_output.h.
#include "reader/platform/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/host.h"
#include "host/output_path.h"

namespace quilview {

namespace {

// A temporary file is ".NAME" TEMPORARY_MARK "XXXXXX" (six random
// characters): recognisably this program's, so that one a SIGKILL left is
// removed by the next conversion to its folder once it is older than
// STALE_SECONDS and no writer holds its lock any more.
const char TEMPORARY_MARK[] = ".quilview-";
const size_t MARK_LENGTH = sizeof TEMPORARY_MARK - 1;
const size_t RANDOM_LENGTH = 6;
const time_t STALE_SECONDS = 60;

// The temporary file being written, for the exit and signal paths.
char pendingPath[PATH_MAX];
volatile sig_atomic_t pendingSet = 0;
bool removalAtExit = false;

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

void Refuse(FileOutput* output, int problem) {
    output->failed = true;
    if (output->problem == 0) output->problem = problem;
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
        Refuse(output, errno);
        return;
    }
    output->written += count;
    if (!output->temporary.empty() && output->written - output->sent >= WRITE_BEHIND) {
        sync_file_range(output->fd, off64_t(output->sent), off64_t(output->written - output->sent),
                        SYNC_FILE_RANGE_WRITE);
        output->sent = output->written;
    }
}

// The mode a new file gets: the replaced file's own, else what creat()
// would give under the current umask.
mode_t NewFileMode(const host::OutputTarget& place) {
    if (place.device != 0 || place.inode != 0) return place.mode;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool IsTemporaryName(const char* name) {
    size_t length = std::strlen(name);
    return name[0] == '.' && length > MARK_LENGTH + RANDOM_LENGTH + 1 &&
           std::memcmp(name + length - RANDOM_LENGTH - MARK_LENGTH, TEMPORARY_MARK, MARK_LENGTH) ==
               0;
}

// Removes the temporary files of conversions that were killed: this user's,
// untouched for STALE_SECONDS, and not locked by a writer still running.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    int dirFd = dirfd(dir);
    time_t now = time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        int fd =
            openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st, named;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            now - st.st_mtime > STALE_SECONDS && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            unlinkat(dirFd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

// Makes the temporary file beside output->target, named in pendingPath
// before any signal can fall between the two. False with the reason in
// output->problem.
bool MakeTemporary(FileOutput* output) {
    const std::string& path = output->target;
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string folder = FolderOf(path);
    std::string pattern = folder + "/." + base + TEMPORARY_MARK + "XXXXXX";
    if (pattern.size() >= sizeof pendingPath) {
        Refuse(output, ENAMETOOLONG);
        return false;
    }
    RemoveStaleTemporaries(folder);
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
    if (fd < 0) {
        // A file the user may write in a folder the user may not: the new
        // file has nowhere to be made.
        bool folderOnly = output->place.fd >= 0 && (errno == EACCES || errno == EPERM);
        Refuse(output, folderOnly ? OUTPUT_NO_TEMPORARY : errno);
        return false;
    }
    // Held while the file is written: the lock tells a later conversion's
    // clean-up that the file is not one a killed conversion left.
    flock(fd, LOCK_EX | LOCK_NB);
    if (fchmod(fd, NewFileMode(output->place)) != 0) {
        Refuse(output, errno);
        close(fd);
        unlink(pattern.c_str());
        ForgetPending();
        return false;
    }
    output->fd = fd;
    output->temporary = pattern;
    return true;
}

}  // namespace

bool OpenFileOutput(const std::string& target, FileOutput* output) {
    *output = FileOutput();
    output->target = target;
    if (target == "-") {
        output->fd = STDOUT_FILENO;
        return true;
    }
    int problem = host::OpenOutputTarget(target, &output->place);
    if (problem != 0) {
        Refuse(output, problem);
        return false;
    }
    output->target = output->place.path;
    int opened = output->place.fd;
    if (opened >= 0 && !output->place.regular) {
        // A device or a pipe, which cannot be renamed over, is written in place.
        output->fd = opened;
        output->place.fd = -1;
        return true;
    }
    bool made = MakeTemporary(output);
    if (opened >= 0) close(opened);
    output->place.fd = -1;
    return made;
}

std::string FileOutputProblem(const FileOutput& output) {
    if (output.problem == OUTPUT_NO_TEMPORARY) return "the folder does not allow a temporary file";
    return host::OutputProblemText(output.problem == 0 ? EIO : output.problem);
}

bool FileOutputRefusedLink(const FileOutput& output) {
    return output.problem == host::OUTPUT_DANGLING_LINK;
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
    if (ok && !output->temporary.empty() && fsync(output->fd) != 0) {
        Refuse(output, errno);
        ok = false;
    }
    if (close(output->fd) != 0 && ok) {
        Refuse(output, errno);
        ok = false;
    }
    output->fd = -1;
    if (output->temporary.empty()) return ok;
    {
        SignalsHeld held;
        // The file replaced is the one the open allowed, not one put at its
        // name since.
        if (ok && !host::OutputTargetUnchanged(output->place)) {
            Refuse(output, host::OUTPUT_MOVED);
            ok = false;
        }
        if (ok && rename(output->temporary.c_str(), output->target.c_str()) != 0) {
            Refuse(output, errno);
            ok = false;
        }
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
    host::SetHostCrashCleanUp(RemovePendingTemporary);
    host::InstallCleanUpSignals();
}

bool SameFileAsInput(const char* name) {
    struct stat in, st;
    return fstat(STDIN_FILENO, &in) == 0 && S_ISREG(in.st_mode) && stat(name, &st) == 0 &&
           in.st_dev == st.st_dev && in.st_ino == st.st_ino;
}

bool SameFile(const char* a, const char* b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace quilview
