// The real tavarix in a pseudo-terminal: what a confirmed quit and an Esc in
// the name entry leave behind in the user's folder and the temporary folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/shell/shell_support.h"
#include "tests/support/test_support.h"

using namespace tavarix;

namespace {

namespace fs = std::filesystem;

const char* const TAVARIX = TAVX_BUILD_DIR "/game/shell/tavarix";

class ProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(root.empty());
        for (const char* sub : {"data", "work", "tmp"})
            fs::create_directories(root / sub);
        MakeZip((root / "data" / "PICDATA.BIN").string(), PictureEntries());
        MakeZip((root / "data" / "WAVDATA.BIN").string(), SoundEntries());
    }

    // Runs tavarix in the work folder on an 80x25 terminal. Once the game
    // has drawn its first frame (its terminal is set up by then) the keys
    // are typed at once: the game keeps keys typed ahead for the waits that
    // come. Returns the exit status (-1: it had not ended within the
    // deadline and was killed) and keeps what it wrote.
    int Run(const std::string& keys) {
        winsize size = {};
        size.ws_row = 25;
        size.ws_col = 80;
        int master = -1;
        pid_t child = forkpty(&master, nullptr, nullptr, &size);
        if (child < 0) return -2;
        if (child == 0) {
            if (chdir((root / "work").c_str()) != 0) _exit(126);
            setenv("TMPDIR", (root / "tmp").c_str(), 1);
            unsetenv("XDG_RUNTIME_DIR");
            setenv("TAVARIX_DATA", (root / "data").c_str(), 1);
            setenv("TERM", "xterm-256color", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            execl(TAVARIX, TAVARIX, "--display", "terminal", "--audio", "none", nullptr);
            _exit(127);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool typed = keys.empty();
        int status = 0;
        for (;;) {
            if (waitpid(child, &status, WNOHANG) == child) {
                close(master);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            if (left <= 0) break;
            pollfd p = {master, POLLIN, 0};
            // Short polls, so that an exit is seen soon after the terminal
            // has closed.
            if (poll(&p, 1, int(std::min<long long>(left, 50))) <= 0) continue;
            char buffer[4096];
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) continue;  // closed: the exit follows
            output.append(buffer, size_t(got));
            if (!typed) {
                typed = true;
                if (write(master, keys.data(), keys.size()) != ssize_t(keys.size())) break;
            }
        }
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        close(master);
        return -1;
    }

    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root / "tmp"))
            names.push_back(e.path().filename().string());
        return names;
    }

    TempFolder folder{"tavarix-process"};
    const fs::path& root = folder.path;
    std::string output;
};

// Enter for the three intro pictures, then the main menu.
const std::string TO_MENU = "\r\r\r";
// Esc followed by a space is Esc and then the space however the bytes
// arrive together (a space has no Alt code); the quit question ignores the
// space, so the k after it is never taken for Alt-K.
const std::string QUIT_AND_CONFIRM = "\x1b k\r";

TEST_F(ProcessTest, ConfirmedQuitKeepsTheUsersFilesAndLeavesNoRunFolder) {
    std::ofstream(root / "work" / "ZS.WAV", std::ios::binary) << "my own recording";
    std::ofstream(root / "work" / "MENU.KUV", std::ios::binary) << "my own picture";
    int status = Run(TO_MENU + QUIT_AND_CONFIRM);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(ReadWholeFile(root / "work" / "ZS.WAV"), "my own recording");
    EXPECT_EQ(ReadWholeFile(root / "work" / "MENU.KUV"), "my own picture");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ProcessTest, EscInTheNameEntryLeavesNoRunFolder) {
    int status = Run(TO_MENU + "1a\x1b");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(root / "work"));
}

TEST_F(ProcessTest, AMissingArchiveIsReportedWithExitStatusOne) {
    fs::remove(root / "data" / "WAVDATA.BIN");
    int status = Run("");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("Archive not found"), std::string::npos) << output;
    EXPECT_NE(output.find("WAVDATA.BIN"), std::string::npos) << output;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace
