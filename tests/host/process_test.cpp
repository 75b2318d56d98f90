// Process tests: host_demo run in a tmux pane (the terminal presenter) and
// with SDL's offscreen video driver (the window presenter).
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/cp437.h"
#include "tests/host/demo_screens.h"
#include "tests/support/test_support.h"

using namespace host;

namespace {

namespace fs = std::filesystem;

const char* const DEMO = HOST_DEMO_PATH;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits up to `seconds` for a condition, checking every 50 ms.
template <typename Condition>
bool WaitFor(double seconds, Condition condition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

// A tmux server of its own with one pane of the given size, running a
// shell script that waits for the file "go" in the folder first, so the
// pane's output can be piped before anything is written.
struct Tmux {
    TempFolder dir{"host-test"};
    std::string socket;
    Tmux(int columns, int rows, const std::string& script) {
        socket = "host-test-" + std::to_string(getpid()) + "-" + dir.path.filename().string();
        std::ofstream(dir.path / "tmux.conf") << "set -g status off\nset -g default-terminal "
                                                 "tmux-256color\n";
        std::ofstream(dir.path / "run.sh") << "cd '" << dir.path.string() << "'\n"
                                           << "while [ ! -e go ]; do sleep 0.02; done\n"
                                           << script << "\nsleep 60\n";
        Run("-f '" + (dir.path / "tmux.conf").string() + "' new-session -d -x " +
            std::to_string(columns) + " -y " + std::to_string(rows) +
            " -s s \"env LANG=C.UTF-8 sh '" + (dir.path / "run.sh").string() + "'\"");
        Run("pipe-pane -o -t s \"cat > '" + (dir.path / "raw").string() + "'\"");
        std::ofstream(dir.path / "go") << "";
    }
    ~Tmux() { Run("kill-server"); }
    int Run(const std::string& args) const {
        return std::system(("tmux -u -L '" + socket + "' " + args + " >/dev/null 2>&1").c_str());
    }
    std::string Capture() const {
        return Output("tmux -u -L '" + socket + "' capture-pane -p -t s");
    }
    std::string File(const char* name) const { return ReadFile(dir.path / name); }
    bool Has(const char* name) const { return fs::exists(dir.path / name); }
    bool LogHas(const std::string& text) const {
        return File("log").find(text) != std::string::npos;
    }
};

// The keys a host_demo log records so far.
int KeyLines(const std::string& log) {
    int count = 0;
    for (size_t at = log.find("key "); at != std::string::npos; at = log.find("key ", at + 1)) {
        if (at == 0 || log[at - 1] == '\n') count++;
    }
    return count;
}

bool HaveTmux() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

std::string Demo(const std::string& args) {
    return std::string("'") + DEMO + "' " + args;
}

std::string ExpectedScreen(int rows) {
    std::string text;
    for (int row = 0; row < rows; ++row) {
        text += Cp437ToUtf8(DemoTextRow(row, rows)) + "\n";
    }
    return text;
}

// What remains of terminal output once the escape sequences are taken out:
// CSI (ESC [ ... final), OSC (ESC ] ... BEL or ESC \), and two-byte ESC x.
std::string WithoutEscapes(const std::string& raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\x1b' || i + 1 >= raw.size()) {
            out += raw[i];
            continue;
        }
        char kind = raw[i + 1];
        if (kind == '[') {
            size_t j = i + 2;
            while (j < raw.size() && !(raw[j] >= 0x40 && raw[j] <= 0x7E)) {
                ++j;
            }
            i = j;
        } else if (kind == ']') {
            size_t j = i + 2;
            while (j < raw.size() && raw[j] != '\x07' && !(raw[j] == '\x1b' && j + 1 < raw.size()))
                ++j;
            i = raw[j] == '\x07' ? j : j + 1;
        } else if (kind == '(' || kind == ')') {
            i += 2;
        } else {
            i += 1;
        }
    }
    return out;
}

std::string ControlBytes(const std::string& text) {
    std::string found;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            found += std::to_string(c) + " ";
        }
    }
    return found;
}

