// Output names and the links they may be; see output_path.h.
#include "host/output_path.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/options.h"

namespace host {

namespace {

// How many links are followed before the name is refused, as the kernel's
// own limit.
const int MAX_LINKS = 40;
const int OPEN_FLAGS = O_WRONLY | O_NOCTTY | O_CLOEXEC;

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool StickyWorldWritable(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// The chain of links from a name to the path it ends at.
struct LinkChain {
    std::string end;
    bool allOwn = true;            // every link and its folder are the user's
    bool foreignInShared = false;  // a link the kernel's rule would not follow
};

// 0, or ELOOP for a loop or a chain too long, or why a link is unreadable.
int WalkLinks(const std::string& name, LinkChain* chain) {
    uid_t me = geteuid();
    std::string at = name;
    for (int i = 0; i < MAX_LINKS; i++) {
        struct stat link;
        if (lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            chain->end = at;
            return 0;
        }
        struct stat folder;
        if (stat(FolderOf(at).c_str(), &folder) != 0) {
            return errno;
        }
        if (link.st_uid != me || folder.st_uid != me) {
            chain->allOwn = false;
        }
        if (StickyWorldWritable(folder) && link.st_uid != me && link.st_uid != folder.st_uid) {
            chain->foreignInShared = true;
        }
        char target[PATH_MAX];
        ssize_t n = readlink(at.c_str(), target, sizeof target - 1);
        if (n <= 0) {
            return n < 0 ? errno : ENOENT;
        }
        target[n] = '\0';
        if (target[0] == '/') {
            at = target;
        } else {
            size_t slash = at.rfind('/');
            at = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + target;
        }
    }
    return ELOOP;
}

int Opened(int fd, OutputTarget* target) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int problem = errno;
        close(fd);
        return problem;
    }
    if (S_ISDIR(st.st_mode)) {
        close(fd);
        return EISDIR;
    }
    target->fd = fd;
    target->regular = S_ISREG(st.st_mode);
    target->mode = st.st_mode & 07777;
    target->device = st.st_dev;
    target->inode = st.st_ino;
    return 0;
}

int OpenThroughLinks(const std::string& name, OutputTarget* target) {
    LinkChain chain;
    int problem = WalkLinks(name, &chain);
    if (problem != 0) {
        return problem;
    }
    struct stat end;
    bool endExists = lstat(chain.end.c_str(), &end) == 0;
    if (!endExists && errno != ENOENT) {
        return errno;
    }
    if (chain.foreignInShared) {
        return endExists ? EACCES : OUTPUT_DANGLING_LINK;
    }
    // Through the link itself, so that the kernel decides whether it may be
    // followed. A link of /proc (/dev/stdout) may lead to what has no name
    // (a pipe), written in place; a file to be replaced must be the chain's
    // end, which the rename replaces.
    int fd = open(name.c_str(), OPEN_FLAGS);
    if (fd < 0) {
        if (errno != ENOENT || endExists) {
            return errno;
        }
        if (!chain.allOwn) {
            return OUTPUT_DANGLING_LINK;
        }
        target->path = chain.end;
        return 0;
    }
    target->path = chain.end;
    problem = Opened(fd, target);
    if (problem == 0 && target->regular &&
        (!endExists || end.st_dev != target->device || end.st_ino != target->inode)) {
        close(target->fd);
        target->fd = -1;
        return OUTPUT_MOVED;
    }
    return problem;
}

}  // namespace

int OpenOutputTarget(const std::string& name, OutputTarget* target) {
    *target = OutputTarget();
    if (name.empty()) {
        return ENOENT;
    }
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            return errno;
        }
        target->path = name;
        return 0;
    }
    if (S_ISLNK(st.st_mode)) {
        return OpenThroughLinks(name, target);
    }
    if (S_ISDIR(st.st_mode)) {
        return EISDIR;
    }
    // A file the user may not write is refused here, as its open fails.
    int fd = open(name.c_str(), OPEN_FLAGS | O_NOFOLLOW);
    if (fd < 0) {
        return errno == ELOOP ? OUTPUT_MOVED : errno;
    }
    target->path = name;
    return Opened(fd, target);
}

bool OutputTargetUnchanged(const OutputTarget& target) {
    if (target.device == 0 && target.inode == 0) {
        return true;
    }
    struct stat st;
    return lstat(target.path.c_str(), &st) == 0 && st.st_dev == target.device &&
           st.st_ino == target.inode;
}

std::string OutputProblemText(int problem) {
    if (problem == OUTPUT_DANGLING_LINK) {
        return "a dangling link";
    }
    if (problem == OUTPUT_MOVED) {
        return "the name changed while it was written";
    }
    return std::strerror(problem);
}

std::string DanglingLinkMessage(const std::string& name) {
    return "not writing through the dangling link '" + PrintableText(name) + "'";
}

}  // namespace host
