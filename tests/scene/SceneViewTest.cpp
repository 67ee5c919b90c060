/*
 * Checks where a picture lands on a surface for each position mode, how the camera zooms and pans
 * over it, and what the border bars cover. The arithmetic tests need no device: they call
 * PlacePicture, optionally SetCamera, and then push picture corners through the resulting matrices
 * to compare them with hand-computed pixels. The camera tests feed rising times to AdvanceFrame,
 * which writes zoom and pan into the scene view it is given. The device tests draw into a small
 * back buffer and probe its pixels, or look at which texture ends up bound. The current resource
 * manager is process-wide state, so the test that swaps it also puts the old one back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/DocResManager.h"
#include "document/FileLink.h"
#include "platform/Math3D.h"
#include "scene/Camera.h"
#include "scene/SceneView.h"
#include "tests/support/RoundTrip.h"
#include "tests/support/TestDevice.h"

namespace {

// Transforms a point at z = 0 as a row vector, so a matrix's translation sits in _41 and _42. The
// tests use it with both surface-pixel and clip-space matrices.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, float x, float y) {
    const D3DXVECTOR3 in(x, y, 0.0f);
    D3DXVECTOR3 out;
    Vec3TransformCoord(&out, &in, &m);
    return out;
}

// One expected placement: picture size W × H in pixels, surface size w × h, and the results. The
// ratio is picture pixels per surface pixel in the fitted size; the zooms are the extra scale a
// mode applies on top of that fit, so they are 1 for Fit.
struct Placement {
    const char* name;
    UINT W, H;
    float w, h;
    int32_t position;
    RECT fitted;
    float ratio;
    float zoomX, zoomY;
    // Where the picture's top-left and bottom-right corners land, in surface pixels.
    float x0, y0, x1, y1;
};

TEST(SceneView, PlacementForStretchFitAndFill) {
    // For 2000 × 1200 on 1024 × 768 the ratios are 1.953125 across and 1.5625 down, and the larger
    // one makes the whole picture fit. The height becomes 1200 / 1.953125 = 614.4, leaving (768 -
    // 614.4) / 2 = 76.8 above and below. Fill zooms both axes by 768 / 614.4 = 1.25, so the width
    // grows to 1280 and overhangs by 128 on each side. Stretch applies the 1.25 to the height
    // alone.
    const Placement cases[] = {
        {"2000x1200 on 1024x768 fit", 2000, 1200, 1024, 768, kFit, {0, 76, 1024, 691}, 1.953125f, 1, 1, 0, 76.8f, 1024, 691.2f},
        {"2000x1200 on 1024x768 fill", 2000, 1200, 1024, 768, kFill, {0, 76, 1024, 691}, 1.953125f, 1.25f, 1.25f, -128, 0, 1152, 768},
        {"2000x1200 on 1024x768 stretch", 2000, 1200, 1024, 768, kStretch, {0, 76, 1024, 691}, 1.953125f, 1, 1.25f, 0, 0, 1024, 768},
        {"1000x1000 on 1280x720 fit", 1000, 1000, 1280, 720, kFit, {280, 0, 1000, 720}, 1000.0f / 720, 1, 1, 280, 0, 1000, 720},
        {"1000x1000 on 1280x720 fill", 1000, 1000, 1280, 720, kFill, {280, 0, 1000, 720}, 1000.0f / 720, 1280.0f / 720, 1280.0f / 720, 0, -280, 1280, 1000},
        {"1000x1000 on 1280x720 stretch", 1000, 1000, 1280, 720, kStretch, {280, 0, 1000, 720}, 1000.0f / 720, 1280.0f / 720, 1, 0, 0, 1280, 720},
        {"1600x1200 on 1920x1080 fit", 1600, 1200, 1920, 1080, kFit, {240, 0, 1680, 1080}, 1200.0f / 1080, 1, 1, 240, 0, 1680, 1080},
        {"1600x1200 on 1920x1080 fill", 1600, 1200, 1920, 1080, kFill, {240, 0, 1680, 1080}, 1200.0f / 1080, 4.0f / 3, 4.0f / 3, 0, -180, 1920, 1260},
        {"1600x1200 on 1920x1080 stretch", 1600, 1200, 1920, 1080, kStretch, {240, 0, 1680, 1080}, 1200.0f / 1080, 4.0f / 3, 1, 0, 0, 1920, 1080},
        {"1600x1200 on 800x600 fit", 1600, 1200, 800, 600, kFit, {0, 0, 800, 600}, 2, 1, 1, 0, 0, 800, 600},
        {"1600x1200 on 800x600 fill", 1600, 1200, 800, 600, kFill, {0, 0, 800, 600}, 2, 1, 1, 0, 0, 800, 600},
        {"1600x1200 on 800x600 stretch", 1600, 1200, 800, 600, kStretch, {0, 0, 800, 600}, 2, 1, 1, 0, 0, 800, 600},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.name);
        DS_SceneView view;
        view.PlacePicture(c.W, c.H, c.w, c.h, c.position, false, static_cast<UINT>(c.w), static_cast<UINT>(c.h));
        EXPECT_EQ(view.Position(), c.position);
        // The fitted rectangle holds whole pixels with the fraction cut off (76.8 becomes 76,
        // 691.2 becomes 691) and is the same for all three modes, because the mode's zoom is kept
        // apart from it.
        EXPECT_EQ(view.FittedRect().left, c.fitted.left);
        EXPECT_EQ(view.FittedRect().top, c.fitted.top);
        EXPECT_EQ(view.FittedRect().right, c.fitted.right);
        EXPECT_EQ(view.FittedRect().bottom, c.fitted.bottom);
        EXPECT_NEAR(view.FittedRatio(), c.ratio, 1e-5f);
        // The view exposes the reciprocal of the zoom, so it is inverted here to compare with the
        // table.
        EXPECT_NEAR(1.0f / view.InverseZoomX(), c.zoomX, 1e-4f);
        EXPECT_NEAR(1.0f / view.InverseZoomY(), c.zoomY, 1e-4f);
        const D3DXMATRIX m = view.PictureMatrix();
        const D3DXVECTOR3 topLeft = Apply(m, 0, 0);
        const D3DXVECTOR3 bottomRight = Apply(m, static_cast<float>(c.W), static_cast<float>(c.H));
        // The matrix keeps the fraction that the rectangle drops: 76.8 is expected here, and a
        // tolerance of 0.02 would not accept 76.
        EXPECT_NEAR(topLeft.x, c.x0, 0.02f);
        EXPECT_NEAR(topLeft.y, c.y0, 0.02f);
        EXPECT_NEAR(bottomRight.x, c.x1, 0.05f);
        EXPECT_NEAR(bottomRight.y, c.y1, 0.05f);
        // The projection maps the surface onto clip space, y down.
        const D3DXMATRIX clip = view.PictureToClip(*[] {
            // Static, so that the matrix is still alive when the lambda has returned its address.
            static D3DXMATRIX identity;
            MatrixIdentity(&identity);
            return &identity;
        }());
        // Each of the three modes centres the picture, so its midpoint must land on the clip-space
        // origin whatever the zoom.
        const D3DXVECTOR3 centre = Apply(clip, c.W * 0.5f, c.H * 0.5f);
        EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    }
}

TEST(SceneView, SurfaceSmallerThanTheBackBuffer) {
    // A 512 × 384 surface shown on a 1024 × 768 back buffer: placement works in surface units,
    // the screen scale says how many back-buffer pixels a fitted-picture pixel covers.
    DS_SceneView view;
    // The fitted picture is 512 × 307.2 on the surface and 1024 × 614.4 on the back buffer. The
    // width fills the target, giving a scale of 1, while the height falls short by 768 / 614.4 =
    // 1.25.
    view.PlacePicture(2000, 1200, 512, 384, kFit, false, 1024, 768);
    EXPECT_NEAR(view.ScreenScaleX(), 1.0f, 1e-5f);
    EXPECT_NEAR(view.ScreenScaleY(), 768.0f / (614.4f), 1e-4f);
    const D3DXVECTOR3 topLeft = Apply(view.PictureMatrix(), 0, 0);
    // The offset is in surface units: (384 - 307.2) / 2 = 38.4, not the 76.8 it would be on the
    // back buffer.
    EXPECT_NEAR(topLeft.y, 38.4f, 1e-3f);
    // With the flag set the expected vertical scale is written from the surface size, 384 / 307.2,
    // which is again 1.25 because surface and back buffer have the same shape.
    view.PlacePicture(2000, 1200, 512, 384, kFit, true, 1024, 768);
    EXPECT_NEAR(view.ScreenScaleX(), 1.0f, 1e-5f);
    EXPECT_NEAR(view.ScreenScaleY(), 384.0f / 307.2f, 1e-4f);
}

// A zero width or height would turn the ratios into divisions by zero. The matrices must stay
// finite, both straight after placement and once a camera with zoom and pan is applied on top.
TEST(SceneView, PicturesOrSurfacesWithoutAreaPlaceNothing) {
    const struct {
        UINT W, H;
        float w, h;
    } cases[] = {{0, 0, 800, 600}, {0, 600, 800, 600}, {800, 0, 800, 600}, {800, 600, 0, 0}};
    for (const auto& c : cases) {
        DS_SceneView view;
        view.PlacePicture(c.W, c.H, c.w, c.h, kFill, false, 800, 600);
        const D3DXMATRIX m = view.PictureMatrix();
        for (float v : {m._11, m._22, m._41, m._42}) EXPECT_TRUE(std::isfinite(v));
        view.SetCamera(1.2f, 0.5f, -0.5f);
        for (float v : {view.Camera()._11, view.Camera()._41, view.Camera()._42}) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(SceneView, BorderBarsSurroundThePicture) {
    DS_SceneView view;
    view.PlacePicture(200, 100, 400, 400, kFit, false, 400, 400);
    // The bars reach 600 picture pixels outwards from this 200 × 100 picture. Fit shows one
    // picture pixel as 400 / 200 = 2 surface pixels, so a bar reaches 1200 surface pixels, far
    // more than the 100 left free above and below.
    const float m = 600;
    const struct {
        // The top and bottom bars run across the full width including the corners, while the left
        // and right bars are only as tall as the picture. The four therefore surround it without
        // overlapping.
        DS_SceneView::BarSide side;
        float left, top, right, bottom;
    } cases[] = {
        {DS_SceneView::kLeftBar, -m, 0, 0, 100},
        {DS_SceneView::kRightBar, 200, 0, 200 + m, 100},
        {DS_SceneView::kTopBar, -m, -m, 200 + m, 0},
        {DS_SceneView::kBottomBar, -m, 100, 200 + m, 100 + m},
    };
    // Corners are listed bottom-left, top-left, bottom-right, top-right, the order a triangle
    // strip needs. The texture lies turned on the bar: u goes from 0 at the top to 1 at the
    // bottom, and v from 1 at the left to 0 at the right.
    const float uv[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        const auto& bar = view.Bar(c.side);
        const float xy[4][2] = {{c.left, c.bottom}, {c.left, c.top}, {c.right, c.bottom}, {c.right, c.top}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bar.corners[i].x, xy[i][0]) << c.side << " " << i;
            EXPECT_EQ(bar.corners[i].y, xy[i][1]) << c.side << " " << i;
            EXPECT_EQ(bar.corners[i].u, uv[i][0]);
            EXPECT_EQ(bar.corners[i].v, uv[i][1]);
        }
    }
}

// A picture quad in picture pixels, drawn with the given texture-less colour through the view.
void DrawPictureQuad(IDirect3DDevice9* d, const DS_SceneView& view, float W, float H, D3DCOLOR colour) {
    // The member order must match the vertex format set below, position first and then diffuse
    // colour, because the device reads these bytes directly.
    struct V {
        float x, y, z;
        D3DCOLOR c;
    } quad[4] = {{0, H, 0, colour}, {0, 0, 0, colour}, {W, H, 0, colour}, {W, 0, 0, colour}};
    D3DXMATRIX identity;
    MatrixIdentity(&identity);
    // The view's transforms go to the device first; the identity object transform then leaves the
    // quad's coordinates in picture pixels.
    view.ApplyTransforms(d);
    view.SetObjectTransform(d, identity);
    d->SetTexture(0, nullptr);
    // Stage 0 passes the vertex colour through unchanged. This setting outlasts the function, so a
    // caller that draws something textured next has to select the texture again.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V));
}

TEST(SceneView, BorderBarsMaskOutsideTheFittedPictureOnADevice) {
    gwtest::TestDevice dev(256, 192);
    ASSERT_TRUE(dev.ok());
    IDirect3DDevice9* d = dev.device();
    Microsoft::WRL::ComPtr<IDirect3DTexture9> green;
    ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, green.GetAddressOf(), nullptr), S_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(green->LockRect(0, &locked, nullptr, 0), S_OK);
    // Pitch is in bytes and may exceed the four texels of a row, so the row offset is computed
    // from Pitch / 4 rather than from the width.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = 0xFF00FF00u;
    green->UnlockRect(0);

    const struct {
        int32_t position;
        const wchar_t* picture;
        bool barsVisible;
    } cases[] = {{kFit, L"scene_view_fit.png", true}, {kFill, L"scene_view_fill.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        DS_SceneView view;
        // 2000 × 1200 on 256 × 192: Fit leaves bars of 19.2 pixels above and below.
        view.PlacePicture(d, 2000, 1200, 256, 192, c.position, false);
        view.LoadBorderPicture(green.Get());
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
        ASSERT_EQ(d->BeginScene(), S_OK);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // The picture comes first and the bars second, so wherever a bar covers the target its
        // green replaces the red.
        DrawPictureQuad(d, view, 2000, 1200, 0xFFFF0000u);
        // DrawPictureQuad left stage 0 on the diffuse colour; the bars are to show their green
        // texture.
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        view.DrawBorderBars(d);
        d->EndScene();
        const auto pixels = dev.ReadBackBuffer();
        dev.SaveBackBuffer(gwtest::ArtefactPath(c.picture));
        // In Fit the bars cover rows above 19.2 and below 172.8, so probes at y = 5 and y = 186
        // see green, while y = 30 is already inside the picture. The picture spans the full width,
        // so x = 5 is red. In Fill it is 320 × 192 and overhangs by 32 on each side, which puts
        // the bars off the target and leaves every probe red.
        const uint32_t bar = c.barsVisible ? 0xFF00FF00u : 0xFFFF0000u;
        const struct {
            UINT x, y;
            uint32_t colour;
        } probes[] = {{128, 5, bar}, {128, 186, bar}, {5, 96, 0xFFFF0000u}, {128, 96, 0xFFFF0000u}, {250, 30, 0xFFFF0000u}};
        for (const auto& p : probes) {
            EXPECT_TRUE(gwtest::ColorNear(dev.Pixel(pixels, p.x, p.y), p.colour))
                << "(" << p.x << ", " << p.y << "): " << std::hex << dev.Pixel(pixels, p.x, p.y);
        }
    }
}

TEST(SceneView, CameraPansWithinThePicture) {
    DS_SceneView view;
    view.PlacePicture(2000, 1200, 1024, 768, kFill, false, 1024, 768);
    // Pan runs from -1 to 1 and is measured against the overhang. Fill makes the picture 1280 ×
    // 768, and zoom 1.2 makes it 1536 × 921.6, so it overhangs by 256 across and 76.8 down on each
    // side. Pan -1 shifts it by exactly that much and puts its left or top edge on the screen's;
    // pan 1 does the same for the right or bottom edge.
    const struct {
        float zoom, px, py;
        float pictureX, pictureY;  // this picture point ...
        float screenX, screenY;    // ... lands here
    } cases[] = {
        {1.0f, 0, 0, 1000, 600, 512, 384},
        {1.2f, 0, 0, 1000, 600, 512, 384},  // zoom about the centre
        {1.2f, -1, -1, 0, 0, 0, 0},         // left and top edges on the screen's
        {1.2f, 1, 1, 2000, 1200, 1024, 768},
        {1.2f, -1, 1, 0, 1200, 0, 768},
        {2.0f, 1, -1, 2000, 0, 1024, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.px << " " << c.py);
        view.SetCamera(c.zoom, c.px, c.py);
        const D3DXVECTOR3 p = Apply(view.PictureMatrix(), c.pictureX, c.pictureY);
        EXPECT_NEAR(p.x, c.screenX, 0.05f);
        EXPECT_NEAR(p.y, c.screenY, 0.05f);
        // The camera matrix carries the camera's zoom alone; Fill's own 1.25 belongs to the
        // placement.
        EXPECT_NEAR(view.Camera()._11, c.zoom, 1e-6f);
    }
    // Going back to zoom 1 and pan 0 must leave nothing over from the zoomed and panned case
    // before it.
    view.SetCamera(1.0f, 0, 0);
    const D3DXMATRIX& cam = view.Camera();
    EXPECT_FLOAT_EQ(cam._11, 1);
    EXPECT_FLOAT_EQ(cam._41, 0);
    EXPECT_FLOAT_EQ(cam._42, 0);
    // The off-screen placement ignores the camera.
    view.SetCamera(2.0f, 1, 1);
    view.PlacePicture(2000, 1200, 1024, 768, kOffscreen, false, 1024, 768);
    // This mode stretches the picture over the whole target, so the lower corner reaches 768
    // instead of the 691.2 of Fit.
    const D3DXVECTOR3 corner = Apply(view.PictureMatrix(), 2000, 1200);
    EXPECT_NEAR(corner.x, 1024, 0.05f);
    EXPECT_NEAR(corner.y, 768, 0.05f);
}

// With motion left at its default the camera must not touch the picture at all: no zoom and no
// drift over 5 seconds, even though Fill leaves an overhang it could pan across.
TEST(Camera, StillCameraKeepsTheIdentity) {
    DS_SceneView view;
    view.PlacePicture(2000, 1200, 1024, 768, kFill, false, 1024, 768);
    DSM_Camera camera;
    camera.StartCamera();
    for (int frame = 1; frame <= 50; ++frame) {
        camera.AdvanceFrame(frame * 0.1f, view);
        const D3DXMATRIX& m = view.Camera();
        ASSERT_FLOAT_EQ(m._11, 1.0f);
        ASSERT_FLOAT_EQ(m._41, 0.0f);
        ASSERT_FLOAT_EQ(m._42, 0.0f);
    }
}

TEST(Camera, MovingCameraAlternatesPausesAndMovesFromTheCentre) {
    // Fixes the std::rand sequence, so whatever is drawn from it repeats from run to run.
    std::srand(3);
    DS_SceneView view;
    view.PlacePicture(2000, 1200, 1024, 768, kFill, false, 1024, 768);
    DSM_Camera camera;
    camera.Motion().Set(1);
    // The first call returns false and a repeated call returns true, so the result tells whether
    // the camera had been started before.
    EXPECT_FALSE(camera.StartCamera());
    EXPECT_TRUE(camera.StartCamera());
    int pauses = 0, moves = 0;
    // Lies before any time on the pan clock, so the first segment is counted as new.
    float segmentStart = -1.0f;
    for (int frame = 1; frame <= 1200; ++frame) {
        // Multiplying the frame number, instead of adding 0.05 each time, keeps rounding errors
        // from piling up over 1200 frames.
        const float t = frame * 0.05f;
        camera.AdvanceFrame(t, view);
        const auto& pan = camera.Pan();
        if (frame == 1) {
            EXPECT_EQ(pan.startX, 0.0f);
            EXPECT_EQ(pan.startY, 0.0f);
        }
        // A changed start time marks a new segment, so each one is classified once, on the first
        // frame that shows it.
        if (pan.segmentStart != segmentStart) {
            segmentStart = pan.segmentStart;
            const float length = pan.segmentEnd - pan.segmentStart;
            // A pause stays on one point for 0.5 on the pan clock; anything else counts as a move
            // and must last between 5 and 7.
            if (pan.startX == pan.targetX && pan.startY == pan.targetY && std::fabs(length - 0.5f) < 1e-4f) {
                ++pauses;
            } else {
                ++moves;
                EXPECT_GE(length, 5.0f);
                EXPECT_LE(length, 7.0f);
            }
        }
        // Beyond -1 or 1 the view would show what lies outside the picture.
        EXPECT_GE(camera.PanX(), -1.0f);
        EXPECT_LE(camera.PanX(), 1.0f);
        EXPECT_GE(camera.PanY(), -1.0f);
        EXPECT_LE(camera.PanY(), 1.0f);
        EXPECT_NEAR(view.Camera()._11, 1.2f, 1e-6f);
    }
    // 60 s at pan speed 50 (one pan-clock second per second, 0.05 s frames).
    EXPECT_NEAR(camera.PanSpeed().Accumulated(), 60.0f, 1e-2f);
    // Even if every move took 7 seconds and every pause 0.5, 60 seconds would hold about eight
    // pairs, so the bounds leave plenty of room.
    EXPECT_GT(pauses, 0);
    EXPECT_GT(moves, 3);
}

TEST(Camera, MoveEasesFromStartToTarget) {
    DS_SceneView view;
    view.PlacePicture(2000, 1200, 1024, 768, kFill, false, 1024, 768);
    DSM_Camera camera;
    camera.Motion().Set(1);
    camera.StartCamera();
    // Find the first move, then check the half-cosine ease at its quarter, half and end.
    float t = 0.0f;
    // Pauses last 0.5, so the first segment of at least 1 is a move. The limit on t ends the loop
    // if no move ever comes, and the assertion below then reports it.
    do {
        t += 0.05f;
        camera.AdvanceFrame(t, view);
    } while (camera.Pan().segmentEnd - camera.Pan().segmentStart < 1.0f && t < 100.0f);
    // A copy, because the camera keeps advancing below while the expected values must refer to
    // this one segment.
    const auto pan = camera.Pan();
    ASSERT_GE(pan.segmentEnd - pan.segmentStart, 5.0f);
    const float length = pan.segmentEnd - pan.segmentStart;
    const float clockAtT = camera.PanSpeed().Accumulated();
    // For a segment from 0.5 to 6.5 the targets are 2.0, 3.5 and 6.5 on the pan clock.
    for (const float fraction : {0.25f, 0.5f, 1.0f}) {
        const float target = pan.segmentStart + fraction * length;
        // Advances only while another 0.05 step stays at or before the target. Going past the
        // segment's end would let the camera start the next one, and the copied start and target
        // would no longer apply.
        while (camera.PanSpeed().Accumulated() + 0.05f <= target + 1e-4f) {
            t += 0.05f;
            camera.AdvanceFrame(t, view);
        }
        // The clock moves in steps of 0.05 and may stop just short of the target, so the expected
        // pan is computed from the time actually reached.
        const float d = camera.PanSpeed().Accumulated();
        // The ease goes from 0 to 1 with no speed at either end: a quarter of the way through it
        // is about 0.146, halfway 0.5, and at the end 1.
        const float f = (1.0f - std::cos((d - pan.segmentStart) * 3.1415927f / length)) * 0.5f;
        EXPECT_NEAR(camera.PanX(), pan.startX + f * (pan.targetX - pan.startX), 1e-4f);
        EXPECT_NEAR(camera.PanY(), pan.startY + f * (pan.targetY - pan.startY), 1e-4f);
    }
    EXPECT_GT(camera.PanSpeed().Accumulated(), clockAtT);
}

TEST(Camera, RoundTripAndStoredForm) {
    DSM_Camera camera;
    camera.Motion().Set(1);
    camera.ZoomParam().Set(150);
    camera.PanSpeed().Set(75);
    camera.BorderPicture() = DS_ImageFileLink(L"common_res.dll", 9);
    EXPECT_TRUE(gwtest::RoundTrips(camera));
    DSM_Camera read = gwtest::ReadBack(camera);
    // Stored values are percentages for the zoom, 150 giving 1.5, and relative to 50 for the pan
    // speed, 75 giving 75 / 50 = 1.5.
    EXPECT_NEAR(read.ZoomFactor(), 1.5f, 1e-6f);
    EXPECT_NEAR(read.PanSpeed().Output(), 1.5f, 1e-6f);
    EXPECT_EQ(read.BorderPicture().Stamp(), 9);

    // Version 1 has no border link: the default common resource 6 stays.
    DS_IOF_W w;
    // The old layout in stream order: class name, version, motion, zoom and pan speed. The order
    // and the integer types must match what the reader expects.
    w.WriteString(L"DSM_Camera");
    w.WriteInt(1);
    const unsigned long motion = 0;
    w.WriteULong(motion);
    w.WriteUInt(120);
    w.WriteUInt(50);
    const auto old = gwtest::ReadFromBytes<DSM_Camera>(w.TakeBytes());
    EXPECT_EQ(old.BorderPicture().Path(), L"common_res.dll");
    EXPECT_EQ(old.BorderPicture().Stamp(), 6);
    EXPECT_NEAR(old.ZoomFactor(), 1.2f, 1e-6f);
}

}  // namespace

namespace {

TEST(SceneView, MatricesForEffectsAndLayers) {
    DS_SceneView view;
    view.PlacePicture(2000, 1200, 1024, 768, kFit, false, 1024, 768);
    view.SetCamera(2.0f, 1.0f, 1.0f);
    // The placement alone ignores the camera: the picture's corner is the fitted rectangle's.
    D3DXVECTOR3 p = Apply(view.PlacementToClip(), 0, 0);
    // The top edge lies 76.8 of 768 pixels down, so its clip y is 1 - 2 × 0.1 = 0.8. A camera with
    // zoom 2 would have moved it.
    EXPECT_NEAR(p.x, -1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f - 2.0f * 76.8f / 768.0f, 1e-5f);
    // Effects get the whole chain: local × picture matrix × view × projection.
    D3DXMATRIX local;
    // Moves the local origin to the picture's centre, so the translation has to pass through the
    // whole chain too.
    MatrixTranslation(&local, 1000, 600, 0);
    const D3DXMATRIX chain = view.PictureToClip(local);
    D3DXMATRIX expected;
    const D3DXMATRIX picture = view.PictureMatrix();
    // With row vectors the leftmost matrix acts first. Swapping factors would scale the local
    // translation differently.
    MatrixMultiply(&expected, &local, &picture);
    MatrixMultiply(&expected, &expected, &view.View());
    MatrixMultiply(&expected, &expected, &view.Projection());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(chain.m[r][c], expected.m[r][c], 1e-5f) << r << c;

    // In off-screen mode the placement includes the zoom that stretches over the target.
    view.PlacePicture(2000, 1200, 1024, 768, kOffscreen, false, 1024, 768);
    // The same corner was at y = 0.8 in Fit; the extra vertical zoom of 1.25 takes it up to the
    // edge.
    p = Apply(view.PlacementToClip(), 0, 0);
    EXPECT_NEAR(p.x, -1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);

    view.PlacePicture(2000, 1200, 1024, 768, kFill, false, 1024, 768);
    view.SetCamera(1.2f, 0.5f, -0.5f);
    // Holds the camera zoom times Fill's zoom, 1.2 × 1.25 = 1.5, without the reduction to the
    // fitted size and without any translation, although the pan is not zero.
    const D3DXMATRIX rotation = view.PictureRotation();
    EXPECT_NEAR(rotation._11, 1.2f * 1.25f, 1e-5f);
    EXPECT_NEAR(rotation._22, 1.2f * 1.25f, 1e-5f);
    EXPECT_EQ(rotation._41, 0.0f);
    EXPECT_EQ(rotation._42, 0.0f);
}

TEST(SceneView, BorderPictureComesFromTheCurrentResourceManager) {
    gwtest::TestDevice dev(64, 64);
    ASSERT_TRUE(dev.ok());
    DS_SceneView view;
    DS_DocResManager* previous = CurrentResManager();
    SetCurrentResManager(nullptr);
    view.LoadBorderPicture(DS_ImageFileLink(L"", 2));  // no manager: no texture, no crash
    EXPECT_EQ(view.Bar(DS_SceneView::kLeftBar).texture.Get(), nullptr);

    DS_DocResManager manager(dev.device());
    SetCurrentResManager(&manager);
    view.LoadBorderPicture(DS_ImageFileLink(L"", 2));  // the program's own picture 2
    // Restored before the assertions, since a failing ASSERT leaves the test at once and the
    // current manager would then point at a destroyed local.
    SetCurrentResManager(previous);
    IDirect3DTexture9* texture = view.Bar(DS_SceneView::kLeftBar).texture.Get();
    ASSERT_NE(texture, nullptr);
    // One picture serves all four bars, so they must share the same texture object instead of
    // loading it four times.
    for (auto side : {DS_SceneView::kRightBar, DS_SceneView::kTopBar, DS_SceneView::kBottomBar})
        EXPECT_EQ(view.Bar(side).texture.Get(), texture);
}

TEST(SceneView, BorderTextureOfAnotherDeviceIsNotBound) {
    // One scene view serves every monitor: a border picture made on one monitor's device must
    // never be handed to another device.
    gwtest::TestDevice first(64, 64), second(64, 64);
    ASSERT_TRUE(first.ok() && second.ok());
    Microsoft::WRL::ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(first.device()->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, texture.GetAddressOf(),
                                            nullptr),
              S_OK);
    DS_SceneView view;
    // The view is placed for the second device while the texture belongs to the first. What
    // decides is the texture's own device compared with the one being drawn on, not the device of
    // the last placement.
    view.PlacePicture(second.device(), 100, 50, 64, 64, kFit, false);
    view.LoadBorderPicture(texture.Get());
    for (auto* dev : {&first, &second}) {
        IDirect3DDevice9* d = dev->device();
        ASSERT_EQ(d->BeginScene(), S_OK);
        view.DrawBorderBars(d);
        d->EndScene();
        // GetTexture adds a reference; the pointer is declared inside the loop so that it is
        // released before the next device's turn.
        Microsoft::WRL::ComPtr<IDirect3DBaseTexture9> bound;
        d->GetTexture(0, bound.GetAddressOf());
        EXPECT_EQ(bound.Get() != nullptr, dev == &first);
    }
}

}  // namespace
