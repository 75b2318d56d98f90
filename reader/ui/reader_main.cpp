// quilview's entry: the command line, the banner and progress messages on
// standard output, loading and wrapping, the viewer in 80x50, the farewell.
#include <cstdint>
#include <cstdlib>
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

// A macro and not a constant, because PRODUCT_LINE joins it to its neighbours as adjacent string
// literals at compile time; PRODUCT_VERSION has to be a literal for the same reason.
#define QUILVIEW_AUTHOR "(C) 2026 Zizio & Bril"
const char* const AUTHOR_NOTICE = QUILVIEW_AUTHOR;
const char* const PRODUCT_LINE = "Quilview v" PRODUCT_VERSION " " QUILVIEW_AUTHOR " <<FREEWARE>>";

namespace {

// Returned when LoadDocument fails; mistakes on the command line end with host::EXIT_USAGE
// instead.
const int EXIT_NOT_LOADED = 1;

const char* const USAGE =
    "Usage: quilview [--display auto|window|terminal] [--encoding auto|cp437|utf-8] [FILE]\n"
    "       quilview --to txt|html|qvd [--wrapped] [--utf8|--cp437] [-o OUT] [FILE]\n"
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
    OPTION_UTF8,
    OPTION_CP437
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
    {OPTION_UTF8, "utf8", 0, nullptr, nullptr,
     "with --to txt: the text in UTF-8 (the default for a document\nread as UTF-8)"},
    {OPTION_CP437, "cp437", 0, nullptr, nullptr,
     "with --to txt: the text in CP437 (the default for any other\ndocument)"},
};

// The strings are borrowed pointers, so the CommandLine they were read from must outlive this.
struct Options {
    host::DisplayKind display = host::DISPLAY_AUTO;
    ConversionRequest conversion;  // format set: convert instead of showing
};

// Returns false so that ReadOptions can report a mistake and give up in one statement.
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
            case OPTION_CP437:
                options->conversion.cp437 = true;
                withoutTo = "--cp437";
                break;
        }
    }
    if (line.operands.size() > 1)
        return UsageError("only one FILE at a time (extra '" + line.operands[1] + "')");
    if (!line.operands.empty()) options->conversion.file = line.operands[0].c_str();
    if (withoutTo && !options->conversion.format)
        return UsageError(std::string(withoutTo) + " goes with --to only");
    if (options->conversion.utf8 && options->conversion.cp437)
        return UsageError("--utf8 and --cp437 exclude each other");
    if ((options->conversion.utf8 || options->conversion.cp437) &&
        std::strcmp(options->conversion.format, "txt") != 0)
        return UsageError(std::string(options->conversion.utf8 ? "--utf8" : "--cp437") +
                          " applies to --to txt only");
    return true;
}

// The loader's messages name the file as given on the command line. A
// failed load reads no more, so the keys for the box may come from the
// terminal even when standard input held the document.
void ShowLoaderError(const char* message) {
    TakeTerminalAsInput();
    ErrorDialog("%s", ShownFileName(message).c_str());
}

// What a piped document may hold at most: 2 GiB, and the loader's line
// limit for any document (its counting pass refuses more).
const PipeLimits PIPE_LIMITS = {size_t(1) << 31, INT32_MAX / 4};

bool progressShown = false;

void ShowPipeProgress(int64_t bytes) {
    WriteOutput(("\r" + std::to_string(bytes) + " bytes read").c_str());
    FlushOutput();
    progressShown = true;
}

// A document on piped standard input: read to its end with its progress on
// standard output, then loaded from memory.
bool LoadPipedInput(const char* name) {
    PipedInput input;
    progressShown = false;
    PipeOutcome outcome = ReadPipedInput(PIPE_LIMITS, ShowPipeProgress, &input);
    if (progressShown) WriteOutput("\n");
    TakeTerminalAsInput();  // what the pipe held is read
    std::string shown = ShownFileName(name);
    switch (outcome) {
        case PIPE_READ:
            break;
        case PIPE_TOO_LARGE:
            ErrorDialog("'%s' holds more than 2 GiB, the most a document may hold..",
                        shown.c_str());
            return false;
        case PIPE_TOO_MANY_LINES:
            ErrorDialog("'%s' holds more than %lld lines, the most a document may hold..",
                        shown.c_str(), static_cast<long long>(PIPE_LIMITS.maxLines));
            return false;
        case PIPE_NO_MEMORY:
            ErrorDialog("Out of memory!");
            return false;
        case PIPE_READ_ERROR:
            ErrorDialog("Unable to open file '%s'..", shown.c_str());
            return false;
    }
    bool loaded = LoadDocumentFromMemory(input.data, input.size, name);
    free(input.data);
    return loaded;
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
    const char* file = options.conversion.file;
    if (!PrepareTerminalInput()) {
        WriteErrorOutput(
            "quilview: standard input holds the document and there is no terminal to take "
            "the keys\n");
        return EXIT_NOT_LOADED;
    }

    WriteOutput("\n");
    WriteOutput(PRODUCT_LINE);
    WriteOutput("\nStart Quilview without any parameters to read the manual.\n\n");
    FlushOutput();
    Delay(1000);  // so that the banner can be read
    WriteOutput("Loading, please wait..\n");
    FlushOutput();
    // Keys come from the terminal, at once unless standard input holds the
    // document, then as soon as it is read.
    if (!NamesStandardInput(file)) TakeTerminalAsInput();
    bool loaded = IsPipedInput(file) ? LoadPipedInput(file) : LoadDocument(file);
    // Keys come from the terminal, even when the document came down a pipe.
    TakeTerminalAsInput();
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
