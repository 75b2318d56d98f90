// The shipped files: picture and palette files, WAV sounds, ZIP archives,
// the help document in code page 437, PNG images.
#include <png.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "host/cp437.h"
#include "tools/assets/assets.h"

namespace {

// Appends the low 16 bits of value, low byte first whatever the host's byte order, so 0xA000 goes
// out as 00 A0. Higher bits are dropped without a report.
void PutLe16(std::string& out, int value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

// The low half goes first, which with PutLe16 makes the whole number little-endian: 0x00012345
// becomes 45 23 01 00. The unsigned type keeps the shift from dragging in sign bits.
void PutLe32(std::string& out, uint32_t value) {
    PutLe16(out, int(value & 0xFFFF));
    PutLe16(out, int(value >> 16));
}

// Every archive entry carries this date, 1 June 1995 at noon, so that the
// archive's bytes do not depend on when or where it was built.
const uint16_t ENTRY_DOS_DATE = ((1995 - 1980) << 9) | (6 << 5) | 1;
// A DOS time holds the hour from bit 11 up, with minutes and halved seconds below it, so the shift
// alone gives 12:00:00.
const uint16_t ENTRY_DOS_TIME = 12 << 11;

}  // namespace

// Seven header bytes followed by the raw pixels, row by row, 64007 bytes in all. The pixel count
// 64000 still fits the header's 16-bit length field, as 00 FA. The palette is not in here; PalText
// writes it separately.
std::string KuvBytes(const Canvas& canvas) {
    std::string out;
    out.push_back(char(0xFD));
    PutLe16(out, 0xA000);
    PutLe16(out, 0);
    PutLe16(out, CANVAS_WIDTH * CANVAS_HEIGHT);
    out.append(reinterpret_cast<const char*>(canvas.pixels), sizeof canvas.pixels);
    return out;
}

// Gives exactly 256 lines, also for entries a picture never set, which come out as 0,0,0. The line
// number, counted from 0, is the colour number, and the values stay in the canvas's 6-bit scale.
std::string PalText(const Canvas& canvas) {
    // One colour a line: red, green and blue separated by commas.
    std::string out;
    for (int i = 0; i < 256; i++) {
        for (int k = 0; k < 3; k++) {
            if (k) out.push_back(',');
            out += std::to_string(int(canvas.palette[i * 3 + k]));
        }
        out.push_back('\n');
    }
    return out;
}

std::string WavBytes(const std::vector<uint8_t>& samples, int rate) {
    std::string out = "RIFF";
    // The RIFF size counts everything after its own field: 4 bytes of "WAVE", 24 of the format
    // chunk, 8 of the data chunk's head, then the samples. With 1000 samples that is 1036, in a
    // file of 1044 bytes.
    PutLe32(out, uint32_t(36 + samples.size()));
    out += "WAVEfmt ";
    PutLe32(out, 16);
    PutLe16(out, 1);  // PCM
    PutLe16(out, 1);  // mono
    PutLe32(out, uint32_t(rate));
    // Equal to the sample rate only because a sample is one byte and there is one channel; another
    // format must change this, the block align and the bits together.
    PutLe32(out, uint32_t(rate));  // bytes per second
    PutLe16(out, 1);               // block align
    PutLe16(out, 8);               // bits per sample
    out += "data";
    PutLe32(out, uint32_t(samples.size()));
    out.append(samples.begin(), samples.end());
    return out;
}

// Mixes all voices in floating point, each starting at time 0 and playing its notes one after
// another, and turns the sum into unsigned 8-bit samples at the end. The tempo must be above zero,
// since it is divided by.
std::vector<uint8_t> SynthesiseSamples(const SoundSource& sound) {
    double secondsPerBeat = 60.0 / sound.tempo;
    double length = 0;
    for (const Voice& v : sound.voices) {
        double beats = 0;
        for (const Note& n : v.notes)
            beats += n.beats;
        length = std::max(length, beats * secondsPerBeat);
    }
    // The longest voice sets the length, and a fiftieth of a second of silence follows it. At 120
    // beats a minute and 11025 samples a second, four beats take 2 seconds: 22050 samples plus
    // 220.
    size_t count = size_t(std::ceil(length * sound.rate)) + size_t(sound.rate / 50);
    std::vector<double> mix(count, 0.0);
    for (const Voice& v : sound.voices) {
        double start = 0;
        for (const Note& n : v.notes) {
            double duration = n.beats * secondsPerBeat;
            // A rest writes nothing, but the start time below still moves on by its beats.
            if (n.pitch > 0) {
                size_t first = size_t(std::lround(start * sound.rate));
                // Sample positions come from rounded times, so the end is held to the buffer's
                // size before anything is written to mix.
                size_t last = std::min(count, size_t(std::lround((start + duration) * sound.rate)));
                double phase = 0;
                for (size_t i = first; i < last; i++) {
                    double t = double(i) / sound.rate;
                    double local = t - start;
                    // The glide is counted from the start of the sound and not of the note, so a
                    // phrase keeps falling across its notes: at -2 semitones a second, every note
                    // sounding at 1.5 seconds is 3 semitones low.
                    double pitch = n.pitch + sound.glide * t;
                    // Note 69 is the A at 440 Hz and 12 semitones double the frequency, so note 81
                    // gives 880 Hz.
                    double frequency = 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
                    // The phase is summed sample by sample because the glide changes the frequency
                    // all the time; working it out from the time alone would bend the pitch
                    // wrongly. Taking off the whole part keeps it in 0..1, as the two wave shapes
                    // below expect.
                    phase += frequency / sound.rate;
                    phase -= std::floor(phase);
                    // A pulse softened by a triangle, like a card's FM voice.
                    double pulse = phase < v.duty ? 1.0 : -1.0;
                    // Rises from -1 at phase 0 to 1 at phase 0.5 and falls back again, passing 0
                    // at 0.25 and 0.75. The two weights below add up to 1, so the tone stays
                    // within -1..1.
                    double triangle = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
                    double tone = 0.55 * pulse + 0.45 * triangle;
                    // A 6 ms fade-in and a 12 ms fade-out keep a note from clicking at its edges,
                    // where the wave would otherwise jump. Both are straight lines capped at 1, so
                    // 3 ms into a note the attack is 0.5.
                    double attack = std::min(1.0, local / 0.006);
                    double release = std::min(1.0, (duration - local) / 0.012);
                    double envelope = attack * std::max(0.0, release) * std::exp(-v.decay * local);
                    mix[i] += tone * envelope * n.volume;
                }
            }
            start += duration;
        }
    }
    std::vector<uint8_t> samples(count);
    // Silence is 128, and one voice at full volume swings at most 100 either way, 28 to 228.
    // Voices simply add up, so two in step could reach 328; the clamp cuts that to 255 instead of
    // letting the byte wrap round.
    for (size_t i = 0; i < count; i++)
        samples[i] = uint8_t(std::clamp(128 + int(std::lround(mix[i] * 100)), 1, 255));
    return samples;
}

std::vector<NamedFile> PictureFiles() {
    std::vector<NamedFile> files;
    for (int i = 0; i < kPictureCount; i++) {
        // Each picture gets a zeroed canvas of its own, so no pixel or palette entry of the one
        // before can leak into it. It lives on the heap because it takes about 64 KB.
        auto canvas = std::make_unique<Canvas>();
        kPictures[i].draw(*canvas);
        files.push_back({std::string(kPictures[i].name) + ".KUV", KuvBytes(*canvas)});
        files.push_back({std::string(kPictures[i].name) + ".PAL", PalText(*canvas)});
    }
    return files;
}

std::vector<NamedFile> SoundFiles() {
    std::vector<NamedFile> files;
    // A sound's name already carries its extension, unlike a picture's, so it is used as it
    // stands.
    for (const SoundSource& s : SoundSources())
        files.push_back({s.name, WavBytes(SynthesiseSamples(s), s.rate)});
    return files;
}

bool WriteArchive(const std::string& path, const std::vector<NamedFile>& files,
                  std::string* error) {
    int code = 0;
    // Truncating makes libzip ignore the entries of an archive already at this path, so the result
    // holds just the files given.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = path + ": " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    for (const NamedFile& f : files) {
        // The final 0 leaves the bytes in the caller's hands: libzip keeps only a pointer and
        // reads them when the archive is closed. The files must therefore stay unchanged until
        // zip_close returns.
        zip_source_t* source = zip_source_buffer(zip, f.bytes.data(), f.bytes.size(), 0);
        zip_int64_t index =
            source ? zip_file_add(zip, f.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // Once zip_file_add succeeds the archive owns the source; after a failure it is still
            // ours and must be freed here.
            if (source) zip_source_free(source);
            *error = path + ": " + zip_strerror(zip);
            // The error text belongs to the archive, so it has to be copied into *error before
            // this frees the handle.
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_dostime(zip, zip_uint64_t(index), ENTRY_DOS_TIME, ENTRY_DOS_DATE, 0);
        // The upper 16 bits hold the Unix mode, here a regular file with permissions 0644, so the
        // entry does not depend on the build machine's own file modes.
        zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(0100644) << 16);
    }
    // Compressing and writing happen here, so errors such as a full disk show up only now. A
    // failed close leaves the handle open, which is why it is discarded afterwards.
    if (zip_close(zip) != 0) {
        *error = path + ": " + zip_strerror(zip);
        zip_discard(zip);
        return false;
    }
    return true;
}

