// The archives are read in-process with libzip. Every entry is checked
// before anything is written: the run folder must only ever receive plain
// files of a sane size, whatever the archive holds.
#include "game/platform/unpack.h"

#include <zip.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

#include "game/platform/platform.h"

namespace tavarix {

namespace {

std::string ZipOpenError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Copies one entry into path, stopping as soon as it grows past the limit,
// whatever size the archive's directory claims.
bool CopyEntry(zip_t* zip, zip_uint64_t index, const std::string& name, const std::string& path,
               std::string* error) {
    zip_file_t* entry = zip_fopen_index(zip, index, 0);
    if (!entry) {
        *error = "entry \"" + name + "\" cannot be read (" + zip_strerror(zip) + ")";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        zip_fclose(entry);
        *error = "entry \"" + name + "\" cannot be written to the run folder";
        return false;
    }
    std::vector<char> buffer(65536);
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
        if (got < 0) {
            *error = "entry \"" + name + "\" is damaged (" + zip_file_strerror(entry) + ")";
            ok = false;
            break;
        }
        if (got == 0) break;
        total += uint64_t(got);
        if (total > MAX_ENTRY_SIZE) {
            *error = "entry \"" + name + "\" unpacks to more than 8 MiB";
            ok = false;
            break;
        }
        out.write(buffer.data(), std::streamsize(got));
    }
    zip_fclose(entry);
    out.close();
    if (ok && !out) {
        *error = "entry \"" + name + "\" cannot be written to the run folder";
        ok = false;
    }
    return ok;
}

}  // namespace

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

bool UnpackArchive(const std::string& archivePath, const std::string& folder, std::string* error) {
    int code = 0;
    zip_t* zip = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        *error = "it is not a readable ZIP archive (" + ZipOpenError(code) + ")";
        return false;
    }
    zip_int64_t count = zip_get_num_entries(zip, 0);
    // Every name and size is checked before the first file is written.
    for (zip_int64_t i = 0; i < count; i++) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            *error = "its directory is damaged (" + std::string(zip_strerror(zip)) + ")";
            zip_discard(zip);
            return false;
        }
        std::string name = st.name;
        std::string problem = EntryNameProblem(name);
        if (!problem.empty()) {
            *error = "entry \"" + name + "\" " + problem;
            zip_discard(zip);
            return false;
        }
        if ((st.valid & ZIP_STAT_SIZE) && st.size > MAX_ENTRY_SIZE) {
            *error = "entry \"" + name + "\" unpacks to more than 8 MiB";
            zip_discard(zip);
            return false;
        }
    }
    for (zip_int64_t i = 0; i < count; i++) {
        std::string name = zip_get_name(zip, zip_uint64_t(i), 0);
        std::string path = (std::filesystem::path(folder) / name).string();
        if (!CopyEntry(zip, zip_uint64_t(i), name, path, error)) {
            zip_discard(zip);
            return false;
        }
    }
    zip_discard(zip);
    return true;
}

void UnpackDataArchive(const char* archive) {
    std::string path = FindFileInFolder(DataFolder(), archive);
    if (path.empty()) FatalFileError("Archive not found", DataFolder() + "/" + archive);
    std::string error;
    if (!UnpackArchive(path, RunFolder(), &error)) {
        std::string message = "Archive cannot be unpacked, " + error;
        FatalFileError(message.c_str(), path);
    }
}

}  // namespace tavarix
