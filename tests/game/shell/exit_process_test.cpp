// The real tavarix in pseudo-terminals, ended from outside: the terminal
// closed under an interactive shell (the hang-up the shell passes on), and
// stray and crash signals. Whichever way it ends, the run folder is gone
// and the terminal is as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/shell/pty_games.h"
#include "tests/game/shell/shell_support.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const char* const TAVARIX = TAVX_BUILD_DIR "/game/shell/tavarix";

// The shell command that starts the game, its pid kept in the game's folder.
const char* const START_GAME =
    "sh -c 'echo $$ > \"$HERE/pid\"; exec \"$GAME\" --display terminal --audio none'";

enum Screen { INTRO, MENU, DAY };
const char* const SCREEN_NAMES[] = {"intro", "menu", "day screen"};

// One game under a shell, with a temporary folder of its own.
struct Game {
    TempFolder folder{"tavarix-exit"};
    PtySession terminal;
    Screen target = INTRO;
    int step = 0;  // of the way to the target screen
    bool ended = false;

    fs::path Tmp() const { return folder.path / "tmp"; }
    std::string Path(const char* name) const { return (folder.path / name).string(); }
    pid_t GamePid() const { return pid_t(NumberInFile(Path("pid"))); }

    // Starts the shell with the game typed in (interactive) or as a script.
    bool Start(const fs::path& data, const std::string& script, bool interactive) {
        fs::create_directories(Tmp());
        std::vector<std::string> env = {"TMPDIR=" + Tmp().string(),
                                        "XDG_RUNTIME_DIR=",
                                        "TAVARIX_DATA=" + data.string(),
                                        "TERM=xterm-256color",
                                        "COLORTERM=truecolor",
                                        "HISTFILE=/dev/null",
                                        "PS1=$ ",
                                        "GAME=" + std::string(TAVARIX),
                                        "HERE=" + folder.path.string(),
                                        "DISPLAY=",
                                        "WAYLAND_DISPLAY="};
        if (interactive) {
            if (!terminal.Start({"bash", "--norc", "--noprofile", "-i"}, env)) return false;
            terminal.Type(script + "\n");
            return true;
        }
        return terminal.Start({"sh", "-c", script}, env);
    }

    // Types the keys that lead on once the screen of this step is up.
    // True when the target screen is shown.
    bool Advance() {
        const std::string text = terminal.Text();
        switch (step) {
            case 0:  // the first picture, everything unpacked
                if (terminal.raw.find(PictureBackground("ZIZIO")) == std::string::npos)
                    return false;
                if (target == INTRO) return true;
                terminal.Type("\r\r\r");
                step = 1;
                return false;
            case 1:
                if (terminal.raw.find(PictureBackground("MENU")) == std::string::npos) return false;
                if (target == MENU) return true;
                terminal.Type("1");
                step = 2;
                return false;
            case 2:
                if (text.find("Keksi supermarketketjullesi nimi:") == std::string::npos)
                    return false;
                terminal.Type("a\r");
                step = 3;
                return false;
            case 3:
                if (text.find("johtajan nimi:") == std::string::npos) return false;
                terminal.Type("b\r");
                step = 4;
                return false;
            case 4:
                if (text.find("Perusta p") == std::string::npos) return false;
                terminal.Type("1");
                step = 5;
                return false;
            default:
                return text.find("Kilpailijalista") != std::string::npos;
        }
    }

    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(Tmp()))
            names.push_back(e.path().lexically_relative(Tmp()).string());
        return names;
    }
};

class ExitProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(data.path.empty());
        MakeZip((data.path / "PICDATA.BIN").string(), PictureEntries());
        MakeZip((data.path / "WAVDATA.BIN").string(), SoundEntries());
    }
    TempFolder data{"tavarix-exit-data"};
};

