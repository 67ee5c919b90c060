/*
 * Holds what the screen effects share and runs their common drawing steps. CreateRenderObject
 * wraps a clone in a brush object, which prepares, advances and draws it. Prepare fetches the
 * effect object and mask that the passes use. A derived effect either sets its parameters and
 * calls the standard pass, which draws, or calls the central pass and then draws by itself.
 */
#include "effects/FXConstructor.h"

#include "effects/BrushObj.h"
#include "platform/CurrentDevice.h"
#include "platform/Effect.h"
#include "scene/ABRender.h"
#include "scene/LayerMetrics.h"

DS_FX_Constructor::DS_FX_Constructor() = default;

// Members are listed by hand: one added to the class must be added here too, or copies start with
// its default. The grid's buffers are shared with the original until CreateGrid is called on the
// copy.
DS_FX_Constructor::DS_FX_Constructor(const DS_FX_Constructor& other)
    : DS_ABObj_Constructor(other),
      speed_(other.speed_),
      technique_(other.technique_.Value()),
      effect_(other.effect_),
      scale_(other.scale_),
      region_(other.region_),
      reserved_(other.reserved_.Value()),
      key_(other.key_),
      maskName_(other.maskName_),
      maskFlag_(other.maskFlag_),
      mask_(other.mask_),
      effectObject_(other.effectObject_),
      grid_(other.grid_) {}

DS_FX_Constructor::~DS_FX_Constructor() = default;

std::unique_ptr<DS_ABObj> DS_FX_Constructor::CreateRenderObject() const {
    // The clone of an effect is an effect of the same class.
    std::unique_ptr<DS_ABObj_Constructor> clone = Clone();
    // unique_ptr does not convert to a derived type, so ownership is released and taken up again
    // at once. The cast is unchecked and relies on each Clone override returning an effect.
    return std::make_unique<DS_BrushObj>(std::unique_ptr<DS_FX_Constructor>(static_cast<DS_FX_Constructor*>(clone.release())));
}

// The mask is looked up by the key's guid, so the picture, its name and its flag are dropped
// together with the old key.
void DS_FX_Constructor::Renew() {
    key_.Renew();
    mask_.Reset();
    maskName_.clear();
    maskFlag_ = 1;
}

void DS_FX_Constructor::Prepare(IDirect3DTexture9* mask) {
    // This can leave a null effect object; the passes test for it and draw nothing.
    effectObject_ = effect_.GetEffect();
    SetMask(mask);
}

void DS_FX_Constructor::RebuildGrid() {
    const LayerMetrics& metrics = CurrentLayerMetrics();
    // The metrics can be negative, which as UINT would be a huge size. As 0 they make the grid's
    // texture coordinates 0.
    const auto width = static_cast<UINT>(metrics.pictureWidth > 0 ? metrics.pictureWidth : 0);
    const auto height = static_cast<UINT>(metrics.pictureHeight > 0 ? metrics.pictureHeight : 0);
    grid_.Rebuild(region_, width, height);
}

void DS_FX_Constructor::FrameMove(float t) { speed_.Advance(t); }

void DS_FX_Constructor::SetMask(IDirect3DTexture9* mask) { mask_ = mask; }

const char* DS_FX_Constructor::TechniqueName(int32_t techniqueSwitch) {
    return techniqueSwitch == 0 ? "Main" : "MainFX";
}

namespace {

// width ÷ height; a picture without height counts as square.
float Aspect(UINT width, UINT height) {
    return height ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

}  // namespace

void DS_FX_Constructor::StandardScale(UINT pictureWidth, UINT pictureHeight, float scale, float out[2]) {
    const float aspect = Aspect(pictureWidth, pictureHeight);
    // An 800 × 600 picture at scale 2 gives (1.333 ÷ 2, 1 ÷ 2) = (0.667, 0.5).
    out[0] = aspect / scale;
    out[1] = 1.0f / scale;
}

void DS_FX_Constructor::CentralScale(UINT pictureWidth, UINT pictureHeight, float scale, float out[4]) {
    const float aspect = Aspect(pictureWidth, pictureHeight);
    out[0] = aspect / scale;
    out[1] = 1.0f / scale;
    // The last two are the reciprocals of the first two: 800 × 600 at scale 2 gives 0.667, 0.5,
    // 1.5, 2.
    out[2] = scale / aspect;
    out[3] = scale;
}

float DS_FX_Constructor::SamplingScale() const {
    const float scale = scale_.Output();
    // Both scale functions divide by this value, hence the lower limit. Written this way round,
    // the comparison also turns a NaN into the minimum.
    return scale >= kMinimumScale ? scale : kMinimumScale;
}

void DS_FX_Constructor::BindCommon(DS_ABRender& layer) {
    // There is no null test here, so callers must have checked effectObject_ first.
    Effect& effect = *effectObject_;
    effect.SetTechnique(TechniqueName(technique_.Value()));
    effect.SetTexture("Mask", mask_.Get());
    effect.SetTexture("Background", layer.GetSceneTexture());
}

void DS_FX_Constructor::DrawStandardPass(DS_ABRender& layer) {
    if (!effectObject_) return;
    float scale[2];
    StandardScale(layer.GetPictureWidth(), layer.GetPictureHeight(), SamplingScale(), scale);
    BindCommon(layer);
    effectObject_->SetFloatArray("Scale", scale, 2);
    // Without a picture mesh the parameters are set but nothing is drawn.
    if (const auto* quad = layer.GetPictureMesh()) layer.DrawWithEffect(*quad, *effectObject_);
}

bool DS_FX_Constructor::PrepareCentralPass(DS_ABRender& layer) {
    if (!effectObject_) return false;
    float scale[4];
    CentralScale(layer.GetPictureWidth(), layer.GetPictureHeight(), SamplingScale(), scale);
    // The central pass sets four floats under the name "Scale" where the standard pass sets two,
    // so an effect has to be used with the pass it was written for.
    effectObject_->SetFloatArray("Scale", scale, 4);
    BindCommon(layer);
    // Drawing is left to the caller, which still has to set its own parameters and choose the
    // mesh.
    return true;
}

// Without a current device this returns E_POINTER and leaves the grid without buffers, so callers
// should test the result before filling it.
HRESULT DS_FX_Constructor::CreateGrid(UINT s, UINT t) { return grid_.Create(CurrentDevice(), s, t); }
