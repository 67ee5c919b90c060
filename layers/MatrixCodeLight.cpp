/*
 * Covers a picture with a grid of glyph sprites that either rain over it or, in luminance mode,
 * paint it by their opacity. BeginDraw drives the work: it steps the grid, turns its glyphs into
 * sprites in screen pixels, prepares the background and draws the sprites on top. Grid and sprite
 * array must have the same capacity, so a new grid is followed by ResizeSprites, and sprites are
 * written only while the two counts agree.
 */
#include "layers/MatrixCodeLight.h"

#include <d3dx9.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "platform/CurrentDevice.h"
#include "platform/PictureTexture.h"
#include "platform/Math3D.h"
#include "scene/LayerMetrics.h"
#include "scene/SceneView.h"

GW_REGISTER_LAYER(DS_MatrixCodeLight);

namespace {

using Microsoft::WRL::ComPtr;

// LuminanceTable in the header is fixed at 256 × 256 floats, so a larger value here would index
// past its end.
constexpr UINT kLuminanceSize = 256;

// Picture pixels to back-buffer pixels, the way the picture quad itself lands on the screen:
// through the scene view's composed picture matrix, view and projection, then the viewport of
// the back buffer, scaled to a pushed surface.
class PictureToScreen {
public:
    PictureToScreen(const DS_SceneView& view, float width, float height, float scaleX, float scaleY) {
        D3DXMATRIX identity;
        MatrixIdentity(&identity);
        toClip_ = view.PictureToClip(identity);
        halfWidth_ = 0.5f * width * scaleX;
        halfHeight_ = 0.5f * height * scaleY;
    }

    // Clip y points up and screen y down, hence the reversed sign: with half extents 960 and 540,
    // clip (0.5, 0.5) at w = 1 becomes (1440, 270).
    D3DXVECTOR3 operator()(float x, float y) const {
        const D3DXVECTOR4 picture(x, y, 0.0f, 1.0f);
        D3DXVECTOR4 clip;
        Vec4Transform(&clip, &picture, &toClip_);
        const float w = clip.w != 0.0f ? clip.w : 1.0f;
        return D3DXVECTOR3((clip.x / w + 1.0f) * halfWidth_, (1.0f - clip.y / w) * halfHeight_, 0.0f);
    }

private:
    D3DXMATRIX toClip_;
    float halfWidth_, halfHeight_;
};

uint8_t AlphaByte(float alpha) {
    // Transparency above 100 % would give a negative opacity; it is simply invisible.
    return static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
}

}  // namespace

DS_MatrixCodeLight::DS_MatrixCodeLight() = default;
DS_MatrixCodeLight::~DS_MatrixCodeLight() = default;

// Sprites are placed in pixels, so they must shrink with the target: a surface 960 wide on a 1920
// back buffer gives 0.5.
void DS_MatrixCodeLight::PushSurface(const RenderTargetPair& surface, int32_t position) {
    DS_2D_Light::PushSurface(surface, position);
    UINT width = 0, height = 0;
    BackBufferSize(RenderDevice(), width, height);
    surfaceScaleX_ = width > 0 ? static_cast<float>(surface.Width()) / static_cast<float>(width) : 1.0f;
    surfaceScaleY_ = height > 0 ? static_cast<float>(surface.Height()) / static_cast<float>(height) : 1.0f;
}

void DS_MatrixCodeLight::PopSurface() {
    DS_2D_Light::PopSurface();
    surfaceScaleX_ = 1.0f;
    surfaceScaleY_ = 1.0f;
}

// Takes a snapshot that NewGrid uses from then on; a grid made after a picture change gets these
// values, not the parameters' current ones.
void DS_MatrixCodeLight::CopySettings() {
    gridSettings_.cellSize = std::max(cellSize_.Value(), 1u);
    gridSettings_.density = std::clamp(density_.Value(), 1u, 100u);
    gridSettings_.spinnerCount = spinnerCount_.Value();
    gridSettings_.flashes = flashes_.Value();
    gridSettings_.startMode = startMode_.Value();
    // The strip holds square glyphs one above the other. A strip without width (or no strip)
    // still gives a usable count.
    gridSettings_.glyphCount = 2;
    IDirect3DTexture9* glyphTexture = nullptr;
    if (const TextureSet* set = glyphPicture_.GetTextureSet(); set && !set->frames.empty()) {
        glyphTexture = set->frames.front().Get();
        // Integer division: a strip of 32 × 1024 gives 32 + 2 = 34, and one wider than it is high
        // gives 0 + 2, the same as no strip.
        if (set->width > 0) gridSettings_.glyphCount = set->height / set->width + 2;
    }
    glyphSprites_.SetTexture(glyphTexture);
}

