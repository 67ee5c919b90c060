/*
 * Shows a picture, or a whole scene, through a simulated water surface with specular highlights.
 * AdvanceFrame adds drops at the set rate and updates the surface. Without a scene pass BeginDraw
 * hands the picture straight to DrawWater; with one, the base draws off-screen and EndDraw gives
 * that texture to DrawWater. Lighting is switched on only inside DrawWater. SetScreenSize
 * remembers the size so that the projection can be worked out again after a picture change or a
 * device restore.
 */
#include "layers/WaterRingLight.h"

#include <algorithm>
#include <cmath>

#include "document/ReaderRegistry.h"
#include "platform/CurrentDevice.h"
#include "platform/Math3D.h"
#include "scene/SceneView.h"

GW_REGISTER_LAYER(DS_WaterRingLight);

namespace {

// The picture's height ÷ width; a picture that could not be read counts as square.
float PictureRatio(const DS_2D_Light::Picture& picture) {
    return picture.aspect > 0.0f && std::isfinite(picture.aspect) ? picture.aspect : 1.0f;
}

}  // namespace

DS_WaterRingLight::DS_WaterRingLight() : surface_(std::make_unique<WaterSurface>()) {
    MatrixIdentity(&world_);
    MatrixIdentity(&view_);
    MatrixIdentity(&pose_);
    MatrixIdentity(&projection_);
}

DS_WaterRingLight::~DS_WaterRingLight() = default;

// A value of 50 gives 2.0 here but 1.5 in AspectFactor and DensityFactor; 0 gives 1.0 in all
// three.
float DS_WaterRingLight::StepFactor() const { return 1.0f + static_cast<float>(waveSpeed_.Value()) * 0.02f; }
float DS_WaterRingLight::AspectFactor() const { return 1.0f + static_cast<float>(gridAspect_.Value()) * 0.01f; }
float DS_WaterRingLight::DensityFactor() const { return 1.0f + static_cast<float>(gridDensity_.Value()) * 0.01f; }
float DS_WaterRingLight::SurfaceDropStrength() const {
    return 0.1f + static_cast<float>(dropStrength_.Value()) * 0.01f * 0.7f;
}
// Two straight pieces that meet at 0.99: 0 gives 0.9 and each step adds 0.0018 up to 50; from
// there a step adds a tenth of that, so 100 gives 0.999, still below 1.
float DS_WaterRingLight::SurfaceDamping() const {
    const unsigned v = damping_.Value();
    if (v < 50) return 0.9f + static_cast<float>(v) * 0.09f * 0.02f;
    // Beyond 100 the surface would keep more than it gets and the rings would grow without end.
    return 0.99f + static_cast<float>(std::min(v, 100u) - 50) * 0.009f * 0.02f;
}
float DS_WaterRingLight::SurfaceRefractionDepth() const { return static_cast<float>(refractionDepth_.Value()) * 0.01f; }

template <class Draw>
void DS_WaterRingLight::Unlit(Draw draw) {
    // Lighting is on only while the water itself is drawn (DrawWater); the objects' services
    // must never light their unlit vertices black.
    if (IDirect3DDevice9* device = RenderDevice()) device->SetRenderState(D3DRS_LIGHTING, FALSE);
    draw();
}

void DS_WaterRingLight::DrawSpritesWithEffect(const DS_IndexedMesh<DX_V::PCT>& mesh, Effect* effect,
                                              UINT primitiveCount, float passWeight) {
    Unlit([&] { DS_2D_Light::DrawSpritesWithEffect(mesh, effect, primitiveCount, passWeight); });
}
void DS_WaterRingLight::DrawModel(const DS_Model& model) {
    Unlit([&] { DS_2D_Light::DrawModel(model); });
}
void DS_WaterRingLight::DrawSpriteArray(const SpriteArrayDraw& sprites) {
    Unlit([&] { DS_2D_Light::DrawSpriteArray(sprites); });
}
void DS_WaterRingLight::DrawModelBothSides(const DS_Model& model) {
    Unlit([&] { DS_2D_Light::DrawModelBothSides(model); });
}

