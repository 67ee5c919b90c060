/*
 * Draws a lake over the lower part of a layer's picture with three meshes: two triangles showing
 * the picture upside down through a bump map, a tinted gradient over them, and a thin gradient
 * band above the horizon. CreateDeviceResources makes the buffers, then OnPictureChanged has
 * MakeReflection copy the picture and PlaceLake fill in the geometry that ReflectQuad computes.
 * AdvanceFrame turns the bump matrix, and BeginDraw passes it to the device and draws the meshes
 * ahead of the slide's objects.
 */
#include "layers/FakeLake2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "layers/BumpTexture.h"
#include "particles/ScreenQuadMesh.h"
#include "platform/CurrentDevice.h"
#include "platform/Math3D.h"
#include "platform/PictureTexture.h"

GW_REGISTER_LAYER(FakeLake2D);

using Microsoft::WRL::ComPtr;

FakeLake2D::FakeLake2D() { MatrixIdentity(&bumpMatrix_); }
FakeLake2D::~FakeLake2D() = default;

// Corners run bottom left, top left, bottom right, top right. For h = 0.25 on a quad from y = 0 to
// 400, g is 0.75 and k is 1/3; the upper edge lands at y = 300 with v = 0.75 and the lower at y =
// 400 with v = 0.5, so v falls as y grows and the picture stands on its head. h must stay below 1,
// because g is a divisor.
ScreenQuad FakeLake2D::ReflectQuad(const ScreenQuad& quad, float h) {
    ScreenQuad r = quad;
    auto& c = r.corners;
    // Interpolations in the order the stored layouts were computed in, each rounded to float.
    const float g = 1.0f - h;
    const float k = 1.0f - (1.0f - 2.0f * h) / g;
    const float ya = c[0].y - g * (c[0].y - c[1].y);
    const float yb = c[2].y - g * (c[2].y - c[3].y);
    const float va = c[1].v - g * (c[1].v - c[0].v);
    const float vb = c[3].v - g * (c[3].v - c[2].v);
    c[0].v = va - k * (va - quad.corners[1].v);
    c[2].v = vb - k * (vb - quad.corners[3].v);
    c[1].v = va;
    c[3].v = vb;
    // s is twice the lake's height and f shifts the lake down until its lower edge meets the
    // quad's. In the example above s = 200 and f = 200, which puts c[1].y at 200 + 100.
    const float s = ya - k * (ya - c[0].y);
    const float f = c[0].y - s;
    c[0].y = s + f;
    c[1].y = f + ya;
    c[2].y = f + (yb - k * (yb - c[2].y));
    c[3].y = f + yb;
    return r;
}

int32_t FakeLake2D::BandHeight(float lakeHeight, float pictureHeight, uint32_t band, float h) {
    // Without a lake (or a picture) there is no band; the ratio would divide by zero.
    if (!(h > 0.0f) || !(pictureHeight > 0.0f)) return 0;
    // PlaceLake passes a lake of h × the picture's height, so h cancels and the band value comes
    // out in pixels, apart from float rounding: 100 / 400 * 7 / 0.25 = 7.
    const float n = lakeHeight / pictureHeight * static_cast<float>(band) / h;
    return std::isfinite(n) ? static_cast<int32_t>(n) : 0;
}

// The mirrored source ends at v = 1 - 2h, so 0.5 is the largest fraction that keeps it inside the
// picture.
float FakeLake2D::LakeFraction() const {
    // Horizon values above 100 would give the lake a negative height: no lake at all then.
    return std::clamp(horizon_.Output(), 0.0f, 0.5f);
}

// Sizes 0 to 4 give 128, 256, 512, 1024 and 2048 texels; other values are clamped before the
// shift.
UINT FakeLake2D::ReflectionEdge() const {
    return 128u << std::clamp(reflectionSize_.Value(), 0, kLargestReflectionSize);
}

// Objects get repeating textures for this draw; afterwards stage 0 is set to clamping, not to
// whatever it had before.
void FakeLake2D::DrawTexturedQuad(TexturedQuadObject& object, intptr_t argument) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    DS_2D_Light::DrawTexturedQuad(object, argument);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

