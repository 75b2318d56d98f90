// The host: choosing a presenter, handing frames and key reads to it, the
// quit path, screenshots and the audio device (SDL2, loaded when the device
// is opened: a pull callback on SDL's audio thread with a power-of-two
// buffer).
#include "host/host.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "host/presenter.h"
#include "host/sdl_runtime.h"
#include "host/signals.h"

namespace host {

namespace {

const int AUDIO_RATE = 44100;
const int AUDIO_BUFFER_FRAMES = 1024;  // a power of two, about 23 ms
// How long a child given a termination signal has to end before it is
// killed, and how often its end is looked for without a pidfd.
const int CHILD_GRACE_MS = 3000;
const int CHILD_POLL_MS = 50;
#ifdef SYS_pidfd_open
const long PIDFD_OPEN_CALL = SYS_pidfd_open;
#else
const long PIDFD_OPEN_CALL = 434;  // the same number on every Linux architecture
#endif

bool open = false;
DisplayKind kind = DISPLAY_TERMINAL;
FrameCopy shown;
bool shownValid = false;
void (*quitHandler)() = nullptr;
bool quitting = false;
int closeStatus = 0;  // the exit status of a quit that no signal made

SDL_AudioDeviceID audioDevice = 0;
void (*audioPull)(float*, int, int, void*) = nullptr;
void* audioUser = nullptr;
int audioRate = 0;
bool audioFailureSaid = false;

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool HaveTerminal() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

void AudioCallback(void*, Uint8* stream, int bytes) {
    int frames = bytes / static_cast<int>(sizeof(float));
    audioPull(reinterpret_cast<float*>(stream), frames, audioRate, audioUser);
}

}  // namespace

const FrameCopy& ShownFrame() {
    return shown;
}

int64_t HostNowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void HostQuit(int signal) {
    if (quitting) {
        return;
    }
    quitting = true;
    HoldOutsideSignals();
    if (quitHandler != nullptr) {
        quitHandler();
    }
    CloseHostAudio();
    CloseHost();
    if (signal != 0) {
        EndBySignal(signal);
    }
    std::exit(closeStatus);
}

bool OpenHost(const HostOptions& options, std::string* error) {
    if (open) {
        return true;
    }
    DisplayKind want = options.display;
    std::string windowError;
    if (want == DISPLAY_AUTO) {
        if (HaveDisplay() && OpenWindowPresenter(options, &windowError)) {
            kind = DISPLAY_WINDOW;
        } else if (HaveTerminal()) {
            std::string terminalError;
            if (!OpenTerminalPresenter(options, &terminalError)) {
                *error = terminalError;
                return false;
            }
            kind = DISPLAY_TERMINAL;
        } else {
            *error = HaveDisplay() ? "the window did not open (" + windowError +
                                         ") and standard input and output are not a terminal"
                                   : "no display (neither DISPLAY nor WAYLAND_DISPLAY is set) "
                                     "and standard input and output are not a terminal";
            return false;
        }
    } else if (want == DISPLAY_WINDOW) {
        if (!OpenWindowPresenter(options, &windowError)) {
            *error = "cannot open a window: " + windowError;
            return false;
        }
        kind = DISPLAY_WINDOW;
    } else {
        if (!HaveTerminal()) {
            *error = "standard input and output must be a terminal for --display terminal";
            return false;
        }
        if (!OpenTerminalPresenter(options, error)) {
            return false;
        }
        kind = DISPLAY_TERMINAL;
    }
    open = true;
    shownValid = false;
    return true;
}

DisplayKind HostDisplayKind() {
    return kind;
}

void CloseHost() {
    if (!open) {
        return;
    }
    open = false;
    if (kind == DISPLAY_WINDOW) {
        CloseWindowPresenter();
    } else {
        CloseTerminalPresenter();
    }
    shownValid = false;
}

void SuspendHost() {
    if (open && kind == DISPLAY_TERMINAL) {
        SuspendTerminalPresenter(false);
    }
}

void SuspendHostForChild() {
    if (open && kind == DISPLAY_TERMINAL) {
        SuspendTerminalPresenter(true);
        setenv(HELD_SCREEN_VARIABLE, "1", 1);
    }
}

void ResumeHost() {
    unsetenv(HELD_SCREEN_VARIABLE);
    if (open && kind == DISPLAY_TERMINAL) {
        ResumeTerminalPresenter();
    }
}

void RepaintScreen() {
    if (open && kind == DISPLAY_TERMINAL) RepaintTerminal();
}

void PresentFrame(const Frame& frame) {
    if (!open) {
        return;
    }
    if (PendingQuitSignal() != 0) {
        HostQuit(PendingQuitSignal());
    }
    if (shownValid && SameFrame(shown, frame)) {
        return;
    }
    CopyFrame(frame, &shown);
    shownValid = true;
    if (kind == DISPLAY_WINDOW) {
        PresentWindow();
    } else {
        PresentTerminal();
    }
}

bool ReadHostKey(int timeoutMs, std::string* key) {
    key->clear();
    if (!open) {
        if (timeoutMs > 0) {
            usleep(static_cast<useconds_t>(timeoutMs) * 1000);
        }
        return false;
    }
    if (timeoutMs < 0) {
        timeoutMs = 0;
    }
    return kind == DISPLAY_WINDOW ? ReadWindowKey(timeoutMs, key) : ReadTerminalKey(timeoutMs, key);
}

void SetHostQuitHandler(void (*handler)()) {
    quitHandler = handler;
}

void SetHostQuitStatus(int status) {
    closeStatus = status;
}

void HoldHostSignals() {
    HoldOutsideSignals();
}

void SetHostCrashCleanUp(void (*cleanUp)()) {
    SetCrashCleanUp(cleanUp);
}

int WaitHostChild(int pid) {
    // A pidfd becomes readable when the child ends, so the wait wakes for
    // that and for a signal alike; without one the child is looked at
    // every CHILD_POLL_MS.
    int childFd = static_cast<int>(syscall(PIDFD_OPEN_CALL, pid, 0));
    int status = 0;
    int passed = 0;
    int64_t passedAt = 0;
    for (;;) {
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR)) {
            break;
        }
        int sig = PendingQuitSignal();
        if (sig != 0 && passed == 0) {
            kill(pid, sig);
            passed = sig;
            passedAt = HostNowMs();
        } else if (passed != 0 && HostNowMs() - passedAt > CHILD_GRACE_MS) {
            kill(pid, SIGKILL);
        }
        pollfd fds[2] = {{childFd, POLLIN, 0}, {HostSignalFd(), POLLIN, 0}};
        poll(fds, 2, childFd >= 0 && passed == 0 ? -1 : CHILD_POLL_MS);
        DrainHostSignals();
    }
    if (childFd >= 0) {
        close(childFd);
    }
    if (passed != 0) {
        HostQuit(passed);
    }
    return status;
}

