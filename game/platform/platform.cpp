// The operations that only pass on to the hooks of the running platform,
// and the hooks in force before any platform has started: no display, no
// keys, the wall clock.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/platform/machine.h"

namespace tavarix {

namespace {

void NoPresent() {}

// A poll with a time limit reports no key at once, without waiting the limit out, and leaves the
// string untouched. A negative timeout asks to wait until a key comes, which can never happen
// here, so it aborts instead of hanging.
bool NoKeys(int timeoutMs, std::string*) {
    if (timeoutMs < 0) {
        std::fputs("tavarix: waiting for a key with no platform started\n", stderr);
        std::abort();
    }
    return false;
}

// Splits the time into whole seconds and nanoseconds: 1.25 becomes tv_sec 1 and tv_nsec 250000000.
void SleepSeconds(double seconds) {
    if (seconds <= 0) return;
    timespec wait;
    wait.tv_sec = time_t(seconds);
    wait.tv_nsec = long((seconds - double(wait.tv_sec)) * 1e9);
    nanosleep(&wait, nullptr);
}

bool NoPrograms(const std::vector<std::string>&, const std::string&) {
    return false;
}

std::vector<std::string> NoDisplayArguments() {
    return {};
}

[[noreturn]] void PlainEnd(int status, const std::string& message) {
    if (!message.empty()) std::fputs(message.c_str(), stderr);
    std::exit(status);
}

void NoLock() {}

}  // namespace

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The clock's whole second gives the local hour, minute and second, and the part beyond it is
// added back: 01:02:03.5 gives 3723.5.
double LocalTimeOfDay() {
    auto now = std::chrono::system_clock::now();
    time_t whole = std::chrono::system_clock::to_time_t(now);
    tm local;
    localtime_r(&whole, &local);
    double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(whole)).count();
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction;
}

// An unset variable and an empty one both come back as "", since a std::string cannot be built
// from a null pointer.
std::string RealEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A null portAccess means that nobody listens, and PortOut and PortIn test for it. Hooks such as
// end, lockAudio and monotonicSeconds are called untested, so a table that replaces this one must
// fill them.
PlatformHooks hooks = {
    .present = NoPresent,
    .readKey = NoKeys,
    .sleepSeconds = SleepSeconds,
    .monotonicSeconds = SteadySeconds,
    .timeOfDaySeconds = LocalTimeOfDay,
    .environment = RealEnvironment,
    .runProgram = NoPrograms,
    .displayArguments = NoDisplayArguments,
    .end = PlainEnd,
    .lockAudio = NoLock,
    .unlockAudio = NoLock,
    .portAccess = nullptr,
};

// The hook may exit the process, as PlainEnd does, or throw, as TestEnd does, so an exception can
// pass through here.
void EndProgram(int status) {
    hooks.end(status, "");
    std::abort();  // not reached: the hook does not return
}

void FatalFileError(const char* error, const std::string& file) {
    hooks.end(1, std::string(error) + ": " + file + "\n");
    std::abort();  // not reached: the hook does not return
}

std::string GetEnvironment(const char* name) {
    return hooks.environment(name);
}

bool RunProgram(const std::vector<std::string>& argv, const std::string& workingFolder) {
    return hooks.runProgram(argv, workingFolder);
}

std::vector<std::string> DisplayArguments() {
    return hooks.displayArguments();
}

// Needs the hooks in place first, because ResetPorts resets the card, which reads
// hooks.monotonicSeconds for its starting time. It also puts the card's version back to the
// default.
void ResetMachine() {
    ResetMemory();
    ResetPorts();
    ResetKeyboard();
    ResetClock();
    RestoreDefaultPalette();
    retraceCount = 0;
    SetScreenMode(MODE_TEXT);
    ForgetPresented();
}

}  // namespace tavarix
