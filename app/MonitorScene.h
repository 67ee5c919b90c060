#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <functional>
#include <memory>

#include "particles/Frame.h"
#include "particles/ScreenQuad.h"
#include "particles/SimpleMesh.h"
#include "platform/Math3D.h"
#include "app/SceneClock.h"
#include "scene/LayerMetrics.h"
#include "scene/SceneView.h"
#include "scene/SlideShowDocument.h"
#include "sound/MediaPlayer.h"
#include "sound/Playlist.h"

// The scene state of one draw unit: the loading square shown on its first frame, its own copy
// of the scene document (loaded on its second frame, because Direct3D objects belong to one
// device; the embedded files' bytes themselves are shared with every other unit) and from then
// on the slide show it advances and draws. Only the first slide's objects and pictures are made
// at the load; the rest of the pictures follow one per frame, and each later slide makes its
// objects when it is first shown. States only move forward:
// fresh, splash shown, loaded.
class MonitorScene {
public:
    // Reads the scene document; throws SAVER_E_MEDIANOTFOUND when it cannot.
    using DocumentSource = std::function<SceneDocument()>;

    MonitorScene();
    ~MonitorScene();
    MonitorScene(const MonitorScene&) = delete;
    MonitorScene& operator=(const MonitorScene&) = delete;

    // The loading square for a back buffer of width × height: side two thirds of the height,
    // centred.
    static ScreenQuad SplashQuad(UINT width, UINT height);
    // Decodes the loading picture for every unit's square while no device is made yet, so that
    // the first frame only makes its texture.
    static void DecodeSplashPictureAhead();
    // Lets that picture go: every unit has drawn its square before any draws its scene.
    static void ForgetSplashPictureDecodedAhead();
    // The projection that shows untransformed vertices given in back-buffer pixels (of a back
    // buffer of width × height) where pre-transformed ones would be; returns out.
    static D3DXMATRIX* PixelProjection(UINT width, UINT height, D3DXMATRIX* out);

    // One frame of this unit on device (whose back buffer is backBuffer) at time seconds: the
    // loading square, the load, or the scene. Returns S_OK, or SAVER_E_MEDIANOTFOUND from the
    // frame whose load failed (the unit draws nothing afterwards).
    HRESULT DrawFrame(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer, float time,
                      const DocumentSource& source);

    // Makes this unit the one everything draws for: device as the current device, and this
    // unit's resource manager (once loaded), scene view and layer metrics as the current ones.
    void MakeCurrent(IDirect3DDevice9* device);

    // The separate stages, in the order DrawFrame runs them.
    HRESULT DrawSplash(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer);
    HRESULT Load(const DocumentSource& source);
    void DrawScene(IDirect3DDevice9* device, float time);

    // Before a device reset and at shut-down: the show's device objects go.
    void ReleaseDeviceResources();
    // After a device reset: the show's device objects come back (nothing before the load).
    void RestoreDeviceResources();

    // While nobody can see the scene: every sound object of the show stops where it is, and
    // plays on from there on resume.
    void PauseSounds();
    void ResumeSounds();
    // Until the unit's first scene frame: the loading square and the load are still to come (a
    // unit whose load failed has nothing more to show and is not starting).
    bool StartingUp() const { return !loaded_ || (slideShow_ && !sceneFrameDrawn_); }

    // A media-player event for this unit's background audio (the next file on completion).
    void AdvancePlaylist(long eventCode);
    // The player the playlist drives: the process's unless another is given (null gives the
    // process's back). Not owned.
    void SetMediaPlayer(MediaPlayerControl* player) { player_ = player ? player : &MediaPlayer::Process(); }

    bool SplashShown() const { return splashShown_; }
    bool Loaded() const { return loaded_; }
    DS_SlideShow_Light* SlideShow() const { return slideShow_.get(); }
    DS_DocResManager* ResourceManager() const { return resources_.get(); }
    const DS_SimpleMesh<DX_V::XYZUV>& Splash() const { return splash_; }
    const DS_SceneView& View() const { return view_; }
    // Index of the next background audio file to play.
    size_t PlaylistPosition() const { return playlist_.Position(); }

private:
    // The loading square's corners in back-buffer pixels and its picture.
    DS_SimpleMesh<DX_V::XYZUV> splash_;
    // Placement, camera, border bars and picture metrics of this unit's scene; declared before
    // the show, whose layers hand their border back to the view when they go.
    DS_SceneView view_;
    LayerMetrics metrics_;
    std::unique_ptr<DS_SlideShow_Light> slideShow_;
    // Kept with the scene state for the document's use; nothing in the application moves it.
    DS_Frame spareNode_;
    std::unique_ptr<DS_DocResManager> resources_;
    AudioPlaylist playlist_;
    // Shields the scene from the application clock's jumps.
    SceneClock clock_;
    MediaPlayerControl* player_;
    bool loaded_ = false;
    bool splashShown_ = false;
    bool sceneFrameDrawn_ = false;
};
