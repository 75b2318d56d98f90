// Transparent huge pages for big, freshly allocated blocks; see large_pages.h.
#include "reader/platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace quilview {
namespace {

const uintptr_t HUGE_PAGE = 2u << 20;
const size_t SMALLEST_BLOCK = 4u << 20;

}  // namespace

void AdviseLargePages(void* block, size_t bytes) {
    if (bytes < SMALLEST_BLOCK) return;
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(HUGE_PAGE - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace quilview
