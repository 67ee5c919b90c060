/*
 * Turns the line between two points into a textured strip. Build hands start and end to
 * WriteStrip, which lays one quad along each segment, and so fills block 0 with a single quad.
 * Render draws it and Update leaves it alone: width, colour and vertical flip sit in the vertices
 * until the next Build.
 */
#include "particles/StringGenerator.h"

#include <cmath>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "particles/ParticlesObj.h"
#include "platform/Effect.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_StringGenerator);

size_t WriteStrip(const std::vector<StripPoint>& points, DX_V::PCT* out) {
    // With fewer than two points nothing is written; otherwise `out` must have room for 4 ×
    // (points − 1) vertices.
    if (points.size() < 2) return 0;
    const size_t quads = points.size() - 1;
    for (size_t k = 0; k < quads; ++k) {
        const StripPoint& a = points[k];
        const StripPoint& b = points[k + 1];
        D3DXVECTOR3 along = b.position - a.position;
        Vec3Normalize(&along, &along);
        // Pointing to the lower side for a segment running to the right (y grows downwards).
        const D3DXVECTOR3 side(-along.y, along.x, 0.0f);
        // From (0, 0) to (10, 0) with width 4, side is (0, 1) and the corners become (0, 2), (0,
        // −2), (10, 2), (10, −2).
        const D3DXVECTOR3 ha = side * (a.width * 0.5f);
        const D3DXVECTOR3 hb = side * (b.width * 0.5f);
        const D3DXVECTOR3 at[4] = {a.position + ha, a.position - ha, b.position + hb, b.position - hb};
        const D3DCOLOR colour[4] = {a.colour, a.colour, b.colour, b.colour};
        const float u[4] = {a.u, a.u, b.u, b.u};
        const float v[4] = {1.0f, 0.0f, 1.0f, 0.0f};
        DX_V::PCT* quad = out + 4 * k;
        for (size_t i = 0; i < 4; ++i) quad[i] = DX_V::PCT{at[i].x, at[i].y, at[i].z, colour[i], u[i], v[i]};
    }
    // Joints: corners 2, 3 of a quad and 0, 1 of the next one meet at the same point.
    for (size_t k = 0; k + 1 < quads; ++k) {
        // Runs after all quads are written, since it reads both neighbours. With width 4 through
        // (0, 0), (10, 0), (10, 10), corners (10, 2) and (8, 0) both move to (9, 1). Colour and u
        // already agree, coming from the same point.
        DX_V::PCT* left = out + 4 * k;
        DX_V::PCT* right = out + 4 * (k + 1);
        for (size_t i = 0; i < 2; ++i) {
            DX_V::PCT& l = left[2 + i];
            DX_V::PCT& r = right[i];
            const float x = (l.x + r.x) * 0.5f, y = (l.y + r.y) * 0.5f, z = (l.z + r.z) * 0.5f;
            l.x = r.x = x;
            l.y = r.y = y;
            l.z = r.z = z;
        }
    }
    return quads;
}

DS_StringGenerator::DS_StringGenerator() = default;
DS_StringGenerator::DS_StringGenerator(const DS_StringGenerator& other) = default;
DS_StringGenerator::~DS_StringGenerator() = default;

void DS_StringGenerator::Build(DS_ParticlesObj& object) {
    DS_TexParticleGenerator::Build(object);
    const TextureSet* picture = PictureSet(0);
    const float width = picture && picture->height > 0 ? static_cast<float>(picture->height) : kWidthWithoutPicture;
    const D3DCOLOR colour = GeneratorColour(Colour(), Transparency().Output());
    float u[4], v[4];
    CornerTexCoords(u, v);
    const std::vector<StripPoint> points = {{start_.Value(), width, colour, u[0]}, {end_.Value(), width, colour, u[2]}};
    if (!object.EnsureBlock(0, 1)) return;
    DX_V::PCT* vertices = object.LockBlock(0);
    if (!vertices) return;
    // WriteStrip sets v to 1 and 0 itself, so the v array filled above has no effect and the flip
    // has to be applied to the vertices while they are still locked.
    WriteStrip(points, vertices);
    // The vertical flip exchanges the sides.
    if (FlipVertical().Value() != 0)
        for (int i = 0; i < 4; ++i) vertices[i].v = 1.0f - vertices[i].v;
    object.UnlockBlock(0);
}

void DS_StringGenerator::Update(float, DS_ParticlesObj&) {}

void DS_StringGenerator::Render(DS_ABRender& layer, DS_ParticlesObj& object) {
    Effect* effect = GeneratorEffect();
    if (effect) effect->SetTexture("Texture", PictureFrame(0));
    DrawBlock(layer, object, 0, PictureFrame(0), effect);
}
