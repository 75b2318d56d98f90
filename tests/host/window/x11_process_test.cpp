// host_demo's window on a private Xvfb display, as a desktop without a
// window manager (and with one, where openbox is installed) gives it:
// Alt+Enter covers the whole display and comes back, and the X server's
// going away ends the program as a hang-up does.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/host/xvfb.h"
#include "tests/support/test_support.h"

namespace {

// Runs host_demo as a separate process against a private X server and judges it from outside: by
// the window size xdotool reports, the lines in its log file and the status it ends with. Nothing
// signals the tests when a step is done, so each start, key press and shutdown is followed by
// polling with a time limit. Display names and process ids tie the steps together: the server must
// be up before a window manager or the demo is spawned on it, and the demo's window must be found
// before keys can be sent to it.
bool WaitFor(double seconds, const std::function<bool()>& condition) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so it runs at least once, and a slow one can
    // overrun the limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string X(const std::string& display, const std::string& command) {
    return CaptureCommand("DISPLAY=" + display + " " + command + " 2>/dev/null");
}

// "WIDTHxHEIGHT" of the demo's window as the X server has it.
std::string WindowSize(const std::string& display, const std::string& window) {
    std::string out = X(display, "xdotool getwindowgeometry " + window);
    // The searched text is 10 characters long, so the size starts at `at + 10`. For "  Geometry:
    // 640x480\n", `at` is 2 and the newline is at 19, giving 19 - 2 - 10 = 7 characters,
    // "640x480".
    size_t at = out.find("Geometry: ");
    return at == std::string::npos ? "" : out.substr(at + 10, out.find('\n', at) - at - 10);
}

struct Demo {
    Child process;
    std::string log, window;
    Demo(const std::string& display, const std::filesystem::path& folder) {
        log = (folder / "log").string();
        process.pid = Spawn({HOST_DEMO_PATH, "--display", "window", "--screen", "picture",
                             "--wait-ms", "20000", "--log", log},
                            display, -1);
        // The result of the wait is not kept, so callers must check that `window` is not empty
        // before using it.
        WaitFor(10, [&] {
            window = X(display, "xdotool search --name 'host demo'");
            // Keeps the first id when several windows match; with no newline, `find` gives npos
            // and the whole text stays.
            window = window.substr(0, window.find('\n'));
            return !window.empty() && ReadWholeFile(log).find("shown window") != std::string::npos;
        });
    }
};

bool HaveTools() {
    return HaveCommand("Xvfb") && HaveCommand("xdotool");
}

TEST(WindowX11, AltEnterCoversTheWholeDisplayWithOrWithoutAWindowManager) {
    if (!HaveTools()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    // The plain desktop comes first because the skip below leaves the whole test, not just one
    // pass.
    for (bool manager : {false, true}) {
        if (manager && !HaveCommand("openbox")) {
            GTEST_SKIP() << "openbox is not installed: the case with a window manager is left out";
        }
        SCOPED_TRACE(manager ? "openbox" : "no window manager");
        TempFolder folder("window-x11");
        // Locals are destroyed in reverse order, so the demo ends first, then openbox, then the
        // server, and the folder goes last.
        Child xvfb, openbox;
        std::string display = StartXvfb(folder.path, "1280x1024x24", &xvfb);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        if (manager) {
            openbox.pid = Spawn({"openbox"}, display, -1);
            ASSERT_TRUE(WaitFor(10, [&] {
                return X(display, "xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                           std::string::npos ||
                       !HaveCommand("xprop");
            }));
            // Without xprop the wait above succeeds at once, and this pause is all the time
            // openbox gets.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        Demo demo(display, folder.path);
        ASSERT_FALSE(demo.window.empty()) << ReadWholeFile(demo.log);
        std::string windowed = WindowSize(display, demo.window);
        ASSERT_FALSE(windowed.empty());
        X(display, "xdotool key --window " + demo.window + " alt+Return");
        EXPECT_TRUE(WaitFor(5, [&] { return WindowSize(display, demo.window) == "1280x1024"; }))
            << WindowSize(display, demo.window);
        X(display, "xdotool key --window " + demo.window + " alt+Return");
        EXPECT_TRUE(WaitFor(5, [&] { return WindowSize(display, demo.window) == windowed; }))
            << WindowSize(display, demo.window) << " not " << windowed;
    }
}

TEST(WindowX11, LosingTheDisplayEndsTheProgramAsAHangUp) {
    if (!HaveTools()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    TempFolder folder("window-x11");
    Child xvfb;
    std::string display = StartXvfb(folder.path, "1024x768x24", &xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    std::string errPath = (folder.path / "err").string();
    std::string log = (folder.path / "log").string();
    // The `exec` below puts the program in the shell's place under the same pid, so the status
    // collected later is the program's own; a shell left in between could turn a death by signal
    // into an ordinary exit code.
    Child demo;
    // SDL's libraries keep allocations to the end, which a sanitizer
    // build's leak checker would report with a status of its own.
    demo.pid =
        Spawn({"sh", "-c",
               std::string("ASAN_OPTIONS=detect_leaks=0 exec '") + HOST_DEMO_PATH +
                   "' --display window --wait-ms 20000 --log '" + log + "' 2>'" + errPath + "'"},
              display, -1);
    ASSERT_TRUE(WaitFor(10, [&] {
        return ReadWholeFile(log).find("shown window") != std::string::npos;
    })) << ReadWholeFile(log);
    kill(xvfb.pid, SIGTERM);
    waitpid(xvfb.pid, nullptr, 0);
    // Already reaped, so the destructor must not signal or wait for this pid again.
    xvfb.pid = -1;
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the program runs and its pid once, when it also fills
    // `status`; WaitFor stops at that first success.
    ASSERT_TRUE(WaitFor(10, [&] { return waitpid(demo.pid, &status, WNOHANG) == demo.pid; }));
    demo.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
    EXPECT_NE(ReadWholeFile(log).find("quit\n"), std::string::npos) << ReadWholeFile(log);
    EXPECT_EQ(ReadWholeFile(errPath), "");
}

}  // namespace
