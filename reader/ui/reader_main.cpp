// quilview's entry: the command line, the banner and progress messages on
// standard output, loading and wrapping, the viewer in 80x50, the farewell.
#include <cstring>

#include "reader/document/document.h"
#include "reader/export/export.h"
#include "reader/platform/large_pages.h"
#include "reader/ui/ui.h"
#include "reader/ui/viewer.h"

#define QUILVIEW_AUTHOR "(C) 2026 Zizio & Bril"
const char* const AUTHOR_NOTICE = QUILVIEW_AUTHOR;
const char* const PRODUCT_LINE = "Quilview v1.0 " QUILVIEW_AUTHOR " <<FREEWARE>>";

namespace {

const int EXIT_USAGE = 2;
const int EXIT_NOT_LOADED = 1;

const char* const USAGE =
    "Usage: quilview [--display auto|window|terminal] [FILE]\n"
    "       quilview --to txt|html|qvd [--wrapped] [-o OUT] [FILE]\n"
    "\n"
    "A hypertext reader for QVD documents; any other text file is shown as\n"
    "plain text. Without FILE it shows its built-in manual.\n"
    "\n"
    "  --display KIND  window, terminal, or auto (a window when a display is there)\n"
    "  --to FORMAT     convert the document without showing it: txt, html, or qvd\n"
    "                  (qvd for the built-in manual only)\n"
    "  --wrapped       with --to txt: the lines as wrapped at 80 columns\n"
    "  -o OUT          write the conversion to OUT (- for standard output)\n"
    "  --help          show this help\n"
    "\n"
    "Keys: arrows, Page Up/Down, Home/End move; Enter follows a link, Backspace\n"
    "goes back; H home, I index, W wrap, C convert, F1 help, Esc quits.\n";

struct Options {
    DisplayKind display = DISPLAY_AUTO;
    const char* file = nullptr;
};

bool IsOption(const char* argument, const char* name, const char** value) {
    size_t n = std::strlen(name);
    if (std::strncmp(argument, name, n) != 0) return false;
    if (argument[n] == '\0') {
        *value = nullptr;
        return true;
    }
    if (argument[n] != '=') return false;
    *value = argument + n + 1;
    return true;
}

bool IsHelp(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// An option anywhere before "--": help wins over everything, --to makes
// the run a conversion.
bool HasOption(int argc, char** argv, bool (*matches)(const char*)) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (matches(argv[i])) return true;
    }
    return false;
}

bool IsConversion(const char* argument) {
    const char* value;
    return IsOption(argument, "--to", &value);
}

bool UsageError(const char* message, const char* argument) {
    WriteErrorOutput("quilview: ");
    WriteErrorOutput(message);
    WriteErrorOutput(argument);
    WriteErrorOutput("\nTry 'quilview --help'.\n");
    return false;
}

// The first argument that is not an option is the document; further ones
// are ignored.
bool ParseOptions(int argc, char** argv, Options* options) {
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const char* value;
        if (!optionsEnd && std::strcmp(argument, "--") == 0) {
            optionsEnd = true;
        } else if (!optionsEnd && IsOption(argument, "--display", &value)) {
            if (value == nullptr) {
                if (i + 1 >= argc) return UsageError("--display needs a value", "");
                value = argv[++i];
            }
            if (std::strcmp(value, "auto") == 0) {
                options->display = DISPLAY_AUTO;
            } else if (std::strcmp(value, "window") == 0) {
                options->display = DISPLAY_WINDOW;
            } else if (std::strcmp(value, "terminal") == 0) {
                options->display = DISPLAY_TERMINAL;
            } else {
                return UsageError("--display takes auto, window or terminal, not ", value);
            }
        } else if (!optionsEnd && argument[0] == '-' && argument[1] != '\0') {
            return UsageError("unknown option ", argument);
        } else if (options->file == nullptr) {
            options->file = argument;
        }
    }
    return true;
}

// The loader's messages name the file as given on the command line.
void ShowLoaderError(const char* message) {
    ErrorDialog("%s", ShownFileName(message).c_str());
}

}  // namespace

int ReaderMain(int argc, char** argv) {
    if (HasOption(argc, argv, IsHelp)) {
        WriteOutput(USAGE);
        FlushOutput();
        return 0;
    }
    if (HasOption(argc, argv, IsConversion)) return RunBatchConversion(argc, argv);
    Options options;
    if (!ParseOptions(argc, argv, &options)) return EXIT_USAGE;
    SetDisplayChoice(options.display);
    SetErrorDialog(ShowLoaderError);
    SetLargeBlockAdvice(AdviseLargePages);

    WriteOutput("\n");
    WriteOutput(PRODUCT_LINE);
    WriteOutput("\nStart Quilview without any parameters to read the manual.\n\n");
    FlushOutput();
    Delay(1000);  // so that the banner can be read
    WriteOutput("Loading, please wait..\n");
    FlushOutput();
    if (!LoadDocument(options.file)) {
        ErrorDialog("Loading failed, quitting..");
        EndPlatform();
        return EXIT_NOT_LOADED;
    }
    WriteOutput("Done..\nApplying wrap..");
    FlushOutput();
    ApplyWrap(document.header.defaultWrap != 0, screenWidth);
    WriteOutput(" Done!\n");
    FlushOutput();

    SetVideoMode(80, 50);
    RunViewer();
    SetVideoMode(80, 25);
    WriteOutput("Thanks for using Quilview!\n");
    WriteOutput("(to read manuals, start Quilview without any command line parameters)\n");
    FlushOutput();
    FreeDocument();
    EndPlatform();
    return 0;
}
