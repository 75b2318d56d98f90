// Programs on a private Xvfb display, for the tests that need a real X
// server: children ended with the test, and the server's display name.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

inline pid_t Spawn(const std::vector<std::string>& args, const std::string& display, int outFd) {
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

// Starts Xvfb with a screen of `screen` ("1024x640x24"); its display
// (":N"), or "" when it did not start within 20 s.
inline std::string StartXvfb(const std::filesystem::path& folder, const char* screen, Child* xvfb) {
    std::string displayFile = (folder / "display").string();
    FILE* displayOut = std::fopen(displayFile.c_str(), "w");
    if (displayOut == nullptr) {
        return "";
    }
    xvfb->pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, "",
                      fileno(displayOut));
    std::fclose(displayOut);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        std::string number = ReadWholeFile(displayFile);
        if (!number.empty() && number.back() == '\n') {
            return ":" + number.substr(0, number.size() - 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}
