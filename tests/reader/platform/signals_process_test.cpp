// Both programs on a terminal keep the signal conventions: a signal the
// parent left ignored stays ignored, and SIGTERM ends the program by the
// signal itself, the terminal given back and nothing left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A signal mask line of /proc/PID/status ("SigIgn", "SigCgt"), or 0.
unsigned long long SignalMask(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1), 0, 16);
    return 0;
}

bool Has(unsigned long long mask, int sig) {
    return (mask >> (sig - 1)) & 1;
}

template <typename Condition>
bool WaitFor(PtySession& session, int seconds, Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        PumpSessions({&session}, 20);
    }
    return condition();
}

struct Program {
    const char* name;
    std::string command;
};

TEST(SignalConventions, IgnoredStayIgnoredAndTerminationIsSeen) {
    const Program programs[] = {
        {"tavarix", "'" TAVARIX_PATH "' --display terminal --audio none"},
        {"quilview", "'" QUILVIEW_PATH "' --display terminal"},
    };
    const int INHERITED[] = {SIGHUP, SIGINT, SIGQUIT};
    for (const Program& program : programs) {
        for (bool ignored : {true, false}) {
            SCOPED_TRACE(std::string(program.name) + (ignored ? ", HUP INT QUIT ignored" : ""));
            TempFolder tmp("signal-conventions");
            ASSERT_FALSE(tmp.path.empty());
            PtySession session;
            std::string line =
                std::string(ignored ? "trap '' HUP INT QUIT; " : "") + "exec " + program.command;
            ASSERT_TRUE(session.Start({"sh", "-c", line},
                                      {"TERM=xterm-256color", "TMPDIR=" + tmp.path.string()}));
            // Up once its handlers are in place: SIGTERM is caught.
            ASSERT_TRUE(WaitFor(session, 20, [&] {
                return Has(SignalMask(session.pid, "SigCgt"), SIGTERM);
            })) << session.Text();
            unsigned long long ignoredMask = SignalMask(session.pid, "SigIgn");
            unsigned long long caughtMask = SignalMask(session.pid, "SigCgt");
            for (int sig : INHERITED) {
                EXPECT_EQ(Has(ignoredMask, sig), ignored) << strsignal(sig);
                EXPECT_EQ(Has(caughtMask, sig), !ignored) << strsignal(sig);
            }
            ASSERT_EQ(kill(session.pid, SIGTERM), 0);
            int status = 0;
            ASSERT_TRUE(WaitFor(session, 10, [&] { return session.Ended(&status); }));
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
            PumpSessions({&session}, 50);
            // The terminal given back: the full screen left, the cursor shown.
            EXPECT_GT(session.raw.rfind("\x1b[?1049l"), session.raw.rfind("\x1b[?1049h"));
            EXPECT_GT(session.raw.rfind("\x1b[?25h"), session.raw.rfind("\x1b[?25l"));
            EXPECT_TRUE(fs::is_empty(tmp.path)) << "the run folder was left";
        }
    }
}

}  // namespace
