// What an idle game costs: a child process starts the real platform (the
// terminal presenter, no audio) and polls Inkey with no key for 10 seconds,
// as the game's key loops do; the parent reads the child's processor time
// from wait4 and reports it as a share of one processor.
// Needs a terminal (run it in one, or under tmux); without one it says so.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "game/platform/platform.h"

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
        pid_t child = fork();
        if (child == 0) PollWithNoKey();
        int status = 0;
        rusage usage{};
        auto start = std::chrono::steady_clock::now();
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
            state.SkipWithError("the polling child did not end normally");
            return;
        }
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (WEXITSTATUS(status) == 100) {
            state.SkipWithError("no terminal to present on (run it in a terminal or under tmux)");
            return;
        }
        if (WEXITSTATUS(status) != 0) {
            state.SkipWithError("a key arrived while polling; run it without typing");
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
