// reader/manual: the built-in manual, a QVD document compiled into the
// reader at build time from quilview.qvd as a table of lines (strings
// without line ends, in code page 437). The loader reads it like a file;
// the QVD conversion writes these lines, each followed by a line end.
#pragma once

namespace quilview {

extern const char* const kManualLines[];
extern const int kManualLineCount;

}  // namespace quilview
