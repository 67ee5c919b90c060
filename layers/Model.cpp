/*
 * Holds references to a mesh's buffers and draws them through Direct3D 9 as one indexed triangle
 * list. Bind has to succeed before DrawOnce, which checks neither the device nor the geometry.
 */
#include "layers/Model.h"

void DS_Model::SetMesh(const MeshEntry& entry) {
    // The zero primitive count makes HasGeometry false, so Bind refuses; the texture stays as it
    // was.
    if (entry.Empty()) {
        vertices_.Reset();
        indices_.Reset();
        vertexCount_ = primitiveCount_ = 0;
        radius_ = 0.0f;
        centre_ = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return;
    }
    vertices_ = entry.vertices;
    indices_ = entry.indices;
    vertexCount_ = entry.vertexCount;
    primitiveCount_ = entry.faceCount;
    radius_ = entry.radius;
    centre_ = entry.centre;
}

bool DS_Model::Bind(IDirect3DDevice9* device) const {
    if (!device || !HasGeometry()) return false;
    device->SetTexture(0, texture_.Get());
    device->SetIndices(indices_.Get());
    device->SetVertexShader(nullptr);
    device->SetFVF(kMeshFvf);
    device->SetStreamSource(0, vertices_.Get(), 0, kMeshVertexSize);
    return true;
}

HRESULT DS_Model::DrawOnce(IDirect3DDevice9* device) const {
    return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount_, 0, primitiveCount_);
}
