// The terminal presenter over a slow link.
//
// FadeOverSlowLink: the real game runs on a pseudo-terminal whose
// output the parent reads no faster than a set rate (0.3 or 1 MB/s, as an
// ordinary remote link), at 80x25 and 160x50, true colour. Once the first
// picture stands still, Enter starts its fade; the benchmark reports the
// wall time from Enter until the terminal has been sent the next picture
// whole (the output stands still again), the bytes written meanwhile, and
// when the next picture's caption first reached the terminal (the fade was
// over by then). The fade itself lasts 63 display refreshes, 0.9 s. The
// fourth argument shows the pictures as half blocks (0) or in pixels, by the
// kitty graphics protocol (1) or sixel (2), on cells of 10x20 pixels: 80x25
// cells are 800x500 pixels, 192x54 a 1920x1080 area. In pixels the caption
// is in the picture's pixels, so caption_s stays -1 there.
//
// ReaderLineScroll: the reader at 80x25 on a plain text file of numbered
// lines; the bytes one Down key (one line of scroll) sends.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const double IDLE_SECONDS = 1.5;
const double GIVE_UP_SECONDS = 60;
const char* const CAPTION = "rutiinit";

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Reader {
    int fd = -1;
    double bytesPerSecond = 0;
    double start = 0;  // of the rate's budget
    long budgetUsed = 0;
    long bytes = 0;
    double lastByte = 0;
    std::string tail;  // the last bytes read, to find the caption in
    double captionAt = -1;
};

// Reads until the output has stood still for IDLE_SECONDS; false when the
// child went away or it took too long.
bool ReadUntilIdle(Reader* r) {
    char buffer[4096];
    double begin = Now();
    r->lastByte = begin;
    for (;;) {
        double now = Now();
        if (now - r->lastByte >= IDLE_SECONDS) return true;
        if (now - begin > GIVE_UP_SECONDS) return false;
        // The link's rate: no more than bytesPerSecond since the start.
        long allowed = long((now - r->start) * r->bytesPerSecond) - r->budgetUsed;
        if (allowed <= 0) {
            usleep(1000);
            continue;
        }
        pollfd p = {r->fd, POLLIN, 0};
        int ready = poll(&p, 1, 20);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            // An idle link does not save up: the budget restarts from now.
            r->start = Now();
            r->budgetUsed = 0;
            continue;
        }
        long want = std::min<long>(allowed, sizeof buffer);
        ssize_t n = read(r->fd, buffer, size_t(want));
        if (n <= 0) return false;
        r->budgetUsed += n;
        r->bytes += n;
        r->lastByte = Now();
        r->tail.append(buffer, size_t(n));
        if (r->captionAt < 0 && r->tail.find(CAPTION) != std::string::npos) {
            r->captionAt = r->lastByte;
        }
        if (r->tail.size() > 64) r->tail.erase(0, r->tail.size() - 64);
    }
}

// Ends the child; it restores the terminal on its way out, which is read
// and dropped.
void EndChild(pid_t child, int master) {
    kill(child, SIGTERM);
    char buffer[4096];
    pollfd p = {master, POLLIN, 0};
    while (poll(&p, 1, 2000) > 0 && read(master, buffer, sizeof buffer) > 0) {
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
}

// Starts argv on a pseudo-terminal of columns x rows in a true-colour
// xterm's environment (extra: NAME=VALUE settings more), cells of
// cellWidth x cellHeight pixels (0: none told); -1 when none could be had.
pid_t StartOnTerminal(int columns, int rows, int cellWidth, int cellHeight,
                      const std::vector<const char*>& argv, const std::vector<const char*>& extra,
                      int* master) {
    winsize size = {};
    size.ws_row = uint16_t(rows);
    size.ws_col = uint16_t(columns);
    size.ws_xpixel = uint16_t(columns * cellWidth);
    size.ws_ypixel = uint16_t(rows * cellHeight);
    pid_t child = forkpty(master, nullptr, nullptr, &size);
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        for (const char* setting : extra)
            putenv(const_cast<char*>(setting));
        std::vector<const char*> args = argv;
        args.push_back(nullptr);
        execv(args[0], const_cast<char* const*>(args.data()));
        _exit(127);
    }
    return child;
}

