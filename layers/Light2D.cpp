/*
 * Draws a slide's background picture, the objects over it and the border bars, and moves the
 * camera. The placement lives in the process-wide scene view, so a change of surface, position or
 * render target goes through PlacePicture. CreateDeviceResources has to run first, since it makes
 * the picture quad. When objects read the scene, BeginOffscreen must come before DrawObjects,
 * which swaps the two textures between readers and leaves off-screen drawing at the last one.
 */
#include "layers/Light2D.h"

#include <utility>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "layers/LayerDrawStates.h"
#include "platform/CurrentDevice.h"
#include "scene/ABObj.h"
#include "scene/LayerMetrics.h"
#include "scene/SceneView.h"

GW_REGISTER_LAYER(DS_2D_Light);

namespace {

// Surface sizes saved by PushSurface, shared by every layer of the process (only one layer
// draws at a time).
std::vector<std::pair<int32_t, int32_t>>& SurfaceStack() {
    static std::vector<std::pair<int32_t, int32_t>> stack;
    return stack;
}

}  // namespace

// A change of the picture link calls OnPictureChanged. A call through a member pointer is still
// virtual, so a variant such as DS_MatrixCodeLight gets its own override.
DS_2D_Light::DS_2D_Light() { bindings_.Bind(picture_, &DS_2D_Light::OnPictureChanged); }

DS_2D_Light::~DS_2D_Light() {
    // The bindings go first: nothing may call back into a half-destroyed layer.
    bindings_.Clear();
    DS_SceneView::Process().ForgetBorderPicture(givenBorder_);
}

IDirect3DDevice9* DS_2D_Light::RenderDevice() const { return CurrentDevice(); }

void DS_2D_Light::PlacePicture(float width, float height, int32_t position, bool keepSize) {
    DS_SceneView::Process().PlacePicture(RenderDevice(), pictureRecord_.width, pictureRecord_.height, width, height,
                                         position, keepSize);
}

void DS_2D_Light::LoadPicture() {
    // Starts from an empty record: without a loaded frame the texture is null and the size 0, so
    // the quad below shrinks to a point instead of keeping the old picture.
    pictureRecord_ = Picture{};
    if (const TextureSet* set = picture_.GetTextureSet(); set && !set->frames.empty()) {
        pictureRecord_.texture = set->frames.front();
        pictureRecord_.width = set->width;
        pictureRecord_.height = set->height;
        pictureRecord_.aspect = set->aspect;
    }
    pictureMesh_.SetTexture(pictureRecord_.texture.Get());
    if (DX_V::XYZUV* corners = pictureMesh_.LockVertices()) {
        const auto W = static_cast<float>(pictureRecord_.width);
        const auto H = static_cast<float>(pictureRecord_.height);
        // Strip order, with the middle two corners shared by both triangles. The units are picture
        // pixels: 800 × 600 gives (0,600), (0,0), (800,600), (800,0), and the edge at y = H takes
        // v = 1.
        corners[0] = {0.0f, H, 0.0f, 0.0f, 1.0f};
        corners[1] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        corners[2] = {W, H, 0.0f, 1.0f, 1.0f};
        corners[3] = {W, 0.0f, 0.0f, 1.0f, 0.0f};
        pictureMesh_.UnlockVertices();
    }
}

void DS_2D_Light::CreateDeviceResources() {
    pictureMesh_.CreateVertexBuffer(RenderDevice(), 4);
    pictureMesh_.SetPrimitiveType(D3DPT_TRIANGLESTRIP);
    pictureMesh_.SetPrimitiveCount(2);
    // Needs the vertex buffer made above, because it locks it to write the corners.
    LoadPicture();
    DS_SceneView& view = DS_SceneView::Process();
    view.LoadBorderPicture(camera_.BorderPicture());
    givenBorder_ = view.Bar(DS_SceneView::kLeftBar).texture.Get();
}

void DS_2D_Light::RestoreDeviceResources() {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    // Restoring follows a reset, which returned every state to its default behind the device's
    // state filter: what it knew of them is gone, so every set below and after reaches the device.
    ForgetDeviceState(device);
    ApplyLayerDrawStates(device);

    if (DS_DocResManager* manager = CurrentResManager()) manager->RestoreDeviceObjects();

    // The pair is made for the device it draws on; a layer shown on another device (or after
    // the first one) gets a fresh one.
    if (offscreen_) EndOffscreen(false);
    if (!targets_ || targetsDevice_ != device) {
        targets_ = std::make_unique<RenderTargetPair>(device);
        targetsDevice_ = device;
    }
    UINT width = 0, height = 0;
    BackBufferSize(device, width, height);
    targets_->Create(width, height);
}

