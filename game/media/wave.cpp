// WAV playback through the card driver: the 44-byte header is skipped and the
// rest played as 8-bit unsigned mono at the caller's rate, in blocks of
// WAVE_BLOCK_SIZE bytes, each one single-cycle DMA transfer from one buffer.
#include <algorithm>
#include <cstring>

#include "game/media/media.h"
#include "game/platform/platform.h"

namespace tavarix {

namespace {

// The buffer the card may still be playing from; it lives until the next
// sound has started from a buffer of its own.
uint32_t playingBuffer = 0;

void ReplacePlayingBuffer(uint32_t buffer) {
    if (playingBuffer != 0 && playingBuffer != buffer) FreeDmaBuffer(playingBuffer);
    playingBuffer = buffer;
}

}  // namespace

void PlayWave(const char* fileName, double sampleRate) {
    int16_t irq = 0;
    ReadBlasterSettings(blasterSettings.dmaChannel, blasterSettings.basePort, irq);
    // Without a configured card the card's ports would land on the DMA
    // controller's own (base 0), so nothing is sent at all.
    if (blasterSettings.basePort == 0) return;
    SetSpeaker(1);
    int16_t right = 13;
    int16_t left = 13;
    MasterVolume(right, left, 0);

    // A missing file plays nothing, and nothing creates it.
    if (!FileExists(fileName)) return;
    std::string bytes = ReadFileBytes(fileName);
    if (bytes.size() <= size_t(WAVE_HEADER_SIZE)) return;
    int32_t samples = int32_t(bytes.size()) - WAVE_HEADER_SIZE;

    uint32_t buffer = AllocateDmaBuffer(WAVE_BLOCK_SIZE);
    uint8_t* memory = Memory() + buffer;
    int32_t rate = int32_t(sampleRate);
    for (int32_t k = 0;; k++) {
        int32_t from = k * WAVE_BLOCK_SIZE;
        int32_t got = std::clamp(samples - from, 0, WAVE_BLOCK_SIZE);
        if (got > 0) std::memcpy(memory, bytes.data() + WAVE_HEADER_SIZE + from, size_t(got));
        std::memset(memory + got, 0, size_t(WAVE_BLOCK_SIZE - got));

        int32_t length = std::min(samples, WAVE_BLOCK_SIZE);
        int32_t segment = int32_t(buffer >> 4);
        int32_t offset = int32_t(buffer & 0x0F);
        StartOutputBlock(segment, offset, length, rate);
        if (k == 0) ReplacePlayingBuffer(buffer);

        // Kept: a file of exactly whole blocks ends with a block of zero bytes,
        // since only a short read tells the loop that the file has ended.
        if (got < WAVE_BLOCK_SIZE) break;
        // Each block but the last is played out before the next replaces the
        // buffer's bytes and restarts the card.
        WaitOutputBlockDone();
    }
}

}  // namespace tavarix