TEST(TerminalProcess, ShowsGlyphsWritesNoControlBytesAndRestoresModes) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    }
    Tmux tmux(80, 25,
              "stty -g > before\n" + Demo("--display terminal --keys 1 --log log") +
                  "\necho $? > status\nstty -g > after.tmp; mv after.tmp after");
    ASSERT_TRUE(WaitFor(10, [&] { return tmux.LogHas("shown terminal 80 25"); }))
        << tmux.File("log");
    std::string expected = ExpectedScreen(25);
    ASSERT_TRUE(WaitFor(5, [&] { return tmux.Capture() == expected; }))
        << "screen:\n"
        << tmux.Capture() << "expected:\n"
        << expected;
    tmux.Run("send-keys -t s x");
    ASSERT_TRUE(WaitFor(10, [&] { return tmux.Has("after"); }));
    EXPECT_EQ(tmux.File("status"), "0\n");
    EXPECT_EQ(tmux.File("after"), tmux.File("before"));
    EXPECT_TRUE(tmux.LogHas("key 120\n"));
    std::string raw = tmux.File("raw");
    EXPECT_NE(raw.find("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"), std::string::npos);
    EXPECT_EQ(ControlBytes(WithoutEscapes(raw)), "");
}

TEST(TerminalProcess, SignalsRestoreTheTerminal) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    }
    struct Case {
        int signal;
        const char* status;  // as the shell reports it
        bool quitHandlerRuns;
    };
    // Termination signals go through the quit handler; a crash restores the
    // terminal in the handler and dies of the signal.
    const Case cases[] = {
        {SIGTERM, "143\n", true},  {SIGINT, "130\n", true},   {SIGHUP, "129\n", true},
        {SIGSEGV, "139\n", false}, {SIGQUIT, "131\n", false},  // what Ctrl+Backslash sends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        Tmux tmux(80, 25,
                  "stty -g > before\n" + Demo("--display terminal --keys 1 --log log --pid pid") +
                      "\necho $? > status\nstty -g > after.tmp; mv after.tmp after");
        ASSERT_TRUE(WaitFor(10, [&] { return tmux.LogHas("shown"); }));
        pid_t pid = std::atoi(tmux.File("pid").c_str());
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, c.signal), 0);
        ASSERT_TRUE(WaitFor(10, [&] { return tmux.Has("after"); }));
        EXPECT_EQ(tmux.File("status"), c.status);
        EXPECT_EQ(tmux.File("after"), tmux.File("before"));
        EXPECT_EQ(tmux.LogHas("quit\n"), c.quitHandlerRuns);
        // Back on the ordinary screen, which the demo never wrote to.
        EXPECT_EQ(tmux.Capture().find("Host demo"), std::string::npos);
    }
}

// A message on standard error while the full screen is up (here: no sound
// device) is written out once the terminal is back, not over the screen.
TEST(TerminalProcess, StandardErrorWaitsUntilTheTerminalIsGivenBack) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer builds leave standard error to the sanitizer's reports";
#endif
    Tmux tmux(80, 25,
              "SDL_AUDIODRIVER=no-such-driver " +
                  Demo("--display terminal --audio --keys 1 --log log") + "\necho $? > status");
    ASSERT_TRUE(WaitFor(10, [&] { return tmux.LogHas("audio none"); })) << tmux.File("log");
    std::string expected = ExpectedScreen(25);
    EXPECT_TRUE(WaitFor(3, [&] { return tmux.Capture() == expected; })) << tmux.Capture();
    tmux.Run("send-keys -t s x");
    ASSERT_TRUE(WaitFor(10, [&] { return tmux.Has("status"); }));
    std::string screen;
    EXPECT_TRUE(WaitFor(3, [&] {
        screen = tmux.Capture();
        return screen.find("host: no sound") != std::string::npos;
    })) << screen;
    EXPECT_EQ(screen.find("Host demo"), std::string::npos) << screen;
}