// When the archive cannot be opened, *files is left as it was. A failure later on leaves the
// entries read up to then, so callers should go by the return value.
bool ReadArchive(const std::string& path, std::vector<NamedFile>* files, std::string* error) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = path + ": " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    files->clear();
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; i++) {
        zip_stat_t st;
        zip_file_t* file = nullptr;
        // If the entry's details cannot be read, file stays null and the one check below reports
        // both kinds of failure.
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) == 0)
            file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file) {
            *error = path + ": " + zip_strerror(zip);
            zip_discard(zip);
            return false;
        }
        // The string gets its full size first so that zip_fread can fill it in place. The name is
        // copied, as st.name points into the archive's memory.
        NamedFile f{st.name, std::string(size_t(st.size), '\0')};
        zip_int64_t got = zip_fread(file, f.bytes.data(), st.size);
        zip_fclose(file);
        // Catches a read error, returned as -1, as well as an entry that ends early. An empty
        // entry passes with 0 equal to 0.
        if (got != zip_int64_t(st.size)) {
            *error = path + ": short entry " + f.name;
            zip_discard(zip);
            return false;
        }
        files->push_back(std::move(f));
    }
    // Nothing was changed, so the handle is dropped without the writing step of zip_close.
    zip_discard(zip);
    return true;
}

