// host_demo: drives a presenter from the command line, for the process tests
// and for trying the host by hand.
//
//   host_demo [--display auto|window|terminal] [--screen text|text50|picture|blank]
//             [--keys N] [--wait-ms MS] [--log FILE] [--pid FILE] [--save PNG]
//             [--prtscr] [--audio] [--push-keys] [--push-mouse] [--push-close]
//             [--suspend-until FILE]
//             [--pictures auto|kitty|sixel|blocks] [--fade] [--fullscreen]
//
// It shows the screen, then reads keys until N have come (default 0) or
// MS milliseconds passed (default: none, or 10 minutes with --keys), logging
// each key as its bytes in decimal ("0,72") to FILE; --save writes the frame
// through SaveFramePng, --prtscr presses PrtScr in the window, --audio opens
// the audio device (twice, to show a failure is told once) and logs what
// the pull callback was asked for, --push-keys feeds the window a scripted
// series of SDL key and text events (as X11 sends them) before reading,
// --push-mouse asks for the mouse and feeds it clicks and wheel turns,
// --suspend-until gives the terminal up first (as while a child program
// runs) until FILE exists, --pictures chooses how a terminal shows pictures,
// --fade darkens the picture in 63 steps of a palette fade and then shows
// the text screen, --fullscreen opens the window full screen. The text screen holds box drawing,
// a-umlaut/o-umlaut, every control-range glyph and blinking cells; the picture is 320x200 with
// pixel (x, y) = (x + 2y) & 255 through the palette of DemoPaletteEntry.
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/options.h"
#include "tests/host/demo_screens.h"

using namespace host;

namespace {

FILE* logFile = nullptr;
int pullCalls = 0;
int pullFrames = 0;

void Pull(float* out, int frames, int, void*) {
    for (int i = 0; i < frames; ++i) {
        out[i] = 0;
    }
    ++pullCalls;
    pullFrames = frames;
}

void PushKey(SDL_Keycode sym, Uint16 mod, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    SDL_PushEvent(&event);
}

void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

// Events in the order a window system delivers them: a key press, then the
// text it typed, if any.
void PushClose() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

void PushScriptedKeys() {
    PushKey(SDLK_a, 0);
    PushText("a");
    PushKey(SDLK_x, KMOD_LALT);  // Alt+X: the text "x" that follows is dropped
    PushText("x");
    PushKey(SDLK_c, KMOD_LCTRL);  // Ctrl+C: no text follows
    PushKey(SDLK_b, 0);
    PushText("b");
    PushText("\xC3\xA4");  // a-umlaut from a dead key: text without a key
    PushKey(SDLK_LEFT, KMOD_LCTRL);
    PushKey(SDLK_RETURN, KMOD_LALT);        // full screen on
    PushKey(SDLK_RETURN, KMOD_LALT, true);  // held: ignored
    PushKey(SDLK_KP_ENTER, KMOD_RALT);      // full screen off
    PushKey(SDLK_F1, 0);
    PushKey(SDLK_RETURN, 0);
    PushKey(SDLK_2, KMOD_RALT);  // AltGr+2 on a Finnish layout types @
    PushText("@");
}

void PushButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void PushWheel(int y, Uint32 direction) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.direction = direction;
    SDL_PushEvent(&event);
}

// On the 80x25 text screen filling the window: a left click in column 2 of
// row 1, its release and a right click (no keys), the wheel up, down, and
// down again as a flipped wheel reports it, then a click in the last cell.
void PushScriptedMouse() {
    SDL_Window* window = SDL_GetWindowFromID(1);
    int width = 0, height = 0;
    if (window != nullptr) SDL_GetWindowSize(window, &width, &height);
    int x = width * 5 / 160, y = height * 3 / 50;
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, x, y);
    PushWheel(1, SDL_MOUSEWHEEL_NORMAL);
    PushWheel(-1, SDL_MOUSEWHEEL_NORMAL);
    PushWheel(1, SDL_MOUSEWHEEL_FLIPPED);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, width - 1, height - 1);
}

void TryAudio() {
    int rate = 0;
    bool first = OpenHostAudio(Pull, nullptr, &rate);
    CloseHostAudio();
    bool second = OpenHostAudio(Pull, nullptr, &rate);
    if (first && second) {
        usleep(300000);
        LockHostAudio();
        std::fprintf(logFile, "audio %d calls %d frames %d\n", rate, pullCalls, pullFrames);
        UnlockHostAudio();
    } else {
        std::fprintf(logFile, "audio none %d %d\n", first, second);
    }
    std::fflush(logFile);
    CloseHostAudio();
}

void OnQuit() {
    if (logFile != nullptr) {
        std::fputs("quit\n", logFile);
        std::fflush(logFile);
    }
}

// The demo's options.
struct Demo {
    HostOptions options;
    std::string screen = "text", logPath, pidPath, savePath, suspendUntil;
    int keys = 0;
    long waitMs = -1;
    bool prtscr = false, audio = false, pushKeys = false, pushClose = false, fade = false;
    bool pushMouse = false;
};

