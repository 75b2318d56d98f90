// The window presenter (SDL2).
//
// A frame is rendered to RGB at its own size (320x200, or 720x400 for 80x25
// text), copied whole-number times larger with nearest-neighbour into a
// render target, and that is scaled smoothly into the largest 4:3 box the
// window holds, so pixels stay sharp and the aspect is the CRT's. The window
// is resizable and the presenter only follows what size it is given; it
// never sets the size after creating the window. Alt+Enter (either Enter)
// toggles desktop full screen, key repeat ignored; PrtScr writes a PNG of the
// emulated screen into the current folder. Blinking characters and the
// cursor blink at the VGA's rate.
//
// Waiting: SDL_WaitEventTimeout sleeps on the display's events (X11,
// Wayland); the headless video drivers (offscreen, dummy) have no events,
// and SDL would poll them every millisecond, so there the wait is a poll()
// on the signal pipe.
// Either way a wait is cut to 100 ms so a termination signal is seen.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "host/signals.h"
#include "host/window/sdl_runtime.h"
#include "host/window/window.h"
#include "host/window/window_keys.h"
#include "host/window/x11.h"

namespace host {

namespace {

const int MAX_WAIT_MS = 100;
const int MAX_UPSCALE = 8;
const int MIN_WINDOW_WIDTH = 320;
const int MIN_WINDOW_HEIGHT = 240;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* frameTexture = nullptr;   // the frame at its own size
SDL_Texture* scaledTexture = nullptr;  // the whole-number upscale
int frameWidth = 0, frameHeight = 0;
int scaledWidth = 0, scaledHeight = 0;
bool waitsForEvents = false;
bool swallowText = false;
bool mouseWanted = false;
bool frameDirty = true;
// Presenting waits for the display's vertical blank, which comes at the
// monitor's rate (60 Hz mostly), not at the emulated 70 Hz. A present that
// came before the last one's refresh was over would hold the program up to
// a refresh and stretch every fade, so a frame that comes sooner is kept
// and shown, the newest one, by the wait loop once the refresh is over.
int refreshMs = 17;
int64_t lastPresentMs = -1000;
bool presentPending = false;
bool renderedBlinkOn = true, renderedCursorOn = true;
int64_t blinkEpochMs = 0;
std::deque<std::string> keyQueue;
std::vector<uint32_t> pixels;

void DestroyTextures() {
    if (scaledTexture != nullptr) {
        sdl.DestroyTexture(scaledTexture);
    }
    if (frameTexture != nullptr) {
        sdl.DestroyTexture(frameTexture);
    }
    scaledTexture = frameTexture = nullptr;
    frameWidth = frameHeight = scaledWidth = scaledHeight = 0;
}

bool BlinkOn(int64_t now) {
    return ((now - blinkEpochMs) / BLINK_HALF_PERIOD_MS) % 2 == 0;
}
bool CursorOn(int64_t now) {
    return ((now - blinkEpochMs) / CURSOR_HALF_PERIOD_MS) % 2 == 0;
}

// The largest 4:3 box in the output, centred.
SDL_Rect AspectBox(int width, int height) {
    SDL_Rect box;
    if (static_cast<int64_t>(width) * ASPECT_HEIGHT > static_cast<int64_t>(height) * ASPECT_WIDTH) {
        box.h = height;
        box.w = height * ASPECT_WIDTH / ASPECT_HEIGHT;
    } else {
        box.w = width;
        box.h = width * ASPECT_HEIGHT / ASPECT_WIDTH;
    }
    box.x = (width - box.w) / 2;
    box.y = (height - box.h) / 2;
    return box;
}

void UploadFrame(int64_t now) {
    const FrameCopy& frame = ShownFrame();
    renderedBlinkOn = BlinkOn(now);
    renderedCursorOn = CursorOn(now);
    int width = 0, height = 0;
    RenderFrame(frame, renderedBlinkOn, renderedCursorOn, &pixels, &width, &height);
    if (frameTexture == nullptr || width != frameWidth || height != frameHeight) {
        if (frameTexture != nullptr) {
            sdl.DestroyTexture(frameTexture);
        }
        frameTexture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, width, height);
        if (frameTexture == nullptr) {
            return;
        }
        sdl.SetTextureScaleMode(frameTexture, SDL_ScaleModeNearest);
        frameWidth = width;
        frameHeight = height;
    }
    sdl.UpdateTexture(frameTexture, nullptr, pixels.data(),
                      width * static_cast<int>(sizeof(uint32_t)));
    frameDirty = false;
}

// Shows the frame texture. changed, in frame pixels, is the part that
// changed since the last present; the software renderer, whose window
// surface keeps what was drawn, then copies only that part.
// The whole number of times the frame is copied larger before the smooth
// scaling into the box: enough to fill it, within the renderer's limits.
int UpscaleFactor(const SDL_Rect& box, const SDL_RendererInfo& info) {
    int factor = std::clamp(
        std::max((box.w + frameWidth - 1) / frameWidth, (box.h + frameHeight - 1) / frameHeight), 1,
        MAX_UPSCALE);
    while (factor > 1 && info.max_texture_width > 0 &&
           (frameWidth * factor > info.max_texture_width ||
            frameHeight * factor > info.max_texture_height)) {
        --factor;
    }
    return factor;
}

void Draw(const SDL_Rect* changed = nullptr) {
    if (renderer == nullptr) {
        return;
    }
    int64_t now = HostNowMs();
    if (frameDirty || frameTexture == nullptr) {
        UploadFrame(now);
        changed = nullptr;
    }
    if (frameTexture == nullptr) {
        return;
    }
    int outputWidth = 0, outputHeight = 0;
    sdl.GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    SDL_Rect box = AspectBox(outputWidth, outputHeight);
    SDL_RendererInfo info;
    sdl.GetRendererInfo(renderer, &info);
    int factor = UpscaleFactor(box, info);
    SDL_Texture* source = frameTexture;
    if (factor > 1 && sdl.RenderTargetSupported(renderer)) {
        if (scaledTexture == nullptr || scaledWidth != frameWidth * factor ||
            scaledHeight != frameHeight * factor) {
            if (scaledTexture != nullptr) {
                sdl.DestroyTexture(scaledTexture);
            }
            scaledWidth = frameWidth * factor;
            scaledHeight = frameHeight * factor;
            scaledTexture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_TARGET, scaledWidth, scaledHeight);
            if (scaledTexture != nullptr) {
                sdl.SetTextureScaleMode(scaledTexture, SDL_ScaleModeLinear);
            }
            changed = nullptr;
        }
        if (scaledTexture != nullptr && sdl.SetRenderTarget(renderer, scaledTexture) == 0) {
            sdl.SetTextureScaleMode(frameTexture, SDL_ScaleModeNearest);
            if (changed != nullptr) {
                SDL_Rect to = {changed->x * factor, changed->y * factor, changed->w * factor,
                               changed->h * factor};
                sdl.RenderCopy(renderer, frameTexture, changed, &to);
            } else {
                sdl.RenderCopy(renderer, frameTexture, nullptr, nullptr);
            }
            sdl.SetRenderTarget(renderer, nullptr);
            source = scaledTexture;
        }
    }
    if (source == frameTexture) {
        sdl.SetTextureScaleMode(frameTexture, SDL_ScaleModeLinear);
    }
    // The software renderer (no GPU, or the offscreen driver) draws into the
    // window's own surface, which keeps what was drawn: there only the part
    // that changed is scaled again, so a blinking cursor costs little CPU.
    bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (software && changed != nullptr) {
        SDL_Rect clip;
        clip.x = box.x + changed->x * box.w / frameWidth - 1;
        clip.y = box.y + changed->y * box.h / frameHeight - 1;
        clip.w =
            box.x + ((changed->x + changed->w) * box.w + frameWidth - 1) / frameWidth + 1 - clip.x;
        clip.h = box.y + ((changed->y + changed->h) * box.h + frameHeight - 1) / frameHeight + 1 -
                 clip.y;
        sdl.RenderSetClipRect(renderer, &clip);
        sdl.RenderCopy(renderer, source, nullptr, &box);
        sdl.RenderSetClipRect(renderer, nullptr);
    } else {
        sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
        sdl.RenderClear(renderer);
        sdl.RenderCopy(renderer, source, nullptr, &box);
    }
    sdl.RenderPresent(renderer);
    lastPresentMs = HostNowMs();
    presentPending = false;
}

