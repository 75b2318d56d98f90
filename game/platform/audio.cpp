// Where the card's samples go: the host audio device, a WAV file, or nowhere.
//
// With a device the audio callback pulls the card (under the host's audio
// lock), resampled to the device rate, and so sets the card's pace. Without
// one the card keeps the monotonic clock's pace.
// The WAV capture (8-bit unsigned mono PCM): a 44-byte RIFF header, "fmt "
// chunk of 16 bytes (format 1, 1 channel, rate, byte rate = rate, block
// align 1, 8 bits), then the "data" chunk of every byte played, in order.
// The header names the rate of the first block; the sizes are filled in
// when the capture finishes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/platform/machine.h"

namespace tavarix {

void (*testPlayedByte)(uint8_t byte) = nullptr;
void (*testStartedBlock)(uint32_t address, int bytes, double rate, bool highSpeed) = nullptr;
void (*testEndedBlock)(int played, bool cut) = nullptr;

namespace {

const int WAVE_HEADER_BYTES = 44;
const uint32_t DEFAULT_WAVE_RATE = 11025;

std::FILE* waveFile = nullptr;
uint32_t waveBytes = 0;
uint32_t waveRate = 0;  // 0 until the first block names it

void PutLittle(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++)
        at[i] = uint8_t(value >> (8 * i));
}

void WriteWaveHeader() {
    uint8_t header[WAVE_HEADER_BYTES];
    uint32_t rate = waveRate != 0 ? waveRate : DEFAULT_WAVE_RATE;
    std::memcpy(header, "RIFF", 4);
    PutLittle(header + 4, 36 + waveBytes, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLittle(header + 16, 16, 4);
    PutLittle(header + 20, 1, 2);  // PCM
    PutLittle(header + 22, 1, 2);  // mono
    PutLittle(header + 24, rate, 4);
    PutLittle(header + 28, rate, 4);
    PutLittle(header + 32, 1, 2);
    PutLittle(header + 34, 8, 2);
    std::memcpy(header + 36, "data", 4);
    PutLittle(header + 40, waveBytes, 4);
    std::fseek(waveFile, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, waveFile);
    std::fseek(waveFile, 0, SEEK_END);
}

}  // namespace

void CardPlayedByte(uint8_t byte) {
    if (waveFile != nullptr) {
        std::fputc(byte, waveFile);
        waveBytes++;
    }
    if (testPlayedByte != nullptr) testPlayedByte(byte);
}

void CardStartedBlock(uint32_t address, int bytes, double rate, bool highSpeed) {
    if (waveRate == 0) waveRate = uint32_t(rate);
    if (testStartedBlock != nullptr) testStartedBlock(address, bytes, rate, highSpeed);
}

void CardEndedBlock(int played, bool cut) {
    if (testEndedBlock != nullptr) testEndedBlock(played, cut);
}

bool OpenWaveCapture(const std::string& path, std::string* error) {
    waveFile = std::fopen(path.c_str(), "wb");
    if (waveFile == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    waveBytes = 0;
    waveRate = 0;
    WriteWaveHeader();
    return true;
}

void FinishWaveCapture() {
    if (waveFile == nullptr) return;
    WriteWaveHeader();
    std::fclose(waveFile);
    waveFile = nullptr;
}

}  // namespace tavarix
