#include <gtest/gtest.h>
#include <d3dx9.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/D3dxLibrary.h"
#include "platform/GlyphFont.h"
#include "tests/support/TestDevice.h"

// Text drawn by the own font on a real device, against GDI drawing the same text itself.
namespace {

using Microsoft::WRL::ComPtr;
using gwtest::TestDevice;

constexpr UINT kWidth = 256, kHeight = 64;
const wchar_t kText[] = L"Glimmer 42";

ComPtr<ID3DXFont> MakeFont(IDirect3DDevice9* device) {
    ComPtr<ID3DXFont> font;
    CreateGlyphFont(device, 32, 0, FW_BOLD, FALSE, DEFAULT_CHARSET, 0, 0, 0, L"Arial", font.GetAddressOf());
    return font;
}

// GDI's own drawing of the text, white on black, as brightness per pixel.
std::vector<int> GdiBrightness(const RECT& rect, DWORD format) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -LONG(kHeight);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = CreateFontW(32, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, 0, L"Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT r = rect;
    DrawTextW(dc, kText, -1, &r, format);
    GdiFlush();
    std::vector<int> brightness(kWidth * kHeight);
    for (size_t i = 0; i < brightness.size(); ++i) brightness[i] = int(static_cast<uint32_t*>(bits)[i] & 0xFF);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return brightness;
}

std::vector<uint32_t> DrawWithFont(TestDevice& device, ID3DXFont* font, const RECT& rect, DWORD format, D3DCOLOR colour) {
    IDirect3DDevice9* d = device.device();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    d->BeginScene();
    RECT r = rect;
    EXPECT_GT(font->DrawTextW(nullptr, kText, -1, &r, format, colour), 0);
    d->EndScene();
    return device.ReadBackBuffer();
}

TEST(GlyphFont, DrawnTextMatchesGdisDrawingOfIt) {
    TestDevice device(kWidth, kHeight);
    ASSERT_TRUE(device.ok());
    ComPtr<ID3DXFont> font = MakeFont(device.device());
    ASSERT_TRUE(font);
    const struct {
        const char* name;
        RECT rect;
        DWORD format;
    } cases[] = {
        {"left_top", {8, 8, 248, 60}, DT_LEFT | DT_TOP},
        {"centred", {0, 0, 256, 64}, DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {"right_bottom", {0, 0, 250, 62}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE},
        {"word_break", {4, 0, 120, 64}, DT_LEFT | DT_WORDBREAK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> drawn = DrawWithFont(device, font.Get(), c.rect, c.format, 0xffffffff);
        device.SaveBackBuffer(gwtest::ArtefactPath(L"glyph_font_" + std::wstring(c.name, c.name + std::strlen(c.name)) + L".png"));
        const std::vector<int> expected = GdiBrightness(c.rect, c.format);
        long difference = 0;
        int litDrawn = 0, litExpected = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const int brightness = gwtest::Green(drawn[i]);
            difference += std::abs(brightness - expected[i]);
            litDrawn += brightness > 128;
            litExpected += expected[i] > 128;
        }
        ASSERT_GT(litExpected, 100);
        EXPECT_NEAR(litExpected, litDrawn, litExpected / 20);
        EXPECT_LT(double(difference) / drawn.size(), 2.0) << "mean brightness difference per pixel";
    }
}

// The colour and its alpha reach the pixels; states the drawing changes are put back.
TEST(GlyphFont, ColourAlphaAndDeviceStates) {
    TestDevice device(kWidth, kHeight);
    ASSERT_TRUE(device.ok());
    ComPtr<ID3DXFont> font = MakeFont(device.device());
    ASSERT_TRUE(font);
    IDirect3DDevice9* d = device.device();
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    const RECT rect{0, 0, 256, 64};
    const DWORD format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    for (const D3DCOLOR colour : {0xffff4000u, 0x80ffffffu}) {
        const std::vector<uint32_t> drawn = DrawWithFont(device, font.Get(), rect, format, colour);
        const std::vector<int> coverage = GdiBrightness(rect, format);
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (coverage[i] != 255) continue;  // fully covered pixels: the colour times its alpha
            const int alpha = int(colour >> 24);
            ASSERT_NEAR(int((colour >> 16) & 0xFF) * alpha / 255, gwtest::Red(drawn[i]), 3);
            ASSERT_NEAR(int((colour >> 8) & 0xFF) * alpha / 255, gwtest::Green(drawn[i]), 3);
            ASSERT_NEAR(int(colour & 0xFF) * alpha / 255, gwtest::Blue(drawn[i]), 3);
        }
    }
    DWORD value = 0;
    d->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(DWORD(FALSE), value);
    d->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(DWORD(D3DCULL_CW), value);
    d->GetFVF(&value);
    EXPECT_EQ(DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE), value);
}

// Measuring gives GDI's sizes, and the library's font (where present) measures the same.
TEST(GlyphFont, MeasuredSizesMatch) {
    TestDevice device(kWidth, kHeight);
    ASSERT_TRUE(device.ok());
    ComPtr<ID3DXFont> font = MakeFont(device.device());
    ASSERT_TRUE(font);
    ComPtr<ID3DXFont> library;
    if (D3dxLibrary::Process().Available())
        D3dxLibrary::Process().CreateFontW(device.device(), 32, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, L"Arial",
                                           library.GetAddressOf());
    const struct {
        const wchar_t* text;
        DWORD format;
        LONG width;  // of the rectangle measured in
        // The library under Wine lays out breaks and line ends its own way; single lines agree.
        bool likeTheLibrary;
    } cases[] = {
        {L"Glimmer 42", DT_LEFT | DT_SINGLELINE, 0, true},
        {L"W", DT_LEFT, 0, true},
        {L"two words and more words", DT_LEFT | DT_WORDBREAK, 120, false},
        {L"line one\nline two", DT_LEFT, 0, false},
    };
    for (const auto& c : cases) {
        RECT own{0, 0, c.width, 0};
        const int ownHeight = font->DrawTextW(nullptr, c.text, -1, &own, c.format | DT_CALCRECT, 0xffffffff);
        RECT gdi{0, 0, c.width, 0};
        const int gdiHeight = DrawTextW(font->GetDC(), c.text, -1, &gdi, c.format | DT_CALCRECT);
        EXPECT_EQ(gdiHeight, ownHeight);
        EXPECT_EQ(gdi.right, own.right);
        EXPECT_EQ(gdi.bottom, own.bottom);
        EXPECT_GT(own.bottom, 20);
        if (library && c.likeTheLibrary) {
            RECT theirs{0, 0, c.width, 0};
            const int theirHeight = library->DrawTextW(nullptr, c.text, -1, &theirs, c.format | DT_CALCRECT, 0xffffffff);
            EXPECT_NEAR(theirHeight, ownHeight, 2);
            EXPECT_NEAR(theirs.right, own.right, 2);
        }
    }
    TEXTMETRICW metrics{};
    ASSERT_TRUE(font->GetTextMetricsW(&metrics));
    EXPECT_NEAR(32, metrics.tmHeight, 1);
    D3DXFONT_DESCW desc{};
    ASSERT_EQ(D3D_OK, font->GetDescW(&desc));
    EXPECT_STREQ(L"Arial", desc.FaceName);
    EXPECT_EQ(UINT(FW_BOLD), desc.Weight);
}

}  // namespace
