// Text-mode file output for the reader's converters.
//
// A file is written whole or not at all: the bytes go to a temporary file
// in the target's folder, which is renamed over the target only after every
// write, the flush and the close succeeded. A target that exists and is not
// a regular file (a device such as /dev/full, a pipe) is written in place,
// since it cannot be renamed over. A symbolic link is followed only where
// opening the file through it is allowed, and a dangling one only when it
// and its folder are the user's own (host/output_path.h has the rule); the
// file replaced is the one so opened (the same device and inode at the
// rename), and the link stays. Line ends are written as "\n".
//
// A temporary file is never left behind: its path is kept in a fixed
// buffer from the moment it is made until it is renamed or removed, and
// the program's exit, its crash handler and, for a conversion without a
// screen, the termination signals (InstallTemporaryRemoval) unlink it from
// there. Signals are blocked while the file is made and named, so none
// falls between the two. Only SIGKILL can leave one: named
// ".NAME.quilview-XXXXXX", it is removed by the next conversion to that
// folder once it is a minute old and no writer holds its lock.
//
// The bytes are streamed: a writer appends to `buffer` and calls
// DrainFileOutput between pieces, which writes a block once one has
// gathered, so a large conversion never holds its whole output. A writer
// that composes its own blocks hands them over with PutFileOutput, which
// writes them without copying them into `buffer` first. A temporary file's
// bytes are handed to the disk every 8 MiB as they are written
// (sync_file_range, which starts the writing and does not wait for it), so
// that a large output's flush before the rename finds little left to do.
#pragma once

#include <string>

#include "host/output_path.h"

namespace quilview {

struct FileOutput {
    std::string target;
    std::string temporary;  // empty when writing in place
    int fd = -1;
    std::string buffer;        // bytes appended and not yet written
    bool failed = false;       // a write failed; what follows is dropped
    int problem = 0;           // why: an errno value or an OUTPUT_ code
    host::OutputTarget place;  // the file replaced, if there is one
    size_t written = 0;        // bytes written to the temporary file
    size_t sent = 0;           // ... of them handed to the disk ahead of the flush
};

// The size at which DrainFileOutput writes the gathered bytes.
const size_t FILE_OUTPUT_BLOCK = size_t(1) << 18;

// Writes the gathered bytes out now; a failure is kept in `failed`.
void FlushFileOutput(FileOutput* output);
// Writes the gathered bytes once a block has gathered. An output that was
// never opened keeps gathering: that is how the writers' bytes are had as
// one string.
inline void DrainFileOutput(FileOutput* output) {
    if (output->buffer.size() >= FILE_OUTPUT_BLOCK && output->fd >= 0) FlushFileOutput(output);
}

// Writes bytes after those gathered: straight to the file once the
// gathered ones are written, or, for an output never opened, appended to
// `buffer`. A failure is kept in `failed`.
void PutFileOutput(FileOutput* output, const char* bytes, size_t count);

// Why an output failed beside the errno values and host's OUTPUT_ codes:
// the target may be written but its folder takes no temporary file.
const int OUTPUT_NO_TEMPORARY = -100;

// Opens the output for target; "-" is standard output. False when the file
// cannot be created or exists and may not be written (nothing is changed
// then).
bool OpenFileOutput(const std::string& target, FileOutput* output);
// Writes what is still gathered, closes, and puts the file in place. False
// on any failure, an earlier one included; an existing target is then left
// as it was.
bool CommitFileOutput(FileOutput* output);
// Appends bytes and commits.
bool CommitFileOutput(FileOutput* output, const std::string& bytes);
// Why the output failed, as a reason to print after the message.
std::string FileOutputProblem(const FileOutput& output);
// True when the output was refused as a dangling link (its own message).
bool FileOutputRefusedLink(const FileOutput& output);
// Gives up an opened output, removing its temporary file.
void AbandonFileOutput(FileOutput* output);

// Unlinks the temporary file being written, if any. Async-signal-safe.
void RemovePendingTemporary();
// For a program with no presenter (whose handlers would otherwise do it):
// every signal whose default ends the process, crashes too, removes the
// temporary and then ends it as it would have; SIGXFSZ is ignored, so a
// write past the file size limit fails (EFBIG) and is reported.
void InstallTemporaryRemoval();

// True when both names lead to one existing file (the same device and
// inode), however they are spelt or linked.
bool SameFile(const char* a, const char* b);
// True when the name leads to the regular file standard input reads.
bool SameFileAsInput(const char* name);

}  // namespace quilview