void DS_WaterRingLight::RebuildGrid() {
    WaterSurface& surface = *surface_;
    surface.stepFactor = StepFactor();
    surface.dropStrength = SurfaceDropStrength();
    surface.damping = SurfaceDamping();
    surface.refractionDepth = SurfaceRefractionDepth();
    const float ratio = PictureRatio(PictureRecord());
    surface.ResizeGrid(RenderDevice(), kWaterDepth / ratio, kWaterDepth, AspectFactor(), DensityFactor());
    surface.AddDrop();
}

void DS_WaterRingLight::SetMaterial(IDirect3DDevice9* device) const {
    D3DMATERIAL9 material{};
    // Black diffuse leaves only the specular highlight as the directional light's contribution;
    // the picture itself comes from the texture stage, which ignores the lit diffuse colour.
    material.Diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    const float s = specularLevel_.Output();
    material.Specular = {s, s, s, 0.0f};
    material.Power = specularPower_.Output();
    device->SetMaterial(&material);
}

void DS_WaterRingLight::CreateDeviceResources() {
    DS_2D_Light::CreateDeviceResources();
    surface_->FillRefractionTable();
    // A quarter turn about x makes the eye, kEyeHeight above the water, look straight down in the
    // right-handed setup; the view is the inverse of this pose.
    MatrixRotationX(&pose_, -1.5707964f);
    pose_._41 = 0.0f;
    pose_._42 = kEyeHeight;
    pose_._43 = 0.0f;
    MatrixInverse(&view_, nullptr, &pose_);
    RebuildGrid();
    if (IDirect3DDevice9* device = RenderDevice()) SetMaterial(device);
}

void DS_WaterRingLight::RestoreDeviceResources() {
    // The base brings back the resource manager's objects and the off-screen pair; the water's
    // own states follow.
    DS_2D_Light::RestoreDeviceResources();
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    // A Direct3D 9 device loses its render states, lights and transforms on a reset, so those the
    // water relies on are set again here.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = lightColour_;
    light.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = lightDirection_;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    SetMaterial(device);
    device->SetTransform(D3DTS_VIEW, &view_);
    device->SetTransform(D3DTS_WORLD, &world_);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    }
    // Stage 0 keeps showing its texture: the picture drawn off-screen in scene mode goes
    // through it before the water has set anything.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // Refraction can push texture coordinates past the edge; mirroring makes u = 1.1 read at 0.9
    // instead of jumping to the opposite side.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    RebuildGrid();
    SetScreenSize(savedWidth_, savedHeight_);
}

void DS_WaterRingLight::ReleaseDeviceResources() {
    DS_2D_Light::ReleaseDeviceResources();
    surface_->ReleaseBuffers();
}

void DS_WaterRingLight::SetScreenSize(int32_t width, int32_t height) {
    savedWidth_ = width;
    savedHeight_ = height;
    // A size of 0 is saved but stops here, before the division by height, and the former
    // projection stays.
    if (width == 0 || height == 0) return;
    DS_2D_Light::SetScreenSize(width, height);
    const float c = PictureRatio(PictureRecord());
    const float d = static_cast<float>(width) / static_cast<float>(height);
    float f = 0.0f, e = 0.0f;
    // Compares surface and picture proportions. A 4:3 picture (c = 0.75) on a 16:9 surface (d ≈
    // 1.78) gives 1.33: the half height is 15 and the half width 26.7. Otherwise the half width is
    // half the grid's width and the height follows, so the full width fits.
    if (c * d > 1.0f) {
        f = d * 15.0f;
        e = 15.0f;
    } else {
        f = (kWaterDepth / c) * 0.5f;
        e = f / d;
    }
    MatrixOrthoOffCenterRH(&projection_, -f, f, -e, e, -1.0f, 2000.0f);
    if (IDirect3DDevice9* device = RenderDevice()) device->SetTransform(D3DTS_PROJECTION, &projection_);
}

void DS_WaterRingLight::SetPicturePosition(int32_t position) {
    DS_2D_Light::SetPicturePosition(position);
    SetScreenSize(savedWidth_, savedHeight_);
}

