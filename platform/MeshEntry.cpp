#include "platform/MeshEntry.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/D3dxLibrary.h"

using Microsoft::WRL::ComPtr;

namespace {

MeshEntry BuildFromLoaded(IDirect3DDevice9* device, ID3DXMesh* loaded, ID3DXBuffer* adjacency,
                          UINT vertexStride) {
    MeshEntry entry;
    const D3dxLibrary& library = D3dxLibrary::Process();
    if (vertexStride == 0) return entry;
    ComPtr<ID3DXMesh> mesh;
    if (FAILED(loaded->CloneMeshFVF(D3DXMESH_SYSTEMMEM, kMeshFvf, device, mesh.GetAddressOf())))
        return entry;
    // The buffers the program draws from hold 16-bit indices.
    if (mesh->GetOptions() & D3DXMESH_32BIT) return entry;
    if (FAILED(library.ComputeNormals(mesh.Get(), nullptr))) return entry;
    // The loader's adjacency describes the faces before cloning, which keeps face order.
    const DWORD faces = mesh->GetNumFaces();
    std::vector<DWORD> adjacencyCopy;
    if (adjacency && adjacency->GetBufferSize() >= faces * 3 * sizeof(DWORD)) {
        const auto* begin = static_cast<const DWORD*>(adjacency->GetBufferPointer());
        adjacencyCopy.assign(begin, begin + faces * 3);
    }
    mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                          adjacencyCopy.empty() ? nullptr : adjacencyCopy.data(), nullptr, nullptr,
                          nullptr);

    const UINT vertexCount = mesh->GetNumVertices();
    const UINT faceCount = mesh->GetNumFaces();
    if (vertexCount == 0 || faceCount == 0) return entry;
    if (static_cast<uint64_t>(vertexCount) * vertexStride > std::numeric_limits<UINT>::max() ||
        static_cast<uint64_t>(faceCount) * 6 > std::numeric_limits<UINT>::max())
        return entry;

    ComPtr<IDirect3DVertexBuffer9> vertexBuffer;
    ComPtr<IDirect3DIndexBuffer9> indexBuffer;
    if (FAILED(device->CreateVertexBuffer(vertexCount * vertexStride, D3DUSAGE_WRITEONLY, 0,
                                          D3DPOOL_MANAGED, vertexBuffer.GetAddressOf(), nullptr)) ||
        FAILED(device->CreateIndexBuffer(faceCount * 6, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_MANAGED, indexBuffer.GetAddressOf(), nullptr)))
        return entry;

    void* source = nullptr;
    void* target = nullptr;
    if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &source))) return entry;
    if (SUCCEEDED(indexBuffer->Lock(0, 0, &target, 0))) {
        std::memcpy(target, source, faceCount * 6);
        indexBuffer->Unlock();
    }
    mesh->UnlockIndexBuffer();

    if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &source))) return entry;
    D3DXVECTOR3 centre(0, 0, 0);
    float radius = 0;
    library.ComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(source), vertexCount,
                                  kMeshVertexSize, &centre, &radius);
    if (SUCCEEDED(vertexBuffer->Lock(0, 0, &target, 0))) {
        const UINT common = std::min(vertexStride, kMeshVertexSize);
        auto* to = static_cast<uint8_t*>(target);
        const auto* from = static_cast<const uint8_t*>(source);
        for (UINT i = 0; i < vertexCount; ++i) {
            std::memcpy(to + i * vertexStride, from + i * kMeshVertexSize, common);
            if (vertexStride > common) std::memset(to + i * vertexStride + common, 0, vertexStride - common);
        }
        vertexBuffer->Unlock();
    }
    mesh->UnlockVertexBuffer();

    entry.vertices = vertexBuffer;
    entry.indices = indexBuffer;
    entry.vertexCount = vertexCount;
    entry.faceCount = faceCount;
    entry.centre = centre;
    entry.radius = radius;
    return entry;
}

}  // namespace

MeshEntry BuildMeshFromMemory(IDirect3DDevice9* device, const void* data, size_t size,
                              UINT vertexStride) {
    if (!device || !data || size == 0 || size > std::numeric_limits<DWORD>::max()) return {};
    ComPtr<ID3DXMesh> mesh;
    ComPtr<ID3DXBuffer> adjacency;
    if (FAILED(D3dxLibrary::Process().LoadMeshFromXInMemory(
            data, static_cast<DWORD>(size), D3DXMESH_SYSTEMMEM, device, adjacency.GetAddressOf(),
            nullptr, nullptr, nullptr, mesh.GetAddressOf())) || !mesh)
        return {};
    return BuildFromLoaded(device, mesh.Get(), adjacency.Get(), vertexStride);
}

MeshEntry BuildMeshFromFile(IDirect3DDevice9* device, const std::wstring& path, UINT vertexStride) {
    if (!device || path.empty()) return {};
    ComPtr<ID3DXMesh> mesh;
    ComPtr<ID3DXBuffer> adjacency;
    if (FAILED(D3dxLibrary::Process().LoadMeshFromXW(path.c_str(), D3DXMESH_SYSTEMMEM, device,
                                                     adjacency.GetAddressOf(), nullptr, nullptr,
                                                     nullptr, mesh.GetAddressOf())) || !mesh)
        return {};
    return BuildFromLoaded(device, mesh.Get(), adjacency.Get(), vertexStride);
}