enum DemoOption {
    OPT_DISPLAY = 256,
    OPT_SCREEN,
    OPT_KEYS,
    OPT_WAIT_MS,
    OPT_LOG,
    OPT_PID,
    OPT_SAVE,
    OPT_PRTSCR,
    OPT_AUDIO,
    OPT_PUSH_KEYS,
    OPT_PUSH_MOUSE,
    OPT_PUSH_CLOSE,
    OPT_SUSPEND_UNTIL,
    OPT_PICTURES,
    OPT_FADE,
    OPT_COLORS,
    OPT_FULLSCREEN
};

const std::vector<OptionRule> DEMO_RULES = {
    {OPT_DISPLAY, "display", 0, "KIND", DISPLAY_CHOICES, "the presenter"},
    {OPT_SCREEN, "screen", 0, "NAME", "text|text50|picture|blank", "the screen shown"},
    {OPT_KEYS, "keys", 0, "N", nullptr, "keys to read before ending"},
    {OPT_WAIT_MS, "wait-ms", 0, "MS", nullptr, "how long to read keys"},
    {OPT_LOG, "log", 0, "FILE", nullptr, "what happened, a line each"},
    {OPT_PID, "pid", 0, "FILE", nullptr, "the process id, written first"},
    {OPT_SAVE, "save", 0, "PNG", nullptr, "the frame through SaveFramePng"},
    {OPT_PRTSCR, "prtscr", 0, nullptr, nullptr, "press PrtScr in the window"},
    {OPT_AUDIO, "audio", 0, nullptr, nullptr, "open the audio device twice"},
    {OPT_PUSH_KEYS, "push-keys", 0, nullptr, nullptr, "feed the window scripted keys"},
    {OPT_PUSH_MOUSE, "push-mouse", 0, nullptr, nullptr, "feed the window clicks and wheel turns"},
    {OPT_PUSH_CLOSE, "push-close", 0, nullptr, nullptr, "feed the window a close"},
    {OPT_SUSPEND_UNTIL, "suspend-until", 0, "FILE", nullptr, "give the terminal up until FILE is"},
    {OPT_PICTURES, "pictures", 0, "HOW", PICTURES_CHOICES, "how a terminal shows pictures"},
    {OPT_FADE, "fade", 0, nullptr, nullptr, "fade the picture out, then show the text"},
    {OPT_COLORS, "colors", 0, "DEPTH", COLOUR_DEPTH_CHOICES, "colours in a terminal"},
    {OPT_FULLSCREEN, "fullscreen", 0, nullptr, nullptr, "open the window full screen"},
};

// Sets one option of the demo from its use on the command line.
void TakeOption(const OptionUse& use, Demo* demo) {
    std::string error;
    switch (use.id) {
        case OPT_DISPLAY:
            demo->options.display =
                static_cast<DisplayKind>(ChoiceIndex(DISPLAY_CHOICES, use.value));
            break;
        case OPT_SCREEN:
            demo->screen = use.value;
            break;
        case OPT_KEYS:
            demo->keys = std::atoi(use.value.c_str());
            break;
        case OPT_WAIT_MS:
            demo->waitMs = std::atol(use.value.c_str());
            break;
        case OPT_LOG:
            demo->logPath = use.value;
            break;
        case OPT_PID:
            demo->pidPath = use.value;
            break;
        case OPT_SAVE:
            demo->savePath = use.value;
            break;
        case OPT_PRTSCR:
            demo->prtscr = true;
            break;
        case OPT_AUDIO:
            demo->audio = true;
            break;
        case OPT_PUSH_KEYS:
            demo->pushKeys = true;
            break;
        case OPT_PUSH_MOUSE:
            demo->pushMouse = true;
            demo->options.mouse = true;
            break;
        case OPT_PUSH_CLOSE:
            demo->pushClose = true;
            break;
        case OPT_SUSPEND_UNTIL:
            demo->suspendUntil = use.value;
            break;
        case OPT_PICTURES:
            ResolvePictures(use.value.c_str(), nullptr, &demo->options.pictures, &error);
            break;
        case OPT_COLORS:
            ResolveColourDepth(use.value.c_str(), nullptr, &demo->options.colours, &error);
            break;
        case OPT_FADE:
            demo->fade = true;
            break;
        case OPT_FULLSCREEN:
            demo->options.fullscreen = true;
            break;
        default:
            break;
    }
}

// Returns -1 to go on, or the exit status (help, a mistake).
int ParseDemoLine(int argc, char** argv, Demo* demo) {
    CommandLine line;
    if (!ParseCommandLine(argc, argv, DEMO_RULES, &line) || !line.operands.empty()) {
        std::string error = line.error.empty() ? "no operands are taken" : line.error;
        std::fputs(UsageMessage("host_demo", error).c_str(), stderr);
        return EXIT_USAGE;
    }
    if (line.help || line.version) {
        std::printf("usage: host_demo [OPTION]...\n%s", OptionHelp(DEMO_RULES).c_str());
        return 0;
    }
    for (const OptionUse& use : line.options) {
        TakeOption(use, demo);
    }
    return -1;
}

