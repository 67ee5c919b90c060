/*
 * Covers the layer with repeats of a pattern picture, which may have several timed frames. Prepare
 * fetches the frames, their display times and the pattern size through SetPatternPicture.
 * FrameMove picks the current frame from the speed clock, and Draw combines that frame with the
 * repeats, mirrors and rotation from ComputeValues before it runs the standard pass. A pattern
 * height of 0 marks a missing picture, and nothing is drawn then.
 */
#include "effects/PatternBrush.h"

#include "document/DocResManager.h"
#include "document/LinkKey.h"
#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "platform/Math3D.h"
#include "scene/ABRender.h"

GW_REGISTER_CONSTRUCTOR(DS_PatternBrush);
GW_REGISTER_CONSTRUCTOR(DS_PatternBrushC);

namespace {

constexpr float kPi = 3.1415927f;

// A link whose file name ends in "dll" names a module resource.
bool NamesModule(const std::wstring& path) {
    // Without this check the subtraction below would wrap around for a shorter path and substr
    // would throw.
    if (path.size() < 3) return false;
    const std::wstring tail = path.substr(path.size() - 3);
    return (tail[0] == L'd' || tail[0] == L'D') && (tail[1] == L'l' || tail[1] == L'L') &&
           (tail[2] == L'l' || tail[2] == L'L');
}

}  // namespace

DS_PatternBrush::DS_PatternBrush() {
    EffectLink().Assign(LinkKey{L"common_res.dll", kEffectId});
    Speed() = MediaSpeedParam(50, 0.02f, 0.0f);
    // ComputeValues lets the fade into the alpha only in speed mode 1; in other modes the brush
    // stays at full alpha.
    Timeline().SpeedModeParam().Store(1);
    Timeline().SetReserved(1, 6, 0);
}

// The prepared picture and the animation state are copied along with the parameters, so a clone
// goes on from the same frame. The frame textures themselves are shared.
DS_PatternBrush::DS_PatternBrush(const DS_PatternBrush& other)
    : DS_FX_Constructor(other),
      pattern_(other.pattern_),
      verticalMirror_(other.verticalMirror_.Value()),
      horizontalMirror_(other.horizontalMirror_.Value()),
      rotation_(other.rotation_.Value()),
      patternScale_(other.patternScale_),
      offsetX_(other.offsetX_),
      offsetY_(other.offsetY_),
      frames_(other.frames_),
      displayTimes_(other.displayTimes_),
      patternWidth_(other.patternWidth_),
      patternHeight_(other.patternHeight_),
      horizontalRepeats_(other.horizontalRepeats_),
      verticalRepeats_(other.verticalRepeats_),
      currentFrame_(other.currentFrame_),
      lastFrameSwitch_(other.lastFrameSwitch_) {}

DS_PatternBrush::~DS_PatternBrush() = default;

void DS_PatternBrush::Prepare(IDirect3DTexture9* mask) {
    DS_FX_Constructor::Prepare(mask);
    // A module's multi-frame package comes first; a module picture that is no package, and
    // every picture of the document, is the plain picture of the link.
    const TextureSet* set = nullptr;
    if (NamesModule(pattern_.Path())) set = pattern_.GetPackageTextureSet();
    if (!set || set->frames.empty()) set = pattern_.GetTextureSet();
    if (set) {
        SetPatternPicture(set->frames, set->delays, set->width, set->height);
    } else {
        // The zero size makes Draw return early.
        SetPatternPicture({}, {}, 0, 0);
    }
}

void DS_PatternBrush::SetPatternPicture(std::vector<Microsoft::WRL::ComPtr<IDirect3DTexture9>> frames,
                                        std::vector<float> displayTimes, UINT width, UINT height) {
    frames_ = std::move(frames);
    displayTimes_ = std::move(displayTimes);
    patternWidth_ = width;
    patternHeight_ = height;
    currentFrame_ = 0;
}