void DS_2D_Light::ReleaseDeviceResources() {
    if (offscreen_) EndOffscreen(false);
    if (targets_) targets_->Release();
    // May still hold one of the off-screen textures; Direct3D 9 refuses a reset while a
    // default-pool object is alive.
    sceneTexture_.Reset();
    // The manager's default-pool objects must be gone before the device can be reset; its
    // restore runs with RestoreDeviceResources.
    if (DS_DocResManager* manager = CurrentResManager()) manager->ReleaseDeviceObjects();
}

void DS_2D_Light::EndDraw(bool keepTarget) {
    if (!keepTarget) DS_SceneView::Process().DrawBorderBars(RenderDevice());
}

void DS_2D_Light::BeginDraw(bool keepTarget) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    const DS_SceneView& view = DS_SceneView::Process();
    view.ApplyTransforms(device);
    view.SetObjectTransform(device, pictureMesh_.World());
    if (!keepTarget) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    if (pictureMesh_.HasVertices()) pictureMesh_.Draw(device);
}

void DS_2D_Light::AdvanceFrame(float t) { camera_.AdvanceFrame(t, DS_SceneView::Process()); }

// While a pushed surface is active the arguments are dropped, but the placement and the metrics
// are still worked out again from the pushed size.
void DS_2D_Light::SetScreenSize(int32_t width, int32_t height) {
    if (!sizeLocked_) {
        surfaceWidth_ = width;
        surfaceHeight_ = height;
    }
    DS_SceneView& view = DS_SceneView::Process();
    const auto w = static_cast<float>(surfaceWidth_);
    const auto h = static_cast<float>(surfaceHeight_);
    PlacePicture(w, h, view.Position(), sizeLocked_);

    UINT backWidth = 0, backHeight = 0;
    BackBufferSize(RenderDevice(), backWidth, backHeight);
    LayerMetrics& metrics = CurrentLayerMetrics();
    metrics.pictureWidth = static_cast<int32_t>(pictureRecord_.width);
    metrics.pictureHeight = static_cast<int32_t>(pictureRecord_.height);
    // A surface without area has no fit and nothing to scale by.
    const float scaleX = w > 0.0f ? static_cast<float>(backWidth) / w : 1.0f;
    const float scaleY = h > 0.0f ? static_cast<float>(backHeight) / h : 1.0f;
    // The fit is found in surface units and then scaled to back-buffer pixels: a 1920-wide surface
    // on a 960-wide back buffer gives scaleX 0.5, so a quad edge at 400 moves to 200.
    ScreenQuad quad = FitQuad(static_cast<float>(pictureRecord_.width), static_cast<float>(pictureRecord_.height), w, h);
    quad.Scale(scaleX, scaleY);
    metrics.fitQuad = quad;
    metrics.backBufferPerSurfaceX = scaleX;
    metrics.backBufferPerSurfaceY = scaleY;
}

void DS_2D_Light::SetPicturePosition(int32_t position) {
    // Kept for EndOffscreen, so a change made during off-screen drawing is the position it returns
    // to.
    savedPosition_ = position;
    PlacePicture(static_cast<float>(surfaceWidth_), static_cast<float>(surfaceHeight_), position, false);
    // SetScreenSize reads the position back from the scene view, so PlacePicture has to run first.
    SetScreenSize(surfaceWidth_, surfaceHeight_);
}

bool DS_2D_Light::IsCameraRunning() { return camera_.Running().Value() == 1; }

void DS_2D_Light::PushSurface(const RenderTargetPair& surface, int32_t position) {
    pushedPosition_ = DS_SceneView::Process().Position();
    SurfaceStack().emplace_back(surfaceWidth_, surfaceHeight_);
    sizeLocked_ = true;
    surfaceWidth_ = static_cast<int32_t>(surface.Width());
    surfaceHeight_ = static_cast<int32_t>(surface.Height());
    PlacePicture(static_cast<float>(surfaceWidth_), static_cast<float>(surfaceHeight_), position, true);
}

void DS_2D_Light::PopSurface() {
    auto& stack = SurfaceStack();
    if (stack.empty()) return;
    surfaceWidth_ = stack.back().first;
    surfaceHeight_ = stack.back().second;
    stack.pop_back();
    // After two pushes the first pop leaves the lock on, so SetScreenSize still cannot replace the
    // size.
    if (stack.empty()) sizeLocked_ = false;
    PlacePicture(static_cast<float>(surfaceWidth_), static_cast<float>(surfaceHeight_), pushedPosition_, false);
}

