#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <vector>

#include "particles/Frame.h"
#include "platform/MeshEntry.h"

// What the layer's model drawing needs of a three-dimensional object's geometry: an indexed mesh
// of position, normal and texture coordinates (32 bytes a vertex, kMeshFvf) with its texture,
// a two-sided flag, the frames it is drawn at (the draw list, not owned), and a frame of its
// own whose children are drawn by DrawModelBothSides. The buffers are shared with the resource
// manager's mesh entry they came from.
class DS_Model : public DS_Frame {
public:
    // Takes references to the entry's buffers and its counts; an empty entry leaves the model
    // without geometry (it then draws nothing).
    void SetMesh(const MeshEntry& entry);
    void SetTexture(IDirect3DTexture9* texture) { texture_ = texture; }

    // Texture on stage 0, index buffer, no vertex shader, the mesh format and stream 0.
    // False when the model has no geometry.
    bool Bind(IDirect3DDevice9* device) const;
    // One indexed draw of the whole mesh with the current world transform.
    HRESULT DrawOnce(IDirect3DDevice9* device) const;

    bool HasGeometry() const { return vertices_ && indices_ && primitiveCount_ > 0; }
    IDirect3DTexture9* Texture() const { return texture_.Get(); }
    UINT VertexCount() const { return vertexCount_; }
    UINT PrimitiveCount() const { return primitiveCount_; }
    float Radius() const { return radius_; }
    const D3DXVECTOR3& Centre() const { return centre_; }

    bool TwoSided() const { return twoSided_; }
    void SetTwoSided(bool twoSided) { twoSided_ = twoSided; }
    std::vector<DS_Frame*>& DrawList() { return drawList_; }
    const std::vector<DS_Frame*>& DrawList() const { return drawList_; }

private:
    Microsoft::WRL::ComPtr<IDirect3DVertexBuffer9> vertices_;
    Microsoft::WRL::ComPtr<IDirect3DIndexBuffer9> indices_;
    UINT vertexCount_ = 0;
    UINT primitiveCount_ = 0;
    float radius_ = 0.0f;
    D3DXVECTOR3 centre_{0.0f, 0.0f, 0.0f};
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture_;
    bool twoSided_ = false;
    std::vector<DS_Frame*> drawList_;
};