// The state letter of a process (R, S, T, ...) from /proc/PID/stat.
char ProcessState(pid_t pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// While the terminal is given up (a child program runs in it), Ctrl+Z's
// SIGTSTP stops the program too, as it stops the child; caught, it would
// leave the program running with a stopped child and the shell waiting.
TEST(TerminalProcess, GivenUpTerminalLetsCtrlZStopTheProgram) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    }
    // Job control on, as in an interactive shell: the program gets a process
    // group of its own, which SIGTSTP may stop (an orphaned one it may not);
    // once it is stopped the shell puts it back in the foreground, as fg does.
    Tmux tmux(80, 25,
              "set -m\n" +
                  Demo("--display terminal --suspend-until continue --keys 1 --log log --pid pid") +
                  "\nwhile [ ! -e continue ]; do sleep 0.05; done\nfg");
    ASSERT_TRUE(WaitFor(10, [&] { return tmux.LogHas("suspended"); })) << tmux.File("log");
    pid_t pid = std::atoi(tmux.File("pid").c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    // Stopped at once, while the terminal is still given up.
    EXPECT_TRUE(WaitFor(1.5, [&] { return ProcessState(pid) == 'T'; })) << ProcessState(pid);
    EXPECT_FALSE(tmux.LogHas("resumed"));
    std::ofstream(tmux.dir.path / "continue") << "";
    ASSERT_TRUE(WaitFor(10, [&] { return tmux.LogHas("resumed"); })) << tmux.File("log");
    // Back on the full screen, Ctrl+Z is caught again and the keys still come.
    tmux.Run("send-keys -t s x");
    EXPECT_TRUE(WaitFor(10, [&] { return tmux.LogHas("key 120\ndone"); })) << tmux.File("log");
}

TEST(TerminalProcess, KeysAsTmuxSendsThem) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    }
    struct Case {
        const char* tmuxKey;
        const char* dosKey;
    };
    const Case cases[] = {
        {"Home", "0,71"},
        {"End", "0,79"},
        {"F1", "0,59"},
        {"F12", "0,134"},
        {"C-Left", "0,115"},
        {"C-Right", "0,116"},
        {"M-x", "0,45"},
        {"Up", "0,72"},
        {"Down", "0,80"},
        {"Left", "0,75"},
        {"Right", "0,77"},
        {"PPage", "0,73"},
        {"NPage", "0,81"},
        {"IC", "0,82"},
        {"DC", "0,83"},
        {"BSpace", "8"},
        {"Enter", "13"},
        {"Tab", "9"},
        {"ä", "132"},
        {"ö", "148"},
        {"Escape", "27"},
        // Sent together, Esc arrives in one read with the next key: still
        // two keys, except before a letter, where it is the Alt prefix.
        {"Escape Enter", "27 13"},
        {"Escape Tab", "27 9"},
        {"Escape BSpace", "27 8"},
        {"Escape Escape", "27 27"},
    };
    std::string expected = "shown terminal 80 25\n";
    int count = 0;
    for (const Case& c : cases) {
        std::istringstream keys(c.dosKey);
        for (std::string key; keys >> key; ++count) {
            expected += "key " + key + "\n";
        }
    }
    Tmux tmux(80, 25, Demo("--display terminal --keys " + std::to_string(count) + " --log log"));
    ASSERT_TRUE(WaitFor(10, [&] { return tmux.LogHas("shown"); }));
    int sent = 0;
    for (const Case& c : cases) {
        // One at a time, each once the keys before it are read, so that a
        // lone Escape is a key of its own.
        tmux.Run(std::string("send-keys -t s ") + c.tmuxKey);
        std::istringstream keys(c.dosKey);
        for (std::string key; keys >> key;)
            sent++;
        EXPECT_TRUE(WaitFor(10, [&] { return KeyLines(tmux.File("log")) >= sent; }))
            << c.tmuxKey << "\n"
            << tmux.File("log");
    }
    expected += "done\n";
    EXPECT_TRUE(WaitFor(10, [&] { return tmux.LogHas("done"); }));
    EXPECT_EQ(tmux.File("log"), expected);
}

TEST(TerminalProcess, NarrowTerminalGetsAMessageAndResizeRedraws) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    }
    Tmux tmux(60, 25, Demo("--display terminal --keys 1 --log log"));
    ASSERT_TRUE(WaitFor(10, [&] { return tmux.LogHas("shown"); }));
    EXPECT_TRUE(WaitFor(5, [&] {
        return tmux.Capture().find("This terminal is 60 columns wide; the screen needs 80.") !=
               std::string::npos;
    })) << tmux.Capture();
    tmux.Run("resize-window -t s -x 80 -y 25");
    std::string expected = ExpectedScreen(25);
    EXPECT_TRUE(WaitFor(5, [&] { return tmux.Capture() == expected; })) << tmux.Capture();
    tmux.Run("send-keys -t s q");
    EXPECT_TRUE(WaitFor(10, [&] { return tmux.LogHas("done"); }));
}

