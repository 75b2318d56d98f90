// What the page's C library lacks of Linux's calls that shared code makes.
#include <fcntl.h>

// The memory file system has no disk to send the bytes ahead to: there is
// nothing to wait for, so the call succeeds.
extern "C" int sync_file_range(int, off_t, off_t, unsigned) {
    return 0;
}
