/*
 * Maps picture pixels to surface units and on to clip space, and masks what lies outside the
 * picture with four bars. PlacePicture fits the picture, then derives projection, placement, zoom
 * and bar corners from that one fit. SetCamera reads the resulting size, zoom and placement, so it
 * has to run after PlacePicture, and again when those change. PictureMatrix joins the stored
 * matrices; SetObjectTransform, PictureToClip and DrawBorderBars go through it, which keeps
 * objects and bars aligned. A file-wide pointer chooses which view Process returns.
 */
#include "scene/SceneView.h"

#include <algorithm>
#include <cmath>

#include "document/DocResManager.h"
#include "document/FileLink.h"
#include "platform/CurrentDevice.h"
#include "platform/Math3D.h"

namespace {

// NaN fails the comparison with 0 and infinity fails isfinite, so a size that passes can be
// divided by.
bool HasArea(float w, float h) { return w > 0.0f && h > 0.0f && std::isfinite(w) && std::isfinite(h); }

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    MatrixIdentity(&m);
    return m;
}

D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    D3DXMATRIX m;
    MatrixMultiply(&m, &a, &b);
    return m;
}

// A point x becomes x · sx + tx, so the shift is in target units: 10 with scale 2 and shift 3
// gives 23.
D3DXMATRIX ScaleThenTranslate(float sx, float sy, float tx, float ty) {
    D3DXMATRIX scaling, translation;
    MatrixScaling(&scaling, sx, sy, 1.0f);
    MatrixTranslation(&translation, tx, ty, 0.0f);
    return Product(scaling, translation);
}

// Here x becomes (x + tx) · sx, the shift being in source units: the same numbers give 26.
D3DXMATRIX TranslateThenScale(float tx, float ty, float sx, float sy) {
    D3DXMATRIX scaling, translation;
    MatrixScaling(&scaling, sx, sy, 1.0f);
    MatrixTranslation(&translation, tx, ty, 0.0f);
    return Product(translation, scaling);
}

}  // namespace

ScreenQuad FitQuad(float W, float H, float w, float h) {
    if (!HasArea(W, H) || !HasArea(w, h)) return ScreenQuad::FromRect(0.0f, 0.0f, std::max(w, 0.0f), std::max(h, 0.0f));
    const float e = H / W;
    float fw, fh, x0, y0;
    // The picture is the taller shape, so the height limits it. A 1600 × 1200 picture on 1920 ×
    // 1080 has e = 0.75 against 0.5625: fw = 1080 / 0.75 = 1440 and x0 = 240.
    if (h / w < e) {
        fw = h / e;
        fh = h;
        x0 = (w - fw) * 0.5f;
        y0 = 0.0f;
    } else {
        fw = w;
        fh = w * e;
        x0 = 0.0f;
        y0 = (h - fh) * 0.5f;
    }
    return ScreenQuad::FromRect(x0, y0, x0 + fw, y0 + fh);
}

DS_SceneView::DS_SceneView() {
    MatrixIdentity(&placement_);
    MatrixIdentity(&zoom_);
    MatrixIdentity(&world_);
    const D3DXVECTOR3 eye(0.0f, 0.0f, -1.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    MatrixLookAtLH(&view_, &eye, &at, &up);
    MatrixIdentity(&projection_);
    MatrixIdentity(&camera_);
    MatrixIdentity(&extra_);
    LoadBorderPicture(static_cast<IDirect3DTexture9*>(nullptr));
}

namespace {
DS_SceneView* g_monitorView = nullptr;
}

DS_SceneView& DS_SceneView::Process() {
    if (g_monitorView) return *g_monitorView;
    static DS_SceneView view;
    return view;
}

// The pointer is only borrowed: a current view must be replaced here before it is destroyed, or
// Process would return a dangling reference.
void DS_SceneView::MakeCurrent(DS_SceneView* view) { g_monitorView = view; }

bool DS_SceneView::IsCurrent(const DS_SceneView* view) { return g_monitorView == view; }

void DS_SceneView::PlacePicture(IDirect3DDevice9* device, UINT pictureWidth, UINT pictureHeight, float surfaceWidth,
                                float surfaceHeight, int32_t position, bool keepSize) {
    // Both stay 0 when there is no device or a query fails; unless keepSize is set, the other
    // overload then takes its branch for nothing to fit.
    UINT backWidth = 0, backHeight = 0;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> back;
    if (device && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf()))) {
        D3DSURFACE_DESC desc;
        if (SUCCEEDED(back->GetDesc(&desc))) {
            backWidth = desc.Width;
            backHeight = desc.Height;
        }
    }
    PlacePicture(pictureWidth, pictureHeight, surfaceWidth, surfaceHeight, position, keepSize, backWidth, backHeight,
                 device);
}

