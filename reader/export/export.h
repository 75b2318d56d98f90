// reader/export: the bytes of the open document as plain text, as an HTML
// page, or (the built-in manual only) as its QVD source, for the viewer's
// conversion menu (reader/ui) and for the command-line conversion here.
#pragma once

#include <string>

#include "reader/document/document.h"
#include "reader/platform/file_output.h"

namespace quilview {

// Said where a conversion would replace the document it is made from.
const char* const SELF_REPLACEMENT_MESSAGE =
    "'%s' is the document itself; it would be replaced by its own conversion";

// Colour strings of the 16 text colours (foreground 0-15, background 0-7).
extern const char* const HtmlColors[16];

// Replaces or appends the extension of the last path component:
// "tavx.qvd" -> "tavx.TXT", "README" -> "README.TXT", "./ab" -> "./ab.TXT".
void ReplaceExtension(std::string* name, const char* extension);

// The bytes of the TXT, HTML and QVD forms of the loaded document, streamed
// into an opened output (the caller commits it). WriteText: wrapped = one
// line per display line, else one per stored line; utf8: the text in UTF-8
// instead of CP437 (the conversions choose it for a document read as UTF-8,
// so that its text comes back as it was).
void WriteText(FileOutput* out, bool wrapped, bool utf8 = false);
// The bytes WriteText(out, true, utf8) writes after ApplyWrap(true, width),
// with the stored lines cut as they are written: no display table is read.
void WriteWrappedText(FileOutput* out, int width, bool utf8 = false);
void WriteHtml(FileOutput* out);
void WriteManual(FileOutput* out);
// The same bytes as one string.
std::string TextBytes(bool wrapped, bool utf8 = false);
std::string HtmlBytes();
std::string ManualBytes();

// `quilview --to txt|html|qvd [--wrapped] [-o OUT] [FILE]`: converts with no
// screen. The command line is parsed (format one of the three, at most one
// FILE); output and file are null when not given. Returns the exit status.
struct ConversionRequest {
    const char* format = nullptr;
    const char* output = nullptr;
    const char* file = nullptr;
    bool wrapped = false;
    bool utf8 = false;   // --utf8: the TXT in UTF-8
    bool cp437 = false;  // --cp437: the TXT in CP437, also from a UTF-8 source
    SourceEncoding encoding = ENCODING_AUTO;
};
int RunBatchConversion(const ConversionRequest& request);

}  // namespace quilview
