// The archives are read in-process with libzip. Every entry is checked
// before anything is written: the run folder must only ever receive plain
// files of the game's own kinds and of a sane size, whatever the archive
// holds. The limits bound what an archive can take from the temporary
// folder: at most 64 entries, at most 64 MiB unpacked in all, by the sizes
// the directory declares and again while the bytes are copied.
#include "game/platform/unpack.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "game/platform/platform.h"
#include "game/platform/run_folder.h"
#include "host/options.h"

namespace tavarix {

namespace {

// zip_open reports failure as a bare code because no archive handle exists yet, so a temporary
// zip_error_t turns it into text. The text belongs to that object and is copied into the string
// before zip_error_fini releases it.
std::string ZipOpenError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// Copies one entry into path, stopping as soon as it grows past the entry
// limit or past what is left of the archive's (*budget), whatever size the
// archive's directory claims.
bool CopyEntry(zip_t* zip, zip_uint64_t index, const std::string& rawName, const std::string& path,
               uint64_t* budget, std::string* error) {
    // The printable form is only for messages; the file itself is created under the path the
    // caller built from the raw name.
    const std::string name = host::PrintableText(rawName);
    zip_file_t* entry = zip_fopen_index(zip, index, 0);
    if (!entry) {
        *error = "entry \"" + name + "\" cannot be read (" + zip_strerror(zip) + ")";
        return false;
    }
    // A file of the same name already in the folder is emptied and replaced.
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
        // libzip returns a negative count for a read or checksum error and 0 at the end of the
        // entry, so the two cases must be told apart before the count is used as unsigned.
        zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
        if (got < 0) {
            *error = "entry \"" + name + "\" is damaged (" + zip_file_strerror(entry) + ")";
            ok = false;
            break;
        }
        if (got == 0) break;
        total += uint64_t(got);
        // Tested before the write, so no byte past the limit reaches the disk. An entry of exactly
        // 8 MiB still passes.
        if (total > MAX_ENTRY_SIZE) {
            *error = "entry \"" + name + "\" unpacks to more than 8 MiB";
            ok = false;
            break;
        }
        // Comparing before subtracting keeps the unsigned budget from wrapping round to a huge
        // value. What is left carries over to the next entry through the pointer.
        if (uint64_t(got) > *budget) {
            *error = "its files unpack to more than 64 MiB in all";
            ok = false;
            break;
        }
        *budget -= uint64_t(got);
        out.write(buffer.data(), std::streamsize(got));
    }
    zip_fclose(entry);
    out.close();
    // A failed write stays recorded in the stream, and close() flushes the last buffered bytes, so
    // one test after closing covers a full disk at any point. Testing ok first keeps an earlier,
    // more exact message.
    if (ok && !out) {
        *error = "entry \"" + name + "\" cannot be written to the run folder";
        ok = false;
    }
    return ok;
}

}  // namespace

bool UnpackArchive(const std::string& archivePath, const std::string& folder, std::string* error,
                   std::vector<std::string>* unpacked) {
    int code = 0;
    zip_t* zip = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        *error = "it is not a readable ZIP archive (" + ZipOpenError(code) + ")";
        return false;
    }
    zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count > MAX_ARCHIVE_ENTRIES) {
        *error = "it has " + std::to_string(count) + " entries, more than 64";
        zip_discard(zip);
        return false;
    }
    // Every name and size is checked before the first file is written.
    std::vector<zip_uint64_t> taken;
    uint64_t declared = 0;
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
            *error = "entry " + QuotedEntryName(name) + " " + problem;
            zip_discard(zip);
            return false;
        }
        if (!IsGameFile(name)) continue;
        if ((st.valid & ZIP_STAT_SIZE) && st.size > MAX_ENTRY_SIZE) {
            *error = "entry " + QuotedEntryName(name) + " unpacks to more than 8 MiB";
            zip_discard(zip);
            return false;
        }
        if (st.valid & ZIP_STAT_SIZE) declared += st.size;
        if (declared > MAX_ARCHIVE_TOTAL) {
            *error = "its files unpack to more than 64 MiB in all";
            zip_discard(zip);
            return false;
        }
        taken.push_back(zip_uint64_t(i));
    }
    uint64_t budget = MAX_ARCHIVE_TOTAL;
    for (zip_uint64_t i : taken) {
        std::string name = zip_get_name(zip, i, 0);
        std::string path = (std::filesystem::path(folder) / name).string();
        if (!CopyEntry(zip, i, name, path, &budget, error)) {
            zip_discard(zip);
            return false;
        }
        if (unpacked) unpacked->push_back(name);
    }
    zip_discard(zip);
    return true;
}

}  // namespace tavarix
