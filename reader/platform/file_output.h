// Text-mode file output for the reader's converters.
//
// A file is written whole or not at all: the bytes go to a temporary file
// in the target's folder, which is renamed over the target only after every
// write, the flush and the close succeeded. A target that exists and is not
// a regular file (a device such as /dev/full, a pipe) is written in place,
// since it cannot be renamed over; a symbolic link is written through to
// the file it points at. Line ends are written as "\n".
#pragma once

#include <string>

struct FileOutput {
    std::string target;
    std::string temporary;  // empty when writing in place
    int fd = -1;
};

// Opens the output for target; "-" is standard output. False when the file
// cannot be created or exists and may not be written (nothing is changed
// then).
bool OpenFileOutput(const std::string& target, FileOutput* output);
// Writes bytes, closes, and puts the file in place. False on any failure; an
// existing target is then left as it was.
bool CommitFileOutput(FileOutput* output, const std::string& bytes);
// Gives up an opened output, removing its temporary file.
void AbandonFileOutput(FileOutput* output);
