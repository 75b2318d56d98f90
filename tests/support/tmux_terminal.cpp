// A program in a tmux session of its own. See tmux_terminal.h.
#include "tests/support/tmux_terminal.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/test_support.h"

// Runs a shell command in a private tmux server and drives it through tmux subcommands. The
// constructor builds a socket name from the process id and a counter, and each later call passes
// that name, so two terminals never share a server. Text captures the pane afresh each time, and
// Lines and the waits are built on it. The destructor kills the server and whatever still runs in
// it.
TmuxTerminal::TmuxTerminal(int columns, int rows, const std::string& command) {
    static int count = 0;
    socket_ = "tavx-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    // The sleep holds the pane open for a minute after the command ends; without it the session
    // would close and take the last screen with it.
    std::string line = command + "; echo EXIT=$?; sleep 60";
    std::string quoted;
    for (char c : line) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " '" +
         quoted + "'");
}

TmuxTerminal::~TmuxTerminal() {
    Tmux("kill-server");
}

std::string TmuxTerminal::Tmux(const std::string& arguments) const {
    return CaptureCommand("tmux -u -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
}

std::string TmuxTerminal::Text() const {
    return Tmux("capture-pane -p");
}

std::vector<std::string> ScreenLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Text after the last newline is dropped: "a\nb" gives just "a".
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::vector<std::string> TmuxTerminal::Lines() const {
    return ScreenLines(Text());
}

void TmuxTerminal::Keys(const std::string& keys) const {
    Tmux("send-keys " + keys);
}

void TmuxTerminal::Resize(int columns, int rows) const {
    Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

bool TmuxTerminal::WaitFor(const std::function<bool(const std::string&)>& condition,
                           double seconds) const {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    // With seconds at 0 the loop never runs and the condition is not tried.
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition(Text())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool TmuxTerminal::WaitForText(const std::string& text, double seconds) const {
    return WaitFor(
        [&](const std::string& screen) { return screen.find(text) != std::string::npos; }, seconds);
}
