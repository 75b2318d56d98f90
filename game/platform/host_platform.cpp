// The real platform: the emulated PC shown by the host's presenter.
//
// Options (presentation only, host/options.h's rules): --display
// auto|window|terminal, --audio auto|none|wav:PATH, --pictures
// auto|kitty|sixel|blocks (else $TAVARIX_PICTURES), --fullscreen, --help,
// --version.
// The data folder is TAVARIX_DATA if set, else the executable's folder when
// it holds PICDATA.BIN (a build tree), else the installed data folder found
// from the executable's through TAVX_DATA_FROM_BINDIR, the relative path from
// the game's install folder to its data that the build compiles in
// (../share/tavarix; ../share/games/tavarix in Debian's games layout), so
// that DESTDIR and moved installs still find it. The run
// folder (run_folder.cpp) is under $XDG_RUNTIME_DIR, $TMPDIR or /tmp,
// removed on every way out: EndProgram, FatalFileError, a closed window or
// a termination signal (through the host's quit handler), a crash signal
// (the crash handler unlinks its files), a plain exit. The clean-up first
// blocks every signal from outside, so a second hang-up cannot cut it short.
// TAVARIX_CLOCK=SECONDS freezes the time of day at SECONDS since midnight.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game/platform/host_hooks.h"
#include "game/platform/language.h"
#include "game/platform/machine.h"
#include "game/platform/run_folder.h"
#include "host/host.h"
#include "host/options.h"

namespace tavarix {

using namespace host;

namespace {

const char* const BLASTER_SETTINGS = "A220 I5 D1 H5 P330 T6";
const char* const ARCHIVE_MARK = "PICDATA.BIN";
// The longest the end of the game waits for the sound still playing.
const double MAX_PLAY_OUT_SECONDS = 4.0;
const int PLAY_OUT_SLICE_MS = 10;
// The fewest terminal rows the game is shown in: 80x24 is the common
// terminal, and the 25th row then goes where the text is.
const int TERMINAL_ROWS = 24;

const char* const USAGE =
    "Usage: tavarix [--display auto|window|terminal] [--audio auto|none|wav:PATH]\n"
    "               [--pictures auto|kitty|sixel|blocks] [--fullscreen] [--help]\n"
    "               [--language fi|en] [--colors auto|16|256|truecolor] [--version]\n"
    "\n"
    "A business simulation: found supermarkets in six Finnish towns.\n"
    "\n";
const char* const USAGE_END =
    "\n"
    "TAVARIX_DATA=DIR reads the game's data from DIR; TAVARIX_CLOCK=SECONDS\n"
    "freezes the clock at SECONDS since midnight, which makes a game reproducible.\n"
    "TAVARIX_PICTURES=auto|kitty|sixel|blocks chooses as --pictures does, when the\n"
    "option is not given; TAVARIX_COLORS likewise for --colors. TAVARIX_LOG=FILE\n"
    "appends to FILE what a terminal was found to show, and why.\n"
    "The language: --language, else TAVARIX_LANGUAGE=fi|en, else the first of\n"
    "LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set, as gettext programs choose\n"
    "(LANGUAGE=de:en and LANG=en_GB.UTF-8 play in English); Finnish otherwise.\n";

enum OptionId {
    OPTION_DISPLAY,
    OPTION_AUDIO,
    OPTION_PICTURES,
    OPTION_FULLSCREEN,
    OPTION_LANGUAGE,
    OPTION_COLORS
};

const std::vector<OptionRule> OPTION_RULES = {
    {OPTION_DISPLAY, "display", 0, "KIND", DISPLAY_CHOICES,
     "window, terminal, or auto (a window when a display is there)"},
    {OPTION_AUDIO, "audio", 0, "WHERE", nullptr,
     "auto (the sound device), none, or wav:PATH (write the sound\nto a WAV file)"},
    {OPTION_PICTURES, "pictures", 0, "HOW", PICTURES_CHOICES,
     "pictures in a terminal: auto (ask the terminal), kitty or sixel\n(in pixels), "
     "or blocks (half-block cells); inside tmux\n"
     "kitty and sixel need 'set -g allow-passthrough on'"},
    {OPTION_FULLSCREEN, "fullscreen", 0, nullptr, nullptr, "start the window in full screen"},
    {OPTION_LANGUAGE, "language", 0, "LANG", "fi|en", "fi (Finnish, the original) or en (English)"},
    {OPTION_COLORS, "colors", 0, "DEPTH", COLOUR_DEPTH_CHOICES,
     "colours in a terminal: auto (what it says it has), 16, 256\n(pictures in xterm's "
     "palette) or truecolor"},
};

struct Options {
    DisplayKind display = DISPLAY_AUTO;
    bool fullscreen = false;
    std::string audio = "auto";
    Pictures pictures = PICTURES_AUTO;
    Language language = LANGUAGE_FI;
    ColourDepth colours = COLOUR_DEPTH_AUTO;
};

bool audioDevice = false;
bool cleanedUp = true;

std::string ExecutableFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    return exe.parent_path().string();
}

// A build tree has the game's data made beside the program; an install
// keeps it in its data folder.
bool InBuildTree(const std::string& folder) {
    std::error_code error;
    return std::filesystem::exists(folder + "/" + ARCHIVE_MARK, error);
}

// A program shipped with the game (the reader): in a build tree, in the
// reader's build folder; installed, in the install's bin folder, found
// through TAVX_BINDIR_FROM_GAMEDIR, the relative path from the game's
// folder that the build compiles in ("." when both share bin, "../bin"
// from games in Debian's games layout); else whatever the PATH finds.
std::string ProgramPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    std::string folder = ExecutableFolder();
    std::filesystem::path path =
        InBuildTree(folder) ? std::filesystem::path(folder) / ".." / ".." / "reader" / "ui" / name
                            : std::filesystem::path(folder) / TAVX_BINDIR_FROM_GAMEDIR / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path.lexically_normal().string();
    return name;
}

