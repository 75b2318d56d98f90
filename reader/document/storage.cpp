// The document's storage: every block the document's tables live in is
// allocated, resized and freed here, and recorded in the document's list
// of blocks, so that FreeDocument frees whatever the loader and the wrap
// allocated without naming each table. A table allocated any other way
// would be the one thing that could be forgotten.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "reader/document/loader.h"

namespace quilview::loading {

namespace {

// The entry of a recorded block, or -1.
int BlockEntry(const void* block) {
    const Document& d = document;
    for (int k = 0; k < d.blockCount; k++) {
        if (d.blocks[k] == block) return k;
    }
    return -1;
}

// Bytes for count records of size bytes, or 0 when they cannot be held
// (a 32-bit target's size_t is the narrower).
size_t BlockBytes(int64_t count, size_t size) {
    if (count <= 0 || uint64_t(count) > SIZE_MAX / size) return 0;
    return size_t(count) * size;
}

}  // namespace

void* AllocateBlock(int64_t count, size_t size, BlockKind kind) {
    Document& d = document;
    const size_t bytes = BlockBytes(count, size);
    if (bytes == 0 || d.blockCount == DOCUMENT_BLOCKS_MAX) return nullptr;
    void* block = kind == BLOCK_TABLE ? calloc(size_t(count), size) : malloc(bytes);
    if (block == nullptr) return nullptr;
    if (kind != BLOCK_SMALL) AdviseLargeBlock(block, bytes);
    d.blocks[d.blockCount++] = block;
    return block;
}

void* ResizeBlock(void* block, int64_t count, size_t size) {
    Document& d = document;
    if (block == nullptr) return AllocateBlock(count, size, BLOCK_SMALL);
    const int entry = BlockEntry(block);
    const size_t bytes = BlockBytes(count, size);
    if (entry < 0 || bytes == 0) return nullptr;
    void* moved = realloc(block, bytes);
    if (moved != nullptr) d.blocks[entry] = moved;
    return moved;
}

void FreeBlock(void* block) {
    Document& d = document;
    const int entry = BlockEntry(block);
    if (entry < 0) return;
    free(block);
    d.blocks[entry] = d.blocks[--d.blockCount];
}

void FreeDocumentBlocks() {
    Document& d = document;
    for (int k = 0; k < d.blockCount; k++)
        free(d.blocks[k]);
    d.blockCount = 0;
}

}  // namespace quilview::loading
