#pragma once
#include <cstdint>
#include <memory>

#include "params/MediaQuad.h"
#include "particles/Vertex.h"
#include "particles/ParticleGenerator.h"

// A picture on one quad whose four corners are stored (picture pixels, ScreenQuad corner
// order: lower-left, upper-left, lower-right, upper-right), tinted by the first colour and its
// opacity, flipped by the flips, drawn through the effect when there is one.
//
// Stream form, "DS_SingleRectGN" version 2: the quad (twelve floats; version 1 follows them
// with two floats that are read and ignored), then the "DS_StaticGenerator" section.
class DS_SingleRectGN : public DS_StaticGenerator {
public:
    static constexpr const wchar_t* kClassName = L"DS_SingleRectGN";
    static constexpr int32_t kCurrentVersion = 2;

    DS_SingleRectGN();
    DS_SingleRectGN(const DS_SingleRectGN& other);
    ~DS_SingleRectGN() override;

    template <class V>
    void Fields(V& v) {
        v(L"Quad", quad_);
        v.Section(static_cast<DS_StaticGenerator&>(*this));
    }
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The static build, then block 0 with the one quad.
    void Build(DS_ParticlesObj& object) override;
    void Render(DS_ABRender& layer, DS_ParticlesObj& object) override;
    void Update(float t, DS_ParticlesObj& object) override;

    MediaQuad& Quad() { return quad_; }
    const MediaQuad& Quad() const { return quad_; }
    // The quad's four vertices as written into block 0.
    void QuadVertices(DX_V::PCT (&corners)[4]) const;

private:
    MediaQuad quad_;
};
