/*
 * Checks the vertex helpers for sizes, bounding spheres, smoothed normals and byte buffers. Fixed
 * expectations are tested everywhere; for sizes and spheres a comparison with D3dxLibrary is added
 * when it is available, so its absence does not fail these tests.
 */
#include <gtest/gtest.h>
#include <d3dx9.h>
#include <wrl/client.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/D3dxLibrary.h"
#include "platform/VertexGeometry.h"

// Vertex helpers against the utility library (where present) and hand-worked shapes.
namespace {

// A texture coordinate set counts two floats unless the format says otherwise: XYZB5 with eight
// sets is 12 + 20 + 8 * 8 = 96 bytes. With sizes 3 and 1 given, XYZW with two sets is 16 + 12 + 4
// = 32.
TEST(VertexGeometry, FvfSizesAsTheLibraryGivesThem) {
    const struct {
        DWORD fvf;
        UINT size;
    } cases[] = {
        {D3DFVF_XYZ, 12},
        {D3DFVF_XYZRHW, 16},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_PSIZE, 24},
        {D3DFVF_XYZB2 | D3DFVF_NORMAL, 32},
        {D3DFVF_XYZW | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1), 32},
        {D3DFVF_XYZ | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE4(2), 12 + 8 + 8 + 16},
        {D3DFVF_XYZB5 | D3DFVF_TEX8, 32 + 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.size, FvfVertexSize(c.fvf)) << std::hex << c.fvf;
        if (D3dxLibrary::Process().Available()) {
            EXPECT_EQ(D3dxLibrary::Process().GetFVFVertexSize(c.fvf), FvfVertexSize(c.fvf)) << std::hex << c.fvf;
        }
    }
}

// The position comes first in a vertex of 20 bytes, so the stride has to carry the helper over u
// and v.
TEST(VertexGeometry, BoundingSpheresAsTheLibraryComputesThem) {
    struct Vertex {
        float x, y, z, u, v;
    };
    std::vector<Vertex> vertices;
    for (int i = 0; i < 40; ++i)
        vertices.push_back({std::sin(i * 1.3f) * 3 + 1, std::cos(i * 0.7f) * 2 - 4, i * 0.25f, 0, 0});
    float centre[3] = {};
    float radius = 0;
    ASSERT_TRUE(BoundingSphere(vertices.data(), DWORD(vertices.size()), sizeof(Vertex), centre, radius));
    // Hand-checked on two points: the middle, and half the distance.
    const float two[6] = {-1, 0, 0, 3, 0, 0};
    // For x = -1 and x = 3 the middle is 1 and half the distance is 2.
    float c2[3] = {};
    float r2 = 0;
    ASSERT_TRUE(BoundingSphere(two, 2, 12, c2, r2));
    EXPECT_FLOAT_EQ(1.0f, c2[0]);
    EXPECT_FLOAT_EQ(2.0f, r2);
    // No vertices at all is refused, and so is a stride of 8, which is less than the 12 bytes of a
    // position.
    EXPECT_FALSE(BoundingSphere(two, 0, 12, c2, r2));
    EXPECT_FALSE(BoundingSphere(two, 2, 8, c2, r2));
    if (D3dxLibrary::Process().Available()) {
        D3DXVECTOR3 theirCentre;
        float theirRadius = 0;
        ASSERT_EQ(D3D_OK, D3dxLibrary::Process().ComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(vertices.data()),
                                                                       DWORD(vertices.size()), sizeof(Vertex),
                                                                       &theirCentre, &theirRadius));
        EXPECT_NEAR(theirCentre.x, centre[0], 1e-4);
        EXPECT_NEAR(theirCentre.y, centre[1], 1e-4);
        EXPECT_NEAR(theirCentre.z, centre[2], 1e-4);
        EXPECT_NEAR(theirRadius, radius, 1e-4);
    }
}

// Normals weighted by the corner angle: a cube's shared corners point along the diagonals, and a
// corner where a floor (two triangles of 45 degrees) meets a wall (one of 90) leans evenly.
TEST(VertexGeometry, SmoothNormalsWeighFacesByTheirAngle) {
    const float cube[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Whether one or two triangles of a side meet at a corner, their angles there add up to 90
    // degrees. The three sides therefore weigh the same, however the squares are split.
    const uint16_t cubeFaces[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                  2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
    std::vector<float> normals;
    // The first 12 is the stride in bytes, the second the number of triangles.
    SmoothNormals(cube, 8, 12, cubeFaces, 12, normals);
    for (int v = 0; v < 8; ++v)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(cube[v][i] / std::sqrt(3.0f), normals[v * 3 + i], 1e-5) << v;

    const float corner[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
    // The floor's two normals at vertex 0 weigh 45 degrees each and the wall's one 90, so the sum
    // leans evenly between -x and +z. Unweighted, it would be (-1, 0, 2). The face with index 9
    // also names vertex 0, so counting it could spoil this result.
    const uint16_t cornerFaces[] = {0, 1, 2, 0, 2, 3, 0, 4, 3, 9, 0, 1};  // the last face is out of range
    SmoothNormals(corner, 5, 12, cornerFaces, 4, normals);
    EXPECT_NEAR(-std::sqrt(0.5f), normals[0], 1e-5);  // the wall faces -x
    EXPECT_NEAR(0.0f, normals[1], 1e-5);
    EXPECT_NEAR(std::sqrt(0.5f), normals[2], 1e-5);
}

TEST(VertexGeometry, ByteBuffersHoldTheirSize) {
    Microsoft::WRL::ComPtr<ID3DXBuffer> buffer;
    ASSERT_EQ(S_OK, CreateByteBuffer(64, buffer.GetAddressOf()));
    EXPECT_EQ(64u, buffer->GetBufferSize());
    ASSERT_NE(nullptr, buffer->GetBufferPointer());
    std::memset(buffer->GetBufferPointer(), 0xAB, 64);
    // Frees the first buffer before the pointer is filled again. A size of 0 is valid and gives an
    // empty buffer, not an error.
    ASSERT_EQ(S_OK, CreateByteBuffer(0, buffer.ReleaseAndGetAddressOf()));
    EXPECT_EQ(0u, buffer->GetBufferSize());
}

}  // namespace
