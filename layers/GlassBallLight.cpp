/*
 * Shows a slide inside a glass ball in front of an outer background, which is either a picture or
 * a vertical colour gradient. The slide is drawn off-screen, and EndDraw then composes the frame
 * from background, lens, shading, mask and highlight. SetScreenSize derives the camera scales,
 * offsets and fitted shares that ComputeBallParameters and SetBallTransforms turn into the ball's
 * size, place and texture mapping, so it runs again after a change of size, position or surface
 * and on each AdvanceFrame. Without a scene pass the layer draws as an ordinary one.
 */
#include "layers/GlassBallLight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "layers/BumpTexture.h"
#include "particles/ScreenQuadMesh.h"
#include "platform/CurrentDevice.h"
#include "platform/Math3D.h"
#include "scene/SceneView.h"

GW_REGISTER_LAYER(DS_GlassBallLight);

using Microsoft::WRL::ComPtr;

namespace {

constexpr float kQuarterPi = 0.78539819f;

// The motion clock: one for the process, started by the first frame that moves a ball.
struct MotionClock {
    bool started = false;
    float previous = 0.0f;
    float phase = 0.0f;
};
// Ball layers share this clock, so a motion carries on from one slide to the next instead of
// starting over.
MotionClock& ProcessMotion() {
    static MotionClock clock;
    return clock;
}

DWORD FloatBits(float value) {
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Height of a half sphere of radius 128 centred on (128, 128): 128 in the middle, 0 on the rim and
// everywhere outside it.
float Hemisphere(float x, float y) {
    const float d = (x - 128.0f) * (x - 128.0f) + (y - 128.0f) * (y - 128.0f);
    return d <= 16384.0f ? std::sqrt(16384.0f - d) : 0.0f;
}

// A texture of the first frame of a link's pictures, or null.
ComPtr<IDirect3DTexture9> FirstFrame(const DS_ImageFileLink& link) {
    ComPtr<IDirect3DTexture9> texture;
    if (const TextureSet* set = link.GetTextureSet()) texture = set->CurrentFrame();
    return texture;
}

ScreenQuad Shifted(ScreenQuad quad, float dx) {
    for (auto& corner : quad.corners) corner.x += dx;
    return quad;
}

}  // namespace

DS_GlassBallLight::DS_GlassBallLight() = default;
DS_GlassBallLight::~DS_GlassBallLight() = default;

// A larger size brings the eye nearer, which makes the ball look bigger: with both scales 1, size
// 100 gives a distance of -600 and size 0 gives -2400. The constant 0.25 keeps the divisor above
// zero at size 0. At size 100 and depth 50 the ball scale is 1.49 * 1.05 * 1.25, about 1.96, and
// the swing scale 0.03125 + 0.125 = 0.15625.
DS_GlassBallLight::BallParameters DS_GlassBallLight::ComputeBallParameters(unsigned size, unsigned depth, float /*fx*/,
                                                                           float fy, float cx, float cy) {
    (void)cy;
    const float S = static_cast<float>(size);
    const float D = static_cast<float>(depth);
    // A fitted fraction or camera scale of 0 (no surface yet) would put the eye at infinity.
    const float scale = cx * fy != 0.0f ? cx * fy : 1.0f;
    BallParameters p{};
    p.eyeDistance = (-600.0f / (S * 0.75f / 100.0f + 0.25f)) / scale;
    p.ballScale = ((S * fy * cx / 100.0f * 1.105f + 0.385f) * 1.05f) * (D * 0.5f / 100.0f + 1.0f);
    p.lensOffset = D * 0.5f * 0.18f / 100.0f;
    p.swingScale = D * 0.5f * 0.125f / 100.0f + 0.125f;
    return p;
}

// A triangle wave with period 2: phase 0 gives 1, 0.5 gives 0, 1 gives -1 and 2 gives 1 again.
// Using floor keeps it continuous for negative phases too.
float DS_GlassBallLight::SwingValue(float phase) {
    const float v = phase * 0.5f;
    return std::fabs((v - std::floor(v)) * 2.0f - 1.0f) * 2.0f - 1.0f;
}

// Shifts, in screen widths, for two copies of the slide set side by side so that together they
// cover the screen. At phase 0.5 scrolling right gives 0.25 and -0.75, scrolling left 0.75 and
// -0.25; after a phase of 2 the pattern repeats.
std::array<float, 2> DS_GlassBallLight::ScrollShifts(float phase, int32_t mode) {
    const float v = phase * (mode == kScrollLeft ? -0.5f : 0.5f);
    const float f = v - std::floor(v);
    return {f, -(1.0f - f)};
}

// Stores the hemisphere's slope towards the right and lower neighbours as two signed 16-bit
// offsets. The arc tangent stays below a quarter turn, so the factor limits the values to about
// 25600 and they fit; at the centre both are 63.
uint32_t DS_GlassBallLight::BumpTexel(UINT x, UINT y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float h = Hemisphere(fx, fy);
    // The last column has no neighbour in the texture and gets slope 0.
    const float right = x + 1 < kBumpSize ? Hemisphere(fx + 1.0f, fy) : h;
    const float below = Hemisphere(fx, fy + 1.0f);
    const auto du = static_cast<int16_t>(std::atan(h - right) * 16297.466f);
    const auto dv = static_cast<int16_t>(std::atan(h - below) * 16297.466f);
    // Going through uint16_t stops a negative du from spreading its sign bits into dv in the upper
    // half.
    return static_cast<uint32_t>(static_cast<uint16_t>(du)) | (static_cast<uint32_t>(static_cast<uint16_t>(dv)) << 16);
}

// True outside a circle of radius 508 around (512, 512), since 508 * 508 = 258064: x = 1020 on the
// middle row is still inside, x = 1021 is not. Signed 64-bit differences keep texels left of or
// above the centre from wrapping around.
bool DS_GlassBallLight::MaskedAt(UINT x, UINT y) {
    const int64_t dx = static_cast<int64_t>(x) - 512, dy = static_cast<int64_t>(y) - 512;
    return dx * dx + dy * dy > 258064;
}

// While a surface is pushed its size counts as the screen, otherwise the back buffer's does.
// Scrolling and the ball's placement both measure against this.
void DS_GlassBallLight::ScreenSize(UINT& width, UINT& height) const {
    if (surfacePushed_) {
        width = static_cast<UINT>(std::max(SurfaceWidth(), 0));
        height = static_cast<UINT>(std::max(SurfaceHeight(), 0));
        return;
    }
    BackBufferSize(RenderDevice(), width, height);
}

void DS_GlassBallLight::UpdateBallParameters() {
    ball_ = ComputeBallParameters(ballSize_.Value(), lensDepth_.Value(), fittedX_, fittedY_, cameraScaleX_,
                                  cameraScaleY_);
}

// outerTexture_ is a plain pointer into outer_ or gradient_, so this has to run again whenever
// either is replaced. In picture mode without a loaded picture it is null.
void DS_GlassBallLight::LoadOuterPicture() {
    outer_ = OuterRecord{};
    if (const TextureSet* set = outerPicture_.GetTextureSet(); set && !set->frames.empty()) {
        outer_.texture = set->frames.front();
        outer_.width = set->width;
        outer_.height = set->height;
    }
    outerTexture_ = outerMode_.Value() == 1 ? outer_.texture.Get() : gradient_.Get();
    outerQuad_.SetTexture(outerTexture_);
}

void DS_GlassBallLight::MakeGradient() {
    gradient_.Reset();
    IDirect3DDevice9* device = RenderDevice();
    if (!device ||
        FAILED(device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, gradient_.GetAddressOf(), nullptr)))
        return;
    D3DLOCKED_RECT locked;
    if (FAILED(gradient_->LockRect(0, &locked, nullptr, 0))) {
        gradient_.Reset();
        return;
    }
    // Whole-number interpolation that hits both end colours exactly: from 200 to 100, row 51 gives
    // 200 - 20 = 180. The signed casts are needed for channels that get darker downwards.
    const auto channel = [](uint8_t top, uint8_t bottom, int row) {
        return static_cast<uint32_t>(static_cast<int>(top) + (static_cast<int>(bottom) - static_cast<int>(top)) * row / 255);
    };
    for (int row = 0; row < 256; ++row) {
        // Alpha stays 0. That does no harm, because the background is drawn with blending off, and
        // around the ball the alpha comes from the mask in stage 0.
        const uint32_t colour = (channel(topColour_.Red(), bottomColour_.Red(), row) << 16) |
                                (channel(topColour_.Green(), bottomColour_.Green(), row) << 8) |
                                channel(topColour_.Blue(), bottomColour_.Blue(), row);
        // Rows are stepped by the locked pitch, which may be larger than 256 * 4 bytes.
        auto* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(row) * locked.Pitch);
        std::fill(line, line + 256, colour);
    }
    gradient_->UnlockRect(0);
}

