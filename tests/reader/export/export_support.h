// What the export tests share: a private temporary folder and whole-file
// reads.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates a fresh folder /tmp/quilview-TAG-XXXXXX; false when it cannot.
inline bool MakeTempFolder(const char* tag, fs::path* dir) {
    std::string pattern = std::string("/tmp/quilview-") + tag + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    *dir = pattern;
    return true;
}

// Removes the folder and everything in it, also after a test made it
// read-only.
inline void RemoveTempFolder(const fs::path& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
}
