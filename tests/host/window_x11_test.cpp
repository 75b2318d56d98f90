// host_demo's window on a private Xvfb display, read back from screenshots:
// Alt+Enter makes the picture cover the whole display, with no window
// manager and with one, and gives the window back its size; a window
// manager going away leaves the program running; the display going away
// ends it as a hang-up does. Never an X error on standard error. Skips
// without Xvfb, xdotool, xwininfo, ImageMagick or the window manager used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/render.h"
#include "tests/host/demo_screens.h"
#include "tests/support/test_support.h"

namespace {

const int SCREEN_WIDTH = 1024, SCREEN_HEIGHT = 768;

bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

struct Child {
    pid_t pid = -1;
    int status = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    bool Ended() {
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) pid = -1;
        return pid <= 0;
    }
};

// Runs args with DISPLAY set (when given) and standard error in errPath
// (when given, and standard output too when quiet); descriptor 3 goes to
// fd3Path (Xvfb's -displayfd).
void Spawn(Child* child, const std::vector<std::string>& args, const std::string& display,
           const std::string& errPath = "", const std::string& fd3Path = "", bool quiet = false) {
    child->pid = fork();
    if (child->pid != 0) return;
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    // SDL's X11 video keeps D-Bus memory that only SDL_Quit frees; the
    // sanitizer build's leak check would report it at every exit here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "");
    setenv("ASAN_OPTIONS", (options + "detect_leaks=0").c_str(), 1);
    if (!errPath.empty()) {
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 2) < 0 || (quiet && dup2(fd, 1) < 0)) _exit(126);
    }
    if (!fd3Path.empty()) {
        int fd = open(fd3Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 3) < 0) _exit(126);
    }
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

struct Rgb {
    int r = -1, g = -1, b = -1;
};

// The screen's pixels, from a screenshot of the root window.
struct Screen {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    Rgb At(int x, int y) const {
        if (x >= width || y >= height || rgb.empty()) return {};
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

bool Near(Rgb a, Rgb b) {
    const int SLACK = 12;  // the smooth scaling's rounding
    return std::abs(a.r - b.r) <= SLACK && std::abs(a.g - b.g) <= SLACK &&
           std::abs(a.b - b.b) <= SLACK;
}

std::string Text(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The demo picture's colour at picture pixel (x, y).
Rgb PictureColour(int x, int y) {
    uint8_t rgb[3];
    DemoPaletteEntry(DemoPixel(x, y), rgb);
    return {host::Expand6(rgb[0]), host::Expand6(rgb[1]), host::Expand6(rgb[2])};
}

class WindowX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "import"}) {
            if (!HaveCommand(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        std::string number = (folder.path / "display").string();
        Spawn(&xvfb,
              {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
               std::to_string(SCREEN_WIDTH) + "x" + std::to_string(SCREEN_HEIGHT) + "x24"},
              "", "/dev/null", number);
        ASSERT_TRUE(WaitFor([&] {
            std::string text = ReadWholeFile(number);
            return !text.empty() && text.back() == '\n';
        })) << "Xvfb did not start";
        display = ":" + ReadWholeFile(number);
        display.pop_back();
    }

    std::string X(const std::string& command) {
        return CaptureCommand("DISPLAY=" + display + " " + command + " 2>/dev/null");
    }
    std::string Log() { return ReadWholeFile(folder.path / "log"); }
    std::string Errors() { return ReadWholeFile(folder.path / "err"); }

    // host_demo showing the picture, and its window's id once it is up.
    void StartDemo(bool fullScreen = false) {
        std::filesystem::remove(folder.path / "log");
        std::filesystem::remove(folder.path / "err");
        std::vector<std::string> args = {
            HOST_DEMO_PATH, "--display", "window",
            "--screen",     "picture",   "--wait-ms",
            "60000",        "--log",     (folder.path / "log").string()};
        if (fullScreen) args.push_back("--fullscreen");
        Spawn(&demo, args, display, (folder.path / "err").string());
        ASSERT_TRUE(WaitFor([&] { return Log().find("shown window") != std::string::npos; }))
            << Errors();
        window = X("xdotool search --name '^host demo$'");
        ASSERT_FALSE(window.empty());
        window = window.substr(0, window.find('\n'));
    }

    // A window manager, up once it made windows of its own on the root;
    // Framed tells when it took the demo's window.
    void StartManager(const char* name) {
        Spawn(&manager, {name}, display, (folder.path / "manager").string(), "", true);
        ASSERT_TRUE(WaitFor([&] {
            std::string tree = X("xwininfo -root -children");
            return tree.find("children") != std::string::npos &&
                   tree.find(" 0 children") == std::string::npos;
        })) << name
            << " did not start";
    }

    // Whether the window manager has framed the demo's window.
    bool Framed() {
        std::string tree = X("xwininfo -tree -id " + window);
        size_t at = tree.find("Parent window id:");
        if (at == std::string::npos) return false;
        std::string parent = tree.substr(at, tree.find('\n', at) - at);
        return parent.find("(the root window)") == std::string::npos;
    }

    void Press(const char* keys) {
        X("xdotool mousemove --window " + window + " 20 20 windowfocus " + window + " key " + keys);
    }

    Screen Shot() {
        Screen screen;
        std::string path = (folder.path / "shot.png").string();
        X("import -window root '" + path + "'");
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return screen;
        image.format = PNG_FORMAT_RGB;
        screen.rgb.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, screen.rgb.data(), 0, nullptr)) {
            screen.rgb.clear();
            return screen;
        }
        screen.width = static_cast<int>(image.width);
        screen.height = static_cast<int>(image.height);
        return screen;
    }