bool HelpToCp437(std::string_view utf8, std::string* cp437, std::string* error) {
    cp437->clear();
    int line = 1;
    for (char32_t ch : DecodeUtf8(utf8)) {
        // Line breaks and tabs keep their meaning; every other character
        // must be a printable glyph of the code page (malformed UTF-8 comes
        // out of the decoder as U+FFFD, which has none).
        int byte = ch == U'\n' || ch == U'\t' ? int(ch) : host::UnicodeToCp437(ch);
        // Codes below 0x20 and 0x7F have glyphs in the code page, but as bytes in a text they
        // would act as control characters, so they are refused like characters with no code at
        // all.
        if (byte < 0 || (byte < 0x20 && ch != U'\n' && ch != U'\t') || byte == 0x7F) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(ch));
            *error = "line " + std::to_string(line) + ": character " + code +
                     " has no place in a code page 437 document";
            return false;
        }
        // Counted after the check, so an error names the line its character stands on, starting
        // from 1.
        if (ch == U'\n') line++;
        cp437->push_back(char(byte));
    }
    return true;
}

Image CanvasImage(const Canvas& canvas) {
    Image image{CANVAS_WIDTH, CANVAS_HEIGHT,
                std::vector<uint8_t>(CANVAS_WIDTH * CANVAS_HEIGHT * 3)};
    for (int i = 0; i < CANVAS_WIDTH * CANVAS_HEIGHT; i++)
        for (int k = 0; k < 3; k++) {
            // The mask keeps the value to 6 bits, so the widened one below always fits a byte.
            int v = canvas.palette[canvas.pixels[i] * 3 + k] & 63;
            // Repeating the top two bits at the bottom spreads 0..63 over the full 0..255: 63
            // becomes 255 and 32 becomes 130. A plain shift would leave white at 252.
            image.rgb[i * 3 + k] = uint8_t((v << 2) | (v >> 4));
        }
    return image;
}

