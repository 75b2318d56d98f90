// Pictures, palette fades, the Sound Blaster driver and WAV playback. All of
// it reaches the hardware through PortOut, PortIn and the emulated memory.
#pragma once

#include <cstdint>
#include <string>

namespace tavarix {

// ---- Pictures and palette --------------------------------------------------

// Shows NAME.KUV with NAME.PAL (base name, e.g. "MENU") in the picture mode;
// in English NAME-EN, the same picture with English words, where it is there.
void ShowPicture(const char* baseName);
// Fades colours 1-189 to black over 63 display refreshes.
void FadeToBlack();
// Back to the text mode; the way out of the picture mode always passes
// through the 640x480 mode.
void LeavePictureMode();

// One fade step of one palette component: |x - 1|.
inline int FadeComponent(int x) {
    return x > 0 ? x - 1 : 1;
}
// A palette file number as the signed 16-bit value the palette buffer holds.
int16_t PaletteValue(double number);

// ---- Sound Blaster driver --------------------------------------------------

// The card's settings, shared by every driver operation; all 0 at start.
struct BlasterSettings {
    int16_t basePort;
    int16_t dmaChannel;
    int16_t dmaCountPort;  // count register of dmaChannel, set by StartOutputBlock
};
extern BlasterSettings blasterSettings;

// Offsets from the base port.
const int DSP_MIXER_INDEX = 0x04;
const int DSP_MIXER_DATA = 0x05;
const int DSP_READ_DATA = 0x0A;
const int DSP_WRITE = 0x0C;        // write: command or data; read: write status
const int DSP_READ_STATUS = 0x0E;  // bit 7 set: a byte waits at DSP_READ_DATA
const int DSP_BUSY_BIT = 0x80;

const int DSP_SET_TIME_CONSTANT = 0x40;
const int DSP_OUTPUT_8BIT = 0x14;
const int DSP_SET_BLOCK_SIZE = 0x48;
const int DSP_OUTPUT_8BIT_HIGH_SPEED = 0x91;
const int DSP_GET_VERSION = 0xE1;
const int DSP_SPEAKER_ON = 0xD1;
const int DSP_SPEAKER_OFF = 0xD3;
const int MIXER_MASTER_VOLUME = 0x22;

// 8237 DMA controller, channels 0-3.
const int DMA_SINGLE_MASK = 0x0A;
const int DMA_MODE = 0x0B;
const int DMA_CLEAR_FLIP_FLOP = 0x0C;
const int DMA_MODE_SINGLE_READ = 0x48;  // single transfer, upward, no auto-init, memory to device
const int DMA_MASK_BIT = 0x04;

const int32_t HIGH_SPEED_RATE = 23000;
// How many status polls DspWrite and DspRead make before giving up: a few
// milliseconds of bus reads on a real PC, at once on the emulated one.
const int DSP_POLL_LIMIT = 4096;

// The messages the driver prints on the current screen.
extern const char* const MESSAGE_NO_BLASTER;
extern const char* const MESSAGE_DMA_CHANNEL;
extern const char* const MESSAGE_HIGH_SPEED;

// Fills dma, base and irq from a BLASTER value (A: hex base of up to three
// digits, I: irq digit, D: dma digit; upper-case letters only, later fields
// override earlier ones). Fields that are absent leave their variable alone.
void ParseBlaster(const std::string& value, int16_t& dma, int16_t& base, int16_t& irq);
// The same from the BLASTER variable; a missing or empty one prints
// MESSAGE_NO_BLASTER and changes nothing.
void ReadBlasterSettings(int16_t& dma, int16_t& base, int16_t& irq);

// Writes the low byte of value to the DSP once it can take it; a DSP that
// stays busy for DSP_POLL_LIMIT polls gets nothing.
void DspWrite(int16_t value);
// The next byte from the DSP, or 0 when none comes within DSP_POLL_LIMIT polls.
int16_t DspRead();
// The DSP version as major.minor (4.13 for 4 and 13).
float DspVersion();
float VersionNumber(int major, int minor);
// High-speed output needs DSP version 3.0 or later.
inline bool HighSpeedCapable(float version) {
    return !(version < 3.0f);
}
void SetSpeaker(int16_t on);
// get non-zero: reads mixer register 0x22 into left and right (0-15 each);
// zero: writes left * 16 + right to it.
void MasterVolume(int16_t& right, int16_t& left, int16_t get);

// The time constant byte for a rate: normal speed below HIGH_SPEED_RATE, the
// high byte of the 16-bit constant at and above it.
int NormalTimeConstant(int32_t rate);
int HighSpeedTimeConstant(int32_t rate);

// Starts 8-bit unsigned mono output of length bytes at segment:offset at
// rate samples per second and returns at once; length becomes length - 1.
void StartOutputBlock(int32_t& segment, int32_t& offset, int32_t& length, int32_t& rate);
// Whether the last StartOutputBlock got the card playing.
bool OutputBlockStarted();
// Waits, polling the DMA count, until the block last started has been played
// or stops making progress. Returns whether it reached the end.
bool WaitOutputBlockDone();

// ---- WAV playback ----------------------------------------------------------

const int32_t WAVE_HEADER_SIZE = 44;
const int32_t WAVE_BLOCK_SIZE = 32767;

// Starts a WAV file ("ZS.WAV") at the given rate; returns once its last
// block is playing.
void PlayWave(const char* fileName, double sampleRate);

}  // namespace tavarix
