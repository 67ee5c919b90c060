#include "effects/DistortionGrid.h"

#include "particles/ScreenQuad.h"
#include "particles/ScreenQuadMesh.h"

HRESULT DistortionGrid::Create(IDirect3DDevice9* device, UINT s, UINT t) {
    s_ = s;
    t_ = t;
    mesh_.reset();
    if (!device) return E_POINTER;
    auto mesh = std::make_shared<Mesh>();
    const HRESULT hr = mesh->CreateGridBuffers(device, s, t);
    if (FAILED(hr)) return hr;
    mesh_ = std::move(mesh);
    return S_OK;
}

bool DistortionGrid::Rebuild(const MediaQuad& region, UINT pictureWidth, UINT pictureHeight) {
    if (!mesh_ || !mesh_->HasVertices()) return false;
    // A picture without area maps every point to texture coordinate 0.
    const float width = pictureWidth ? static_cast<float>(pictureWidth) : 0.0f;
    const float height = pictureHeight ? static_cast<float>(pictureHeight) : 0.0f;
    ScreenQuad quad;
    for (size_t k = 0; k < MediaQuad::kCorners; ++k) {
        const D3DXVECTOR3& p = region.corners[k].Value();
        quad.corners[k] = {p.x, p.y, p.z, width > 0 ? p.x / width : 0.0f, height > 0 ? p.y / height : 0.0f};
    }
    return Fill(quad);
}

bool DistortionGrid::Fill(const ScreenQuad& quad) {
    if (!mesh_ || !mesh_->HasVertices()) return false;
    // The mesh already has the grid's size, so this only writes the vertices and needs no device.
    return SUCCEEDED(WriteDistortionGrid(nullptr, *mesh_, quad, s_, t_));
}
