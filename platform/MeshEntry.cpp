/*
 * Turns an X file, on disk or in memory, into vertex and index buffers ready to draw. The file
 * route reads the bytes and hands them to the memory route, which parses them and passes the mesh
 * on to be copied into buffers. Failures along the way come back as an empty entry, without a
 * reason, so callers test Empty() before drawing.
 */
#include "platform/MeshEntry.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/XFileReader.h"

using Microsoft::WRL::ComPtr;

namespace {

// Larger images are not meshes a scene object draws.
constexpr size_t kMaxFileBytes = 64u << 20;

MeshEntry BuildFromData(IDirect3DDevice9* device, const XMeshData& mesh, UINT vertexStride) {
    MeshEntry entry;
    const size_t vertexCount = mesh.vertices.size();
    const size_t faceCount = mesh.FaceCount();
    if (vertexCount == 0 || faceCount == 0) return entry;
    // Checked in 64 bits because Direct3D takes buffer sizes as UINT, and the casts below would
    // otherwise cut them short. A face takes 6 bytes: three 16-bit indices.
    if (static_cast<uint64_t>(vertexCount) * vertexStride > std::numeric_limits<UINT>::max() ||
        static_cast<uint64_t>(faceCount) * 6 > std::numeric_limits<UINT>::max())
        return entry;

    ComPtr<IDirect3DVertexBuffer9> vertexBuffer;
    ComPtr<IDirect3DIndexBuffer9> indexBuffer;
    if (FAILED(device->CreateVertexBuffer(static_cast<UINT>(vertexCount * vertexStride), D3DUSAGE_WRITEONLY, 0,
                                          D3DPOOL_MANAGED, vertexBuffer.GetAddressOf(), nullptr)) ||
        FAILED(device->CreateIndexBuffer(static_cast<UINT>(faceCount * 6), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_MANAGED, indexBuffer.GetAddressOf(), nullptr)))
        return entry;

    void* target = nullptr;
    if (FAILED(indexBuffer->Lock(0, 0, &target, 0))) return entry;
    std::memcpy(target, mesh.indices.data(), faceCount * 6);
    indexBuffer->Unlock();

    if (FAILED(vertexBuffer->Lock(0, 0, &target, 0))) return entry;
    const UINT common = std::min<UINT>(vertexStride, kMeshVertexSize);
    auto* to = static_cast<uint8_t*>(target);
    for (size_t i = 0; i < vertexCount; ++i) {
        // A stride of 24 copies the first 24 bytes of each vertex; a stride of 40 copies 32 and
        // zeroes the last 8.
        std::memcpy(to + i * vertexStride, &mesh.vertices[i], common);
        if (vertexStride > common) std::memset(to + i * vertexStride + common, 0, vertexStride - common);
    }
    vertexBuffer->Unlock();

    float centre[3];
    // Measured on the parsed vertices, hence their own size as the stride: the buffer is
    // write-only and may be laid out differently.
    BoundingSphereOf(mesh.vertices.data(), vertexCount, sizeof(XMeshVertex), centre, &entry.radius);
    entry.centre = D3DXVECTOR3(centre[0], centre[1], centre[2]);
    // The buffers are attached only once both are filled, so an early return above never hands out
    // a half-built mesh.
    entry.vertices = vertexBuffer;
    entry.indices = indexBuffer;
    entry.vertexCount = static_cast<UINT>(vertexCount);
    entry.faceCount = static_cast<UINT>(faceCount);
    return entry;
}

}  // namespace

MeshEntry BuildMeshFromMemory(IDirect3DDevice9* device, const void* data, size_t size,
                              UINT vertexStride) {
    if (!device || !data || size == 0 || vertexStride == 0) return {};
    const XFileResult read = ReadXFileMesh(data, size);
    if (!read.ok()) return {};
    return BuildFromData(device, read.mesh, vertexStride);
}

MeshEntry BuildMeshFromFile(IDirect3DDevice9* device, const std::wstring& path, UINT vertexStride) {
    if (!device || path.empty()) return {};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    LARGE_INTEGER length{};
    std::vector<uint8_t> bytes;
    // The size limit also keeps the casts to size_t and DWORD below lossless.
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0 &&
        static_cast<uint64_t>(length.QuadPart) <= kMaxFileBytes) {
        bytes.resize(static_cast<size_t>(length.QuadPart));
        DWORD read = 0;
        // A short read counts as failure; clearing the bytes lets every outcome pass through the
        // one CloseHandle.
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
            bytes.clear();
    }
    CloseHandle(file);
    if (bytes.empty()) return {};
    return BuildMeshFromMemory(device, bytes.data(), bytes.size(), vertexStride);
}
