/*
 * Draws animated flames over the region as an indexed grid. Prepare takes the effect, the mask and
 * the two pictures, then creates and fills the grid. For each draw, ComputeValues turns the speed
 * clock, the fade and the stored parameters into shader values, and Draw sends them together with
 * matrices and textures. Draw uses what Prepare left behind and the clock as it then stands, so it
 * comes after both Prepare and FrameMove. ReadBody accepts three record layouts, and the two older
 * ones bypass Fields.
 */
#include "effects/FireFX.h"

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "scene/ABRender.h"
#include "scene/SceneView.h"

GW_REGISTER_CONSTRUCTOR(DS_FireFX);

DS_FireFX::DS_FireFX() {
    EffectLink().Assign(LinkKey{L"common_res.dll", kEffectId});
    // Replaces the base's default speed value of 0; the scroll offsets in ComputeValues are plain
    // multiples of the clock this parameter drives.
    Speed() = MediaSpeedParam(50, 0.02f, 0.0f);
}

// Written out member by member, so a new member has to be added here too or a clone silently gets
// its default. The textures are shared by reference count, which lets a clone of a prepared fire
// keep its pictures.
DS_FireFX::DS_FireFX(const DS_FireFX& other)
    : DS_FX_Constructor(other),
      firstColour_(other.firstColour_.Value()),
      secondColour_(other.secondColour_.Value()),
      unused_(other.unused_.Value()),
      pattern_(other.pattern_),
      noise_(other.noise_),
      density_(other.density_),
      brightness_(other.brightness_),
      tiling_(other.tiling_),
      patternTexture_(other.patternTexture_),
      noiseTexture_(other.noiseTexture_) {}

DS_FireFX::~DS_FireFX() = default;

void DS_FireFX::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    // The fire's own parameters are absent from such a record and keep the defaults of the
    // constructor.
    if (version <= 1) {
        gw::ReadSection(static_cast<DS_FX_Constructor&>(*this), stream);
        return;
    }
    if (version == 2) {
        // The region and the base's reserved value travelled with the fire's own fields then.
        Region().Read(stream);
        // The calls must stay in exactly this order because the stream is sequential. It differs
        // from Fields in the region at the front and the base's reserved value between noise and
        // density.
        firstColour_.Read(stream);
        secondColour_.Read(stream);
        unused_.Read(stream);
        pattern_.Read(stream);
        noise_.Read(stream);
        ReservedParam().Read(stream);
        density_.Read(stream);
        brightness_.Read(stream);
        tiling_.Read(stream);
        gw::ReadSection(static_cast<DS_FX_Constructor&>(*this), stream);
        return;
    }
    gw::FieldReader fields(stream, version);
    Fields(fields);
}

namespace {

// The pointer is borrowed from the texture set; the ComPtr members it is assigned to in Prepare
// take their own reference.
IDirect3DTexture9* CurrentFrameOf(const DS_ImageFileLink& link) {
    const TextureSet* set = link.GetTextureSet();
    return set ? set->CurrentFrame() : nullptr;
}

}  // namespace

void DS_FireFX::Prepare(IDirect3DTexture9* mask) {
    DS_FX_Constructor::Prepare(mask);
    // A link without a picture leaves its texture empty; the shader then samples zero and the
    // flames stay out.
    patternTexture_ = CurrentFrameOf(pattern_);
    noiseTexture_ = CurrentFrameOf(noise_);
    // The grid has to exist before it can be filled, so a failed creation skips the fill. The
    // textures stay set in that case, and Draw checks for the buffers itself.
    if (SUCCEEDED(CreateGrid(kGridCells, kGridCells))) RebuildGrid();
}

float DS_FireFX::EffectiveTiling() const {
    const float tiling = tiling_.Output();
    return tiling >= kMinimumTiling ? tiling : kMinimumTiling;
}

