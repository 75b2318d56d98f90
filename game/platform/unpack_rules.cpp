// The archives' rules that do not depend on how an archive is read: which
// entries the run folder may receive, how a file is found whatever its
// case, and the game's call that names the archive in its errors. unpack.cpp
// reads the archives with libzip, unpack_web.cpp in the browser.
#include <cctype>
#include <filesystem>

#include "game/platform/platform.h"
#include "game/platform/run_folder.h"
#include "game/platform/unpack.h"
#include "host/options.h"

namespace tavarix {

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::string QuotedEntryName(const std::string& name) {
    return "\"" + host::PrintableText(name) + "\"";
}

bool IsGameFile(const std::string& name) {
    if (name.size() < 4 || name[name.size() - 4] != '.') return false;
    std::string kind = name.substr(name.size() - 3);
    for (char& c : kind)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return kind == "KUV" || kind == "PAL" || kind == "WAV";
}

std::string EntryNameProblem(const std::string& name) {
    if (name.empty()) return "has an empty name";
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos)
        return "is not a plain file name";
    if (name == "." || name == "..") return "is not a plain file name";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return "has a control character in its name";
    }
    return "";
}

std::string FindFileInFolder(const std::string& folder, const std::string& fileName) {
    std::error_code ec;
    std::filesystem::path exact = std::filesystem::path(folder) / fileName;
    if (std::filesystem::is_regular_file(exact, ec)) return exact.string();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (SameNameIgnoringCase(it->path().filename().string(), fileName) &&
            it->is_regular_file(ec))
            return it->path().string();
    }
    return "";
}

void UnpackDataArchive(const char* archive) {
    std::string path = FindFileInFolder(DataFolder(), archive);
    if (path.empty())
        FatalFileError("Archive not found", host::PrintableText(DataFolder() + "/" + archive));
    std::string error;
    std::vector<std::string> files;
    if (!UnpackArchive(path, RunFolder(), &error, &files)) {
        std::string message = "Archive cannot be unpacked, " + error;
        FatalFileError(message.c_str(), host::PrintableText(path));
    }
    NoteUnpacked(archive, files);
}

}  // namespace tavarix
