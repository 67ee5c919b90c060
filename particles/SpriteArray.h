#pragma once
#include <array>

#include "particles/IndexedMesh.h"

// An indexed mesh used as an array of sprites: sprite k owns vertices 4k to 4k + 3 (corners
// in ScreenQuad order) and indices 6k to 6k + 5. Vertices are written between LockVertices and
// UnlockVertices, once per frame, and the whole array is one draw call.
template <class V>
class DS_SpriteArrayT : public DS_IndexedMesh<V> {
public:
    // Buffers for n sprites, drawn within the device's own limits (or the given ones).
    HRESULT CreateSprites(IDirect3DDevice9* device, UINT spriteCount) {
        return CreateSprites(device, spriteCount, IndexedDrawLimits::Of(device));
    }
    HRESULT CreateSprites(IDirect3DDevice9* device, UINT spriteCount, const IndexedDrawLimits& limits) {
        spriteCount_ = 0;
        const HRESULT hr = this->CreateSpriteBuffers(device, spriteCount, limits);
        if (SUCCEEDED(hr)) spriteCount_ = spriteCount;
        return hr;
    }
    void ReleaseSprites() {
        spriteCount_ = 0;
        this->ReleaseIndexBuffer();
        this->ReleaseVertexBuffer();
    }

    UINT SpriteCount() const { return spriteCount_; }

    // The four corners of sprite k inside the locked buffer; null when the buffer is not
    // locked or k is beyond the array.
    V* SpriteCorners(UINT k) const {
        V* vertices = this->LockedVertices();
        if (!vertices || k >= spriteCount_) return nullptr;
        return vertices + 4 * k;
    }

    bool WriteSprite(UINT k, const std::array<V, 4>& corners) {
        V* target = SpriteCorners(k);
        if (!target) return false;
        for (size_t i = 0; i < 4; ++i) target[i] = corners[i];
        return true;
    }

    // The first `drawnSprites` sprites (two triangles each).
    HRESULT DrawSprites(IDirect3DDevice9* device, UINT drawnSprites) const {
        if (drawnSprites > spriteCount_) drawnSprites = spriteCount_;
        return this->DrawIndexed(device, drawnSprites * 2);
    }

private:
    UINT spriteCount_ = 0;
};
