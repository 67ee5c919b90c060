#include <gtest/gtest.h>

#include "host/D3DScreensaver.h"
#include "host/FrameLoop.h"
#include "platform/ComOwnership.h"
#include "tests/support/FakeDirect3DHost.h"
#include "tests/support/TestDevice.h"

#include <d3dx9.h>

#include <vector>

// The frame loop on the real Direct3D 9 of Wine: a windowed unit is created in a real window,
// drawn through the loop and presented.

namespace {

using gwtest::RecordingClient;
using gwtest::ScreenTable;

// The centre pixel of a device's back buffer as 0xRRGGBB, or 0xFFFFFFFF when it cannot be read.
uint32_t BackBufferCentre(IDirect3DDevice9* device) {
    Microsoft::WRL::ComPtr<IDirect3DSurface9> back, copy;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf()))) return 0xFFFFFFFFu;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                  copy.GetAddressOf(), nullptr)) ||
        FAILED(device->GetRenderTargetData(back.Get(), copy.Get())))
        return 0xFFFFFFFFu;
    D3DLOCKED_RECT locked;
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return 0xFFFFFFFFu;
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                        (desc.Height / 2) * locked.Pitch);
    const uint32_t pixel = row[desc.Width / 2] & 0xFFFFFFu;
    copy->UnlockRect();
    return pixel;
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(int width, int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FrameLoopWineTestWindow";
    RegisterClassW(&wc);
    RECT rect{0, 0, width, height};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowW(wc.lpszClassName, L"frame loop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                         rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST(FrameLoopWine, WindowedUnitDrawsAndPresentsFrames) {
    HWND window = MakeWindow(320, 200);
    ASSERT_TRUE(window);
    Microsoft::WRL::ComPtr<IDirect3D9> d3d;
    d3d = AdoptComReference(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d);
    ScreenTable screens;
    screens.screens.push_back({MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), window, -1, {}});
    RecordingClient client;
    DeviceOptions options;
    options.useDepthBuffer = true;
    AdapterList adapters;
    ASSERT_EQ(S_OK, adapters.Build(d3d.Get(), screens, options, client));
    FrameLoop loop(client, screens, adapters, options);
    loop.Clock().Start();
    loop.SetUpDrawUnits(UnitLayout::Windowed, d3d.Get(), window);
    ASSERT_FALSE(client.errorMode) << std::hex << client.errorCode;
    ASSERT_EQ(1u, loop.UnitCount());
    EXPECT_TRUE(loop.Unit(0).resourcesCreated && loop.Unit(0).resourcesRestored);
    EXPECT_EQ(320, loop.TotalRect().right);
    EXPECT_EQ(200, loop.TotalRect().bottom);

    const D3DCOLOR colours[] = {D3DCOLOR_XRGB(200, 40, 10), D3DCOLOR_XRGB(10, 180, 60), D3DCOLOR_XRGB(30, 60, 220)};
    std::vector<uint32_t> drawn;
    client.onDrawFrame = [&] {
        IDirect3DDevice9* device = loop.CurrentDevice();
        ASSERT_TRUE(device);
        const D3DCOLOR colour = colours[drawn.size() % 3];
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
        drawn.push_back(BackBufferCentre(device));
    };
    for (int frame = 0; frame < 3; ++frame) loop.DrawAllUnits();
    ASSERT_EQ(3, client.drawFrames);
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(gwtest::ColorNear(colours[i] & 0xFFFFFF, drawn[i])) << i;
    EXPECT_EQ(320u, loop.BackBufferDesc().Width) << "a windowed back buffer takes the window's size";
    EXPECT_EQ(200u, loop.BackBufferDesc().Height);
    Microsoft::WRL::ComPtr<IDirect3DSurface9> back;
    ASSERT_EQ(D3D_OK, loop.CurrentDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf()));
    D3DXSaveSurfaceToFileW(gwtest::ArtefactPath(L"frameloop-windowed.png").c_str(), D3DXIFF_PNG, back.Get(), nullptr,
                           nullptr);
    back.Reset();

    loop.TearDownUnits();
    EXPECT_EQ(0u, loop.UnitCount());
    DestroyWindow(window);
}

// The host in test-window mode with an application that clears every frame to a colour and
// closes the window after a few frames, as a user would.
class TestWindowSaver : public CD3DScreensaver {
public:
    HRESULT Start() { return InitializeWithCommandLine(GetModuleHandleW(nullptr), L"Glimmerwick.scr /t"); }

    HRESULT RestoreDeviceResources() override {
        ++restores;
        return S_OK;
    }
    HRESULT DrawFrame() override {
        ++frames;
        unitsSeen = DrawUnitCount();
        if (IDirect3DDevice9* device = CurrentDevice()) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(250, 200, 20), 1.0f, 0);
            backBuffer = CurrentBackBufferDesc();
            windowed = true;
            D3DDEVICE_CREATION_PARAMETERS creation;
            if (SUCCEEDED(device->GetCreationParameters(&creation))) focus = creation.hFocusWindow;
            if (frames == 4) centre = BackBufferCentre(device);
        }
        times.push_back(AppTime());
        drawingRect = CurrentDrawingRect();
        if (frames == 5) PostMessageW(MainWindow(), WM_CLOSE, 0, 0);
        return S_OK;
    }

    int frames = 0;
    int restores = 0;
    UINT unitsSeen = 0;
    bool windowed = false;
    HWND focus = nullptr;
    uint32_t centre = 0;
    D3DSURFACE_DESC backBuffer{};
    RECT drawingRect{};
    std::vector<float> times;
};

