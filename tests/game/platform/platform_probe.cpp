// A tiny program on the real platform for the process tests: starts it with
// the given options, prints what it found, then does what its first argument
// asks: "end" (EndProgram 0), "fatal" (reads a missing file), "wait" (waits
// for a key, to be ended by a signal), "run" (runs "sh -c 'pwd'" in /),
// "sound" (starts a block of 20 000 bytes at 11 111 per second, pauses for
// half a second and ends while it plays).
#include <cstdio>
#include <cstring>
#include <utility>

#include "game/platform/platform.h"

using namespace tavarix;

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
    if (std::strcmp(action, "sound") == 0) {
        const uint32_t address = 0x30000;
        for (uint32_t i = 0; i < 20000; i++)
            Memory()[address + i] = uint8_t(i % 200 + 20);
        const int count = 19999;
        for (auto [port, value] : {std::pair<int, int>{0x0A, 5},
                                   {0x0C, 0},
                                   {0x0B, 0x49},
                                   {0x02, 0},
                                   {0x02, 0},
                                   {0x83, 3},
                                   {0x03, count & 0xFF},
                                   {0x03, count >> 8},
                                   {0x0A, 1},
                                   {0x22C, 0xD1},
                                   {0x22C, 0x40},
                                   {0x22C, 166},
                                   {0x22C, 0x14},
                                   {0x22C, count & 0xFF},
                                   {0x22C, count >> 8}})
            PortOut(uint16_t(port), uint8_t(value));
        Pause(500);
    }
    EndProgram(0);
}
