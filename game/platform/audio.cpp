// Where the card's samples go: the host audio device, a WAV file, or nowhere.
//
// With a device the audio callback pulls the card (under the host's audio
// lock), resampled to the device rate, and so sets the card's pace. Without
// one the card keeps the monotonic clock's pace.
// The WAV capture (8-bit unsigned mono PCM): a 44-byte RIFF header, "fmt "
// chunk of 16 bytes (format 1, 1 channel, rate, byte rate = rate, block
// align 1, 8 bits), then the "data" chunk; the sizes are filled in when the
// capture finishes. It holds what a listener hears: one output rate
// (CAPTURE_RATE, the audio device's), each block's bytes resampled to it
// from the block's own rate (linear interpolation), and the time between
// blocks as silence, up to MAX_CAPTURE_GAP_SECONDS of it. Its file is
// opened by the rule every output of both programs follows
// (host/output_path.h). Every write, seek and close is checked: the first
// failure is said once and ends the capture (the game and its sound go
// on), and the game's exit status is 1 at the end.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/platform/machine.h"
#include "host/options.h"
#include "host/output_path.h"

namespace tavarix {

void (*testPlayedByte)(uint8_t byte) = nullptr;
void (*testStartedBlock)(uint32_t address, int bytes, double rate, bool highSpeed) = nullptr;
void (*testEndedBlock)(int played, bool cut) = nullptr;

namespace {

const int WAVE_HEADER_BYTES = 44;
const double MAX_CAPTURE_GAP_SECONDS = 2.0;

std::FILE* waveFile = nullptr;
std::string wavePath;
bool waveFailed = false;
// A pipe cannot seek back: its header goes first, once, the sizes unknown
// (all ones, as streaming tools write them).
bool waveSeekable = true;
const uint32_t UNKNOWN_SIZE = 0xFFFFFFFF;
uint32_t waveBytes = 0;
// The resampling: the rate of the block playing, the last byte played and
// where the next output sample lies after it (in input samples, 0..1).
double inputRate = 0;
double position = 0;
uint8_t previousByte = SILENCE;
bool leadIn = true;  // the next byte starts a sound: nothing to lead in from
// When the block playing started and when the last one ended (the time its
// last played byte was due); a negative end: nothing played yet.
double blockStarted = 0;
double lastEnded = -1;

void SayCaptureFailed(int error) {
    std::fprintf(stderr, "tavarix: writing '%s' failed: %s\n",
                 host::PrintableText(wavePath).c_str(), std::strerror(error));
    waveFailed = true;
}

// Says why the capture failed, once, and ends it.
void CaptureFailed(int error) {
    SayCaptureFailed(error);
    std::fclose(waveFile);
    waveFile = nullptr;
}

void PutSample(uint8_t value) {
    if (waveFile == nullptr) return;
    if (std::fputc(value, waveFile) == EOF) {
        CaptureFailed(errno);
        return;
    }
    waveBytes++;
}

void PutSilence(double seconds) {
    long samples = long(seconds * CAPTURE_RATE + 0.5);
    for (long i = 0; i < samples; i++)
        PutSample(SILENCE);
    leadIn = true;
}

// The output samples that fall between the previous byte and this one.
void Resample(uint8_t byte) {
    if (inputRate <= 0) return;
    double step = inputRate / CAPTURE_RATE;
    if (leadIn) {
        previousByte = byte;
        position = 0;
        leadIn = false;
    }
    while (position < 1) {
        double value = previousByte + (double(byte) - previousByte) * position;
        PutSample(uint8_t(value + 0.5));
        position += step;
    }
    position -= 1;
    previousByte = byte;
}

void PutLittle(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++)
        at[i] = uint8_t(value >> (8 * i));
}

bool WriteWaveHeader() {
    uint8_t header[WAVE_HEADER_BYTES];
    uint32_t rate = CAPTURE_RATE;
    std::memcpy(header, "RIFF", 4);
    PutLittle(header + 4, waveSeekable ? 36 + waveBytes : UNKNOWN_SIZE, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLittle(header + 16, 16, 4);
    PutLittle(header + 20, 1, 2);  // PCM
    PutLittle(header + 22, 1, 2);  // mono
    PutLittle(header + 24, rate, 4);
    PutLittle(header + 28, rate, 4);
    PutLittle(header + 32, 1, 2);
    PutLittle(header + 34, 8, 2);
    std::memcpy(header + 36, "data", 4);
    PutLittle(header + 40, waveSeekable ? waveBytes : UNKNOWN_SIZE, 4);
    if ((waveSeekable && std::fseek(waveFile, 0, SEEK_SET) != 0) ||
        std::fwrite(header, 1, sizeof header, waveFile) != sizeof header ||
        (waveSeekable && std::fseek(waveFile, 0, SEEK_END) != 0)) {
        CaptureFailed(errno);
        return false;
    }
    return true;
}

}  // namespace

void CardPlayedByte(uint8_t byte) {
    if (waveFile != nullptr) Resample(byte);
    if (testPlayedByte != nullptr) testPlayedByte(byte);
}

void CardStartedBlock(uint32_t address, int bytes, double rate, bool highSpeed) {
    if (waveFile != nullptr) {
        double now = hooks.monotonicSeconds();
        if (lastEnded >= 0 && now > lastEnded)
            PutSilence(std::min(now - lastEnded, MAX_CAPTURE_GAP_SECONDS));
        blockStarted = now;
        inputRate = rate;
    }
    if (testStartedBlock != nullptr) testStartedBlock(address, bytes, rate, highSpeed);
}

void CardEndedBlock(int played, bool cut) {
    if (waveFile != nullptr && inputRate > 0) lastEnded = blockStarted + played / inputRate;
    if (testEndedBlock != nullptr) testEndedBlock(played, cut);
}

bool OpenWaveCapture(const std::string& path, std::string* error) {
    host::OutputTarget target;
    int problem = host::OpenOutputTarget(path, &target);
    if (problem == host::OUTPUT_DANGLING_LINK) {
        *error = host::DanglingLinkMessage(path);
        return false;
    }
    int fd = target.fd;
    if (problem == 0 && fd < 0) {
        // Nothing at the name: made here, and never through a link put
        // there since it was looked at.
        fd = open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) problem = errno;
    } else if (problem == 0 && target.regular && ftruncate(fd, 0) != 0) {
        problem = errno;
    }
    if (problem == 0 && (waveFile = fdopen(fd, "wb")) == nullptr) problem = errno;
    if (problem != 0) {
        if (fd >= 0) close(fd);
        *error = "cannot write " + path + ": " + host::OutputProblemText(problem);
        return false;
    }
    wavePath = path;
    waveFailed = false;
    waveSeekable = lseek(fd, 0, SEEK_CUR) >= 0;
    waveBytes = 0;
    inputRate = 0;
    position = 0;
    previousByte = SILENCE;
    leadIn = true;
    lastEnded = -1;
    WriteWaveHeader();
    return true;
}

void FinishWaveCapture() {
    if (waveFile == nullptr) return;
    if (waveSeekable && !WriteWaveHeader()) return;
    int closed = std::fclose(waveFile);
    waveFile = nullptr;
    if (closed != 0) SayCaptureFailed(errno);
}

bool WaveCaptureFailed() {
    return waveFailed;
}

}  // namespace tavarix