VOID CALLBACK CloseStuckSaver(HWND, UINT, UINT_PTR, DWORD) {
    // Only reached when the saver never drew its frames (error mode): end the run so the test
    // reports instead of hanging.
    if (CD3DScreensaver* saver = CD3DScreensaver::Instance()) PostMessageW(saver->MainWindow(), WM_CLOSE, 0, 0);
}

TEST(FrameLoopWine, TestWindowModeDrawsFramesThroughTheLoop) {
    TestWindowSaver saver;
    ASSERT_EQ(S_OK, saver.Start());
    ASSERT_FALSE(saver.InErrorMode()) << std::hex << saver.ErrorCode();
    ASSERT_TRUE(saver.MainWindow());
    const UINT_PTR guard = SetTimer(nullptr, 0, 20000, CloseStuckSaver);
    EXPECT_EQ(0, saver.Run());
    KillTimer(nullptr, guard);
    EXPECT_FALSE(saver.InErrorMode()) << std::hex << saver.ErrorCode();
    EXPECT_EQ(5, saver.frames);
    EXPECT_EQ(1u, saver.unitsSeen) << "one windowed unit";
    EXPECT_EQ(1, saver.restores);
    EXPECT_TRUE(saver.windowed);
    EXPECT_EQ(saver.MainWindow(), saver.focus);
    EXPECT_EQ(600u, saver.backBuffer.Width);
    EXPECT_EQ(400u, saver.backBuffer.Height);
    EXPECT_EQ(600, saver.drawingRect.right);
    EXPECT_EQ(400, saver.drawingRect.bottom);
    EXPECT_TRUE(gwtest::ColorNear(0xFAC814u, saver.centre)) << std::hex << saver.centre;
    ASSERT_EQ(5u, saver.times.size());
    EXPECT_GE(saver.times.front(), 0.0f);
    for (size_t i = 1; i < saver.times.size(); ++i) EXPECT_GT(saver.times[i], saver.times[i - 1]);
    EXPECT_EQ(0u, saver.DrawUnitCount()) << "units are torn down when the window closes";
}

// The host in preview mode inside a parent window of this process, with an application that
// clears every frame to one colour and later to another, reading its device's pixels back; the
// parent then goes away, as when the control panel closes its preview.
class PreviewSaver : public CD3DScreensaver {
public:
    HRESULT Start(HWND parent) {
        return InitializeWithCommandLine(GetModuleHandleW(nullptr),
                                         L"Glimmerwick.scr /p " + std::to_wstring(reinterpret_cast<uintptr_t>(parent)));
    }

    HRESULT DrawFrame() override {
        ++frames;
        if (IDirect3DDevice9* device = CurrentDevice()) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, frames < 10 ? D3DCOLOR_XRGB(20, 90, 250) : D3DCOLOR_XRGB(250, 60, 20),
                          1.0f, 0);
            backBuffer = CurrentBackBufferDesc();
        }
        drawingRect = CurrentDrawingRect();
        // What the device of the preview holds after the clear. (The screen cannot be read: Wine
        // draws Direct3D into a child window through a hidden X window of its own.)
        if (frames == 9 || frames == 17) (frames == 9 ? firstShown : laterShown) = BackBufferCentre(CurrentDevice());
        if (frames == 18) PostMessageW(GetParent(MainWindow()), WM_CLOSE, 0, 0);
        return S_OK;
    }

    int frames = 0;
    D3DSURFACE_DESC backBuffer{};
    RECT drawingRect{};
    uint32_t firstShown = 0, laterShown = 0;  // 0xRRGGBB
};

TEST(FrameLoopWine, PreviewModeDrawsFramesThroughTheLoop) {
    HWND parent = MakeWindow(152, 112);
    ASSERT_TRUE(parent);
    PreviewSaver saver;
    ASSERT_EQ(S_OK, saver.Start(parent));
    ASSERT_FALSE(saver.InErrorMode()) << std::hex << saver.ErrorCode();
    ASSERT_TRUE(saver.MainWindow());
    EXPECT_EQ(parent, GetParent(saver.MainWindow()));
    const UINT_PTR guard = SetTimer(nullptr, 0, 20000, CloseStuckSaver);
    EXPECT_EQ(0, saver.Run());
    KillTimer(nullptr, guard);
    EXPECT_FALSE(IsWindow(parent)) << "the run ended before the parent went away";
    EXPECT_FALSE(saver.InErrorMode()) << std::hex << saver.ErrorCode();
    EXPECT_EQ(18, saver.frames);
    EXPECT_EQ(152u, saver.backBuffer.Width) << "the back buffer takes the preview's size";
    EXPECT_EQ(112u, saver.backBuffer.Height);
    EXPECT_EQ(152, saver.drawingRect.right);
    EXPECT_EQ(112, saver.drawingRect.bottom);
    // Each frame is drawn anew: the colour the application cleared to at the time.
    EXPECT_TRUE(gwtest::ColorNear(0x145AFAu, saver.firstShown)) << std::hex << saver.firstShown;
    EXPECT_TRUE(gwtest::ColorNear(0xFA3C14u, saver.laterShown)) << std::hex << saver.laterShown;
    EXPECT_EQ(0u, saver.DrawUnitCount()) << "units are torn down when the preview window goes";
}

}  // namespace