void DS_2D_Light::DrawFadeOverlay(const DS_SimpleMesh<DX_V::TPC>* mesh) {
    IDirect3DDevice9* device = RenderDevice();
    if (!mesh || !device || !mesh->HasVertices()) return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Sprite and textured-quad services leave stage 0 modulating; the quad's alpha must be its
    // own, or the fade would follow the square of the overlay alpha.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    mesh->Draw(device);
    // Back to the texture as the source, or later draws that select argument 1 would show the
    // vertex colour instead.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

void DS_2D_Light::DrawOverlay(const DS_SimpleMesh<DX_V::TPCT>& mesh) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device || !mesh.HasVertices()) return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    mesh.Draw(device);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

// `users` counts the readers still to come. With 2, the first reader gets the texture just drawn
// while drawing goes on in the other; the second brings the count to 0 and ends off-screen
// drawing. If the layer itself is counted, 0 is not reached and drawing stays off-screen for its
// own pass.
void DS_2D_Light::DrawObjects(int32_t users, const std::vector<SharedHandle<DS_ABObj>>& objects) {
    sceneTexture_ = pictureRecord_.texture;
    for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
        if (!*object) continue;
        DS_ABObj& current = **object;
        if (current.UsesSceneTexture()) {
            --users;
            if (users > 0) {
                sceneTexture_ = SwapTargets();
            } else {
                // Without off-screen drawing (no textures could be made) the object reads the
                // picture itself.
                const bool drewOffscreen = offscreen_;
                // Resets offscreen_, so the flag was copied first: the pair is returned in either
                // case, but its texture holds this frame's scene only if drawing was off-screen.
                const RenderTargetPair* pair = EndOffscreen(false);
                sceneTexture_ = drewOffscreen && pair && pair->Current() ? pair->Current() : pictureRecord_.texture.Get();
            }
        }
        if (current.Visible()) current.Draw(*this);
        // Objects that do not read the scene get the plain picture, not the previous reader's
        // texture.
        sceneTexture_ = pictureRecord_.texture;
    }
}

void DS_2D_Light::BeginOffscreen() {
    // A second call must leave at once, or savedPosition_ would be overwritten with kOffscreen and
    // the real position lost.
    if (!targets_ || offscreen_) return;
    savedPosition_ = DS_SceneView::Process().Position();
    // Without textures (a back buffer of no size, or a failed creation) everything is drawn on
    // the back buffer as if no object read the scene.
    if (!targets_->BeginDrawing()) return;
    offscreen_ = true;
    PlacePicture(static_cast<float>(surfaceWidth_), static_cast<float>(surfaceHeight_), kOffscreen, false);
}

IDirect3DTexture9* DS_2D_Light::SwapTargets() {
    if (!targets_ || !offscreen_) return pictureRecord_.texture.Get();
    IDirect3DTexture9* drawn = targets_->Swap();
    return drawn ? drawn : pictureRecord_.texture.Get();
}

// Returns null only without a pair; otherwise the pair comes back even when nothing was drawn
// off-screen.
RenderTargetPair* DS_2D_Light::EndOffscreen(bool clear) {
    if (!targets_) return nullptr;
    if (!offscreen_) return targets_.get();
    PlacePicture(static_cast<float>(surfaceWidth_), static_cast<float>(surfaceHeight_), savedPosition_, false);
    targets_->EndDrawing();
    offscreen_ = false;
    if (clear) {
        IDirect3DDevice9* device = RenderDevice();
        Microsoft::WRL::ComPtr<IDirect3DSurface9> depth;
        // Clear fails as a whole if asked for a depth buffer that is not there, so it is looked up
        // first. EndDrawing has already run, so the restored target is the one cleared.
        const bool hasDepth = SUCCEEDED(device->GetDepthStencilSurface(depth.GetAddressOf())) && depth;
        device->Clear(0, nullptr, hasDepth ? (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER) : D3DCLEAR_TARGET, 0xFF000000,
                      1.0f, 0);
    }
    return targets_.get();
}

void DS_2D_Light::OnPictureChanged() {
    // Loads first, because SetScreenSize places the picture by the size LoadPicture records.
    LoadPicture();
    SetScreenSize(surfaceWidth_, surfaceHeight_);
}