// Closing the terminal: the shell gets the hang-up and passes it to the
// game, which gets it a second time through its own reads. Many closes at
// once on each screen, since a gap in the clean-up shows only now and then.
TEST_F(ExitProcessTest, ClosingTheTerminalUnderAShellLeavesNoRunFolder) {
    if (!HaveCommand("bash")) GTEST_SKIP() << "bash is not installed";
    const int PER_SCREEN = 8;
    std::vector<std::unique_ptr<Game>> games;
    for (Screen screen : {INTRO, MENU, DAY}) {
        for (int i = 0; i < PER_SCREEN; i++) {
            games.push_back(std::make_unique<Game>());
            games.back()->target = screen;
            ASSERT_TRUE(games.back()->Start(data.path, START_GAME, true));
        }
    }
    bool reached = RunAll(games, 60, [](Game& g) {
        if (g.terminal.master < 0) return true;
        if (!g.Advance()) return false;
        g.terminal.HangUp();
        return true;
    });
    for (auto& g : games)
        EXPECT_TRUE(g->terminal.master < 0)
            << SCREEN_NAMES[g->target] << " not reached, at step " << g->step << ":\n"
            << g->terminal.Text().substr(
                   g->terminal.Text().size() > 400 ? g->terminal.Text().size() - 400 : 0);
    ASSERT_TRUE(reached);
    EXPECT_TRUE(
        RunAll(games, 20, [](Game& g) { return ProcessGone(g.GamePid()) && g.terminal.Ended(); }));
    for (auto& g : games) {
        SCOPED_TRACE(SCREEN_NAMES[g->target]);
        EXPECT_GT(g->GamePid(), 0);
        EXPECT_EQ(g->Leftovers(), std::vector<std::string>{});
    }
}

// A stray signal (its default would end the process) and crash signals, on
// the intro: the run folder is removed, the terminal's settings are back,
// the alternate screen is left and the cursor shown, and the status says
// which signal it was.
TEST_F(ExitProcessTest, StrayAndCrashSignalsRestoreTheTerminalAndLeaveNoRunFolder) {
    const int SIGNALS[] = {SIGQUIT, SIGSEGV, SIGUSR1, SIGPIPE, SIGHUP, SIGALRM, SIGBUS, SIGABRT};
    std::vector<std::unique_ptr<Game>> games;
    for (int sig : SIGNALS) {
        games.push_back(std::make_unique<Game>());
        ASSERT_TRUE(games.back()->Start(
            data.path,
            "stty -g > \"$HERE/before\"; " + std::string(START_GAME) +
                "; echo $? > \"$HERE/status\"; stty -g > \"$HERE/after.tmp\"; mv "
                "\"$HERE/after.tmp\" \"$HERE/after\"; sleep 60",
            false));
        (void)sig;
    }
    ASSERT_TRUE(RunAll(games, 30, [](Game& g) { return g.Advance(); }));
    for (size_t i = 0; i < games.size(); i++)
        ASSERT_EQ(kill(games[i]->GamePid(), SIGNALS[i]), 0);
    EXPECT_TRUE(RunAll(games, 20, [](Game& g) { return fs::exists(g.Path("after")); }));
    for (size_t i = 0; i < games.size(); i++) {
        const Game& g = *games[i];
        SCOPED_TRACE(strsignal(SIGNALS[i]));
        EXPECT_EQ(ReadWholeFile(g.Path("status")), std::to_string(128 + SIGNALS[i]) + "\n");
        EXPECT_EQ(ReadWholeFile(g.Path("after")), ReadWholeFile(g.Path("before")));
        const std::string& raw = g.terminal.raw;
        EXPECT_NE(raw.rfind("\x1b[?1049l"), std::string::npos);
        EXPECT_GT(raw.rfind("\x1b[?1049l") + 1, raw.rfind("\x1b[?1049h") + 1);
        EXPECT_GT(raw.rfind("\x1b[?25h") + 1, raw.rfind("\x1b[?25l") + 1);
        EXPECT_EQ(g.Leftovers(), std::vector<std::string>{});
    }
}