namespace {

// The mean colour of the image over a rectangle in pixel units, each pixel
// weighted by how much of it lies inside.
void AverageArea(const Image& image, double x0, double y0, double x1, double y1, double out[3]) {
    double area = 0;
    out[0] = out[1] = out[2] = 0;
    // The loops take in pixels that are only partly covered. The rectangle must lie inside the
    // image and have some area, as nothing here checks bounds and the sums are divided by the
    // area.
    for (int y = int(y0); y < int(std::ceil(y1)); y++)
        for (int x = int(x0); x < int(std::ceil(x1)); x++) {
            // Overlap in x times overlap in y. From 1.5 to 3.25, pixels 1, 2 and 3 count 0.5, 1
            // and 0.25 across.
            double w = (std::min(x1, x + 1.0) - std::max(x0, double(x))) *
                       (std::min(y1, y + 1.0) - std::max(y0, double(y)));
            for (int k = 0; k < 3; k++)
                out[k] += w * image.rgb[(size_t(y) * image.width + x) * 3 + k];
            area += w;
        }
    for (int k = 0; k < 3; k++)
        out[k] /= area;
}

// The picture shrunk to columns x rows by area averaging.
Image Shrink(const Image& image, double left, double top, double width, double height, int columns,
             int rows) {
    Image out{columns, rows, std::vector<uint8_t>(size_t(columns) * rows * 3)};
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            // Each cell's end is worked out by the same formula as the next one's start, so cells
            // neither overlap nor leave gaps even when the sizes do not divide evenly. The two
            // axes scale on their own, so the shape may change.
            double mean[3];
            AverageArea(image, left + c * width / columns, top + r * height / rows,
                        left + (c + 1) * width / columns, top + (r + 1) * height / rows, mean);
            for (int k = 0; k < 3; k++)
                out.rgb[(size_t(r) * columns + c) * 3 + k] = uint8_t(std::lround(mean[k]));
        }
    return out;
}

}  // namespace

// Gives one value per half cell, row by row, so an 80x25 terminal is asked for as 80 by 50, where
// each value averages 4x4 picture pixels.
std::vector<double> HalfBlockLuminance(const Canvas& canvas, int columns, int rows) {
    Image image = CanvasImage(canvas);
    std::vector<double> out(size_t(columns) * rows, 0.0);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            double mean[3];
            AverageArea(image, double(c) * CANVAS_WIDTH / columns, double(r) * CANVAS_HEIGHT / rows,
                        double(c + 1) * CANVAS_WIDTH / columns,
                        double(r + 1) * CANVAS_HEIGHT / rows, mean);
            // The weights add up to 1, so white gives 1 and pure green 0.587.
            out[size_t(r) * columns + c] =
                (0.299 * mean[0] + 0.587 * mean[1] + 0.114 * mean[2]) / 255.0;
        }
    return out;
}

namespace {

// The name is the base name without an extension. One that matches no picture gives a zeroed
// canvas, which shows as black, and no error.
std::unique_ptr<Canvas> DrawnPicture(const std::string& name) {
    auto canvas = std::make_unique<Canvas>();
    for (int k = 0; k < kPictureCount; k++)
        if (name == kPictures[k].name) kPictures[k].draw(*canvas);
    return canvas;
}

// Copies whole rows without clipping, so the image must fit in the sheet at that position.
void Blit(Image& sheet, const Image& image, int left, int top) {
    for (int y = 0; y < image.height; y++)
        std::copy_n(&image.rgb[size_t(y) * image.width * 3], image.width * 3,
                    &sheet.rgb[(size_t(top + y) * sheet.width + left) * 3]);
}

// Each glyph cell becomes a 2x2 block of light grey, so the 11 rows take 22 pixels and fit the 26
// that ContactSheet leaves above a picture. Blank cells leave the background as it is.
void Label(Image& sheet, int left, int top, const std::string& text) {
    int columns;
    std::vector<uint8_t> mask = TextMask(text, 1, &columns);
    for (int r = 0; r < GLYPH_ROWS; r++)
        for (int c = 0; c < columns; c++)
            if (mask[r * columns + c])
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++) {
                        size_t i = (size_t(top + r * 2 + dy) * sheet.width + left + c * 2 + dx) * 3;
                        if (i + 2 < sheet.rgb.size())
                            sheet.rgb[i] = sheet.rgb[i + 1] = sheet.rgb[i + 2] = 230;
                    }
}

}  // namespace

