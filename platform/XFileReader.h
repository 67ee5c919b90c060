#pragma once
// Reads the geometry of a DirectX .x file image (text or binary encoding, either of them
// compressed, 32- or 64-bit floats, with or without template declarations) into triangles of
// position, normal and one texture coordinate pair (from MeshTextureCoords or a DeclData
// element). Normals are computed from the faces. Every mesh of the file is taken, frames'
// transformation matrices applied, polygons split into fans, faces grouped by material. Nothing is read outside the image: a
// malformed or truncated file gives an error and no geometry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct XMeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(XMeshVertex) == 32, "the vertex layout of the program's meshes");

struct XMeshMaterial {
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float power = 0.0f;
    float specular[3] = {0.0f, 0.0f, 0.0f};
    float emissive[3] = {0.0f, 0.0f, 0.0f};
    std::string textureFile;
};

// A run of triangles sharing one material.
struct XMeshSubset {
    uint32_t material = 0;
    uint32_t firstFace = 0;
    uint32_t faceCount = 0;
};

struct XMeshData {
    std::vector<XMeshVertex> vertices;
    std::vector<uint16_t> indices;  // three per triangle
    std::vector<XMeshSubset> subsets;
    std::vector<XMeshMaterial> materials;
    bool fileHadNormals = false;

    size_t FaceCount() const { return indices.size() / 3; }
};

enum class XFileError {
    None,
    NotAnXFile,    // no "xof " header or an unknown encoding
    Compressed,    // a "tzip"/"bzip" image whose compressed blocks are damaged
    Truncated,     // the image ends inside a token, a list or an object
    Malformed,     // tokens out of place, counts that do not match, indices out of range
    TooLarge,      // more vertices than 16-bit indices can address
    NoGeometry,    // well formed, but no mesh with faces
};

struct XFileResult {
    XMeshData mesh;
    XFileError error = XFileError::None;
    std::string message;  // what went wrong, for tests and diagnostics

    bool ok() const { return error == XFileError::None; }
};

XFileResult ReadXFileMesh(const void* data, size_t size);

// The sphere around points the way the utility library computes it: centre = mean of the
// points, radius = largest distance from it. stride is the byte distance between points.
void BoundingSphereOf(const void* firstPoint, size_t count, size_t stride, float centre[3],
                      float* radius);

const char* XFileErrorName(XFileError error);
