/*
 * Passes drawing, frame steps, device events and queries on to a generator, and manages the vertex
 * blocks that generator fills. To write quads, room is made with EnsureBlock, then the block is
 * locked, filled through CopyQuad and unlocked. The block and quad-count vectors are resized
 * together, so one index serves both.
 */
#include "particles/ParticlesObj.h"

#include <algorithm>
#include <stdexcept>

#include "particles/ParticleGenerator.h"
#include "platform/CurrentDevice.h"

namespace {

DS_ParticleGenerator* Checked(DS_ParticleGenerator* generator) {
    if (!generator) throw std::invalid_argument("a particles object needs its generator");
    return generator;
}

}  // namespace

DS_ParticlesObj::DS_ParticlesObj(std::unique_ptr<DS_ParticleGenerator> generator)
    : DS_ABObj(std::unique_ptr<DS_ABObj_Constructor>(Checked(generator.get()))), generator_(generator.release()) {
    // Build comes last because it receives this object and may ask for blocks, which needs the
    // members in place.
    generator_->Build(*this);
}

DS_ParticlesObj::~DS_ParticlesObj() = default;

void DS_ParticlesObj::Draw(DS_ABRender& renderer) { generator_->Render(renderer, *this); }

void DS_ParticlesObj::AdvanceFrame(float localTime) { generator_->Update(localTime, *this); }

bool DS_ParticlesObj::UsesSceneTexture() const { return generator_->NeedsLayerPicture(); }

void DS_ParticlesObj::ReleaseDeviceObjects() { generator_->ReleaseDeviceObjects(*this); }

void DS_ParticlesObj::RestoreDeviceObjects() { generator_->RestoreDeviceObjects(*this); }

int32_t DS_ParticlesObj::Query() { return generator_->Query(*this); }

uint32_t DS_ParticlesObj::Capacity(size_t index) const {
    if (index >= blocks_.size() || !blocks_[index].HasVertices()) return 0;
    // Each quad is two triangles, so 128 primitives mean room for 64 quads.
    return blocks_[index].IndexPrimitiveCount() / 2;
}

bool DS_ParticlesObj::EnsureBlock(size_t index, uint32_t quads) {
    if (index >= blocks_.size()) {
        blocks_.resize(index + 1);
        quadCounts_.resize(index + 1, 0);
    }
    Block& block = blocks_[index];
    if (quads > kMaxSpritesPer16BitBuffer) {
        // The existing buffers are kept, so the count falls back to what they hold, or to 0
        // without vertices.
        quadCounts_[index] = Capacity(index);
        return false;
    }
    if (!block.HasVertices() || block.IndexPrimitiveCount() < 2 * quads) {
        // A block starts with room for 64 quads (6 KB) and grows to at least twice what it held,
        // so that a system whose count creeps up frame by frame makes its vertices again only a
        // few times, not at every new highest count.
        constexpr uint32_t kFirstQuads = 64;
        // From 64 quads, a request for 65 makes room for 128, while a request for 300 makes
        // exactly 300.
        const uint32_t grown = std::min<uint32_t>(std::max<uint32_t>({quads, 2 * Capacity(index), kFirstQuads}),
                                                  kMaxSpritesPer16BitBuffer);
        if (FAILED(block.CreateSpriteBuffers(CurrentDevice(), grown))) {
            // Both buffers go together, so Capacity reports 0 and the next EnsureBlock tries
            // again.
            block.ReleaseIndexBuffer();
            block.ReleaseVertexBuffer();
            quadCounts_[index] = 0;
            return false;
        }
    }
    quadCounts_[index] = quads;
    return true;
}

DX_V::PCT* DS_ParticlesObj::LockBlock(size_t index) {
    if (index >= blocks_.size()) return nullptr;
    return blocks_[index].LockVertices();
}

void DS_ParticlesObj::UnlockBlock(size_t index) {
    if (index < blocks_.size()) blocks_[index].UnlockVertices();
}

// Quad 3 fills vertices 12 to 15. The caller keeps the slot within the block's capacity.
void DS_ParticlesObj::CopyQuad(DX_V::PCT* destination, uint32_t quad, const DX_V::PCT (&corners)[4]) {
    std::copy(corners, corners + 4, destination + 4 * static_cast<size_t>(quad));
}
