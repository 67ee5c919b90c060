// The vertex ring on a real device: uploads of two vertex sizes, small and large, one after the
// other, each drawn right after it, so that the ring starts over many times; every cell must show
// its own colour, which a wrong start vertex, a misaligned upload or a discard of vertices not yet
// drawn would spoil.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/VertexRing.h"
#include "tests/support/TestDevice.h"

namespace {

struct Coloured {  // 20 bytes
    float x, y, z, rhw;
    D3DCOLOR colour;
};
struct ColouredTextured {  // 28 bytes
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kColouredFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kColouredTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

constexpr UINT kSide = 64, kCell = 8, kCells = (kSide / kCell) * (kSide / kCell);

D3DCOLOR CellColour(UINT cell) {
    return D3DCOLOR_XRGB(40 + (cell * 37) % 200, 40 + (cell * 91) % 200, 40 + (cell * 53) % 200);
}

// `count` vertices whose first four are a strip covering the cell in its colour; the rest lie
// off screen (they only make the upload large).
template <class V>
std::vector<V> CellVertices(UINT cell, UINT count) {
    const float left = static_cast<float>(cell % (kSide / kCell) * kCell);
    const float top = static_cast<float>(cell / (kSide / kCell) * kCell);
    std::vector<V> vertices(count);
    for (V& v : vertices) {
        v = V{};
        v.x = v.y = -100.0f;
        v.rhw = 1.0f;
    }
    const float xs[4] = {left, left + kCell, left, left + kCell};
    const float ys[4] = {top, top, top + kCell, top + kCell};
    for (int k = 0; k < 4; ++k) {
        vertices[k].x = xs[k] - 0.5f;
        vertices[k].y = ys[k] - 0.5f;
        vertices[k].colour = CellColour(cell);
    }
    return vertices;
}

ULONG References(IDirect3DDevice9* device) {
    device->AddRef();
    return device->Release();
}

// Upload sizes: a number of vertices, or all the ring holds of them less `short`.
struct Size {
    UINT vertices;
    bool wholeRing;
    UINT shortBy;
    template <class V>
    UINT Of() const {
        return wholeRing ? VertexRing::kBytes / sizeof(V) - shortBy : vertices;
    }
};

template <class V>
HRESULT UploadAndDraw(VertexRing& ring, IDirect3DDevice9* device, DWORD fvf, UINT cell, const Size& size) {
    const UINT count = size.Of<V>();
    const std::vector<V> vertices = CellVertices<V>(cell, count);
    UINT first = 0;
    const HRESULT hr = ring.Upload(device, vertices.data(), count, sizeof(V), first);
    if (FAILED(hr)) return hr;
    device->SetFVF(fvf);
    return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, first, 2);
}

void UseDiffuseOnly(IDirect3DDevice9* device) {
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
}

}  // namespace

TEST(VertexRing, EveryUploadDrawsItsOwnVerticesAcrossManyWraps) {
    gwtest::TestDevice test(kSide, kSide);
    ASSERT_TRUE(test.ok());
    IDirect3DDevice9* device = test.device();
    const ULONG before = References(device);
    {
        VertexRing ring;
        // Sizes in vertices: a quad, some thousands, and near a whole ring, in both sizes of
        // vertex, so that uploads start at odd places and the ring starts over often.
        const Size sizes[] = {{4, false, 0}, {5000, false, 0}, {0, true, 3}, {7, false, 0}, {100000, false, 0},
                              {0, true, 0}};
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        UseDiffuseOnly(device);
        for (UINT cell = 0; cell < kCells; ++cell) {
            SCOPED_TRACE(cell);
            const Size& size = sizes[cell % std::size(sizes)];
            const HRESULT hr = cell % 2 ? UploadAndDraw<ColouredTextured>(ring, device, kColouredTexturedFvf, cell, size)
                                        : UploadAndDraw<Coloured>(ring, device, kColouredFvf, cell, size);
            ASSERT_EQ(hr, D3D_OK);
        }
        device->EndScene();
        test.SaveBackBuffer(gwtest::ArtefactPath(L"vertex_ring_cells.png"));
        const std::vector<uint32_t> pixels = test.ReadBackBuffer();
        for (UINT cell = 0; cell < kCells; ++cell) {
            const UINT x = cell % (kSide / kCell) * kCell + kCell / 2, y = cell / (kSide / kCell) * kCell + kCell / 2;
            EXPECT_TRUE(gwtest::ColorNear(test.Pixel(pixels, x, y), 0xFF000000u | CellColour(cell), 2))
                << "cell " << cell << " shows " << std::hex << test.Pixel(pixels, x, y);
        }

        // More than the ring holds is refused and binds nothing of it.
        std::vector<Coloured> tooMany(VertexRing::kBytes / sizeof(Coloured) + 1);
        UINT first = 7;
        EXPECT_EQ(ring.Upload(device, tooMany.data(), static_cast<UINT>(tooMany.size()), sizeof(Coloured), first),
                  E_OUTOFMEMORY);
        EXPECT_EQ(first, 0u);

        // The ring is in the default pool: a reset succeeds only once it is released, and the
        // next upload makes it again.
        EXPECT_EQ(ring.Device(), device);
        ring.Release();
        EXPECT_EQ(ring.Device(), nullptr);
        EXPECT_EQ(References(device), before) << "the released ring holds the device";
        D3DPRESENT_PARAMETERS params = test.params();
        ASSERT_EQ(device->Reset(&params), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        UseDiffuseOnly(device);
        EXPECT_EQ(UploadAndDraw<Coloured>(ring, device, kColouredFvf, 9, Size{4, false, 0}), D3D_OK);
        device->EndScene();
        const std::vector<uint32_t> after = test.ReadBackBuffer();
        EXPECT_TRUE(gwtest::ColorNear(test.Pixel(after, 12, 12), 0xFF000000u | CellColour(9), 2));
        EXPECT_EQ(References(device), before + 1) << "one buffer";
    }
    EXPECT_EQ(References(device), before) << "the ring gives its buffer back when it goes";
}
