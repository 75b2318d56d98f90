// The language choice from the environment, and the .mo catalogue: read in
// either byte order, refused when damaged, the lookup falling back to the
// Finnish text.
#include "game/platform/language.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/cp437.h"

using namespace tavarix;

namespace {

// A null setting stands for a variable that is not set and "" for one set but empty. The cases
// keep the two apart, so a new row must choose between them.
struct ChoiceCase {
    LanguageSettings settings;
    Language expected;
};

// Names the failing row in the test's message: an unset value shows as -, an empty one as ''.
std::string Describe(const LanguageSettings& s) {
    auto show = [](const char* v) {
        // Building a std::string from a null pointer is undefined, so null is tested before v is
        // used.
        return v == nullptr ? std::string("-") : "'" + std::string(v) + "'";
    };
    return "option=" + show(s.option) + " TAVARIX_LANGUAGE=" + show(s.tavarixLanguage) +
           " LANGUAGE=" + show(s.language) + " LC_ALL=" + show(s.lcAll) +
           " LC_MESSAGES=" + show(s.lcMessages) + " LANG=" + show(s.lang);
}

// The rows are positional, so a value in the wrong place tests another variable without any
// compile error. Two rows are easy to misread: "de:fr" with LANG=en_US.UTF-8 gives Finnish, as a
// list without a known language does not fall through to LANG, while an empty LANGUAGE does. "eng"
// gives Finnish because the language part must match as a whole, not by its first two letters.
TEST(LanguageChoice, FollowsTheOptionThenTheEnvironmentAsGettextDoes) {
    // option, TAVARIX_LANGUAGE, LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    const ChoiceCase cases[] = {
        {{}, LANGUAGE_FI},
        {{nullptr, nullptr, nullptr, nullptr, nullptr, "en_US.UTF-8"}, LANGUAGE_EN},
        {{nullptr, nullptr, nullptr, nullptr, nullptr, "en"}, LANGUAGE_EN},
        {{nullptr, nullptr, nullptr, nullptr, nullptr, "en_GB@euro"}, LANGUAGE_EN},
        {{nullptr, nullptr, nullptr, nullptr, nullptr, "C.UTF-8"}, LANGUAGE_FI},
        {{nullptr, nullptr, nullptr, nullptr, nullptr, "C"}, LANGUAGE_FI},
        {{nullptr, nullptr, nullptr, nullptr, nullptr, "POSIX"}, LANGUAGE_FI},
        {{nullptr, nullptr, nullptr, nullptr, nullptr, "fi_FI.UTF-8"}, LANGUAGE_FI},
        {{nullptr, nullptr, nullptr, nullptr, nullptr, "de_DE.UTF-8"}, LANGUAGE_FI},
        {{nullptr, nullptr, nullptr, nullptr, nullptr, "eng"}, LANGUAGE_FI},
        // LC_ALL over LC_MESSAGES over LANG; an empty one does not count.
        {{nullptr, nullptr, nullptr, "fi_FI.UTF-8", "en_US.UTF-8", "en_US.UTF-8"}, LANGUAGE_FI},
        {{nullptr, nullptr, nullptr, "", "en_US.UTF-8", "fi_FI.UTF-8"}, LANGUAGE_EN},
        {{nullptr, nullptr, nullptr, "", "", "en_US.UTF-8"}, LANGUAGE_EN},
        {{nullptr, nullptr, nullptr, "C", nullptr, "en_US.UTF-8"}, LANGUAGE_FI},
        // LANGUAGE's list: its first language the game has decides, alone.
        {{nullptr, nullptr, "de:en", nullptr, nullptr, nullptr}, LANGUAGE_EN},
        {{nullptr, nullptr, "de:en", nullptr, nullptr, "C.UTF-8"}, LANGUAGE_EN},
        {{nullptr, nullptr, "en_GB:fi", nullptr, nullptr, "fi_FI.UTF-8"}, LANGUAGE_EN},
        {{nullptr, nullptr, "sv:fi:en", nullptr, nullptr, "en_US.UTF-8"}, LANGUAGE_FI},
        {{nullptr, nullptr, "de:fr", nullptr, nullptr, "en_US.UTF-8"}, LANGUAGE_FI},
        {{nullptr, nullptr, "::en", nullptr, nullptr, nullptr}, LANGUAGE_EN},
        // A browser's list in the same form.
        {{nullptr, nullptr, "de-DE:en-GB:fi", nullptr, nullptr, nullptr}, LANGUAGE_EN},
        {{nullptr, nullptr, "fi-FI:en-US", nullptr, nullptr, nullptr}, LANGUAGE_FI},
        {{nullptr, nullptr, "", nullptr, nullptr, "en_US.UTF-8"}, LANGUAGE_EN},
        // TAVARIX_LANGUAGE over the locale, the option over everything.
        {{nullptr, "fi", "en", "en_US.UTF-8", nullptr, nullptr}, LANGUAGE_FI},
        {{nullptr, "en", nullptr, nullptr, nullptr, "C"}, LANGUAGE_EN},
        {{nullptr, "", nullptr, nullptr, nullptr, "en_US.UTF-8"}, LANGUAGE_EN},
        {{"fi", "en", "en", "en_US.UTF-8", "en_US.UTF-8", "en_US.UTF-8"}, LANGUAGE_FI},
        {{"en", "fi", "fi", "C", "C", "C"}, LANGUAGE_EN},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(ChooseLanguage(c.settings), c.expected) << Describe(c.settings);
}

TEST(LanguageChoice, OnlyFiAndEnAreLanguageValues) {
    // Starts as English so that the first check can pass only if ParseLanguage stores its result.
    Language language = LANGUAGE_EN;
    EXPECT_TRUE(ParseLanguage("fi", &language));
    EXPECT_EQ(language, LANGUAGE_FI);
    EXPECT_TRUE(ParseLanguage("en", &language));
    EXPECT_EQ(language, LANGUAGE_EN);
    // The match is exact here: "en_US" is refused, though the same form is taken from LANG.
    for (const char* bad : {"", "EN", "en_US", "english", "de"})
        EXPECT_FALSE(ParseLanguage(bad, &language)) << bad;
}

// A .mo file of the pairs, in little or big byte order.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& pairs, bool big) {
    // Appends v as four bytes. For the magic number below, little order gives de 12 04 95 and big
    // order 95 04 12 de.
    auto word = [big](std::string* out, uint32_t v) {
        for (int i = 0; i < 4; i++) {
            int shift = big ? 24 - 8 * i : 8 * i;
            out->push_back(char((v >> shift) & 0xFF));
        }
    };
    uint32_t n = uint32_t(pairs.size());
    // The header is seven words, 28 bytes, and each table has 8 bytes a pair: a length and an
    // offset. With four pairs the ids' table is at 28, the texts' at 60 and the strings at 92.
    uint32_t ids = 28, texts = ids + 8 * n, strings = texts + 8 * n;
    std::string head, idTable, textTable, data;
    word(&head, 0x950412de);
    word(&head, 0);
    word(&head, n);
    word(&head, ids);
    word(&head, texts);
    // A hash table of size 0, so a reader has to find ids through the tables; the offset after it
    // merely points at the strings.
    word(&head, 0);
    word(&head, strings);
    // All ids go into the data first, then all texts, in the order of the pairs; nothing is sorted
    // here.
    for (int table = 0; table < 2; table++) {
        for (const auto& pair : pairs) {
            const std::string& s = table == 0 ? pair.first : pair.second;
            word(table == 0 ? &idTable : &textTable, uint32_t(s.size()));
            // The offset must be taken before the string is appended. For kPairs the empty id gets
            // 92 and "Mihin?" 93, after the single NUL of the first.
            word(table == 0 ? &idTable : &textTable, strings + uint32_t(data.size()));
            // The NUL ends the string in the file but is not part of the length written above.
            data += s + '\0';
        }
    }
    return head + idTable + textTable + data;
}