// The shell's status line is whole: the file is made before echo writes
// into it, so its existence alone can be seen too early.
bool StatusWritten(const Game& g) {
    std::string status = ReadWholeFile(g.Path("status"));
    return !status.empty() && status.back() == '\n';
}

// SIGTERM to the game while its help (the reader) runs: the reader is given
// the signal, and the game ends as soon as the reader has, leaving nothing.
TEST_F(ExitProcessTest, TerminationDuringTheHelpEndsReaderAndGame) {
    fs::copy_file(TAVX_BUILD_DIR "/game/shell/tavx.qvd", data.path / "tavx.qvd");
    std::vector<std::unique_ptr<Game>> games;
    games.push_back(std::make_unique<Game>());
    Game& g = *games.back();
    g.target = MENU;
    ASSERT_TRUE(g.Start(data.path,
                        std::string(START_GAME) + "; echo $? > \"$HERE/status\"; sleep 60", false));
    ASSERT_TRUE(RunAll(games, 20, [](Game& game) { return game.Advance(); }));
    pid_t game = g.GamePid();
    g.terminal.Type("5");
    std::string children =
        "/proc/" + std::to_string(game) + "/task/" + std::to_string(game) + "/children";
    pid_t reader = 0;
    // The reader is up once it has drawn its first screen of the document
    // (on the game's alternate screen, which the game holds for it).
    ASSERT_TRUE(RunAll(games, 20, [&](Game&) {
        reader = pid_t(NumberInFile(children));
        return reader > 0 && g.terminal.raw.find("Quilview v") != std::string::npos;
    }));
    ASSERT_EQ(kill(game, SIGTERM), 0);
    EXPECT_TRUE(RunAll(games, 10, [&](Game&) { return StatusWritten(g); }));
    EXPECT_EQ(ReadWholeFile(g.Path("status")), "143\n");
    EXPECT_TRUE(ProcessGone(reader));
    EXPECT_EQ(g.Leftovers(), std::vector<std::string>{});
}

// From the menu to the end: Esc, "k" to quit, Enter once the farewell's
// picture is up.
void QuitFromTheMenu(std::vector<std::unique_ptr<Game>>& games, Game& g) {
    const std::pair<const char*, const char*> steps[] = {
        {"MENU", "\x1b"}, {"QUIT", "k"}, {"GBYE", "\r"}};
    for (const auto& step : steps) {
        // Named copies: clang 14 cannot capture a structured binding.
        const char* picture = step.first;
        const char* key = step.second;
        ASSERT_TRUE(RunAll(games, 20, [&](Game&) {
            return g.terminal.raw.find(PictureBackground(picture)) != std::string::npos;
        })) << picture;
        g.terminal.Type(key);
    }
}