void FadeOverSlowLink(benchmark::State& state) {
    int columns = int(state.range(0));
    int rows = int(state.range(1));
    double rate = double(state.range(2)) * 1000;  // the range is in kB/s
    const char* const PICTURES[] = {"blocks", "kitty", "sixel"};
    const char* pictures = PICTURES[state.range(3)];
    for (auto _ : state) {
        int master = -1;
        pid_t child = StartOnTerminal(
            columns, rows, 10, 20,
            {TAVARIX_PATH, "--display", "terminal", "--audio", "none", "--pictures", pictures},
            {"TAVARIX_CLOCK=36000"}, &master);
        if (child < 0) {
            state.SkipWithError("no pseudo-terminal could be opened");
            return;
        }
        Reader reader;
        reader.fd = master;
        reader.bytesPerSecond = rate;
        reader.start = Now();
        bool ok = ReadUntilIdle(&reader);
        double enter = Now();
        long before = reader.bytes;
        reader.captionAt = -1;
        reader.tail.clear();
        if (ok) ok = write(master, "\r", 1) == 1;
        if (ok) ok = ReadUntilIdle(&reader);
        EndChild(child, master);
        if (!ok) {
            state.SkipWithError("the game did not show its first pictures");
            return;
        }
        state.counters["wall_s"] = reader.lastByte - enter;
        state.counters["bytes"] = double(reader.bytes - before);
        state.counters["caption_s"] = reader.captionAt < 0 ? -1 : reader.captionAt - enter;
        state.counters["fade_s"] = 63.0 / 70;
    }
}

void ReaderLineScroll(benchmark::State& state) {
    char folder[] = "/tmp/terminal_link_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string file = std::string(folder) + "/lines.txt";
    {
        // Full lines that differ all along, as prose does.
        const std::string words =
            "the quick brown fox jumps over a lazy dog while seven markets open in six towns ";
        std::string text;
        for (int i = 1; i <= 400; i++) {
            size_t at = size_t(i * 7) % words.size();
            std::string line = std::to_string(i) + " " + words.substr(at) + words.substr(0, at);
            text += line.substr(0, 78) + "\n";
        }
        FILE* out = fopen(file.c_str(), "w");
        if (out == nullptr) {
            state.SkipWithError("cannot write the text file");
            return;
        }
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }
    for (auto _ : state) {
        int master = -1;
        pid_t child = StartOnTerminal(
            80, 25, 0, 0, {QUILVIEW_PATH, "--display", "terminal", file.c_str()}, {}, &master);
        if (child < 0) {
            state.SkipWithError("no pseudo-terminal could be opened");
            return;
        }
        Reader reader;
        reader.fd = master;
        reader.bytesPerSecond = 1e9;
        reader.start = Now();
        bool ok = ReadUntilIdle(&reader);
        long before = reader.bytes;
        if (ok) ok = write(master, "\x1b[B", 3) == 3;
        if (ok) ok = ReadUntilIdle(&reader);
        long scrolled = reader.bytes - before;
        EndChild(child, master);
        if (!ok) {
            state.SkipWithError("the reader did not show the text");
            break;
        }
        state.counters["bytes"] = double(scrolled);
    }
    unlink(file.c_str());
    rmdir(folder);
}

}  // namespace

BENCHMARK(ReaderLineScroll)->Iterations(1)->Unit(benchmark::kSecond);

// columns, rows, kB/s, pictures (0 blocks, 1 kitty, 2 sixel)
BENCHMARK(FadeOverSlowLink)
    ->Args({80, 25, 300, 0})
    ->Args({80, 25, 1000, 0})
    ->Args({160, 50, 300, 0})
    ->Args({160, 50, 1000, 0})
    ->Args({80, 25, 1000, 1})
    ->Args({80, 25, 1000, 2})
    ->Args({160, 50, 1000, 2})
    ->Args({192, 54, 1000, 1})
    ->Args({192, 54, 1000, 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
