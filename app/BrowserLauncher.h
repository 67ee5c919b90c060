#pragma once
#include <string>

// Opens web addresses with the browser registered for "http".
namespace gwbrowser {

// The maker's web site with the fixed query the settings dialog's "Website" button opens.
std::wstring WebsiteAddress();

// The address as one command-line argument: in double quotes, with characters that could end
// the quotes or the command (double quotes, control characters) percent-encoded, so an address
// can never add arguments or commands of its own.
std::wstring QuotedAddress(const std::wstring& address);

// The registered command with the address put in: the quoted placeholder "%1" (with its quotes)
// is replaced by the quoted address; a command without it gets a space and the quoted address.
std::wstring BrowserCommand(const std::wstring& registeredCommand, const std::wstring& address);

// The default value of HKEY_CLASSES_ROOT\http\shell\open\command; empty when missing.
std::wstring RegisteredBrowserCommand();

// Starts the registered browser on the address. Does nothing without a registered command;
// the result is not reported.
void OpenInBrowser(const std::wstring& address);

}  // namespace gwbrowser