// Ctrl+L after something else wrote over the screen: everything is drawn
// again from the cells, though the frame itself did not change.
TEST(TerminalProcess, RepaintDrawsTheWholeScreenAgain) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    }
    Tmux tmux(80, 25, Demo("--display terminal --keys 3 --log log"));
    std::string expected = ExpectedScreen(25);
    ASSERT_TRUE(WaitFor(10, [&] { return tmux.Capture() == expected; })) << tmux.Capture();
    std::string tty = Output("tmux -u -L '" + tmux.socket + "' display -p -t s '#{pane_tty}'");
    tty.erase(tty.find_last_not_of('\n') + 1);
    std::ofstream(tty) << "\x1b[2J\x1b[3;5Hsomething else wrote here" << std::flush;
    ASSERT_TRUE(WaitFor(5, [&] {
        return tmux.Capture().find("something else wrote here") != std::string::npos;
    })) << tmux.Capture();
    // A key that changes nothing leaves the damage where it is.
    tmux.Run("send-keys -t s x");
    ASSERT_TRUE(WaitFor(5, [&] { return KeyLines(tmux.File("log")) == 1; }));
    EXPECT_NE(tmux.Capture(), expected);
    tmux.Run("send-keys -t s C-l");
    EXPECT_TRUE(WaitFor(5, [&] { return tmux.Capture() == expected; })) << tmux.Capture();
    tmux.Run("send-keys -t s q");
    EXPECT_TRUE(WaitFor(10, [&] { return tmux.LogHas("key 12\nkey 113\ndone"); }))
        << tmux.File("log");
}

// The first and last columns and rows of a captured pane that hold more
// than blanks, doubled: (left + right, top + bottom), the centre times two.
std::pair<int, int> InkedCentre(const std::string& screen) {
    int left = 1 << 20, right = -1, top = -1, bottom = -1, row = 0;
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line); ++row) {
        std::u32string cells;
        for (size_t at = 0; at < line.size();) {
            cells += static_cast<char32_t>(NextUtf8CodePoint(line, &at));
        }
        size_t first = cells.find_first_not_of(U' ');
        if (first == std::u32string::npos) {
            continue;
        }
        left = std::min(left, static_cast<int>(first));
        right = std::max(right, static_cast<int>(cells.find_last_not_of(U' ')));
        top = top < 0 ? row : top;
        bottom = row;
    }
    return {left + right, top + bottom};
}

// At 160x50 a text screen and a picture stand on one centre, so nothing
// jumps between them.
TEST(TerminalProcess, TextScreenAndPictureShareOneCentre) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    }
    std::pair<int, int> centres[2];
    const char* screens[2] = {"text", "picture"};
    for (int i = 0; i < 2; ++i) {
        Tmux tmux(160, 50,
                  Demo(std::string("--display terminal --pictures blocks --keys 1 --log log "
                                   "--screen ") +
                       screens[i]));
        ASSERT_TRUE(WaitFor(10, [&] { return tmux.LogHas("shown terminal 160 50"); }))
            << tmux.File("log");
        // The screen is whole once two captures in a row agree: the first
        // glyphs can be there while the rest is still on its way.
        std::string screen;
        ASSERT_TRUE(WaitFor(5, [&] {
            std::string now = tmux.Capture();
            bool whole =
                now == screen && now.find(i == 0 ? "Host demo" : "\u2580") != std::string::npos;
            screen = now;
            return whole;
        })) << screen;
        centres[i] = InkedCentre(screen);
        tmux.Run("send-keys -t s q");
        EXPECT_TRUE(WaitFor(10, [&] { return tmux.LogHas("done"); }));
    }
    EXPECT_LE(std::abs(centres[0].first - centres[1].first), 1)
        << centres[0].first << " " << centres[1].first;
    EXPECT_LE(std::abs(centres[0].second - centres[1].second), 1)
        << centres[0].second << " " << centres[1].second;
    EXPECT_EQ(centres[0].first, 159);  // columns 40 to 119
}

