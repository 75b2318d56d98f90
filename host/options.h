// The command-line parser of both programs, on getopt_long: one rule set and
// one message format everywhere.
//
// Rules: "--opt VALUE" and "--opt=VALUE" (a short option: "-o VALUE" or
// "-oVALUE"); options and operands may be mixed; "--" ends the options;
// a long option may be shortened while it stays unambiguous. -h/--help and
// -V/--version belong to every program and win over any mistake on the
// line. A mistake (unknown option, missing value, a value outside an
// option's choices, a value given to a flag) is reported as
//   PROGRAM: MESSAGE
//   Try 'PROGRAM --help'.
// and the program exits with EXIT_USAGE.
//
// Adding an option is one row in the program's table of OptionRule and a
// case where the program reads CommandLine::options; its --help line comes
// from the same row. This folder's parser needs no SDL and no terminal.
#pragma once

#include <string>
#include <vector>

#include "host/text.h"  // PrintableText, for the messages of every program

namespace host {

const int EXIT_USAGE = 2;

struct OptionRule {
    int id;                 // what CommandLine::options reports for this option
    const char* longName;   // without "--"; null for a short-only option
    char shortName;         // 0 for a long-only option
    const char* valueName;  // "KIND", "OUT"; null for a flag
    const char* choices;    // "auto|window|terminal" when only those values are allowed
    const char* help;       // the --help text, "\n" starting a continuation line
};

struct OptionUse {
    int id;
    std::string value;  // empty for a flag
};

struct CommandLine {
    std::vector<OptionUse> options;  // in the order given; a later use wins
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;
    std::string error;  // the first mistake, without the program's name
};

// Parses argv[1..argc-1] (argv itself is left as it is). Returns false when
// the line has a mistake and neither help nor version was asked for.
bool ParseCommandLine(int argc, char* const* argv, const std::vector<OptionRule>& rules,
                      CommandLine* line);

// "PROGRAM: MESSAGE\nTry 'PROGRAM --help'.\n"
std::string UsageMessage(const char* program, const std::string& message);
// "PROGRAM VERSION\n", the one version the build gives.
std::string VersionText(const char* program);
// The option lines of --help: the rules in table order, then -h and -V.
std::string OptionHelp(const std::vector<OptionRule>& rules);

// The position of value among "a|b|c" choices, or -1.
int ChoiceIndex(const char* choices, const std::string& value);

}  // namespace host
