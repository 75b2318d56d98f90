// reader/ui: the viewer, the conversion menu over it, and the reader's
// entry. Draws with reader/screen; writes through reader/export.
#pragma once

#include "reader/screen/screen.h"

namespace quilview {

// ---- The conversion menu (convert_menu.cpp) --------------------------------

// The conversion menu over the viewer's screen; returns when it closes.
void ConvertMenu();
// The writers of the menu: each writes the whole file or, on any failure,
// leaves an existing file of that name as it was; each reports the outcome
// in a dialog.
void WriteTextFile(const char* name);
void WriteHtmlFile(const char* name);
void WriteManualFile(const char* name);

// ---- The program -----------------------------------------------------------

// The author notice of the banner and the title bar.
extern const char* const AUTHOR_NOTICE;  // "(C) 2026 Zizio & Bril"
// "Quilview v1.0", the notice and "<<FREEWARE>>".
extern const char* const PRODUCT_LINE;
// quilview's entry: options, banner, loading, the viewer, farewell. Returns
// the exit status: 1 when the document could not be loaded.
int ReaderMain(int argc, char** argv);

}  // namespace quilview
