// quilview's entry: the command line, the banner and progress messages on
// standard output, loading and wrapping, the viewer in 80x50, the farewell.
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/options.h"
#include "host/version.h"
#include "reader/document/document.h"
#include "reader/export/export.h"
#include "reader/platform/large_pages.h"
#include "reader/platform/platform.h"
#include "reader/ui/ui.h"
#include "reader/ui/viewer.h"

namespace quilview {

#define QUILVIEW_AUTHOR "(C) 2026 Zizio & Bril"
const char* const AUTHOR_NOTICE = QUILVIEW_AUTHOR;
const char* const PRODUCT_LINE = "Quilview v" PRODUCT_VERSION " " QUILVIEW_AUTHOR " <<FREEWARE>>";

namespace {

const int EXIT_NOT_LOADED = 1;

const char* const USAGE =
    "Usage: quilview [--display auto|window|terminal] [--encoding auto|cp437|utf-8] [FILE]\n"
    "       quilview --to txt|html|qvd [--wrapped] [--utf8] [-o OUT] [FILE]\n"
    "\n"
    "A hypertext reader for QVD documents; any other text file is shown as\n"
    "plain text. Without FILE it shows its built-in manual; FILE - is standard\n"
    "input.\n"
    "\n";
const char* const USAGE_END =
    "\n"
    "Keys: arrows, Page Up/Down, Home/End move; Enter follows a link, Backspace\n"
    "goes back; Tab selects the next link, / searches, n and N find again; H home,\n"
    "I index, W wrap, C convert, F1 or ? help, Esc or q quits. The mouse follows\n"
    "links and scrolls.\n";

enum OptionId {
    OPTION_DISPLAY,
    OPTION_TO,
    OPTION_WRAPPED,
    OPTION_OUTPUT,
    OPTION_ENCODING,
    OPTION_UTF8
};

// The order of SourceEncoding.
const char* const ENCODING_CHOICES = "auto|cp437|utf-8";

const std::vector<host::OptionRule> OPTION_RULES = {
    {OPTION_DISPLAY, "display", 0, "KIND", host::DISPLAY_CHOICES,
     "window, terminal, or auto (a window when a display is there)"},
    {OPTION_TO, "to", 0, "FORMAT", "txt|html|qvd",
     "convert the document without showing it: txt, html, or qvd\n(qvd for the built-in "
     "manual only)"},
    {OPTION_WRAPPED, "wrapped", 0, nullptr, nullptr,
     "with --to txt: the lines as wrapped at 80 columns"},
    {OPTION_OUTPUT, nullptr, 'o', "OUT", nullptr,
     "write the conversion to OUT (- for standard output)"},
    {OPTION_ENCODING, "encoding", 0, "CODE", ENCODING_CHOICES,
     "how FILE is read: auto (UTF-8 when it is valid UTF-8 beyond\nASCII, else CP437), cp437 "
     "or utf-8"},
    {OPTION_UTF8, "utf8", 0, nullptr, nullptr, "with --to txt: the text in UTF-8 instead of CP437"},
};

struct Options {
    host::DisplayKind display = host::DISPLAY_AUTO;
    ConversionRequest conversion;  // format set: convert instead of showing
};

bool UsageError(const std::string& message) {
    WriteErrorOutput(host::UsageMessage("quilview", message).c_str());
    return false;
}

// Fills options from the command line; on a mistake writes it and returns
// false. The strings stay in argv.
bool ReadOptions(const host::CommandLine& line, Options* options) {
    if (!line.error.empty()) return UsageError(line.error);
    const char* withoutTo = nullptr;
    for (const host::OptionUse& use : line.options) {
        switch (use.id) {
            case OPTION_DISPLAY:
                options->display =
                    host::DisplayKind(host::ChoiceIndex(host::DISPLAY_CHOICES, use.value));
                break;
            case OPTION_TO:
                options->conversion.format = use.value.c_str();
                break;
            case OPTION_WRAPPED:
                options->conversion.wrapped = true;
                withoutTo = "--wrapped";
                break;
            case OPTION_OUTPUT:
                options->conversion.output = use.value.c_str();
                withoutTo = "-o";
                break;
            case OPTION_ENCODING:
                options->conversion.encoding =
                    SourceEncoding(host::ChoiceIndex(ENCODING_CHOICES, use.value));
                break;
            case OPTION_UTF8:
                options->conversion.utf8 = true;
                withoutTo = "--utf8";
                break;
        }
    }
    if (line.operands.size() > 1)
        return UsageError("only one FILE at a time (extra '" + line.operands[1] + "')");
    if (!line.operands.empty()) options->conversion.file = line.operands[0].c_str();
    if (withoutTo && !options->conversion.format)
        return UsageError(std::string(withoutTo) + " goes with --to only");
    if (options->conversion.utf8 && std::strcmp(options->conversion.format, "txt") != 0)
        return UsageError("--utf8 applies to --to txt only");
    return true;
}

// The loader's messages name the file as given on the command line.
void ShowLoaderError(const char* message) {
    ErrorDialog("%s", ShownFileName(message).c_str());
}

}  // namespace

int ReaderMain(int argc, char** argv) {
    host::CommandLine line;
    host::ParseCommandLine(argc, argv, OPTION_RULES, &line);
    if (line.help) {
        WriteOutput(USAGE);
        WriteOutput(host::OptionHelp(OPTION_RULES).c_str());
        WriteOutput(USAGE_END);
        WriteOutput(host::TerminalSizeNeeded(MIN_SCREEN_ROWS).c_str());
        FlushOutput();
        return 0;
    }
    if (line.version) {
        WriteOutput(host::VersionText("quilview").c_str());
        FlushOutput();
        return 0;
    }
    Options options;
    if (!ReadOptions(line, &options)) return host::EXIT_USAGE;
    if (options.conversion.format) return RunBatchConversion(options.conversion);
    SetDisplayChoice(options.display);
    SetErrorDialog(ShowLoaderError);
    SetLargeBlockAdvice(AdviseLargePages);
    SetSourceEncoding(options.conversion.encoding);

    WriteOutput("\n");
    WriteOutput(PRODUCT_LINE);
    WriteOutput("\nStart Quilview without any parameters to read the manual.\n\n");
    FlushOutput();
    Delay(1000);  // so that the banner can be read
    WriteOutput("Loading, please wait..\n");
    FlushOutput();
    bool loaded = LoadDocument(options.conversion.file);
    // Keys come from the terminal, even when the document came down a pipe.
    const char* file = options.conversion.file;
    if (file && std::strcmp(file, STANDARD_INPUT_NAME) == 0) TakeTerminalAsInput();
    if (!loaded) {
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

}  // namespace quilview
