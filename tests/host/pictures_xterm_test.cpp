// host_demo in a real sixel terminal: xterm in VT340 mode on a private Xvfb
// display. The presenter must find sixel by itself (xterm's DA1 lists 4),
// and the screenshot must show the picture in pixels: along one screen row
// through the picture the colour changes every few pixels, as the demo
// picture's diagonal bands do at full resolution, where half-block cells
// would change it once a cell.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace {

struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

pid_t Spawn(const std::vector<std::string>& args, const std::string& display, int outFd) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!display.empty()) {
            setenv("DISPLAY", display.c_str(), 1);
        }
        if (outFd >= 0) {
            dup2(outFd, 3);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The distinct colours along screen row y from x0 to x1 of a screenshot.
size_t ColoursAlongRow(const std::string& path, int y, int x0, int x1) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return 0;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) ||
        y >= static_cast<int>(image.height) || x1 > static_cast<int>(image.width)) {
        return 0;
    }
    std::set<uint32_t> colours;
    for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * image.width + x) * 3];
        colours.insert(static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
    }
    return colours.size();
}

TEST(PicturesXterm, SixelIsFoundAndShowsThePictureInPixels) {
    for (const char* tool : {"Xvfb", "xterm", "import"}) {
        if (!HaveCommand(tool)) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    TempFolder folder("pictures-xterm");
    std::string displayFile = (folder.path / "display").string();
    std::string log = (folder.path / "log").string();
    std::string shot = (folder.path / "shot.png").string();

    FILE* displayOut = std::fopen(displayFile.c_str(), "w");
    ASSERT_NE(displayOut, nullptr);
    Child xvfb;
    xvfb.pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x640x24", "-nolisten", "tcp"},
                     "", fileno(displayOut));
    std::fclose(displayOut);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string display;
    while (display.empty() && std::chrono::steady_clock::now() < until) {
        std::string number = ReadWholeFile(displayFile);
        if (!number.empty() && number.back() == '\n') {
            display = ":" + number.substr(0, number.size() - 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    Child xterm;
    xterm.pid = Spawn(
        {"xterm",     "-ti",       "vt340",        "-xrm",      "XTerm*numColorRegisters: 256",
         "-geometry", "80x25+0+0", "-fa",          "Monospace", "-fs",
         "12",        "-e",        HOST_DEMO_PATH, "--display", "terminal",
         "--screen",  "picture",   "--wait-ms",    "20000",     "--log",
         log},
        display, -1);
    while (ReadWholeFile(log).find("pictures ") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(ReadWholeFile(log).find("pictures sixel\n"), std::string::npos) << ReadWholeFile(log);

    // The picture fills the window's height from the top and its middle
    // half of the width: a row a quarter down, across the middle.
    size_t colours = 0;
    while (colours < 40 && std::chrono::steady_clock::now() < until) {
        std::string command = "DISPLAY=" + display + " import -window root '" + shot + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        colours = ColoursAlongRow(shot, 120, 250, 550);
        if (colours < 40) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_GE(colours, 40u) << "the picture is not in pixels (a screenshot is in " << shot << ")";
}

}  // namespace
