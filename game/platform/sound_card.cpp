// The Sound Blaster at base 0x220 (DSP version 4.05), 8-bit DMA channel 1.
//
// Ports from the base:
//   +0x04 mixer index, +0x05 mixer data (registers kept as written; 0x22 is
//         the master volume, left in the high and right in the low nibble)
//   +0x06 DSP reset: 1 then 0 resets, and 0xAA waits to be read
//   +0x0A DSP read data; +0x0E read status (bit 7: a byte waits)
//   +0x0C DSP command and data; read: write status (bit 7: busy, never here)
// DSP commands: 0x40 tc (time constant), 0x14 lo hi (single-cycle 8-bit
// output of (hi * 256 + lo) + 1 bytes at 1 000 000 / (256 - tc) samples per
// second), 0x48 lo hi (block size for high speed), 0x91 (high-speed
// single-cycle output at 256 000 000 / (65 536 - tc * 256)), 0xD0/0xD4 halt
// and continue DMA, 0xD1/0xD3 speaker on/off, 0xD8 speaker status, 0xE1
// version (4, then 5). Samples are unsigned 8-bit mono fetched through the
// DMA controller; a new start cuts the block that is playing; with the
// speaker off the card runs on but plays silence.
#include <deque>

#include "game/platform/machine.h"