bool Run(const std::vector<std::string>& argv, const std::string& workingFolder) {
    if (argv.empty()) return false;
    std::vector<std::string> resolved = argv;
    resolved[0] = ProgramPath(argv[0]);
    std::vector<char*> args;
    for (const std::string& a : resolved)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The child reports a failed chdir or exec through a pipe that a
    // successful exec closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    // The child (the reader) draws on the game's screen, and its lines go
    // with it when the game ends.
    SuspendHostForChild();
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        int error = 0;
        if (chdir(workingFolder.c_str()) == 0) execvp(args[0], args.data());
        error = errno;
        ssize_t written = write(report[1], &error, sizeof error);
        (void)written;
        _exit(127);
    }
    close(report[1]);
    bool started = child > 0;
    if (started) {
        int error = 0;
        ssize_t got;
        do {
            got = read(report[0], &error, sizeof error);
        } while (got < 0 && errno == EINTR);
        if (got > 0) started = false;
        // A termination signal meanwhile goes to the child, and the game
        // ends as soon as the child has.
        WaitHostChild(child);
    }
    close(report[0]);
    ResumeHost();
    ForgetPresented();
    return started;
}

std::vector<std::string> Arguments() {
    return {"--display", HostDisplayKind() == DISPLAY_WINDOW ? "window" : "terminal"};
}

void LockAudio() {
    if (audioDevice) LockHostAudio();
}

void UnlockAudio() {
    if (audioDevice) UnlockHostAudio();
}

// Everything a way out must undo; safe to call more than once.
// The run folder goes before the display is closed: closing it talks to
// the display's server, which may hang or end the process.
void CleanUp(bool closeHost) {
    if (cleanedUp) return;
    cleanedUp = true;
    // From here on no signal ends the game before its files are gone and
    // the terminal is back.
    HoldHostSignals();
    if (audioDevice) {
        CloseHostAudio();
        audioDevice = false;
    }
    CatchUpCard();
    FinishWaveCapture();
    RemoveRunFolder();
    if (closeHost) CloseHost();
}

void CleanUp() {
    CleanUp(true);
}

