/*
 * Starts the user's registered web browser on an address. OpenInBrowser reads the command from the
 * registry, has BrowserCommand put the quoted address into it, and launches the result as a new
 * process. A missing or unreadable command ends this early, and a failed launch is dropped
 * silently.
 */
#include "app/BrowserLauncher.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace gwbrowser {

std::wstring WebsiteAddress() {
    return L"https://www.glimmerwick.example/"
           L"?utm_source=screensaver&utm_medium=website&utm_campaign=customer_content&utm_nooverride=1";
}

std::wstring QuotedAddress(const std::wstring& address) {
    std::wstring quoted = L"\"";
    for (size_t i = 0; i < address.size(); ++i) {
        const wchar_t c = address[i];
        // A backslash before the closing quote would escape it for the usual argument parsers.
        const bool lastBackslash = c == L'\\' && i + 1 == address.size();
        // Only characters below 0x80 get here, so two hex digits always suffice: a double quote
        // becomes %22, a line feed %0A, a final backslash %5C.
        if (c == L'"' || c < 0x20 || c == 0x7F || lastBackslash) {
            wchar_t escaped[8];
            std::swprintf(escaped, std::size(escaped), L"%%%02X", static_cast<unsigned>(c) & 0xFFu);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    quoted += L'"';
    return quoted;
}

std::wstring BrowserCommand(const std::wstring& registeredCommand, const std::wstring& address) {
    static const std::wstring kPlaceholder = L"\"%1\"";
    std::wstring command = registeredCommand;
    const size_t at = command.find(kPlaceholder);
    if (at != std::wstring::npos) {
        command.replace(at, kPlaceholder.size(), QuotedAddress(address));
    } else {
        command += L' ';
        command += QuotedAddress(address);
    }
    return command;
}

std::wstring RegisteredBrowserCommand() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    wchar_t command[260] = {};
    DWORD type = 0;
    // One character is held back for the terminator: at most 518 bytes are read, so the index
    // below is at most 259, the last element. A longer value fails the query and gives an empty
    // command.
    DWORD size = sizeof(command) - sizeof(wchar_t);
    const LONG read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(command), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    command[size / sizeof(wchar_t)] = L'\0';
    return command;
}

void OpenInBrowser(const std::wstring& address) {
    const std::wstring registered = RegisteredBrowserCommand();
    if (registered.empty()) return;
    std::wstring command = BrowserCommand(registered, address);
    // CreateProcessW may modify its command line, so it gets a writable, terminated copy.
    std::vector<wchar_t> commandLine(command.begin(), command.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        // Closing the handles does not end the browser; it only gives up this process's
        // references.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace gwbrowser
