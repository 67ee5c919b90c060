#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>
#include <wrl/client.h>

#include <vector>

#include "particles/IndexedMesh.h"

// Pre-transformed sprites in chunks of 16383, so that every chunk's 65532 vertices stay
// addressable with 16-bit indices. All chunks draw with one shared texture. Sprites are written
// between LockAll and UnlockAll.
class SpriteChunkArray {
public:
    static constexpr UINT kChunkCapacity = 0x3FFF;

    // Rebuilds for n sprites: chunk k holds sprites 16383k to 16383k + 16382. Every sprite
    // starts transparent black at position 0 with rhw 1 and the upright texture coordinates.
    HRESULT Build(IDirect3DDevice9* device, UINT spriteCount);

    bool LockAll();
    void UnlockAll();

    // Corners c − a + b, c − a − b, c + a + b, c + a − b (ScreenQuad order), rhw 1. Ignored
    // for an index beyond the array or while the chunks are not locked.
    void SetSprite(UINT index, const D3DXVECTOR3& centre, const D3DXVECTOR3& halfA, const D3DXVECTOR3& halfB);
    void SetSpriteColour(UINT index, D3DCOLOR colour);

    void SetTexture(IDirect3DTexture9* texture);
    IDirect3DTexture9* Texture() const { return texture_.Get(); }

    // Every chunk in order, one DrawIndexedPrimitive each.
    HRESULT Draw(IDirect3DDevice9* device) const;

    UINT SpriteCount() const { return spriteCount_; }
    size_t ChunkCount() const { return chunks_.size(); }
    const DS_IndexedMesh<DX_V::TPCT>& Chunk(size_t k) const { return chunks_[k]; }

private:
    DX_V::TPCT* SpriteVertices(UINT index) const;

    std::vector<DS_IndexedMesh<DX_V::TPCT>> chunks_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture_;
    UINT spriteCount_ = 0;
};
