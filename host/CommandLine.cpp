#include "host/CommandLine.h"

#include <cstdint>
#include <limits>

namespace {

bool IsDecimalDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Position just after the program name: a quoted name ends at its closing quote, an unquoted
// one at the first space. A name that never ends consumes the whole line.
size_t SkipProgramName(std::wstring_view line) {
    size_t pos = 0;
    if (!line.empty() && line[0] == L'"') {
        pos = line.find(L'"', 1);
    } else {
        pos = line.find(L' ');
    }
    return pos == std::wstring_view::npos ? line.size() : pos + 1;
}

// The window number after A, C or P. Anything that is not a digit is skipped first; a number
// too large for a handle is treated as absent rather than wrapped into some other window.
HWND ReadWindowNumber(std::wstring_view line, size_t pos) {
    while (pos < line.size() && !IsDecimalDigit(line[pos])) ++pos;
    if (pos == line.size()) return nullptr;
    constexpr uintptr_t kMax = std::numeric_limits<uintptr_t>::max();
    uintptr_t value = 0;
    for (; pos < line.size() && IsDecimalDigit(line[pos]); ++pos) {
        const uintptr_t digit = static_cast<uintptr_t>(line[pos] - L'0');
        if (value > (kMax - digit) / 10) return nullptr;
        value = value * 10 + digit;
    }
    return reinterpret_cast<HWND>(value);
}

}  // namespace

SaverCommand ParseSaverCommandLine(std::wstring_view line) {
    SaverCommand command;
    const size_t switchPos = line.find_first_of(L"/-", SkipProgramName(line));
    if (switchPos == std::wstring_view::npos) return command;  // Configure, no owner

    const size_t letterPos = switchPos + 1;
    const wchar_t letter = letterPos < line.size() ? line[letterPos] : L'\0';
    switch (letter) {
        case L'a': case L'A':
            command.mode = SaverMode::ChangePassword;
            command.parentWindow = ReadWindowNumber(line, letterPos + 1);
            break;
        case L'c': case L'C':
            command.mode = SaverMode::Configure;
            command.parentWindow = ReadWindowNumber(line, letterPos + 1);
            break;
        case L'p': case L'P':
            command.mode = SaverMode::Preview;
            command.parentWindow = ReadWindowNumber(line, letterPos + 1);
            break;
        case L't': case L'T':
            command.mode = SaverMode::Windowed;
            break;
        case L'r': case L'R':
        case L'n': case L'N':
            command.mode = SaverMode::NoAction;
            break;
        default:  // "/s", any unknown letter, or nothing after the "/"
            command.mode = SaverMode::FullScreen;
            break;
    }
    return command;
}
