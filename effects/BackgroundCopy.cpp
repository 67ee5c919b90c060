/*
 * Draws the layer picture through an effect that receives a shift as a fraction of the picture's
 * size. The offset is worked out at each draw from the rectangle and the layer's current picture
 * size, so nothing needs updating when either changes.
 */
#include "effects/BackgroundCopy.h"

#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "scene/ABRender.h"

GW_REGISTER_CONSTRUCTOR(DS_BackgroundCopy);

DS_BackgroundCopy::DS_BackgroundCopy() { EffectLink().Assign(LinkKey{L"common_res.dll", kEffectId}); }

DS_BackgroundCopy::DS_BackgroundCopy(const DS_BackgroundCopy& other)
    : DS_FX_Constructor(other),
      rectangle_(other.rectangle_),
      verticalWrap_(other.verticalWrap_.Value()),
      horizontalWrap_(other.horizontalWrap_.Value()) {}

DS_BackgroundCopy::~DS_BackgroundCopy() = default;

void DS_BackgroundCopy::ComputeOffset(UINT layerWidth, UINT layerHeight, float out[2]) const {
    // A picture without width or height has nothing to shift across.
    out[0] = layerWidth ? static_cast<float>(rectangle_.extraX.Value()) / static_cast<float>(layerWidth) : 0.0f;
    out[1] = layerHeight ? static_cast<float>(rectangle_.extraY.Value()) / static_cast<float>(layerHeight) : 0.0f;
    // The wrap flag travels inside the offset: with extraX 200 on a picture 800 wide, out[0] is
    // 0.25, or 1.25 when the horizontal wrap is on.
    if (verticalWrap_.Value() != 0) out[1] += 1.0f;
    if (horizontalWrap_.Value() != 0) out[0] += 1.0f;
}

void DS_BackgroundCopy::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    if (!effect) return;
    float offset[2];
    ComputeOffset(layer.GetPictureWidth(), layer.GetPictureHeight(), offset);
    // This must come before DrawStandardPass, which sets the shared parameters and issues the draw
    // itself.
    effect->SetFloatArray("offset", offset, 2);
    DrawStandardPass(layer);
}
