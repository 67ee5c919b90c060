/*
 * Draws one picture on a quad whose geometry stays as built. Build runs the base build, has
 * QuadVertices combine the corners, texture coordinates and colour, and copies the result into
 * block 0. Render only draws that block, so a corner or colour changed later shows after the next
 * Build.
 */
#include "particles/SingleRectGenerator.h"

#include "document/ReaderRegistry.h"
#include "particles/ParticlesObj.h"
#include "platform/Effect.h"

GW_REGISTER_CONSTRUCTOR(DS_SingleRectGN);

DS_SingleRectGN::DS_SingleRectGN() = default;
DS_SingleRectGN::DS_SingleRectGN(const DS_SingleRectGN& other) : DS_StaticGenerator(other) {
    for (size_t i = 0; i < MediaQuad::kCorners; ++i) quad_.corners[i].Store(other.quad_.corners[i].Value());
}
DS_SingleRectGN::~DS_SingleRectGN() = default;

void DS_SingleRectGN::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    quad_.Read(stream);
    // Both floats must be consumed although their values are dropped, or the base section behind
    // them would be read from the wrong position.
    if (version < 2) {
        float ignored = 0.0f;
        stream.ReadFloat(ignored);
        stream.ReadFloat(ignored);
    }
    gw::ReadSection(static_cast<DS_StaticGenerator&>(*this), stream);
}

void DS_SingleRectGN::QuadVertices(DX_V::PCT (&corners)[4]) const {
    float u[4], v[4];
    CornerTexCoords(u, v);
    const D3DCOLOR colour = GeneratorColour(Colour(), Transparency().Output());
    for (size_t i = 0; i < 4; ++i) {
        const D3DXVECTOR3& p = quad_.corners[i].Value();
        corners[i] = DX_V::PCT{p.x, p.y, p.z, colour, u[i], v[i]};
    }
}

void DS_SingleRectGN::Build(DS_ParticlesObj& object) {
    DS_StaticGenerator::Build(object);
    if (!object.EnsureBlock(0, 1)) return;
    // A failed lock returns before UnlockBlock, which keeps each unlock paired with a successful
    // lock.
    DX_V::PCT* vertices = object.LockBlock(0);
    if (!vertices) return;
    DX_V::PCT corners[4];
    QuadVertices(corners);
    DS_ParticlesObj::CopyQuad(vertices, 0, corners);
    object.UnlockBlock(0);
}

void DS_SingleRectGN::Render(DS_ABRender& layer, DS_ParticlesObj& object) {
    Effect* effect = GeneratorEffect();
    // An effect chosen for the quad samples the picture as "Texture".
    if (effect) effect->SetTexture("Texture", PictureFrame(0));
    DrawBlock(layer, object, 0, PictureFrame(0), effect);
}

void DS_SingleRectGN::Update(float, DS_ParticlesObj&) {}
