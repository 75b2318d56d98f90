// getopt_long over a table of rules. The table's ids are mapped to getopt's
// values: a short option's letter, or 256 and up for long-only options.
#include "host/options.h"

#include <getopt.h>

#include <cstring>

#include "host/version.h"

namespace host {

namespace {

// Turns a command line into a CommandLine and builds the matching usage, version and help texts. A
// program's rules, with help and version appended, feed both the parser and OptionHelp, so the two
// accept and describe the same options. ParseCommandLine translates the rules into getopt's
// tables, then maps each returned value back to its rule and checks it against the choices. It
// relies on getopt's global variables, so parses must not overlap.
const int HELP_ID = -1;
const int VERSION_ID = -2;
const int FIRST_LONG_VALUE = 256;

const OptionRule HELP_RULE = {HELP_ID, "help", 'h', nullptr, nullptr, "show this help"};
const OptionRule VERSION_RULE = {VERSION_ID, "version", 'V', nullptr, nullptr, "show the version"};

// The standard rules go last, so the program's rules keep their indexes and come first in --help.
std::vector<OptionRule> WithStandardRules(const std::vector<OptionRule>& rules) {
    std::vector<OptionRule> all = rules;
    all.push_back(HELP_RULE);
    all.push_back(VERSION_RULE);
    return all;
}

// Letters stay below 256, so the two ranges cannot collide: a long-only rule at index 3 gets 259.
// The index must refer to the same combined list when the tables are built and when a value is
// looked up.
int GetoptValue(const OptionRule& rule, size_t index) {
    return rule.shortName ? static_cast<unsigned char>(rule.shortName)
                          : FIRST_LONG_VALUE + static_cast<int>(index);
}

// How a message names an option: "--display", or "-o" when it has no long name.
std::string Named(const OptionRule& rule) {
    if (rule.longName) return std::string("--") + rule.longName;
    return std::string("-") + rule.shortName;
}

// "a|b|c" as "a, b or c".
std::string ChoiceList(const char* choices) {
    std::string list = choices;
    size_t last = list.rfind('|');
    // The last bar goes first, while it can still be told apart: "auto|window|terminal" becomes
    // "auto|window or terminal", then "auto, window or terminal". A single choice stays as it is.
    if (last != std::string::npos) list.replace(last, 1, " or ");
    for (size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', bar))
        list.replace(bar, 1, ", ");
    return list;
}

}  // namespace

int ChoiceIndex(const char* choices, const std::string& value) {
    int index = 0;
    for (const char* start = choices;; ++index) {
        const char* end = std::strchr(start, '|');
        size_t length = end ? size_t(end - start) : std::strlen(start);
        // Lengths must match too, so "win" does not pass for "window", which gives 1 in
        // "auto|window|terminal".
        if (value.size() == length && value.compare(0, length, start, length) == 0) return index;
        if (!end) return -1;
        start = end + 1;
    }
}

bool ParseCommandLine(int argc, char* const* argv, const std::vector<OptionRule>& rules,
                      CommandLine* line) {
    *line = CommandLine();
    const std::vector<OptionRule> all = WithStandardRules(rules);

    // getopt permutes what it is given: it gets a copy.
    std::vector<char*> arguments(argv, argv + argc);
    // Like a real argv, the copy ends in a null pointer.
    arguments.push_back(nullptr);

    // ':' first: a missing value is told apart from an unknown option.
    std::string shortOptions = ":";
    std::vector<option> longOptions;
    for (size_t i = 0; i < all.size(); ++i) {
        const OptionRule& rule = all[i];
        int hasArgument = rule.valueName ? required_argument : no_argument;
        if (rule.shortName) {
            shortOptions += rule.shortName;
            if (rule.valueName) shortOptions += ':';
        }
        if (rule.longName)
            longOptions.push_back({rule.longName, hasArgument, nullptr, GetoptValue(rule, i)});
    }
    // getopt_long finds the end of the table by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    auto ruleFor = [&](int value) -> const OptionRule* {
        for (size_t i = 0; i < all.size(); ++i)
            if (GetoptValue(all[i], i) == value) return &all[i];
        return nullptr;
    };
    auto mistake = [&](const std::string& message) {
        // Only the first mistake is kept; parsing goes on, so a later --help is still seen.
        if (line->error.empty()) line->error = message;
    };

    optind = 0;  // glibc: start afresh, as for a new program
    opterr = 0;
    for (;;) {
        int value =
            getopt_long(argc, arguments.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (value == -1) break;
        if (value == '?') {
            // optopt holds the value of a recognised option or an unknown short letter, and is 0
            // for an unknown long name.
            const OptionRule* rule = optopt ? ruleFor(optopt) : nullptr;
            if (rule) {
                // Only a long flag given "=VALUE" comes back as a known option.
                mistake(Named(*rule) + " takes no value");
            } else if (optopt) {
                mistake(std::string("unknown option '-") + char(optopt) + "'");
            } else {
                // getopt has already stepped past the bad argument, hence the - 1; "--colour=red"
                // is reported as '--colour'.
                std::string given = arguments[optind - 1];
                mistake("unknown option '" + given.substr(0, given.find('=')) + "'");
            }
            continue;
        }
        if (value == ':') {
            const OptionRule* rule = ruleFor(optopt);
            mistake((rule ? Named(*rule) : std::string("an option")) + " needs a value");
            continue;
        }
        const OptionRule* rule = ruleFor(value);
        if (!rule) continue;  // getopt returns only what it was given
        if (rule->id == HELP_ID) {
            line->help = true;
        } else if (rule->id == VERSION_ID) {
            line->version = true;
        } else {
            // optarg is null for a flag, and a std::string must not be built from null.
            std::string given = rule->valueName ? optarg : "";
            if (rule->choices && ChoiceIndex(rule->choices, given) < 0) {
                mistake(Named(*rule) + " takes " + ChoiceList(rule->choices) + ", not '" + given +
                        "'");
                continue;
            }
            line->options.push_back({rule->id, given});
        }
    }
    // getopt has moved the operands behind the options, so they start at optind.
    for (int i = optind; i < argc; ++i)
        line->operands.push_back(arguments[i]);
    optind = 0;
    // With help or version the result is true even if error is set.
    return line->help || line->version || line->error.empty();
}

std::string UsageMessage(const char* program, const std::string& message) {
    // The message may quote raw text from the command line, so it goes through PrintableText.
    return std::string(program) + ": " + PrintableText(message) + "\nTry '" + program +
           " --help'.\n";
}

std::string VersionText(const char* program) {
    return std::string(program) + " " PRODUCT_VERSION "\n";
}

std::string OptionHelp(const std::vector<OptionRule>& rules) {
    const size_t HELP_COLUMN = 20;
    std::string text;
    for (const OptionRule& rule : WithStandardRules(rules)) {
        std::string names = "  ";
        if (rule.shortName) names += std::string("-") + rule.shortName;
        if (rule.shortName && rule.longName) names += ", ";
        if (rule.longName) names += std::string("--") + rule.longName;
        if (rule.valueName) names += std::string(" ") + rule.valueName;
        // At least two spaces separate names and help: "  -h, --help" is 12 wide and gets 8
        // spaces, while names wider than 18 push the help onto the next line.
        names += names.size() + 2 <= HELP_COLUMN ? std::string(HELP_COLUMN - names.size(), ' ')
                                                 : "\n" + std::string(HELP_COLUMN, ' ');
        std::string help = rule.help;
        for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
            help.insert(at + 1, HELP_COLUMN, ' ');
        text += names + help + "\n";
    }
    return text;
}

}  // namespace host