void DS_GlassBallLight::CreateDeviceResources() {
    DS_2D_Light::CreateDeviceResources();
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    shadingTexture1_ = FirstFrame(shading1_);
    shadingTexture2_ = FirstFrame(shading2_);
    highlightTexture_ = FirstFrame(highlight_);
    bump_ = CreateOffsetTexture16(device, kBumpSize, kBumpSize, BumpTexel);

    mask_.Reset();
    // Alpha alone where the device has it, else the same alpha with black colour.
    for (D3DFORMAT format : {D3DFMT_A8, D3DFMT_A8R8G8B8}) {
        if (FAILED(device->CreateTexture(kMaskSize, kMaskSize, 1, 0, format, D3DPOOL_MANAGED, mask_.GetAddressOf(),
                                         nullptr)))
            continue;
        D3DLOCKED_RECT locked;
        if (FAILED(mask_->LockRect(0, &locked, nullptr, 0))) {
            mask_.Reset();
            continue;
        }
        for (UINT y = 0; y < kMaskSize; ++y) {
            auto* row = static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
            for (UINT x = 0; x < kMaskSize; ++x) {
                const uint8_t alpha = MaskedAt(x, y) ? 0xFF : 0x00;
                if (format == D3DFMT_A8) {
                    row[x] = alpha;
                } else {
                    reinterpret_cast<uint32_t*>(row)[x] = static_cast<uint32_t>(alpha) << 24;
                }
            }
        }
        mask_->UnlockRect(0);
        break;
    }
    MakeGradient();

    UINT backWidth = 0, backHeight = 0;
    BackBufferSize(device, backWidth, backHeight);
    const ScreenQuad screen =
        ScreenQuad::FromRect(0.0f, 0.0f, static_cast<float>(backWidth), static_cast<float>(backHeight));
    WriteTexturedQuad(device, outerQuad_, gradient_.Get(), screen);
    WriteUntexturedQuad(device, scroll1_, screen);
    WriteUntexturedQuad(device, scroll2_, screen);

    // The quad is centred on the origin, and world y points up, so the lower corners carry v = 1.
    // SetBallTransforms only moves it; its size on the screen comes from the eye distance.
    ballQuad_.CreateVertexBuffer(device, 4);
    if (BallVertex* v = ballQuad_.LockVertices()) {
        v[0] = {-256.0f, -256.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
        v[1] = {-256.0f, 256.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        v[2] = {256.0f, -256.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        v[3] = {256.0f, 256.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
        ballQuad_.UnlockVertices();
    }
    // Uses the ball's transforms and so follows it; the quad reaches from inside the ball's lower
    // part to below its edge.
    highlightQuad_.CreateVertexBuffer(device, 4);
    if (BallVertex* v = highlightQuad_.LockVertices()) {
        v[0] = {-230.4f, -372.19293f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
        v[1] = {-230.4f, -185.61412f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        v[2] = {232.9f, -372.19293f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        v[3] = {232.9f, -185.61412f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
        highlightQuad_.UnlockVertices();
    }
    for (auto& border : borders_) WriteColouredQuad(device, border, 0xFF000000, screen);

    // Order matters from here on: LoadOuterPicture picks up the gradient made above, and
    // SetScreenSize needs the outer position, the outer picture's size and the quads' buffers.
    outerPosition_ = outerMode_.Value() == 1 ? 1 : 2;
    LoadOuterPicture();
    SetScreenSize(SurfaceWidth(), SurfaceHeight());
}

void DS_GlassBallLight::RestoreDeviceResources() {
    DS_2D_Light::RestoreDeviceResources();
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    // The lens strength: offsets count 0.2 across and 0.25 down. EndDraw relies on this matrix and
    // does not set it again.
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(0.2f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(0.0f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(0.0f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(0.25f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVLSCALE, FloatBits(1.0f));
    device->SetTextureStageState(0, D3DTSS_BUMPENVLOFFSET, FloatBits(0.0f));
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // Keeps the alpha of stage 0 as the final one, which the mask pass in EndDraw needs while
    // stage 1 supplies the colour.
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Stage 1 takes part only in the ball's own passes (EndDraw); the slide drawn off-screen
    // before them must not see it.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void DS_GlassBallLight::ReleaseDeviceResources() {
    DS_2D_Light::ReleaseDeviceResources();
    // EndDraw leaves the off-screen texture in these quads; it must not be kept there once the
    // device's resources are gone.
    scroll1_.SetTexture(nullptr);
    scroll2_.SetTexture(nullptr);
}

void DS_GlassBallLight::OuterPictureSize(UINT& width, UINT& height) const {
    // Without an outer picture the layer's own proportions stand in (the gradient has none).
    width = outer_.width > 0 && outer_.height > 0 ? outer_.width : GetPictureWidth();
    height = outer_.width > 0 && outer_.height > 0 ? outer_.height : GetPictureHeight();
}

// Places the outer background, the bars and the values the ball is positioned by. A size of zero
// ends it early and keeps the previous placement.
void DS_GlassBallLight::SetScreenSize(int32_t width, int32_t height) {
    DS_2D_Light::SetScreenSize(width, height);
    if (!WantsScenePass()) return;
    IDirect3DDevice9* device = RenderDevice();
    DS_SceneView& scene = DS_SceneView::Process();
    const auto w = static_cast<float>(SurfaceWidth());
    const auto h = static_cast<float>(SurfaceHeight());
    UINT outerWidth = 0, outerHeight = 0;
    OuterPictureSize(outerWidth, outerHeight);
    if (w <= 0.0f || h <= 0.0f || outerWidth == 0 || outerHeight == 0) return;
    const auto W = static_cast<float>(outerWidth), H = static_cast<float>(outerHeight);

    // The scene view places the outer picture by the outer position: its zoom (with the camera)
    // is how far the outer picture reaches beyond its fitted quad.
    scene.PlacePicture(device, outerWidth, outerHeight, w, h, outerPosition_, false);
    UpdateBallParameters();
    ScreenQuad q = FitQuad(W, H, w, h);
    UINT backWidth = 0, backHeight = 0;
    BackBufferSize(device, backWidth, backHeight);
    // The fitted quad is in units of the layer's surface, while drawing happens in back-buffer
    // pixels: a surface 800 wide on a back buffer 1600 wide doubles it. A pushed surface is itself
    // the target and needs no scaling.
    if (!surfacePushed_ && backWidth > 0 && backHeight > 0) {
        q.Scale(static_cast<float>(backWidth) / w, static_cast<float>(backHeight) / h);
    }

    // The scene view is shared and is placed anew at the end of this method, so the scales and
    // offsets are copied into members here.
    D3DXMATRIX m;
    MatrixMultiply(&m, &scene.Extra(), &scene.Camera());
    MatrixMultiply(&m, &m, &scene.Zoom());
    // Never 0, because EndDraw divides by both scales.
    cameraScaleX_ = m._11 != 0.0f ? m._11 : 1.0f;
    cameraScaleY_ = m._22 != 0.0f ? m._22 : 1.0f;
    // The zoom's translation is in outer-picture pixels; on the screen it is scaled like the
    // fitted quad.
    screenOffsetX_ = m._41 * q.Width() / W;
    screenOffsetY_ = m._42 * q.Height() / H;

    ScreenQuad outer = q;
    for (auto& corner : outer.corners) {
        // Scales about the quad's top left corner and then shifts; EndDraw undoes just this when
        // it maps the background around the ball.
        corner.x = q.Left() + (corner.x - q.Left()) * cameraScaleX_ + screenOffsetX_;
        corner.y = q.Top() + (corner.y - q.Top()) * cameraScaleY_ + screenOffsetY_;
    }
    outerQuadCorners_ = outer;
    WriteQuadCorners(outerQuad_, outer);

    // Black bars outside the fitted outer picture, one pixel over its edges.
    const float X = static_cast<float>(surfacePushed_ ? SurfaceWidth() : static_cast<int32_t>(backWidth));
    const float Y = static_cast<float>(surfacePushed_ ? SurfaceHeight() : static_cast<int32_t>(backHeight));
    const float left = std::trunc(q.Left()), right = std::trunc(q.Right());
    const float top = std::trunc(q.Top()), bottom = std::trunc(q.Bottom());
    WriteQuadCorners(borders_[0], ScreenQuad::FromRect(0.0f, top, left + 1.0f, bottom));
    WriteQuadCorners(borders_[1], ScreenQuad::FromRect(right - 1.0f, top, X, bottom));
    WriteQuadCorners(borders_[2], ScreenQuad::FromRect(0.0f, 0.0f, X, top + 1.0f));
    WriteQuadCorners(borders_[3], ScreenQuad::FromRect(0.0f, bottom - 1.0f, X, Y));

    // The share of the screen the fitted outer picture takes, from its quad scaled about the
    // origin: the ball is sized and placed by it, whatever the outer position.
    const float L = cameraScaleX_ * q.Left(), T = cameraScaleY_ * q.Top();
    const float P = cameraScaleX_ * q.Width(), V = cameraScaleY_ * q.Height();
    // The margin counts twice, once for each side, with one pixel added to each: left 100 and
    // width 600 at scale 1 give 600 / 802, about 0.75. A picture that fills the width stays a
    // little under 1.
    const float acrossX = P + 2.0f * (std::trunc(L) + 1.0f), acrossY = V + 2.0f * (std::trunc(T) + 1.0f);
    fittedX_ = P > 0.0f && acrossX > 0.0f ? P / acrossX : 1.0f;
    fittedY_ = V > 0.0f && acrossY > 0.0f ? V / acrossY : 1.0f;
    // Has to follow the new fitted shares and camera scales, since the eye distance and the ball's
    // scale depend on them.
    UpdateBallParameters();
    // The scene view ends in Fit for the outer picture.
    scene.PlacePicture(device, outerWidth, outerHeight, w, h, kFit, false);
}

void DS_GlassBallLight::SetPicturePosition(int32_t position) {
    // Plain, the layer is an ordinary one; with the ball the picture is always drawn stretched
    // off-screen and the position places the outer picture.
    if (!WantsScenePass()) DS_2D_Light::SetPicturePosition(position);
    outerPosition_ = outerMode_.Value() == 1 ? position : 2;
    SetScreenSize(SurfaceWidth(), SurfaceHeight());
}

// Size and outer position are kept in single members, so a second push before PopSurface would
// overwrite them. The flag is set before SetScreenSize, which then measures against the surface
// instead of the back buffer. The off-screen position leaves the outer position as it was.
void DS_GlassBallLight::PushSurface(const RenderTargetPair& surface, int32_t position) {
    rememberedOuterPosition_ = outerPosition_;
    surfacePushed_ = true;
    savedWidth_ = SurfaceWidth();
    savedHeight_ = SurfaceHeight();
    if (position != kOffscreen) outerPosition_ = outerMode_.Value() == 1 ? position : 2;
    SetScreenSize(savedWidth_, savedHeight_);
    SetScreenSize(static_cast<int32_t>(surface.Width()), static_cast<int32_t>(surface.Height()));
    DS_2D_Light::PushSurface(surface, position);
}

void DS_GlassBallLight::PopSurface() {
    // Cleared first, so that both calls below measure against the back buffer again; the second
    // one applies the restored outer position.
    surfacePushed_ = false;
    SetScreenSize(savedWidth_, savedHeight_);
    outerPosition_ = outerMode_.Value() == 1 ? rememberedOuterPosition_ : 2;
    SetScreenSize(SurfaceWidth(), SurfaceHeight());
    DS_2D_Light::PopSurface();
}

void DS_GlassBallLight::AdvanceFrame(float t) {
    DS_2D_Light::AdvanceFrame(t);
    // Repeated each frame so that the placement follows the scene view's camera and the ball's
    // current settings.
    SetScreenSize(SurfaceWidth(), SurfaceHeight());
    const int32_t mode = motionMode_.Value();
    // Unknown modes count as still. The clock is left alone here, so the next moving frame adds
    // all the time since the last one.
    if (mode == kStill || mode < 0 || mode > kSwing) {
        swing_ = 0.0f;
        return;
    }
    MotionClock& clock = ProcessMotion();
    if (!clock.started) {
        clock.started = true;
        clock.previous = t;
    }
    // At a speed output of 1 the phase grows by 1 in 16 units of t, so a full swing, or a scroll
    // across the whole screen, takes 32. The first moving frame adds nothing, because previous was
    // just set to t.
    clock.phase += (t - clock.previous) * motionSpeed_.Output() * 0.0625f;
    clock.previous = t;
    if (mode == kSwing) {
        swing_ = SwingValue(clock.phase);
        return;
    }
    swing_ = 0.0f;
    UINT X = 0, Y = 0;
    ScreenSize(X, Y);
    const auto shifts = ScrollShifts(clock.phase, mode);
    const ScreenQuad screen = ScreenQuad::FromRect(0.0f, 0.0f, static_cast<float>(X), static_cast<float>(Y));
    WriteQuadCorners(scroll1_, Shifted(screen, shifts[0] * static_cast<float>(X)));
    WriteQuadCorners(scroll2_, Shifted(screen, shifts[1] * static_cast<float>(X)));
}

void DS_GlassBallLight::BeginDraw(bool /*keepTarget*/) { DS_2D_Light::BeginDraw(false); }

// Sets world, view and projection for the ball's quads and a matrix that makes stage 1's
// coordinates from camera-space positions. With lensPass that stage shows the slide, enlarged and
// shifted by the swing; without it, the mapping follows the screen, for the background around the
// ball.
void DS_GlassBallLight::SetBallTransforms(bool lensPass) {
    IDirect3DDevice9* device = RenderDevice();
    UINT screenX = 0, screenY = 0;
    ScreenSize(screenX, screenY);
    const float X = screenX > 0 ? static_cast<float>(screenX) : 1.0f;
    const float Y = screenY > 0 ? static_cast<float>(screenY) : 1.0f;
    const float surfaceAspect =
        SurfaceHeight() > 0 ? static_cast<float>(SurfaceWidth()) / static_cast<float>(SurfaceHeight()) : 1.0f;
    const POINT offset = ballOffset_.Value();
    const float eye = ball_.eyeDistance;
    // Offsets live in a field 500 units wide with 0 in the middle; adding 250 first scales them
    // about the left edge, as SetScreenSize does with the outer quad. The factor eye / -600
    // cancels the eye distance, so resizing the ball does not move it: offset 100 gives 100 at
    // -600 and 200 at -1200.
    float bx = ((static_cast<float>(offset.x) + 250.0f) * cameraScaleX_ - 250.0f + screenOffsetX_ * 500.0f / X / fittedX_) *
               eye / -600.0f;
    // The divisor is +600 here: the eye distance is negative, so this flips the sign and a
    // positive offset moves the ball down.
    float by = ((static_cast<float>(offset.y) + 250.0f) * cameraScaleY_ - 250.0f + screenOffsetY_ * 500.0f / Y / fittedY_) *
               eye / 600.0f;
    if (outerMode_.Value() == 1) {
        by *= fittedY_;
        bx = surfaceAspect * bx * fittedX_;
    }
    D3DXMATRIX world, view, projection;
    MatrixTranslation(&world, bx, by, 0.0f);
    const D3DXVECTOR3 eyePoint(0.0f, 0.0f, eye), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    MatrixLookAtLH(&view, &eyePoint, &at, &up);
    MatrixPerspectiveFovLH(&projection, kQuarterPi, surfaceAspect, 1.0f, 3000.0f);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);

    const UINT pictureW = GetPictureWidth(), pictureH = GetPictureHeight();
    float s = fittedY_, ou = 0.0f, ov = 0.0f;
    if (lensPass) {
        s = ball_.ballScale;
        // A deeper lens weakens the shift of the slide with the ball's position: depth 50 gives
        // 1.25, depth 100 gives 1.
        const float k = 1.5f - static_cast<float>(lensDepth_.Value() / 2) * 0.02f * 0.5f;
        // The picture's proportion as a whole number; a picture taller than wide counts as 1.
        const float wholeAspect = static_cast<float>(std::max<UINT>(pictureH > 0 ? pictureW / pictureH : 1, 1));
        ou = ball_.swingScale * swing_ - (bx / X * k) / wholeAspect;
        ov = k * (by / Y);
    }
    float aspect = 1.0f;
    // Proportions of whatever stage 1 will show: the slide for the lens and also for the gradient,
    // otherwise the outer picture.
    if (lensPass || outerMode_.Value() == 0) {
        aspect = pictureH > 0 ? static_cast<float>(pictureW) / static_cast<float>(pictureH) : 1.0f;
    } else {
        aspect = outer_.height > 0 ? static_cast<float>(outer_.width) / static_cast<float>(outer_.height) : 1.0f;
    }
    D3DXMATRIX p2;
    MatrixPerspectiveFovLH(&p2, kQuarterPi, aspect, 1.0f, 3000.0f);
    const float distance = std::sqrt(view._41 * view._41 + view._42 * view._42 + view._43 * view._43);
    // A larger s makes q larger and the matrix entries smaller, so less of the texture covers the
    // ball and it appears magnified.
    float q = p2._33 * (distance * s) + p2._34;
    if (q == 0.0f) q = 1.0f;
    textureMatrix_._11 = p2._11 / q * 0.5f;
    // Negative because camera y points up and v points down. Adding 0.5 below puts the texture's
    // centre on the view axis.
    textureMatrix_._22 = p2._22 / q * -0.5f;
    textureMatrix_._12 = textureMatrix_._21 = textureMatrix_._31 = textureMatrix_._32 = 0.0f;
    // Only the fraction of ou matters, as sampler 1 repeats: a shift of -0.2 becomes 0.8.
    textureMatrix_._41 = (ou - std::floor(ou)) + 0.5f;
    textureMatrix_._42 = ov + 0.5f;
    device->SetTransform(D3DTS_TEXTURE1, &textureMatrix_);
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // The flag replaces the quad's own stage 1 coordinates with camera-space positions; EndDraw
    // has to take it off again.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
}

// The passes build on one another: opaque background, opaque lens square, blended shading,
// background again outside the circle, highlight, bars. When the ball is drawn, the base's EndDraw
// is not called.
void DS_GlassBallLight::EndDraw(bool keepTarget) {
    IDirect3DDevice9* device = RenderDevice();
    // Plain, or when nothing could be drawn off-screen, the frame is an ordinary layer's.
    if (!WantsScenePass() || !Offscreen() || !device) {
        DS_2D_Light::EndDraw(keepTarget);
        return;
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    const int32_t mode = motionMode_.Value();
    if (mode == kScrollLeft || mode == kScrollRight) {
        // Swapping targets makes the finished slide readable as a texture while its two shifted
        // copies are drawn into the other target, which then holds the scrolled slide.
        IDirect3DTexture9* drawn = SwapTargets();
        scroll1_.SetTexture(drawn);
        scroll2_.SetTexture(drawn);
        scroll1_.Draw(device);
        scroll2_.Draw(device);
    }
    const RenderTargetPair* pair = EndOffscreen(false);
    IDirect3DTexture9* scene = pair ? pair->Current() : nullptr;

    outerQuad_.SetTexture(outerTexture_);
    outerQuad_.Draw(device);

    // The lens: the slide through the hemisphere's offsets.
    SetBallTransforms(true);
    device->SetTexture(0, bump_.Get());
    device->SetTexture(1, scene);
    // Stage 0 adds the hemisphere's offsets to the coordinates of stage 1, which shows the slide.
    // Blending is still off, so the whole square is painted; the mask pass covers its corners
    // later.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    ballQuad_.Draw(device);

    // Shading over the ball, blended by its own alpha; stage 1 stays out of it.
    SetBallTransforms(false);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Also releases the slide's texture from the sampler, as it is a render target that will be
    // drawn into again.
    device->SetTexture(1, nullptr);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    if (showShading1_.Value() && shadingTexture1_) {
        device->SetTexture(0, shadingTexture1_.Get());
        ballQuad_.Draw(device);
    }
    if (showShading2_.Value() && shadingTexture2_) {
        device->SetTexture(0, shadingTexture2_.Get());
        ballQuad_.Draw(device);
    }

    // Around the ball's circle the outer background again, placed as on the screen.
    UINT screenX = 0, screenY = 0;
    ScreenSize(screenX, screenY);
    const float X = screenX > 0 ? static_cast<float>(screenX) : 1.0f;
    const float Y = screenY > 0 ? static_cast<float>(screenY) : 1.0f;
    // The mask is opaque outside the circle and clear inside it, so blending lays the background
    // over the square's corners and keeps the shaded lens.
    device->SetTexture(0, mask_.Get());
    device->SetTexture(1, outerTexture_);
    // Inverts the outer quad's scaling and shift, so that this background lines up with the one
    // already drawn. At camera scale 2 without offset, the middle of the screen at 0.5 reads the
    // texture at 0.25. SetBallTransforms rebuilds the matrix before each use, so the divisions do
    // not add up over frames.
    textureMatrix_._11 /= cameraScaleX_;
    textureMatrix_._22 /= cameraScaleY_;
    textureMatrix_._41 = (textureMatrix_._41 - screenOffsetX_ / X / fittedX_) / cameraScaleX_;
    textureMatrix_._42 = (textureMatrix_._42 - screenOffsetY_ / Y / fittedY_) / cameraScaleY_;
    device->SetTransform(D3DTS_TEXTURE1, &textureMatrix_);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    ballQuad_.Draw(device);

    // Stage 1 goes back to plain vertex coordinates and off, for the highlight and for later
    // drawing. The highlight comes after the mask, which would otherwise cover the parts of it
    // that lie in the square's corners.
    device->SetTexture(1, nullptr);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    if (showHighlight_.Value() && highlightTexture_) {
        device->SetTexture(0, highlightTexture_.Get());
        highlightQuad_.Draw(device);
    }
    device->SetTexture(0, nullptr);
    // Bars belong to the fitted outer picture only; the gradient and the other positions go
    // without them.
    if (outerMode_.Value() == 1 && outerPosition_ == kFit) {
        for (const auto& border : borders_) DrawFadeOverlay(&border);
    }
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Puts the scene view's transforms back in place of the ball's world, view and projection.
    DS_SceneView::Process().ApplyTransforms(device);
}
