// Generated documents for the reader's benchmarks: a plain text file of
// words and blanks, and a QVD document of labelled pages with centred
// headings, links, colour codes and continuations. Written to a path the
// caller chooses; each returns the bytes written.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/qvd_header.h"

namespace bench_documents {

// The size the benchmarks generate: TAVX_BENCH_MB megabytes, 100 unless set.
inline size_t TargetBytes() {
    const char* mb = std::getenv("TAVX_BENCH_MB");
    long value = mb != nullptr ? std::atol(mb) : 100;
    return static_cast<size_t>(value > 0 ? value : 100) * 1000 * 1000;
}

// A new folder under TMPDIR (or /tmp) named tavx-TAG-XXXXXX; empty, after
// saying why, when none could be made.
inline std::string MakeFolder(const char* tag) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr ? tmp : "/tmp") + "/tavx-" + tag + "-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) {
        std::perror("mkdtemp");
        return "";
    }
    return templ;
}

// A small fast generator; the text only has to look varied.
struct Rng {
    uint64_t state;
    uint32_t operator()() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
};

inline void Word(Rng& rng, std::string& out) {
    int length = 1 + static_cast<int>(rng() % 10);
    for (int i = 0; i < length; i++)
        out += static_cast<char>('a' + rng() % 26);
}

// Lines of 0-200 characters: words and blanks.
inline size_t WritePlain(const std::string& path, size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    Rng rng{0x9E3779B97F4A7C15ULL};
    std::string line;
    size_t written = 0;
    while (written < bytes) {
        size_t length = rng() % 201;
        line.clear();
        while (line.size() < length) {
            Word(rng, line);
            line += ' ';
        }
        line.resize(length);
        line += '\n';
        out << line;
        written += line.size();
    }
    return written;
}

// Pages of about 40 lines, each with a label, a centred heading, links to
// earlier labels, colour codes and paragraphs joined by continuations.
inline size_t WriteQvd(const std::string& path, size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    Rng rng{0xD1B54A32D192ED03ULL};
    std::string text = QvdHeader({.homeLabel = "P0", .indexLabel = "P0"});
    size_t written = 0;
    for (int page = 0; written < bytes; page++) {
        text += "<LABEL:P" + std::to_string(page) + ">\n<CENTER>\n^C:HH^Page " +
                std::to_string(page) + "^C:XX^\n<NO_CENTER>\n";
        for (int line = 0; line < 40; line++) {
            std::string l;
            size_t length = rng() % 160;
            while (l.size() < length) {
                int kind = static_cast<int>(rng() % 12);
                if (kind == 0) {
                    l += "{L:P" + std::to_string(rng() % (page + 1)) + "}";
                    Word(rng, l);
                    l += "{E}";
                } else if (kind == 1) {
                    l += "^C:1E^";
                    Word(rng, l);
                    l += "^C:XX^";
                } else {
                    Word(rng, l);
                }
                l += ' ';
            }
            if (rng() % 3 == 0) l += "^";  // continued by the next line
            text += l + "\n";
        }
        text += "end of page\n<EOP>\n";
        out << text;
        written += text.size();
        text.clear();
    }
    return written;
}

}  // namespace bench_documents
