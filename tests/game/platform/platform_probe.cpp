// A tiny program on the real platform for the process tests: starts it with
// the given options, prints what it found, then does what its first argument
// asks: "end" (EndProgram 0), "fatal" (reads a missing file), "wait" (waits
// for a key, to be ended by a signal), "run" (runs "sh -c 'pwd'" in /).
#include <cstdio>
#include <cstring>

#include "game/platform/platform.h"

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    const char* action = argv[1];
    argv[1] = argv[0];
    int status = 0;
    if (!StartPlatform(argc - 1, argv + 1, &status)) return status;
    std::printf("run %s\ndata %s\nblaster %s\n", RunFolder().c_str(), DataFolder().c_str(),
                GetEnvironment("BLASTER").c_str());
    std::printf("timer %.4f\n", TimerSeconds());
    std::fflush(stdout);
    if (std::strcmp(action, "fatal") == 0) ReadFileBytes("MENU.KUV");
    if (std::strcmp(action, "wait") == 0) WaitKey();
    if (std::strcmp(action, "run") == 0) {
        bool ran = RunProgram({"sh", "-c", "pwd"}, "/");
        bool missing = RunProgram({"no-such-program-here"}, "/");
        std::printf("ran %d missing %d\n", ran, missing);
        std::fflush(stdout);
    }
    EndProgram(0);
}
