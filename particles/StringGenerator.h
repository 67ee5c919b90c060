#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "particles/ParticleGenerator.h"
#include "particles/ParticlesObj.h"
#include "particles/Vertex.h"

// One point of a strip: where it is, how wide the strip is there, its colour and its u.
struct StripPoint {
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    float width = 0.0f;
    D3DCOLOR colour = 0;
    float u = 0.0f;
};

// The n − 1 quads of a strip through n points into `out` (four vertices each, ScreenQuad
// corner order: the segment runs from left to right, v = 0 on the upper side and 1 on the
// lower one; half the width on each side). Where two segments meet, both quads take the
// averages of their shared corners, so the strip has no gaps. Returns the quads written.
size_t WriteStrip(const std::vector<StripPoint>& points, DX_V::PCT* out);

// A strip between two points: the first picture laid along the line from start to end as
// thick as the picture is high (16 pixels without a picture), tinted by the first colour and
// its opacity, drawn through the effect when there is one.
//
// Stream form, "DS_StringGenerator" version 1: start x, y, z and end x, y, z (floats), then
// the "DS_TexParticleGenerator" section.
class DS_StringGenerator : public DS_TexParticleGenerator {
public:
    static constexpr const wchar_t* kClassName = L"DS_StringGenerator";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr float kWidthWithoutPicture = 16.0f;

    DS_StringGenerator();
    DS_StringGenerator(const DS_StringGenerator& other);
    ~DS_StringGenerator() override;

    template <class V>
    void Fields(V& v) {
        v(L"Start", start_);
        v(L"End", end_);
        v.Section(static_cast<DS_TexParticleGenerator&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The base build, then block 0 with the strip.
    void Build(DS_ParticlesObj& object) override;
    void Update(float t, DS_ParticlesObj& object) override;
    void Render(DS_ABRender& layer, DS_ParticlesObj& object) override;

    MediaParamT<D3DXVECTOR3>& Start() { return start_; }
    const MediaParamT<D3DXVECTOR3>& Start() const { return start_; }
    MediaParamT<D3DXVECTOR3>& End() { return end_; }
    const MediaParamT<D3DXVECTOR3>& End() const { return end_; }

private:
    MediaParamT<D3DXVECTOR3> start_;
    MediaParamT<D3DXVECTOR3> end_;
};
