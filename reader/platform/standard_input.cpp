// Standard input as the document: telling a pipe from a file, reading a
// pipe whole under a limit with progress while it comes.
//
// A pipe, a FIFO or a terminal cannot be read twice, so the loader's two
// passes read it from memory. It is read here, with poll(2) waiting at most
// PROGRESS_MS for the next bytes, so that a slow pipe still shows how far it
// has come, and it is given up as soon as it passes the document limits
// instead of growing without end (yes | quilview -).
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "reader/platform/platform.h"

namespace quilview {

namespace {

const int PROGRESS_MS = 250;  // well inside the half second promised
const size_t READ_BLOCK = 1 << 20;

int64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool NamesStandardInput(const char* path) {
    if (path == nullptr) return false;
    if (std::strcmp(path, "-") == 0) return true;
    // /dev/stdin, /proc/self/fd/0 and the like: the same file.
    struct stat input, named;
    return fstat(STDIN_FILENO, &input) == 0 && stat(path, &named) == 0 &&
           named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

bool IsPipedInput(const char* path) {
    // A regular file on standard input is read twice like any file.
    struct stat input;
    return NamesStandardInput(path) && fstat(STDIN_FILENO, &input) == 0 && !S_ISREG(input.st_mode);
}

PipeOutcome ReadPipedInput(const PipeLimits& limits, void (*progress)(int64_t bytes),
                           PipedInput* input) {
    *input = {};
    size_t capacity = 0;
    int64_t lastShown = NowMs();
    for (;;) {
        if (input->size == capacity) {
            size_t larger = capacity == 0 ? READ_BLOCK : capacity * 2;
            if (larger > limits.maxBytes + 1) larger = limits.maxBytes + 1;
            char* grown = static_cast<char*>(std::realloc(input->data, larger));
            if (grown == nullptr) {
                std::free(input->data);
                *input = {};
                return PIPE_NO_MEMORY;
            }
            input->data = grown;
            capacity = larger;
        }
        pollfd wait = {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&wait, 1, PROGRESS_MS);
        if (ready < 0 && errno != EINTR) break;
        if (NowMs() - lastShown >= PROGRESS_MS && progress) {
            progress(int64_t(input->size));
            lastShown = NowMs();
        }
        if (ready <= 0) continue;
        ssize_t got = read(STDIN_FILENO, input->data + input->size, capacity - input->size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) {
            std::free(input->data);
            *input = {};
            return PIPE_READ_ERROR;
        }
        if (got == 0) return PIPE_READ;
        const char* from = input->data + input->size;
        for (const char* end = from + got;
             (from = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)))); ++from)
            ++input->lines;
        input->size += size_t(got);
        PipeOutcome over = input->size > limits.maxBytes    ? PIPE_TOO_LARGE
                           : input->lines > limits.maxLines ? PIPE_TOO_MANY_LINES
                                                            : PIPE_READ;
        if (over != PIPE_READ) {
            std::free(input->data);
            *input = {};
            return over;
        }
    }
    std::free(input->data);
    *input = {};
    return PIPE_READ_ERROR;
}

}  // namespace quilview
