/*
 * Checks the D3DX entries reached through D3dxLibrary, on the process-wide instance and on
 * instances built from other DLL names. The load tests look at Available and LoadStatus, and at
 * what calls return when nothing usable was loaded. Vertex sizes are compared with a table, and
 * the remaining tests look past the return codes at results: texels read back from textures,
 * pixels of the back buffer, shader code handed to the device. Tests that need a device create
 * their own, so the process-wide library is the only object they share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/SaverErrors.h"
#include "platform/D3dxLibrary.h"
#include "tests/platform/PictureBytes.h"
#include "tests/support/TestDevice.h"

using Microsoft::WRL::ComPtr;

TEST(D3dxLibrary, ProcessInstanceIsLoadedUnderWine) {
    D3dxLibrary& library = D3dxLibrary::Process();
    EXPECT_TRUE(library.Available());
    EXPECT_EQ(S_OK, library.LoadStatus());
    EXPECT_EQ(&library, &D3dxLibrary::Process());
}

TEST(D3dxLibrary, MissingDllIsReportedAndEveryCallFailsCleanly) {
    D3dxLibrary missing(L"glimmerwick_no_such_library.dll");
    EXPECT_FALSE(missing.Available());
    EXPECT_EQ(SAVER_E_NODIRECT3D, missing.LoadStatus());

    gwtest::TestDevice device;
    ASSERT_TRUE(device.ok());
    // A made-up non-null address that is only compared, never dereferenced. Starting from it
    // instead of null shows that the failing call leaves the output pointer untouched; a call that
    // wrote null there would otherwise go unnoticed.
    auto* sentinelTexture = reinterpret_cast<IDirect3DTexture9*>(static_cast<uintptr_t>(0x1234));
    IDirect3DTexture9* texture = sentinelTexture;
    std::vector<uint8_t> bmp = gwtest::SolidBmp(4, 4, 0xff0000);
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              missing.CreateTextureFromFileInMemoryEx(
                  device.device(), bmp.data(), static_cast<UINT>(bmp.size()), D3DX_DEFAULT,
                  D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                  D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture));
    EXPECT_EQ(sentinelTexture, texture);
    ID3DXFont* font = nullptr;
    EXPECT_EQ(D3DERR_NOTAVAILABLE, missing.CreateFontW(device.device(), 20, 0, 400, 1, FALSE, 1, 0,
                                                       0, 0, L"Arial", &font));
    EXPECT_EQ(nullptr, font);
    ID3DXBuffer* shader = nullptr;
    // The length 7 counts the six characters of ps_2_0 and the newline, without the terminating
    // zero.
    EXPECT_EQ(D3DERR_NOTAVAILABLE, missing.AssembleShader("ps_2_0\n", 7, nullptr, nullptr, 0,
                                                          &shader, nullptr));
    // This entry returns a size and not an HRESULT, so failure shows as 0; a loaded library gives
    // 12 for the same format.
    EXPECT_EQ(0u, missing.GetFVFVertexSize(D3DFVF_XYZ));
}

// A DLL that loads but is not the utility library counts as absent too.
TEST(D3dxLibrary, DllWithoutTheEntriesIsUnavailable) {
    // kernel32.dll is present in every Windows process, so loading it succeeds and only the lookup
    // of the D3DX entries can fail.
    D3dxLibrary wrong(L"kernel32.dll");
    EXPECT_FALSE(wrong.Available());
    EXPECT_EQ(SAVER_E_NODIRECT3D, wrong.LoadStatus());
}

TEST(D3dxLibrary, FvfVertexSizes) {
    // Sizes add up from the parts of the format: position 12 bytes, transformed position 16,
    // normal 12, diffuse colour 4, one pair of texture coordinates 8. The second row is thus 12 +
    // 12 + 8 = 32 and the fourth 16 + 4 + 8 = 28.
    struct Case {
        DWORD fvf;
        UINT size;
    } cases[] = {
        {D3DFVF_XYZ, 12},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},  // the mesh format the program uses
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, D3dxLibrary::Process().GetFVFVertexSize(c.fvf)) << std::hex << c.fvf;
}

TEST(D3dxLibrary, TexturesFromMemoryAndCopiesBetweenSurfaces) {
    gwtest::TestDevice device;
    ASSERT_TRUE(device.ok());
    const D3dxLibrary& library = D3dxLibrary::Process();
    std::vector<uint8_t> bmp = gwtest::SolidBmp(32, 16, 0x20c040);
    ComPtr<IDirect3DTexture9> source;
    D3DXIMAGE_INFO info{};
    // D3DX_DEFAULT takes the size from the image, rounded up to powers of two. 32 and 16 are
    // powers of two already, so D3DX_FILTER_NONE has nothing to scale.
    ASSERT_EQ(D3D_OK, library.CreateTextureFromFileInMemoryEx(
                          device.device(), bmp.data(), static_cast<UINT>(bmp.size()), D3DX_DEFAULT,
                          D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                          D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr,
                          source.GetAddressOf()));
    EXPECT_EQ(32u, info.Width);
    EXPECT_EQ(16u, info.Height);
    EXPECT_TRUE(gwtest::ColorNear(0xff20c040, gwtest::TexelOf(source.Get(), 3, 3)));

    ComPtr<IDirect3DTexture9> target;
    // The target differs from the 32x16 source in size, so the copy below has to stretch by 2
    // across and 4 down. Texel (40, 60) lies outside 32x16 and would not get the colour from an
    // unstretched copy.
    ASSERT_EQ(D3D_OK, device.device()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                     target.GetAddressOf(), nullptr));
    ComPtr<IDirect3DSurface9> from, to;
    source->GetSurfaceLevel(0, from.GetAddressOf());
    target->GetSurfaceLevel(0, to.GetAddressOf());
    EXPECT_EQ(D3D_OK, library.LoadSurfaceFromSurface(to.Get(), nullptr, nullptr, from.Get(),
                                                     nullptr, nullptr, D3DX_FILTER_TRIANGLE, 0));
    EXPECT_TRUE(gwtest::ColorNear(0xff20c040, gwtest::TexelOf(target.Get(), 40, 60)));
}

TEST(D3dxLibrary, FontDrawsText) {
    gwtest::TestDevice device(128, 64);
    ASSERT_TRUE(device.ok());
    ComPtr<ID3DXFont> font;
    ASSERT_EQ(D3D_OK, D3dxLibrary::Process().CreateFontW(device.device(), 40, 0, FW_BOLD, 1, FALSE,
                                                         DEFAULT_CHARSET, 0, 0, 0, L"Arial",
                                                         font.GetAddressOf()));
    IDirect3DDevice9* d = device.device();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    d->BeginScene();
    RECT rect{0, 0, 128, 64};
    // The count -1 means the string ends at its terminating zero, and the null sprite lets the
    // font draw by itself.
    font->DrawTextW(nullptr, L"WWW", -1, &rect, DT_LEFT | DT_TOP, 0xffffffff);
    d->EndScene();
    auto pixels = device.ReadBackBuffer();
    // White text on black: green is 0 in the background and 255 inside a glyph, with smoothed
    // edges in between. The bound of 50 out of 8192 pixels is low so that exact glyph shapes do
    // not matter.
    int lit = 0;
    for (uint32_t p : pixels) lit += gwtest::Green(p) > 128;
    EXPECT_GT(lit, 50);
}

TEST(D3dxLibrary, AssemblesAPixelShader) {
    gwtest::TestDevice device;
    ASSERT_TRUE(device.ok());
    const std::string source = "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n";
    ComPtr<ID3DXBuffer> code, errors;
    // An assertion and not an expectation, because code is dereferenced below and would be null
    // after a failure.
    ASSERT_EQ(D3D_OK, D3dxLibrary::Process().AssembleShader(source.data(),
                                                            static_cast<UINT>(source.size()),
                                                            nullptr, nullptr, 0,
                                                            code.GetAddressOf(),
                                                            errors.GetAddressOf()));
    ComPtr<IDirect3DPixelShader9> shader;
    // The device accepting the tokens shows that the buffer holds a usable shader, which the
    // assembler's return code alone does not.
    EXPECT_EQ(D3D_OK, device.device()->CreatePixelShader(
                          static_cast<const DWORD*>(code->GetBufferPointer()), shader.GetAddressOf()));
    ComPtr<ID3DXBuffer> bad;
    const std::string wrong = "ps_2_0\nnot_an_instruction r0\n";
    EXPECT_TRUE(FAILED(D3dxLibrary::Process().AssembleShader(wrong.data(),
                                                             static_cast<UINT>(wrong.size()),
                                                             nullptr, nullptr, 0,
                                                             bad.GetAddressOf(), nullptr)));
}
