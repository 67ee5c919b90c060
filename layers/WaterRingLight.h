#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <memory>

#include "document/FieldList.h"
#include "layers/Light2D.h"
#include "layers/WaterSurface.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"

// A layer that shows its slide through a rippling water surface: drops fall at a set rate and
// spread as rings; the surface is lit by one directional light with a specular highlight and
// bends the picture beneath by refraction. In picture mode (0) the water carries the background
// picture and the objects are drawn over it; in scene mode (1) the picture and every object are
// drawn off-screen first and the water carries the result.
//
// The water lies in a space of its own: the x-z plane (x across the picture, z down it), 30
// units deep and as wide as the picture's proportions make it, seen straight down by an
// orthographic camera at height 120.
//
// Stream form, "DS_WaterRingLight" version 2: from version 2 wave speed, grid aspect, grid
// density, drop strength, damping, refraction depth, drop rate, specular level, specular power
// (unsigned 32-bit each); in every version the scene mode (32-bit); then the nested
// "DS_2D_Light" section.
class DS_WaterRingLight : public DS_2D_Light {
public:
    static constexpr const wchar_t* kClassName = L"DS_WaterRingLight";
    static constexpr int32_t kCurrentVersion = 2;
    static constexpr float kWaterDepth = 30.0f;
    static constexpr float kEyeHeight = 120.0f;

    DS_WaterRingLight();
    ~DS_WaterRingLight() override;

    template <class V>
    void Fields(V& v) {
        v(L"WaveSpeed", waveSpeed_, 2);
        v(L"GridAspect", gridAspect_, 2);
        v(L"GridDensity", gridDensity_, 2);
        v(L"DropStrength", dropStrength_, 2);
        v(L"Damping", damping_, 2);
        v(L"RefractionDepth", refractionDepth_, 2);
        v(L"DropRate", dropRate_, 2);
        v(L"SpecularLevel", specularLevel_, 2);
        v(L"SpecularPower", specularPower_, 2);
        v(L"SceneMode", sceneMode_);
        v.Section(static_cast<DS_2D_Light&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // The objects' services draw unlit, whatever the water needs.
    void DrawSpritesWithEffect(const DS_IndexedMesh<DX_V::PCT>& mesh, Effect* effect, UINT primitiveCount,
                               float passWeight) override;
    void DrawModel(const DS_Model& model) override;
    void DrawSpriteArray(const SpriteArrayDraw& sprites) override;
    void DrawModelBothSides(const DS_Model& model) override;

    void CreateDeviceResources() override;
    void RestoreDeviceResources() override;
    void ReleaseDeviceResources() override;
    void EndDraw(bool keepTarget) override;
    void BeginDraw(bool keepTarget) override;
    void AdvanceFrame(float t) override;
    void SetScreenSize(int32_t width, int32_t height) override;
    void SetPicturePosition(int32_t position) override;
    void DrawFadeOverlay(const DS_SimpleMesh<DX_V::TPC>* mesh) override;
    void DrawOverlay(const DS_SimpleMesh<DX_V::TPCT>& mesh) override;
    bool WantsScenePass() const override { return sceneMode_.Value() == 1; }

    // Derived values of the parameters.
    float StepFactor() const;
    float AspectFactor() const;
    float DensityFactor() const;
    float SurfaceDropStrength() const;
    float SurfaceDamping() const;
    float SurfaceRefractionDepth() const;

    MediaParamT<int>& SceneMode() { return sceneMode_; }
    MediaParamT<unsigned int>& WaveSpeed() { return waveSpeed_; }
    MediaParamT<unsigned int>& GridAspect() { return gridAspect_; }
    MediaParamT<unsigned int>& GridDensity() { return gridDensity_; }
    MediaParamT<unsigned int>& DropStrength() { return dropStrength_; }
    MediaParamT<unsigned int>& Damping() { return damping_; }
    MediaParamT<unsigned int>& RefractionDepth() { return refractionDepth_; }
    UINTSclaleTo<float>& DropRate() { return dropRate_; }
    UINTSclaleTo<float>& SpecularLevel() { return specularLevel_; }
    UINTSclaleTo<float>& SpecularPower() { return specularPower_; }

    WaterSurface& Surface() { return *surface_; }
    const WaterSurface& Surface() const { return *surface_; }
    float LastDropTime() const { return lastDropTime_; }
    const D3DXMATRIX& Projection() const { return projection_; }

private:
    // The grid for the picture's proportions, at rest with one drop.
    void RebuildGrid();
    void SetMaterial(IDirect3DDevice9* device) const;
    void DrawWater(IDirect3DTexture9* texture);
    template <class Draw>
    void Unlit(Draw draw);

    MediaParamT<int> sceneMode_{0};
    MediaParamT<unsigned int> waveSpeed_{0};
    MediaParamT<unsigned int> gridAspect_{0};
    MediaParamT<unsigned int> gridDensity_{0};
    MediaParamT<unsigned int> dropStrength_{50};
    MediaParamT<unsigned int> damping_{50};
    MediaParamT<unsigned int> refractionDepth_{20};
    UINTSclaleTo<float> dropRate_{30, 0.016666668f, 0.0f};
    UINTSclaleTo<float> specularLevel_{90, 0.01f, 0.0f};
    UINTSclaleTo<float> specularPower_{50, 0.79999995f, 0.0f};

    D3DXVECTOR3 lightDirection_{0.5f, -1.0f, 1.0f};
    D3DCOLORVALUE lightColour_{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXMATRIX world_, view_, pose_, projection_;
    std::unique_ptr<WaterSurface> surface_;
    float lastDropTime_ = 0.0f;
    int32_t savedWidth_ = 0, savedHeight_ = 0;
};
