// Where a program may write a file the user named, as trusted tools
// decide it (cp, install, an editor's save), for both programs' outputs.
//
// A name that is not a link is written as itself. A symbolic link is
// followed only where opening the file through it is allowed: the file is
// opened for writing through the link, so the kernel's protected_symlinks
// rule is asked, and a link in a sticky world-writable folder owned by
// neither the user nor the folder's owner is refused even where that rule
// is off. A dangling link (its chain ends at nothing) is refused unless
// every link of the chain and its folder are the user's own: someone else
// may have planted it to have a file made where they chose. A writer that
// renames a new file onto the name checks at the rename that the name
// still leads to the file opened here (same device and inode), so the file
// replaced is the one the open allowed.
#pragma once

#include <sys/types.h>

#include <string>

namespace host {

struct OutputTarget {
    std::string path;      // the file's own name: a link chain's end
    int fd = -1;           // the existing file opened for writing; -1: none yet
    bool regular = false;  // it is a regular file (else written in place)
    mode_t mode = 0;       // its permission bits
    dev_t device = 0;
    ino_t inode = 0;
};

// Why an output was refused, beside the errno values.
const int OUTPUT_DANGLING_LINK = -1;
const int OUTPUT_MOVED = -2;  // the name changed while it was looked at

// Looks at the name and opens what it leads to. 0 when it may be written
// (the caller closes target->fd), else why not (nothing is changed then).
int OpenOutputTarget(const std::string& name, OutputTarget* target);
// True when target->path still leads to the file opened, or when there
// was none: a rename then replaces whatever name is there, never a file
// behind a link.
bool OutputTargetUnchanged(const OutputTarget& target);
// The reason for an errno value or an OUTPUT_ code.
std::string OutputProblemText(int problem);
// The whole message for OUTPUT_DANGLING_LINK.
std::string DanglingLinkMessage(const std::string& name);

}  // namespace host
