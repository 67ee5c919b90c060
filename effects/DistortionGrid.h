#pragma once
#include <windows.h>
#include <d3d9.h>

#include <memory>

#include "params/MediaQuad.h"
#include "particles/ScreenQuad.h"
#include "particles/IndexedMesh.h"
#include "particles/Vertex.h"

// The indexed grid over an effect's region through which distortions draw the picture: s × t
// cells of x, y, z, u, v vertices, u and v being the picture coordinates of each point. Copies
// share the buffers (a render object's constructor clone draws what the original made); a new
// Create gives the copy buffers of its own.
class DistortionGrid {
public:
    using Mesh = DS_IndexedMesh<DX_V::PT>;

    // Stores the counts and (re)creates the buffers for them; fails for grids without cells or
    // too large for 16-bit indices, leaving no buffers.
    HRESULT Create(IDirect3DDevice9* device, UINT s, UINT t);
    // Fills the vertices from the region's four corners (x, y, z each) on a picture of the given
    // size: every corner gets u = x ÷ width and v = y ÷ height. Nothing happens without buffers.
    bool Rebuild(const MediaQuad& region, UINT pictureWidth, UINT pictureHeight);
    // Fills the vertices from four corners of the caller's (positions and texture coordinates
    // of its own, in ScreenQuad order). Nothing happens without buffers.
    bool Fill(const ScreenQuad& corners);

    UINT Columns() const { return s_; }
    UINT Rows() const { return t_; }
    // Null until Create succeeded.
    const Mesh* Buffers() const { return mesh_.get(); }

private:
    UINT s_ = 0;
    UINT t_ = 0;
    std::shared_ptr<Mesh> mesh_;
};
