/*
 * Spreads many screen-space sprites over several indexed meshes and maps a sprite index to its
 * mesh and vertices. Build sizes the chunks and writes the texture coordinates once; after that,
 * positions and colours are written between LockAll and UnlockAll, and Draw goes through the
 * chunks. The shared texture is kept here as well, so chunks made by a later Build receive it too.
 */
#include "particles/SpriteChunkArray.h"

#include <algorithm>

HRESULT SpriteChunkArray::Build(IDirect3DDevice9* device, UINT spriteCount) {
    chunks_.clear();
    spriteCount_ = 0;
    // Whole chunks only: a count that is a multiple of the capacity gets no empty chunk.
    const UINT chunkCount = (spriteCount + kChunkCapacity - 1) / kChunkCapacity;
    chunks_.resize(chunkCount);
    for (UINT k = 0; k < chunkCount; ++k) {
        // For 40000 sprites there are three chunks, holding 16383, 16383 and 7234. A count of 0
        // makes no chunks, and Build still succeeds.
        const UINT inChunk = std::min(spriteCount - k * kChunkCapacity, kChunkCapacity);
        auto& chunk = chunks_[k];
        HRESULT hr = chunk.CreateSpriteBuffers(device, inChunk);
        if (FAILED(hr)) {
            chunks_.clear();
            return hr;
        }
        chunk.SetTexture(texture_.Get());
        DX_V::TPCT* vertices = chunk.LockVertices();
        if (!vertices) {
            chunks_.clear();
            return E_FAIL;
        }
        static constexpr float kU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        static constexpr float kV[4] = {1.0f, 0.0f, 1.0f, 0.0f};
        for (UINT i = 0; i < inChunk * 4; ++i) {
            vertices[i] = DX_V::TPCT{0.0f, 0.0f, 0.0f, 1.0f, 0u, kU[i % 4], kV[i % 4]};
        }
        chunk.UnlockVertices();
    }
    // Set only once every chunk is ready: after a failure the count is 0, so SpriteVertices
    // rejects every index instead of reaching into the cleared chunks.
    spriteCount_ = spriteCount;
    return S_OK;
}

// Locks all chunks or none: the first failure unlocks those already locked. With no chunks it
// returns true.
bool SpriteChunkArray::LockAll() {
    for (auto& chunk : chunks_) {
        if (!chunk.LockVertices()) {
            UnlockAll();
            return false;
        }
    }
    return true;
}

void SpriteChunkArray::UnlockAll() {
    for (auto& chunk : chunks_) chunk.UnlockVertices();
}

DX_V::TPCT* SpriteChunkArray::SpriteVertices(UINT index) const {
    if (index >= spriteCount_) return nullptr;
    // Index 16385 falls in chunk 1 as its sprite 2, whose vertices start at 8.
    DX_V::TPCT* vertices = chunks_[index / kChunkCapacity].LockedVertices();
    return vertices ? vertices + 4 * (index % kChunkCapacity) : nullptr;
}

void SpriteChunkArray::SetSprite(UINT index, const D3DXVECTOR3& c, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    DX_V::TPCT* v = SpriteVertices(index);
    if (!v) return;
    // With centre (100, 50), a = (10, 0) and b = (0, 5) the corners are (90, 55), (90, 45), (110,
    // 55) and (110, 45).
    const float sa[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    const float sb[4] = {1.0f, -1.0f, 1.0f, -1.0f};
    for (int i = 0; i < 4; ++i) {
        v[i].x = c.x + sa[i] * a.x + sb[i] * b.x;
        v[i].y = c.y + sa[i] * a.y + sb[i] * b.y;
        v[i].z = c.z + sa[i] * a.z + sb[i] * b.z;
        v[i].rhw = 1.0f;
    }
}

void SpriteChunkArray::SetSpriteColour(UINT index, D3DCOLOR colour) {
    DX_V::TPCT* v = SpriteVertices(index);
    if (!v) return;
    for (int i = 0; i < 4; ++i) v[i].color = colour;
}

void SpriteChunkArray::SetTexture(IDirect3DTexture9* texture) {
    texture_ = texture;
    for (auto& chunk : chunks_) chunk.SetTexture(texture);
}

// A chunk that fails does not stop the ones after it; the last failure is returned.
HRESULT SpriteChunkArray::Draw(IDirect3DDevice9* device) const {
    HRESULT result = S_OK;
    for (const auto& chunk : chunks_) {
        const HRESULT hr = chunk.DrawIndexed(device);
        if (FAILED(hr)) result = hr;
    }
    return result;
}