void FakeLake2D::CreateDeviceResources() {
    DS_2D_Light::CreateDeviceResources();
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    const float h = LakeFraction();
    UINT backWidth = 0, backHeight = 0;
    BackBufferSize(device, backWidth, backHeight);
    const ScreenQuad q = ReflectQuad(
        ScreenQuad::FromRect(0.0f, 0.0f, static_cast<float>(backWidth), static_cast<float>(backHeight)), h);

    lakeMesh_.CreateVertexBuffer(device, 6);
    lakeMesh_.SetPrimitiveType(D3DPT_TRIANGLELIST);
    lakeMesh_.SetPrimitiveCount(2);

    const D3DCOLOR tint = tintColour_.ToD3DColor(0);
    WriteColouredQuad(device, tintQuad_, tint, q);
    WriteColouredQuad(device, bandQuad_, tint, q);
    const float a = tintOpacity_.Output();
    // With opacity 0.25 and fade 0.6, b is 0.1.
    const float b = a * (1.0f - tintFade_.Output());
    // The tint is strongest at the bottom of the lake; the band fades in towards the horizon
    // (its lower edge), where it meets the tint's upper edge at the same alpha.
    WriteCornerAlpha(tintQuad_, a, a, b, b);
    WriteCornerAlpha(bandQuad_, b, b, 0.0f, 0.0f);

    // Comes after the buffers, because PlaceLake writes picture-pixel positions into them in place
    // of the back-buffer ones above.
    OnPictureChanged();
    WriteColourKeepingAlpha(tintQuad_, tint);
    WriteColourKeepingAlpha(bandQuad_, tint);

    bumpMap_.Reset();
    if (DS_DocResManager* manager = CurrentResManager()) {
        bumpMap_ = SignedOffsetsFromPicture(device, manager->GuidImage(key_.Guid()));
    }
}

// Squeezes the whole picture into a square texture; normalised coordinates undo the distortion
// when the lake is drawn. reflection_ is assigned only after every step has succeeded, so a
// failure leaves it null. The managed pool lets the copy survive a device reset.
void FakeLake2D::MakeReflection() {
    reflection_.Reset();
    IDirect3DDevice9* device = RenderDevice();
    IDirect3DTexture9* picture = PictureRecord().texture.Get();
    if (!device || !picture) return;
    const UINT edge = ReflectionEdge();
    ComPtr<IDirect3DTexture9> texture;
    ComPtr<IDirect3DSurface9> source, target;
    if (FAILED(device->CreateTexture(edge, edge, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, texture.GetAddressOf(),
                                     nullptr)) ||
        FAILED(picture->GetSurfaceLevel(0, source.GetAddressOf())) ||
        FAILED(texture->GetSurfaceLevel(0, target.GetAddressOf())) ||
        FAILED(CopySurfaceScaled(target.Get(), source.Get(), PictureFilter::Smooth)))
        return;
    reflection_ = texture;
}

// LoadPicture has to run first: MakeReflection copies the picture's texture and PlaceLake reads
// its size.
void FakeLake2D::OnPictureChanged() {
    LoadPicture();
    SetScreenSize(SurfaceWidth(), SurfaceHeight());
    MakeReflection();
    SetScreenSize(SurfaceWidth(), SurfaceHeight());
    PlaceLake();
}

// Works in picture pixels. With a lake fraction of 0 the mirror and the tint shrink to zero height
// at the bottom edge, and BandHeight gives no band.
void FakeLake2D::PlaceLake() {
    const float W = static_cast<float>(PictureRecord().width);
    const float H = static_cast<float>(PictureRecord().height);
    const float h = LakeFraction();
    const ScreenQuad p = ReflectQuad(ScreenQuad::FromRect(0.0f, 0.0f, W, H), h);
    const auto& c = p.corners;

    const float T = bumpTiling_.Output();
    struct BumpCoordinate {
        float u, v;
    };
    // Two triangles, corners 1-0-2 and 1-2-3; the bump map runs from just inside its corner.
    static constexpr int kCornerOf[6] = {1, 0, 2, 1, 2, 3};
    const BumpCoordinate bump[6] = {{0.01f, 0.01f}, {0.01f, T}, {T, T}, {0.01f, 0.01f}, {T, T}, {T, 0.01f}};
    if (LakeVertex* v = lakeMesh_.LockVertices()) {
        for (int i = 0; i < 6; ++i) {
            const ScreenQuad::Corner& corner = c[kCornerOf[i]];
            v[i] = {corner.x, corner.y, 0.0f, bump[i].u, bump[i].v, corner.u, corner.v};
        }
        lakeMesh_.UnlockVertices();
    }

    WriteQuadCorners(tintQuad_, p);
    const int32_t n = BandHeight(c[2].y - c[1].y, H, horizonBand_.Value(), h);
    const float horizonY = c[1].y;
    const float width = c[3].x - c[0].x;
    ScreenQuad band = ScreenQuad::FromRect(c[0].x, horizonY - static_cast<float>(n), c[0].x + width, horizonY);
    WriteQuadCorners(bandQuad_, band);
}

