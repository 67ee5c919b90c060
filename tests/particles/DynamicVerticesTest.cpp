// Vertex buffers rewritten every frame: where they live, that frames written one after another
// each show their own sprites, and that a device reset with them released and remade keeps them
// drawing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "particles/SpriteArray.h"
#include "particles/Vertex.h"
#include "platform/DynamicVertexBuffer.h"
#include "tests/particles/GeometryTestSupport.h"
#include "tests/support/TestDevice.h"

using gwtest::ColorNear;
using gwtest::TestDevice;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;

DX_V::PCT Pct(float x, float y, D3DCOLOR c) { return DX_V::PCT{x, y, 0.0f, c, 0.0f, 0.0f}; }

std::array<DX_V::PCT, 4> Square(float left, float top, float size, D3DCOLOR c) {
    return {Pct(left, top + size, c), Pct(left, top, c), Pct(left + size, top + size, c), Pct(left + size, top, c)};
}

D3DVERTEXBUFFER_DESC VertexDesc(IDirect3DVertexBuffer9* buffer) {
    D3DVERTEXBUFFER_DESC desc{};
    if (buffer) buffer->GetDesc(&desc);
    return desc;
}

// Clears to black, draws the first `drawn` sprites of each array by vertex colour, reads back.
std::vector<uint32_t> DrawArrays(TestDevice& dev, std::initializer_list<const DS_SpriteArrayT<DX_V::PCT>*> arrays,
                                 UINT drawn) {
    IDirect3DDevice9* d = dev.device();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    if (SUCCEEDED(d->BeginScene())) {
        gwtest::UsePixelProjection(d, dev.width(), dev.height());
        gwtest::UseVertexColourOnly(d);
        for (const auto* sprites : arrays) EXPECT_EQ(sprites->DrawSprites(d, drawn), S_OK);
        d->EndScene();
    }
    return dev.ReadBackBuffer();
}

TEST(DynamicVertices, EveryFrameVerticesLiveInTheDefaultPoolAndIndicesStayManaged) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    const size_t liveBefore = DynamicVertexBuffer::LiveCount();
    {
        DS_SpriteArrayT<DX_V::PCT> everyFrame, once;
        ASSERT_EQ(everyFrame.CreateSprites(dev.device(), 8, VertexWrites::kEveryFrame), S_OK);
        ASSERT_EQ(once.CreateSprites(dev.device(), 8), S_OK);
        EXPECT_TRUE(everyFrame.DynamicVertices());
        EXPECT_FALSE(once.DynamicVertices());
        EXPECT_EQ(DynamicVertexBuffer::LiveCount(), liveBefore + 1);

        const D3DVERTEXBUFFER_DESC dynamic = VertexDesc(everyFrame.VertexBuffer());
        EXPECT_EQ(dynamic.Pool, D3DPOOL_DEFAULT);
        EXPECT_EQ(dynamic.Usage & (D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY), DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY});
        EXPECT_EQ(dynamic.Size, 8 * 4 * sizeof(DX_V::PCT));
        const D3DVERTEXBUFFER_DESC managed = VertexDesc(once.VertexBuffer());
        EXPECT_EQ(managed.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(managed.Usage & D3DUSAGE_DYNAMIC, 0u);

        D3DINDEXBUFFER_DESC indices{};
        ASSERT_TRUE(everyFrame.IndexBuffer());
        everyFrame.IndexBuffer()->GetDesc(&indices);
        EXPECT_EQ(indices.Pool, D3DPOOL_MANAGED);

        // Made again as written once, the mesh leaves the process-wide list.
        ASSERT_EQ(everyFrame.CreateSprites(dev.device(), 8), S_OK);
        EXPECT_FALSE(everyFrame.DynamicVertices());
        EXPECT_EQ(DynamicVertexBuffer::LiveCount(), liveBefore);
        ASSERT_EQ(everyFrame.CreateSprites(dev.device(), 8, VertexWrites::kEveryFrame), S_OK);
        EXPECT_EQ(DynamicVertexBuffer::LiveCount(), liveBefore + 1);
    }
    EXPECT_EQ(DynamicVertexBuffer::LiveCount(), liveBefore);
}