void DS_SceneView::PlacePicture(UINT pictureWidth, UINT pictureHeight, float w, float h, int32_t position,
                                bool keepSize, UINT backBufferWidth, UINT backBufferHeight, IDirect3DDevice9* device) {
    position_ = position;
    pictureWidth_ = pictureWidth;
    pictureHeight_ = pictureHeight;
    const auto W = static_cast<float>(pictureWidth);
    const auto H = static_cast<float>(pictureHeight);
    const float backW = keepSize ? w : static_cast<float>(backBufferWidth);
    const float backH = keepSize ? h : static_cast<float>(backBufferHeight);

    if (!HasArea(W, H) || !HasArea(w, h) || !HasArea(backW, backH)) {
        // Nothing to fit (no picture yet, or a surface without area): picture pixels stay
        // surface pixels, nothing is zoomed, and the bars cover nothing.
        fittedRect_ = RECT{0, 0, static_cast<LONG>(std::max(w, 0.0f)), static_cast<LONG>(std::max(h, 0.0f))};
        fittedRatio_ = 1.0f;
        screenScaleX_ = screenScaleY_ = 1.0f;
        MatrixIdentity(&placement_);
        MatrixIdentity(&zoom_);
        inverseZoomX_ = inverseZoomY_ = 1.0f;
        zoomOffsetX_ = zoomOffsetY_ = 0.0f;
        if (HasArea(w, h)) {
            MatrixOrthoOffCenterLH(&projection_, 0.0f, w, h, 0.0f, -5000.0f, 5000.0f);
        } else {
            MatrixIdentity(&projection_);
        }
        PlaceBorderBars();
        if (device) ApplyTransforms(device);
        return;
    }

    ScreenQuad q = FitQuad(W, H, w, h);
    // Taken before the scaling below, so in surface units; the casts drop fractions.
    fittedRect_ = RECT{static_cast<LONG>(q.Left()), static_cast<LONG>(q.Top()), static_cast<LONG>(q.Right()),
                       static_cast<LONG>(q.Bottom())};
    // Picture pixels per surface unit along the side that limits the fit: 1200 / 1080 = 1.11 in
    // the example in FitQuad.
    fittedRatio_ = q.Width() == w ? W / w : H / h;
    if (!keepSize) q.Scale(backW / w, backH / h);
    PlaceBorderBars();
    // Bottom is h and top is 0, so y grows downwards as in the picture.
    MatrixOrthoOffCenterLH(&projection_, 0.0f, w, h, 0.0f, -5000.0f, 5000.0f);
    screenScaleX_ = backW / q.Width();
    screenScaleY_ = backH / q.Height();
    const float shrink = 1.0f / fittedRatio_;
    // Unless keepSize is set, q is in back-buffer pixels by now; w / backW turns its corner back
    // into the surface units the projection expects.
    placement_ = ScaleThenTranslate(shrink, shrink, q.Left() * w / backW, q.Top() * h / backH);
    if (device) ApplyTransforms(device);

    const float qw = q.Width(), qh = q.Height();
    float sx = 1.0f, sy = 1.0f;
    // Each axis grows by its own bars: with left = 240 and width 1440, sx = 1920 / 1440 = 1.333
    // while sy stays 1.
    if (position == kStretch || position == kOffscreen) {
        sx = (2.0f * q.Left() + qw) / qw;
        sy = (2.0f * q.Top() + qh) / qh;
    } else if (position == kFill) {
        // The axis with bars sets both factors, so the other one overflows: at 1.333 the fitted
        // height of 1080 becomes 1440, and 180 are lost above and below.
        sx = sy = q.Left() != 0.0f ? (2.0f * q.Left() + qw) / qw : (2.0f * q.Top() + qh) / qh;
    }
    // This shift keeps the picture's centre in place: for W = 1600 and sx = 1.333 it is −200, and
    // x = 800 gives (800 − 200) · 1.333 = 800.
    zoomOffsetX_ = (1.0f - sx) * 0.5f * W / sx;
    zoomOffsetY_ = (1.0f - sy) * 0.5f * H / sy;
    inverseZoomX_ = 1.0f / sx;
    inverseZoomY_ = 1.0f / sy;
    zoom_ = TranslateThenScale(zoomOffsetX_, zoomOffsetY_, sx, sy);
}

// The corners are in picture pixels, so the bars follow zoom and camera when drawn. The top and
// bottom bars also cover the outer corners, which the side bars leave open.
void DS_SceneView::PlaceBorderBars() {
    const auto W = static_cast<float>(pictureWidth_);
    const auto H = static_cast<float>(pictureHeight_);
    const float m = 3.0f * std::max(W, H);
    // Corner order of a strip: lower-left, upper-left, lower-right, upper-right.
    const float corners[4][4][2] = {
        {{-m, H}, {-m, 0}, {0, H}, {0, 0}},                      // left
        {{W, H}, {W, 0}, {W + m, H}, {W + m, 0}},                // right
        {{-m, 0}, {-m, -m}, {W + m, 0}, {W + m, -m}},            // top
        {{-m, H + m}, {-m, H}, {W + m, H + m}, {W + m, H}},      // bottom
    };
    for (size_t bar = 0; bar < 4; ++bar) {
        for (size_t i = 0; i < 4; ++i) {
            bars_[bar].corners[i].x = corners[bar][i][0];
            bars_[bar].corners[i].y = corners[bar][i][1];
            bars_[bar].corners[i].z = 0.0f;
        }
    }
}

