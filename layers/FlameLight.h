#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>

#include "document/FieldList.h"
#include "document/FileLink.h"
#include "effects/FireFX.h"
#include "layers/Light2D.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"

class Effect;

// The heat pass of the flame layer: the slide drawn so far, drawn again over the picture quad
// through a bump-map distortion effect whose bump picture drifts with its own clock.
class HeatDistortion {
public:
    static constexpr int32_t kBumpPictureId = 62;
    static constexpr int32_t kEffectId = 63;

    HeatDistortion();
    ~HeatDistortion();

    // The quad's buffer, the bump picture and the effect; false without an effect.
    bool CreateHeat(IDirect3DDevice9* device);
    // The quad over a W × H picture.
    void SetHeatSize(float width, float height);
    // The clock and the effect's values at time t.
    void AdvanceHeat(float t);
    // The scene texture through the effect, onto the current target.
    void DrawHeat(IDirect3DDevice9* device, IDirect3DTexture9* scene);

    const DS_SimpleMesh<DX_V::XYZUV>& Quad() const { return quad_; }
    Effect* LoadedEffect() const { return effect_.get(); }
    float Aspect() const { return aspect_; }

    DS_ImageFileLink bumpPicture{L"common_res.dll", kBumpPictureId};
    DS_HLSLEffectFile effectLink{L"common_res.dll", kEffectId};
    MediaSpeedParam speed{50, 0.001f, 0.0f};
    UINTSclaleTo<float> strength{25, 0.002f, 0.0f};
    UINTSclaleTo<float> bumpScale{88, -0.009f, 1.0f};

private:
    DS_SimpleMesh<DX_V::XYZUV> quad_;
    std::shared_ptr<Effect> effect_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> bumpTexture_;
    float aspect_ = 1.0f;
};

// A layer that sets the lower part of its picture on fire and lets the whole slide shimmer in
// the heat. The fire pass draws flames from an embedded fire effect over a band at the foot of
// the picture, behind the objects; the heat pass draws the slide (picture, flames, objects)
// off-screen and then onto the back buffer through the heat distortion.
//
// Stream form, "DS_FlameLight" version 2: fire on, heat on (32-bit each), flame height
// (unsigned); the heat's bump picture and effect links; heat speed, strength and bump scale
// (unsigned each); a complete "DS_FireFX" section; then the nested "DS_2D_Light" section.
// Version 1 stored the fire's speed after the flame height and, in place of the fire section,
// two links that are no longer used.
class DS_FlameLight : public DS_2D_Light {
public:
    static constexpr const wchar_t* kClassName = L"DS_FlameLight";
    static constexpr int32_t kCurrentVersion = 2;
    static constexpr int32_t kPatternPictureId = 7;
    static constexpr int32_t kNoisePictureId = 8;

    DS_FlameLight();
    ~DS_FlameLight() override;

    template <class V>
    void Fields(V& v) {
        v(L"FireOn", fireOn_);
        v(L"HeatOn", heatOn_);
        v(L"FlameHeight", flameHeight_);
        v(L"HeatBump", heat_.bumpPicture);
        v(L"HeatEffect", heat_.effectLink);
        v(L"HeatSpeed", heat_.speed);
        v(L"HeatStrength", heat_.strength);
        v(L"HeatBumpScale", heat_.bumpScale);
        v(L"Fire", fire_, 2);
        v.Section(static_cast<DS_2D_Light&>(*this));
    }
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // The flames' band on a picture height H: top and bottom edge.
    static std::pair<float, float> FlameBand(float pictureHeight, unsigned flameHeight);

    void CreateDeviceResources() override;
    void RestoreDeviceResources() override;
    void EndDraw(bool keepTarget) override;
    void BeginDraw(bool keepTarget) override;
    void AdvanceFrame(float t) override;
    bool WantsScenePass() const override { return heatOn_.Value() == 1; }
    void OnPictureChanged() override;

    MediaParamT<int>& FireOn() { return fireOn_; }
    MediaParamT<int>& HeatOn() { return heatOn_; }
    MediaParamT<unsigned int>& FlameHeight() { return flameHeight_; }
    DS_FireFX& Fire() { return fire_; }
    const DS_FireFX& Fire() const { return fire_; }
    HeatDistortion& Heat() { return heat_; }
    const DS_SimpleMesh<DX_V::XYZUV>& FireMesh() const { return fireMesh_; }

private:
    MediaParamT<int> fireOn_{1};
    MediaParamT<int> heatOn_{1};
    MediaParamT<unsigned int> flameHeight_{0};
    DS_FireFX fire_;
    HeatDistortion heat_;
    DS_SimpleMesh<DX_V::XYZUV> fireMesh_;
};
