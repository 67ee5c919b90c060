/*
 * Renders one short string through the Direct3D font made by CreateGlyphFont and compares the
 * result with what GDI produces for the same text and font settings. The pixel tests draw into a
 * TestDevice back buffer, read it back as a flat vector and set it against a GDI bitmap of the
 * same dimensions, so one index names the same pixel on both sides. Other checks compare measured
 * rectangles, metrics and single-glyph data, and bring in the D3DX library's own font when it can
 * be created. Comparisons with anti-aliased pixels use tolerances, while measurements against GDI
 * must agree exactly.
 */
#include <gtest/gtest.h>
#include <d3dx9.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/D3dxLibrary.h"
#include "platform/GlyphFont.h"
#include "tests/support/TestDevice.h"

// Text drawn by the own font on a real device, against GDI drawing the same text itself.
namespace {

using Microsoft::WRL::ComPtr;
using gwtest::TestDevice;

// Both the back buffer and the GDI bitmap take these dimensions. The tests index the two pixel
// vectors with the same i, so the sizes must stay equal.
constexpr UINT kWidth = 256, kHeight = 64;
const wchar_t kText[] = L"Glimmer 42";

// The creation result is not returned: a failure shows up as a null pointer, which the callers
// assert on. Height, weight, character set and face must match the CreateFontW call in
// GdiBrightness, or the comparisons mean nothing.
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
    // A negative height makes the bitmap top-down, so row 0 is the top row and pixel (x, y) sits
    // at y * kWidth + x, as the tests expect of the back buffer. At 32 bits per pixel the rows
    // carry no padding.
    info.bmiHeader.biHeight = -LONG(kHeight);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    // ANTIALIASED_QUALITY asks for grey smoothing rather than ClearType, whose channels would
    // differ at glyph edges; reading a single channel as brightness depends on that.
    HFONT font = CreateFontW(32, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, 0, L"Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT r = rect;
    DrawTextW(dc, kText, -1, &r, format);
    // GDI may batch its drawing, so it has to be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    std::vector<int> brightness(kWidth * kHeight);
    // The text is white and smoothed in grey, so the lowest byte (blue) stands for all three
    // channels.
    for (size_t i = 0; i < brightness.size(); ++i) brightness[i] = int(static_cast<uint32_t*>(bits)[i] & 0xFF);
    // The original objects go back into the DC first, because a font or bitmap should not be
    // deleted while it is still selected.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return brightness;
}

// Clears to opaque black, so that a blended pixel ends up as the text colour scaled by coverage
// and alpha, with nothing added from the background. The font gets a copy of the rectangle and
// must report a positive text height.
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
        // The iterator pair widens the case name character by character, which is enough for these
        // ASCII names: "centred" gives glyph_font_centred.png.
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
        // Guards against a hollow pass: two blank images would also agree with each other.
        ASSERT_GT(litExpected, 100);
        // The count of bright pixels may differ by a twentieth, so 1000 expected pixels allow a
        // difference of 50. This catches text that is too thin or too bold, which a mean over a
        // mostly black image could hide.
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
    // These values are set before any drawing so that they can be read back afterwards. Culling
    // clockwise faces is not the device default, so a font that merely reset the state to its
    // default would be caught.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    const RECT rect{0, 0, 256, 64};
    const DWORD format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // The first colour is opaque with three different channels, which exposes swapped channels;
    // the second is white at alpha 0x80, which exposes a lost alpha.
    for (const D3DCOLOR colour : {0xffff4000u, 0x80ffffffu}) {
        const std::vector<uint32_t> drawn = DrawWithFont(device, font.Get(), rect, format, colour);
        const std::vector<int> coverage = GdiBrightness(rect, format);
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (coverage[i] != 255) continue;  // fully covered pixels: the colour times its alpha
            const int alpha = int(colour >> 24);
            // For 0x80ffffff the expected red is 255 * 128 / 255 = 128. The margin of 3 absorbs
            // rounding in the blending.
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
    // The pointer stays null when the library is absent or creation fails, and the comparisons
    // with it below are then skipped.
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
        // With DT_CALCRECT nothing is drawn and the rectangle is rewritten. A single line widens
        // it from the starting width of 0, while the word-break case needs its 120 as the limit to
        // wrap at.
        RECT own{0, 0, c.width, 0};
        const int ownHeight = font->DrawTextW(nullptr, c.text, -1, &own, c.format | DT_CALCRECT, 0xffffffff);
        RECT gdi{0, 0, c.width, 0};
        // Measuring through the font's own DC relies on the font being selected there, so GDI
        // works with the very same font object.
        const int gdiHeight = DrawTextW(font->GetDC(), c.text, -1, &gdi, c.format | DT_CALCRECT);
        EXPECT_EQ(gdiHeight, ownHeight);
        EXPECT_EQ(gdi.right, own.right);
        EXPECT_EQ(gdi.bottom, own.bottom);
        // Equality alone would also hold if both sides measured nothing.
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
    // A positive height passed at creation means the cell height, which is what tmHeight reports,
    // so the two are comparable.
    EXPECT_NEAR(32, metrics.tmHeight, 1);
    D3DXFONT_DESCW desc{};
    ASSERT_EQ(D3D_OK, font->GetDescW(&desc));
    EXPECT_STREQ(L"Arial", desc.FaceName);
    EXPECT_EQ(UINT(FW_BOLD), desc.Weight);
}

// Glyphs handed out one by one and drawn by the caller at pen position plus offset, advanced by
// GDI's widths, give what GDI draws for the whole line; the library's font (where present)
// reports the same rectangles and offsets.
TEST(GlyphFont, GlyphDataPlacesEachGlyphWhereGdiDrawsIt) {
    TestDevice device(kWidth, kHeight);
    ASSERT_TRUE(device.ok());
    ComPtr<ID3DXFont> font = MakeFont(device.device());
    ASSERT_TRUE(font);
    // Glyph indices belong to a particular font, so both the indices and the advance widths below
    // are taken from this DC.
    HDC dc = font->GetDC();
    const int length = int(std::wcslen(kText));
    std::vector<WORD> glyphs(length);
    ASSERT_NE(GDI_ERROR, GetGlyphIndicesW(dc, kText, length, glyphs.data(), 0));
    ComPtr<ID3DXFont> library;
    if (D3dxLibrary::Process().Available())
        D3dxLibrary::Process().CreateFontW(device.device(), 32, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, L"Arial",
                                           library.GetAddressOf());

    IDirect3DDevice9* d = device.device();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    d->BeginScene();
    // Pre-transformed vertices are given directly in pixels, so no matrices are needed to place
    // the glyphs.
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // The alpha stage passes the texture's alpha through alone, and blending then weights the
    // glyph against the black background by it.
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    const POINT origin{10, 12};
    LONG pen = origin.x;
    for (int i = 0; i < length; ++i) {
        SCOPED_TRACE(i);
        ComPtr<IDirect3DTexture9> sheet;
        RECT box{};
        POINT offset{};
        ASSERT_EQ(D3D_OK, font->GetGlyphData(glyphs[i], sheet.GetAddressOf(), &box, &offset));
        ASSERT_TRUE(sheet);
        D3DSURFACE_DESC desc{};
        sheet->GetLevelDesc(0, &desc);
        // The right and bottom edges are exclusive, so they may equal the sheet's size.
        ASSERT_TRUE(box.left >= 0 && box.top >= 0 && UINT(box.right) <= desc.Width && UINT(box.bottom) <= desc.Height);
        // The border texels around the ink are transparent.
        D3DLOCKED_RECT locked;
        // Only the glyph's box is locked, so pBits points at the box's top left corner and
        // texel(0, 0) is that corner, while the pitch is still that of the whole sheet.
        ASSERT_EQ(D3D_OK, sheet->LockRect(0, &locked, &box, D3DLOCK_READONLY));
        const auto texel = [&](LONG x, LONG y) {
            return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
        };
        for (LONG x = 0; x < box.right - box.left; ++x) {
            EXPECT_EQ(0u, texel(x, 0) >> 24);
            EXPECT_EQ(0u, texel(x, box.bottom - box.top - 1) >> 24);
        }
        // The sheet must be unlocked before it is drawn from below.
        sheet->UnlockRect(0);
        if (library && kText[i] != L' ') {  // the library under Wine leaves a blank glyph's data unset
            RECT theirBox{};
            POINT theirOffset{};
            ComPtr<IDirect3DTexture9> theirSheet;
            ASSERT_EQ(D3D_OK, library->GetGlyphData(glyphs[i], theirSheet.GetAddressOf(), &theirBox, &theirOffset));
            // Its rectangle under Wine is the bare ink; ours keeps a transparent texel around it.
            EXPECT_EQ(theirBox.right - theirBox.left + 2, box.right - box.left);
            // One extra texel on either side accounts for the 2: ink 20 texels high comes in a box
            // of 22.
            EXPECT_EQ(theirBox.bottom - theirBox.top + 2, box.bottom - box.top);
            EXPECT_EQ(theirOffset.x, offset.x);
            EXPECT_EQ(theirOffset.y, offset.y);
        }
        // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lands texels
        // exactly on pixels. With the pen at 10, an offset of 1 and a box 12 wide, the quad runs
        // from 10.5 to 22.5 and covers pixels 11 to 22.
        const float left = float(pen + offset.x) - 0.5f, top = float(origin.y + offset.y) - 0.5f;
        const float right = left + float(box.right - box.left), bottom = top + float(box.bottom - box.top);
        const float u0 = float(box.left) / desc.Width, v0 = float(box.top) / desc.Height;
        const float u1 = float(box.right) / desc.Width, v1 = float(box.bottom) / desc.Height;
        // The field order must follow the vertex format set above: position, rhw, then one texture
        // pair. The corners are in triangle-strip order.
        const struct { float x, y, z, rhw, u, v; } quad[4] = {
            {left, top, 0, 1, u0, v0}, {right, top, 0, 1, u1, v0}, {left, bottom, 0, 1, u0, v1}, {right, bottom, 0, 1, u1, v1}};
        d->SetTexture(0, sheet.Get());
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
        ABC widths{};
        ASSERT_TRUE(GetCharABCWidthsI(dc, glyphs[i], 1, nullptr, &widths));
        // The advance is the space before the ink, the ink and the space after it. A and C can be
        // negative, hence the signed cast of the unsigned B: 1 + 14 - 1 moves the pen by 14.
        pen += widths.abcA + LONG(widths.abcB) + widths.abcC;
    }
    // Unbinding drops the device's reference to the last glyph sheet.
    d->SetTexture(0, nullptr);
    d->EndScene();
    const std::vector<uint32_t> drawn = device.ReadBackBuffer();
    device.SaveBackBuffer(gwtest::ArtefactPath(L"glyph_font_glyph_data.png"));

    // GDI's drawing of the same line with its top left at the origin.
    const RECT line{origin.x, origin.y, LONG(kWidth), LONG(kHeight)};
    const std::vector<int> expected = GdiBrightness(line, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    // The glyphs lie where GDI draws them: the drawing matches GDI's best unshifted, and closely.
    const auto meanDifference = [&](int dx, int dy) {
        // Compares each drawn pixel with GDI's pixel at (x + dx, y + dy). Leaving out a one-pixel
        // frame keeps shifts of up to 1 inside the image: y runs from 1 to 62, so y + dy stays
        // within 0 to 63.
        long difference = 0;
        for (int y = 1; y < int(kHeight) - 1; ++y)
            for (int x = 1; x < int(kWidth) - 1; ++x)
                difference += std::abs(gwtest::Green(drawn[y * kWidth + x]) - expected[(y + dy) * kWidth + x + dx]);
        return double(difference) / ((kWidth - 2) * (kHeight - 2));
    };
    const double unshifted = meanDifference(0, 0);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx || dy) {
                // Each of the eight neighbouring shifts must be more than twice as bad as no
                // shift: if unshifted is 1.0, they all have to exceed 2.0. An error of one pixel
                // in placement would make some shift the better match.
                EXPECT_LT(unshifted * 2, meanDifference(dx, dy)) << dx << "," << dy;
            }
        }
    }
    EXPECT_LT(unshifted, 2.0) << "mean brightness difference per pixel";
    int litDrawn = 0, litExpected = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        litDrawn += gwtest::Green(drawn[i]) > 128;
        litExpected += expected[i] > 128;
    }
    ASSERT_GT(litExpected, 100);
    // GDI's grey levels per glyph are a little lighter than its anti-aliased line.
    EXPECT_NEAR(litExpected, litDrawn, litExpected / 10);

    // Glyphs are drawn once and then handed out again; preloading draws them ahead.
    RECT again{};
    // The texture and offset pointers may be null when only the rectangle is wanted.
    ASSERT_EQ(D3D_OK, font->GetGlyphData(glyphs[0], nullptr, &again, nullptr));
    RECT first{};
    font->GetGlyphData(glyphs[0], nullptr, &first, nullptr);
    EXPECT_TRUE(EqualRect(&again, &first));
    EXPECT_EQ(D3D_OK, font->PreloadTextW(L"xyz", -1));
    EXPECT_EQ(D3D_OK, font->PreloadCharacters(L'a', L'f'));
    // Glyph indices are 16-bit, so 0x10000 is the first value out of range and must be refused.
    EXPECT_EQ(D3DERR_INVALIDCALL, font->GetGlyphData(0x10000, nullptr, nullptr, nullptr));
}

}  // namespace