ScreenQuad DS_FireFX::GridCorners() const {
    // A smaller tiling means more tiles: 0.5 lets u run to 2, and the lower limit of 0.01 lets it
    // run to 100. The limit also keeps this division away from zero.
    const float u = 1.0f / EffectiveTiling();
    // Corners 0 and 1 share u = 0, corners 2 and 3 the far u; v is 0 on corners 0 and 2 and 1 on
    // corners 1 and 3. Another corner order would twist the picture.
    static constexpr float kU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr float kV[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ScreenQuad quad;
    for (size_t k = 0; k < MediaQuad::kCorners; ++k) {
        const D3DXVECTOR3& p = Region().corners[k].Value();
        quad.corners[k] = {p.x, p.y, p.z, kU[k] * u, kV[k]};
    }
    return quad;
}

// Draw never refills the grid, so a changed region or tiling shows only after this has run again.
void DS_FireFX::RebuildGrid() { MutableGrid().Fill(GridCorners()); }

DS_FireFX::Values DS_FireFX::ComputeValues(float fade, int32_t picturePosition, float screenScaleX,
                                           float screenScaleY) const {
    Values v{};
    const float c = Clock();
    v.c11[0] = v.c12[0] = v.c13[0] = 0.0f;
    // Only the second component moves, so the scroll follows one axis. The unequal factors make
    // the three offsets drift apart: at clock 10 they are 13, 21 and 23.
    v.c11[1] = 1.3f * c;
    v.c12[1] = 2.1f * c;
    v.c13[1] = 2.3f * c;
    const D3DXVECTOR3 k1 = secondColour_.ToVector();
    const D3DXVECTOR3 k2 = firstColour_.ToVector();
    v.colorK1[0] = k1.x;
    v.colorK1[1] = k1.y;
    v.colorK1[2] = k1.z;
    // K2 is the difference between the colours, not a colour: K1 alone is the second colour and K1
    // + K2 the first. Components may be negative.
    v.colorK2[0] = k2.x - k1.x;
    v.colorK2[1] = k2.y - k1.y;
    v.colorK2[2] = k2.z - k1.z;
    const bool offscreen = picturePosition == kOffscreen;
    v.bgScaleFactor[0] = offscreen ? 1.0f : screenScaleX;
    v.bgScaleFactor[1] = offscreen ? 1.0f : screenScaleY;
    // The square dims the flames faster than the fade itself: at fade 0.5 a quarter of the
    // brightness is left.
    v.brightness = fade * fade * brightness_.Output();
    // Fades the density towards -1 instead of 0. Full fade gives the density unchanged, fade 0
    // gives -1, and a density of 0 at fade 0.5 gives -0.5.
    v.density = fade * (density_.Output() + 1.0f) - 1.0f;
    return v;
}

void DS_FireFX::Draw(DS_ABRender& layer) {
    Effect* effect = LoadedEffect();
    const DistortionGrid::Mesh* grid = Grid().Buffers();
    if (!effect || !grid) return;
    const DS_SceneView& view = DS_SceneView::Process();
    effect->SetMatrix("WorldViewProj", view.PictureToClip(grid->World()));
    effect->SetMatrix("ViewProj", view.PlacementToClip());
    effect->SetTexture("Noise", noiseTexture_.Get());
    effect->SetTexture("Pattern", patternTexture_.Get());
    const Values v = ComputeValues(Timeline().Visibility(), view.Position(), view.ScreenScaleX(), view.ScreenScaleY());
    effect->SetFloatArray("c11", v.c11, 2);
    effect->SetFloatArray("c12", v.c12, 2);
    effect->SetFloatArray("c13", v.c13, 2);
    effect->SetFloatArray("ColorK1", v.colorK1, 3);
    effect->SetFloatArray("ColorK2", v.colorK2, 3);
    effect->SetFloatArray("bg_scale_factor", v.bgScaleFactor, 2);
    effect->SetTexture("Mask", MaskTexture());
    effect->SetTexture("Background", layer.GetSceneTexture());
    effect->SetFloat("Brightness", v.brightness);
    effect->SetFloat("Density", v.density);
    // The flames have one technique; the switch plays no part.
    effect->SetTechnique("Main");
    layer.DrawIndexedWithEffect(*grid, *effect);
}
