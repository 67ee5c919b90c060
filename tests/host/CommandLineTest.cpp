#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/CommandLine.h"

namespace {

struct CommandLineCase {
    const wchar_t* line;
    SaverMode mode;
    uintptr_t parentWindow;
};

std::ostream& operator<<(std::ostream& out, const CommandLineCase& c) {
    std::string narrow;
    for (const wchar_t* p = c.line; *p; ++p) narrow += static_cast<char>(*p < 128 ? *p : '?');
    return out << '"' << narrow << '"';
}

class CommandLineGrammar : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineGrammar, ChoosesModeAndWindow) {
    const CommandLineCase& c = GetParam();
    const SaverCommand command = ParseSaverCommandLine(c.line);
    EXPECT_EQ(command.mode, c.mode);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(command.parentWindow), c.parentWindow);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineGrammar,
    testing::Values(
        // Nothing asked: the settings dialog without owner.
        CommandLineCase{L"", SaverMode::Configure, 0},
        CommandLineCase{L"Glimmerwick.scr", SaverMode::Configure, 0},
        CommandLineCase{L"Glimmerwick.scr ", SaverMode::Configure, 0},
        CommandLineCase{L"Glimmerwick.scr 1234", SaverMode::Configure, 0},
        // A lone switch character runs the saver.
        CommandLineCase{L"Glimmerwick.scr /", SaverMode::FullScreen, 0},
        CommandLineCase{L"Glimmerwick.scr -", SaverMode::FullScreen, 0},
        // The program name is one token even with spaces or switch characters inside quotes.
        CommandLineCase{L"\"C:\\Program Files\\My Savers\\Glim-mer /c.scr\" /p 5678", SaverMode::Preview, 5678},
        CommandLineCase{L"\"C:\\Program Files\\Glimmerwick.scr\"", SaverMode::Configure, 0},
        CommandLineCase{L"\"C:\\Program Files\\Glimmerwick.scr\" /s", SaverMode::FullScreen, 0},
        // A quote that never closes swallows the whole line.
        CommandLineCase{L"\"C:\\unterminated /s", SaverMode::Configure, 0},
        // An unquoted name ends at the first space, so a "-" inside it is no switch.
        CommandLineCase{L"C:\\savers\\glimmer-wick.scr", SaverMode::Configure, 0},
        CommandLineCase{L"C:\\savers\\glimmer-wick.scr -t", SaverMode::Windowed, 0},
        // Settings, with and without owner; any separator or none before the number.
        CommandLineCase{L"x.scr /c", SaverMode::Configure, 0},
        CommandLineCase{L"x.scr /c:1234", SaverMode::Configure, 1234},
        CommandLineCase{L"x.scr -C 77", SaverMode::Configure, 77},
        CommandLineCase{L"x.scr /c42", SaverMode::Configure, 42},
        CommandLineCase{L"x.scr /c: 0042x9", SaverMode::Configure, 42},
        // Preview and password owners.
        CommandLineCase{L"x.scr /p 5678", SaverMode::Preview, 5678},
        CommandLineCase{L"x.scr /P:5678", SaverMode::Preview, 5678},
        CommandLineCase{L"x.scr /p", SaverMode::Preview, 0},
        CommandLineCase{L"x.scr /a 99", SaverMode::ChangePassword, 99},
        CommandLineCase{L"x.scr -A", SaverMode::ChangePassword, 0},
        // A number too large for a handle is no window at all, never a wrapped one.
        CommandLineCase{L"x.scr /p 999999999999999999999999999", SaverMode::Preview, 0},
        // The saver itself: S in either case and any unknown letter.
        CommandLineCase{L"x.scr /s", SaverMode::FullScreen, 0},
        CommandLineCase{L"x.scr /S", SaverMode::FullScreen, 0},
        CommandLineCase{L"x.scr /x", SaverMode::FullScreen, 0},
        CommandLineCase{L"x.scr /s 1234", SaverMode::FullScreen, 0},
        // Test window, and the switches that do nothing.
        CommandLineCase{L"x.scr /t", SaverMode::Windowed, 0},
        CommandLineCase{L"x.scr /T 55", SaverMode::Windowed, 0},
        CommandLineCase{L"x.scr /r", SaverMode::NoAction, 0},
        CommandLineCase{L"x.scr /n", SaverMode::NoAction, 0},
        CommandLineCase{L"x.scr /N", SaverMode::NoAction, 0},
        // Only the first switch counts.
        CommandLineCase{L"x.scr /t /s", SaverMode::Windowed, 0},
        CommandLineCase{L"x.scr junk /r /s", SaverMode::NoAction, 0},
        CommandLineCase{L"x.scr /c /p 12", SaverMode::Configure, 12}));

}  // namespace
