#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "document/FieldList.h"
#include "document/FileLink.h"
#include "params/ControlBindings.h"
#include "particles/SimpleMesh.h"
#include "particles/Vertex.h"
#include "platform/RenderTargetPair.h"
#include "scene/ABRender.h"
#include "scene/Camera.h"
#include "scene/SharedHandle.h"

class DS_ABObj;

// The 2D layer of a slide: draws the slide's background picture placed by Stretch, Fit or Fill
// through the process-wide scene view, masks the rest of the screen with the border bars,
// moves its camera, and hosts the slide's render objects, which it draws from the last to the
// first. Objects that read the picture drawn so far get it through a pair of off-screen
// textures that take turns (BeginOffscreen, SwapTargets, EndOffscreen).
//
// Layer variants derive from this class and replace the protocol operations they need; every
// operation below is virtual for them.
//
// Stream form, "DS_2D_Light" version 3: version 1 stores nothing, version 2 adds the picture
// link (path, stamp), version 3 a nested "DSM_Camera" section.
class DS_2D_Light : public DS_ABRender {
public:
    static constexpr const wchar_t* kClassName = L"DS_2D_Light";
    static constexpr int32_t kCurrentVersion = 3;
    static constexpr int32_t kDefaultPictureModuleId = 5;

    // The picture as the resource manager supplies it: the first frame and its size.
    struct Picture {
        Microsoft::WRL::ComPtr<IDirect3DTexture9> texture;
        UINT width = 0;
        UINT height = 0;
        float aspect = 1.0f;
    };

    DS_2D_Light();
    DS_2D_Light(const DS_2D_Light&) = delete;
    DS_2D_Light& operator=(const DS_2D_Light&) = delete;
    ~DS_2D_Light() override;

    template <class V>
    void Fields(V& v) {
        v(L"Picture", picture_, 2);
        v(L"Camera", camera_, 3);
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // The device of the monitor being drawn (the current one).
    IDirect3DDevice9* RenderDevice() const override;

    // Surface stack (objects that draw into a texture of their own with the picture placed on
    // it): PushSurface remembers the current surface, takes the given one at its own size;
    // PopSurface returns to the remembered one. Pops without a push change nothing.
    void PushSurface(const RenderTargetPair& surface, int32_t position) override;
    void PopSurface() override;

    IDirect3DTexture9* GetSceneTexture() const override { return sceneTexture_.Get(); }
    const DS_SimpleMesh<DX_V::XYZUV>* GetPictureMesh() const override { return &pictureMesh_; }
    UINT GetPictureWidth() const override { return pictureRecord_.width; }
    UINT GetPictureHeight() const override { return pictureRecord_.height; }

    // Once per slide, at instantiation: the picture quad's buffer, the picture, the border
    // picture of the scene view.
    virtual void CreateDeviceResources();
    // At every activation of the slide and after a device reset: the common device states, the
    // resource manager's device objects, the off-screen pair at back-buffer size.
    virtual void RestoreDeviceResources();
    // Before a device reset: the off-screen pair, the scene texture and the resource manager's
    // device objects of the default pool.
    virtual void ReleaseDeviceResources();
    // Border bars, unless keepTarget.
    virtual void EndDraw(bool keepTarget);
    // Transforms, a white clear unless keepTarget, the background picture.
    virtual void BeginDraw(bool keepTarget);
    // Moves the camera to slide-show time t.
    virtual void AdvanceFrame(float t);
    // The drawing surface's size (the back buffer's, or 1 × 1 before activation): places the
    // picture and publishes the layer metrics. Ignored while a pushed surface is active.
    virtual void SetScreenSize(int32_t width, int32_t height);
    // 0 Stretch, 1 Fit, 2 Fill.
    virtual void SetPicturePosition(int32_t position);
    virtual int32_t QueryAt(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t QueryWith(int32_t) { return 0; }
    virtual bool QueryFlag() { return false; }
    virtual bool QueryEnabled() { return true; }
    virtual bool IsCameraRunning();
    // The cross-fade quad (pre-transformed, coloured), drawn last.
    virtual void DrawFadeOverlay(const DS_SimpleMesh<DX_V::TPC>* mesh);
    // A textured pre-transformed quad, alpha-blended.
    virtual void DrawOverlay(const DS_SimpleMesh<DX_V::TPCT>& mesh);
    // The objects from the last to the first; `users` objects (and the layer itself when it
    // wants a scene pass) read the picture drawn so far.
    virtual void DrawObjects(int32_t users, const std::vector<SharedHandle<DS_ABObj>>& objects);
    // Draws into the current off-screen texture with the picture over the whole target.
    virtual void BeginOffscreen();
    // Continues in the other off-screen texture (cleared to black); returns the one just drawn.
    virtual IDirect3DTexture9* SwapTargets();
    // Back to the saved render target; clear: clears it to black. Returns the pair, whose
    // current texture is the last one drawn into.
    virtual RenderTargetPair* EndOffscreen(bool clear);
    virtual bool WantsScenePass() const { return false; }
    // The picture link changed: reload the picture and place it again.
    virtual void OnPictureChanged();

    // The slide became current: the camera runs from the centre.
    bool StartCamera() { return camera_.StartCamera(); }

    DS_ImageFileLink& PictureLink() { return picture_; }
    const DS_ImageFileLink& PictureLink() const { return picture_; }
    DSM_Camera& Camera() { return camera_; }
    const DSM_Camera& Camera() const { return camera_; }
    const Picture& PictureRecord() const { return pictureRecord_; }
    int32_t SurfaceWidth() const { return surfaceWidth_; }
    int32_t SurfaceHeight() const { return surfaceHeight_; }
    bool SizeLocked() const { return sizeLocked_; }
    bool Offscreen() const { return offscreen_; }
    const RenderTargetPair* TargetPair() const { return targets_.get(); }

protected:
    // The picture's first frame and size from the current resource manager, written into the
    // picture quad.
    void LoadPicture();
    // Places the picture on a surface of the given size for the given position.
    void PlacePicture(float width, float height, int32_t position, bool keepSize);
    // What GetSceneTexture hands the objects (and a variant's own finishing pass) next.
    void SetSceneTexture(IDirect3DTexture9* texture) { sceneTexture_ = texture; }
    // The picture quad, for variants that draw it with a texture of their own.
    DS_SimpleMesh<DX_V::XYZUV>& MutablePictureMesh() { return pictureMesh_; }

private:
    int32_t reserved_ = 0;
    DS_ImageFileLink picture_{L"common_res.dll", kDefaultPictureModuleId};
    DSM_Camera camera_;
    DS_SimpleMesh<DX_V::XYZUV> pictureMesh_;
    Picture pictureRecord_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> sceneTexture_;
    int32_t savedPosition_ = 1;
    int32_t pushedPosition_ = 1;
    std::unique_ptr<RenderTargetPair> targets_;
    IDirect3DDevice9* targetsDevice_ = nullptr;  // the device the pair was made on, not owned
    bool offscreen_ = false;
    int32_t surfaceWidth_ = 0;
    int32_t surfaceHeight_ = 0;
    bool sizeLocked_ = false;
    // The border texture this layer gave the process-wide scene view; compared only, never used.
    const IDirect3DTexture9* givenBorder_ = nullptr;
    ControlBindings<DS_2D_Light> bindings_{this};
};
