/*
 * Reads files and command output into strings, and ties a temporary folder's life to a TempFolder
 * object.
 */
#include "tests/support/test_support.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string CaptureCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool HaveCommand(const char* name) {
    return std::system(("command -v '" + std::string(name) + "' >/dev/null 2>&1").c_str()) == 0;
}

TempFolder::TempFolder(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
    // mkdtemp replaces the X's inside pattern itself, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
}

TempFolder::~TempFolder() {
    if (path.empty()) return;
    std::error_code ec;
    // Removing entries needs write and search rights on their folder, so the top is opened up
    // before the walk, and each subfolder before the iterator steps into it.
    fs::permissions(path, fs::perms::owner_all, ec);
    for (const auto& entry : fs::recursive_directory_iterator(path, ec))
        if (entry.is_directory(ec)) fs::permissions(entry.path(), fs::perms::owner_all, ec);
    fs::remove_all(path, ec);
}
