// I/O ports of the emulated PC, one byte at a time, and the VGA DAC.
//
//   0x00-0x0F, 0x81-0x83, 0x87  8237 DMA controller and page registers (dma.cpp)
//   0x3C7  DAC read index (write); DAC state (read: 3 reading, 0 writing)
//   0x3C8  DAC write index
//   0x3C9  DAC data: red, green, blue of the indexed colour in turn; the
//          index moves on after blue. Only the low 6 bits of a value are kept.
//   0x220-0x22F  the Sound Blaster (sound_card.cpp)
// Every other port reads 0xFF (an empty bus) and ignores writes.
#include "game/platform/machine.h"

namespace tavarix {

namespace {

const uint16_t DAC_READ_INDEX = 0x3C7;
const uint16_t DAC_WRITE_INDEX = 0x3C8;
const uint16_t DAC_DATA = 0x3C9;
const uint8_t DAC_COMPONENT_MASK = 0x3F;
const uint8_t DAC_STATE_READING = 3;
const uint8_t DAC_STATE_WRITING = 0;
const uint8_t OPEN_BUS = 0xFF;

uint8_t dacWriteIndex = 0;
uint8_t dacWriteComponent = 0;
uint8_t dacReadIndex = 0;
uint8_t dacReadComponent = 0;
bool dacReading = false;

bool DmaPort(uint16_t port) {
    return port <= 0x0F || port == 0x81 || port == 0x82 || port == 0x83 || port == 0x87;
}

void DacOut(uint16_t port, uint8_t value) {
    if (port == DAC_READ_INDEX) {
        dacReadIndex = value;
        dacReadComponent = 0;
        dacReading = true;
    } else if (port == DAC_WRITE_INDEX) {
        dacWriteIndex = value;
        dacWriteComponent = 0;
        dacReading = false;
    } else {
        DacPalette()[dacWriteIndex * 3 + dacWriteComponent] = value & DAC_COMPONENT_MASK;
        if (++dacWriteComponent == 3) {
            dacWriteComponent = 0;
            dacWriteIndex++;
        }
    }
}

uint8_t DacIn(uint16_t port) {
    if (port == DAC_READ_INDEX) return dacReading ? DAC_STATE_READING : DAC_STATE_WRITING;
    if (port == DAC_WRITE_INDEX) return dacWriteIndex;
    uint8_t value = DacPalette()[dacReadIndex * 3 + dacReadComponent];
    if (++dacReadComponent == 3) {
        dacReadComponent = 0;
        dacReadIndex++;
    }
    return value;
}

}  // namespace

void ResetPorts() {
    dacWriteIndex = dacWriteComponent = dacReadIndex = dacReadComponent = 0;
    dacReading = false;
    ResetDma();
    ResetCard();
}

void PortOut(uint16_t port, uint8_t value) {
    if (hooks.portAccess != nullptr) hooks.portAccess(port, value, true);
    if (port >= DAC_READ_INDEX && port <= DAC_DATA) {
        DacOut(port, value);
    } else if (DmaPort(port) || CardPort(port)) {
        hooks.lockAudio();
        CatchUpCard();
        if (DmaPort(port)) {
            DmaOut(port, value);
        } else {
            CardOut(port, value);
        }
        hooks.unlockAudio();
    }
}

uint8_t PortIn(uint16_t port) {
    uint8_t value = OPEN_BUS;
    if (port >= DAC_READ_INDEX && port <= DAC_DATA) {
        value = DacIn(port);
    } else if (DmaPort(port) || CardPort(port)) {
        hooks.lockAudio();
        CatchUpCard();
        value = DmaPort(port) ? DmaIn(port) : CardIn(port);
        hooks.unlockAudio();
    }
    if (hooks.portAccess != nullptr) hooks.portAccess(port, value, false);
    return value;
}

}  // namespace tavarix
