// 1 MiB of conventional memory and the buffers handed out for DMA.
//
// The 8237 counts addresses in 16 bits within a 64 KB page (the page
// register gives bits 16-19), so a DMA buffer must not cross a page. Buffers
// come from 0x10000-0x9FFFF, below the frame buffer, on 16-byte boundaries.
#include <algorithm>
#include <vector>

#include "game/platform/machine.h"

namespace tavarix {

namespace {

const uint32_t POOL_START = 0x10000;
const uint32_t POOL_END = 0xA0000;
const uint32_t DMA_PAGE_SIZE = 0x10000;
const uint32_t ALIGNMENT = 16;

struct Allocation {
    uint32_t address;
    uint32_t size;
};

uint8_t memory[MEMORY_SIZE];
std::vector<Allocation> allocations;  // sorted by address

}  // namespace

uint8_t* Memory() {
    return memory;
}

void ResetMemory() {
    std::fill(memory, memory + MEMORY_SIZE, 0);
    allocations.clear();
}

uint32_t AllocateDmaBuffer(uint32_t size) {
    if (size == 0 || size > DMA_PAGE_SIZE) return 0;
    uint32_t candidate = POOL_START;
    size_t at = 0;
    for (;;) {
        // Move a buffer that would cross a page to the start of the next.
        if ((candidate % DMA_PAGE_SIZE) + size > DMA_PAGE_SIZE)
            candidate = (candidate / DMA_PAGE_SIZE + 1) * DMA_PAGE_SIZE;
        if (candidate + size > POOL_END) return 0;
        while (at < allocations.size() &&
               allocations[at].address + allocations[at].size <= candidate)
            at++;
        if (at == allocations.size() || allocations[at].address >= candidate + size) break;
        uint32_t end = allocations[at].address + allocations[at].size;
        candidate = (end + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
    }
    allocations.insert(allocations.begin() + long(at), {candidate, size});
    return candidate;
}

void FreeDmaBuffer(uint32_t address) {
    auto it = std::find_if(allocations.begin(), allocations.end(),
                           [address](const Allocation& a) { return a.address == address; });
    if (it != allocations.end()) allocations.erase(it);
}

}  // namespace tavarix
