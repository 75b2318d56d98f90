// Conversion from the command line, with no screen:
//   quilview --to txt|html|qvd [--wrapped] [--utf8] [--encoding CODE] [-o OUT] [FILE]
// The document is loaded as the viewer loads it and written with exactly
// the bytes the conversion menu writes (a wrapped text as wrapped on the
// viewer's 80 columns).
#include <cstdio>
#include <cstring>
#include <string>

#include "host/options.h"
#include "reader/document/document.h"
#include "reader/export/export.h"
#include "reader/platform/file_output.h"
#include "reader/platform/large_pages.h"

namespace quilview {

namespace {

// The messages name files, whose names may hold anything.
void PrintLoadError(const char* message) {
    std::fprintf(stderr, "quilview: %s\n", host::PrintableText(message).c_str());
}

const int EXIT_FAILED = 1;  // the document could not be read or written
// host::EXIT_USAGE (host/options.h): the command line asks for something impossible.

int Fail(const char* format, const char* argument = "", int status = EXIT_FAILED) {
    std::fprintf(stderr, "quilview: ");
    std::fprintf(stderr, format, host::PrintableText(argument).c_str());
    std::fprintf(stderr, "\n");
    return status;
}

// A command-line mistake, reported as the option parser reports its own.
int UsageFail(const char* format, const char* argument = "") {
    std::string message(std::snprintf(nullptr, 0, format, argument), '\0');
    std::snprintf(message.data(), message.size() + 1, format, argument);
    std::fputs(host::UsageMessage("quilview", message).c_str(), stderr);
    return host::EXIT_USAGE;
}

// The output's extension for --to FORMAT in *extension, or the status of a
// request that cannot be met (0 when it can).
int CheckRequest(const ConversionRequest& request, const char** extension) {
    const char* format = request.format;
    if (std::strcmp(format, "txt") == 0) {
        *extension = "TXT";
    } else if (std::strcmp(format, "html") == 0) {
        *extension = "HTM";
    } else if (std::strcmp(format, "qvd") == 0) {
        *extension = "QVD";
        if (request.file)
            return UsageFail("--to qvd writes the built-in manual only; leave out FILE ('%s')",
                             request.file);
    } else {
        return UsageFail("--to takes txt, html or qvd, not '%s'", format);
    }
    if (request.wrapped && std::strcmp(format, "txt") != 0)
        return UsageFail("--wrapped applies to --to txt only");
    return 0;
}

// Writes the loaded document to target whole or not at all; the exit status.
int WriteConversion(const std::string& target, const char* extension, bool wrapped, bool utf8) {
    // The bytes are streamed into the output while the document is held, so
    // the document is all the memory a conversion needs.
    FileOutput out;
    InstallTemporaryRemoval();
    bool written = OpenFileOutput(target, &out);
    if (written) {
        if (extension[0] == 'T' && wrapped)
            WriteWrappedText(&out, DEFAULT_SCREEN_WIDTH, utf8);
        else if (extension[0] == 'T')
            WriteText(&out, false, utf8);
        else if (extension[0] == 'H')
            WriteHtml(&out);
        else
            WriteManual(&out);
        written = CommitFileOutput(&out);
    }
    if (written) return 0;
    AbandonFileOutput(&out);
    if (FileOutputRefusedLink(out)) return Fail("%s", host::DanglingLinkMessage(target).c_str());
    std::string message = "Error writing file '" + host::PrintableText(target) + "'! (" +
                          FileOutputProblem(out) + ")";
    std::fprintf(stderr, "quilview: %s\n", message.c_str());
    return EXIT_FAILED;
}

}  // namespace

int RunBatchConversion(const ConversionRequest& request) {
    const char* output = request.output;
    const char* file = request.file;
    const char* extension = nullptr;
    if (int status = CheckRequest(request, &extension)) return status;
    bool standardInput = file && std::strcmp(file, STANDARD_INPUT_NAME) == 0;

    SetErrorDialog(PrintLoadError);
    SetLargeBlockAdvice(AdviseLargePages);
    SetSourceEncoding(request.encoding);
    // Every form is written from the stored lines; a wrapped text cuts them
    // as it writes, at the viewer's 80 columns.
    SetDisplayTableWanted(false);
    if (!LoadDocument(file)) return EXIT_FAILED;
    if (extension[0] == 'H' && !document.isHypertext) {
        FreeDocument();
        return Fail("'%s' is plain text; HTML is written for QVD documents only", file);
    }

    std::string target;
    if (output) {
        target = output;
    } else if (standardInput) {
        target = "-";  // in a pipeline, on to the next program
    } else {
        target = document.fileName;
        ReplaceExtension(&target, extension);
    }
    // The conversion never replaces the document it was made from (a
    // NAME.TXT converted to TXT, or -o naming it or a link to it): the
    // source would lose its tabs and whatever follows an end mark.
    if (target != "-" && (standardInput ? SameFileAsInput(target.c_str())
                                        : file && SameFile(file, target.c_str()))) {
        FreeDocument();
        return Fail(output
                        ? SELF_REPLACEMENT_MESSAGE
                        : "'%s' would be replaced by its own conversion; name the output with -o",
                    output ? target.c_str() : file);
    }
    // A document read as UTF-8 is written back in UTF-8 unless --cp437.
    bool utf8 = request.utf8 || (document.readAsUtf8 && !request.cp437);
    int status = WriteConversion(target, extension, request.wrapped, utf8);
    FreeDocument();
    return status;
}

}  // namespace quilview
