// The command-line parser: both value forms, clusters, "--", help and
// version winning, and each kind of mistake with its message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/version.h"

using namespace host;

namespace {

// The values show up as the digits in the expected texts below, "0=window" for DISPLAY and "3="
// for QUIET, so reordering them breaks those strings.
enum { DISPLAY, WRAPPED, OUTPUT, QUIET };

// A letter of 0 or a null long name means the option lacks that form. A null value name makes it a
// plain switch, and a null choice list leaves the value unchecked. The order here is also the
// order of the lines in the help text.
const std::vector<OptionRule> RULES = {
    {DISPLAY, "display", 0, "KIND", "auto|window|terminal", "where to show"},
    {WRAPPED, "wrapped", 0, nullptr, nullptr, "wrap the lines"},
    {OUTPUT, nullptr, 'o', "OUT", nullptr, "write to OUT"},
    {QUIET, "quiet", 'q', nullptr, nullptr, "say less"},
};

// The parse as one line of text: "ok|error: ..., [help] [version], options id=value, operands".
std::string Parse(const std::string& arguments) {
    // Stands in for argv[0]; the expected texts show that it is not taken for an operand.
    std::vector<std::string> words = {"prog"};
    std::istringstream in(arguments);
    // Words are split at white space, which can't yield an empty argument, so '' in a case stands
    // for one.
    for (std::string word; in >> word;)
        words.push_back(word == "''" ? "" : word);
    // The pointers are taken once words is complete: a later push_back could move the strings and
    // leave argv dangling.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    CommandLine line;
    bool ok = ParseCommandLine(int(argv.size()), argv.data(), RULES, &line);
    std::string text = ok ? "ok" : "error: " + line.error;
    if (line.help) text += " help";
    if (line.version) text += " version";
    // Options are printed after an error too, so "-qx" gives "error: unknown option '-x' 3=": the
    // q before the mistake was recorded. A switch has nothing after its "=".
    for (const OptionUse& use : line.options)
        text += " " + std::to_string(use.id) + "=" + use.value;
    for (const std::string& operand : line.operands)
        text += " [" + operand + "]";
    // The caller's argv is not reordered.
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(argv[i], words[i].data()) << arguments;
    return text;
}

// Operands come last in the text wherever they stood among the options, so "file --wrapped -o out"
// ends in [file]. Help or version turns a mistake into "ok", but after "--" even --help is an
// operand.
TEST(Options, RulesAndMistakes) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "ok"},
        {"--display window file", "ok 0=window [file]"},
        {"--display=terminal", "ok 0=terminal"},
        {"--disp auto", "ok 0=auto"},  // an unambiguous abbreviation
        {"file --wrapped -o out", "ok 1= 2=out [file]"},
        {"-oout -q", "ok 2=out 3="},
        {"-qo out", "ok 3= 2=out"},
        {"-o -", "ok 2=-"},
        {"- --wrapped", "ok 1= [-]"},
        {"-- --wrapped -x", "ok [--wrapped] [-x]"},
        {"--display window --display auto", "ok 0=window 0=auto"},
        {"--bogus", "error: unknown option '--bogus'"},
        {"--bogus=3", "error: unknown option '--bogus'"},
        {"-x", "error: unknown option '-x'"},
        {"-qx", "error: unknown option '-x' 3="},
        {"--display", "error: --display needs a value"},
        {"-o", "error: -o needs a value"},
        {"--display tv", "error: --display takes auto, window or terminal, not 'tv'"},
        {"--display ''", "error: --display takes auto, window or terminal, not ''"},
        {"--wrapped=yes", "error: --wrapped takes no value"},
        {"--bogus --display tv", "error: unknown option '--bogus'"},  // the first mistake
        {"--bogus --help", "ok help"},
        {"-h", "ok help"},
        {"file -V", "ok version [file]"},
        {"--version --help", "ok help version"},
        {"-- --help", "ok [--help]"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(Parse(arguments), expected) << "arguments: " << arguments;
}

// Descriptions start at column 20: "  --display KIND" has 16 characters and gets 4 spaces. The
// long option takes 30, so its description moves to the next line, and a line break inside a
// description returns to the same column.
TEST(Options, HelpLinesComeFromTheRules) {
    std::vector<OptionRule> rules = RULES;
    rules.push_back({9, "a-rather-long-option", 0, "VALUE", nullptr, "first line\nsecond line"});
    EXPECT_EQ(OptionHelp(rules),
              "  --display KIND    where to show\n"
              "  --wrapped         wrap the lines\n"
              "  -o OUT            write to OUT\n"
              "  -q, --quiet       say less\n"
              "  --a-rather-long-option VALUE\n"
              "                    first line\n"
              "                    second line\n"
              "  -h, --help        show this help\n"
              "  -V, --version     show the version\n");
}

TEST(Options, MessagesAndChoices) {
    EXPECT_EQ(UsageMessage("quilview", "unknown option '--x'"),
              "quilview: unknown option '--x'\nTry 'quilview --help'.\n");
    EXPECT_EQ(VersionText("tavarix"), "tavarix " PRODUCT_VERSION "\n");
    EXPECT_EQ(ChoiceIndex("auto|window|terminal", "auto"), 0);
    EXPECT_EQ(ChoiceIndex("auto|window|terminal", "terminal"), 2);
    // Unlike a long option name, which "--disp" may shorten, a choice has to be given in full.
    EXPECT_EQ(ChoiceIndex("auto|window|terminal", "win"), -1);
    // This text does occur in the list, so a plain substring search would accept it; the match has
    // to be against one whole item.
    EXPECT_EQ(ChoiceIndex("auto|window|terminal", "auto|window"), -1);
}

}  // namespace

// Some literals are split because a hex escape takes in every hex digit that follows: "\x9b1m"
// would read the 1 as part of the escape. The NUL case passes its length, 5, since a plain C
// string would end at "nul".
TEST(Options, PrintableTextReplacesEveryControlCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"MENU.KUV", "MENU.KUV"},
        {"a\x1b[2Jb", "a?[2Jb"},          // C0: ESC
        {"tab\there\r\n", "tab?here??"},  // C0: tab, CR, LF
        {"del\x7f", "del?"},              // DEL
        {"csi\xc2\x9b"
         "1m",
         "csi?1m"},  // U+009B as UTF-8: one '?'
        {"c1\x9b"
         "1m",
         "c1?1m"},                                   // C1 as a byte of its own
        {"\xc2\x80\xc2\x9f\xc2\xa0", "??\xc2\xa0"},  // U+0080, U+009F; U+00A0 stays
        {"P\xc3\xa4\xc3\x84iv\xc3\xa4", "P\xc3\xa4\xc3\x84iv\xc3\xa4"},    // ä Ä (0x84 inside)
        {"\xe2\x95\x94\xf0\x9f\x98\x80", "\xe2\x95\x94\xf0\x9f\x98\x80"},  // 3 and 4 bytes
        {"latin1 \xe4 \xff", "latin1 \xe4 \xff"},  // not UTF-8, no control: kept
        {"cut \xc2", "cut \xc2"},
        {std::string("nul\0x", 5), "nul?x"},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(PrintableText(in), want) << in;
    // With the second argument true the line feed stays, but the carriage return before it still
    // becomes '?'.
    EXPECT_EQ(PrintableText("one\ntwo\r\n", true), "one\ntwo?\n");
}