// The sounds as the game plays them, captured: the intro's sound whole at
// its own rate, the pause after it, and the farewell whole although Enter
// came as soon as its picture was up: the game plays it to its end before
// it closes the sound and ends.
TEST_F(ExitProcessTest, TheCaptureHoldsEachSoundAtItsLengthAndTheFarewellWhole) {
    const int INTRO_SAMPLES = 5500;      // half a second at 11 000 a second
    const int FAREWELL_SAMPLES = 17000;  // a second at 17 000 a second
    // The rates the card plays them at: 1 000 000 / (256 - time constant),
    // the driver's time constants for 11 000 and 17 000 being 166 and 198.
    const double INTRO_RATE = 1e6 / 90, FAREWELL_RATE = 1e6 / 58;
    MakeZip((data.path / "WAVDATA.BIN").string(),
            {{"ZS.WAV", std::string(44, 'h') + std::string(INTRO_SAMPLES, char(0x40))},
             {"GBYE.WAV", std::string(44, 'h') + std::string(FAREWELL_SAMPLES, char(0xC0))},
             {"G-OVER.WAV", std::string(44, 'h') + std::string(100, char(0x20))}});
    std::vector<std::unique_ptr<Game>> games;
    games.push_back(std::make_unique<Game>());
    Game& g = *games.back();
    g.target = MENU;
    ASSERT_TRUE(g.Start(data.path,
                        "sh -c 'echo $$ > \"$HERE/pid\"; exec \"$GAME\" --display terminal "
                        "--audio \"wav:$HERE/capture.wav\"'; echo $? > \"$HERE/status\"; sleep 60",
                        false));
    ASSERT_TRUE(RunAll(games, 20, [](Game& game) { return game.Advance(); }));
    QuitFromTheMenu(games, g);
    ASSERT_FALSE(HasFatalFailure());
    auto enter = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunAll(games, 10, [&](Game&) { return StatusWritten(g); }));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - enter).count();
    EXPECT_EQ(ReadWholeFile(g.Path("status")), "0\n");
    EXPECT_GT(waited, 0.8) << "the game ended before the farewell was over";
    EXPECT_EQ(g.Leftovers(), std::vector<std::string>{});

    std::string wav = ReadWholeFile(g.Path("capture.wav"));
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(uint8_t(wav[24]) | uint8_t(wav[25]) << 8, 44100);
    // Runs of samples at each level, leaving out the few interpolated
    // between two levels.
    std::vector<std::pair<int, int>> runs;
    for (size_t i = 44; i < wav.size(); i++) {
        int level = uint8_t(wav[i]);
        if (level != 0x40 && level != 0xC0 && level != 0x80) continue;
        if (runs.empty() || runs.back().first != level) runs.push_back({level, 0});
        runs.back().second++;
    }
    std::string listed;
    for (const auto& [level, length] : runs)
        listed += std::to_string(level) + "x" + std::to_string(length) + " ";
    ASSERT_EQ(runs.size(), 3u) << listed;
    EXPECT_EQ(runs[0].first, 0x40);
    EXPECT_NEAR(runs[0].second, INTRO_SAMPLES * 44100 / INTRO_RATE,
                INTRO_SAMPLES * 44100 / INTRO_RATE / 100);
    EXPECT_EQ(runs[1].first, 0x80);  // the pause, two seconds at most
    EXPECT_GT(runs[1].second, 44100 / 10);
    EXPECT_LE(runs[1].second, 2 * 44100 + 1);
    EXPECT_EQ(runs[2].first, 0xC0);
    EXPECT_NEAR(runs[2].second, FAREWELL_SAMPLES * 44100 / FAREWELL_RATE,
                FAREWELL_SAMPLES * 44100 / FAREWELL_RATE / 100);
}

