#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "particles/IndexedMesh.h"
#include "particles/Vertex.h"
#include "scene/ABObj.h"

class DS_ParticleGenerator;

// The render object of a particle generator: blocks of PCT quads that the generator writes
// itself, each an indexed sprite mesh (quad k = vertices 4k..4k+3 in ScreenQuad corner order).
// Drawing, the frame step and the query are the generator's; the object only keeps the
// geometry. Blocks grow when a generator needs more quads and never shrink.
class DS_ParticlesObj : public DS_ABObj {
public:
    using Block = DS_IndexedMesh<DX_V::PCT>;

    // Takes the generator and lets it build its blocks.
    explicit DS_ParticlesObj(std::unique_ptr<DS_ParticleGenerator> generator);
    ~DS_ParticlesObj() override;

    void Draw(DS_ABRender& renderer) override;
    void AdvanceFrame(float localTime) override;
    bool UsesSceneTexture() const override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;
    // The generator's query.
    int32_t Query();

    // Block `index` holds room for at least `quads` quads (the vector grows to reach the
    // index); the buffers are made again only when they are too small. The block's quad count
    // becomes `quads` either way. False when the buffers could not be made (the block then
    // has no buffers and a quad count of 0) or the count is beyond 16-bit indices.
    bool EnsureBlock(size_t index, uint32_t quads);
    // The block's vertices, or null for an index out of range or a block without buffers.
    DX_V::PCT* LockBlock(size_t index);
    void UnlockBlock(size_t index);
    // Four vertices of a quad into quad slot `quad` of locked vertices.
    static void CopyQuad(DX_V::PCT* destination, uint32_t quad, const DX_V::PCT (&corners)[4]);

    size_t BlockCount() const { return blocks_.size(); }
    Block* BlockAt(size_t index) { return index < blocks_.size() ? &blocks_[index] : nullptr; }
    // The quads the generator last asked block `index` to hold (0 out of range).
    uint32_t QuadCount(size_t index) const { return index < quadCounts_.size() ? quadCounts_[index] : 0; }
    // How many quads the block's buffers have room for.
    uint32_t Capacity(size_t index) const;

    DS_ParticleGenerator& Generator() const { return *generator_; }

private:
    std::vector<Block> blocks_;
    std::vector<uint32_t> quadCounts_;
    DS_ParticleGenerator* generator_;  // the constructor clone the base object owns
};
