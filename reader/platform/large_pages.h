// Large pages for the document's big tables.
#pragma once

#include <cstddef>

namespace quilview {

// Asks the kernel to back the whole 2 MiB pages inside a fresh block of at
// least 4 MiB with transparent huge pages (madvise MADV_HUGEPAGE). Touching
// a 100 MB document's memory then costs a few hundred page faults instead of
// tens of thousands. Where the kernel refuses, nothing changes.
void AdviseLargePages(void* block, size_t bytes);

}  // namespace quilview
