// What an idle game costs: a child process starts the real platform (the
// terminal presenter, no audio) and polls Inkey with no key for 10 seconds,
// as the game's key loops do; the parent reads the child's processor time
// from wait4 and reports it as a share of one processor. The child gets an
// 80x25 pseudo-terminal of its own, whose output the parent reads and drops,
// so the figure does not depend on the terminal the benchmark runs in.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "game/platform/platform.h"

using namespace tavarix;

namespace {

const double POLL_SECONDS = 10;

[[noreturn]] void PollWithNoKey() {
    char name[] = "idle_poll_bench";
    char display[] = "--display";
    char terminal[] = "terminal";
    char audio[] = "--audio";
    char none[] = "none";
    char* argv[] = {name, display, terminal, audio, none, nullptr};
    int status = 0;
    if (!StartPlatform(5, argv, &status)) _exit(100);
    auto start = std::chrono::steady_clock::now();
    long polls = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
           POLL_SECONDS) {
        if (!Inkey().empty()) EndProgram(101);
        polls++;
    }
    EndProgram(polls > 0 ? 0 : 102);
}

void IdlePoll(benchmark::State& state) {
    for (auto _ : state) {
        winsize size = {};
        size.ws_row = 25;
        size.ws_col = 80;
        int master = -1;
        auto start = std::chrono::steady_clock::now();
        pid_t child = forkpty(&master, nullptr, nullptr, &size);
        if (child < 0) {
            state.SkipWithError("no pseudo-terminal could be opened");
            return;
        }
        if (child == 0) {
            setenv("TERM", "xterm-256color", 1);
            PollWithNoKey();
        }
        // The screen the child draws is read and dropped until it closes
        // the terminal by ending.
        char buffer[4096];
        for (;;) {
            pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (read(master, buffer, sizeof buffer) <= 0) break;
        }
        close(master);
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
            state.SkipWithError("the polling child did not end normally");
            return;
        }
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (WEXITSTATUS(status) == 100) {
            state.SkipWithError("the platform did not start on the pseudo-terminal");
            return;
        }
        if (WEXITSTATUS(status) != 0) {
            state.SkipWithError("a key arrived while polling");
            return;
        }
        double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(wall);
        state.counters["cpu_seconds"] = cpu;
        state.counters["cpu_percent"] = 100 * cpu / wall;
    }
}

BENCHMARK(IdlePoll)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