// Writes a rotation by a, scaled by 0.04, so the ripple's direction turns while its strength stays
// constant: a = 0 puts 0.04 on the diagonal, a quarter turn puts -0.04 and 0.04 off it. Until the
// first call the matrix is the constructor's identity.
void FakeLake2D::AdvanceFrame(float t) {
    DS_2D_Light::AdvanceFrame(t);
    rippleSpeed_.Advance(t);
    const float a = (rippleSpeed_.Accumulated() * 0.5f) * 9.0f;
    bumpMatrix_._11 = std::cos(a) * 0.04f;
    bumpMatrix_._22 = bumpMatrix_._11;
    bumpMatrix_._12 = -std::sin(a) * 0.04f;
    bumpMatrix_._21 = std::sin(a) * 0.04f;
}

namespace {

// Direct3D reads the bump matrix states as the bits of a float; a plain cast to DWORD would turn
// 0.04 into 0.
DWORD FloatBits(float value) {
    DWORD bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

}  // namespace

// Stage 0 takes offsets from the bump map, multiplies them by the matrix and adds them to the
// coordinates of stage 1, which shows the reflection alone. Callers must point stage 1 at the
// second coordinate pair themselves.
void FakeLake2D::SetBumpStates(IDirect3DDevice9* device) const {
    device->SetTexture(0, bumpMap_.Get());
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(bumpMatrix_._11));
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(bumpMatrix_._12));
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(bumpMatrix_._21));
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(bumpMatrix_._22));
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTexture(1, reflection_.Get());
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
}

void FakeLake2D::RestoreDeviceResources() {
    // The base restores the resource manager's device objects and the off-screen pair, which
    // the objects on the lake need after a reset as on any other layer; the lake's own states
    // follow.
    DS_2D_Light::RestoreDeviceResources();
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    D3DMATRIX identity;
    MatrixIdentity(reinterpret_cast<D3DXMATRIX*>(&identity));
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Mirroring serves sampler 1, where the offsets can push coordinates past an edge;
    // SetBumpStates below switches sampler 0 to clamping.
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
        device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    }
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The bump map, its matrix and the clamping stay in force from this call; the stage operations
    // are replaced below, which leaves stage 1 off.
    SetBumpStates(device);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTexture(1, nullptr);
}

// Relies on the blend factors being set already. Stage 0's arguments go back to the texture, but
// blending stays on and both operations stay at SELECTARG1.
void FakeLake2D::DrawGradient(IDirect3DDevice9* device, const DS_SimpleMesh<DX_V::PC>& quad) const {
    if (!quad.HasVertices()) return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The quad's own alpha, whatever the objects of the previous frame left in stage 0.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    quad.Draw(device);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// The base gets false whatever the argument. Depth is cleared only if a depth surface exists,
// since Clear fails when asked for a missing one.
void FakeLake2D::BeginDraw(bool /*keepTarget*/) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    ComPtr<IDirect3DSurface9> depth;
    if (SUCCEEDED(device->GetDepthStencilSurface(depth.GetAddressOf())) && depth) {
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
    DS_2D_Light::BeginDraw(false);

    if (lakeMesh_.HasVertices()) {
        // The mirror image covers the lower picture: it is drawn opaque, whatever blending the
        // previous frame's overlays left on.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        SetBumpStates(device);
        device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        lakeMesh_.Draw(device);
    }
    // Runs even when no lake was drawn, so that the gradients see neither stage 1 nor the bump
    // operation.
    device->SetTexture(1, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

    DrawGradient(device, tintQuad_);
    DrawGradient(device, bandQuad_);
}
