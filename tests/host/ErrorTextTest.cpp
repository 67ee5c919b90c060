/*
 * Checks how a failure code becomes the message shown to the user. LookUpErrorText copies the text
 * into the caller's buffer and returns whether the code has a row of its own; other codes get the
 * general text and false. The remaining tests check that the table's rows are distinct and how the
 * lookup treats a short or absent buffer.
 */
#include <gtest/gtest.h>

#include <d3d9.h>

#include <string>

#include "host/D3DScreensaver.h"
#include "host/ErrorText.h"
#include "host/SaverErrors.h"

namespace {

// The flag is the lookup's expected return value, and the text is what must be in the buffer in
// either case.
struct ErrorTextCase {
    HRESULT code;
    bool hasOwnText;
    const wchar_t* text;
};

// Serves both as the text of E_FAIL's own row and as the fallback, so the text alone can't tell
// the two apart; the returned flag does.
const wchar_t kGeneral[] = L"There was an unspecified problem with this screen saver.";

class ErrorTexts : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorTexts, LookUpGivesTheStringTableText) {
    const ErrorTextCase& c = GetParam();
    CD3DScreensaver host;
    wchar_t buffer[512];
    EXPECT_EQ(host.LookUpErrorText(c.code, buffer, 512), c.hasOwnText) << std::hex << c.code;
    EXPECT_EQ(std::wstring(buffer), std::wstring(c.text)) << std::hex << c.code;
}

// The wording is compared exactly, including the two spaces in the Direct3D 8.0 message, so a
// change to the string table has to be made here too. The numeric codes need the cast because such
// a literal is unsigned and too large for the signed HRESULT.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorTexts,
    testing::Values(
        ErrorTextCase{E_FAIL, true, kGeneral},
        ErrorTextCase{SAVER_E_NODIRECT3D, true,
                      L"Direct3D 8.0 could not be initialized.  Please install the latest version of DirectX."},
        ErrorTextCase{SAVER_E_INITFAILED, true, L"Could not initialize the screen saver."},
        ErrorTextCase{SAVER_E_CREATEDEVICE, true, L"Could not create the Direct3D device."},
        ErrorTextCase{SAVER_E_NOCOMPATIBLEDEVICES, true, L"Could not find any compatible Direct3D devices."},
        ErrorTextCase{SAVER_E_NOHARDWAREDEVICE, true, L"No hardware-accelerated Direct3D devices were found."},
        ErrorTextCase{SAVER_E_HALNOTCOMPATIBLE, true,
                      L"This screen saver requires functionality that is not available on your Direct3D hardware "
                      L"accelerator."},
        ErrorTextCase{SAVER_E_HALNOTCOMPATIBLEMODE, true,
                      L"This screen saver requires functionality that is not available on your Direct3D hardware "
                      L"accelerator with the current desktop display settings."},
        ErrorTextCase{SAVER_E_MEDIANOTFOUND, true, L"Could not load required media."},
        ErrorTextCase{SAVER_E_RESETFAILED, true, L"Could not reset the Direct3D device."},
        ErrorTextCase{E_OUTOFMEMORY, true, L"Not enough memory."},
        ErrorTextCase{D3DERR_OUTOFVIDEOMEMORY, true, L"Not enough video memory."},
        ErrorTextCase{SAVER_E_NOPREVIEW, true, L"No preview available"},
        // Codes without a row of their own get the general text.
        ErrorTextCase{SAVER_E_DEVICERESOURCES, false, kGeneral},
        ErrorTextCase{S_OK, false, kGeneral},
        ErrorTextCase{E_INVALIDARG, false, kGeneral},
        ErrorTextCase{D3DERR_DEVICELOST, false, kGeneral},
        ErrorTextCase{static_cast<HRESULT>(0x82000002), false, kGeneral},
        ErrorTextCase{static_cast<HRESULT>(0x82000010), false, kGeneral}));

// Compares each pair of rows once, 78 pairs for 13 rows. A repeated code would make the result
// depend on search order, and a repeated string id would give two codes the same text.
TEST(ErrorTextTable, EveryRowHasItsOwnDistinctString) {
    const auto table = ErrorTextTable();
    ASSERT_EQ(table.size(), 13u);
    for (size_t i = 0; i < table.size(); ++i) {
        for (size_t j = i + 1; j < table.size(); ++j) {
            EXPECT_NE(table[i].code, table[j].code);
            EXPECT_NE(table[i].stringId, table[j].stringId);
        }
    }
}

// A short buffer gets a shortened text that still ends inside the buffer; nothing past the
// given capacity is touched.
TEST(ErrorTextBuffer, ShortBufferIsTruncatedAndTerminated) {
    CD3DScreensaver host;
    wchar_t buffer[16];
    // The filler shows which elements the call wrote. With a capacity of 10, nine characters fit,
    // "Could not", and the terminator goes into element 9; elements 10 to 15 must still hold the
    // filler.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    host.LookUpErrorText(SAVER_E_NOCOMPATIBLEDEVICES, buffer, 10);
    EXPECT_EQ(std::wstring(buffer), L"Could not");
    for (size_t i = 10; i < std::size(buffer); ++i) EXPECT_EQ(buffer[i], L'#') << i;
}

// With a null buffer and capacity 0 the lookup serves as a plain query and still returns the flag.
TEST(ErrorTextBuffer, NoBufferStillTellsWhetherTheCodeHasAText) {
    CD3DScreensaver host;
    EXPECT_TRUE(host.LookUpErrorText(SAVER_E_NOPREVIEW, nullptr, 0));
    EXPECT_FALSE(host.LookUpErrorText(SAVER_E_DEVICERESOURCES, nullptr, 0));
}

}  // namespace