// An exit the game did not make (a library's: Xlib ends the process when
// the display's connection breaks) leaves the display alone, which may be
// what failed and would then hang the exit; the terminal is put back by
// the terminal presenter's own guard, the window goes with the process.
void CleanUpAtExit() {
    CleanUp(false);
}

// At the game's end the sound still playing (the farewell, whose Enter may
// come before it is over) is played to its end, as the card played on
// after the program had ended, then the device is closed. A key cuts it at
// once; a signal ends the program through the quit path as always.
void PlayOutSound() {
    LockAudio();
    double left = std::min(CardSecondsLeft(), MAX_PLAY_OUT_SECONDS);
    UnlockAudio();
    double deadline = SteadySeconds() + left;
    while (SteadySeconds() < deadline) {
        std::string key;
        if (ReadHostKey(PLAY_OUT_SLICE_MS, &key)) break;
        LockAudio();
        CatchUpCard();
        bool playing = CardSecondsLeft() > 0;
        UnlockAudio();
        if (!playing) break;
    }
}

[[noreturn]] void End(int status, const std::string& message) {
    if (status == 0 && !cleanedUp) PlayOutSound();
    CleanUp();
    if (!message.empty()) std::fputs(message.c_str(), stderr);
    // A capture that failed was said at once; the game played on, and its
    // caller learns of it here.
    std::exit(status == 0 && WaveCaptureFailed() ? 1 : status);
}

void OnHostQuit() {
    CleanUp();
    if (WaveCaptureFailed()) SetHostQuitStatus(1);  // a closed window too
}

// Called on the audio thread with the host's audio lock held, the lock the
// game side takes around every card and DMA port access.
void PullCard(float* out, int frames, int deviceRate, void*) {
    RenderCard(out, frames, deviceRate);
}

// The language from the option (checked by the parser) and the environment;
// the mistake for a TAVARIX_LANGUAGE the game does not have.
std::string ResolveLanguage(const char* option, Language* language) {
    LanguageSettings settings;
    settings.option = option;
    settings.tavarixLanguage = std::getenv("TAVARIX_LANGUAGE");
    settings.language = std::getenv("LANGUAGE");
    settings.lcAll = std::getenv("LC_ALL");
    settings.lcMessages = std::getenv("LC_MESSAGES");
    settings.lang = std::getenv("LANG");
    Language ignored;
    if (option == nullptr && settings.tavarixLanguage != nullptr &&
        *settings.tavarixLanguage != '\0' && !ParseLanguage(settings.tavarixLanguage, &ignored)) {
        return std::string("TAVARIX_LANGUAGE takes fi or en, not '") +
               PrintableText(settings.tavarixLanguage) + "'";
    }
    *language = ChooseLanguage(settings);
    return "";
}

bool ParseOptions(int argc, char** argv, Options* options, int* exitStatus) {
    CommandLine line;
    bool parsed = ParseCommandLine(argc, argv, OPTION_RULES, &line);
    if (line.help) {
        std::printf("%s%s%s%s", USAGE, OptionHelp(OPTION_RULES).c_str(), USAGE_END,
                    TerminalSizeNeeded(TERMINAL_ROWS).c_str());
        *exitStatus = 0;
        return false;
    }
    if (line.version) {
        std::fputs(VersionText("tavarix").c_str(), stdout);
        *exitStatus = 0;
        return false;
    }
    std::string mistake = line.error;
    const char* pictures = nullptr;
    const char* language = nullptr;
    const char* colours = nullptr;
    if (parsed && !line.operands.empty())
        mistake = "unexpected argument '" + line.operands[0] + "'";
    for (const OptionUse& use : line.options) {
        if (!mistake.empty()) break;
        switch (use.id) {
            case OPTION_DISPLAY:
                options->display = DisplayKind(ChoiceIndex(DISPLAY_CHOICES, use.value));
                break;
            case OPTION_AUDIO:
                if (use.value != "auto" && use.value != "none" &&
                    !(use.value.compare(0, 4, "wav:") == 0 && use.value.size() > 4)) {
                    mistake = "--audio takes auto, none or wav:PATH, not '" + use.value + "'";
                }
                options->audio = use.value;
                break;
            case OPTION_PICTURES:
                pictures = use.value.c_str();
                break;
            case OPTION_FULLSCREEN:
                options->fullscreen = true;
                break;
            case OPTION_LANGUAGE:
                language = use.value.c_str();
                break;
            case OPTION_COLORS:
                colours = use.value.c_str();
                break;
        }
    }
    if (mistake.empty()) mistake = ResolveLanguage(language, &options->language);
    if (mistake.empty()) {
        ResolvePictures(pictures, std::getenv("TAVARIX_PICTURES"), &options->pictures, &mistake);
    }
    if (mistake.empty()) {
        ResolveColourDepth(colours, std::getenv("TAVARIX_COLORS"), &options->colours, &mistake);
    }
    if (!mistake.empty()) {
        std::fputs(UsageMessage("tavarix", mistake).c_str(), stderr);
        *exitStatus = EXIT_USAGE;
        return false;
    }
    return true;
}