Image ContactSheet() {
    // Four pictures a row, each under its name; the last cell shows MENU as
    // an 80x25 half-block terminal shows it, blown up four times.
    const int margin = 8, labelHeight = 26, cellW = CANVAS_WIDTH + margin,
              cellH = CANVAS_HEIGHT + labelHeight + margin;
    // Rounds the picture count plus the extra terminal cell up to full rows of four: 11 pictures
    // need 3 rows, 12 need 4.
    const int rows = (kPictureCount + 1 + 3) / 4;
    Image sheet{margin + 4 * cellW, margin + rows * cellH, {}};
    sheet.rgb.assign(size_t(sheet.width) * sheet.height * 3, 40);
    // Runs one step past the last picture; that step draws the terminal view and must never index
    // kPictures.
    for (int i = 0; i <= kPictureCount; i++) {
        int left = margin + (i % 4) * cellW, top = margin + (i / 4) * cellH;
        if (i == kPictureCount) {
            auto canvas = DrawnPicture("MENU");
            Image terminal =
                Shrink(CanvasImage(*canvas), 0, 0, CANVAS_WIDTH, CANVAS_HEIGHT, 80, 50);
            // Four times the size both ways is 16 times the bytes: 80 x 50 x 3 x 16 is 192000,
            // exactly a 320x200 RGB image.
            Image small{CANVAS_WIDTH, CANVAS_HEIGHT,
                        std::vector<uint8_t>(terminal.rgb.size() * 16)};
            for (int y = 0; y < CANVAS_HEIGHT; y++)
                for (int x = 0; x < CANVAS_WIDTH; x++)
                    std::copy_n(&terminal.rgb[(size_t(y / 4) * 80 + x / 4) * 3], 3,
                                &small.rgb[(size_t(y) * CANVAS_WIDTH + x) * 3]);
            Label(sheet, left, top, "MENU 80x50");
            Blit(sheet, small, left, top + labelHeight);
            continue;
        }
        auto canvas = std::make_unique<Canvas>();
        kPictures[i].draw(*canvas);
        Label(sheet, left, top, kPictures[i].name);
        Blit(sheet, CanvasImage(*canvas), left, top + labelHeight);
    }
    return sheet;
}

Image IconImage(int size) {
    auto canvas = DrawnPicture("TAVX");
    // The crop is square on a 4:3 screen, where a picture pixel is 1.2 times
    // as tall as it is wide; each icon pixel averages its share of the crop.
    return Shrink(CanvasImage(*canvas), kIconCrop[0], kIconCrop[1], kIconCrop[2], kIconCrop[3],
                  size, size);
}

std::string IconSvg() {
    auto canvas = DrawnPicture("TAVX");
    Image image = CanvasImage(*canvas);
    const int left = kIconCrop[0], top = kIconCrop[1], width = kIconCrop[2], height = kIconCrop[3];
    auto colour = [&](int x, int y) {
        const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
        // Room for "#", six digits and the closing zero, with nothing to spare.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", p[0], p[1], p[2]);
        return std::string(hex);
    };
    // One path per colour, a subpath per run of it in a row; rows are scaled
    // by 6/5 in the group so that every coordinate stays a whole number.
    std::map<std::string, std::string> runs;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width;) {
            std::string fill = colour(left + x, top + y);
            int run = 1;
            // The width test comes first, so a run stops at the crop's edge and never looks at the
            // pixel beyond it.
            while (x + run < width && colour(left + x + run, top + y) == fill)
                run++;
            // A run of four at column 3, row 2 becomes "M3 2h4v1h-4z": right, down one, back,
            // closed. Coordinates are relative to the crop, while colour() takes those of the
            // picture.
            runs[fill] += "M" + std::to_string(x) + " " + std::to_string(y) + "h" +
                          std::to_string(run) + "v1h-" + std::to_string(run) + "z";
            x += run;
        }
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The view box must match the group's scale: a pixel is 5 wide and 6 high, so a crop of 120 by
    // 100 would fill a square of 600 by 600.
    svg +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"128\" "
        "height=\"128\" viewBox=\"0 0 " +
        std::to_string(width * 5) + " " + std::to_string(height * 6) +
        "\" shape-rendering=\"crispEdges\">\n<title>Tavarix</title>\n<g "
        "transform=\"scale(5 6)\">\n";
    // The map hands out the colours in sorted order, so the same picture always gives the same
    // text.
    for (const auto& [fill, path] : runs)
        svg += "<path fill=\"" + fill + "\" d=\"" + path + "\"/>\n";
    svg += "</g>\n</svg>\n";
    return svg;
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGB;
    // The 0 after the pixels is the row stride, which tells libpng that rows follow each other
    // without padding, so image.rgb must hold width x height x 3 bytes.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr)) {
        *error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