void WriteStartFiles(const Demo& d) {
    if (!d.pidPath.empty()) {
        FILE* pid = std::fopen(d.pidPath.c_str(), "w");
        if (pid != nullptr) {
            std::fprintf(pid, "%d\n", static_cast<int>(getpid()));
            std::fclose(pid);
        }
    }
    if (!d.logPath.empty()) {
        logFile = std::fopen(d.logPath.c_str(), "w");
    }
}

void Log(const char* line) {
    if (logFile != nullptr) {
        std::fputs(line, logFile);
        std::fflush(logFile);
    }
}

void LogShown(const DemoScreen& demo) {
    if (logFile != nullptr) {
        std::fprintf(logFile, "shown %s %d %d\n",
                     HostDisplayKind() == DISPLAY_WINDOW ? "window" : "terminal",
                     HostTerminalColumns(), HostTerminalRows());
        if (demo.frame.kind == FRAME_PICTURE) {
            std::fprintf(logFile, "pictures %s\n", PicturesName(HostPictures()));
        }
        std::fflush(logFile);
    }
}

// The window's scripted events: PrtScr, keys, the mouse, a close.
void PushWindowEvents(const Demo& d) {
    if (HostDisplayKind() != DISPLAY_WINDOW) {
        return;
    }
    if (d.prtscr) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_PRINTSCREEN;
        event.key.keysym.scancode = SDL_SCANCODE_PRINTSCREEN;
        SDL_PushEvent(&event);
        std::string key;
        ReadHostKey(0, &key);
    }
    if (d.pushKeys) {
        PushScriptedKeys();
    }
    if (d.pushMouse) {
        PushScriptedMouse();
    }
    if (d.pushClose) {
        PushClose();
    }
}

// As the game fades: every component one step darker a frame; then the
// text screen.
void FadePicture(DemoScreen* demo) {
    const int FADE_STEPS = 63, STEP_MS = 14;
    std::string key;
    for (int step = 0; step < FADE_STEPS; ++step) {
        for (uint8_t& v : demo->palette) {
            v = static_cast<uint8_t>(v > 0 ? v - 1 : 1);
        }
        PresentFrame(demo->frame);
        ReadHostKey(STEP_MS, &key);
    }
    Log("faded\n");
    MakeDemoScreen("text", demo);
    PresentFrame(demo->frame);
}

void SuspendUntil(const std::string& path) {
    SuspendHost();
    Log("suspended\n");
    while (access(path.c_str(), F_OK) != 0) {
        timespec step = {0, 20 * 1000000L};
        nanosleep(&step, nullptr);
    }
    ResumeHost();
    Log("resumed\n");
}

// Reads keys until N have come or the time is up, logging each; Ctrl+L
// repaints the screen, as in the reader.
void ReadKeys(const Demo& d, const DemoScreen& demo) {
    long waitMs = d.waitMs >= 0 ? d.waitMs : d.keys > 0 ? 600000 : 0;
    const char CTRL_L = 12;
    int got = 0;
    std::string key;
    for (long waited = 0; got < d.keys || (d.keys == 0 && waited < waitMs);) {
        const int SLICE_MS = 500;
        if (waited >= waitMs) {
            break;
        }
        if (ReadHostKey(SLICE_MS, &key)) {
            ++got;
            if (key == std::string(1, CTRL_L)) {
                RepaintScreen();
            }
            if (logFile != nullptr) {
                std::string text;
                for (size_t i = 0; i < key.size(); ++i) {
                    text += (i ? "," : "") + std::to_string(static_cast<unsigned char>(key[i]));
                }
                std::fprintf(logFile, "key %s\n", text.c_str());
                std::fflush(logFile);
            }
        } else {
            waited += SLICE_MS;
        }
        PresentFrame(demo.frame);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Demo d;
    d.options.title = "host demo";
    d.options.choiceLog = std::getenv("TAVARIX_LOG");
    int status = ParseDemoLine(argc, argv, &d);
    if (status >= 0) {
        return status;
    }
    WriteStartFiles(d);
    DemoScreen demo;
    if (!MakeDemoScreen(d.screen, &demo)) {
        std::fputs(UsageMessage("host_demo", "no such screen: " + d.screen).c_str(), stderr);
        return EXIT_USAGE;
    }
    std::string error;
    if (!OpenHost(d.options, &error)) {
        std::fprintf(stderr, "host_demo: %s\n", error.c_str());
        return 1;
    }
    SetHostQuitHandler(OnQuit);
    PresentFrame(demo.frame);
    LogShown(demo);
    if (!d.savePath.empty() && !SaveFramePng(demo.frame, d.savePath.c_str())) {
        CloseHost();
        return 1;
    }
    PushWindowEvents(d);
    if (d.fade && demo.frame.kind == FRAME_PICTURE) {
        FadePicture(&demo);
    }
    if (!d.suspendUntil.empty()) {
        SuspendUntil(d.suspendUntil);
    }
    if (d.audio && logFile != nullptr) {
        TryAudio();
    }
    ReadKeys(d, demo);
    CloseHost();
    if (logFile != nullptr) {
        std::fputs("done\n", logFile);
        std::fclose(logFile);
    }
    return 0;
}
