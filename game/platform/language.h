// The game's language: which one the player asked for, and the lookup of
// every text the game shows in the catalogue of that language.
//
// The message ids are the game's Finnish texts in UTF-8, as they stand in
// the sources; the catalogue is a GNU .mo file (po/en.po compiled by
// msgfmt) at DATA/locale/LANG/LC_MESSAGES/tavarix.mo. Finnish needs no
// catalogue: the ids are shown as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavarix {

enum Language { LANGUAGE_FI, LANGUAGE_EN };

// The environment strings the choice is made from; null for an unset one.
struct LanguageSettings {
    const char* option = nullptr;           // --language
    const char* tavarixLanguage = nullptr;  // TAVARIX_LANGUAGE
    const char* language = nullptr;         // LANGUAGE
    const char* lcAll = nullptr;
    const char* lcMessages = nullptr;
    const char* lang = nullptr;
};

// "fi" or "en" (the option's and TAVARIX_LANGUAGE's values) to *language.
bool ParseLanguage(const std::string& value, Language* language);
// The choice as gettext makes it: the option, then TAVARIX_LANGUAGE (an
// invalid value of either is the caller's error, see ParseLanguage), then
// the first language of LANGUAGE's list that the game has, then the first
// set one of LC_ALL, LC_MESSAGES and LANG. English for "en" ("en_GB.UTF-8",
// "en@quot"), Finnish for everything else: C, POSIX, fi, any other. A
// browser's language list fits LANGUAGE joined with ':' ("en-GB:fi").
Language ChooseLanguage(const LanguageSettings& settings);
// Short name as the catalogue folders use it: "fi", "en".
const char* LanguageCode(Language language);

// Switches the lookup to language, reading its catalogue from the data
// folder's locale tree. False (the texts then stay Finnish) when an English
// catalogue is missing or damaged; *error says why.
bool SetLanguage(Language language, const std::string& dataFolder, std::string* error);
Language CurrentLanguage();
// The catalogue file of a language under a data folder.
std::string CatalogueFile(const std::string& dataFolder, Language language);

// The text shown for a message id (UTF-8, in static storage): its
// translation, or the id itself, in CP437. Converted once and kept.
std::string_view Translate(const char* messageId);
// The same for a text in a table: marks it for the catalogue's extraction,
// the lookup is made where the text is shown.
#define N_(text) text

// Every pair of the current catalogue, UTF-8 id to UTF-8 translation, for
// the tests that check the translations against their Finnish texts.
struct CatalogueEntry {
    std::string id;
    std::string text;
};
bool ReadCatalogue(const std::string& file, std::vector<CatalogueEntry>* entries,
                   std::string* error);

}  // namespace tavarix