int MsToRefreshOver(int64_t now) {
    return static_cast<int>(std::max<int64_t>(0, lastPresentMs + refreshMs - now));
}

void ToggleFullScreen() {
    bool full = (sdl.GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) {
        KeepX11WindowedGeometry(window);
    }
    sdl.SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    FitX11FullScreen(window, !full);
}

void HandleKeyDown(const SDL_Event& event) {
    const SDL_Keysym& key = event.key.keysym;
    swallowText = false;
    if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)) {
        if (!event.key.repeat) {
            ToggleFullScreen();
        }
        return;
    }
    if (key.sym == SDLK_PRINTSCREEN) {
        if (!event.key.repeat) {
            SaveScreenshot();
        }
        return;
    }
    swallowText = WindowKeyIsChord(key.sym, key.mod);
    std::string text = WindowKeyText(key.sym, key.mod);
    if (!text.empty()) {
        keyQueue.push_back(text);
    }
}

// A left click or the wheel, when the program wants the mouse.
void HandleMouse(const SDL_Event& event) {
    const FrameCopy& frame = ShownFrame();
    if (!mouseWanted || frame.kind != FRAME_TEXT) return;
    MouseEvent kind = MOUSE_CLICK;
    int x = 0, y = 0;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (event.button.button != SDL_BUTTON_LEFT) return;
        x = event.button.x;
        y = event.button.y;
    } else {
        int turn = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (turn == 0) return;
        kind = turn > 0 ? MOUSE_WHEEL_UP : MOUSE_WHEEL_DOWN;
    }
    // Mouse points are the window's own units, as its size is.
    int width = 0, height = 0;
    sdl.GetWindowSize(window, &width, &height);
    SDL_Rect box = AspectBox(width, height);
    std::string text =
        WindowMouseKeyText(kind, x, y, box.x, box.y, box.w, box.h, frame.columns, frame.rows);
    if (!text.empty()) keyQueue.push_back(text);
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            HostQuit(0);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    HostQuit(0);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    Draw();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            DestroyTextures();
            frameDirty = true;
            Draw();
            break;
        case SDL_KEYDOWN:
            HandleKeyDown(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
            HandleMouse(event);
            break;
        case SDL_TEXTINPUT:
            if (swallowText) {
                swallowText = false;
                break;
            }
            for (std::string& text : WindowTextKeys(event.text.text)) {
                keyQueue.push_back(std::move(text));
            }
            break;
        default:
            break;
    }
}

