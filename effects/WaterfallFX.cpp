/*
 * Draws falling water over a region as one noise pass followed by one pass per colour band.
 * Prepare must run first: it sizes the band list, takes the noise texture and builds the grid that
 * Draw needs. FrameMove then fills the bands and the noise shift from the clock, and Draw only
 * reads them. A new wave count takes effect at the next Prepare, not at once.
 */
#include "effects/WaterfallFX.h"

#include <algorithm>
#include <cmath>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "scene/ABRender.h"
#include "scene/SceneView.h"

GW_REGISTER_CONSTRUCTOR(DS_WaterfallFX);

DS_WaterfallFX::DS_WaterfallFX() {
    // The displacement output is the full distance a band slides in one cycle, so this scale sets
    // the travel for each unit of the setting.
    Displacement().SetScale(0.004f);
    Speed() = MediaSpeedParam(0, 0.02f, 0.0f);
}

DS_WaterfallFX::DS_WaterfallFX(const DS_WaterfallFX& other)
    : DS_DirectionBased(other),
      transparency_(other.transparency_),
      waveCount_(other.waveCount_.Value()),
      noiseAmplitude_(other.noiseAmplitude_),
      spare_(other.spare_),
      threshold_(other.threshold_),
      noise_(other.noise_),
      baseColour_(other.baseColour_.Value()),
      hide_(other.hide_.Value()),
      bands_(other.bands_),
      noiseTexture_(other.noiseTexture_) {
    noiseShift_[0] = other.noiseShift_[0];
    noiseShift_[1] = other.noiseShift_[1];
}

DS_WaterfallFX::~DS_WaterfallFX() = default;

void DS_WaterfallFX::Prepare(IDirect3DTexture9* mask) {
    // Bands added here have opacity 0 until ComputeBands places them.
    bands_.resize(std::min(waveCount_.Value(), kMaxBands));
    const TextureSet* set = noise_.GetTextureSet();
    noiseTexture_ = set ? set->CurrentFrame() : nullptr;
    DS_FX_Constructor::Prepare(mask);
    // A failed grid is not reported from here; Draw tests for the buffers itself.
    if (SUCCEEDED(CreateGrid(kGridCells, kGridCells))) RebuildGrid();
}

void DS_WaterfallFX::ComputeBands(float clock) {
    const D3DXVECTOR4& v = DirectionVector();
    const float a = Displacement().Output();
    const float t = transparency_.Output();
    const size_t n = bands_.size();
    // The bands share one cycle and are spaced evenly in it. With 4 bands and a clock of 2.1 their
    // phases are 0.1, 0.35, 0.6 and 0.85.
    float p = clock;
    for (Band& band : bands_) {
        const float g = p - std::trunc(p);
        band.shiftX = -a * v.x * g;
        band.shiftY = -a * v.y * g;
        // Opacity is a triangle over the phase, 0 at both ends and full at 0.5, so the jump back
        // to the start of the slide is not seen. Phases 0.1 and 0.6 give 0.2 and 0.8 of the
        // transparency output.
        band.opacity = t * (1.0f - std::fabs(2.0f * g - 1.0f));
        // With no bands the loop body never runs, so this does not divide by zero.
        p += 1.0f / static_cast<float>(n);
    }
    const float scale = SamplingScale();
    // Divided by the same sampling scale as the noise picture's size in Draw, which keeps the
    // drift in step with it.
    noiseShift_[0] = -clock * v.x * 0.1f / scale;
    noiseShift_[1] = -clock * v.y * 0.1f / scale;
}

void DS_WaterfallFX::FrameMove(float t) {
    DS_FX_Constructor::FrameMove(t);
    ComputeBands(Clock());
}

void DS_WaterfallFX::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    if (!effect) return;
    effect->SetTexture("Mask", MaskTexture());
    effect->SetTexture("Background", layer.GetSceneTexture());
    // Hiding skips both the noise and the band passes.
    if (hide_.Value() != 0) return;
    const DistortionGrid::Mesh* grid = Grid().Buffers();
    if (!grid) return;
    // The grid lies in picture pixels, where the picture itself lies.
    DS_SceneView::Process().SetObjectTransform(layer.RenderDevice(), grid->World());
    // The noise and the bands are independent: an amplitude of 0 leaves out this pass, and an
    // empty band list leaves out the later ones.
    if (noiseAmplitude_.Value() > 0) {
        effect->SetTexture("NoiseMap", noiseTexture_.Get());
        effect->SetTechnique("Noise");
        const UINT h = layer.GetPictureHeight();
        const float aspect = h ? static_cast<float>(layer.GetPictureWidth()) / static_cast<float>(h) : 1.0f;
        const float scale = SamplingScale();
        // The aspect keeps the noise from being stretched: an 800 by 400 picture at scale 2 gives
        // (1, 0.5).
        const float bumpScale[2] = {aspect / scale, 1.0f / scale};
        effect->SetFloatArray("noise_shift", noiseShift_, 2);
        effect->SetFloatArray("bump_scale", bumpScale, 2);
        effect->SetFloat("noise_amplitude", noiseAmplitude_.Output());
        layer.DrawIndexedWithEffect(*grid, *effect);
    }
    if (bands_.empty()) return;
    effect->SetTechnique("ColorWaves");
    const D3DXVECTOR3 colour = baseColour_.ToVector();
    const float baseColour[3] = {colour.x, colour.y, colour.z};
    effect->SetFloatArray("base_color", baseColour, 3);
    effect->SetFloat("treshold", threshold_.Output());
    // Colour and threshold are shared by all bands and set once; shift and opacity must be set
    // again before each band's draw call.
    for (const Band& band : bands_) {
        const float shift[2] = {band.shiftX, band.shiftY};
        effect->SetFloatArray("shift", shift, 2);
        effect->SetFloat("transluency", band.opacity);
        layer.DrawIndexedWithEffect(*grid, *effect);
    }
}
