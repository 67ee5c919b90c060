/*
 * Checks particle geometry in three ways: quads and matrices by value, vertex and index buffers by
 * locking and reading them, and drawing by rendering on a test device and probing pixels. The
 * drawing tests follow one path: create the buffers, lock, write, unlock, clear, draw inside a
 * scene, then read the back buffer and compare chosen points inside and just outside the shapes.
 * Corners run lower-left, upper-left, lower-right, upper-right throughout, and the index pattern,
 * the texture coordinates and the corner writers depend on that order. The device tests each
 * create their own device, so render states do not carry over between them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "particles/Frame.h"
#include "particles/IndexedMesh.h"
#include "particles/ScreenQuad.h"
#include "particles/ScreenQuadMesh.h"
#include "particles/SimpleMesh.h"
#include "particles/SpriteArray.h"
#include "particles/SpriteChunkArray.h"
#include "particles/Vertex.h"
#include "platform/D3dxLibrary.h"
#include "platform/Math3D.h"
#include "tests/particles/GeometryTestSupport.h"
#include "tests/support/TestDevice.h"

using gwtest::ColorNear;
using gwtest::TestDevice;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kBlack = 0xFF000000u;

// Each vertex type's flexible vertex format describes exactly its layout.
TEST(VertexTypes, FormatSizeMatchesTheStructure) {
    auto& d3dx = D3dxLibrary::Process();
    ASSERT_TRUE(d3dx.Available());
    struct Case {
        const char* name;
        DWORD fvf;
        size_t size;
        UINT expectedStride;
    };
    const Case cases[] = {
        {"PCT", DX_V::PCT::kFVF, sizeof(DX_V::PCT), 24},   {"TPCT", DX_V::TPCT::kFVF, sizeof(DX_V::TPCT), 28},
        {"TPC", DX_V::TPC::kFVF, sizeof(DX_V::TPC), 20},   {"PC", DX_V::PC::kFVF, sizeof(DX_V::PC), 16},
        {"PT", DX_V::PT::kFVF, sizeof(DX_V::PT), 20},      {"XYZUV", DX_V::XYZUV::kFVF, sizeof(DX_V::XYZUV), 20},
    };
    // The first check ties the format flags to the structure, the second ties the structure to a
    // fixed number, so changing both together is noticed too. For PCT, 12 bytes of position, 4 of
    // colour and 8 of texture coordinates make 24.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d3dx.GetFVFVertexSize(c.fvf), c.size);
        EXPECT_EQ(c.size, c.expectedStride);
    }
}

TEST(ScreenQuadShape, DefaultCornersAndRectangle) {
    const ScreenQuad quad;
    // In corner order lower-left, upper-left, lower-right, upper-right; v is 1 along the lower
    // edge because texture rows run downwards.
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad.corners[i].x, 0.0f);
        EXPECT_EQ(quad.corners[i].rhw, 1.0f);
        EXPECT_EQ(quad.corners[i].u, uv[i][0]);
        EXPECT_EQ(quad.corners[i].v, uv[i][1]);
    }
    ScreenQuad rect = ScreenQuad::FromRect(10, 20, 30, 60);
    // Scaling multiplies the coordinates themselves, about the origin and not about the quad's
    // centre: x 10 and 30 become 20 and 60, y 20 and 60 become 10 and 30. The rectangle therefore
    // moves as well as changing size.
    rect.Scale(2.0f, 0.5f);
    const float xy[4][2] = {{20, 30}, {20, 10}, {60, 30}, {60, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rect.corners[i].x, xy[i][0]) << i;
        EXPECT_EQ(rect.corners[i].y, xy[i][1]) << i;
    }
    EXPECT_EQ(rect.Width(), 40.0f);
    EXPECT_EQ(rect.Height(), 20.0f);
}

// A controller that places its frame at a fixed offset, to tell it apart from the local matrix.
class OffsetController : public FrameController {
public:
    void ComputeWorld(DS_Frame&, D3DXMATRIX& world) override { MatrixTranslation(&world, 7, 0, 0); }
};

TEST(Frame, UpdateComposesLocalControllerParentAndChildren) {
    DS_Frame root, child, grandchild;
    MatrixTranslation(&root.Local(), 1, 2, 3);
    MatrixScaling(&child.Local(), 2, 2, 2);
    grandchild.SetController(std::make_unique<OffsetController>());
    root.AddChild(&child);
    child.AddChild(&grandchild);
    D3DXMATRIX parent;
    MatrixTranslation(&parent, 100, 0, 0);
    root.Update(&parent);

    struct Case {
        const char* name;
        const DS_Frame& frame;
        // For the grandchild, the controller puts the origin at x 7, the child's scaling makes it
        // 14, and the root's world adds 1 + 100, which gives 115. The child's own origin is
        // unmoved by its scaling, so it lands where the root's does.
        D3DXVECTOR3 origin;  // where (0, 0, 0) lands
    };
    const Case cases[] = {
        {"root: local then parent", root, {101, 2, 3}},
        {"child: scaled, then the root's world", child, {101, 2, 3}},
        {"grandchild: controller, then the child's world", grandchild, {115, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const D3DXVECTOR3 zero(0, 0, 0);
        D3DXVECTOR3 p;
        Vec3TransformCoord(&p, &zero, &c.frame.World());
        EXPECT_FLOAT_EQ(p.x, c.origin.x);
        EXPECT_FLOAT_EQ(p.y, c.origin.y);
        EXPECT_FLOAT_EQ(p.z, c.origin.z);
    }
    EXPECT_TRUE(root.WindingCounterClockwise());
}

TEST(IndexedMesh, SpriteBuffersIndexTwoTrianglesPerSpriteInManagedPool) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    DS_IndexedMesh<DX_V::PCT> mesh;
    ASSERT_EQ(mesh.CreateSpriteBuffers(dev.device(), 3), S_OK);
    EXPECT_EQ(mesh.VertexCount(), 12u);
    EXPECT_EQ(mesh.IndexPrimitiveCount(), 6u);
    EXPECT_EQ(mesh.PrimitiveType(), D3DPT_TRIANGLELIST);

    EXPECT_TRUE(mesh.HasVertices());
    D3DINDEXBUFFER_DESC idesc;
    mesh.IndexBuffer()->GetDesc(&idesc);
    // The runtime keeps a system memory copy of managed resources, so these indices survive a
    // device reset.
    EXPECT_EQ(idesc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(idesc.Format, D3DFMT_INDEX16);

    const uint16_t* indices = mesh.LockIndices();
    ASSERT_NE(indices, nullptr);
    // Each sprite is the triangles 0, 1, 2 and 2, 1, 3, which share the edge between corners 1 and
    // 2; sprite k adds 4k, so sprite 2 starts at 8.
    const uint16_t expected[18] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(indices[i], expected[i]) << i;
    mesh.UnlockIndices();

    // Re-creating for another count replaces both buffers.
    ASSERT_EQ(mesh.CreateSpriteBuffers(dev.device(), 1), S_OK);
    EXPECT_EQ(mesh.VertexCount(), 4u);
    EXPECT_EQ(mesh.IndexPrimitiveCount(), 2u);
}

TEST(IndexedMesh, SpriteBuffersOfAnySizeIndexOneDrawCallsShareOfSprites) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    // The first number is the highest vertex index a call may use, the second the most triangles
    // it may draw. 0xFFFF allows 65536 vertices, which is 16384 sprites of four.
    constexpr IndexedDrawLimits k16Bit{0xFFFF, 0xFFFFF};
    constexpr IndexedDrawLimits k32Bit{0xFFFFFF, 0xFFFFF};
    constexpr IndexedDrawLimits kFewTriangles{0xFFFFFF, 2001};  // 1000 sprites a call
    constexpr IndexedDrawLimits kNoCaps{0, 0};                  // still one sprite a call
    // The index format follows the sprites per draw call, not the total: 100000 sprites in shares
    // of 16384 stay at 16 bits and take 7 calls, since 6 × 16384 is 98304. A single call of 16385
    // sprites reaches index 65539 and so needs 32 bits. In the last row even the vertex count, 4 ×
    // 0x40000000 = 2^32, no longer fits a UINT.
    const struct {
        UINT sprites;
        IndexedDrawLimits limits;
        bool accepted;
        UINT perDraw;
        D3DFORMAT format;
        UINT drawCalls;
    } cases[] = {
        {0, k16Bit, false, 0, D3DFMT_INDEX16, 0},
        {1, k16Bit, true, 1, D3DFMT_INDEX16, 1},
        {16384, k16Bit, true, 16384, D3DFMT_INDEX16, 1},
        {16385, k16Bit, true, 16384, D3DFMT_INDEX16, 2},
        {100000, k16Bit, true, 16384, D3DFMT_INDEX16, 7},
        {16384, k32Bit, true, 16384, D3DFMT_INDEX16, 1},
        {16385, k32Bit, true, 16385, D3DFMT_INDEX32, 1},
        // The vertex ring holds 43 690 sprites of 96 bytes: a draw call takes no more.
        {1000000, k32Bit, true, DS_IndexedMesh<DX_V::PCT>::kSpritesPerRing, D3DFMT_INDEX32, 23},
        {2500, kFewTriangles, true, 1000, D3DFMT_INDEX16, 3},
        {3, kNoCaps, true, 1, D3DFMT_INDEX16, 3},
        {0x40000000u, k32Bit, false, 0, D3DFMT_INDEX16, 0},  // 4 × 24 bytes each: beyond a 32-bit size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sprites);
        DS_IndexedMesh<DX_V::PCT> mesh;
        EXPECT_EQ(SUCCEEDED(mesh.CreateSpriteBuffers(dev.device(), c.sprites, c.limits)), c.accepted);
        EXPECT_EQ(mesh.IndexBuffer() != nullptr, c.accepted);
        // A refused count leaves the mesh without an index buffer, and the checks further down
        // dereference that buffer.
        if (!c.accepted) {
            EXPECT_EQ(mesh.DrawIndexed(dev.device()), E_FAIL);
            continue;
        }
        EXPECT_EQ(mesh.VertexCount(), 4 * c.sprites);
        EXPECT_EQ(mesh.IndexPrimitiveCount(), 2 * c.sprites);
        EXPECT_EQ(mesh.SpritesPerDraw(), c.perDraw);
        EXPECT_EQ(mesh.IndexFormat(), c.format);
        D3DINDEXBUFFER_DESC idesc;
        mesh.IndexBuffer()->GetDesc(&idesc);
        EXPECT_EQ(idesc.Format, c.format);
        // The buffer holds indices for one draw call's share, not for all the sprites: 16384 × 6 ×
        // 2 = 196608 bytes serves both 16384 and 100000 sprites with the 16-bit limits.
        EXPECT_EQ(idesc.Size, c.perDraw * 6 * (c.format == D3DFMT_INDEX32 ? 4u : 2u));
        // The slices cover every triangle once, each within the vertex buffer and the indices.
        UINT calls = 0, triangles = 0;
        // Slices reuse the same indices and move the base vertex instead. A sprite has four
        // vertices and two triangles, hence the factor 2 between them. With 16385 sprites at 16
        // bits the second slice has base 65536, 4 vertices and 2 triangles.
        mesh.ForEachDrawSlice(mesh.IndexPrimitiveCount(), [&](INT base, UINT vertices, UINT count) {
            EXPECT_EQ(static_cast<UINT>(base), 2 * triangles);
            EXPECT_LE(count, 2 * c.perDraw);
            EXPECT_LE(static_cast<UINT>(base) + vertices, mesh.VertexCount());
            EXPECT_EQ(vertices, 2 * count);
            triangles += count;
            ++calls;
        });
        EXPECT_EQ(calls, c.drawCalls);
        EXPECT_EQ(triangles, 2 * c.sprites);
    }
    // A 32-bit buffer holds the same six indices per sprite.
    DS_IndexedMesh<DX_V::PCT> wide;
    // 16386 sprites in one call exceed the 16-bit range, which forces 32-bit indices; sprite
    // 16385, the last, begins at vertex 4 × 16385 = 65540.
    ASSERT_EQ(wide.CreateSpriteBuffers(dev.device(), 16386, k32Bit), S_OK);
    // The 16-bit lock refuses a 32-bit buffer, so a caller cannot take the wide indices for narrow
    // ones.
    EXPECT_EQ(wide.LockIndices(), nullptr);
    const uint32_t* indices = wide.LockIndices32();
    ASSERT_NE(indices, nullptr);
    const uint32_t last[6] = {65540, 65541, 65542, 65542, 65541, 65543};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[6 * 16385 + i], last[i]) << i;
    wide.UnlockIndices();
}

DX_V::PCT Pct(float x, float y, D3DCOLOR c) { return DX_V::PCT{x, y, 0.0f, c, 0.0f, 0.0f}; }

// Corner order 0 lower-left, 1 upper-left, 2 lower-right, 3 upper-right.
std::array<DX_V::PCT, 4> Square(float left, float top, float size, D3DCOLOR c) {
    // Screen y grows downwards, so the lower corners are the ones at top + size.
    return {Pct(left, top + size, c), Pct(left, top, c), Pct(left + size, top + size, c), Pct(left + size, top, c)};
}

TEST(SpriteArray, SpritesLandOnTheirPixelsAndOnlyTheDrawnOnes) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    IDirect3DDevice9* d = dev.device();
    DS_SpriteArrayT<DX_V::PCT> sprites;
    ASSERT_EQ(sprites.CreateSprites(d, 4), S_OK);
    ASSERT_NE(sprites.LockVertices(), nullptr);
    EXPECT_TRUE(sprites.WriteSprite(0, Square(16, 16, 32, kRed)));
    EXPECT_TRUE(sprites.WriteSprite(1, Square(96, 32, 48, kGreen)));
    EXPECT_TRUE(sprites.WriteSprite(2, Square(160, 160, 64, kBlue)));
    EXPECT_TRUE(sprites.WriteSprite(3, Square(16, 200, 32, kYellow)));
    // Four sprites were created, so index 4 is one past the end and must be refused.
    EXPECT_FALSE(sprites.WriteSprite(4, Square(0, 0, 8, kYellow)));
    sprites.UnlockVertices();
    EXPECT_FALSE(sprites.WriteSprite(0, Square(0, 0, 8, kYellow)));  // not locked

    d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ASSERT_EQ(d->BeginScene(), S_OK);
    gwtest::UsePixelProjection(d, dev.width(), dev.height());
    gwtest::UseVertexColourOnly(d);
    EXPECT_EQ(sprites.DrawSprites(d, 3), S_OK);  // the fourth stays undrawn
    d->EndScene();
    const auto pixels = dev.ReadBackBuffer();
    dev.SaveBackBuffer(gwtest::ArtefactPath(L"sprite_array.png"));

    // Apart from the centres, the probes lie a pixel or two inside the edges and two pixels
    // outside them. Sprite 0 covers 16 to 48, so 17 and 46 must be red while 14 and 50 must be
    // black.
    const struct {
        UINT x, y;
        uint32_t colour;
    } probes[] = {
        {32, 32, kRed},   {17, 17, kRed},    {46, 46, kRed},   {14, 32, kBlack}, {50, 32, kBlack},
        {120, 56, kGreen}, {97, 33, kGreen}, {142, 78, kGreen}, {120, 82, kBlack},
        {192, 192, kBlue}, {222, 222, kBlue}, {192, 226, kBlack},
        {32, 216, kBlack},  // sprite 3 was not drawn
    };
    for (const auto& p : probes) {
        EXPECT_TRUE(ColorNear(dev.Pixel(pixels, p.x, p.y), p.colour))
            << "(" << p.x << ", " << p.y << "): " << std::hex << dev.Pixel(pixels, p.x, p.y);
    }
}

// Arrays larger than one draw call reaches: the sprites on both sides of every slice boundary
// and the last one land on their pixels, and a drawn count ending inside a slice stops there.
TEST(SpriteArray, LargeArraysDrawTheSpritesOfEverySlice) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    IDirect3DDevice9* d = dev.device();
    // The first case has three full slices and one of 2 sprites. The second asks the device for
    // its own limits, so its slice size depends on the machine. The third allows 3000 triangles,
    // which is 1500 sprites a call and slices of 1500, 1500, 1500 and 500.
    const struct {
        UINT sprites;
        bool ownLimits;
        IndexedDrawLimits limits;
        const wchar_t* picture;
    } cases[] = {
        {3 * 16384 + 2, false, {0xFFFF, 0xFFFFF}, L"sprite_array_16bit_slices.png"},
        {100000, true, {}, L"sprite_array_100000.png"},
        {5000, false, {0xFFFFFF, 2 * 1500}, L"sprite_array_triangle_limit.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sprites);
        DS_SpriteArrayT<DX_V::PCT> sprites;
        const IndexedDrawLimits limits = c.ownLimits ? IndexedDrawLimits::Of(d) : c.limits;
        ASSERT_EQ(sprites.CreateSprites(d, c.sprites, limits), S_OK);
        const UINT perDraw = sprites.SpritesPerDraw();
        ASSERT_GT(perDraw, 0u);
        // Sprites 0, the last, and those on both sides of each slice boundary, as 12-pixel
        // squares on a grid of 16; every other sprite lies off the screen.
        std::vector<UINT> shown = {0};
        // With 5000 sprites and 1500 a call this collects 1499, 1500, 2999, 3000, 4499 and 4500;
        // with 0 and 4999 that is eight squares.
        for (UINT b = perDraw; b < c.sprites; b += perDraw) {
            shown.push_back(b - 1);
            shown.push_back(b);
        }
        shown.push_back(c.sprites - 1);
        // The grid has 15 columns, so 100 squares need 7 rows and stay within 240 by 112 pixels.
        ASSERT_LE(shown.size(), 100u);
        ASSERT_NE(sprites.LockVertices(), nullptr);
        // Placing all the sprites off the screen first means the test does not depend on what a
        // new buffer holds; the shown ones are then overwritten.
        for (UINT k = 0; k < c.sprites; ++k) sprites.WriteSprite(k, Square(-100, -100, 4, kRed));
        for (size_t i = 0; i < shown.size(); ++i) {
            const float x = 16.0f * static_cast<float>(i % 15) + 2.0f;
            const float y = 16.0f * static_cast<float>(i / 15) + 2.0f;
            EXPECT_TRUE(sprites.WriteSprite(shown[i], Square(x, y, 12, kGreen)));
        }
        sprites.UnlockVertices();

        // First everything, then all but the last slice's final sprite and the last slice.
        const UINT lastSliceStart = ((c.sprites - 1) / perDraw) * perDraw;
        const UINT partCounts[] = {c.sprites, lastSliceStart};
        for (const UINT drawn : partCounts) {
            d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
            ASSERT_EQ(d->BeginScene(), S_OK);
            gwtest::UsePixelProjection(d, dev.width(), dev.height());
            gwtest::UseVertexColourOnly(d);
            EXPECT_EQ(sprites.DrawSprites(d, drawn), S_OK);
            d->EndScene();
            const auto pixels = dev.ReadBackBuffer();
            if (drawn == c.sprites) dev.SaveBackBuffer(gwtest::ArtefactPath(c.picture));
            for (size_t i = 0; i < shown.size(); ++i) {
                // The centre of the 12-pixel square, which spans 2 to 14 within its 16-pixel cell;
                // 7 further on is 15, inside the gap.
                const UINT x = 16 * static_cast<UINT>(i % 15) + 8;
                const UINT y = 16 * static_cast<UINT>(i / 15) + 8;
                const uint32_t expected = shown[i] < drawn ? kGreen : kBlack;
                EXPECT_TRUE(ColorNear(dev.Pixel(pixels, x, y), expected))
                    << "sprite " << shown[i] << " of " << drawn << ": " << std::hex << dev.Pixel(pixels, x, y);
                EXPECT_TRUE(ColorNear(dev.Pixel(pixels, x + 7, y + 7), kBlack)) << "gap beside sprite " << shown[i];
            }
        }
    }
}

TEST(ScreenQuadMeshes, TexturedQuadShowsTheTextureUpright) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    IDirect3DDevice9* d = dev.device();
    auto texture = gwtest::QuadrantTexture(d, 16, kRed, kGreen, kBlue, kYellow);
    ASSERT_TRUE(texture);
    DS_SimpleMesh<DX_V::TPCT> mesh;
    // The quad is 128 by 192 pixels with its middle at (128, 128), so each texture quadrant fills
    // one quarter of it and a flipped u or v would swap the probed colours.
    ASSERT_EQ(WriteTexturedQuad(d, mesh, texture.Get(), ScreenQuad::FromRect(64, 32, 192, 224)), S_OK);
    EXPECT_EQ(mesh.Texture(), texture.Get());

    d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ASSERT_EQ(d->BeginScene(), S_OK);
    gwtest::UsePixelProjection(d, dev.width(), dev.height());
    gwtest::UseTextureOnly(d);
    EXPECT_EQ(mesh.Draw(d), S_OK);
    d->EndScene();
    const auto pixels = dev.ReadBackBuffer();
    dev.SaveBackBuffer(gwtest::ArtefactPath(L"screen_quad.png"));
    const struct {
        UINT x, y;
        uint32_t colour;
    } probes[] = {{80, 48, kRed},    {176, 48, kGreen}, {80, 208, kBlue},  {176, 208, kYellow},
                  {60, 128, kBlack}, {196, 128, kBlack}, {128, 28, kBlack}, {128, 228, kBlack}};
    for (const auto& p : probes) {
        EXPECT_TRUE(ColorNear(dev.Pixel(pixels, p.x, p.y), p.colour))
            << "(" << p.x << ", " << p.y << "): " << std::hex << dev.Pixel(pixels, p.x, p.y);
    }
}

TEST(ScreenQuadMeshes, CornerWritersKeepWhatTheyDoNotOwn) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    IDirect3DDevice9* d = dev.device();
    const ScreenQuad first = ScreenQuad::FromRect(0, 0, 10, 10);
    const ScreenQuad second = ScreenQuad::FromRect(5, 6, 7, 8);

    DS_SimpleMesh<DX_V::TPC> tpc;
    ASSERT_EQ(WriteColouredQuad(d, tpc, 0x80112233u, first), S_OK);
    // Lower edge a, b (corners 0, 2), upper edge c, d (corners 1, 3).
    ASSERT_TRUE(WriteCornerAlpha(tpc, 0.5f, 1.0f, 0.0f, 0.25f));
    // Because this comes after the alpha, the colours read below also show that moving the corners
    // leaves them alone.
    ASSERT_TRUE(WriteQuadCorners(tpc, second));
    {
        const DX_V::TPC* v = tpc.LockVertices();
        ASSERT_NE(v, nullptr);
        // In corner order, whereas the arguments run along the lower edge and then the upper:
        // corner 1 gets the third argument, 0, and corner 2 the second, 1. Fractions are cut, 0.25
        // × 255 = 63.75 giving 63.
        const uint32_t alpha[4] = {127, 0, 255, 63};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i].color, (alpha[i] << 24) | 0x112233u) << i;
            EXPECT_EQ(v[i].x, second.corners[i].x);
            EXPECT_EQ(v[i].y, second.corners[i].y);
            EXPECT_EQ(v[i].rhw, 1.0f);
        }
        tpc.UnlockVertices();
    }

    DS_SimpleMesh<DX_V::PC> pc;
    ASSERT_EQ(WriteColouredQuad(d, pc, 0x40FFFFFFu, first), S_OK);
    // The new colour's alpha of 0xFF is discarded: the mesh keeps its 0x40 and takes the blue.
    ASSERT_TRUE(WriteColourKeepingAlpha(pc, 0xFF0000FFu));
    {
        const DX_V::PC* v = pc.LockVertices();
        ASSERT_NE(v, nullptr);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i].color, 0x400000FFu) << i;
        pc.UnlockVertices();
    }

    DS_SimpleMesh<DX_V::TPCT> tpct;
    ASSERT_EQ(WriteUntexturedQuad(d, tpct, first), S_OK);
    EXPECT_EQ(tpct.Texture(), nullptr);
    // 200 × 0.5 = 100, which is the 0x64 expected in the top byte below.
    ASSERT_TRUE(WriteAlphaFromByte(tpct, 200, 0.5f));
    ASSERT_TRUE(WriteQuadCorners(tpct, second));
    {
        const DX_V::TPCT* v = tpct.LockVertices();
        ASSERT_NE(v, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i].color, 0x64FFFFFFu) << i;
            EXPECT_EQ(v[i].u, second.corners[i].u);
            EXPECT_EQ(v[i].v, second.corners[i].v);
        }
        tpct.UnlockVertices();
    }

    // Writers that need a buffer report its absence instead of writing anywhere.
    DS_SimpleMesh<DX_V::TPC> empty;
    EXPECT_FALSE(WriteQuadCorners(empty, first));
    EXPECT_FALSE(WriteCornerAlpha(empty, 1, 1, 1, 1));
}

// Values are clamped to 0 to 1 and then cut, not rounded: 0.5 × 255 = 127.5 gives 127 and 0.999 ×
// 255 = 254.745 gives 254. NaN needs a defined answer, 0, because ordered comparisons with it are
// false and converting it to an integer is undefined in C++.
TEST(ScreenQuadMeshes, AlphaFractionsAreClampedAndTruncated) {
    const struct {
        float fraction;
        uint8_t alpha;
    } cases[] = {{0.0f, 0}, {1.0f, 255}, {0.5f, 127}, {0.999f, 254}, {-3.0f, 0}, {7.0f, 255}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(AlphaFromFraction(c.fraction), c.alpha) << c.fraction;
}

TEST(ScreenQuadMeshes, DistortionGridInterpolatesAllFiveComponents) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    DS_SimpleMesh<DX_V::PT> grid;
    ScreenQuad quad = ScreenQuad::FromRect(0, 0, 100, 50);
    // Changing rhw at one corner makes its interpolation visible; with all four at 1 the grid's z
    // would be 1 everywhere. The mesh carries rhw in z.
    quad.corners[3].rhw = 3.0f;  // upper-right
    // 2 steps up and 4 steps across give 3 × 5 = 15 vertices.
    ASSERT_EQ(WriteDistortionGrid(dev.device(), grid, quad, 2, 4), S_OK);
    EXPECT_EQ(grid.VertexCount(), 15u);
    const DX_V::PT* v = grid.LockVertices();
    ASSERT_NE(v, nullptr);
    // Vertex i + 3m: i runs from the lower edge's corner (A) to the upper one (B), m from the
    // left side (corners 0, 1) to the right one (corners 2, 3).
    const struct {
        UINT index;
        DX_V::PT expected;
    } cases[] = {
        {0, {0, 50, 1, 0, 1}},       {1, {0, 25, 1, 0, 0.5f}},   {2, {0, 0, 1, 0, 0}},
        {3, {25, 50, 1, 0.25f, 1}},  {13, {100, 25, 2, 1, 0.5f}}, {14, {100, 0, 3, 1, 0}},
    };
    // Vertex 13 is i = 1, m = 4: halfway up the right side, where y is 25 and z is midway between
    // 1 and 3, so 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_FLOAT_EQ(v[c.index].x, c.expected.x);
        EXPECT_FLOAT_EQ(v[c.index].y, c.expected.y);
        EXPECT_FLOAT_EQ(v[c.index].z, c.expected.z);
        EXPECT_FLOAT_EQ(v[c.index].u, c.expected.u);
        EXPECT_FLOAT_EQ(v[c.index].v, c.expected.v);
    }
    grid.UnlockVertices();
    EXPECT_EQ(WriteDistortionGrid(dev.device(), grid, quad, 0, 4), E_INVALIDARG);
}

TEST(SpriteChunks, ChunkCountsFollowTheCapacity) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    // A chunk takes up to 16383 sprites, or 65532 vertices, so 16384 already needs a second chunk
    // with one sprite in it, and 40000 leaves 40000 − 2 × 16383 = 7234 for the third. Zero sprites
    // is a valid build with no chunks, unlike CreateSpriteBuffers, which refuses 0.
    const struct {
        UINT sprites;
        std::vector<UINT> perChunk;
    } cases[] = {
        {0, {}}, {1, {1}}, {16383, {16383}}, {16384, {16383, 1}}, {40000, {16383, 16383, 7234}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sprites);
        SpriteChunkArray chunks;
        auto texture = gwtest::QuadrantTexture(dev.device(), 4, kWhite, kWhite, kWhite, kWhite);
        // Set before Build here, so the chunks have to pick the texture up as they are created;
        // the next test sets it afterwards.
        chunks.SetTexture(texture.Get());
        ASSERT_EQ(chunks.Build(dev.device(), c.sprites), S_OK);
        EXPECT_EQ(chunks.SpriteCount(), c.sprites);
        ASSERT_EQ(chunks.ChunkCount(), c.perChunk.size());
        for (size_t k = 0; k < c.perChunk.size(); ++k) {
            EXPECT_EQ(chunks.Chunk(k).VertexCount(), 4 * c.perChunk[k]);
            EXPECT_EQ(chunks.Chunk(k).IndexPrimitiveCount(), 2 * c.perChunk[k]);
            EXPECT_EQ(chunks.Chunk(k).Texture(), texture.Get());
        }
    }
}

TEST(SpriteChunks, SpritesInBothChunksLandOnTheirPixels) {
    TestDevice dev;
    ASSERT_TRUE(dev.ok());
    IDirect3DDevice9* d = dev.device();
    SpriteChunkArray chunks;
    auto texture = gwtest::QuadrantTexture(d, 4, kWhite, kWhite, kWhite, kWhite);
    ASSERT_EQ(chunks.Build(d, 16384), S_OK);
    chunks.SetTexture(texture.Get());
    ASSERT_TRUE(chunks.LockAll());
    // Sprite 0 in chunk 0, sprite 16383 alone in chunk 1; the rest stay transparent at 0.
    chunks.SetSprite(0, D3DXVECTOR3(40, 40, 0), D3DXVECTOR3(16, 0, 0), D3DXVECTOR3(0, 16, 0));
    chunks.SetSpriteColour(0, kRed);
    chunks.SetSprite(16383, D3DXVECTOR3(180, 120, 0), D3DXVECTOR3(30, 0, 0), D3DXVECTOR3(0, 10, 0));
    chunks.SetSpriteColour(16383, kGreen);
    chunks.SetSprite(16384, D3DXVECTOR3(128, 128, 0), D3DXVECTOR3(100, 0, 0), D3DXVECTOR3(0, 100, 0));  // ignored
    chunks.UnlockAll();

    d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ASSERT_EQ(d->BeginScene(), S_OK);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Blending by source alpha lets the thousands of untouched sprites be drawn with no visible
    // effect, because their alpha is 0.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // White texels times the vertex colour give the vertex colour, so the probes can compare with
    // it directly.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // The alpha arguments are left at their defaults, texture and current, and in stage 0 current
    // means the vertex colour.
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    EXPECT_EQ(chunks.Draw(d), S_OK);
    d->EndScene();
    const auto pixels = dev.ReadBackBuffer();
    dev.SaveBackBuffer(gwtest::ArtefactPath(L"sprite_chunks.png"));
    const struct {
        UINT x, y;
        uint32_t colour;
    } probes[] = {{40, 40, kRed},    {26, 26, kRed},     {54, 54, kRed},    {20, 40, kBlack},
                  {180, 120, kGreen}, {152, 112, kGreen}, {180, 134, kBlack}, {128, 128, kBlack}};
    for (const auto& p : probes) {
        EXPECT_TRUE(ColorNear(dev.Pixel(pixels, p.x, p.y), p.colour))
            << "(" << p.x << ", " << p.y << "): " << std::hex << dev.Pixel(pixels, p.x, p.y);
    }
}

}  // namespace