// A capture that cannot be written (a full device, a full small file
// system) is said once, the game plays on to its farewell, and the exit
// status is 1 at the end. A pipe, which cannot seek back to the header,
// gets the header first with the sizes unknown, and the whole capture.
TEST_F(ExitProcessTest, ACaptureThatCannotBeWrittenIsSaidAndTheGamePlaysOn) {
    MakeZip((data.path / "WAVDATA.BIN").string(),
            {{"ZS.WAV", std::string(44, 'h') + std::string(5500, char(0x40))},
             {"GBYE.WAV", std::string(44, 'h') + std::string(17000, char(0xC0))},
             {"G-OVER.WAV", std::string(44, 'h') + std::string(100, char(0x20))}});
    struct Case {
        const char* name;
        const char* start;  // the shell's start, up to the game's script
        const char* path;
        const char* reason;  // null: written whole
        bool needsRoot;
    } cases[] = {
        {"a full device", "sh -c '", "/dev/full", "No space left on device", false},
        // 16 KiB, which the capture's three seconds overflow.
        {"a full file system",
         "unshare -m sh -c 'mkdir \"$HERE/small\" && "
         "mount -t tmpfs -o size=16k tmpfs \"$HERE/small\" && ",
         "$HERE/small/capture.wav", "No space left on device", true},
        {"a pipe",
         "mkfifo \"$HERE/fifo\" && { cat \"$HERE/fifo\" >\"$HERE/piped.wav\" & } && sh -c '",
         "$HERE/fifo", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) {
            std::printf("skipped, mounting a small file system needs root: %s\n", c.name);
            continue;
        }
        std::vector<std::unique_ptr<Game>> games;
        games.push_back(std::make_unique<Game>());
        Game& g = *games.back();
        g.target = MENU;
        std::string script = std::string(c.start) +
                             "echo $$ > \"$HERE/pid\"; exec \"$GAME\" --display terminal "
                             "--audio \"wav:" +
                             c.path + "\"'";
        // The status once the pipe's reader has it all.
        ASSERT_TRUE(g.Start(data.path,
                            script + "; s=$?; wait; echo $s > \"$HERE/status\"; sleep 60", false));
        ASSERT_TRUE(RunAll(games, 20, [](Game& game) { return game.Advance(); }));
        QuitFromTheMenu(games, g);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(RunAll(games, 10, [&](Game&) { return StatusWritten(g); }));
        EXPECT_EQ(g.Leftovers(), std::vector<std::string>{});
        std::string text = g.terminal.Text();
        if (c.reason == nullptr) {
            EXPECT_EQ(ReadWholeFile(g.Path("status")), "0\n");
            EXPECT_EQ(text.find("failed"), std::string::npos) << text;
            std::string wav = ReadWholeFile(g.Path("piped.wav"));
            ASSERT_GT(wav.size(), 44u + 44100);
            EXPECT_EQ(wav.substr(0, 8), std::string("RIFF\xFF\xFF\xFF\xFF"));
            EXPECT_EQ(wav.substr(36, 8), std::string("data\xFF\xFF\xFF\xFF"));
            continue;
        }
        EXPECT_EQ(ReadWholeFile(g.Path("status")), "1\n");
        std::string path = c.path;
        if (path.rfind("$HERE", 0) == 0) path = g.folder.path.string() + path.substr(5);
        std::string message = "tavarix: writing '" + path + "' failed: " + c.reason;
        size_t at = text.find(message);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find(message, at + 1), std::string::npos) << "said more than once";
    }
}

// The window's display going away under the game (the X server ends): the
// game ends as when its terminal hangs up, with no X error, and the run
// folder goes.
TEST_F(ExitProcessTest, TheDisplayGoingAwayLeavesNoRunFolder) {
    if (!HaveCommand("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    TempFolder x{"tavarix-exit-x"};
    std::string displayFile = (x.path / "display").string();
    pid_t xvfb = fork();
    if (xvfb == 0) {
        int fd = open(displayFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
               nullptr);
        _exit(127);
    }
    ASSERT_GT(xvfb, 0);
    std::vector<std::unique_ptr<Game>> games;
    games.push_back(std::make_unique<Game>());
    Game& g = *games.back();
    bool started = RunAll(games, 20, [&](Game&) {
        std::string number = ReadWholeFile(displayFile);
        return !number.empty() && number.back() == '\n';
    });
    std::string display = ":" + ReadWholeFile(displayFile);
    if (started) display.pop_back();
    // SDL's X11 video keeps D-Bus memory that only SDL_Quit frees: the
    // sanitizer build's leak check would turn every status into 1.
    ASSERT_TRUE(started && g.Start(data.path,
                                   "DISPLAY=" + display +
                                       " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                                       "\"$GAME\" --display window --audio "
                                       "none; echo $? > \"$HERE/status\"; sleep 60",
                                   false));
    // Once everything is unpacked (the run folder, a KUV and a PAL file for
    // each of the 14 pictures of both languages, 3 sounds), the display goes.
    const size_t unpacked = 1 + 2 * 14 + 3;
    EXPECT_TRUE(RunAll(games, 20, [&](Game&) { return g.Leftovers().size() == unpacked; }));
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    EXPECT_TRUE(RunAll(games, 20, [&](Game&) { return StatusWritten(g); }));
    EXPECT_EQ(ReadWholeFile(g.Path("status")), "129\n");
    EXPECT_EQ(g.Leftovers(), std::vector<std::string>{});
}

}  // namespace
