// Private to game/platform: the run folder the archives are unpacked into,
// where it is made, and how it is made again when it is taken away.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavarix {

// What stat says of a folder the run folder might be made in.
struct FolderFacts {
    bool folder = false;  // it exists and is a directory
    uid_t owner = 0;
    mode_t mode = 0;  // its permission bits
};

FolderFacts FolderFactsOf(const std::string& path);

// The folder to make the run folder in: runtimeDir (XDG_RUNTIME_DIR) when it
// is an absolute path to a folder the user owns that no one else may enter
// (no group or other bits; the owner may write and search it), else tmpDir
// (TMPDIR) when set, else /tmp.
std::string ChooseRunFolderBase(const std::string& runtimeDir, const FolderFacts& runtime,
                                uid_t user, const std::string& tmpDir);

// Makes the private run folder (mode 0700) in the chosen base, sets
// runFolder to it and readies the crash handler's removal of it. On failure
// sets *base to where it was tried and *error to the errno.
bool OpenRunFolder(std::string* base, int* error);
// Removes the run folder (when it is still the one made) and forgets it.
void RemoveRunFolder();

// The archives unpacked so far and the files taken from them, so that a file
// gone from the run folder can be told from one the game never had.
void NoteUnpacked(const std::string& archive, const std::vector<std::string>& files);
const std::vector<std::string>& UnpackedFiles();
void ForgetUnpacked(const std::string& file);
bool WasUnpacked(const std::string& file);

// False when the run folder is no longer the one made: removed, or another
// in its place. Always true on a platform that did not open one.
bool RunFolderIsOurs();
// Unpacks the noted archives again into a new private folder, which becomes
// the run folder; the old one's remains are removed. False (nothing
// changed) when that cannot be done.
bool RestoreRunFolder();

}  // namespace tavarix
