#pragma once
#include <cstdint>

#include "document/FieldList.h"
#include "effects/UnderwaterFX.h"
#include "layers/Light2D.h"

// A layer that shows the whole slide, picture and objects, as if seen through moving water:
// everything is drawn off-screen and the result reaches the back buffer through one embedded
// underwater effect.
//
// Stream form, "FakeUndervater" version 2: a complete "DS_UnderwaterFX" section (version 1
// stored only the effect's speed value, an unsigned 32-bit integer), then the nested
// "DS_2D_Light" section.
class FakeUndervater : public DS_2D_Light {
public:
    static constexpr const wchar_t* kClassName = L"FakeUndervater";
    static constexpr int32_t kCurrentVersion = 2;

    FakeUndervater();
    ~FakeUndervater() override;

    template <class V>
    void Fields(V& v) {
        v(L"Underwater", effect_);
        v.Section(static_cast<DS_2D_Light&>(*this));
    }
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // The base resources, then the effect (its mask stays empty: the whole slide wobbles).
    void CreateDeviceResources() override;
    void AdvanceFrame(float t) override;
    // The slide drawn so far goes through the effect onto the back buffer, then the bars.
    void EndDraw(bool keepTarget) override;
    bool WantsScenePass() const override { return true; }

    DS_UnderwaterFX& UnderwaterEffect() { return effect_; }
    const DS_UnderwaterFX& UnderwaterEffect() const { return effect_; }

private:
    // Without an effect the slide is copied to the back buffer unchanged.
    void CopyScene(IDirect3DTexture9* scene);

    DS_UnderwaterFX effect_;
};
