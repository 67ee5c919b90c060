/*
 * Turns a generator's stored settings into what drawing needs: packed colours, texture sets, an
 * effect and texture coordinates. A render object is made over a clone of the generator, and that
 * clone's Build resolves the picture and effect links through the current resource manager. The
 * picture getters read only what Build left behind, so before it, or without a manager, they give
 * null. DrawBlock then hands one block of quads to the layer.
 */
#include "particles/ParticleGenerator.h"

#include <objbase.h>

#include <stdexcept>

#include "document/DocResManager.h"
#include "particles/ParticlesObj.h"
#include "scene/ABRender.h"
#include "scene/LayerMetrics.h"

uint8_t GeneratorChannel(float fraction) {
    if (!(fraction > 0.0f)) return 0;  // also not-a-number
    if (fraction >= 1.0f) return 255;
    // Adding a half before truncating rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(fraction * 255.0f + 0.5f);
}

D3DCOLOR GeneratorColour(const MediaColor& colour, float alpha) {
    // A fade may carry alpha below 0 or above 255; the channel conversion clamps it, so the byte
    // cannot wrap round.
    const uint8_t a = GeneratorChannel(alpha / 255.0f);
    const uint8_t r = GeneratorChannel(colour.Red() / 255.0f);
    const uint8_t g = GeneratorChannel(colour.Green() / 255.0f);
    const uint8_t b = GeneratorChannel(colour.Blue() / 255.0f);
    return D3DCOLOR_ARGB(a, r, g, b);
}

DS_ParticleGenerator::DS_ParticleGenerator() = default;
DS_ParticleGenerator::DS_ParticleGenerator(const DS_ParticleGenerator& other) = default;
DS_ParticleGenerator::~DS_ParticleGenerator() = default;

std::unique_ptr<DS_ABObj> DS_ParticleGenerator::CreateRenderObject() const {
    return std::make_unique<DS_ParticlesObj>(CloneGenerator());
}

void DS_ParticleGenerator::Build(DS_ParticlesObj&) {}

int32_t DS_ParticleGenerator::Query(DS_ParticlesObj&) { return 0; }

std::unique_ptr<DS_ParticleGenerator> DS_ParticleGenerator::CloneGenerator() const {
    std::unique_ptr<DS_ABObj_Constructor> clone = Clone();
    auto* generator = dynamic_cast<DS_ParticleGenerator*>(clone.get());
    if (!generator) throw std::logic_error("a generator's clone is not a generator");
    // Ownership is let go only after the cast has succeeded; on the throw above, the clone is
    // still held and is freed.
    clone.release();
    return std::unique_ptr<DS_ParticleGenerator>(generator);
}

namespace {

GUID NewKey() {
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) guid = GUID{};
    return guid;
}

}  // namespace

DS_TexParticleGenerator::DS_TexParticleGenerator() : key_(NewKey()) {}

// The members are listed by hand, so a new stored field must be added here or clones lose it.
// Picture sets, effect, render target and object are left out: they belong to one render object,
// and the copy gets its own.
DS_TexParticleGenerator::DS_TexParticleGenerator(const DS_TexParticleGenerator& other)
    : DS_ParticleGenerator(other),
      pictures_(other.pictures_),
      effectLink_(other.effectLink_),
      colour_(other.colour_),
      transparency_(other.transparency_),
      secondColour_(other.secondColour_),
      secondTransparency_(other.secondTransparency_),
      blendMode_(other.blendMode_),
      flipVertical_(other.flipVertical_),
      flipHorizontal_(other.flipHorizontal_),
      key_(NewKey()) {}

DS_TexParticleGenerator::~DS_TexParticleGenerator() = default;

void DS_TexParticleGenerator::SetDefaultPictures(std::initializer_list<int32_t> ids) {
    pictures_.clear();
    for (int32_t id : ids) pictures_.emplace_back(kCommonModule, id);
}

void DS_TexParticleGenerator::Build(DS_ParticlesObj& object) {
    object_ = &object;
    // Cleared before the manager is asked for, so a rebuild without one leaves no pictures or
    // effect from the earlier build.
    pictureSets_.clear();
    effect_.reset();
    DS_DocResManager* manager = CurrentResManager();
    if (!manager) return;
    // One entry for each link keeps the indices of both lists equal; links changed later count
    // only from the next Build.
    for (const DS_ImageFileLink& link : pictures_) pictureSets_.push_back(&manager->TextureSetFor(link.Key()));
    const LinkKey& effect = effectLink_.Key();
    if (!effect.path.empty() || effect.stamp != 0) effect_ = manager->EffectFor(effect);
}

bool DS_TexParticleGenerator::NeedsLayerPicture() const {
    const int mode = blendMode_.Value();
    return mode == 1 || mode == 2;
}

TextureSet* DS_TexParticleGenerator::PictureSet(size_t index) const {
    return index < pictureSets_.size() ? pictureSets_[index] : nullptr;
}

IDirect3DTexture9* DS_TexParticleGenerator::PictureFrame(size_t index) const {
    const TextureSet* set = PictureSet(index);
    return set ? set->CurrentFrame() : nullptr;
}

void DS_TexParticleGenerator::CornerTexCoords(float (&u)[4], float (&v)[4]) const {
    float left = 0.0f, right = 1.0f, top = 0.0f, bottom = 1.0f;
    // Swapping the edges, not the corners, mirrors the picture and leaves the vertex order alone:
    // with both flips corner 0 goes from (0, 1) to (1, 0).
    if (flipHorizontal_.Value() != 0) std::swap(left, right);
    if (flipVertical_.Value() != 0) std::swap(top, bottom);
    u[0] = left, v[0] = bottom;
    u[1] = left, v[1] = top;
    u[2] = right, v[2] = bottom;
    u[3] = right, v[3] = top;
}

DS_StaticGenerator::DS_StaticGenerator() = default;
DS_StaticGenerator::DS_StaticGenerator(const DS_StaticGenerator& other) = default;
DS_StaticGenerator::~DS_StaticGenerator() = default;

void DS_StaticGenerator::Build(DS_ParticlesObj& object) {
    DS_TexParticleGenerator::Build(object);
    if ((Tag() & 0xFF) != 0) return;
    const LayerMetrics& metrics = CurrentLayerMetrics();
    position_.Set(D3DXVECTOR3(metrics.pictureWidth * 0.5f, metrics.pictureHeight * 0.5f, 0.0f));
    // Marks the generator as placed and keeps the tag's other bits, 0x1200 becoming 0x1201, so
    // that a second Build does not move it back to the middle.
    SetTag((Tag() & ~0xFF) | 1);
}

void DS_TexParticleGenerator::DrawBlock(DS_ABRender& layer, DS_ParticlesObj& object, size_t block,
                                        IDirect3DTexture9* texture, Effect* effect) {
    DS_ParticlesObj::Block* mesh = object.BlockAt(block);
    if (!mesh) return;
    // A null texture is passed on as well, so the block does not keep the one from an earlier
    // draw.
    mesh->SetTexture(texture);
    // The fixed-function path binds the block's texture with its stream; an effect binds its
    // own.
    IDirect3DDevice9* device = layer.RenderDevice();
    if (!effect && device) device->SetTexture(0, texture);
    layer.DrawSpritesWithEffect(*mesh, effect, 2 * object.QuadCount(block), 1.0f);
}
