/*
 * Checks how a registered browser command and an address are joined into one command line. A table
 * of cases compares the exact resulting string, then awkward addresses go through the Windows
 * argument splitter to show that the result still holds just the program and a single argument. A
 * last test pins the scheme and the query at the end of the website address. The tests build and
 * split strings and start no browser.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/BrowserLauncher.h"

namespace {

struct CommandCase {
    const wchar_t* registered;
    const wchar_t* address;
    const wchar_t* expected;
};

class BrowserCommandCases : public ::testing::TestWithParam<CommandCase> {};

TEST_P(BrowserCommandCases, PutTheAddressInAsOneQuotedArgument) {
    const CommandCase& c = GetParam();
    EXPECT_EQ(gwbrowser::BrowserCommand(c.registered, c.address), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserCommandCases,
    ::testing::Values(
        CommandCase{L"\"C:\\b\\browser.exe\" -osint -url \"%1\"", L"https://x.example/?a=1&b=2",
                    L"\"C:\\b\\browser.exe\" -osint -url \"https://x.example/?a=1&b=2\""},
        CommandCase{L"C:\\b\\browser.exe", L"https://x.example/", L"C:\\b\\browser.exe \"https://x.example/\""},
        // An unquoted %1 is not the placeholder: the address is appended.
        CommandCase{L"browser.exe %1", L"https://x.example/", L"browser.exe %1 \"https://x.example/\""},
        // Quotes in the address cannot close the argument and add options or commands.
        CommandCase{L"browser.exe \"%1\"", L"https://x.example/\" --evil \"", L"browser.exe \"https://x.example/%22 --evil %22\""},
        CommandCase{L"browser.exe \"%1\"", L"a\r\nb", L"browser.exe \"a%0D%0Ab\""},
        CommandCase{L"browser.exe \"%1\"", L"C:\\dir\\", L"browser.exe \"C:\\dir%5C\""}));

TEST(BrowserCommand, AddressIsOneArgumentForTheUsualParser) {
    const wchar_t* hostile[] = {L"https://x.example/\" --evil", L"https://x.example/ a b", L"https://x.example/\\",
                                L"https://x.example/\\\" x"};
    for (const wchar_t* address : hostile) {
        const std::wstring command = gwbrowser::BrowserCommand(L"browser.exe \"%1\"", address);
        int count = 0;
        LPWSTR* arguments = CommandLineToArgvW(command.c_str(), &count);
        ASSERT_NE(arguments, nullptr);
        // Two means browser.exe plus the address; a third argument would show that a quote or
        // space had split it.
        EXPECT_EQ(count, 2) << std::string(command.begin(), command.end());
        LocalFree(arguments);
    }
}

TEST(BrowserCommand, WebsiteCarriesTheFixedQuery) {
    const std::wstring address = gwbrowser::WebsiteAddress();
    EXPECT_EQ(address.rfind(L"https://", 0), 0u);
    const std::wstring query =
        L"?utm_source=screensaver&utm_medium=website&utm_campaign=customer_content&utm_nooverride=1";
    // Guards the subtraction below, which would wrap round for an address shorter than the query.
    ASSERT_GE(address.size(), query.size());
    EXPECT_EQ(address.substr(address.size() - query.size()), query);
}

}  // namespace
