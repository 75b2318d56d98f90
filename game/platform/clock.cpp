// Time of day and random numbers.
//
// The PC's clock ticks 18.2 times a second; the time of day is counted in
// whole ticks since midnight, and TimerSeconds gives that count in seconds.
// The generator is PCG32 (64-bit state, XSH-RR output); RND takes its top 24
// bits, so every draw is a single-precision value in [0, 1). Before any
// reseed it runs from a fixed seed, as BASIC does. A reseed seeds it from the
// tick count, except within the tick of the previous reseed, where the
// generator simply runs on (so two reseeds in one tick do not replay the
// same draws).
#include <cmath>

#include "game/platform/machine.h"

namespace tavarix {

namespace {

const double TICKS_PER_SECOND = 18.2;
const uint64_t PCG_MULTIPLIER = 6364136223846793005ULL;
const uint64_t PCG_INCREMENT = 1442695040888963407ULL;
const uint64_t FIXED_SEED = 0x853C49E6748FEA9BULL;

uint64_t state = 0;
bool reseeded = false;
int32_t lastReseedTick = 0;

uint32_t NextRandom() {
    uint64_t old = state;
    state = old * PCG_MULTIPLIER + PCG_INCREMENT;
    uint32_t xorShifted = uint32_t(((old >> 18) ^ old) >> 27);
    uint32_t rotation = uint32_t(old >> 59);
    return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
}

void Seed(uint64_t seed) {
    state = 0;
    NextRandom();
    state += seed;
    NextRandom();
}

}  // namespace

void ResetClock() {
    Seed(FIXED_SEED);
    reseeded = false;
    lastReseedTick = 0;
}

int32_t ClockTicks() {
    double seconds = hooks.timeOfDaySeconds();
    return int32_t(std::floor(seconds * TICKS_PER_SECOND + 1e-9));
}

double TimerSeconds() {
    return ClockTicks() / TICKS_PER_SECOND;
}

void Randomize() {
    int32_t tick = ClockTicks();
    if (reseeded && tick == lastReseedTick) return;
    reseeded = true;
    lastReseedTick = tick;
    Seed(uint64_t(tick));
}

double Rnd() {
    return (NextRandom() >> 8) / 16777216.0;
}

double Int(double x) {
    return std::floor(x);
}

int Dice(int sides) {
    return int(Int(Rnd() * sides)) + 1;
}

}  // namespace tavarix
