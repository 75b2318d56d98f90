// The language choice and the catalogue lookup.
//
// The catalogue is read here rather than through glibc's gettext: glibc
// only looks at a catalogue when setlocale has accepted the locale, and on a
// machine where en_US.UTF-8 is not generated it falls back to "C" and shows
// the message ids. The game needs no locale for anything else (its texts
// are CP437 whatever the terminal), so it reads the file itself.
//
// GNU .mo format: a 28-byte header of 32-bit words in the file's byte order
// (magic 0x950412de, revision, string count N, offset of the id table,
// offset of the translation table, hash table size and offset), then per
// table N pairs (length, offset) of NUL-terminated strings. The entry with
// the empty id is the catalogue's header; plural and context forms are not
// used by the game.
#include "game/platform/language.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "host/cp437.h"

namespace tavarix {

namespace {

const uint32_t MO_MAGIC = 0x950412de;
const uint32_t MO_MAGIC_SWAPPED = 0xde120495;
const size_t MO_HEADER_SIZE = 28;
// Far above the game's catalogue; a larger file is not one of ours.
const std::streamoff MAX_CATALOGUE_BYTES = 4 << 20;

Language current = LANGUAGE_FI;
// Message id to translation (UTF-8), of the current language.
std::unordered_map<std::string, std::string> translations;
// Message id (in static storage) to the CP437 text shown.
std::unordered_map<std::string_view, std::string> shown;

// The language a locale name, a LANGUAGE entry or a browser's language tag
// names, false for none the game has: "en", "en_US.UTF-8", "fi_FI@euro",
// "en-GB".
bool NamedLanguage(std::string_view name, Language* language) {
    std::string_view code = name.substr(0, name.find_first_of("_.@-"));
    if (code == "en") {
        *language = LANGUAGE_EN;
        return true;
    }
    if (code == "fi") {
        *language = LANGUAGE_FI;
        return true;
    }
    return false;
}

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

uint32_t Word(const std::string& bytes, size_t at, bool swapped) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    if (swapped) value = __builtin_bswap32(value);
    return value;
}

// The string of table entry i, or false when it lies outside the file.
bool TableString(const std::string& bytes, uint32_t table, uint32_t i, bool swapped,
                 std::string* text) {
    uint64_t at = uint64_t(table) + uint64_t(i) * 8;
    if (at + 8 > bytes.size()) return false;
    uint64_t length = Word(bytes, size_t(at), swapped);
    uint64_t offset = Word(bytes, size_t(at) + 4, swapped);
    if (offset + length >= bytes.size()) return false;
    text->assign(bytes, size_t(offset), size_t(length));
    // A plural or context form keeps only its first part.
    *text = text->substr(0, text->find('\0'));
    return true;
}

}  // namespace

bool ParseLanguage(const std::string& value, Language* language) {
    if (value == "fi") {
        *language = LANGUAGE_FI;
        return true;
    }
    if (value == "en") {
        *language = LANGUAGE_EN;
        return true;
    }
    return false;
}

Language ChooseLanguage(const LanguageSettings& settings) {
    Language language = LANGUAGE_FI;
    if (IsSet(settings.option) && ParseLanguage(settings.option, &language)) return language;
    if (IsSet(settings.tavarixLanguage) && ParseLanguage(settings.tavarixLanguage, &language))
        return language;
    // Kept as gettext has it: a set LANGUAGE list decides alone; a list
    // with no language of the game's ends in the original, Finnish. Unlike
    // gettext the list counts under the "C" locale too, since the game
    // needs no generated locale.
    if (IsSet(settings.language)) {
        std::string_view list = settings.language;
        while (!list.empty()) {
            size_t colon = list.find(':');
            if (NamedLanguage(list.substr(0, colon), &language)) return language;
            list = colon == std::string_view::npos ? "" : list.substr(colon + 1);
        }
        return LANGUAGE_FI;
    }
    for (const char* locale : {settings.lcAll, settings.lcMessages, settings.lang}) {
        if (!IsSet(locale)) continue;
        return NamedLanguage(locale, &language) ? language : LANGUAGE_FI;
    }
    return LANGUAGE_FI;
}

const char* LanguageCode(Language language) {
    return language == LANGUAGE_EN ? "en" : "fi";
}

std::string CatalogueFile(const std::string& dataFolder, Language language) {
    return dataFolder + "/locale/" + LanguageCode(language) + "/LC_MESSAGES/tavarix.mo";
}

bool ReadCatalogue(const std::string& file, std::vector<CatalogueEntry>* entries,
                   std::string* error) {
    entries->clear();
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        *error = "cannot read the catalogue " + file;
        return false;
    }
    std::streamoff size = in.tellg();
    if (size < std::streamoff(MO_HEADER_SIZE) || size > MAX_CATALOGUE_BYTES) {
        *error = "the catalogue " + file + " is not a message catalogue";
        return false;
    }
    in.seekg(0);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint32_t magic = Word(bytes, 0, false);
    bool swapped = magic == MO_MAGIC_SWAPPED;
    if (magic != MO_MAGIC && !swapped) {
        *error = "the catalogue " + file + " is not a message catalogue";
        return false;
    }
    uint32_t count = Word(bytes, 8, swapped);
    uint32_t ids = Word(bytes, 12, swapped);
    uint32_t texts = Word(bytes, 16, swapped);
    for (uint32_t i = 0; i < count; i++) {
        CatalogueEntry entry;
        if (!TableString(bytes, ids, i, swapped, &entry.id) ||
            !TableString(bytes, texts, i, swapped, &entry.text)) {
            *error = "the catalogue " + file + " is damaged";
            entries->clear();
            return false;
        }
        if (!entry.id.empty()) entries->push_back(entry);
    }
    return true;
}

bool SetLanguage(Language language, const std::string& dataFolder, std::string* error) {
    current = LANGUAGE_FI;
    translations.clear();
    shown.clear();
    if (language == LANGUAGE_FI) return true;
    std::vector<CatalogueEntry> entries;
    if (!ReadCatalogue(CatalogueFile(dataFolder, language), &entries, error)) return false;
    for (const CatalogueEntry& entry : entries)
        translations[entry.id] = entry.text;
    current = language;
    return true;
}

Language CurrentLanguage() {
    return current;
}

std::string_view Translate(const char* messageId) {
    std::string_view id = messageId;
    auto found = shown.find(id);
    if (found != shown.end()) return found->second;
    auto translation = translations.find(std::string(id));
    std::string_view text = translation == translations.end() ? id : translation->second;
    return shown.emplace(id, host::Utf8ToCp437(text)).first->second;
}

}  // namespace tavarix
