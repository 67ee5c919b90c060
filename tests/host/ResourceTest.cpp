/*
 * Checks the strings, icon, dialogs and manifest linked into the running test executable, reading
 * each through the Win32 call that serves it. Text is compared row by row as a parameterised test,
 * while icons and dialogs are really created, inspected and destroyed again. Nothing is shared
 * between the tests, so they can run in any order.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "resources/resource.h"

// The program's own resources as the code reads them (the test program links the same script).
namespace {

// The buffer starts zeroed, so an ID with no string yields an empty result and the comparison
// reports it. LoadStringW cuts text at 1023 characters plus the terminator, well above the longest
// row in the table.
std::wstring LoadText(UINT id) {
    wchar_t buffer[1024] = {};
    LoadStringW(GetModuleHandleW(nullptr), id, buffer, 1024);
    return buffer;
}

struct TextCase {
    UINT id;
    const wchar_t* text;
};

class StringTable : public testing::TestWithParam<TextCase> {};

// The ID is streamed into the failure message because the generated test names carry only the
// row's index.
TEST_P(StringTable, HoldsTheExactText) { EXPECT_EQ(LoadText(GetParam().id), GetParam().text) << GetParam().id; }

INSTANTIATE_TEST_SUITE_P(
    Table, StringTable,
    testing::Values(
        TextCase{1000, L"Glimmerwick"},
        TextCase{2200,
                 L"This video adapter supports hardware 3D rendering.  This screen saver can be displayed on this "
                 L"monitor."},
        TextCase{2201,
                 L"This video adapter supports hardware 3D rendering, but this screensaver requires functionality not "
                 L"available in hardware.  A software renderer will be used instead.  This screen saver can be "
                 L"displayed on this monitor."},
        TextCase{2202,
                 L"This video adapter supports hardware 3D rendering, but this screensaver requires functionality not "
                 L"available in hardware or software.  This screen saver cannot be displayed on this monitor."},
        TextCase{2203,
                 L"This video adapter supports hardware 3D rendering, but this screensaver requires functionality not "
                 L"available in hardware.  No software renderer is available.  This screen saver cannot be displayed "
                 L"on this monitor."},
        TextCase{2204,
                 L"This video adapter does not support hardware 3D rendering.  A software renderer will be used "
                 L"instead.  This screen saver can be displayed on this monitor."},
        TextCase{2205,
                 L"This video adapter does not support hardware 3D rendering.  This screensaver requires "
                 L"functionality not available in the software renderer.  This screen saver cannot be displayed on "
                 L"this monitor."},
        TextCase{2206,
                 L"This video adapter does not support hardware 3D rendering.  No software renderer is available.  "
                 L"This screen saver cannot be displayed on this monitor."},
        TextCase{2207,
                 L"The video adapter supports hardware 3D rendering, but it has been disabled.  A software renderer "
                 L"will be used instead.  This screen saver can be displayed on this monitor."},
        TextCase{2208,
                 L"This video adapter supports hardware 3D rendering, but it has been disabled.  This screensaver "
                 L"requires functionality not available in the software renderer.  This screen saver cannot be "
                 L"displayed on this monitor."},
        TextCase{2209,
                 L"This video adapter supports hardware 3D rendering, but it has been disabled.  No software renderer "
                 L"is available.  This screen saver cannot be displayed on this monitor."},
        TextCase{2210, L"The screen saver can use hardware 3D rendering on this monitor."},
        TextCase{2211, L"The screen saver can use software 3D rendering on this monitor."},
        TextCase{2212, L"The screen saver cannot be displayed on this monitor."}));

TEST(ProgramResources, IconInEverySmallSize) {
    for (int size : {16, 32, 48}) {
        // Without LR_SHARED, each call returns an icon of our own, which has to be destroyed at
        // the end of the pass.
        HICON icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_GLIMMERWICK), IMAGE_ICON, size, size, 0));
        ASSERT_TRUE(icon) << size;
        ICONINFO info{};
        // GetIconInfo hands out new copies of the bitmaps, owned by the caller, so both are
        // deleted separately from the icon.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        // A monochrome icon has no colour bitmap, so the mask stands in. Such a mask stacks two
        // images and is twice as high, but its width is still the icon's width, which is why only
        // the width is compared.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

// Returning FALSE for every message leaves all handling to the dialog manager, so the frames are
// tested without any of the program's own dialog code.
INT_PTR CALLBACK PassiveDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The dialogs other parts fill in exist with OK and Cancel, and can be shown.
TEST(ProgramResources, DialogFramesExistWithOkAndCancel) {
    for (UINT id : {IDD_SETTINGS, IDD_DISPLAY_SETTINGS_SINGLE, IDD_DISPLAY_SETTINGS_MULTI, IDD_SOUND_SETTINGS}) {
        // The type is spelled as the number 5 in wide form because RT_DIALOG expands to a narrow
        // pointer when UNICODE is not defined, and FindResourceW would not accept that. A null
        // module means the running executable.
        EXPECT_TRUE(FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5))) << id;  // RT_DIALOG
        // A modeless dialog returns at once instead of waiting for input, and is therefore ended
        // with DestroyWindow rather than EndDialog.
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr,
                                         PassiveDialogProc, 0);
        ASSERT_TRUE(dialog) << id;
        EXPECT_TRUE(GetDlgItem(dialog, IDOK)) << id;
        EXPECT_TRUE(GetDlgItem(dialog, IDCANCEL)) << id;
        DestroyWindow(dialog);
    }
}

// The manifest makes the process per-monitor DPI aware, so windows and back buffers are in
// physical pixels on scaled monitors.
TEST(ProgramResources, ManifestDeclaresPerMonitorDpiAwareness) {
    // The test sets no thread context, so the thread reports the process default. Both versions of
    // per-monitor awareness map to this one value, so either passes.
    const DPI_AWARENESS awareness = GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
    EXPECT_EQ(awareness, DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