std::string FindDataFolder() {
    std::string fromEnvironment = RealEnvironment("TAVARIX_DATA");
    if (!fromEnvironment.empty()) return fromEnvironment;
    std::string folder = ExecutableFolder();
    if (InBuildTree(folder)) return folder;
    return (std::filesystem::path(folder) / TAVX_DATA_FROM_BINDIR).lexically_normal().string();
}

bool MakeRunFolder() {
    std::string base;
    int error = 0;
    if (!OpenRunFolder(&base, &error)) {
        std::fprintf(stderr, "tavarix: cannot make a run folder in %s: %s\n",
                     PrintableText(base).c_str(), std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace

bool StartPlatform(int argc, char** argv, int* exitStatus) {
    Options options;
    *exitStatus = 1;
    if (!ParseOptions(argc, argv, &options, exitStatus)) return false;
    if (!ReadClockSetting(exitStatus)) return false;
    // Kept for the driver, which reads the card's settings from BLASTER.
    if (std::getenv("BLASTER") == nullptr) setenv("BLASTER", BLASTER_SETTINGS, 1);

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
        .lockAudio = LockAudio,
        .unlockAudio = UnlockAudio,
        .portAccess = nullptr,
    };
    SetCardClockDriven(true);
    ResetMachine();

    dataFolder = FindDataFolder();
    std::string languageError;
    if (!SetLanguage(options.language, dataFolder, &languageError)) {
        std::fprintf(stderr, "tavarix: %s; the game speaks Finnish\n",
                     PrintableText(languageError).c_str());
    }
    if (!MakeRunFolder()) return false;
    cleanedUp = false;
    std::atexit(CleanUpAtExit);

    if (options.audio.compare(0, 4, "wav:") == 0) {
        std::string error;
        if (!OpenWaveCapture(options.audio.substr(4), &error)) {
            std::fprintf(stderr, "tavarix: %s\n", PrintableText(error).c_str());
            CleanUp();
            return false;
        }
    }

    HostOptions host;
    host.display = options.display;
    host.fullscreen = options.fullscreen;
    host.pictures = options.pictures;
    host.colours = options.colours;
    host.choiceLog = std::getenv("TAVARIX_LOG");
    host.minimumRows = TERMINAL_ROWS;
    host.title = "Tavarix";
    std::string error;
    if (!OpenHost(host, &error)) {
        std::fprintf(stderr, "tavarix: %s\n", error.c_str());
        CleanUp();
        return false;
    }
    SetHostQuitHandler(OnHostQuit);
    SetPictureFont(HostFontGlyphs(8));

    if (options.audio == "auto") {
        int deviceRate = 0;
        // Under the lock the callback cannot pull before the card is
        // switched over to its pace.
        if (OpenHostAudio(PullCard, nullptr, &deviceRate)) {
            LockHostAudio();
            audioDevice = true;
            SetCardClockDriven(false);
            UnlockHostAudio();
        }
    }
    return true;
}

}  // namespace tavarix
