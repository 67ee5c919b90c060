#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>

#include "particles/ScreenQuad.h"
#include "particles/Vertex.h"

class DS_ImageFileLink;

// Where the layer picture lies on the drawing surface.
enum PicturePosition : int32_t { kStretch = 0, kFit = 1, kFill = 2, kOffscreen = 3 };

// The quad of a W × H picture fitted into a w × h surface, aspect kept, centred: bars left and
// right when the picture is taller than the surface, above and below otherwise. A picture or a
// surface without area gives the whole surface.
ScreenQuad FitQuad(float pictureWidth, float pictureHeight, float surfaceWidth, float surfaceHeight);

// Turns picture pixels into screen pixels for the whole process: the placement of the layer
// picture for Stretch, Fit and Fill, the zoom that Stretch and Fill add, the camera's pan and
// zoom, the world/view/projection matrices given to the device and the four border bars that
// mask everything outside the picture. Every 2D draw sets its world transform through
// SetObjectTransform.
//
// Matrices are row-vector products: A × B applies A first.
class DS_SceneView {
public:
    DS_SceneView();

    // The scene view everything draws through: the one of the monitor being advanced or drawn
    // when one was made current, else the process's own. Monitors of different sizes, pictures
    // and borders each need their own placement and border bars, so the application switches
    // the view together with the current device.
    static DS_SceneView& Process();
    // Makes view current (not owned); null goes back to the process's own.
    static void MakeCurrent(DS_SceneView* view);
    static bool IsCurrent(const DS_SceneView* view);

    // Sets up placement, zoom, projection and border bars for a pictureWidth × pictureHeight
    // picture on a surfaceWidth × surfaceHeight drawing surface whose back buffer is
    // backBufferWidth × backBufferHeight, records the position and, when a device is given,
    // hands it the transforms. keepSize: the surface is drawn at its own size (a pushed
    // surface), not scaled to the back buffer.
    void PlacePicture(UINT pictureWidth, UINT pictureHeight, float surfaceWidth, float surfaceHeight,
                      int32_t position, bool keepSize, UINT backBufferWidth, UINT backBufferHeight,
                      IDirect3DDevice9* device = nullptr);
    // The same with the back-buffer size read from the device.
    void PlacePicture(IDirect3DDevice9* device, UINT pictureWidth, UINT pictureHeight, float surfaceWidth,
                      float surfaceHeight, int32_t position, bool keepSize);

    // Camera matrix for zoom factor a and pan positions px, py in [−1, 1]: at −1 the zoomed
    // picture's left (top) edge lies on the placement's left (top) edge, at +1 its right
    // (bottom) edge on the right (bottom) one. A zoom that is not positive counts as 1.
    void SetCamera(float zoom, float px, float py);

    // Device world := local × the composed picture matrix.
    void SetObjectTransform(IDirect3DDevice9* device, const D3DXMATRIX& local) const;
    // Device world, view and projection := the three fields.
    void ApplyTransforms(IDirect3DDevice9* device) const;

    // Every bar back to its default texture coordinates, showing `texture` (the current frame of
    // the border picture).
    void LoadBorderPicture(IDirect3DTexture9* texture);
    // The same with the current frame of the picture behind the link in the current resource
    // manager (no texture when the manager cannot supply one).
    void LoadBorderPicture(const DS_ImageFileLink& link);
    // The bars let go of `texture` if they still show it. The view outlives every scene (it
    // lives until the process ends), so whoever set a border takes it back when its scene goes;
    // otherwise the texture, and through it its device, would be released only at exit, after
    // Direct3D itself may be gone.
    void ForgetBorderPicture(const IDirect3DTexture9* texture);
    // Left, right, top and bottom bar. A border texture that belongs to another device (the
    // scene view is shared by every monitor) is not bound.
    void DrawBorderBars(IDirect3DDevice9* device) const;

    // The composed picture matrix: extra × camera × zoom × placement, or zoom × placement in
    // off-screen mode.
    D3DXMATRIX PictureMatrix() const;
    D3DXMATRIX PictureToClip(const D3DXMATRIX& local) const;
    D3DXMATRIX PlacementToClip() const;
    // extra × camera × zoom without its x and y translation.
    D3DXMATRIX PictureRotation() const;

    struct BorderBar {
        std::array<DX_V::XYZUV, 4> corners;
        Microsoft::WRL::ComPtr<IDirect3DTexture9> texture;
    };
    enum BarSide { kLeftBar = 0, kRightBar = 1, kTopBar = 2, kBottomBar = 3 };

    const D3DXMATRIX& Placement() const { return placement_; }
    const D3DXMATRIX& Zoom() const { return zoom_; }
    const D3DXMATRIX& World() const { return world_; }
    const D3DXMATRIX& View() const { return view_; }
    const D3DXMATRIX& Projection() const { return projection_; }
    const D3DXMATRIX& Camera() const { return camera_; }
    const D3DXMATRIX& Extra() const { return extra_; }
    float InverseZoomX() const { return inverseZoomX_; }
    float InverseZoomY() const { return inverseZoomY_; }
    float ZoomOffsetX() const { return zoomOffsetX_; }
    float ZoomOffsetY() const { return zoomOffsetY_; }
    int32_t Position() const { return position_; }
    UINT PictureWidth() const { return pictureWidth_; }
    UINT PictureHeight() const { return pictureHeight_; }
    float ScreenScaleX() const { return screenScaleX_; }
    float ScreenScaleY() const { return screenScaleY_; }
    float FittedRatio() const { return fittedRatio_; }
    const RECT& FittedRect() const { return fittedRect_; }
    const BorderBar& Bar(BarSide side) const { return bars_[side]; }

private:
    void PlaceBorderBars();

    D3DXMATRIX placement_, zoom_, world_, view_, projection_;
    float inverseZoomX_ = 0.0f, inverseZoomY_ = 0.0f;
    float zoomOffsetX_ = 0.0f, zoomOffsetY_ = 0.0f;
    D3DXMATRIX camera_, extra_;
    std::array<BorderBar, 4> bars_;
    int32_t position_ = kFit;
    UINT pictureWidth_ = 0, pictureHeight_ = 0;
    float screenScaleX_ = 0.0f, screenScaleY_ = 0.0f;
    float fittedRatio_ = 0.0f;
    RECT fittedRect_{0, 0, 0, 0};
};