TEST(TerminalProcess, PictureAsHalfBlocksFillsAFourToThreeBox) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    }
    Tmux tmux(80, 25, Demo("--display terminal --screen picture --keys 1 --log log"));
    ASSERT_TRUE(WaitFor(10, [&] { return tmux.LogHas("shown"); }));
    // 66 columns by 25 rows of two half-cells: 66 : 50 is 4 : 3.
    std::string row = std::string(7, ' ');
    for (int i = 0; i < 66; ++i) {
        row += "▀";
    }
    std::string expected;
    for (int i = 0; i < 25; ++i) {
        expected += row + "\n";
    }
    // Each cell is drawn as the upper or the lower half block, or a blank
    // when both halves are alike: seen as cells of the box, all the same.
    auto box = [&] {
        std::string capture = tmux.Capture(), out;
        int column = 0;
        for (size_t i = 0; i < capture.size();) {
            if (capture[i] == '\n') {
                // The capture drops blanks at the end of a row.
                for (; column < 73; ++column) {
                    out += column < 7 ? " " : "▀";
                }
                out += "\n";
                column = 0;
                ++i;
            } else if (capture.compare(i, 3, "▄") == 0 || capture.compare(i, 3, "▀") == 0 ||
                       (capture[i] == ' ' && column >= 7 && column < 73)) {
                out += "▀";
                i += capture[i] == ' ' ? 1 : 3;
                ++column;
            } else {
                out += capture[i++];
                ++column;
            }
        }
        return out;
    };
    EXPECT_TRUE(WaitFor(5, [&] { return box() == expected; })) << tmux.Capture();
    tmux.Run("send-keys -t s q");
    EXPECT_TRUE(WaitFor(10, [&] { return tmux.LogHas("done"); }));
}

// Reads an 8-bit RGB PNG.
bool ReadPng(const fs::path& path, int* width, int* height, std::vector<uint8_t>* rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return ok;
}

int RunWindowDemo(const fs::path& dir, const std::string& args) {
    std::string command = "cd '" + dir.string() +
                          "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + "timeout 20 " +
                          Demo(args) + " >out 2>&1";
    return std::system(command.c_str());
}

TEST(WindowProcess, ScreenshotOfAPictureHoldsExactlyItsColours) {
    TempFolder dir("host-test");
    ASSERT_EQ(RunWindowDemo(dir.path, "--display window --screen picture --prtscr --log log"), 0)
        << ReadFile(dir.path / "out");
    ASSERT_NE(ReadFile(dir.path / "log").find("shown window"), std::string::npos);
    fs::path shot;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        if (entry.path().filename().string().rfind("screenshot-", 0) == 0) {
            shot = entry.path();
        }
    }
    ASSERT_FALSE(shot.empty()) << ReadFile(dir.path / "out");
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(shot, &width, &height, &rgb));
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint8_t entry[3];
            DemoPaletteEntry(DemoPixel(x, y), entry);
            for (int c = 0; c < 3; ++c) {
                int want = (entry[c] << 2) | (entry[c] >> 4);
                if (rgb[(y * 320 + x) * 3 + c] != want && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " component " << c << ": "
                                  << int(rgb[(y * 320 + x) * 3 + c]) << " instead of " << want;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(WindowProcess, TextScreenshotHasNineDotCellsInTextColours) {
    TempFolder dir("host-test");
    ASSERT_EQ(RunWindowDemo(dir.path, "--display window --screen text --save text.png"), 0)
        << ReadFile(dir.path / "out");
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(dir.path / "text.png", &width, &height, &rgb));
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 400);
    // Every pixel is one of the screen's colours: white, yellow, blue, red.
    const uint32_t allowed[] = {0xFFFFFF, 0xFFFF55, 0x0000AA, 0xAA0000};
    int other = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        uint32_t p = rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
        other += std::find(std::begin(allowed), std::end(allowed), p) == std::end(allowed);
    }
    EXPECT_EQ(other, 0);
    // The double line of the top row runs through the ninth column of its
    // cells (0xCD is a line-drawing character).
    auto at = [&](int x, int y) {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    };
    int lineRows = 0;
    for (int y = 0; y < 16; ++y) {
        lineRows += at(9 * 5 + 7, y) == 0xFFFFFF && at(9 * 5 + 8, y) == 0xFFFFFF;
    }
    EXPECT_EQ(lineRows, 2);
}

