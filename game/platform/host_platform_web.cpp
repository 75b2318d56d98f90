// The platform in a browser page (the emscripten build): the emulated PC
// shown by host/web's presenter.
//
// Options come from the page's address (index.html turns ?audio=none into
// --audio none, ?clock=SECONDS into TAVARIX_CLOCK): --audio auto|none. The data folder is /data in
// the page's memory file system, where the page's data package puts the archives, the help and the
// glyphs; the run folder is /run there, gone with the page. A page has no processes and no signals:
// the help runs the reader in the same page (RunProgram); the end tells the page, which shows the
// last screen.
#include <emscripten.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "game/platform/host_hooks.h"
#include "game/platform/language.h"
#include "game/platform/machine.h"
#include "host/host.h"
#include "host/options.h"
#include "host/web/web_host.h"

namespace tavarix {

using namespace host;

namespace {

const char* const BLASTER_SETTINGS = "A220 I5 D1 H5 P330 T6";
const char* const DATA_FOLDER = "/data";
const char* const RUN_FOLDER = "/run";
const double MAX_PLAY_OUT_SECONDS = 4.0;
const int PLAY_OUT_SLICE_MS = 10;

enum OptionId { OPTION_AUDIO };

const std::vector<OptionRule> OPTION_RULES = {
    {OPTION_AUDIO, "audio", 0, "WHERE", "auto|none", "auto (the page's sound) or none"},
};

// clang-format off
EM_JS(void, WebGameEnded, (int status, const char* message), {
    Module.web.ended(status, UTF8ToString(message));
});
// clang-format on

// The only program the game runs is the reader, for its help: in the page
// it runs in this program, in the working folder asked for.
bool Run(const std::vector<std::string>& argv, const std::string& workingFolder) {
    if (argv.empty() || argv[0] != "quilview") return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr || chdir(workingFolder.c_str()) != 0) return false;
    RunPageReader(int(argv.size()), args.data());
    if (chdir(here) != 0) std::perror("tavarix: cannot go back to the working folder");
    ForgetPresented();
    return true;
}

std::vector<std::string> Arguments() {
    return {"--display", "window"};
}

void NoLock() {}

// The farewell, whose Enter may come before it is over, plays to its end
// first (at most MAX_PLAY_OUT_SECONDS), as the card played on after the
// program; a key cuts it.
void PlayOutSound() {
    double deadline = SteadySeconds() + std::min(CardSecondsLeft(), MAX_PLAY_OUT_SECONDS);
    std::string key;
    while (CardSecondsLeft() > 0 && SteadySeconds() < deadline) {
        if (ReadHostKey(PLAY_OUT_SLICE_MS, &key)) break;
    }
}

[[noreturn]] void End(int status, const std::string& message) {
    if (status == 0) PlayOutSound();
    CloseHostAudio();
    CatchUpCard();
    std::error_code ignored;
    std::filesystem::remove_all(RUN_FOLDER, ignored);
    if (!message.empty()) std::fputs(message.c_str(), stderr);
    WebGameEnded(status, message.c_str());
    emscripten_force_exit(status);
    std::abort();
}

// The card plays at the page sound's pace once it is open.
void PullCard(float* out, int frames, int deviceRate, void*) {
    RenderCard(out, frames, deviceRate);
}

bool ParseOptions(int argc, char** argv, bool* sound, int* exitStatus) {
    CommandLine line;
    bool parsed = ParseCommandLine(argc, argv, OPTION_RULES, &line);
    std::string mistake = line.error;
    for (const OptionUse& use : line.options) {
        if (use.id == OPTION_AUDIO) *sound = use.value != "none";
    }
    if (parsed && !line.operands.empty())
        mistake = "unexpected argument '" + line.operands[0] + "'";
    if (!mistake.empty()) {
        std::fputs(UsageMessage("tavarix", mistake).c_str(), stderr);
        *exitStatus = EXIT_USAGE;
        return false;
    }
    return true;
}

}  // namespace

bool StartPlatform(int argc, char** argv, int* exitStatus) {
    *exitStatus = 1;
    bool sound = true;
    if (!ParseOptions(argc, argv, &sound, exitStatus)) return false;
    if (!ReadClockSetting(exitStatus)) return false;
    setenv("BLASTER", BLASTER_SETTINGS, 1);
    hooks = {
        .present = PresentCurrentFrame,
        .readKey = ReadHostKeyHook,
        .sleepSeconds = SleepKeepingKeys,
        .monotonicSeconds = SteadySeconds,
        .timeOfDaySeconds = HookTimeOfDay,
        .environment = RealEnvironment,
        .runProgram = Run,
        .displayArguments = Arguments,
        .end = End,
        .lockAudio = NoLock,
        .unlockAudio = NoLock,
        .portAccess = nullptr,
    };
    SetCardClockDriven(true);
    ResetMachine();
    dataFolder = DATA_FOLDER;
    runFolder = RUN_FOLDER;
    if (mkdir(RUN_FOLDER, 0700) != 0 && errno != EEXIST) {
        std::perror("tavarix: cannot make the run folder");
        return false;
    }
    HostOptions host;
    host.title = "Tavarix";
    std::string error;
    if (!OpenHost(host, &error)) {
        std::fprintf(stderr, "tavarix: %s\n", error.c_str());
        return false;
    }
    SetPictureFont(HostFontGlyphs(8));
    // The page passes the browser's language list as LANGUAGE and ?lang= as
    // TAVARIX_LANGUAGE; the choice is the one the Linux game makes.
    LanguageSettings languages;
    languages.tavarixLanguage = std::getenv("TAVARIX_LANGUAGE");
    languages.language = std::getenv("LANGUAGE");
    Language language = LANGUAGE_FI;
    if (languages.tavarixLanguage != nullptr &&
        !ParseLanguage(languages.tavarixLanguage, &language))
        languages.tavarixLanguage = nullptr;
    if (!SetLanguage(ChooseLanguage(languages), DATA_FOLDER, &error))
        std::fprintf(stderr, "tavarix: %s\n", error.c_str());
    int deviceRate = 0;
    if (sound && OpenHostAudio(PullCard, nullptr, &deviceRate)) SetCardClockDriven(false);
    return true;
}

}  // namespace tavarix
