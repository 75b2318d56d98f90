// What a presenter costs while it waits for a key: host_demo shows a text
// screen with a blinking cursor and waits, and the parent reads the child's
// processor time from /proc/PID/stat over 10 seconds. The window runs under
// SDL's offscreen driver; the terminal in a tmux pane of its own (skipped
// when tmux is missing). The target is under 1% of one processor.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const char* const DEMO = HOST_DEMO_PATH;
const double IDLE_SECONDS = 10;

// Processor seconds (user + system) of a process; -1 when it is gone.
double CpuSeconds(pid_t pid) {
    std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14, 15.
    for (int i = 3; i <= 15 && (fields >> field); ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

bool WaitForText(const fs::path& file, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
        if (ReadWholeFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Watches the process for IDLE_SECONDS and reports its share of a processor.
void Measure(benchmark::State& state, pid_t pid) {
    double before = CpuSeconds(pid);
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(IDLE_SECONDS));
    double after = CpuSeconds(pid);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (before < 0 || after < 0) {
        state.SkipWithError("the presenter ended while it was watched");
        return;
    }
    state.SetIterationTime(wall);
    state.counters["cpu_percent"] = 100 * (after - before) / wall;
}

void WindowIdle(benchmark::State& state) {
    for (auto _ : state) {
        TempFolder dir("idle-bench");
        std::string log = (dir.path / "log").string();
        pid_t pid = fork();
        if (pid == 0) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            execl(DEMO, DEMO, "--display", "window", "--screen", "text", "--wait-ms", "30000",
                  "--log", log.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (WaitForText(log, "shown")) {
            Measure(state, pid);
        } else {
            state.SkipWithError("the window presenter did not start");
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

void TerminalIdle(benchmark::State& state) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
        state.SkipWithError("tmux is not installed (scripts/setup --tests installs it)");
        return;
    }
    for (auto _ : state) {
        TempFolder dir("idle-bench");
        std::string socket = "idle-bench-" + std::to_string(getpid());
        std::string tmux = "tmux -L '" + socket + "' ";
        std::ofstream(dir.path / "tmux.conf") << "set -g status off\n";
        std::ofstream(dir.path / "run.sh")
            << "cd '" << dir.path.string() << "'\n'" << DEMO
            << "' --display terminal --wait-ms 30000 --log log --pid pid\nsleep 60\n";
        std::string start = tmux + "-f '" + (dir.path / "tmux.conf").string() +
                            "' new-session -d -x 80 -y 25 -s s \"env LANG=C.UTF-8 sh '" +
                            (dir.path / "run.sh").string() + "'\" >/dev/null 2>&1";
        if (std::system(start.c_str()) != 0) {
            state.SkipWithError("tmux did not start");
            return;
        }
        if (WaitForText(dir.path / "log", "shown")) {
            Measure(state, pid_t(std::atoi(ReadWholeFile(dir.path / "pid").c_str())));
        } else {
            state.SkipWithError("the terminal presenter did not start");
        }
        if (std::system((tmux + "kill-server >/dev/null 2>&1").c_str()) != 0)
            std::fprintf(stderr, "idle_presenter_bench: the bench's tmux server did not stop\n");
    }
}

BENCHMARK(WindowIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(TerminalIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
