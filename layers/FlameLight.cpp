/*
 * Lights the foot of the picture with a fire effect and bends the finished slide through a
 * drifting bump texture. BeginDraw puts the fire quad over the picture before the layers above are
 * drawn; EndDraw takes the off-screen image, sends it through HeatDistortion and leaves the rest
 * to the base. AdvanceFrame feeds both effects their time. The two quads get buffers in
 * CreateDeviceResources and their real corners in OnPictureChanged, which therefore has to run
 * after the buffers exist.
 */
#include "layers/FlameLight.h"

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "platform/CurrentDevice.h"
#include "platform/Effect.h"
#include "platform/Math3D.h"
#include "scene/SceneView.h"

GW_REGISTER_LAYER(DS_FlameLight);

namespace {

// Corners are x, y, z, u, v in triangle-strip order. If the lock fails the mesh keeps its old
// vertices.
void WriteQuad(DS_SimpleMesh<DX_V::XYZUV>& mesh, const DX_V::XYZUV (&corners)[4]) {
    if (DX_V::XYZUV* v = mesh.LockVertices()) {
        for (int i = 0; i < 4; ++i) v[i] = corners[i];
        mesh.UnlockVertices();
    }
}

}  // namespace

HeatDistortion::HeatDistortion() = default;
HeatDistortion::~HeatDistortion() = default;

bool HeatDistortion::CreateHeat(IDirect3DDevice9* device) {
    quad_.CreateVertexBuffer(device, 4);
    quad_.SetPrimitiveType(D3DPT_TRIANGLESTRIP);
    quad_.SetPrimitiveCount(2);
    // The 800 × 600 corners hold only until SetHeatSize knows the picture's size.
    WriteQuad(quad_, {{0, 600, 0, 0, 1}, {0, 0, 0, 0, 0}, {800, 600, 0, 1, 1}, {800, 0, 0, 1, 0}});
    // Both are dropped first, so a failed reload leaves null pointers, which AdvanceHeat and
    // DrawHeat can cope with, and not a stale effect.
    effect_.reset();
    bumpTexture_.Reset();
    if (const TextureSet* set = bumpPicture.GetTextureSet()) bumpTexture_ = set->CurrentFrame();
    effect_ = effectLink.GetEffect();
    return effect_ != nullptr;
}

void HeatDistortion::SetHeatSize(float width, float height) {
    WriteQuad(quad_, {{0, height, 0, 0, 1}, {0, 0, 0, 0, 0}, {width, height, 0, 1, 1}, {width, 0, 0, 1, 0}});
    // Height over width: an 800 × 600 picture gives 0.75. A width of zero gives 1 and avoids the
    // division.
    aspect_ = width > 0.0f ? height / width : 1.0f;
}

void HeatDistortion::AdvanceHeat(float t) {
    if (!effect_) return;
    speed.Advance(t);
    const float c = speed.Accumulated();
    effect_->SetFloat("stenght", strength.Output() * 0.05f);
    // The bump picture drifts diagonally: u grows by the clock while v falls by the same amount.
    const float offset[2] = {c, -c};
    effect_->SetFloatArray("Offset", offset, 2);
    const float s = bumpScale.Output();
    // The second factor follows the picture's proportion: with s = 0.4 on an 800 × 600 picture the
    // pair is 0.4 and 0.3.
    const float scale[2] = {s, aspect_ * s};
    effect_->SetFloatArray("bump_scale", scale, 2);
}

void HeatDistortion::DrawHeat(IDirect3DDevice9* device, IDirect3DTexture9* scene) {
    if (!effect_ || !device || !quad_.HasVertices()) return;
    effect_->SetTexture("SceneTex", scene);
    effect_->SetTexture("Bumpmap", bumpTexture_.Get());
    effect_->SetTechnique("BumpmapDistortLow2");
    UINT first = 0;
    if (FAILED(quad_.BindVertices(device, first))) return;
    UINT passes = 0;
    if (FAILED(effect_->Begin(&passes, 0))) return;
    for (UINT pass = 0; pass < passes; ++pass) {
        // A pass that fails to begin is skipped without EndPass, while End below still closes the
        // successful Begin.
        if (FAILED(effect_->BeginPass(pass))) continue;
        // Set after BeginPass, because a pass may install a vertex shader of its own; the quad
        // needs fixed-function vertex processing with its own vertex format.
        device->SetVertexShader(nullptr);
        device->SetFVF(DX_V::XYZUV::kFVF);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, first, 2);
        effect_->EndPass();
    }
    effect_->End();
}

DS_FlameLight::DS_FlameLight() {
    fire_.Pattern().Assign(LinkKey{L"common_res.dll", kPatternPictureId});
    fire_.Noise().Assign(LinkKey{L"common_res.dll", kNoisePictureId});
}

DS_FlameLight::~DS_FlameLight() = default;

void DS_FlameLight::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    if (version >= 2) {
        gw::FieldReader fields(stream, version);
        Fields(fields);
        return;
    }
    // The order of these reads is the version 1 layout itself. Moving one would shift everything
    // after it.
    fireOn_.Read(stream);
    heatOn_.Read(stream);
    flameHeight_.Read(stream);
    uint32_t fireSpeed = 0;
    stream.ReadUInt(fireSpeed);
    fire_.Speed().Set(fireSpeed);
    heat_.bumpPicture.Read(stream);
    heat_.effectLink.Read(stream);
    heat_.speed.Read(stream);
    heat_.strength.Read(stream);
    heat_.bumpScale.Read(stream);
    // The first layout named two more files, which nothing uses any longer.
    for (int i = 0; i < 2; ++i) {
        // Both values are read only to move the stream on to the nested base section.
        std::wstring path;
        int64_t stamp = 0;
        stream.ReadString(path);
        stream.ReadInt64(stamp);
    }
    gw::ReadSection(static_cast<DS_2D_Light&>(*this), stream);
}

