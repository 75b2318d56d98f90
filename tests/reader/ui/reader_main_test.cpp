// The reader's start-up: options, standard output in order, the failure path
// and its exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/document/document.h"
#include "reader/platform/test_platform.h"
#include "reader/ui/ui.h"

using namespace host;
using namespace quilview;

namespace {

// The status stays -1 until ReaderMain returns, so a scenario that ends in another way cannot pass
// for one of the exit codes 0, 1 or 2.
struct ReaderRun {
    int status = -1;
    ScenarioResult result;
};

// Takes the arguments by value because the program name is put in front of them. The platform is
// started anew on each call; output, events and screen shots are not part of the result, so the
// tests ask the platform for them afterwards.
ReaderRun RunReader(std::vector<std::string> arguments, const std::vector<ScriptStep>& keys) {
    StartTestPlatform({.keys = keys});
    arguments.insert(arguments.begin(), "quilview");
    std::vector<char*> argv;
    // argv points into the strings' own buffers, so the vector must not grow or be reordered from
    // here until ReaderMain has returned. That is why the program name goes in first.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // C programs expect a null after the last argument. It is not counted: one argument gives
    // three entries in argv and a count of 2.
    argv.push_back(nullptr);
    ReaderRun run;
    run.result = RunScenario([&] { run.status = ReaderMain(int(argv.size()) - 1, argv.data()); });
    // The document is shared state, so it is released whatever the outcome, before the next run
    // loads its own.
    FreeDocument();
    return run;
}

std::string Fixture(const char* name) {
    return std::string(VIEWER_FIXTURES) + "/" + name;
}

const char* const BANNER =
    "\n"
    "Quilview v1.0 (C) 2026 Zizio & Bril <<FREEWARE>>\n"
    "Start Quilview without any parameters to read the manual.\n"
    "\n";

TEST(ReaderMain, StandardOutputInOrderAroundTheViewer) {
    ReaderRun run = RunReader({Fixture("links.qvd")}, {KEY_ESC});
    ASSERT_EQ(run.result.outcome, SCENARIO_RETURNED) << run.result.message;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(OutputText(), std::string(BANNER) +
                                "Loading, please wait..\n"
                                "Done..\n"
                                "Applying wrap.. Done!\n"
                                "Thanks for using Quilview!\n"
                                "(to read manuals, start Quilview without any command line "
                                "parameters)\n");
    // The pause follows the banner; the unfinished wrap line is flushed
    // before wrapping; the viewer runs in 80x50 and the farewell comes after
    // the return to 80x25.
    std::vector<std::string> order;
    // A flush is kept only directly after the unfinished wrap line, the one place where it
    // matters; others are dropped, so their number is free to change. A second flush in a row is
    // dropped too, since the last kept event is then "flush".
    for (const std::string& event : Events()) {
        if (event != "flush" || (!order.empty() && order.back() == "out Done..\nApplying wrap..")) {
            order.push_back(event);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{
                         "out \n", "out Quilview v1.0 (C) 2026 Zizio & Bril <<FREEWARE>>",
                         "out \nStart Quilview without any parameters to read the manual.\n\n",
                         "delay 1000", "out Loading, please wait..\n",
                         "out Done..\nApplying wrap..", "flush", "out  Done!\n", "mode 80x50",
                         "mode 80x25", "out Thanks for using Quilview!\n",
                         "out (to read manuals, start Quilview without any command line "
                         "parameters)\n",
                         "end"}));
    // The viewer showed the document on the 50-row screen.
    ASSERT_EQ(StepShots().size(), 1u);
    EXPECT_EQ(StepShots()[0].rows, 50);
    // The file part starts in column 27; a path too long for the row loses
    // its beginning, so the file name stays.
    std::string path = Fixture("links.qvd");
    // The row has 80 columns and the file part starts at 27, which leaves 53. "File: '" takes 7
    // and the closing quote 1, so 45 remain for the name.
    const size_t room = 80 - 27 - 8;  // File: '' around the name
    // The fixture path depends on where the tests are built, so both cases are worked out here. A
    // path of 60 characters is cut from position 18: its last 42 characters and the three dots
    // fill the 45.
    std::string shown = path.size() <= room ? path : "..." + path.substr(path.size() - room + 3);
    std::string filePart = "File: '" + shown + "'";
    // ShotRow keeps trailing blanks, so the expected text is filled up to the row's end.
    filePart.resize(80 - 27, ' ');
    EXPECT_EQ(ShotRow(StepShots()[0], 49).substr(27), filePart);
    // Back in 80x25, blank.
    EXPECT_EQ(screenRows, 25);
    // ShotText drops trailing blanks, which leaves just a line end for each of the 25 empty rows.
    EXPECT_EQ(ShotText(CurrentShot()), std::string(25, '\n'));
}

TEST(ReaderMain, WithoutAFileTheBuiltInManualIsShown) {
    ReaderRun run = RunReader({}, {KEY_ESC});
    ASSERT_EQ(run.result.outcome, SCENARIO_RETURNED) << run.result.message;
    EXPECT_EQ(run.status, 0);
    const ScreenShot& shot = StepShots().at(0);
    // The 20 characters compared are exactly the label, the 12-letter name and its quotes; the
    // blanks after them are left out.
    EXPECT_EQ(ShotRow(shot, 49).substr(27, 20), "File: 'QUILVIEW.QVD'");
    // The title has 63 characters, and 17 blanks complete the 80 columns.
    EXPECT_EQ(ShotRow(shot, 0),
              std::string(" Quilview v1.0 (C) 2026 Zizio & Bril <<FREEWARE>>   [F1 - HELP]") +
                  std::string(17, ' '));
}

// Each of the two keys answers one box, and the shot taken at each step shows the box that was
// open then.
TEST(ReaderMain, AMissingFileShowsTwoErrorBoxesAndEndsWithStatus1) {
    ReaderRun run = RunReader({"no-such-file.qvd"}, {"a", "b"});
    ASSERT_EQ(run.result.outcome, SCENARIO_RETURNED) << run.result.message;
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(StepShots().size(), 2u);
    // Both on the 80x25 screen as it was left: no mode is set.
    EXPECT_EQ(StepShots()[0].rows, 25);
    EXPECT_NE(ShotText(StepShots()[0]).find("Unable to open file 'no-such-file.qvd'.."),
              std::string::npos)
        << ShotText(StepShots()[0]);
    // Row 12, counted from 0, is the middle of the 25 rows.
    EXPECT_NE(ShotRow(StepShots()[1], 12).find("Loading failed, quitting.."), std::string::npos)
        << ShotText(StepShots()[1]);
    // The first box must be gone from the screen before the second one is shown.
    EXPECT_EQ(ShotText(StepShots()[1]).find("Unable to open"), std::string::npos);
    // Output ends at the loading line: neither "Done.." nor the farewell follows a failed load.
    EXPECT_EQ(OutputText(), std::string(BANNER) + "Loading, please wait..\n");
    // rfind with position 0 can match only at the start, so 0 means that the event begins with
    // "mode".
    for (const std::string& event : Events())
        EXPECT_NE(event.rfind("mode", 0), 0u) << event;
}

// The name comes from the command line in UTF-8; the box shows it as typed.
TEST(ReaderMain, TheLoaderBoxShowsANonAsciiNameAsTyped) {
    // C3 B6 is one letter in UTF-8. The full stop ends the second hex escape; a following letter
    // from a to f would be read as part of it.
    ReaderRun run = RunReader({"n\xC3\xB6.qvd"}, {"a", "b"});
    ASSERT_EQ(run.result.outcome, SCENARIO_RETURNED) << run.result.message;
    EXPECT_NE(ShotText(StepShots().at(0)).find("Unable to open file 'n\xC3\xB6.qvd'.."),
              std::string::npos)
        << ShotText(StepShots().at(0));
}

// The expected strings are searched for as parts of the output. A null leaves that stream
// unchecked; it does not demand that it be empty.
struct OptionCase {
    std::vector<std::string> arguments;
    int status;
    const char* inOutput;  // expected in standard output, or null
    const char* inErrors;  // expected in standard error, or null
};

// Help wins over mistakes and over other options: "--bogus" alone ends with 2, but "--bogus
// --help" with 0. Wrong usage gives 2, which keeps it apart from the 1 of a file that fails to
// load.
TEST(ReaderMain, OptionsHelpAndMistakes) {
    const OptionCase cases[] = {
        {{"--help"},
         0,
         "quilview --to txt|html|qvd [--wrapped] [--utf8|--cp437] [-o OUT] [FILE]",
         nullptr},
        {{"--help"}, 0, "--encoding CODE", nullptr},
        {{"-h", "x.qvd"}, 0, "--display KIND", nullptr},
        {{"--to", "txt", "--help"}, 0, "--wrapped", nullptr},
        {{"--bogus", "--help"}, 0, "--display KIND", nullptr},
        {{"--version"}, 0, "quilview 1.0\n", nullptr},
        {{"-V", "x.qvd"}, 0, "quilview 1.0\n", nullptr},
        {{"--display"}, 2, nullptr, "quilview: --display needs a value\nTry 'quilview --help'.\n"},
        {{"--display", "tv"}, 2, nullptr, "not 'tv'"},
        {{"--bogus"}, 2, nullptr, "quilview: unknown option '--bogus'\nTry 'quilview --help'.\n"},
        {{Fixture("links.qvd"), "second.qvd"},
         2,
         nullptr,
         "only one FILE at a time (extra 'second.qvd')"},
        {{"-o", "out.txt", Fixture("links.qvd")}, 2, nullptr, "-o goes with --to only"},
        {{"--wrapped"}, 2, nullptr, "--wrapped goes with --to only"},
        {{"--utf8"}, 2, nullptr, "--utf8 goes with --to only"},
        {{"--to", "html", "--utf8", Fixture("links.qvd")},
         2,
         nullptr,
         "--utf8 applies to --to txt only"},
        {{"--to", "qvd", "--cp437"}, 2, nullptr, "--cp437 applies to --to txt only"},
        {{"--to", "txt", "--cp437", "--utf8"}, 2, nullptr, "--utf8 and --cp437 exclude each other"},
        {{"--encoding", "latin1"}, 2, nullptr, "not 'latin1'"},
        {{"--to", "nonsense", Fixture("links.qvd")},
         2,
         nullptr,
         "--to takes txt, html or qvd, not 'nonsense'"},
    };
    for (const OptionCase& c : cases) {
        // Only the first argument is traced, so cases that share it, such as those with "--to",
        // are told apart by the text in the failure message.
        SCOPED_TRACE(c.arguments.front());
        ReaderRun run = RunReader(c.arguments, {});
        ASSERT_EQ(run.result.outcome, SCENARIO_RETURNED) << run.result.message;
        EXPECT_EQ(run.status, c.status);
        if (c.inOutput) {
            EXPECT_NE(OutputText().find(c.inOutput), std::string::npos) << OutputText();
        }
        if (c.inErrors) {
            EXPECT_NE(ErrorOutputText().find(c.inErrors), std::string::npos) << ErrorOutputText();
        }
        // None of them starts the reader: no banner, no pause.
        EXPECT_EQ(OutputText().find("Loading"), std::string::npos);
        EXPECT_TRUE(StepShots().empty());
    }
}

// Uses the form with "=", while the option table above passes the value as a separate argument.
// Every case is a full run that Escape ends, and the platform is asked afterwards which kind it
// was given.
TEST(ReaderMain, DisplayChoiceReachesThePlatform) {
    const std::pair<const char*, DisplayKind> cases[] = {
        {"--display=terminal", DISPLAY_TERMINAL},
        {"--display=window", DISPLAY_WINDOW},
        {"--display=auto", DISPLAY_AUTO},
    };
    for (const auto& [option, kind] : cases) {
        SCOPED_TRACE(option);
        ReaderRun run = RunReader({option, Fixture("links.qvd")}, {KEY_ESC});
        ASSERT_EQ(run.result.outcome, SCENARIO_RETURNED) << run.result.message;
        EXPECT_EQ(ChosenDisplay(), kind);
    }
}

}  // namespace