void DS_SceneView::LoadBorderPicture(IDirect3DTexture9* texture) {
    // u runs down the bar and v from right to left, so the border picture lies turned a quarter
    // clockwise.
    static constexpr float kUV[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (auto& bar : bars_) {
        for (size_t i = 0; i < 4; ++i) {
            bar.corners[i].u = kUV[i][0];
            bar.corners[i].v = kUV[i][1];
        }
        bar.texture = texture;
    }
}

void DS_SceneView::LoadBorderPicture(const DS_ImageFileLink& link) {
    const TextureSet* set = link.GetTextureSet();
    LoadBorderPicture(set ? set->CurrentFrame() : nullptr);
}

void DS_SceneView::ForgetBorderPicture(const IDirect3DTexture9* texture) {
    if (!texture) return;
    for (auto& bar : bars_) {
        if (bar.texture.Get() == texture) bar.texture.Reset();
    }
}

void DS_SceneView::SetCamera(float a, float px, float py) {
    if (!(a > 0.0f) || !std::isfinite(a)) a = 1.0f;
    const auto W = static_cast<float>(pictureWidth_);
    const auto H = static_cast<float>(pictureHeight_);
    const float zx = (1.0f - a) * 0.5f * W / a;
    const float zy = (1.0f - a) * 0.5f * H / a;
    const D3DXMATRIX m = Product(zoom_, placement_);
    // The space beside the placed picture, in units from before the camera's scaling.
    const float vx = m._11 != 0.0f ? m._41 / m._11 / a : 0.0f;
    const float vy = m._22 != 0.0f ? m._42 / m._22 / a : 0.0f;
    // Pan 0 leaves only zx, which centres the picture. With zoom 1.2 and the fitted example, vx =
    // 240 / 0.9 / 1.2 = 222.2; at px = −1, tx = −222.2, which puts the picture's left edge at
    // surface x = 0.
    const float tx = (vx + zx) * (px + 1.0f) - vx;
    const float ty = (vy + zy) * (py + 1.0f) - vy;
    camera_ = TranslateThenScale(tx, ty, a, a);
}

D3DXMATRIX DS_SceneView::PictureMatrix() const {
    const D3DXMATRIX zoomed = Product(zoom_, placement_);
    if (position_ == kOffscreen) return zoomed;
    return Product(Product(extra_, camera_), zoomed);
}

// Replaces the world matrix only; view and projection must already have been set by
// ApplyTransforms.
void DS_SceneView::SetObjectTransform(IDirect3DDevice9* device, const D3DXMATRIX& local) const {
    if (!device) return;
    const D3DXMATRIX world = Product(local, PictureMatrix());
    device->SetTransform(D3DTS_WORLD, &world);
}

void DS_SceneView::ApplyTransforms(IDirect3DDevice9* device) const {
    if (!device) return;
    device->SetTransform(D3DTS_WORLD, &world_);
    device->SetTransform(D3DTS_VIEW, &view_);
    device->SetTransform(D3DTS_PROJECTION, &projection_);
}

D3DXMATRIX DS_SceneView::PictureToClip(const D3DXMATRIX& local) const {
    return Product(Product(Product(local, PictureMatrix()), view_), projection_);
}

D3DXMATRIX DS_SceneView::PlacementToClip() const {
    const D3DXMATRIX placed = position_ == kOffscreen ? Product(zoom_, placement_) : placement_;
    return Product(Product(placed, view_), projection_);
}

D3DXMATRIX DS_SceneView::PictureRotation() const {
    D3DXMATRIX m = Product(Product(extra_, camera_), zoom_);
    m._41 = 0.0f;
    m._42 = 0.0f;
    return m;
}

void DS_SceneView::DrawBorderBars(IDirect3DDevice9* device) const {
    if (!device) return;
    ApplyTransforms(device);
    // Must follow ApplyTransforms, which writes world_ into the same device slot.
    SetObjectTransform(device, Identity());
    device->SetVertexShader(nullptr);
    device->SetFVF(DX_V::XYZUV::kFVF);
    for (const BorderBar& bar : bars_) {
        IDirect3DTexture9* texture = bar.texture.Get();
        if (texture) {
            Microsoft::WRL::ComPtr<IDirect3DDevice9> owner;
            // The bar is still drawn, only without a texture. GetDevice adds a reference, which
            // owner gives back.
            if (FAILED(texture->GetDevice(owner.GetAddressOf())) || !SameDevice(owner.Get(), device)) texture = nullptr;
        }
        device->SetTexture(0, texture);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bar.corners.data(), sizeof(DX_V::XYZUV));
    }
}
