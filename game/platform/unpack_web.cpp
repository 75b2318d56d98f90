// The archives in the browser: the ZIP's end record and central directory
// (PKWARE APPNOTE 4.3.12, 4.3.16) are read here, each entry's local header
// (4.3.7) only to find where its bytes start, and the deflated bytes
// (method 8; method 0 is stored) go through the browser's own inflater,
// DecompressionStream("deflate-raw"). The checks and their messages are
// unpack.cpp's: every name and declared size is judged before anything is
// written, and each entry again by what it really unpacks to.
#include <emscripten.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "game/platform/unpack.h"

namespace tavarix {

namespace {

const uint32_t END_SIGNATURE = 0x06054B50;
const uint32_t CENTRAL_SIGNATURE = 0x02014B50;
const uint32_t LOCAL_SIGNATURE = 0x04034B50;
const size_t END_SIZE = 22;
const size_t CENTRAL_SIZE = 46;
const size_t LOCAL_SIZE = 30;
const size_t MAX_COMMENT = 0xFFFF;
const int METHOD_STORED = 0;
const int METHOD_DEFLATED = 8;
const int INFLATE_MISSING = -2;

struct Entry {
    std::string name;
    int method;
    uint32_t packedSize;
    uint32_t size;
    uint32_t localOffset;
};

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = (v << 8) | b[at + size_t(i)];
    return v;
}

// The central directory's entries; false when the archive has none that
// can be read.
bool ReadDirectory(const std::vector<uint8_t>& zip, std::vector<Entry>* entries) {
    if (zip.size() < END_SIZE) return false;
    size_t lowest = zip.size() > END_SIZE + MAX_COMMENT ? zip.size() - END_SIZE - MAX_COMMENT : 0;
    size_t end = zip.size() - END_SIZE + 1;
    while (end-- > lowest) {
        if (Le(zip, end, 4) == END_SIGNATURE) break;
        if (end == lowest) return false;
    }
    uint32_t count = Le(zip, end + 10, 2);
    size_t at = Le(zip, end + 16, 4);
    for (uint32_t i = 0; i < count; i++) {
        if (at + CENTRAL_SIZE > zip.size() || Le(zip, at, 4) != CENTRAL_SIGNATURE) return false;
        size_t nameLength = Le(zip, at + 28, 2);
        size_t extra = Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
        if (at + CENTRAL_SIZE + nameLength > zip.size()) return false;
        Entry e;
        e.method = int(Le(zip, at + 10, 2));
        e.packedSize = Le(zip, at + 20, 4);
        e.size = Le(zip, at + 24, 4);
        e.localOffset = Le(zip, at + 42, 4);
        e.name.assign(reinterpret_cast<const char*>(zip.data() + at + CENTRAL_SIZE), nameLength);
        entries->push_back(e);
        at += CENTRAL_SIZE + nameLength + extra;
    }
    return true;
}

// clang-format off
// Inflates raw deflate bytes into out; the count unpacked, -1 for damaged
// data, -2 without DecompressionStream, -3 when more than capacity came.
EM_ASYNC_JS(int, WebInflate, (const uint8_t* packedAt, int packedSize, uint8_t* out, int capacity), {
    if (typeof DecompressionStream === "undefined") return -2;
    try {
        const packed = HEAPU8.slice(packedAt, packedAt + packedSize);
        const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
        const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
        if (bytes.length > capacity) return -3;
        HEAPU8.set(bytes, out);
        return bytes.length;
    } catch (e) {
        return -1;
    }
});
// clang-format on

// The entry's unpacked bytes, or false and *error.
bool ReadEntry(const std::vector<uint8_t>& zip, const Entry& e, std::vector<uint8_t>* bytes,
               std::string* error) {
    const std::string name = QuotedEntryName(e.name);
    size_t at = e.localOffset;
    if (at + LOCAL_SIZE > zip.size() || Le(zip, at, 4) != LOCAL_SIGNATURE) {
        *error = "entry " + name + " cannot be read (its local header is damaged)";
        return false;
    }
    size_t start = at + LOCAL_SIZE + Le(zip, at + 26, 2) + Le(zip, at + 28, 2);
    if (start + e.packedSize > zip.size()) {
        *error = "entry " + name + " is damaged (it is cut short)";
        return false;
    }
    if (e.method == METHOD_STORED) {
        bytes->assign(zip.begin() + long(start), zip.begin() + long(start + e.packedSize));
    } else if (e.method == METHOD_DEFLATED) {
        // One byte more than the limit tells an entry that unpacks past it.
        bytes->resize(MAX_ENTRY_SIZE + 1);
        int got =
            WebInflate(zip.data() + start, int(e.packedSize), bytes->data(), int(bytes->size()));
        if (got == INFLATE_MISSING) {
            *error = "this browser has no DecompressionStream to unpack it with";
            return false;
        }
        if (got < 0) {
            *error = "entry " + name + " is damaged (its compressed data is invalid)";
            return false;
        }
        bytes->resize(size_t(got));
    } else {
        *error = "entry " + name + " cannot be read (compression method not supported)";
        return false;
    }
    if (bytes->size() > MAX_ENTRY_SIZE) {
        *error = "entry " + name + " unpacks to more than 8 MiB";
        return false;
    }
    if (bytes->size() != e.size) {
        *error = "entry " + name + " is damaged (its size differs from the directory's)";
        return false;
    }
    return true;
}

// Every name and declared size, before anything is written; the entries to
// take in *taken.
bool JudgeEntries(const std::vector<Entry>& entries, std::vector<const Entry*>* taken,
                  std::string* error) {
    if (int64_t(entries.size()) > MAX_ARCHIVE_ENTRIES) {
        *error = "it has " + std::to_string(entries.size()) + " entries, more than 64";
        return false;
    }
    uint64_t declared = 0;
    for (const Entry& e : entries) {
        std::string problem = EntryNameProblem(e.name);
        if (!problem.empty()) {
            *error = "entry " + QuotedEntryName(e.name) + " " + problem;
            return false;
        }
        if (!IsGameFile(e.name)) continue;
        if (e.size > MAX_ENTRY_SIZE) {
            *error = "entry " + QuotedEntryName(e.name) + " unpacks to more than 8 MiB";
            return false;
        }
        declared += e.size;
        if (declared > MAX_ARCHIVE_TOTAL) {
            *error = "its files unpack to more than 64 MiB in all";
            return false;
        }
        taken->push_back(&e);
    }
    return true;
}

}  // namespace

bool UnpackArchive(const std::string& archivePath, const std::string& folder, std::string* error,
                   std::vector<std::string>* unpacked) {
    std::ifstream in(archivePath, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> zip(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(zip.data()), std::streamsize(zip.size()));
    std::vector<Entry> entries;
    if (!in || !ReadDirectory(zip, &entries)) {
        *error = "it is not a readable ZIP archive (Not a zip archive)";
        return false;
    }
    std::vector<const Entry*> taken;
    if (!JudgeEntries(entries, &taken, error)) return false;
    std::vector<uint8_t> bytes;
    for (const Entry* e : taken) {
        if (!ReadEntry(zip, *e, &bytes, error)) return false;
        std::ofstream out((std::filesystem::path(folder) / e->name).string(),
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            *error = "entry " + QuotedEntryName(e->name) + " cannot be written to the run folder";
            return false;
        }
        if (unpacked) unpacked->push_back(e->name);
    }
    return true;
}

}  // namespace tavarix
