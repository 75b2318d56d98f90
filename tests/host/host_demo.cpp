// host_demo: drives a presenter from the command line, for the process tests
// and for trying the host by hand.
//
//   host_demo [--display auto|window|terminal] [--screen text|text50|picture|blank]
//             [--keys N] [--wait-ms MS] [--log FILE] [--pid FILE] [--save PNG]
//             [--prtscr] [--audio] [--push-keys] [--push-mouse] [--push-close]
//             [--suspend-until FILE]
//             [--pictures auto|kitty|sixel|blocks] [--fade]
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
// the text screen. The text screen holds box drawing, a-umlaut/o-umlaut,
// every control-range glyph and blinking cells; the picture is 320x200 with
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

int Usage() {
    std::fputs(
        "usage: host_demo [--display auto|window|terminal] [--screen text|text50|picture|blank]\n"
        "                 [--keys N] [--wait-ms MS] [--log FILE] [--pid FILE] [--save PNG]\n"
        "                 [--prtscr] [--audio] [--push-keys] [--push-mouse] [--push-close]\n"
        "                 [--suspend-until FILE]\n"
        "                 [--pictures auto|kitty|sixel|blocks] [--fade]\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    options.title = "host demo";
    std::string screen = "text", logPath, pidPath, savePath, suspendUntil;
    int keys = 0;
    long waitMs = -1;
    bool prtscr = false, audio = false, pushKeys = false, pushClose = false, fade = false;
    bool pushMouse = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--display" && hasValue) {
            std::string value = argv[++i];
            if (value == "auto") {
                options.display = DISPLAY_AUTO;
            } else if (value == "window") {
                options.display = DISPLAY_WINDOW;
            } else if (value == "terminal") {
                options.display = DISPLAY_TERMINAL;
            } else {
                return Usage();
            }
        } else if (arg == "--screen" && hasValue) {
            screen = argv[++i];
        } else if (arg == "--keys" && hasValue) {
            keys = std::atoi(argv[++i]);
        } else if (arg == "--wait-ms" && hasValue) {
            waitMs = std::atol(argv[++i]);
        } else if (arg == "--suspend-until" && hasValue) {
            suspendUntil = argv[++i];
        } else if (arg == "--log" && hasValue) {
            logPath = argv[++i];
        } else if (arg == "--pid" && hasValue) {
            pidPath = argv[++i];
        } else if (arg == "--save" && hasValue) {
            savePath = argv[++i];
        } else if (arg == "--prtscr") {
            prtscr = true;
        } else if (arg == "--audio") {
            audio = true;
        } else if (arg == "--push-keys") {
            pushKeys = true;
        } else if (arg == "--push-mouse") {
            pushMouse = true;
            options.mouse = true;
        } else if (arg == "--push-close") {
            pushClose = true;
        } else if (arg == "--pictures" && hasValue) {
            std::string error;
            if (!ResolvePictures(argv[++i], nullptr, &options.pictures, &error)) {
                return Usage();
            }
        } else if (arg == "--fade") {
            fade = true;
        } else {
            return Usage();
        }
    }
    if (!pidPath.empty()) {
        FILE* pid = std::fopen(pidPath.c_str(), "w");
        if (pid != nullptr) {
            std::fprintf(pid, "%d\n", static_cast<int>(getpid()));
            std::fclose(pid);
        }
    }
    if (!logPath.empty()) {
        logFile = std::fopen(logPath.c_str(), "w");
    }
    DemoScreen demo;
    if (!MakeDemoScreen(screen, &demo)) {
        return Usage();
    }
    std::string error;
    if (!OpenHost(options, &error)) {
        std::fprintf(stderr, "host_demo: %s\n", error.c_str());
        return 1;
    }
    SetHostQuitHandler(OnQuit);
    PresentFrame(demo.frame);
    if (logFile != nullptr) {
        std::fprintf(logFile, "shown %s %d %d\n",
                     HostDisplayKind() == DISPLAY_WINDOW ? "window" : "terminal",
                     HostTerminalColumns(), HostTerminalRows());
        if (demo.frame.kind == FRAME_PICTURE) {
            std::fprintf(logFile, "pictures %s\n", PicturesName(HostPictures()));
        }
        std::fflush(logFile);
    }
    if (!savePath.empty() && !SaveFramePng(demo.frame, savePath.c_str())) {
        CloseHost();
        return 1;
    }
    if (prtscr && HostDisplayKind() == DISPLAY_WINDOW) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_PRINTSCREEN;
        event.key.keysym.scancode = SDL_SCANCODE_PRINTSCREEN;
        SDL_PushEvent(&event);
        std::string key;
        ReadHostKey(0, &key);
    }
    if (pushKeys && HostDisplayKind() == DISPLAY_WINDOW) {
        PushScriptedKeys();
    }
    if (pushMouse && HostDisplayKind() == DISPLAY_WINDOW) {
        PushScriptedMouse();
    }
    if (pushClose && HostDisplayKind() == DISPLAY_WINDOW) {
        PushClose();
    }
    if (fade && demo.frame.kind == FRAME_PICTURE) {
        // As the game fades: every component one step darker a frame.
        const int FADE_STEPS = 63, STEP_MS = 14;
        std::string key;
        for (int step = 0; step < FADE_STEPS; ++step) {
            for (uint8_t& v : demo.palette) {
                v = static_cast<uint8_t>(v > 0 ? v - 1 : 1);
            }
            PresentFrame(demo.frame);
            ReadHostKey(STEP_MS, &key);
        }
        if (logFile != nullptr) {
            std::fputs("faded\n", logFile);
            std::fflush(logFile);
        }
        MakeDemoScreen("text", &demo);
        PresentFrame(demo.frame);
    }
    if (!suspendUntil.empty()) {
        SuspendHost();
        if (logFile != nullptr) {
            std::fputs("suspended\n", logFile);
            std::fflush(logFile);
        }
        while (access(suspendUntil.c_str(), F_OK) != 0) {
            timespec step = {0, 20 * 1000000L};
            nanosleep(&step, nullptr);
        }
        ResumeHost();
        if (logFile != nullptr) {
            std::fputs("resumed\n", logFile);
            std::fflush(logFile);
        }
    }
    if (audio && logFile != nullptr) {
        TryAudio();
    }
    if (waitMs < 0) {
        waitMs = keys > 0 ? 600000 : 0;
    }
    int got = 0;
    std::string key;
    for (long waited = 0; got < keys || (keys == 0 && waited < waitMs);) {
        const int SLICE_MS = 500;
        if (waited >= waitMs) {
            break;
        }
        if (ReadHostKey(SLICE_MS, &key)) {
            ++got;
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
    CloseHost();
    if (logFile != nullptr) {
        std::fputs("done\n", logFile);
        std::fclose(logFile);
    }
    return 0;
}