// The band is always 0.65 of the picture high; flameHeight moves it down and does not stretch it.
// For a picture 600 high, 0 gives 210 to 600 and 20 gives 270 to 660, so part of the flames then
// lies below the picture.
std::pair<float, float> DS_FlameLight::FlameBand(float pictureHeight, unsigned flameHeight) {
    const float bottom = (static_cast<float>(flameHeight) * 0.005f + 1.0f) * pictureHeight;
    return {bottom + -0.65f * pictureHeight, bottom};
}

void DS_FlameLight::CreateDeviceResources() {
    DS_2D_Light::CreateDeviceResources();
    IDirect3DDevice9* device = RenderDevice();
    fireMesh_.CreateVertexBuffer(device, 4);
    fireMesh_.SetPrimitiveType(D3DPT_TRIANGLESTRIP);
    fireMesh_.SetPrimitiveCount(2);
    WriteQuad(fireMesh_, {{0, 0, 0, 0, 0}, {800, 0, 0, 1, 0}, {0, 600, 0, 0, 0.95f}, {800, 600, 0, 1, 0.95f}});
    // Without a heat effect the parameter itself is switched off, so WantsScenePass answers false
    // and EndDraw skips the heat pass.
    if (!heat_.CreateHeat(device)) heatOn_.Set(0);
    OnPictureChanged();
    fire_.Prepare(nullptr);
}

void DS_FlameLight::OnPictureChanged() {
    // Loaded first, because the sizes read from the picture record below shape both quads.
    LoadPicture();
    SetScreenSize(SurfaceWidth(), SurfaceHeight());
    DS_2D_Light::SetScreenSize(SurfaceWidth(), SurfaceHeight());
    const float W = static_cast<float>(PictureRecord().width);
    const float H = static_cast<float>(PictureRecord().height);
    heat_.SetHeatSize(W, H);
    const auto [top, bottom] = FlameBand(H, flameHeight_.Value());
    WriteQuad(fireMesh_, {{0, top, 0, 0, 0}, {W, top, 0, 1, 0}, {0, bottom, 0, 0, 0.95f}, {W, bottom, 0, 1, 0.95f}});
}

void DS_FlameLight::RestoreDeviceResources() {
    // The base brings back the resource manager's objects and the off-screen pair after a
    // reset; the flames' own states follow.
    DS_2D_Light::RestoreDeviceResources();
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    D3DXMATRIX identity;
    MatrixIdentity(&identity);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // SELECTARG1 passes the texture colour through alone, and stage 1 is off, so plain quads show
    // their picture unlit and untinted.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    for (DWORD sampler = 0; sampler < 4; ++sampler) {
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // With no depth test, whatever is drawn later covers what came before; the layer relies on
    // that order.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    DS_2D_Light::SetScreenSize(SurfaceWidth(), SurfaceHeight());
}

void DS_FlameLight::AdvanceFrame(float t) {
    fire_.FrameMove(t);
    DS_2D_Light::AdvanceFrame(t);
    heat_.AdvanceHeat(t);
}

void DS_FlameLight::BeginDraw(bool /*keepTarget*/) {
    // The caller's keepTarget is ignored and the base gets false. The flames come after this call,
    // so they lie over the picture.
    DS_2D_Light::BeginDraw(false);
    Effect* effect = fire_.LoadedEffect();
    if (fireOn_.Value() == 0 || !effect || !fireMesh_.HasVertices()) return;
    const DS_SceneView& scene = DS_SceneView::Process();
    effect->SetMatrix("WorldViewProj", scene.PictureToClip(fireMesh_.World()));
    effect->SetMatrix("ViewProj", scene.PlacementToClip());
    effect->SetTexture("Noise", fire_.NoiseTexture());
    effect->SetTexture("Pattern", fire_.PatternTexture());
    const float c = fire_.Clock();
    // Three vertical offsets run at different rates from one clock: at c = 0.5 they are 0.65, 1.05
    // and 1.15. The horizontal parts stay 0.
    const float c11[2] = {0.0f, 1.3f * c}, c12[2] = {0.0f, 2.1f * c}, c13[2] = {0.0f, 2.3f * c};
    effect->SetFloatArray("c11", c11, 2);
    effect->SetFloatArray("c12", c12, 2);
    effect->SetFloatArray("c13", c13, 2);
    effect->SetTechnique("AsEffect");
    DrawWithEffect(fireMesh_, *effect);
}

void DS_FlameLight::EndDraw(bool keepTarget) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    // Without off-screen textures the slide went straight to the back buffer: no heat pass.
    if (heatOn_.Value() != 0 && Offscreen()) {
        // The off-screen pass has to end before its texture can be read as the source of the heat
        // quad.
        const RenderTargetPair* pair = EndOffscreen(false);
        DS_SceneView::Process().SetObjectTransform(device, heat_.Quad().World());
        if (pair && pair->Current()) heat_.DrawHeat(device, pair->Current());
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DS_2D_Light::EndDraw(keepTarget);
    // Blending is switched on again after the base has finished, matching the state
    // RestoreDeviceResources sets up.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}
