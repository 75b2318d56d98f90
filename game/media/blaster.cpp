// Sound Blaster driver: DSP and mixer at the BLASTER base, 8237 DMA channels 0-3.
//
// Card ports (base +): 0x04 mixer index, 0x05 mixer data, 0x0A DSP read data,
// 0x0C DSP command/data (read: bit 7 = busy), 0x0E DSP read status (bit 7 =
// a byte waits). DMA: 0x0A single mask (channel + 4 masks), 0x0B mode,
// 0x0C flip-flop clear; per channel an address and a count port, written low
// byte then high byte, and a page register for address bits 16-19. The count
// register holds bytes - 1 and reads 0xFFFF once the transfer has run out.
// Output is single-cycle 8-bit unsigned mono, without interrupts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "game/media/media.h"
#include "game/platform/platform.h"

namespace tavarix {

BlasterSettings blasterSettings;

const char* const MESSAGE_NO_BLASTER = "BLASTER environment variable not set.";
const char* const MESSAGE_DMA_CHANNEL = "DMA channels 0-3 only are supported.";
const char* const MESSAGE_HIGH_SPEED =
    "You need a Sound Blaster with a DSP v3.x+ to play at high speed.";

namespace {

struct DmaChannelPorts {
    uint16_t address;
    uint16_t count;
    uint16_t page;
};
const DmaChannelPorts DMA_PORTS[4] = {
    {0x00, 0x01, 0x87}, {0x02, 0x03, 0x83}, {0x04, 0x05, 0x81}, {0x06, 0x07, 0x82}};

const uint16_t DMA_COUNT_DONE = 0xFFFF;
// The wait for a block gives up when the count has not moved over this much
// waiting (the card is not playing), or after this many looks at it.
const int DMA_STALL_MS = 250;
const int DMA_MIN_WAIT_MS = 10;
const int DMA_CHECK_MS = 100;  // first make sure that the count moves at all
const int DMA_MAX_LOOKS = 100;

bool blockStarted = false;
double blockRate = 0;  // the card's rate from the time constant sent

uint16_t CardPort(int offset) {
    return uint16_t(blasterSettings.basePort + offset);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int DigitAt(const std::string& value, size_t at) {
    if (at >= value.size() || value[at] < '0' || value[at] > '9') return 0;
    return value[at] - '0';
}

bool DspWriteByte(int value) {
    for (int poll = 0; poll < DSP_POLL_LIMIT; poll++) {
        if ((PortIn(CardPort(DSP_WRITE)) & DSP_BUSY_BIT) == 0) {
            PortOut(CardPort(DSP_WRITE), uint8_t(value & 0xFF));
            return true;
        }
    }
    return false;
}

// Sends command bytes in order; stops at the first the DSP does not take.
bool DspSend(std::initializer_list<int> bytes) {
    for (int b : bytes) {
        if (!DspWriteByte(b)) return false;
    }
    return true;
}

uint16_t ReadDmaCount(uint16_t countPort) {
    PortOut(DMA_CLEAR_FLIP_FLOP, 0);
    unsigned low = PortIn(countPort);
    unsigned high = PortIn(countPort);
    return uint16_t(low | high << 8);
}

}  // namespace

void ParseBlaster(const std::string& value, int16_t& dma, int16_t& base, int16_t& irq) {
    for (size_t p = 0; p < value.size(); p++) {
        switch (value[p]) {
            case 'A': {
                int number = 0;
                for (size_t q = p + 1; q < value.size() && q <= p + 3; q++) {
                    int digit = HexDigit(value[q]);
                    if (digit < 0) break;
                    number = number * 16 + digit;
                }
                base = int16_t(number);
                break;
            }
            case 'I':
                irq = int16_t(DigitAt(value, p + 1));
                break;
            case 'D':
                dma = int16_t(DigitAt(value, p + 1));
                break;
            default:
                break;
        }
    }
}

void ReadBlasterSettings(int16_t& dma, int16_t& base, int16_t& irq) {
    std::string value = GetEnvironment("BLASTER");
    if (value.empty()) {
        Print(MESSAGE_NO_BLASTER, PRINT_NEWLINE);
        return;
    }
    ParseBlaster(value, dma, base, irq);
}

void DspWrite(int16_t value) {
    DspWriteByte(value);
}

int16_t DspRead() {
    for (int poll = 0; poll < DSP_POLL_LIMIT; poll++) {
        if (PortIn(CardPort(DSP_READ_STATUS)) & DSP_BUSY_BIT)
            return PortIn(CardPort(DSP_READ_DATA));
    }
    return 0;
}

float VersionNumber(int major, int minor) {
    // Written as "major.minor" in decimal, so minor 13 is .13 and minor 5 is .5.
    float scale = 10;
    while (minor >= scale)
        scale *= 10;
    return float(major) + float(minor) / scale;
}

float DspVersion() {
    DspWrite(DSP_GET_VERSION);
    int major = DspRead();
    int minor = DspRead();
    return VersionNumber(major, minor);
}

void SetSpeaker(int16_t on) {
    DspWrite(on ? DSP_SPEAKER_ON : DSP_SPEAKER_OFF);
}

void MasterVolume(int16_t& right, int16_t& left, int16_t get) {
    PortOut(CardPort(DSP_MIXER_INDEX), MIXER_MASTER_VOLUME);
    if (get) {
        left = int16_t(PortIn(CardPort(DSP_MIXER_DATA)) / 16);
        right = int16_t(PortIn(CardPort(DSP_MIXER_DATA)) & 15);
    } else {
        PortOut(CardPort(DSP_MIXER_DATA), uint8_t((left * 16 + right) & 0xFF));
    }
}

int NormalTimeConstant(int32_t rate) {
    return (256 - 1000000 / rate) & 0xFF;
}

int HighSpeedTimeConstant(int32_t rate) {
    return ((65536 - 256000000 / rate) & 0xFFFF) / 256;
}

void StartOutputBlock(int32_t& segment, int32_t& offset, int32_t& length, int32_t& rate) {
    length -= 1;
    int32_t count = length;
    uint32_t address = uint32_t(segment) * 16 + uint32_t(offset);
    blockStarted = false;

    int channel = blasterSettings.dmaChannel;
    if (channel < 0 || channel > 3) {
        Print(MESSAGE_DMA_CHANNEL, PRINT_NEWLINE);
        return;
    }
    // A rate of 0 or less has no time constant; the game never passes one.
    if (rate <= 0) return;
    const DmaChannelPorts& ports = DMA_PORTS[channel];
    blasterSettings.dmaCountPort = int16_t(ports.count);

    PortOut(DMA_SINGLE_MASK, uint8_t(channel + DMA_MASK_BIT));
    PortOut(DMA_CLEAR_FLIP_FLOP, 0);
    PortOut(DMA_MODE, uint8_t(DMA_MODE_SINGLE_READ + channel));
    PortOut(ports.address, uint8_t(address & 0xFF));
    PortOut(ports.address, uint8_t((address & 0xFFFF) / 256));
    PortOut(ports.page, uint8_t((address >> 16) & 0x0F));
    PortOut(ports.count, uint8_t(count & 0xFF));
    PortOut(ports.count, uint8_t((count & 0xFFFF) / 256));
    PortOut(DMA_SINGLE_MASK, uint8_t(channel));

    int countLow = count & 0xFF;
    int countHigh = (count & 0xFFFF) / 256;
    if (rate < HIGH_SPEED_RATE) {
        blockRate = 1000000.0 / (256 - NormalTimeConstant(rate));
        blockStarted = DspSend({DSP_SET_TIME_CONSTANT, NormalTimeConstant(rate), DSP_OUTPUT_8BIT,
                                countLow, countHigh});
    } else {
        if (!HighSpeedCapable(DspVersion())) {
            Print(MESSAGE_HIGH_SPEED, PRINT_NEWLINE);
            return;
        }
        blockStarted =
            DspSend({DSP_SET_TIME_CONSTANT, HighSpeedTimeConstant(rate), DSP_SET_BLOCK_SIZE,
                     countLow, countHigh, DSP_OUTPUT_8BIT_HIGH_SPEED});
    }
}

bool OutputBlockStarted() {
    return blockStarted;
}

bool WaitOutputBlockDone() {
    if (!blockStarted) return false;
    uint16_t countPort = uint16_t(blasterSettings.dmaCountPort);
    uint16_t last = ReadDmaCount(countPort);
    int stalledMs = 0;
    for (int look = 0; look < DMA_MAX_LOOKS && last != DMA_COUNT_DONE; look++) {
        // Sleep for the bytes still to play, then look again.
        int waitMs = int(std::ceil((last + 1) * 1000.0 / blockRate));
        if (look == 0 || stalledMs > 0) waitMs = std::min(waitMs, DMA_CHECK_MS);
        waitMs = std::max(waitMs, DMA_MIN_WAIT_MS);
        Pause(waitMs);
        uint16_t now = ReadDmaCount(countPort);
        stalledMs = now == last ? stalledMs + waitMs : 0;
        if (stalledMs >= DMA_STALL_MS) return false;
        last = now;
    }
    return last == DMA_COUNT_DONE;
}

}  // namespace tavarix
