// The desktop program's command line: what each form of argument asks for, and the built
// program answering --help, --version and unknown options without a window.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "AppTestSupport.h"
#include "Process.h"
#include "ProgramCommandLine.h"

using namespace zeko::app;
using Request = ProgramCommandLine::Request;

// Each case gives the arguments and every field the parser must produce; an empty QString means no
// source or no unknown option.
TEST(AppCommandLine, SwitchesSourcesAndRequests) {
    struct Case {
        QStringList arguments;
        Request request;
        QString source;
        bool openFixed, exitAfter;
        QString unknownOption;
    };
    // From the cases: O and E switches may start with - or /, in either case, and combine; "-eX"
    // still sets exitAfter, but "/opt" is a path, as is "-1.rar". The first source wins ("a.rar"
    // over "b.rar"); "--" makes what follows a source even if it looks like an option; --help
    // outranks an earlier unknown option; and with two unknown options the first one is reported.
    const Case cases[] = {
        {{}, Request::Run, {}, false, false, {}},
        {{"-O", "/data/a.rar"}, Request::Run, "/data/a.rar", true, false, {}},
        {{"/e", "a.rar", "b.rar"}, Request::Run, "a.rar", false, true, {}},
        {{"-OE", "a.rar"}, Request::Run, "a.rar", true, true, {}},
        {{"/oe", "a.rar"}, Request::Run, "a.rar", true, true, {}},
        {{"-eX", "a.rar"}, Request::Run, "a.rar", false, true, {}},  // a letter it does not know is passed over
        {{"/opt", "-E"}, Request::Run, "/opt", false, true, {}},     // not all switch letters: a path
        {{"/data/a.rar"}, Request::Run, "/data/a.rar", false, false, {}},
        {{"-1.rar"}, Request::Run, "-1.rar", false, false, {}},
        {{"--", "-O"}, Request::Run, "-O", false, false, {}},
        {{"-O"}, Request::Run, {}, true, false, {}},
        {{"--help"}, Request::Help, {}, false, false, {}},
        {{"a.rar", "--version"}, Request::Version, "a.rar", false, false, {}},
        {{"--bogus", "--help"}, Request::Help, {}, false, false, "--bogus"},
        {{"--bogus", "--other"}, Request::UnknownOption, {}, false, false, "--bogus"},
        {{"--", "--help"}, Request::Run, "--help", false, false, {}},
    };
    for (const auto &c : cases) {
        const ProgramCommandLine line = ParseProgramCommandLine(c.arguments);
        // The joined arguments name the failing case in each message, since the loop itself gives
        // no case number.
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.request, c.request) << what;
        EXPECT_EQ(line.source, c.source) << what;
        EXPECT_EQ(line.openFixed, c.openFixed) << what;
        EXPECT_EQ(line.exitAfter, c.exitAfter) << what;
        EXPECT_EQ(line.unknownOption, c.unknownOption) << what;
    }
}

// Runs the built program as a child process and checks its exit code, stdout and stderr.
TEST(AppCommandLine, TheProgramAnswersWithoutAWindow) {
    const std::string program = ZEKO_PROGRAM_BINARY;
    zeko::test::ProcessOptions noDisplay;
    // Without DISPLAY and WAYLAND_DISPLAY, and with the xcb platform forced, any attempt to start
    // the GUI cannot connect, so a clean exit 0 shows the answer came before any window.
    noDisplay.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    noDisplay.environment["QT_QPA_PLATFORM"] = "xcb";  // a window would need a display here

    const auto help = zeko::test::RunProcess({program, "--help"}, noDisplay);
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 matches only at the start, so this is a starts-with check.
    EXPECT_TRUE(help.out.rfind("Usage: zeko ", 0) == 0) << help.out;
    EXPECT_NE(help.out.find("-E, /E"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const auto version = zeko::test::RunProcess({program, "--version"}, noDisplay);
    EXPECT_EQ(version.exitCode, 0);
    // The version printed is the project version with ".0" appended.
    EXPECT_EQ(version.out, "zeko " ZEKO_PROJECT_VERSION ".0\n");

    zeko::test::ProcessOptions offscreen;
    // Offscreen here, so a window could open and wait without failing; the exit code is what shows
    // that the program ends at once.
    offscreen.environment["QT_QPA_PLATFORM"] = "offscreen";
    const auto unknown = zeko::test::RunProcess({program, "--bogus", "archive.rar"}, offscreen);
    // 64 is the usage-error code from sysexits.h.
    EXPECT_EQ(unknown.exitCode, 64) << "ends at once, no window waits for a user";
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("zeko: unknown option '--bogus'"), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("Usage: zeko "), std::string::npos);
}