// Gives each test its own folder, laid out as CatalogueFile expects it, so that a catalogue can be
// written and then loaded with SetLanguage.
class CatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "language-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so folder_ can be copied only after this
        // call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // An ofstream does not create missing folders, and WriteCatalogue does not check that its
        // file opened.
        std::filesystem::create_directories(folder_ + "/locale/en/LC_MESSAGES");
    }
    void TearDown() override {
        std::string ignored;
        // The chosen language outlives the fixture, so it is set back to Finnish for the tests
        // that follow.
        SetLanguage(LANGUAGE_FI, "", &ignored);
        std::filesystem::remove_all(folder_);
    }
    void WriteCatalogue(const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // SetLanguage reads them. An earlier catalogue is overwritten.
        std::ofstream(CatalogueFile(folder_, LANGUAGE_EN), std::ios::binary) << bytes;
    }
    std::string folder_;
};

// The empty id carries the catalogue's header, with its charset. The damage test patches bytes by
// position and relies on "Mihin?" being second and on the total size.
const std::vector<std::pair<std::string, std::string>> kPairs = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Mihin?", "Where?"},
    {"Pääjohtajan nimi:", "The CEO's name:"},
    {"Perusta huoltikseen kahvila!", "Put a café in your gas stop!"},
};

TEST_F(CatalogueTest, ReadsEitherByteOrderAndLooksUpInCp437) {
    // Each pass ends in Finnish, so the second must load the big-endian file to get English again.
    for (bool big : {false, true}) {
        WriteCatalogue(MoFile(kPairs, big));
        std::string error;
        ASSERT_TRUE(SetLanguage(LANGUAGE_EN, folder_, &error)) << error;
        EXPECT_EQ(CurrentLanguage(), LANGUAGE_EN);
        EXPECT_EQ(Translate("Mihin?"), "Where?") << big;
        EXPECT_EQ(Translate("Pääjohtajan nimi:"), "The CEO's name:");
        // The file holds é as two UTF-8 bytes; the result has the single CP437 byte 0x82. A hex
        // escape takes in every hex digit after it, so the character that follows must not be one;
        // here it is a space.
        EXPECT_EQ(Translate("Perusta huoltikseen kahvila!"), "Put a caf\x82 in your gas stop!");
        // An id the catalogue lacks (a proper name) is shown as it is.
        EXPECT_EQ(Translate("Kännilä"), "K\x84nnil\x84");
        // Back in Finnish the ids are the texts, in CP437.
        ASSERT_TRUE(SetLanguage(LANGUAGE_FI, folder_, &error));
        EXPECT_EQ(Translate("Pääjohtajan nimi:"), host::Utf8ToCp437("Pääjohtajan nimi:"));
    }
}