void DS_WaterRingLight::AdvanceFrame(float t) {
    DS_2D_Light::AdvanceFrame(t);
    // After a jump back in time the count restarts from t; otherwise no drop would fall until the
    // old time was passed again.
    if (t < lastDropTime_) lastDropTime_ = t;
    const float rate = dropRate_.Output();
    // With a rate of 4 a drop falls once more than 0.25 has passed since the last one; one call
    // adds at most one timed drop, however long the gap.
    if (rate > 0.0f && 1.0f / rate < t - lastDropTime_) {
        surface_->AddDrop();
        lastDropTime_ = t;
    }
    surface_->UpdateSurface(D3DXVECTOR3(pose_._41, pose_._42, pose_._43));
}

void DS_WaterRingLight::DrawWater(IDirect3DTexture9* texture) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTransform(D3DTS_WORLD, &world_);

    // The camera's pan moves the water's picture with it, in units of the grid.
    const DS_SceneView& scene = DS_SceneView::Process();
    D3DXMATRIX m;
    MatrixMultiply(&m, &scene.Extra(), &scene.Camera());
    MatrixMultiply(&m, &m, &scene.Zoom());
    const float pictureWidth = static_cast<float>(GetPictureWidth());
    const float pictureHeight = static_cast<float>(GetPictureHeight());
    // The offset divided by the scale is the pan in picture pixels, then a fraction of the
    // picture: _41 = 200, _11 = 2 and width 400 give 0.25, a quarter of the grid. A zero scale or
    // size means no pan.
    const float tx = m._11 != 0.0f && pictureWidth > 0.0f ? (m._41 / m._11) / pictureWidth : 0.0f;
    const float ty = m._22 != 0.0f && pictureHeight > 0.0f ? (m._42 / m._22) / pictureHeight : 0.0f;
    const float W = surface_->Width();
    const float H = surface_->Depth();
    D3DXMATRIX view, shift, rotation = scene.PictureRotation(), centre;
    MatrixTranslation(&shift, W * tx + W / 2.0f, 0.0f, H * ty + H / 2.0f);
    // view_ turns z into -y, so without pan or rotation this translation cancels the half-grid
    // shift. The rotation sits between the two and therefore acts on the shifted grid.
    MatrixTranslation(&centre, -W / 2.0f, H / 2.0f, 0.0f);
    MatrixMultiply(&view, &shift, &view_);
    MatrixMultiply(&view, &view, &rotation);
    MatrixMultiply(&view, &view, &centre);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection_);

    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    surface_->DrawSurface(device);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // The water has replaced world, view and projection; what is drawn next needs the scene's.
    scene.ApplyTransforms(device);
}

void DS_WaterRingLight::BeginDraw(bool keepTarget) {
    if (WantsScenePass()) {
        // The water must wait for EndDraw here, as its texture is the finished off-screen scene.
        DS_2D_Light::BeginDraw(false);
        return;
    }
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    // Where the water does not reach (a surface of other proportions than the picture) the
    // last frame would otherwise stay behind the border bars.
    if (!keepTarget) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawWater(PictureRecord().texture.Get());
}

void DS_WaterRingLight::EndDraw(bool keepTarget) {
    if (WantsScenePass() && Offscreen()) {
        // Off-screen drawing ends first, because a texture must not be sampled while it is still
        // the render target.
        const RenderTargetPair* pair = EndOffscreen(true);
        if (pair && pair->Current()) DrawWater(pair->Current());
    }
    DS_2D_Light::EndDraw(keepTarget);
}

void DS_WaterRingLight::DrawFadeOverlay(const DS_SimpleMesh<DX_V::TPC>* mesh) {
    DS_2D_Light::DrawFadeOverlay(mesh);
    // Blending goes off again so that it does not carry over into later draws.
    if (IDirect3DDevice9* device = RenderDevice()) device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_WaterRingLight::DrawOverlay(const DS_SimpleMesh<DX_V::TPCT>& mesh) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DS_2D_Light::DrawOverlay(mesh);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}