    // True when the screen's four corners show the picture's four corners:
    // the 4:3 picture covers the whole 4:3 display, nothing cut off.
    bool PictureFillsScreen(std::string* seen) {
        Screen screen = Shot();
        const int W = SCREEN_WIDTH - 1, H = SCREEN_HEIGHT - 1;
        const int X1 = host::PICTURE_WIDTH - 1, Y1 = host::PICTURE_HEIGHT - 1;
        struct Corner {
            int sx, sy, px, py;
        } corners[] = {{0, 0, 0, 0}, {W, 0, X1, 0}, {0, H, 0, Y1}, {W, H, X1, Y1}};
        bool all = true;
        seen->clear();
        for (const Corner& c : corners) {
            Rgb got = screen.At(c.sx, c.sy), want = PictureColour(c.px, c.py);
            all = all && Near(got, want);
            *seen += Text(got) + " for " + Text(want) + " ";
        }
        return all;
    }

    void ExpectNoXErrors() {
        std::string errors = Errors();
        for (const char* text : {"X Error", "BadWindow", "X connection", "XIO"}) {
            EXPECT_EQ(errors.find(text), std::string::npos) << errors;
        }
    }

    TempFolder folder{"window-x11"};
    Child xvfb, manager, demo;
    std::string display, window;
};

// Alt+Enter and back, for each kind of desktop, and --fullscreen then
// Alt+Enter: full screen covers the display exactly; leaving it gives
// back the window's place and size.
TEST_F(WindowX11, FullScreenFillsTheDisplayAndLeavingGivesTheWindowBack) {
    struct Case {
        const char* manager;  // "" for none
        bool startFull;
    } cases[] = {{"", false}, {"openbox", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(*c.manager ? c.manager : "no window manager") +
                     (c.startFull ? ", --fullscreen" : ""));
        if (*c.manager && !HaveCommand(c.manager)) {
            std::printf("skipped with %s: it is not installed\n", c.manager);
            continue;
        }
        if (*c.manager) {
            ASSERT_NO_FATAL_FAILURE(StartManager(c.manager));
        }
        ASSERT_NO_FATAL_FAILURE(StartDemo(c.startFull));
        if (*c.manager) {
            ASSERT_TRUE(WaitFor([&] { return Framed(); }));
        }
        std::string before = X("xdotool getwindowgeometry " + window);
        std::string seen;
        if (!c.startFull) Press("alt+Return");
        EXPECT_TRUE(WaitFor([&] { return PictureFillsScreen(&seen); }, 10)) << seen;
        Press("alt+Return");
        // A window smaller than the display leaves its corner black.
        EXPECT_TRUE(WaitFor(
            [&] {
                std::string now = X("xdotool getwindowgeometry " + window);
                return Shot().At(0, 0).r == 0 && (c.startFull || now == before);
            },
            10))
            << before << X("xdotool getwindowgeometry " + window);
        ExpectNoXErrors();
        kill(demo.pid, SIGTERM);
        ASSERT_TRUE(WaitFor([&] { return demo.Ended(); }));
        if (*c.manager) {
            kill(manager.pid, SIGTERM);
            ASSERT_TRUE(WaitFor([&] { return manager.Ended(); }));
        }
    }
}

// twm's frames go with it; SDL then asks after them (BadWindow, at the
// latest on the next Alt+Enter). The program goes on and still takes keys.
TEST_F(WindowX11, TheWindowManagerGoingAwayLeavesTheProgramRunning) {
    if (!HaveCommand("twm")) GTEST_SKIP() << "twm is not installed";
    ASSERT_NO_FATAL_FAILURE(StartManager("twm"));
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    ASSERT_TRUE(WaitFor([&] { return Framed(); }));
    // A key taken tells the program has seen its frame.
    Press("a");
    ASSERT_TRUE(WaitFor([&] { return Log().find("key 97\n") != std::string::npos; })) << Log();
    kill(manager.pid, SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return manager.Ended() && !Framed(); }));
    Press("alt+Return b");
    EXPECT_TRUE(WaitFor([&] { return Log().find("key 98\n") != std::string::npos; }))
        << Log() << Errors();
    EXPECT_FALSE(demo.Ended()) << Errors();
    ExpectNoXErrors();
}

// The display server ends: the quit path runs (the demo's handler logs
// "quit") and the status is a hang-up's.
TEST_F(WindowX11, TheDisplayGoingAwayEndsAsAHangUp) {
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    kill(xvfb.pid, SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return xvfb.Ended(); }));
    ASSERT_TRUE(WaitFor([&] { return demo.Ended(); })) << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(demo.status) && WTERMSIG(demo.status) == SIGHUP)
        << "status " << demo.status << ": " << Errors();
    EXPECT_NE(Log().find("quit\n"), std::string::npos) << Log();
    ExpectNoXErrors();
}

}  // namespace
