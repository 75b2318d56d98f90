// Unpacking the game's ZIP archives into the private run folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavarix {

// No entry may unpack to more than this, an archive may hold no more
// entries than this, and the files taken from it no more than this in all.
const uint64_t MAX_ENTRY_SIZE = 8u * 1024 * 1024;
const int64_t MAX_ARCHIVE_ENTRIES = 64;
const uint64_t MAX_ARCHIVE_TOTAL = 64u * 1024 * 1024;

// Empty when name is a plain file name that may be written into the run
// folder, otherwise what is wrong with it.
std::string EntryNameProblem(const std::string& name);

// The path of fileName in folder, the exact name first, then any name that
// differs only in case; empty when there is none.
std::string FindFileInFolder(const std::string& folder, const std::string& fileName);

// The entry's name in double quotes for a message, made printable.
std::string QuotedEntryName(const std::string& name);

// True for the game's own kinds of file, by name whatever its case: *.KUV,
// *.PAL and *.WAV. Only those are unpacked; other entries are skipped.
bool IsGameFile(const std::string& name);

// Unpacks the game's files from the archive at archivePath into folder,
// adding their names to *unpacked when given. On failure returns false and
// sets *error to a sentence saying what is wrong (the caller names the
// archive); names in it are printable.
bool UnpackArchive(const std::string& archivePath, const std::string& folder, std::string* error,
                   std::vector<std::string>* unpacked = nullptr);

}  // namespace tavarix
