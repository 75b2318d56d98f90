// The 8237 DMA controller, channels 0-3 (8-bit transfers).
//
//   0x00 + 2c   channel c's address, 0x01 + 2c its count: written and read
//               low byte then high byte, the flip-flop choosing which
//   0x08        read: status (bits 0-3: channel reached terminal count,
//               cleared by the read); write: command (kept, no effect)
//   0x0A        single mask: bits 0-1 channel, bit 2 set (1) or clear (0)
//   0x0B        mode: bits 0-1 channel, 2-3 transfer (2: memory to device),
//               bit 4 auto-initialise, bit 5 address downward, 6-7 mode
//   0x0C        clear the flip-flop; 0x0D master clear (all masked);
//   0x0E        clear all masks; 0x0F write all masks (bits 0-3)
//   0x87, 0x83, 0x81, 0x82  page registers of channels 0-3 (address bits 16-19)
// The count register holds bytes - 1; each byte handed to the device moves
// the address and counts down; past 0 the count reads 0xFFFF, the channel's
// terminal-count bit is set and, without auto-initialise, it is masked.
#include "game/platform/machine.h"

namespace tavarix {

namespace {

const uint16_t DMA_STATUS = 0x08;
const uint16_t DMA_SINGLE_MASK = 0x0A;
const uint16_t DMA_MODE = 0x0B;
const uint16_t DMA_CLEAR_FLIP_FLOP = 0x0C;
const uint16_t DMA_MASTER_CLEAR = 0x0D;
const uint16_t DMA_CLEAR_MASKS = 0x0E;
const uint16_t DMA_WRITE_MASKS = 0x0F;
const uint16_t PAGE_PORTS[4] = {0x87, 0x83, 0x81, 0x82};

const uint8_t MODE_TRANSFER_BITS = 0x0C;
const uint8_t MODE_TRANSFER_READ = 0x08;  // memory to device
const uint8_t MODE_AUTO_INIT = 0x10;
const uint8_t MODE_DOWNWARD = 0x20;
const uint8_t MASK_SET = 0x04;

struct DmaChannel {
    uint16_t baseAddress;
    uint16_t baseCount;
    uint16_t address;
    uint16_t count;
    uint8_t page;
    uint8_t mode;
};

DmaChannel channels[4];
uint8_t masks = 0x0F;
uint8_t status = 0;
uint8_t command = 0;
bool flipFlopHigh = false;

// Writes one byte of a 16-bit register through the flip-flop.
void WriteHalf(uint16_t* reg, uint8_t value) {
    if (flipFlopHigh) {
        *reg = uint16_t((*reg & 0x00FF) | value << 8);
    } else {
        *reg = uint16_t((*reg & 0xFF00) | value);
    }
    flipFlopHigh = !flipFlopHigh;
}

uint8_t ReadHalf(uint16_t reg) {
    uint8_t value = flipFlopHigh ? uint8_t(reg >> 8) : uint8_t(reg & 0xFF);
    flipFlopHigh = !flipFlopHigh;
    return value;
}

}  // namespace

void ResetDma() {
    for (DmaChannel& c : channels)
        c = {};
    masks = 0x0F;
    status = 0;
    command = 0;
    flipFlopHigh = false;
}

void DmaOut(uint16_t port, uint8_t value) {
    if (port < DMA_STATUS) {
        DmaChannel& c = channels[port / 2];
        if (port % 2 == 0) {
            bool high = flipFlopHigh;
            WriteHalf(&c.baseAddress, value);
            flipFlopHigh = high;
            WriteHalf(&c.address, value);
        } else {
            bool high = flipFlopHigh;
            WriteHalf(&c.baseCount, value);
            flipFlopHigh = high;
            WriteHalf(&c.count, value);
        }
        return;
    }
    for (int channel = 0; channel < 4; channel++) {
        if (port == PAGE_PORTS[channel]) {
            channels[channel].page = value;
            return;
        }
    }
    switch (port) {
        case DMA_STATUS:
            command = value;
            break;
        case DMA_SINGLE_MASK:
            if (value & MASK_SET) {
                masks |= uint8_t(1 << (value & 3));
            } else {
                masks &= uint8_t(~(1 << (value & 3)));
            }
            break;
        case DMA_MODE:
            channels[value & 3].mode = value;
            break;
        case DMA_CLEAR_FLIP_FLOP:
            flipFlopHigh = false;
            break;
        case DMA_MASTER_CLEAR:
            ResetDma();
            break;
        case DMA_CLEAR_MASKS:
            masks = 0;
            break;
        case DMA_WRITE_MASKS:
            masks = value & 0x0F;
            break;
        default:
            break;
    }
}

uint8_t DmaIn(uint16_t port) {
    if (port < DMA_STATUS) {
        const DmaChannel& c = channels[port / 2];
        return ReadHalf(port % 2 == 0 ? c.address : c.count);
    }
    for (int channel = 0; channel < 4; channel++) {
        if (port == PAGE_PORTS[channel]) return channels[channel].page;
    }
    if (port == DMA_STATUS) {
        uint8_t value = status;
        status = 0;
        return value;
    }
    return 0xFF;
}

bool DmaFetch(int channel, uint8_t* byte) {
    if (channel < 0 || channel > 3 || (masks & (1 << channel))) return false;
    DmaChannel& c = channels[channel];
    if ((c.mode & MODE_TRANSFER_BITS) != MODE_TRANSFER_READ) return false;
    *byte = Memory()[DmaAddress(channel)];
    c.address = uint16_t(c.mode & MODE_DOWNWARD ? c.address - 1 : c.address + 1);
    if (c.count == 0) {
        c.count = 0xFFFF;
        status |= uint8_t(1 << channel);
        if (c.mode & MODE_AUTO_INIT) {
            c.address = c.baseAddress;
            c.count = c.baseCount;
        } else {
            masks |= uint8_t(1 << channel);
        }
    } else {
        c.count--;
    }
    return true;
}

uint32_t DmaAddress(int channel) {
    const DmaChannel& c = channels[channel & 3];
    return (uint32_t(c.page) << 16 | c.address) % MEMORY_SIZE;
}

}  // namespace tavarix
