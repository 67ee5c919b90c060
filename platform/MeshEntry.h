#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>
#include <wrl/client.h>

#include <cstddef>

#include <string>

// A mesh ready to draw: 16-bit indices and vertices of position, normal and one texture
// coordinate pair (FVF 0x112) in managed buffers, with the counts and the bounding sphere.
// An entry without buffers is empty and must not be drawn.
struct MeshEntry {
    Microsoft::WRL::ComPtr<IDirect3DVertexBuffer9> vertices;
    Microsoft::WRL::ComPtr<IDirect3DIndexBuffer9> indices;
    UINT vertexCount = 0;
    UINT faceCount = 0;
    float radius = 0.0f;
    D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};

    bool Empty() const { return !vertices || !indices || faceCount == 0; }
};

// The vertex format of every mesh the program draws, and its size in bytes.
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr UINT kMeshVertexSize = 32;

// Builds an entry from the image of an X file (read by platform/XFileReader: faces grouped by
// material, normals computed where the file has none) in write-only managed buffers
// (vertexStride bytes per vertex; strides other than 32 copy the common prefix and zero the
// rest), with the bounding sphere. Bad bytes give an empty entry.
MeshEntry BuildMeshFromMemory(IDirect3DDevice9* device, const void* data, size_t size,
                              UINT vertexStride);
// The same from an X file on disk.
MeshEntry BuildMeshFromFile(IDirect3DDevice9* device, const std::wstring& path, UINT vertexStride);
