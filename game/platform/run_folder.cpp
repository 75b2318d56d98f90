// The run folder: a private mkdtemp folder (mode 0700) under
// $XDG_RUNTIME_DIR when that is usable (the user's own, on tmpfs, never
// cleaned while the user is logged in), else under $TMPDIR or /tmp, where a
// tmp cleaner may take it from under a running game. A file unpacked into
// it that is gone, or the folder itself, is unpacked again into a new
// folder; the old one's remains are removed.
//
// The crash handler removes the folders through descriptors opened before
// anything is unpacked into them: getdents64, unlinkat and rmdir, all safe
// in a signal handler. Two slots, since while a folder is made again the
// old and the new one both exist.
#include "game/platform/run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "game/platform/machine.h"
#include "game/platform/unpack.h"
#include "host/host.h"

namespace tavarix {

namespace {

const int CRASH_SLOTS = 2;

struct CrashFolder {
    char path[PATH_MAX];
    volatile sig_atomic_t fd = -1;
};

CrashFolder crashFolders[CRASH_SLOTS];

// The run folder made: its slot and identity; off on the test platform.
bool opened = false;
int currentSlot = -1;
dev_t folderDevice = 0;
ino_t folderInode = 0;

std::vector<std::string> archives;
std::vector<std::string> unpackedFiles;

#if defined(__EMSCRIPTEN__)
// A page has no signals, so nothing ends it behind the ordinary removal
// (and its C library has no getdents64).
void EmptyFolderNow(int) {}
#else
const int CRASH_REMOVAL_PASSES = 8;

// Async-signal-safe. Entries are read a buffer at a time and unlinked; a
// pass that found nothing left ends it.
void EmptyFolderNow(int fd) {
    alignas(dirent64) char buffer[4096];
    for (int pass = 0; pass < CRASH_REMOVAL_PASSES; pass++) {
        bool found = false;
        lseek(fd, 0, SEEK_SET);
        for (ssize_t n; (n = getdents64(fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const dirent64* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                found = true;
                unlinkat(fd, name, 0);
            }
        }
        if (!found) break;
    }
}
#endif

void RemoveRunFoldersNow() {
    for (CrashFolder& slot : crashFolders) {
        int fd = slot.fd;
        if (fd < 0) continue;
        EmptyFolderNow(fd);
        rmdir(slot.path);
    }
}

// The slot of a new folder, its path ready before its descriptor marks it
// in use. -1 when the path is too long or it cannot be opened: the crash
// handler then cannot remove it, the ordinary ways out still do.
int RegisterFolder(const std::string& path) {
    for (int i = 0; i < CRASH_SLOTS; i++) {
        CrashFolder& slot = crashFolders[i];
        if (slot.fd >= 0 || path.size() >= sizeof slot.path) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        int fd = open(slot.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        slot.fd = fd;
        host::SetHostCrashCleanUp(RemoveRunFoldersNow);
        return i;
    }
    return -1;
}

void ForgetSlot(int i) {
    if (i < 0) return;
    int fd = crashFolders[i].fd;
    crashFolders[i].fd = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (fd >= 0) close(fd);
}

bool SameFolder(const struct stat& a, dev_t device, ino_t inode) {
    return a.st_dev == device && a.st_ino == inode;
}

// A new private folder in the base chosen now: the user's runtime folder
// may have gone (a logout) since the game started.
bool MakeFolder(std::string* folder, int* slot, std::string* base, int* error) {
    std::string runtimeDir = RealEnvironment("XDG_RUNTIME_DIR");
    *base = ChooseRunFolderBase(runtimeDir, FolderFactsOf(runtimeDir), geteuid(),
                                RealEnvironment("TMPDIR"));
    std::string pattern = *base + "/tavarix-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        *error = errno;
        return false;
    }
    *folder = name.data();
    *slot = RegisterFolder(*folder);
    return true;
}

void BecomeRunFolder(const std::string& folder, int slot) {
    runFolder = folder;
    currentSlot = slot;
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) {
        folderDevice = st.st_dev;
        folderInode = st.st_ino;
    }
    opened = true;
}

}  // namespace

FolderFacts FolderFactsOf(const std::string& path) {
    FolderFacts facts;
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return facts;
    facts.folder = true;
    facts.owner = st.st_uid;
    facts.mode = st.st_mode & 07777;
    return facts;
}

std::string ChooseRunFolderBase(const std::string& runtimeDir, const FolderFacts& runtime,
                                uid_t user, const std::string& tmpDir) {
    bool usable = !runtimeDir.empty() && runtimeDir[0] == '/' && runtime.folder &&
                  runtime.owner == user && (runtime.mode & (S_IRWXG | S_IRWXO)) == 0 &&
                  (runtime.mode & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR);
    if (usable) return runtimeDir;
    if (!tmpDir.empty()) return tmpDir;
    return "/tmp";
}

bool OpenRunFolder(std::string* base, int* error) {
    std::string folder;
    int slot = -1;
    if (!MakeFolder(&folder, &slot, base, error)) return false;
    archives.clear();
    unpackedFiles.clear();
    BecomeRunFolder(folder, slot);
    return true;
}

void RemoveRunFolder() {
    if (!runFolder.empty() && RunFolderIsOurs()) {
        std::error_code ignored;
        std::filesystem::remove_all(runFolder, ignored);
    }
    for (int i = 0; i < CRASH_SLOTS; i++)
        ForgetSlot(i);
    host::SetHostCrashCleanUp(nullptr);
    currentSlot = -1;
    opened = false;
    archives.clear();
    unpackedFiles.clear();
}

void NoteUnpacked(const std::string& archive, const std::vector<std::string>& files) {
    if (std::find(archives.begin(), archives.end(), archive) == archives.end())
        archives.push_back(archive);
    for (const std::string& file : files)
        if (!WasUnpacked(file)) unpackedFiles.push_back(file);
}

const std::vector<std::string>& UnpackedFiles() {
    return unpackedFiles;
}

void ForgetUnpacked(const std::string& file) {
    std::erase(unpackedFiles, file);
}

bool WasUnpacked(const std::string& file) {
    for (const std::string& name : unpackedFiles)
        if (strcasecmp(name.c_str(), file.c_str()) == 0) return true;
    return false;
}

bool RunFolderIsOurs() {
    if (!opened) return true;
    struct stat st;
    return stat(runFolder.c_str(), &st) == 0 && SameFolder(st, folderDevice, folderInode);
}

bool RestoreRunFolder() {
    if (!opened || archives.empty()) return false;
    std::string folder, base;
    int slot = -1, error = 0;
    if (!MakeFolder(&folder, &slot, &base, &error)) return false;
    std::vector<std::string> files;
    for (const std::string& archive : archives) {
        std::string path = FindFileInFolder(DataFolder(), archive);
        std::string problem;
        if (path.empty() || !UnpackArchive(path, folder, &problem, &files)) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            ForgetSlot(slot);
            return false;
        }
    }
    // The old folder's remains go, but never a folder someone else put in
    // its place.
    if (RunFolderIsOurs()) {
        std::error_code ignored;
        std::filesystem::remove_all(runFolder, ignored);
    }
    ForgetSlot(currentSlot);
    BecomeRunFolder(folder, slot);
    unpackedFiles = files;
    return true;
}

}  // namespace tavarix