void PumpEvents() {
    SDL_Event event;
    while (sdl.PollEvent(&event)) {
        HandleEvent(event);
    }
}

// Redraws the blinking cells when the blink phase that shows changed.
void KeepBlinking() {
    const FrameCopy& frame = ShownFrame();
    if (!FrameBlinks(frame) || frameTexture == nullptr || frameDirty) {
        return;
    }
    int64_t now = HostNowMs();
    bool blinkOn = BlinkOn(now);
    bool cursorOn = CursorOn(now);
    if (blinkOn == renderedBlinkOn && (!frame.cursorVisible || cursorOn == renderedCursorOn)) {
        return;
    }
    renderedBlinkOn = blinkOn;
    renderedCursorOn = cursorOn;
    int cellWidth = TextCellWidth(frame.columns);
    int left = frame.columns, top = frame.rows, right = -1, bottom = -1;
    for (int row = 0; row < frame.rows; ++row) {
        for (int column = 0; column < frame.columns; ++column) {
            if (CellBlinks(frame, column, row)) {
                RenderTextCell(frame, column, row, blinkOn, cursorOn, pixels.data(), frameWidth);
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    }
    SDL_Rect changed = {left * cellWidth, top * frame.fontHeight, (right - left + 1) * cellWidth,
                        (bottom - top + 1) * frame.fontHeight};
    sdl.UpdateTexture(frameTexture, &changed, pixels.data() + changed.y * frameWidth + changed.x,
                      frameWidth * static_cast<int>(sizeof(uint32_t)));
    Draw(&changed);
}

// A window of the largest multiple of 320x240 that fits the desktop with
// room left.
SDL_Window* CreateSizedWindow(const HostOptions& options) {
    int width = 960, height = 720;
    SDL_Rect usable;
    if (sdl.GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        int factor = std::max(1, std::min(usable.w * 9 / 10 / 320, usable.h * 9 / 10 / 240));
        factor = std::min(factor, 4);
        width = 320 * factor;
        height = 240 * factor;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    return sdl.CreateWindow(options.title ? options.title : "", SDL_WINDOWPOS_CENTERED,
                            SDL_WINDOWPOS_CENTERED, width, height, flags);
}

// Accelerated with vsync where it can be, else SDL's software renderer.
SDL_Renderer* CreateWindowRenderer() {
    SDL_Renderer* made = sdl.CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (made == nullptr) {
        made = sdl.CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    return made;
}

// The display's refresh period, rounded up; 60 Hz when it is not known.
int RefreshMs() {
    SDL_DisplayMode mode{};
    bool known = sdl.GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0;
    return known ? (1000 + mode.refresh_rate - 1) / mode.refresh_rate : 17;
}

bool HaveDisplay(std::string* why) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wayland && *wayland)) {
        return true;
    }
    *why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

int MsToNextBlink(int64_t now) {
    int64_t since = now - blinkEpochMs;
    return static_cast<int>(CURSOR_HALF_PERIOD_MS - since % CURSOR_HALF_PERIOD_MS);
}

bool OpenWindow(const HostOptions& options, std::string* error) {
    if (!LoadSdl(error)) return false;
    // The host handles signals itself (the quit handler gets the signal).
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    CatchX11Errors();
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = sdl.GetError();
        return false;
    }
    // A headless driver that SDL fell back to on its own shows nothing and
    // delivers no keys: the program would wait for ever. Only a driver asked
    // for by name (tests, screenshots) is taken.
    const char* fallback = sdl.GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (fallback != nullptr && (asked == nullptr || *asked == '\0') &&
        (std::strcmp(fallback, "offscreen") == 0 || std::strcmp(fallback, "dummy") == 0)) {
        *error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        sdl.QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    window = CreateSizedWindow(options);
    if (window == nullptr) {
        *error = sdl.GetError();
        sdl.QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    sdl.SetWindowMinimumSize(window, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    const char* driver = sdl.GetCurrentVideoDriver();
    bool headless = driver != nullptr &&
                    (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    waitsForEvents = !headless;
    // Without a display server (offscreen, dummy) "accelerated" means a
    // software OpenGL with a pool of threads; SDL's own software renderer
    // costs a fraction of that.
    if (headless) {
        sdl.SetHint(SDL_HINT_RENDER_DRIVER, "software");
        sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    renderer = CreateWindowRenderer();
    if (renderer == nullptr) {
        *error = sdl.GetError();
        sdl.DestroyWindow(window);
        window = nullptr;
        sdl.QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // The headless drivers have no refresh to wait for.
    refreshMs = headless ? 0 : RefreshMs();
    InstallHostSignals();
    // The window does not own the terminal it was started from: Ctrl+Z there
    // stops the program as it stops any other.
    LetStopSignalStop(true);
    sdl.StartTextInput();
    mouseWanted = options.mouse;
    blinkEpochMs = HostNowMs();
    frameDirty = true;
    keyQueue.clear();
    // Full screen from the start as Alt+Enter makes it, once SDL has seen
    // the window shown (it sizes a window created full screen back to its
    // windowed size then), so that leaving it gives the window its size.
    if (options.fullscreen) {
        PumpEvents();
        ToggleFullScreen();
    }
    Draw();
    return true;
}

void CloseWindow() {
    if (window == nullptr) {
        return;
    }
    // A display that is gone is asked nothing more.
    if (X11DisplayLost()) {
        renderer = nullptr;
        window = nullptr;
        scaledTexture = frameTexture = nullptr;
        RemoveHostSignals();
        return;
    }
    sdl.StopTextInput();
    DestroyTextures();
    sdl.DestroyRenderer(renderer);
    sdl.DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    RemoveHostSignals();
}

void PresentWindow() {
    PumpEvents();
    frameDirty = true;
    if (MsToRefreshOver(HostNowMs()) > 0) {
        presentPending = true;
        return;
    }
    Draw();
}

bool ReadWindowKey(int timeoutMs, std::string* key) {
    int64_t deadline = HostNowMs() + timeoutMs;
    for (;;) {
        DrainHostSignals();
        if (PendingQuitSignal() != 0) {
            HostQuit(PendingQuitSignal());
        }
        PumpEvents();
        if (!keyQueue.empty()) {
            *key = keyQueue.front();
            keyQueue.pop_front();
            return true;
        }
        if (presentPending && MsToRefreshOver(HostNowMs()) == 0) {
            Draw();
        }
        KeepBlinking();
        int64_t now = HostNowMs();
        if (now >= deadline) {
            return false;
        }
        int wait = static_cast<int>(std::min<int64_t>(deadline - now, MAX_WAIT_MS));
        if (presentPending) {
            wait = std::min(wait, MsToRefreshOver(now));
        }
        if (FrameBlinks(ShownFrame())) {
            wait = std::min(wait, MsToNextBlink(now));
        }
        if (waitsForEvents) {
            SDL_Event event;
            if (sdl.WaitEventTimeout(&event, wait)) {
                HandleEvent(event);
            }
        } else {
            pollfd fd = {HostSignalFd(), POLLIN, 0};
            poll(&fd, 1, wait);
        }
    }
}

// The window keeps no terminal to give up, has no cells to count, and
// knows what it shows: these are no-ops.
void SuspendWindow(bool) {}
void ResumeWindow() {}
void RepaintWindow() {}
int NoTerminalSize() {
    return 0;
}
Pictures WindowPictures() {
    return PICTURES_BLOCKS;
}

}  // namespace

const Presenter WINDOW_PRESENTER = {
    .kind = DISPLAY_WINDOW,
    .usable = HaveDisplay,
    .unusableAsked = nullptr,
    .failedAsked = "cannot open a window: ",
    .failedAuto = "the window did not open ({})",
    .open = OpenWindow,
    .close = CloseWindow,
    .present = PresentWindow,
    .readKey = ReadWindowKey,
    .suspend = SuspendWindow,
    .resume = ResumeWindow,
    .repaint = RepaintWindow,
    .rows = NoTerminalSize,
    .columns = NoTerminalSize,
    .pictures = WindowPictures,
};

}  // namespace host
