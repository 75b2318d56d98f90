// The audio device (SDL2, loaded when the device is opened): a pull
// callback on SDL's audio thread, mono 32-bit float at 44.1 kHz or what
// the device gives, with a power-of-two buffer.
#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/window/sdl_runtime.h"

namespace host {

namespace {

const int AUDIO_RATE = 44100;
const int AUDIO_BUFFER_FRAMES = 1024;  // a power of two, about 23 ms

SDL_AudioDeviceID audioDevice = 0;
void (*audioPull)(float*, int, int, void*) = nullptr;
void* audioUser = nullptr;
int audioRate = 0;
bool audioFailureSaid = false;

void AudioCallback(void*, Uint8* stream, int bytes) {
    int frames = bytes / static_cast<int>(sizeof(float));
    audioPull(reinterpret_cast<float*>(stream), frames, audioRate, audioUser);
}

// Said once: the program goes on without sound.
void SayNoSound(const char* before, const char* cause, const char* after) {
    if (!audioFailureSaid) {
        std::fprintf(stderr, "host: %s%s%s\n", before, cause, after);
        audioFailureSaid = true;
    }
}

}  // namespace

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
        SayNoSound("no sound (", missing.c_str(), "); going on without it");
        return false;
    }
    if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SayNoSound("no sound (", sdl.GetError(), "); going on without it");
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
        SayNoSound("no sound device (", sdl.GetError(), "); going on without sound");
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