void DS_PatternBrush::FrameMove(float t) {
    DS_FX_Constructor::FrameMove(t);
    const float c = Clock();
    // When the clock has jumped back, the switch time follows it. Otherwise the elapsed time would
    // be negative and the frame would hold until the clock had caught up.
    if (c < lastFrameSwitch_) lastFrameSwitch_ = c;
    if (displayTimes_.empty()) return;
    // Protects the index below when the list of times is shorter than the one the frame was
    // counted with.
    if (currentFrame_ >= displayTimes_.size()) currentFrame_ = 0;
    // At most one frame is advanced per call, and timing restarts at the current clock: with a
    // display time of 0.1 and 0.35 elapsed, the next frame shows and the rest is dropped.
    if (displayTimes_[currentFrame_] < c - lastFrameSwitch_) {
        lastFrameSwitch_ = c;
        currentFrame_ = static_cast<uint32_t>((currentFrame_ + 1) % displayTimes_.size());
    }
}

DS_PatternBrush::Values DS_PatternBrush::ComputeValues(UINT layerWidth, UINT layerHeight, float fade) const {
    Values values{};
    const float alpha = Timeline().SpeedMode() == 1 ? fade : 1.0f;
    values.mixColor[0] = values.mixColor[1] = values.mixColor[2] = 1.0f;
    values.mixColor[3] = alpha;
    const float scale = patternScale_.Output() >= kMinimumPatternScale ? patternScale_.Output() : kMinimumPatternScale;
    const auto width = static_cast<float>(patternWidth_);
    const auto height = static_cast<float>(patternHeight_);
    // The repeat count is the layer size over the scaled tile size: a layer 800 wide and a pattern
    // 100 wide at scale 0.5 give 16. A pattern without size gives 0 instead of a division by zero.
    values.horizontalRepeats = width > 0 ? static_cast<float>(layerWidth) / (width * scale) : 0.0f;
    values.verticalRepeats = height > 0 ? static_cast<float>(layerHeight) / (height * scale) : 0.0f;
    values.scale[0] = height > 0 ? width / height : 1.0f;
    values.scale[1] = 1.0f;
    values.offset[0] = offsetX_.Output();
    values.offset[1] = offsetY_.Output();
    // A negative repeat count runs the pattern coordinate backwards, which mirrors the tiles
    // without changing their size.
    const float h = horizontalMirror_.Value() != 0 ? -values.horizontalRepeats : values.horizontalRepeats;
    const float v = verticalMirror_.Value() != 0 ? -values.verticalRepeats : values.verticalRepeats;
    D3DXMATRIX scaling, rotation, m;
    MatrixScaling(&scaling, h, v, 1.0f);
    MatrixRotationZ(&rotation, static_cast<float>(rotation_.Value()) * kPi / 180.0f);
    // Scaling comes first, so the horizontal count multiplies the first row and the vertical count
    // the second. Without rotation the four values sent are h, 0, 0, v.
    MatrixMultiply(&m, &scaling, &rotation);
    values.coordTransform[0] = m._11;
    values.coordTransform[1] = m._12;
    values.coordTransform[2] = m._21;
    values.coordTransform[3] = m._22;
    return values;
}

void DS_PatternBrush::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    const Values values = ComputeValues(layer.GetPictureWidth(), layer.GetPictureHeight(), Timeline().Visibility());
    if (effect) effect->SetFloatArray("mix_color", values.mixColor, 4);
    if (patternHeight_ == 0) return;
    if (effect && !frames_.empty()) {
        // The index is counted against the display times, which can outnumber the frames; the
        // first frame then stands in.
        const size_t frame = currentFrame_ < frames_.size() ? currentFrame_ : 0;
        effect->SetTexture("Pattern", frames_[frame].Get());
    }
    // Stored even without an effect, so the getters report the repeats of the latest draw that had
    // a pattern.
    horizontalRepeats_ = values.horizontalRepeats;
    verticalRepeats_ = values.verticalRepeats;
    if (!effect) return;
    effect->SetFloatArray("scale", values.scale, 2);
    effect->SetFloatArray("offset", values.offset, 2);
    effect->SetFloatArray("coord_transf", values.coordTransform, 4);
    DrawStandardPass(layer);
}