// Key and text events become DOS keys; in a window that asked for the
// mouse, clicks and wheel turns become mouse key texts (0, 254, event,
// column, row), releases and other buttons none.
TEST(WindowProcess, KeyTextAndMouseEventsBecomeDosKeys) {
    struct Case {
        const char* arguments;
        const char* keys;
    } cases[] = {
        {"--push-keys --keys 9",
         "key 97\nkey 0,45\nkey 3\nkey 98\nkey 132\nkey 0,115\nkey 0,59\nkey 13\nkey 64\n"},
        {"--push-mouse --keys 5",
         "key 0,254,1,2,1\nkey 0,254,2,0,0\nkey 0,254,3,0,0\nkey 0,254,3,0,0\n"
         "key 0,254,1,79,24\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        TempFolder dir("host-test");
        ASSERT_EQ(RunWindowDemo(dir.path, std::string("--display window --log log ") + c.arguments),
                  0)
            << ReadFile(dir.path / "out");
        EXPECT_EQ(ReadFile(dir.path / "log"),
                  std::string("shown window 0 0\n") + c.keys + "done\n");
    }
}

TEST(WindowProcess, ClosingTheWindowCallsTheQuitHandlerAndEndsCleanly) {
    TempFolder dir("host-test");
    EXPECT_EQ(RunWindowDemo(dir.path, "--display window --push-close --keys 1 --log log"), 0)
        << ReadFile(dir.path / "out");
    EXPECT_EQ(ReadFile(dir.path / "log"), "shown window 0 0\nquit\n");
}

TEST(WindowProcess, AudioPullsPowerOfTwoBuffersOrSaysOnceThatThereIsNone) {
    TempFolder dir("host-test");
    std::string command = "cd '" + dir.path.string() +
                          "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 20 " +
                          Demo("--display window --screen blank --audio --log log") + " >out 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.path / "out");
    std::string log = ReadFile(dir.path / "log");
    int rate = 0, calls = 0, frames = 0;
    size_t at = log.find("audio ");
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "audio %d calls %d frames %d", &rate, &calls, &frames),
              3)
        << log;
    EXPECT_GT(rate, 0);
    EXPECT_GT(calls, 0);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(frames & (frames - 1), 0) << frames;

    TempFolder none("host-test");
    command = "cd '" + none.path.string() +
              "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=no-such-driver timeout 20 " +
              Demo("--display window --screen blank --audio --log log") + " >out 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(ReadFile(none.path / "log").find("audio none 0 0"), std::string::npos);
    std::string out = ReadFile(none.path / "out");
    size_t first = out.find("host: no sound");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("host: no sound", first + 1), std::string::npos) << out;
}

TEST(WindowProcess, WithoutConsoleFontsTextIsStillDrawnAndThatIsSaidOnce) {
    TempFolder dir("host-test");
    fs::create_directory(dir.path / "fonts");
    std::string command = "cd '" + dir.path.string() +
                          "' && TAVX_CONSOLE_FONTS=fonts SDL_VIDEODRIVER=offscreen timeout 20 " +
                          Demo("--display window --screen text --save text.png") + " >out 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.path / "out");
    std::string out = ReadFile(dir.path / "out");
    size_t first = out.find("no console font found");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("no console font found", first + 1), std::string::npos) << out;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(dir.path / "text.png", &width, &height, &rgb));
    EXPECT_EQ(width, 720);
}

TEST(WindowProcess, CtrlZInTheStartingTerminalStopsTheProgram) {
    TempFolder dir("host-test");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);  // a job of its own, as a shell starts it
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string log = (dir.path / "log").string();
        execl(DEMO, DEMO, "--display", "window", "--wait-ms", "20000", "--log", log.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_TRUE(
        WaitFor(10, [&] { return ReadFile(dir.path / "log").find("shown") != std::string::npos; }));
    kill(pid, SIGTSTP);
    EXPECT_TRUE(WaitFor(3, [&] { return ProcessState(pid) == 'T'; })) << ProcessState(pid);
    kill(pid, SIGCONT);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

TEST(WindowProcess, WindowWithoutDisplayIsAClearError) {
    TempFolder dir("host-test");
    std::string command = "cd '" + dir.path.string() +
                          "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                          "timeout 20 " + Demo("--display auto") + " </dev/null >out 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(dir.path / "out").find("no display"), std::string::npos)
        << ReadFile(dir.path / "out");
}

// Asked for a window with no display and no driver named, SDL falls back to
// a headless driver; the program must say so instead of waiting for keys
// that can never come.
TEST(WindowProcess, WindowAskedForWithoutDisplayIsAClearError) {
    TempFolder dir("host-test");
    std::string command = "cd '" + dir.path.string() +
                          "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                          "timeout 20 " + Demo("--display window") + " </dev/null >out 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1) << ReadFile(dir.path / "out");
    EXPECT_NE(ReadFile(dir.path / "out").find("no display"), std::string::npos)
        << ReadFile(dir.path / "out");
}

}  // namespace
