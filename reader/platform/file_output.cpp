// Whole-or-nothing file output; see file_output.h.
#include "reader/platform/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace quilview {

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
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
    // A symbolic link is written through: the file it points at is replaced
    // and the link stays.
    struct stat link;
    if (exists && lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* real = realpath(target.c_str(), nullptr);
        if (real == nullptr) return false;
        output->target = real;
        std::free(real);
    }
    const std::string& path = output->target;
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = FolderOf(path) + "/." + base + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    if (fchmod(fd, NewFileMode(target)) != 0) {
        close(fd);
        unlink(pattern.c_str());
        return false;
    }
    output->fd = fd;
    output->temporary = pattern;
    return true;
}

void FlushFileOutput(FileOutput* output) {
    if (output->fd < 0) return;
    if (!output->failed && !WriteAll(output->fd, output->buffer)) output->failed = true;
    output->buffer.clear();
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
    if (ok && rename(output->temporary.c_str(), output->target.c_str()) != 0) ok = false;
    if (!ok) unlink(output->temporary.c_str());
    output->temporary.clear();
    return ok;
}

void AbandonFileOutput(FileOutput* output) {
    if (output->fd >= 0 && output->fd != STDOUT_FILENO) close(output->fd);
    output->fd = -1;
    if (!output->temporary.empty()) unlink(output->temporary.c_str());
    output->temporary.clear();
}

bool SameFile(const char* a, const char* b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace quilview
