// The conversion menu and the writers it runs, as pop-ups over the viewer.
#include <string>

#include "reader/document/document.h"
#include "reader/export/export.h"
#include "reader/platform/file_output.h"
#include "reader/ui/ui.h"

namespace quilview {

namespace {

enum Choice { CHOICE_NONE, CHOICE_TXT, CHOICE_HTML, CHOICE_QVD, CHOICE_QUIT };

// The output is opened before any question, as the file is created first.
bool OpenOutput(const char* name, FileOutput* out) {
    if (OpenFileOutput(name, out)) return true;
    ErrorDialog("Error writing file '%s'!", ShownFileName(name).c_str());
    return false;
}

// Puts the written file in place and reports whether everything was written.
void FinishOutput(const char* name, FileOutput* out) {
    if (!CommitFileOutput(out)) {
        AbandonFileOutput(out);
        ErrorDialog("Error writing file '%s'!", ShownFileName(name).c_str());
        return;
    }
    MessageBox("File '%s' saved successfully!", ShownFileName(name).c_str());
}

}  // namespace

void WriteTextFile(const char* name) {
    FileOutput out;
    if (!OpenOutput(name, &out)) return;
    bool wrapped =
        document.wrapOn && AskYesNo(0, "Save the file with current wrapping? (y/N)") == 1;
    // As --to txt: a document read as UTF-8 comes back in UTF-8.
    WriteText(&out, wrapped, document.readAsUtf8 == 1);
    FinishOutput(name, &out);
}

void WriteHtmlFile(const char* name) {
    FileOutput out;
    if (!OpenOutput(name, &out)) return;
    WriteHtml(&out);
    FinishOutput(name, &out);
}

void WriteManualFile(const char* name) {
    FileOutput out;
    if (!OpenOutput(name, &out)) return;
    WriteManual(&out);
    FinishOutput(name, &out);
}

namespace {

// The menu box with the entries on offer; drawn again after a resize.
struct MenuOffer {
    bool txt, html, qvd;
};

void DrawConvertMenu(const void* data) {
    const MenuOffer& offer = *static_cast<const MenuOffer*>(data);
    SetForeground(15);
    SetBackground(1);
    int32_t y = (screenRows - 10) / 2;
    DrawBox((screenWidth - 28) / 2, y, 28, 10, BOX_FRAME | BOX_SHADOW);
    PutCentered(y + 1, "File conversion menu");
    SetForeground(10);
    if (offer.txt) PutCentered(y + 3, "[1] TXT        ");
    if (offer.html) PutCentered(y + 4, "[2] HTML       ");
    if (offer.qvd) PutCentered(y + 5, "[3] QVD        ");
    PutCentered(y + 6, "[Q] Quit       ");
    SetForeground(15);
    // Kept: the menu has always asked in these words, misspelling included;
    // users and their notes know the screen by them.
    PutCentered(y + 8, "Make your choise!");
}

}  // namespace

void ConvertMenu() {
    bool offerTxt = true;
    bool offerHtml = document.isHypertext == 1;
    bool offerQvd = document.isBuiltIn == 1;
    std::string name;

    uint8_t savedAttribute = currentAttribute;
    PushScreen();
    const MenuOffer offer = {offerTxt, offerHtml, offerQvd};
    DrawConvertMenu(&offer);
    OpenPopUp(DrawConvertMenu, &offer, true);

    DropTypedKeys();
    Choice choice = CHOICE_NONE;
    const char* extension = "";
    for (;;) {
        do {
            uint8_t k = ReadScreenKey();
            if (k == 0) {
                ReadScreenKey();
            } else if (k == '1' && offerTxt) {
                choice = CHOICE_TXT;
                extension = "TXT";
            } else if (k == '2' && offerHtml) {
                choice = CHOICE_HTML;
                extension = "HTM";
            } else if (k == '3' && offerQvd) {
                choice = CHOICE_QVD;
                extension = "QVD";
            } else if (k == host::CODE_ESC || k == 'Q' || k == 'q') {
                choice = CHOICE_QUIT;
            }
        } while (KeyPressed());
        if (choice == CHOICE_QUIT) break;
        if (choice == CHOICE_NONE) continue;
        name = document.fileName;
        ReplaceExtension(&name, extension);
        // The conversion would replace the document it is made from (a
        // NAME.TXT converted to TXT) and lose what the conversion drops.
        if (!document.isBuiltIn && SameFile(document.fileName, name.c_str())) {
            MessageBox(SELF_REPLACEMENT_MESSAGE, ShownFileName(name.c_str()).c_str());
            choice = CHOICE_NONE;
            continue;
        }
        if (AskYesNo(0, "Write file '%s'? (y/N)", ShownFileName(name.c_str()).c_str()) == 1) {
            if (choice == CHOICE_TXT) WriteTextFile(name.c_str());
            if (choice == CHOICE_HTML) WriteHtmlFile(name.c_str());
            if (choice == CHOICE_QVD) WriteManualFile(name.c_str());
            break;
        }
        choice = CHOICE_NONE;
    }
    ClosePopUp();
    PopScreen();
    SetAttribute(savedAttribute);
}

}  // namespace quilview
