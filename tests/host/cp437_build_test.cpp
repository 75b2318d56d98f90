// The "..."_cp437 literal as the compiler sees it: run on a file of its own,
// it accepts what code page 437 holds and stops the build on the rest.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

// A literal with a character CP437 lacks, or with malformed UTF-8, does not
// compile; a good one does.
TEST(Cp437, LiteralsCP437LacksStopTheBuild) {
    TempFolder dir("cp437-literal");
    struct Case {
        const char* literal;
        bool compiles;
    };
    const Case cases[] = {
        {"\"Tämä\"", true},
        {"\"Euro €\"", false},
        {"\"cut \\xC3\"", false},
    };
    for (const Case& c : cases) {
        std::ofstream((dir.path / "literal.cpp").string())
            << "#include \"host/cp437.h\"\nusing namespace host::literals;\n"
            << "constexpr std::string_view kText = " << c.literal
            << "_cp437;\nint main() { return int(kText.size()); }\n";
        std::string command = std::string("'") + CXX_COMPILER + "' -std=c++20 -fsyntax-only -I '" +
                              SOURCE_ROOT + "' '" + (dir.path / "literal.cpp").string() + "' 2>&1";
        std::string output = CaptureCommand(command + "; echo status=$?");
        EXPECT_EQ(output.find("status=0") != std::string::npos, c.compiles) << c.literal << "\n"
                                                                            << output;
        if (!c.compiles) {
            EXPECT_NE(output.find("CharacterNotInCodePage437"), std::string::npos)
                << c.literal << "\n"
                << output;
        }
    }
}

}  // namespace
