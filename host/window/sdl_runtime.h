// SDL2, loaded at run time: the window presenter and the audio device reach
// SDL through the table `sdl`, filled from libSDL2-2.0.so.0 by LoadSdl the
// first time a window or the audio device is opened. A program that never
// opens either (a conversion, --help, a terminal without sound) maps no
// display or audio library at all, and a machine without SDL still runs in
// the terminal. Private to host/.
#pragma once

#include <SDL.h>

#include <string>

// Every SDL function host/ calls.
#define TAVX_SDL_FUNCTIONS(X) \
    X(CloseAudioDevice)       \
    X(CreateRenderer)         \
    X(CreateTexture)          \
    X(CreateWindow)           \
    X(DestroyRenderer)        \
    X(DestroyTexture)         \
    X(DestroyWindow)          \
    X(GetCurrentVideoDriver)  \
    X(GetDisplayBounds)       \
    X(GetDisplayUsableBounds) \
    X(GetError)               \
    X(GetRendererInfo)        \
    X(GetRendererOutputSize)  \
    X(GetWindowDisplayIndex)  \
    X(GetWindowDisplayMode)   \
    X(GetWindowFlags)         \
    X(GetWindowSize)          \
    X(InitSubSystem)          \
    X(LockAudioDevice)        \
    X(OpenAudioDevice)        \
    X(PauseAudioDevice)       \
    X(PollEvent)              \
    X(QuitSubSystem)          \
    X(RenderClear)            \
    X(RenderCopy)             \
    X(RenderPresent)          \
    X(RenderSetClipRect)      \
    X(RenderTargetSupported)  \
    X(SetHint)                \
    X(SetRenderDrawColor)     \
    X(SetRenderTarget)        \
    X(SetTextureScaleMode)    \
    X(SetWindowFullscreen)    \
    X(SetWindowMinimumSize)   \
    X(StartTextInput)         \
    X(StopTextInput)          \
    X(UnlockAudioDevice)      \
    X(UpdateTexture)          \
    X(WaitEventTimeout)

namespace host {

struct SdlFunctions {
#define TAVX_SDL_POINTER(name) decltype(&::SDL_##name) name;
    TAVX_SDL_FUNCTIONS(TAVX_SDL_POINTER)
#undef TAVX_SDL_POINTER
};

extern SdlFunctions sdl;

// Loads SDL2 and fills `sdl`; true at once when it is loaded already. False
// with the reason in *error when the library or one of its functions is
// missing (then nothing of SDL may be called).
bool LoadSdl(std::string* error);
// A function of the loaded SDL outside the table (one whose header brings
// a window system's own), or null.
void* SdlSymbol(const char* name);

}  // namespace host