void DS_MatrixCodeLight::NewGrid() {
    const LayerMetrics& metrics = CurrentLayerMetrics();
    grid_ = std::make_unique<CodeGrid>(gridSettings_, metrics.pictureWidth, metrics.pictureHeight);
}

uint32_t DS_MatrixCodeLight::SpriteCapacity() const { return grid_ ? grid_->Capacity() : 0; }

void DS_MatrixCodeLight::ResizeSprites() {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    glyphSprites_.Build(device, SpriteCapacity());
}

void DS_MatrixCodeLight::CreateDeviceResources() {
    DS_2D_Light::CreateDeviceResources();
    SetScreenSize(1, 1);
    CopySettings();
    NewGrid();
    ResizeSprites();
    RebuildLuminance();
}

void DS_MatrixCodeLight::RestoreDeviceResources() {
    DS_2D_Light::RestoreDeviceResources();
    if (IDirect3DDevice9* device = RenderDevice()) {
        // Modulate multiplies texture by vertex colour (Direct3D's default arguments for stage 0),
        // which is how a sprite's colour and opacity reach the screen.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }
}

// Scales the picture to 256 × 256 and stores one brightness per pixel. The old table goes first:
// in another mode or after a failure luminance_ stays null and LuminanceAt answers 1.
void DS_MatrixCodeLight::RebuildLuminance() {
    luminance_.reset();
    if (backgroundMode_.Value() != kLuminance) return;
    IDirect3DDevice9* device = RenderDevice();
    IDirect3DTexture9* picture = PictureRecord().texture.Get();
    if (!device || !picture) return;
    ComPtr<IDirect3DSurface9> source;
    if (FAILED(picture->GetSurfaceLevel(0, source.GetAddressOf()))) return;
    // A system-memory surface of exactly the format the table is read in: a 24-bit texture
    // is not offered by every device, and a substituted format would be misread.
    ComPtr<IDirect3DSurface9> sample;
    if (FAILED(device->CreateOffscreenPlainSurface(kLuminanceSize, kLuminanceSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   sample.GetAddressOf(), nullptr)))
        return;
    if (FAILED(CopySurfaceScaled(sample.Get(), source.Get(), PictureFilter::Smooth)))
        return;
    D3DLOCKED_RECT locked;
    if (FAILED(sample->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return;
    auto table = std::make_unique<LuminanceTable>();
    for (UINT y = 0; y < kLuminanceSize; ++y) {
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
        for (UINT x = 0; x < kLuminanceSize; ++x) {
            // The weights sum to 1, so white gives 1.0, black 0 and pure green 0.587.
            const uint8_t* pixel = row + 4 * x;  // blue, green, red, unused
            (*table)[y * kLuminanceSize + x] =
                0.299f * pixel[2] / 255.0f + 0.587f * pixel[1] / 255.0f + 0.114f * pixel[0] / 255.0f;
        }
    }
    sample->UnlockRect();
    luminance_ = std::move(table);
}

// Scales a cell to the table, multiplying before the integer division: column 50 of 100 gives 256
// × 50 / 100 = 128. Column and row must lie inside the grid, which keeps both indices at 255 or
// less.
float DS_MatrixCodeLight::LuminanceAt(uint32_t column, uint32_t row) const {
    if (!luminance_ || !grid_) return 1.0f;
    const uint32_t y = kLuminanceSize * row / grid_->Rows();
    const uint32_t x = kLuminanceSize * column / grid_->Columns();
    return (*luminance_)[y * kLuminanceSize + x];
}

// Just notes the time; the base is advanced with it in SimulateAndFillSprites, so the grid steps
// once per draw however often this is called.
void DS_MatrixCodeLight::AdvanceFrame(float t) { storedTime_ = t; }

void DS_MatrixCodeLight::SimulateAndFillSprites() {
    DS_2D_Light::AdvanceFrame(storedTime_);
    if (!grid_) return;
    grid_->Step();

    // The order of the tests matters: no lock is attempted when the array is empty or does not fit
    // the grid.
    const bool writable = glyphSprites_.SpriteCount() == grid_->Capacity() && glyphSprites_.SpriteCount() > 0 &&
                          glyphSprites_.LockAll();
    UINT backWidth = 0, backHeight = 0;
    BackBufferSize(RenderDevice(), backWidth, backHeight);
    const PictureToScreen toScreen(DS_SceneView::Process(), static_cast<float>(backWidth),
                                   static_cast<float>(backHeight), surfaceScaleX_, surfaceScaleY_);
    const float cell = static_cast<float>(gridSettings_.cellSize);
    const float g = static_cast<float>(grid_->GlyphCount());
    const float opacity = transparency_.Output();
    const bool luminanceMode = backgroundMode_.Value() == kLuminance;

    uint32_t index = 0;
    const uint32_t found = grid_->Walk(grid_->Capacity(), [&](const CodeGrid::Glyph& glyph) {
        const uint32_t i = index++;
        if (!writable) return;
        const float cx = (static_cast<float>(glyph.column) + 0.5f) * cell;
        const float cy = (static_cast<float>(glyph.row) + 0.5f) * cell;
        const D3DXVECTOR3 centre = toScreen(cx, cy);
        // Half axes are differences of two mapped points, so the picture's zoom and rotation shape
        // the sprite too.
        const D3DXVECTOR3 halfA = toScreen(cx + 0.5f * cell, cy) - centre;
        const D3DXVECTOR3 halfB = toScreen(cx, cy + 0.5f * cell) - centre;
        glyphSprites_.SetSprite(i, centre, halfA, halfB);

        float alpha = opacity;
        if (glyph.state == CodeGrid::GlyphState::kFading) alpha *= 0.5f;
        // Luminance replaces the halving for fading glyphs instead of adding to it: with opacity
        // 0.8 a fading glyph gets 0.4, but in luminance mode at brightness 0.25 it gets 0.2.
        // Bright glyphs keep the full opacity in both modes.
        if (luminanceMode && glyph.state != CodeGrid::GlyphState::kBright) {
            alpha = opacity * LuminanceAt(glyph.column, glyph.row);
        }
        const MediaColor& colour = glyph.state == CodeGrid::GlyphState::kBright ? headColour_ : trailColour_;
        glyphSprites_.SetSpriteColour(i, MediaColor::ColorRefToD3DColor(colour.Value(), AlphaByte(alpha)));

        // The strip's glyphs stand one above the other; glyph k shows the k-th band.
        const float top = static_cast<float>(glyph.glyph - 1) / g;
        // Glyph numbers count from 1: with g = 34, glyph 1 spans v from 0 to 1/34 and glyph 34
        // from 33/34 to 1.
        const float bottom = static_cast<float>(glyph.glyph) / g;
        const UINT capacity = SpriteChunkArray::kChunkCapacity;
        if (DX_V::TPCT* v = glyphSprites_.Chunk(i / capacity).LockedVertices()) {
            // Four vertices a sprite: if a chunk held 100 sprites, sprite 250 would start at
            // vertex 200 of chunk 2.
            v += 4 * (i % capacity);
            v[0].u = 0.0f, v[0].v = bottom;
            v[1].u = 0.0f, v[1].v = top;
            v[2].u = 1.0f, v[2].v = bottom;
            v[3].u = 1.0f, v[3].v = top;
        }
    });
    if (!writable) return;
    // Sprites beyond the glyphs found may still hold an earlier frame's data; colour 0 has alpha 0
    // and hides them under alpha blending.
    for (uint32_t i = found; i < glyphSprites_.SpriteCount(); ++i) glyphSprites_.SetSpriteColour(i, 0);
    glyphSprites_.UnlockAll();
}

void DS_MatrixCodeLight::BeginDraw(bool keepTarget) {
    SimulateAndFillSprites();
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    switch (backgroundMode_.Value()) {
        case kPictureBehind:
            DS_2D_Light::BeginDraw(keepTarget);
            break;
        case kLuminance:
            DS_SceneView::Process().ApplyTransforms(device);
            // A kept target already holds what must stay visible behind the rain.
            if (!keepTarget) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            break;
        default:
            // Nothing behind the rain, but the objects drawn after it still need the transforms.
            DS_SceneView::Process().ApplyTransforms(device);
            break;
    }
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    glyphSprites_.Draw(device);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_MatrixCodeLight::SetPicturePosition(int32_t position) {
    DS_2D_Light::SetPicturePosition(position);
    NewGrid();
    ResizeSprites();
}

void DS_MatrixCodeLight::DrawOverlay(const DS_SimpleMesh<DX_V::TPCT>& mesh) {
    DS_2D_Light::DrawOverlay(mesh);
    // The sprites' opacity lies in vertex alpha, so the alpha stage must multiply again after the
    // base's overlay.
    if (IDirect3DDevice9* device = RenderDevice()) device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

void DS_MatrixCodeLight::OnPictureChanged() {
    DS_2D_Light::OnPictureChanged();
    RebuildLuminance();
    NewGrid();
    ResizeSprites();
}
