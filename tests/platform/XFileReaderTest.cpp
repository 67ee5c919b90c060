/*
 * Checks how DirectX .x mesh images, as text, binary or compressed, become vertices, 16-bit
 * indices, materials and subsets, and how such a mesh becomes Direct3D buffers. Fixtures supply
 * the images, ReadGuarded hands them to the reader, and TrianglesOf reduces a mesh to sorted
 * triangles, so that two readings compare equal whatever the order of their vertices and faces.
 * GoodImages feeds both the acceptance test and the truncation test, so a new entry there must
 * satisfy both. Compressed packs a plain image into blocks that the reader has to undo.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <d3dx9.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <zlib.h>

#include "platform/MeshEntry.h"
#include "platform/XFileReader.h"
#include "tests/platform/XFileFixtures.h"
#include "tests/support/GuardedBytes.h"
#include "tests/support/TestDevice.h"

using Microsoft::WRL::ComPtr;
using xfixture::Bytes;
using xfixture::Text;

namespace {

// The guarded copy is destroyed on return, while callers go on using the result. The mesh
// therefore has to own its vertices and indices and must not point into the input.
XFileResult ReadGuarded(const std::vector<uint8_t>& bytes) {
    const gwtest::GuardedBytes copy(bytes);
    return ReadXFileMesh(copy.data(), copy.size());
}

// A triangle as its corners' positions and texture coordinates, rotated so that the smallest
// corner comes first (the same triangle with the same winding compares equal).
using Corner = std::array<float, 5>;
using Triangle = std::array<Corner, 3>;

// Arrays compare element by element, so the smallest corner is the one with the lowest x, then y,
// z, u and v. Rotation keeps the cyclic order: (B, C, A) becomes (A, B, C), while the mirrored (A,
// C, B) stays as it is and still compares as different. Sorting the corners instead would hide a
// reversed winding.
Triangle Canonical(Triangle t) {
    const size_t first = static_cast<size_t>(std::min_element(t.begin(), t.end()) - t.begin());
    std::rotate(t.begin(), t.begin() + first, t.end());
    return t;
}

// Resolves the indices into corner values, so two meshes that number or duplicate their vertices
// differently can still match. Normals are left out of the comparison. The indices array must hold
// three entries for each face, and each entry must lie within the vertices, since nothing is
// checked here.
std::vector<Triangle> TrianglesOf(const XMeshVertex* vertices, const uint16_t* indices, size_t faces) {
    std::vector<Triangle> triangles;
    for (size_t f = 0; f < faces; ++f) {
        Triangle t;
        for (int c = 0; c < 3; ++c) {
            const XMeshVertex& v = vertices[indices[f * 3 + c]];
            t[c] = {v.x, v.y, v.z, v.u, v.v};
        }
        triangles.push_back(Canonical(t));
    }
    // Face order depends on the reader, for example when it groups faces by material, so the list
    // is sorted before it is compared. Repeated triangles stay in the list and count in the
    // comparison.
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

std::vector<Triangle> TrianglesOf(const XMeshData& mesh) {
    return TrianglesOf(mesh.vertices.data(), mesh.indices.data(), mesh.FaceCount());
}

// The utility library's reading of the same image, cloned to the program's vertex layout.
bool LibraryTriangles(IDirect3DDevice9* device, const std::string& image, std::vector<Triangle>& out) {
    // The mesh is loaded in whatever vertex format the library chooses, then cloned to kMeshFvf,
    // because the locked memory is read as XMeshVertex. The format and that struct must keep the
    // same layout. On a failed load or clone the function returns false and leaves out unchanged.
    ComPtr<ID3DXMesh> loaded, cloned;
    if (FAILED(D3DXLoadMeshFromXInMemory(image.data(), static_cast<DWORD>(image.size()), D3DXMESH_SYSTEMMEM, device,
                                         nullptr, nullptr, nullptr, nullptr, loaded.GetAddressOf())))
        return false;
    if (FAILED(loaded->CloneMeshFVF(D3DXMESH_SYSTEMMEM, kMeshFvf, device, cloned.GetAddressOf()))) return false;
    void* vertices = nullptr;
    void* indices = nullptr;
    cloned->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
    cloned->LockIndexBuffer(D3DLOCK_READONLY, &indices);
    // The cast to 16-bit indices holds because neither the load nor the clone asks for
    // D3DXMESH_32BIT. TrianglesOf copies the values out, so the result stays valid after the
    // buffers are unlocked.
    out = TrianglesOf(static_cast<const XMeshVertex*>(vertices), static_cast<const uint16_t*>(indices), cloned->GetNumFaces());
    cloned->UnlockIndexBuffer();
    cloned->UnlockVertexBuffer();
    return true;
}

// One image with the mesh it must yield. The counts are those after triangulation and vertex
// splitting, not those written in the file: the strip has two polygons but expects 4 faces. The
// normals flag is compared with fileHadNormals, so it tells whether the file brought normals. The
// vertices are expected to have unit normals either way.
struct GoodImage {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t vertices;
    size_t faces;
    float centre[3];
    float radius;
    bool normals;
};

std::vector<GoodImage> GoodImages() {
    const std::string cube = std::string("Mesh cube {\n") + xfixture::CubeBody() + "}\n";
    // The radius expected of the cube: its corners lie one unit from the centre along each axis,
    // at a distance of sqrt(1 + 1 + 1).
    const float root3 = std::sqrt(3.0f);
    // The cube with one normal per side: every corner becomes three vertices.
    const std::string flatCube = std::string("Mesh cube {\n") + xfixture::CubeBody() +
                                 " MeshNormals { 6; 0;0;-1;, 0;0;1;, 0;-1;0;, 0;1;0;, 1;0;0;, -1;0;0;;\n"
                                 "  12; 3;0,0,0;, 3;0,0,0;, 3;1,1,1;, 3;1,1,1;, 3;2,2,2;, 3;2,2,2;,\n"
                                 "  3;3,3,3;, 3;3,3,3;, 3;4,4,4;, 3;4,4,4;, 3;5,5,5;, 3;5,5,5;; }\n}\n";
    // A frame moving the cube 5 along x inside a frame scaling it by 2.
    const std::string framed = "Frame Outer { FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }\n"
                               " Frame Inner { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; }\n"
                               "  Mesh cube {\n" + std::string(xfixture::CubeBody()) + "  }\n }\n}\n";
    // Both comment styles appear, '#' and '//', on lines of their own and also after an opening
    // brace, where a comment has to end at the line break without swallowing the vertex count that
    // follows.
    const std::string commented = "# a comment\n// another one\nMesh cube { // after a token\n" +
                                  std::string(xfixture::CubeBody()) + "}\n";
    const std::string quads = std::string("Mesh strip {\n") + xfixture::QuadStripBody() + "}\n";
    // The frames case fixes the order of the transforms: the inner one moves the centre to x = 5,
    // then the outer one doubles it to 10. Applied the other way round, the centre would be at 5.
    // The radius doubles too. The strip covers 2 by 1 units, so its centre is (1, 0.5) and its
    // radius is sqrt(1 + 0.25) = sqrt(1.25).
    std::vector<GoodImage> images = {
        {"text cube with templates", Bytes(Text(cube, true)), 8, 12, {0, 0, 0}, root3, false},
        {"text cube without templates", Bytes(Text(cube, false)), 8, 12, {0, 0, 0}, root3, false},
        {"comments", Bytes(Text(commented, false)), 8, 12, {0, 0, 0}, root3, false},
        {"one normal per side", Bytes(Text(flatCube, true)), 24, 12, {0, 0, 0}, root3, true},
        {"frames", Bytes(Text(framed, true)), 8, 12, {10, 0, 0}, 2 * root3, false},
        {"quads with texture coordinates and materials", Bytes(Text(quads, true)), 6, 4, {1, 0.5f, 0}, std::sqrt(1.25f), false},
        {"binary cube", xfixture::BinaryCube(false, false), 8, 12, {0, 0, 0}, root3, false},
        {"binary cube with templates", xfixture::BinaryCube(false, true), 8, 12, {0, 0, 0}, root3, false},
        {"binary cube of doubles", xfixture::BinaryCube(true, false), 8, 12, {0, 0, 0}, root3, false},
    };
    return images;
}

}  // namespace

TEST(XFileReader, ReadsEveryEncodingAndStructure) {
    for (const GoodImage& image : GoodImages()) {
        SCOPED_TRACE(image.name);
        const XFileResult result = ReadGuarded(image.bytes);
        ASSERT_TRUE(result.ok()) << XFileErrorName(result.error) << ": " << result.message;
        EXPECT_EQ(image.vertices, result.mesh.vertices.size());
        EXPECT_EQ(image.faces, result.mesh.FaceCount());
        EXPECT_EQ(image.normals, result.mesh.fileHadNormals);
        float centre[3], radius;
        // The sphere routine walks raw memory by a byte stride and takes the position from the
        // start of each vertex, so the stride passed must be the size of the vertex type in use.
        BoundingSphereOf(result.mesh.vertices.data(), result.mesh.vertices.size(), sizeof(XMeshVertex), centre, &radius);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(image.centre[k], centre[k], 1e-5f);
        EXPECT_NEAR(image.radius, radius, 1e-5f);
        // This holds for images without normals as well, so the reader has to compute and
        // normalise them itself. A vertex left with a zero normal would fail here.
        for (const XMeshVertex& v : result.mesh.vertices)
            EXPECT_NEAR(1.0f, std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1e-5f) << "unit normals";
        for (uint16_t index : result.mesh.indices) EXPECT_LT(index, result.mesh.vertices.size());
    }
}

// Uses the text reading as the reference for the binary one, once with floats and once with
// doubles. The corners are compared without tolerance, so a stored double must narrow to exactly
// the float that the text parser produces.
TEST(XFileReader, BinaryAndTextGiveTheSameTriangles) {
    const std::string cube = std::string("Mesh cube {\n") + xfixture::CubeBody() + "}\n";
    const std::string image = Text(cube, false);
    const XFileResult text = ReadXFileMesh(image.data(), image.size());
    ASSERT_TRUE(text.ok());
    for (bool doubles : {false, true}) {
        const XFileResult binary = ReadGuarded(xfixture::BinaryCube(doubles, true));
        ASSERT_TRUE(binary.ok()) << binary.message;
        EXPECT_EQ(TrianglesOf(text.mesh), TrianglesOf(binary.mesh)) << "doubles " << doubles;
    }
}

// The strip is two quads that share the edge between vertices 1 and 4, with one material each.
// Four things are followed through the reader: the material list, the split into triangles, the
// reordering of faces by material and the values of the vertices that the reordered indices reach.
TEST(XFileReader, PolygonsBecomeFansAndFacesAreGroupedByMaterial) {
    const std::string quads = std::string("Mesh strip {\n") + xfixture::QuadStripBody() + "}\n";
    const XFileResult result = ReadGuarded(Bytes(Text(quads, false)));
    ASSERT_TRUE(result.ok()) << result.message;
    const XMeshData& mesh = result.mesh;
    ASSERT_EQ(2u, mesh.materials.size());
    EXPECT_EQ(0.0f, mesh.materials[0].diffuse[0]);
    EXPECT_EQ(1.0f, mesh.materials[0].diffuse[1]) << "material 0 is the green one";
    EXPECT_EQ("red.png", mesh.materials[1].textureFile);
    // The second quad uses material 0, so its fan comes first.
    ASSERT_EQ(2u, mesh.subsets.size());
    // Subsets count in triangles, not in the file's polygons. Each quad gives two, so material 0
    // owns faces 0 and 1 and material 1 owns faces 2 and 3. Together they cover the index list
    // without a gap or overlap.
    EXPECT_EQ(0u, mesh.subsets[0].material);
    EXPECT_EQ(0u, mesh.subsets[0].firstFace);
    EXPECT_EQ(2u, mesh.subsets[0].faceCount);
    EXPECT_EQ(1u, mesh.subsets[1].material);
    EXPECT_EQ(2u, mesh.subsets[1].firstFace);
    EXPECT_EQ(2u, mesh.subsets[1].faceCount);
    for (size_t f = 0; f < mesh.FaceCount(); ++f) {
        // Faces 0 and 1 come from the quad between x = 1 and x = 2, the other two from the quad
        // between x = 0 and x = 1. The shared edge at x = 1 belongs to both, hence the inclusive
        // comparisons.
        const bool right = f < 2;
        for (int c = 0; c < 3; ++c) {
            const XMeshVertex& v = mesh.vertices[mesh.indices[f * 3 + c]];
            EXPECT_TRUE(right ? v.x >= 1.0f : v.x <= 1.0f) << "face " << f;
            EXPECT_FLOAT_EQ(v.x / 2, v.u);
            EXPECT_FLOAT_EQ(v.y, v.v);
            // The strip lies in a plane of constant z, so the normal can only point along z. Its
            // sign is left open here.
            EXPECT_NEAR(1.0f, std::fabs(v.nz), 1e-6f) << "a computed normal of a flat face";
        }
    }
    // Fans keep the polygon's winding: (0, 3, 4) then (0, 4, 1) for the first quad.
    const XMeshVertex& a = mesh.vertices[mesh.indices[6]];
    // Entries 6 to 8 are the corners of face 2, the first triangle of the second subset. They
    // should be file vertices 0, 3 and 4, at (0, 0), (0, 1) and (1, 1).
    const XMeshVertex& b = mesh.vertices[mesh.indices[7]];
    const XMeshVertex& c = mesh.vertices[mesh.indices[8]];
    // The outer parentheses keep the preprocessor from splitting the braced lists at their commas
    // into extra macro arguments.
    EXPECT_EQ((std::array<float, 6>{0, 0, 0, 1, 1, 1}), (std::array<float, 6>{a.x, a.y, b.x, b.y, c.x, c.y}));
}

// Compares the reader with D3DX itself instead of with expected numbers written by hand.
// Positions, texture coordinates and winding must match exactly. The grouping of faces and the
// numbering of vertices may differ, since TrianglesOf removes both.
TEST(XFileReader, AgreesWithTheUtilityLibrary) {
    gwtest::TestDevice device;
    ASSERT_TRUE(device.ok());
    const std::vector<std::pair<const char*, std::string>> images = {
        {"cube", Text(std::string("Mesh cube {\n") + xfixture::CubeBody() + "}\n", true)},
        {"quads", Text(std::string("Mesh strip {\n") + xfixture::QuadStripBody() + "}\n", true)},
    };
    for (const auto& [name, image] : images) {
        SCOPED_TRACE(name);
        std::vector<Triangle> expected;
        ASSERT_TRUE(LibraryTriangles(device.device(), image, expected));
        const XFileResult ours = ReadXFileMesh(image.data(), image.size());
        ASSERT_TRUE(ours.ok()) << ours.message;
        EXPECT_EQ(expected, TrianglesOf(ours.mesh));
    }
}

TEST(XFileReader, BadImagesFailWithTheirReason) {
    const std::string cube = std::string("Mesh cube {\n") + xfixture::CubeBody() + "}\n";
    // Replaces the first match only. The searched text must occur in the cube image: otherwise
    // find returns npos and replace throws std::out_of_range, which ends the test instead of
    // letting an undamaged image through.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = Text(cube, false);
        text.replace(text.find(from), from.size(), to);
        return Bytes(text);
    };
    std::string deep = "xof 0303txt 0032\n";
    for (int i = 0; i < 5000; ++i) deep += "Frame {";
    // 65600 vertices are 64 more than a 16-bit index can address. The 21866 faces use indices up
    // to 65597, all within the declared vertices, so the image is consistent in itself and the
    // size is what has to be refused.
    std::string huge = "xof 0303txt 0032\nMesh {\n 65600;\n";
    for (int i = 0; i < 65600; ++i) huge += std::to_string(i) + ";0;0;,";
    huge += ";\n 21866;\n";
    for (int i = 0; i < 21866; ++i) huge += "3;" + std::to_string(i * 3) + "," + std::to_string(i * 3 + 1) + "," + std::to_string(i * 3 + 2) + ";,";
    huge += ";\n}\n";
    xfixture::BinaryWriter longList;
    longList.Name("Mesh").Open().Token(6);
    // Appended as the raw length of the list opened by the token before it, with no elements after
    // it. At four bytes an element, 0x40000000 elements come to 2^32 bytes, which wraps to 0 in
    // 32-bit arithmetic, so a length check done in 32 bits would let it pass.
    const uint32_t tooMany = 0x40000000;
    std::vector<uint8_t> listBytes = longList.Bytes();
    listBytes.insert(listBytes.end(), reinterpret_cast<const uint8_t*>(&tooMany), reinterpret_cast<const uint8_t*>(&tooMany) + 4);

    // Each case breaks one rule and names the error expected for it. With 8 vertices, index 8 is
    // the first invalid one. The count 4000000000 fits an unsigned 32-bit integer, so it has to be
    // measured against the bytes left in the image. Normals for 1 face, texture coordinates for 1
    // vertex and material 3 of a list of 1 all contradict the cube they are attached to. Byte 16
    // of the binary image is the first one after the header, where a token is expected.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        XFileError error;
    } cases[] = {
        {"empty", {}, XFileError::NotAnXFile},
        {"another format", Bytes("PK\3\4 not an x file at all"), XFileError::NotAnXFile},
        {"unknown encoding", Bytes("xof 0303abc 0032 Mesh {}"), XFileError::NotAnXFile},
        {"compressed", Bytes("xof 0303tzip0032 compressed bytes"), XFileError::Compressed},
        {"no mesh", Bytes("xof 0303txt 0032\nHeader { 1; 0; 1; }\n"), XFileError::NoGeometry},
        {"index past the vertices", replaced("3;0,7,3;", "3;0,8,3;"), XFileError::Malformed},
        {"face with two corners", replaced("3;0,7,3;", "2;0,7;"), XFileError::Malformed},
        {"vertex count beyond the image", replaced(" 8;", " 4000000000;"), XFileError::Truncated},
        {"fewer faces than counted", replaced(" 12;", " 13;"), XFileError::Malformed},
        {"letters where numbers belong", replaced("1.0;1.0;1.0;", "one;1.0;1.0;"), XFileError::Malformed},
        {"stray byte", replaced("Mesh cube", "Mesh \x01 cube"), XFileError::Malformed},
        {"normals for other faces", Bytes(Text("Mesh { " + std::string(xfixture::CubeBody()) +
                                               " MeshNormals { 1; 0;0;1;; 1; 3;0,0,0;; } }", false)),
         XFileError::Malformed},
        {"texture coordinates for other vertices", Bytes(Text("Mesh { " + std::string(xfixture::CubeBody()) +
                                                              " MeshTextureCoords { 1; 0;0;; } }", false)),
         XFileError::Malformed},
        {"material index past the list", Bytes(Text("Mesh { " + std::string(xfixture::CubeBody()) +
                                                    " MeshMaterialList { 1; 1; 3;; } }", false)),
         XFileError::Malformed},
        {"frames nested without end", Bytes(deep), XFileError::Malformed},
        {"more vertices than 16-bit indices reach", Bytes(huge), XFileError::TooLarge},
        {"binary list longer than the image", listBytes, XFileError::Truncated},
        {"unknown binary token", [] { auto b = xfixture::BinaryCube(false, false); b[16] = 99; return b; }(), XFileError::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XFileResult result = ReadGuarded(c.bytes);
        // The names are compared rather than the enum values, so that a failure prints both
        // reasons in words.
        EXPECT_EQ(XFileErrorName(c.error), std::string(XFileErrorName(result.error))) << result.message;
        EXPECT_TRUE(result.mesh.vertices.empty() && result.mesh.indices.empty()) << "no geometry with an error";
    }
}

// Every shorter copy of a good image ends inside something: each fails cleanly and none reads
// past its end.
TEST(XFileReader, EveryTruncationFailsWithoutReadingPastTheEnd) {
    for (const GoodImage& image : GoodImages()) {
        SCOPED_TRACE(image.name);
        size_t accepted = 0;
        for (size_t length = 0; length < image.bytes.size(); ++length) {
            // Each prefix gets a vector and a guarded copy of its own, so the end of the copy is
            // exactly the point of the cut. Reading a prefix of the full buffer would let an
            // overrun land on valid bytes unnoticed.
            const XFileResult result = ReadGuarded(std::vector<uint8_t>(image.bytes.begin(), image.bytes.begin() + length));
            if (result.ok()) ++accepted;
        }
        // Only a text image cut after its last closing brace (trailing blank) may still be whole.
        EXPECT_LE(accepted, 1u);
    }
}

TEST(MeshEntry, BuildsBuffersOfTheRequestedStride) {
    gwtest::TestDevice device;
    ASSERT_TRUE(device.ok());
    const std::string quads = Text(std::string("Mesh strip {\n") + xfixture::QuadStripBody() + "}\n", false);
    const XFileResult read = ReadXFileMesh(quads.data(), quads.size());
    ASSERT_TRUE(read.ok());
    // A full vertex takes 32 bytes: position, normal and texture coordinates. Stride 24 drops the
    // texture coordinates, 32 keeps the vertex whole, and 40 leaves 8 bytes behind each vertex,
    // which must be zero.
    for (UINT stride : {24u, 32u, 40u}) {
        SCOPED_TRACE(stride);
        const MeshEntry entry = BuildMeshFromMemory(device.device(), quads.data(), quads.size(), stride);
        ASSERT_FALSE(entry.Empty());
        EXPECT_EQ(6u, entry.vertexCount);
        EXPECT_EQ(4u, entry.faceCount);
        EXPECT_NEAR(std::sqrt(1.25f), entry.radius, 1e-5f);
        EXPECT_NEAR(1.0f, entry.centre.x, 1e-5f);
        EXPECT_NEAR(0.5f, entry.centre.y, 1e-5f);
        D3DVERTEXBUFFER_DESC vertexDesc;
        entry.vertices->GetDesc(&vertexDesc);
        EXPECT_EQ(6u * stride, vertexDesc.Size);
        EXPECT_EQ(D3DPOOL_MANAGED, vertexDesc.Pool);
        void* data = nullptr;
        ASSERT_EQ(D3D_OK, entry.vertices->Lock(0, 0, &data, D3DLOCK_READONLY));
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < 6; ++i) {
            const size_t common = std::min<size_t>(stride, 32);
            EXPECT_EQ(0, std::memcmp(bytes + i * stride, &read.mesh.vertices[i], common)) << "vertex " << i;
            for (size_t b = common; b < stride; ++b) EXPECT_EQ(0, bytes[i * stride + b]);
        }
        entry.vertices->Unlock();
        ASSERT_EQ(D3D_OK, entry.indices->Lock(0, 0, &data, D3DLOCK_READONLY));
        // Four faces of three 16-bit indices each, so 24 bytes. They do not depend on the vertex
        // stride.
        EXPECT_EQ(0, std::memcmp(data, read.mesh.indices.data(), 4 * 6));
        entry.indices->Unlock();
    }
    // A damaged image and a path that cannot be opened both have to come back as an empty entry,
    // so callers test Empty() before they touch the buffers.
    const std::string broken = quads.substr(0, quads.size() / 2);
    EXPECT_TRUE(BuildMeshFromMemory(device.device(), broken.data(), broken.size(), 32).Empty());
    EXPECT_TRUE(BuildMeshFromFile(device.device(), L"C:\\no\\such\\mesh.x", 32).Empty());
}

namespace {

// The unit normal of a triangle as the reader orients it: (b − a) × (c − a).
std::array<double, 3> FaceNormal(const XMeshVertex& a, const XMeshVertex& b, const XMeshVertex& c) {
    const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    std::array<double, 3> n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    // A triangle without area has length 0 here, and the division would turn its normal into NaN,
    // so callers pass triangles with area. For (0,0,0), (0,1,0), (10,0,0) the product is (0,0,-10)
    // and the result (0,0,-1).
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& v : n) v /= l;
    return n;
}

// The DWORD holding a float's bits, as DeclData stores its data.
uint32_t Bits(float value) {
    // Copying the bytes is the defined way to see a float's representation, where a pointer cast
    // would break the aliasing rules. For 1.0f the result is 0x3F800000, written to the file as
    // 1065353216.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

}  // namespace

TEST(XFileReader, NormalsComeFromTheFacesWhateverTheFileSays) {
    // One normal per side, all six pointing up: the corners still split per side (24 vertices),
    // but every vertex gets its side's own normal.
    const std::string cube = std::string("Mesh cube {\n") + xfixture::CubeBody() +
                             " MeshNormals { 6; 0;1;0;, 0;1;0;, 0;1;0;, 0;1;0;, 0;1;0;, 0;1;0;;\n"
                             "  12; 3;0,0,0;, 3;0,0,0;, 3;1,1,1;, 3;1,1,1;, 3;2,2,2;, 3;2,2,2;,\n"
                             "  3;3,3,3;, 3;3,3,3;, 3;4,4,4;, 3;4,4,4;, 3;5,5,5;, 3;5,5,5;; }\n}\n";
    const XFileResult result = ReadGuarded(Bytes(Text(cube, false)));
    ASSERT_TRUE(result.ok()) << result.message;
    const XMeshData& mesh = result.mesh;
    // The six normals in the file are equal, yet 6 sides with 4 corners each still give 24
    // vertices. Vertices are thus split by the number of their normal, not by its value. Merging
    // equal normals would leave the 8 corners shared between sides and blend their normals.
    EXPECT_EQ(24u, mesh.vertices.size());
    for (size_t f = 0; f < mesh.FaceCount(); ++f) {
        const XMeshVertex* corner[3] = {&mesh.vertices[mesh.indices[f * 3]], &mesh.vertices[mesh.indices[f * 3 + 1]],
                                        &mesh.vertices[mesh.indices[f * 3 + 2]]};
        // The triangles that share a split vertex lie in one side of the cube, so averaging over
        // them gives back that side's normal and each corner can be compared with its own face.
        const auto n = FaceNormal(*corner[0], *corner[1], *corner[2]);
        for (const XMeshVertex* v : corner) {
            EXPECT_NEAR(n[0], v->nx, 1e-5) << "face " << f;
            EXPECT_NEAR(n[1], v->ny, 1e-5) << "face " << f;
            EXPECT_NEAR(n[2], v->nz, 1e-5) << "face " << f;
        }
    }
}

TEST(XFileReader, ASharedVertexWeighsItsFacesByTheirAnglesAtIt) {
    // Vertex 0 is shared by a right-angled triangle of area 5 in the z = 0 plane and a thin one
    // of area 5 (about 5.7 degrees at the vertex) in the x = 0 plane.
    const std::string body = "Mesh corner {\n 5;\n 0;0;0;, 0;1;0;, 10;0;0;, 0;10;1;, 0;10;0;;\n"
                             " 2;\n 3;0,1,2;, 3;0,3,4;;\n}\n";
    const XFileResult result = ReadGuarded(Bytes(Text(body, false)));
    ASSERT_TRUE(result.ok()) << result.message;
    const XMeshData& mesh = result.mesh;
    // The image has no normals, so vertex 0 stays one vertex although two faces meet in it. The
    // lines below address vertices by their number in the file, which relies on the reader keeping
    // that order.
    ASSERT_EQ(5u, mesh.vertices.size());
    const auto& v = mesh.vertices;
    const auto n1 = FaceNormal(v[0], v[1], v[2]), n2 = FaceNormal(v[0], v[3], v[4]);
    // The faces have normals (0,0,-1) and (-1,0,0) and angles of about 1.5708 and 0.0997 radians
    // at the vertex. Their weighted sum normalises to about (-0.063, 0, -0.998). Weighting by the
    // equal areas would give about (-0.707, 0, -0.707), so the two rules cannot be confused.
    const double angle1 = 3.14159265358979 / 2, angle2 = std::atan2(1.0, 10.0);
    std::array<double, 3> expected;
    for (int k = 0; k < 3; ++k) expected[k] = angle1 * n1[k] + angle2 * n2[k];
    const double l = std::sqrt(expected[0] * expected[0] + expected[1] * expected[1] + expected[2] * expected[2]);
    EXPECT_NEAR(expected[0] / l, v[0].nx, 1e-5);
    EXPECT_NEAR(expected[1] / l, v[0].ny, 1e-5);
    EXPECT_NEAR(expected[2] / l, v[0].nz, 1e-5);
}

TEST(XFileReader, TextureCoordinatesStoredAsDeclarationDataAreRead) {
    // The quad strip without its MeshTextureCoords, with a declaration instead: a normal (three
    // floats, usage 3), then texture set 0 (two floats, usage 5), both per vertex.
    const float positions[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    std::string data;
    for (const auto& p : positions) {
        // Writes five numbers for each vertex, three for the normal and two for the texture
        // coordinates. Six vertices make the 30 values that the DeclData block announces. Each
        // float goes in as the decimal value of its bits.
        for (float f : {0.0f, 0.0f, -1.0f, p[0] / 2, p[1]}) data += std::to_string(Bits(f)) + ",";
    }
    // The last separator becomes the terminator of the list.
    data.back() = ';';
    const std::string body = "Mesh strip {\n 6;\n 0.0;0.0;0.0;, 1.0;0.0;0.0;, 2.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;1.0;0.0;, "
                             "2.0;1.0;0.0;;\n 2;\n 4;0,3,4,1;, 4;1,4,5,2;;\n"
                             " DeclData { 2; 2;0;3;0;, 1;0;5;0;; 30; " + data + "; }\n}\n";
    const XFileResult result = ReadGuarded(Bytes(Text(body, false)));
    ASSERT_TRUE(result.ok()) << result.message;
    ASSERT_EQ(6u, result.mesh.vertices.size());
    for (const XMeshVertex& v : result.mesh.vertices) {
        EXPECT_FLOAT_EQ(v.x / 2, v.u);
        EXPECT_FLOAT_EQ(v.y, v.v);
    }
    // Data that do not fit the vertices are refused.
    const std::string wrong = "Mesh strip {\n 6;\n 0.0;0.0;0.0;, 1.0;0.0;0.0;, 2.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;1.0;0.0;, "
                              "2.0;1.0;0.0;;\n 2;\n 4;0,3,4,1;, 4;1,4,5,2;;\n DeclData { 1; 1;0;5;0;; 2; 0,0;; }\n}\n";
    // One element of two floats for 6 vertices needs 12 values, but the block declares and holds
    // 2.
    EXPECT_EQ(XFileError::Malformed, ReadGuarded(Bytes(Text(wrong, false))).error);
}

namespace {

// A compressed image of an uncompressed one: its header with the compressed encoding, the
// whole image's size, then blocks of at most blockSize bytes, each deflated with the bytes
// before it as history and opened by "CK".
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& plain, size_t blockSize) {
    // The first 16 bytes are the file header and stay uncompressed. Its encoding field starts at
    // byte 8, and the version before it and the float size after it are kept from the plain image.
    std::vector<uint8_t> out(plain.begin(), plain.begin() + 16);
    std::memcpy(out.data() + 8, std::memcmp(plain.data() + 8, "txt ", 4) == 0 ? "tzip" : "bzip", 4);
    // The stored size counts the 16 header bytes as well, since it is taken from the whole plain
    // image.
    const uint32_t total = static_cast<uint32_t>(plain.size());
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&total), reinterpret_cast<const uint8_t*>(&total) + 4);
    for (size_t at = 16; at < plain.size(); at += blockSize) {
        const size_t length = std::min(blockSize, plain.size() - at);
        // Each block is a deflate stream of its own. The zeroed struct makes zlib use its default
        // allocators, and the negative window size asks for raw deflate without a zlib header or
        // checksum.
        z_stream z{};
        EXPECT_EQ(Z_OK, deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
        // The header is not part of the history, and deflate can look back 32768 bytes at most.
        // With blocks of 97 bytes the first has no history, the second has 97 bytes and the third
        // 194.
        const size_t history = std::min<size_t>(at - 16, 32768);
        if (history > 0) deflateSetDictionary(&z, plain.data() + at - history, static_cast<uInt>(history));
        // The bound is asked for after the stream is set up and enlarged by the two signature
        // bytes, so a single deflate call with Z_FINISH has room to complete.
        std::vector<uint8_t> packed(deflateBound(&z, static_cast<uLong>(length)) + 2);
        packed[0] = 'C';
        packed[1] = 'K';
        z.next_in = const_cast<Bytef*>(plain.data() + at);
        z.avail_in = static_cast<uInt>(length);
        z.next_out = packed.data() + 2;
        z.avail_out = static_cast<uInt>(packed.size() - 2);
        EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
        packed.resize(packed.size() - z.avail_out);
        deflateEnd(&z);
        // Two 16-bit sizes precede each block: the length once unpacked, then the packed length
        // including "CK". Both must stay below 65536, which limits the block size a caller may
        // choose. The largest one used is 32768.
        const uint16_t sizes[2] = {static_cast<uint16_t>(length), static_cast<uint16_t>(packed.size())};
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(sizes), reinterpret_cast<const uint8_t*>(sizes) + 4);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

}  // namespace

TEST(XFileReader, CompressedImagesReadAsTheirPlainForms) {
    const std::string cube = std::string("Mesh cube {\n") + xfixture::CubeBody() + "}\n";
    const std::vector<uint8_t> text = Bytes(Text(cube, true));
    const std::vector<uint8_t> binary = xfixture::BinaryCube(false, true);
    // The small block sizes force matches to reach into earlier blocks, so a reader that unpacks
    // each block without the preceding output fails on them.
    const struct {
        const char* name;
        std::vector<uint8_t> plain;
        size_t blockSize;
    } cases[] = {{"text in one block", text, 32768},
                 {"text in blocks that refer back", text, 97},
                 {"binary in blocks that refer back", binary, 61}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XFileResult plain = ReadGuarded(c.plain);
        ASSERT_TRUE(plain.ok()) << plain.message;
        const std::vector<uint8_t> packed = Compressed(c.plain, c.blockSize);
        const XFileResult read = ReadGuarded(packed);
        ASSERT_TRUE(read.ok()) << XFileErrorName(read.error) << ": " << read.message;
        EXPECT_EQ(TrianglesOf(plain.mesh), TrianglesOf(read.mesh));

        // Damaged: a block without its signature, a block cut short, an image ending early.
        std::vector<uint8_t> unsigned_ = packed;
        // The first signature follows the 16 header bytes, the 4-byte total and the two 2-byte
        // sizes, which puts 'C' at byte 24 and the packed data at byte 26.
        unsigned_[24] = 'X';
        EXPECT_EQ(XFileError::Compressed, ReadGuarded(unsigned_).error);
        std::vector<uint8_t> flipped = packed;
        // Damages the first two bytes of the packed data. Corrupt data may be noticed while
        // unpacking or later while parsing, so the test asks for failure without fixing the error
        // code.
        flipped[26] ^= 0x55;
        flipped[27] ^= 0xAA;
        EXPECT_FALSE(ReadGuarded(flipped).ok());
        // Three missing bytes leave the last block shorter than its stored size.
        const std::vector<uint8_t> cut(packed.begin(), packed.end() - 3);
        EXPECT_EQ(XFileError::Compressed, ReadGuarded(cut).error);
    }
}
