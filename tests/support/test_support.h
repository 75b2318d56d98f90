// What tests of every folder share: private temporary folders, whole-file
// reads and the output of a shell command.
#pragma once

#include <filesystem>
#include <string>

// The bytes of a file, or "" when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// The standard output of `sh -c command`.
std::string CaptureCommand(const std::string& command);

// True when a program of this name is on PATH.
bool HaveCommand(const char* name);

// A fresh folder (mode 0700) under the temporary folder, removed with all it
// holds when the TempFolder goes, also after a test made it read-only.
// `path` is empty when it could not be made. The tag starts its name.
struct TempFolder {
    explicit TempFolder(const char* tag = "tavx-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path;
};