Pictures HostPictures() {
    return open && kind == DISPLAY_TERMINAL ? TerminalPictures() : PICTURES_BLOCKS;
}

int HostTerminalRows() {
    return open && kind == DISPLAY_TERMINAL ? TerminalRows() : 0;
}

int HostTerminalColumns() {
    return open && kind == DISPLAY_TERMINAL ? TerminalColumns() : 0;
}

bool SaveFramePng(const Frame& frame, const char* path) {
    FrameCopy copy;
    CopyFrame(frame, &copy);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    RenderFrame(copy, true, false, &pixels, &width, &height);
    std::string error;
    if (!WritePng(path, pixels.data(), width, height, &error)) {
        std::fprintf(stderr, "host: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool OpenHostAudio(void (*pull)(float* out, int frames, int deviceRate, void* user), void* user,
                   int* deviceRate) {
    if (audioDevice != 0) {
        *deviceRate = audioRate;
        return true;
    }
    if (pull == nullptr) {
        return false;
    }
    std::string missing;
    if (!LoadSdl(&missing)) {
        if (!audioFailureSaid) {
            std::fprintf(stderr, "host: no sound (%s); going on without it\n", missing.c_str());
            audioFailureSaid = true;
        }
        return false;
    }
    if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (!audioFailureSaid) {
            std::fprintf(stderr, "host: no sound (%s); going on without it\n", sdl.GetError());
            audioFailureSaid = true;
        }
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = AUDIO_BUFFER_FRAMES;
    want.callback = AudioCallback;
    audioPull = pull;
    audioUser = user;
    audioDevice = sdl.OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audioDevice == 0) {
        if (!audioFailureSaid) {
            std::fprintf(stderr, "host: no sound device (%s); going on without sound\n",
                         sdl.GetError());
            audioFailureSaid = true;
        }
        sdl.QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audioRate = have.freq;
    *deviceRate = audioRate;
    sdl.PauseAudioDevice(audioDevice, 0);
    return true;
}

void LockHostAudio() {
    if (audioDevice != 0) {
        sdl.LockAudioDevice(audioDevice);
    }
}

void UnlockHostAudio() {
    if (audioDevice != 0) {
        sdl.UnlockAudioDevice(audioDevice);
    }
}

void CloseHostAudio() {
    if (audioDevice == 0) {
        return;
    }
    sdl.CloseAudioDevice(audioDevice);
    audioDevice = 0;
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace host
