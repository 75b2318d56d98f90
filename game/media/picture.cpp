// Pictures and palette fades on the VGA picture mode (320x200, 256 colours).
//
// VGA DAC ports: 0x3C8 write index, 0x3C7 read index, 0x3C9 data; three
// components (red, green, blue, 6 bits each) per colour, the index moving on
// after blue.
//
// NAME.PAL: 768 decimal numbers, red/green/blue of colours 0-255 in order.
// NAME.KUV, little-endian: marker byte (ignored), destination segment (2),
// destination offset (2), data length N (2), then N data bytes placed at
// segment * 16 + offset onwards.
#include <cmath>
#include <vector>

#include "game/media/media.h"
#include "game/platform/language.h"
#include "game/platform/platform.h"

namespace tavarix {

namespace {

const uint16_t DAC_READ_INDEX = 0x3C7;
const uint16_t DAC_WRITE_INDEX = 0x3C8;
const uint16_t DAC_DATA = 0x3C9;

const int PALETTE_NUMBERS = 768;
const int KUV_HEADER_SIZE = 7;
const uint32_t FRAME_BUFFER_SIZE = 64000;
const int FADE_STEPS = 63;
const int FADE_LAST_COLOUR = 189;

unsigned ReadWord(const std::string& bytes, int at) {
    return uint8_t(bytes[at]) | unsigned(uint8_t(bytes[at + 1])) << 8;
}

// Copies the data bytes of a KUV file to their destination; bytes that fall
// outside the frame buffer are dropped.
void PlacePicture(const std::string& bytes, const std::string& fileName) {
    if (bytes.size() < size_t(KUV_HEADER_SIZE)) FatalFileError("Input past end of file", fileName);
    uint32_t start = PhysicalAddress(ReadWord(bytes, 1), ReadWord(bytes, 3));
    uint32_t length = ReadWord(bytes, 5);
    if (bytes.size() < KUV_HEADER_SIZE + length) FatalFileError("Input past end of file", fileName);
    uint8_t* memory = Memory();
    for (uint32_t i = 0; i < length; i++) {
        uint32_t address = start + i;
        if (address >= FRAME_BUFFER && address < FRAME_BUFFER + FRAME_BUFFER_SIZE) {
            memory[address] = uint8_t(bytes[KUV_HEADER_SIZE + i]);
        }
    }
}

}  // namespace

int16_t PaletteValue(double number) {
    // Numbers beyond the 16-bit range cannot come from a real palette; they
    // are held at its ends rather than wrapped.
    if (!(number > -32768.5)) return -32768;
    if (number >= 32767.5) return 32767;
    return int16_t(std::lround(number));
}

void ShowPicture(const char* baseName) {
    std::string base = baseName;
    // The English picture carries its words in English; data without it
    // (an older archive) still shows the Finnish one.
    if (CurrentLanguage() == LANGUAGE_EN && FileExists(base + "-EN.KUV") &&
        FileExists(base + "-EN.PAL")) {
        base += "-EN";
    }

    PortOut(DAC_WRITE_INDEX, 0);
    for (int i = 0; i < PALETTE_NUMBERS; i++)
        PortOut(DAC_DATA, 0);

    std::vector<int16_t> palette(PALETTE_NUMBERS);
    std::vector<double> numbers = ReadNumbers(base + ".pal", PALETTE_NUMBERS);
    for (int i = 0; i < PALETTE_NUMBERS && i < int(numbers.size()); i++) {
        palette[i] = PaletteValue(numbers[i]);
    }

    std::string kuvName = base + ".kuv";
    PlacePicture(ReadFileBytes(kuvName), kuvName);

    PortOut(DAC_WRITE_INDEX, 0);
    for (int16_t value : palette)
        PortOut(DAC_DATA, uint8_t(value & 0xFF));
}

void FadeToBlack() {
    for (int step = 0; step < FADE_STEPS; step++) {
        for (int colour = 1; colour <= FADE_LAST_COLOUR; colour++) {
            PortOut(DAC_READ_INDEX, uint8_t(colour));
            int red = PortIn(DAC_DATA);
            int green = PortIn(DAC_DATA);
            int blue = PortIn(DAC_DATA);
            PortOut(DAC_WRITE_INDEX, uint8_t(colour));
            PortOut(DAC_DATA, uint8_t(FadeComponent(red)));
            PortOut(DAC_DATA, uint8_t(FadeComponent(green)));
            PortOut(DAC_DATA, uint8_t(FadeComponent(blue)));
        }
        PortOut(DAC_WRITE_INDEX, 0);
        for (int i = 0; i < 3; i++)
            PortOut(DAC_DATA, 0);
        WaitRetrace();
    }
}

void LeavePictureMode() {
    SetScreenMode(MODE_VGA16);
    SetScreenMode(MODE_TEXT);
}

}  // namespace tavarix
