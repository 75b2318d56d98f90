// tavx_assets: makes the game's data files.
//
//   tavx_assets --out DIR [--help-source tavx.qvd] [--icons DIR]
//               [--contact-sheet FILE.png] [--pictures DIR]
//
// writes DIR/PICDATA.BIN and DIR/WAVDATA.BIN and, for each help source in
// UTF-8 (--help-source may be given more than once), the document under its
// own name in DIR (DIR/tavx.qvd) in code page 437. --icons writes the icon in the
// layout of an icon theme, DIR/NxN/apps/tavarix.png and
// DIR/scalable/apps/tavarix.svg. --contact-sheet shows all pictures
// in one PNG; --pictures writes each one, doubled in size, as DIR/NAME.png.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/assets/assets.h"

namespace {

// Each size gets its own NxN/apps folder below the --icons directory.
const int kIconSizes[] = {48, 64, 128};

// Returns the exit code 1, so that main can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "tavx_assets: %s\n", message.c_str());
    return 1;
}

// Replaces the file with exactly these bytes; binary mode keeps line ends as they are. *error is
// set only on failure.
bool WriteFile(const std::string& path, const std::string& bytes, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so the check below also catches errors that show up only then,
    // such as a full disk.
    out.close();
    if (!out) {
        *error = path + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, icons, sheet, pictures;
    std::vector<std::string> helpSources;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::puts(
                "usage: tavx_assets --out DIR [--help-source FILE] [--icons DIR] "
                "[--contact-sheet FILE.png] [--pictures DIR]");
            return 0;
        }
        if (i + 1 >= argc) return Fail("missing value after " + arg);
        if (arg == "--out")
            out = argv[++i];
        else if (arg == "--help-source")
            helpSources.push_back(argv[++i]);
        else if (arg == "--icons")
            icons = argv[++i];
        else if (arg == "--contact-sheet")
            sheet = argv[++i];
        else if (arg == "--pictures")
            pictures = argv[++i];
        else
            return Fail("unknown option " + arg);
    }
    if (out.empty() && icons.empty() && sheet.empty() && pictures.empty())
        return Fail("nothing to do; see --help");
    std::string error;
    if (!out.empty()) {
        if (!WriteArchive(out + "/PICDATA.BIN", PictureFiles(), &error)) return Fail(error);
        if (!WriteArchive(out + "/WAVDATA.BIN", SoundFiles(), &error)) return Fail(error);
        // Each help document (tavx.qvd, tavx-en.qvd) under its own name.
        for (const std::string& helpSource : helpSources) {
            std::ifstream in(helpSource, std::ios::binary);
            if (!in) return Fail(helpSource + ": cannot read");
            std::stringstream text;
            text << in.rdbuf();
            std::string cp437;
            if (!HelpToCp437(text.str(), &cp437, &error)) return Fail(helpSource + ": " + error);
            std::string name = std::filesystem::path(helpSource).filename().string();
            if (!WriteFile(out + "/" + name, cp437, &error)) return Fail(error);
        }
    }
    if (!icons.empty()) {
        for (int size : kIconSizes) {
            std::string folder =
                icons + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
            std::error_code e;
            std::filesystem::create_directories(folder, e);
            if (!WritePng(folder + "/tavarix.png", IconImage(size), &error)) return Fail(error);
        }
        std::error_code e;
        std::filesystem::create_directories(icons + "/scalable/apps", e);
        if (!WriteFile(icons + "/scalable/apps/tavarix.svg", IconSvg(), &error)) return Fail(error);
    }
    if (!sheet.empty() && !WritePng(sheet, ContactSheet(), &error)) return Fail(error);
    if (!pictures.empty())
        for (int i = 0; i < kPictureCount; i++) {
            auto canvas = std::make_unique<Canvas>();
            kPictures[i].draw(*canvas);
            Image one = CanvasImage(*canvas), big{2 * one.width, 2 * one.height, {}};
            big.rgb.resize(size_t(big.width) * big.height * 3);
            for (int y = 0; y < big.height; y++)
                for (int x = 0; x < big.width; x++)
                    for (int k = 0; k < 3; k++)
                        big.rgb[(size_t(y) * big.width + x) * 3 + k] =
                            one.rgb[(size_t(y / 2) * one.width + x / 2) * 3 + k];
            if (!WritePng(pictures + "/" + kPictures[i].name + ".png", big, &error))
                return Fail(error);
        }
    return 0;
}