// Each frame locks (discarding) and writes the sprite somewhere else: every frame shows its own
// square and none of the earlier ones, also when the earlier frames are still being drawn.
TEST(DynamicVertices, FramesWrittenOneAfterAnotherShowOnlyTheirOwnSprites) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    DS_SpriteArrayT<DX_V::PCT> sprites;
    ASSERT_EQ(sprites.CreateSprites(dev.device(), 2, VertexWrites::kEveryFrame), S_OK);
    const uint32_t colours[] = {kRed, kGreen, kBlue, kRed, kGreen};
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        const float left = 10.0f + 40.0f * static_cast<float>(frame);
        ASSERT_NE(sprites.LockVertices(), nullptr);
        EXPECT_TRUE(sprites.WriteSprite(0, Square(left, 20, 30, colours[frame])));
        EXPECT_TRUE(sprites.WriteSprite(1, Square(left, 100, 30, colours[frame])));
        sprites.UnlockVertices();
        const auto pixels = DrawArrays(dev, {&sprites}, 2);
        dev.device()->Present(nullptr, nullptr, nullptr, nullptr);
        if (frame == 4) dev.SaveBackBuffer(gwtest::ArtefactPath(L"dynamic_vertices_frames.png"));
        for (int earlier = 0; earlier <= frame; ++earlier) {
            const UINT x = static_cast<UINT>(25 + 40 * earlier);
            const uint32_t expected = earlier == frame ? colours[frame] : kBlack;
            for (const UINT y : {35u, 115u}) {
                EXPECT_TRUE(ColorNear(dev.Pixel(pixels, x, y), expected))
                    << "(" << x << ", " << y << "): " << std::hex << dev.Pixel(pixels, x, y);
            }
        }
    }
}

// A reset refuses a device that still has default-pool buffers: they are released first (the
// managed ones stay), remade afterwards with their contents lost, and draw again once written.
TEST(DynamicVertices, DeviceResetReleasesAndRemakesThemAndTheyDrawAgain) {
    TestDevice dev;
    TestDevice other;
    ASSERT_TRUE(dev.ok());
    ASSERT_TRUE(other.ok());
    IDirect3DDevice9* d = dev.device();
    DS_SpriteArrayT<DX_V::PCT> dynamic, managed, elsewhere;
    ASSERT_EQ(dynamic.CreateSprites(d, 1, VertexWrites::kEveryFrame), S_OK);
    ASSERT_EQ(managed.CreateSprites(d, 1), S_OK);
    ASSERT_EQ(elsewhere.CreateSprites(other.device(), 1, VertexWrites::kEveryFrame), S_OK);
    ASSERT_NE(dynamic.LockVertices(), nullptr);
    dynamic.WriteSprite(0, Square(20, 20, 40, kRed));
    dynamic.UnlockVertices();
    ASSERT_NE(managed.LockVertices(), nullptr);
    managed.WriteSprite(0, Square(100, 20, 40, kGreen));
    managed.UnlockVertices();
    EXPECT_FALSE(dynamic.VerticesLost());

    // Only the buffers of the device being reset go.
    EXPECT_EQ(DynamicVertexBuffer::ReleaseAllOf(d), 1u);
    EXPECT_EQ(dynamic.VertexBuffer(), nullptr);
    EXPECT_NE(elsewhere.VertexBuffer(), nullptr);
    EXPECT_NE(managed.VertexBuffer(), nullptr);
    // While released there is nothing to write into or draw from, and nothing breaks.
    EXPECT_EQ(dynamic.LockVertices(), nullptr);
    EXPECT_EQ(dynamic.DrawSprites(d, 1), E_FAIL);

    D3DPRESENT_PARAMETERS params = dev.params();
    ASSERT_EQ(d->Reset(&params), D3D_OK);
    EXPECT_EQ(DynamicVertexBuffer::RestoreAllOf(d), 1u);
    EXPECT_EQ(DynamicVertexBuffer::RestoreAllOf(d), 0u);  // once only
    ASSERT_NE(dynamic.VertexBuffer(), nullptr);
    EXPECT_EQ(VertexDesc(dynamic.VertexBuffer()).Pool, D3DPOOL_DEFAULT);
    EXPECT_TRUE(dynamic.VerticesLost());
    // Until written again the remade buffer draws nothing (not whatever it happens to hold).
    const auto unwritten = DrawArrays(dev, {&dynamic, &managed}, 1);
    EXPECT_TRUE(ColorNear(dev.Pixel(unwritten, 40, 40), kBlack));
    EXPECT_TRUE(ColorNear(dev.Pixel(unwritten, 120, 40), kGreen));

    ASSERT_NE(dynamic.LockVertices(), nullptr);
    EXPECT_FALSE(dynamic.VerticesLost());
    dynamic.WriteSprite(0, Square(20, 100, 40, kBlue));
    dynamic.UnlockVertices();
    const auto pixels = DrawArrays(dev, {&dynamic, &managed}, 1);
    dev.SaveBackBuffer(gwtest::ArtefactPath(L"dynamic_vertices_after_reset.png"));
    const struct {
        UINT x, y;
        uint32_t colour;
    } probes[] = {{40, 120, kBlue}, {40, 40, kBlack}, {120, 40, kGreen}};
    for (const auto& p : probes) {
        EXPECT_TRUE(ColorNear(dev.Pixel(pixels, p.x, p.y), p.colour))
            << "(" << p.x << ", " << p.y << "): " << std::hex << dev.Pixel(pixels, p.x, p.y);
    }
}

}  // namespace