TEST_F(CatalogueTest, AMissingOrDamagedCatalogueLeavesTheGameInFinnish) {
    std::string good = MoFile(kPairs, false);
    std::string outside = good;
    // Byte 40 is the low byte of the offset, which goes from 93 to 240. The six bytes of "Mihin?"
    // would then end at 246 in a file of 243, so adding only a few bytes to kPairs would bring
    // them back inside.
    outside[28 + 8 + 4] = char(0xF0);  // the second id's offset past the end
    std::string tooLong = good;
    // Byte 36 is the low byte of the length: 6 becomes 240, and 93 + 240 = 333 is beyond the end.
    tooLong[28 + 8] = char(0xF0);  // the second id's length past the end
    std::string count = good;
    // The count starts at byte 8, so this sets its second byte: 4 becomes 0x1004, or 4100, and the
    // ids' table alone would need 32800 bytes.
    count[9] = char(0x10);  // 4096 entries, tables past the end
    const std::pair<const char*, std::string> cases[] = {
        {"no file", ""},
        {"empty", std::string()},
        {"short", good.substr(0, 20)},
        {"not a catalogue", std::string(64, 'x')},
        {"offset outside", outside},
        {"length outside", tooLong},
        {"count too large", count},
    };
    for (const auto& [name, bytes] : cases) {
        // Clears the file of the case before; remove does not fail when there is none, as in the
        // first pass.
        std::filesystem::remove(CatalogueFile(folder_, LANGUAGE_EN));
        // "no file" and "empty" have the same bytes, so the name decides whether a file is written
        // at all.
        if (std::string(name) != "no file") WriteCatalogue(bytes);
        std::string error;
        EXPECT_FALSE(SetLanguage(LANGUAGE_EN, folder_, &error)) << name;
        // The message has to name the catalogue's path, whatever the damage.
        EXPECT_NE(error.find(CatalogueFile(folder_, LANGUAGE_EN)), std::string::npos)
            << name << ": " << error;
        EXPECT_EQ(CurrentLanguage(), LANGUAGE_FI) << name;
        // The id is plain ASCII, the same in UTF-8 and CP437, so it can be compared without
        // converting.
        EXPECT_EQ(Translate("Mihin?"), "Mihin?") << name;
    }
}

}  // namespace
