// Games in pseudo-terminals of their own, for the process tests: a pump
// that reads all their terminals while it waits for each game's step.
#pragma once

#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

#include "tests/support/pty_session.h"

// Pumps the games' terminals (each game's `terminal`, a PtySession) until
// each game has passed `done` or the deadline.
template <typename Game, typename Done>
bool RunAll(std::vector<std::unique_ptr<Game>>& games, double seconds, Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        bool all = true;
        for (auto& g : games)
            if (!done(*g)) all = false;
        if (all) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::vector<PtySession*> open;
        for (auto& g : games)
            if (g->terminal.master >= 0) open.push_back(&g->terminal);
        if (open.empty()) {
            usleep(20000);
        } else {
            PumpSessions(open, 20);
        }
    }
}