namespace tavarix {

namespace {

const uint16_t MIXER_INDEX = CARD_BASE + 0x04;
const uint16_t MIXER_DATA = CARD_BASE + 0x05;
const uint16_t DSP_RESET = CARD_BASE + 0x06;
const uint16_t DSP_READ_DATA = CARD_BASE + 0x0A;
const uint16_t DSP_WRITE = CARD_BASE + 0x0C;
const uint16_t DSP_READ_STATUS = CARD_BASE + 0x0E;

const uint8_t DSP_READY = 0x7F;
const uint8_t DSP_DATA_WAITING = 0xFF;
const uint8_t DSP_NO_DATA = 0x7F;
const uint8_t DSP_RESET_ANSWER = 0xAA;
const uint8_t DEFAULT_VERSION_MAJOR = 4;
const uint8_t DEFAULT_VERSION_MINOR = 5;

const uint8_t CMD_DIRECT_OUTPUT = 0x10;
const uint8_t CMD_OUTPUT_8BIT = 0x14;
const uint8_t CMD_TIME_CONSTANT = 0x40;
const uint8_t CMD_BLOCK_SIZE = 0x48;
const uint8_t CMD_OUTPUT_HIGH_SPEED = 0x91;
const uint8_t CMD_HALT_DMA = 0xD0;
const uint8_t CMD_SPEAKER_ON = 0xD1;
const uint8_t CMD_SPEAKER_OFF = 0xD3;
const uint8_t CMD_CONTINUE_DMA = 0xD4;
const uint8_t CMD_SPEAKER_STATUS = 0xD8;
const uint8_t CMD_VERSION = 0xE1;

const uint8_t MIXER_RESET = 0x00;
const uint8_t MIXER_MASTER = 0x22;
const uint8_t MIXER_MASTER_DEFAULT = 0xCC;

// What 0xE1 answers; tests ask for older cards.
uint8_t versionMajor = DEFAULT_VERSION_MAJOR;
uint8_t versionMinor = DEFAULT_VERSION_MINOR;
// The DSP's command in progress and the data bytes it still needs.
uint8_t command = 0;
int argumentsNeeded = 0;
uint8_t arguments[2];
int argumentsHave = 0;

std::deque<uint8_t> readQueue;
uint8_t lastRead = 0;
bool resetHeld = false;

uint8_t timeConstant = 0;
uint16_t blockSize = 0;
bool speakerOn = false;
bool halted = false;
uint8_t mixerIndex = 0;
uint8_t mixer[256];

struct Block {
    bool active;
    int total;
    int played;
    double rate;
};
Block block = {};
double lastRate = 22050;

bool clockDriven = true;
double lastTime = 0;
double owed = 0;  // clock-driven: samples due but not yet played

// Device rendering: the two samples between which the output lies.
double phase = 0;
double previousSample = SILENCE;
double currentSample = SILENCE;

int ArgumentCount(uint8_t cmd) {
    switch (cmd) {
        case CMD_TIME_CONSTANT:
        case CMD_DIRECT_OUTPUT:
            return 1;
        case CMD_OUTPUT_8BIT:
        case CMD_BLOCK_SIZE:
            return 2;
        default:
            return 0;
    }
}

void EndBlock(bool cut) {
    if (!block.active) return;
    block.active = false;
    CardEndedBlock(block.played, cut);
}

void StartBlock(int bytes, double rate, bool highSpeed) {
    EndBlock(true);
    block = {true, bytes, 0, rate};
    lastRate = rate;
    halted = false;
    owed = 0;
    CardStartedBlock(DmaAddress(CARD_DMA_CHANNEL), bytes, rate, highSpeed);
}

double NormalRate() {
    return 1000000.0 / (256 - timeConstant);
}

double HighSpeedRate() {
    return 256000000.0 / (65536 - timeConstant * 256);
}

void Execute() {
    switch (command) {
        case CMD_TIME_CONSTANT:
            timeConstant = arguments[0];
            break;
        case CMD_OUTPUT_8BIT:
            StartBlock((arguments[0] | arguments[1] << 8) + 1, NormalRate(), false);
            break;
        case CMD_BLOCK_SIZE:
            blockSize = uint16_t(arguments[0] | arguments[1] << 8);
            break;
        case CMD_OUTPUT_HIGH_SPEED:
            StartBlock(blockSize + 1, HighSpeedRate(), true);
            break;
        case CMD_HALT_DMA:
            halted = true;
            break;
        case CMD_CONTINUE_DMA:
            halted = false;
            break;
        case CMD_SPEAKER_ON:
            speakerOn = true;
            break;
        case CMD_SPEAKER_OFF:
            speakerOn = false;
            break;
        case CMD_SPEAKER_STATUS:
            readQueue.push_back(speakerOn ? 0xFF : 0x00);
            break;
        case CMD_VERSION:
            readQueue.push_back(versionMajor);
            readQueue.push_back(versionMinor);
            break;
        default:
            break;
    }
}

// A byte the program wrote to the DSP: a command, or the next of its
// arguments (the driver's side of this is DspWrite in game/media).
void TakeDspByte(uint8_t value) {
    if (argumentsNeeded > 0) {
        arguments[argumentsHave++] = value;
        if (--argumentsNeeded == 0) Execute();
        return;
    }
    command = value;
    argumentsHave = 0;
    argumentsNeeded = ArgumentCount(value);
    if (argumentsNeeded == 0) Execute();
}

void ResetMixer() {
    for (uint8_t& r : mixer)
        r = 0;
    mixer[MIXER_MASTER] = MIXER_MASTER_DEFAULT;
}

// Plays the block's next byte; false when the block has none to give (not
// playing, halted, or the DMA channel does not deliver).
bool NextSample(uint8_t* sample) {
    if (!block.active || halted) return false;
    uint8_t byte;
    if (!DmaFetch(CARD_DMA_CHANNEL, &byte)) return false;
    *sample = speakerOn ? byte : SILENCE;
    block.played++;
    CardPlayedByte(*sample);
    if (block.played >= block.total) EndBlock(false);
    return true;
}

}  // namespace

void SetCardVersion(uint8_t major, uint8_t minor) {
    versionMajor = major;
    versionMinor = minor;
}

void ResetCard() {
    versionMajor = DEFAULT_VERSION_MAJOR;
    versionMinor = DEFAULT_VERSION_MINOR;
    command = 0;
    argumentsNeeded = argumentsHave = 0;
    readQueue.clear();
    lastRead = 0;
    resetHeld = false;
    timeConstant = 0;
    blockSize = 0;
    speakerOn = false;
    halted = false;
    mixerIndex = 0;
    ResetMixer();
    block = {};
    lastRate = 22050;
    owed = 0;
    lastTime = hooks.monotonicSeconds();
    phase = 0;
    previousSample = currentSample = SILENCE;
}

bool CardPort(uint16_t port) {
    return port >= CARD_BASE && port <= CARD_BASE + 0x0F;
}

void CardOut(uint16_t port, uint8_t value) {
    switch (port) {
        case MIXER_INDEX:
            mixerIndex = value;
            break;
        case MIXER_DATA:
            if (mixerIndex == MIXER_RESET) {
                ResetMixer();
            } else {
                mixer[mixerIndex] = value;
            }
            break;
        case DSP_RESET:
            if (value & 1) {
                resetHeld = true;
            } else if (resetHeld) {
                resetHeld = false;
                EndBlock(true);
                command = 0;
                argumentsNeeded = argumentsHave = 0;
                speakerOn = false;
                halted = false;
                readQueue.clear();
                readQueue.push_back(DSP_RESET_ANSWER);
            }
            break;
        case DSP_WRITE:
            TakeDspByte(value);
            break;
        default:
            break;
    }
}

uint8_t CardIn(uint16_t port) {
    switch (port) {
        case MIXER_INDEX:
            return mixerIndex;
        case MIXER_DATA:
            return mixer[mixerIndex];
        case DSP_READ_DATA:
            if (!readQueue.empty()) {
                lastRead = readQueue.front();
                readQueue.pop_front();
            }
            return lastRead;
        case DSP_WRITE:
            return DSP_READY;
        case DSP_READ_STATUS:
            return readQueue.empty() ? DSP_NO_DATA : DSP_DATA_WAITING;
        default:
            return 0xFF;
    }
}

void SetCardClockDriven(bool driven) {
    clockDriven = driven;
    lastTime = hooks.monotonicSeconds();
    owed = 0;
}

void CatchUpCard() {
    if (!clockDriven) return;
    double now = hooks.monotonicSeconds();
    double elapsed = now - lastTime;
    lastTime = now;
    if (!block.active || halted || elapsed <= 0) {
        owed = 0;
        return;
    }
    owed += elapsed * block.rate;
    uint8_t sample;
    while (owed >= 1) {
        if (!NextSample(&sample)) {
            // A stalled transfer does not save up time: the card waits.
            owed = 0;
            break;
        }
        owed -= 1;
    }
}

double CardSecondsLeft() {
    if (!block.active || halted || block.rate <= 0) return 0;
    return (block.total - block.played) / block.rate;
}

void RenderCard(float* out, int frames, int deviceRate) {
    double volume = ((mixer[MIXER_MASTER] >> 4) + (mixer[MIXER_MASTER] & 15)) / 30.0;
    for (int i = 0; i < frames; i++) {
        double rate = block.active ? block.rate : lastRate;
        phase += rate / deviceRate;
        while (phase >= 1) {
            phase -= 1;
            previousSample = currentSample;
            uint8_t sample;
            currentSample = NextSample(&sample) ? sample : SILENCE;
        }
        double value = previousSample + (currentSample - previousSample) * phase;
        out[i] = float((value - SILENCE) / SILENCE * volume);
    }
}

}  // namespace tavarix
