/*
 * Plays a scene document in a child window on a Direct3D 9 device of its own, against a clock that
 * can be paused. Show turns the bytes into a new scene; Frame then presents the frame drawn
 * before, picks the scene time, draws, and leaves the result in the back buffer for Pixels. Where
 * drawing into the pane stays hidden, the device draws for a separate window and the frame is read
 * back and copied by GDI. The scene is made current on the device before it loads, draws or gives
 * up its device resources. A missing device is allowed: Show, Frame, Resize and Pixels then return
 * early.
 */
#include "maker/LivePreview.h"

#include <algorithm>

#include "app/MonitorScene.h"
#include "platform/ComOwnership.h"
#include "platform/CurrentDevice.h"
#include "scene/ABObj.h"
#include "scene/ABObjConstructor.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "scene/SlideShowDocument.h"
#include "sound/SoundSystem.h"

namespace maker {

namespace {

// Wine keeps what Direct3D draws into a child window in a hidden X window of its own, so nothing
// of it shows in the pane, and GDI drawing into that window goes there too. There the device
// draws for a window of its own that is never shown, and each frame is copied into the pane
// through GDI.
bool ChildDrawingStaysHidden() {
    // Wine exports wine_get_version from its ntdll and Windows does not, so finding the name tells
    // the two apart. GetModuleHandleW adds no reference, so there is nothing to free.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

// A failed device does not make the constructor fail: HasDevice then gives false. The separate
// window, when needed, has to exist before CreateDevice, which puts it into the present
// parameters.
LivePreview::LivePreview(HWND window) : window_(window), copyThroughGdi_(ChildDrawingStaysHidden()) {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&started_);
    d3d_ = AdoptComReference(Direct3DCreate9(D3D_SDK_VERSION));
    if (copyThroughGdi_) {
        // The flag outlives the object, because the window class belongs to the process: a second
        // preview finds it registered and goes straight to making its window.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"GlimmerwickMakerPreviewDevice";
            RegisterClassW(&wc);
            registered = true;
        }
        // The window's 16 by 16 size does not limit the picture, since CreateDevice sets the back
        // buffer's size from the pane.
        deviceWindow_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"GlimmerwickMakerPreviewDevice", L"", WS_POPUP, 0, 0, 16, 16, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    CreateDevice();
    // The preview's sounds play through the process's DirectSound object, as the saver's do.
    SoundSystem::Process().Create(GetAncestor(window_, GA_ROOT));
}

LivePreview::~LivePreview() {
    // The order matters: the scene gives back its resources while the device lives, the current
    // device and manager are cleared before the device goes, and the window it draws for is
    // destroyed last.
    if (scene_) {
        scene_->MakeCurrent(device_.Get());
        scene_->ReleaseDeviceResources();
        scene_.reset();
    }
    SetCurrentResManager(nullptr);
    SetCurrentDevice(nullptr);
    if (device_) ForgetDeviceState(device_.Get());
    device_.Reset();
    if (deviceWindow_) DestroyWindow(deviceWindow_);
}

bool LivePreview::CreateDevice() {
    if (!d3d_ || !window_) return false;
    RECT client{};
    GetClientRect(window_, &client);
    params_ = {};
    params_.Windowed = TRUE;
    // With this swap effect the back buffer's contents are no longer promised after Present, so a
    // frame has to be read back before it is presented.
    params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // Windowed Direct3D takes a zero size as the window's own, so a pane without an extent yet
    // gets 16 pixels instead. A client rectangle starts at 0, so right and bottom are its width
    // and height.
    params_.BackBufferWidth = static_cast<UINT>(std::max<LONG>(client.right, 16));
    params_.BackBufferHeight = static_cast<UINT>(std::max<LONG>(client.bottom, 16));
    params_.BackBufferFormat = D3DFMT_X8R8G8B8;
    params_.hDeviceWindow = deviceWindow_ ? deviceWindow_ : window_;
    params_.EnableAutoDepthStencil = TRUE;
    params_.AutoDepthStencilFormat = D3DFMT_D24S8;
    params_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // D3DCREATE_FPU_PRESERVE keeps Direct3D from lowering the thread's floating point precision,
    // which the double arithmetic of ClockSeconds relies on.
    const HRESULT made = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, params_.hDeviceWindow,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &params_,
                                            device_.ReleaseAndGetAddressOf());
    if (FAILED(made)) device_.Reset();
    return device_ != nullptr;
}

float LivePreview::ClockSeconds() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The ticks are subtracted as integers and divided as doubles, and just the quotient is
    // narrowed: 25,000,000 ticks at 10,000,000 a second give 2.5.
    return static_cast<float>(static_cast<double>(now.QuadPart - started_.QuadPart) /
                              static_cast<double>(frequency_.QuadPart));
}

bool LivePreview::Show(const std::vector<uint8_t>& document) {
    // The bytes are kept even when nothing can be shown, since Restart plays from this copy. The
    // old scene goes before the new one loads, so after a failed load there is no scene and Frame
    // clears to black.
    document_ = document;
    if (scene_) {
        scene_->MakeCurrent(device_.Get());
        scene_.reset();
    }
    if (!device_) return false;
    auto scene = std::make_unique<MonitorScene>();
    scene->MakeCurrent(device_.Get());
    const std::vector<uint8_t>& bytes = document_;
    if (scene->Load([&bytes] { return LoadSceneDocument(bytes.data(), bytes.size()); }) != S_OK) return false;
    scene_ = std::move(scene);
    // The pointer names a slide of the scene just replaced. Left standing, it could match a new
    // slide at the same address, and SilenceWhilePaused would leave that slide sounding.
    silenced_ = nullptr;
    // Taking the present clock as the offset makes the scene time 0 now; pausedAt_ does the same
    // for a paused preview.
    offset_ = ClockSeconds();
    pausedAt_ = 0.0f;
    return true;
}

bool LivePreview::Showing() const { return scene_ && scene_->SlideShow(); }

bool LivePreview::Rebuild(size_t slide, bool sound, size_t index, const DS_ABObj_Constructor& constructor) {
    if (!Showing()) return false;
    auto& slides = scene_->SlideShow()->Slides();
    if (slide >= slides.size() || !slides[slide]) return false;
    DS_SlideContainer& playing = *slides[slide];
    auto& list = sound ? playing.SoundConstructors() : playing.VisualConstructors();
    if (index >= list.size()) return false;
    scene_->MakeCurrent(device_.Get());
    // The slide receives a clone, so the caller's constructor stays with the caller. The result
    // may be null; true below means that the slide and index were valid, not that an object was
    // made.
    DS_ABObj* made = playing.ReplaceConstructor(sound, index, constructor.Clone());
    // A sound plays while its slide is current, as it does once the slide is activated.
    if (made && sound && scene_->SlideShow()->CurrentSlide().get() == &playing) made->SetActive(playing_);
    return true;
}

void LivePreview::SetVisualHidden(size_t slide, size_t index, bool hidden) {
    if (!Showing()) return;
    auto& slides = scene_->SlideShow()->Slides();
    if (slide >= slides.size() || !slides[slide]) return;
    const auto& objects = slides[slide]->VisualObjects();
    if (index < objects.size() && objects[index]) objects[index]->SetActive(!hidden);
}

void LivePreview::SetPlaying(bool playing) {
    if (playing == playing_) return;
    if (playing) {
        // Example: at clock 10 with offset 4 the scene is at 6, and a pause keeps that 6. Playing
        // on at clock 15 sets the offset to 9, so the scene continues from 6 without a jump.
        offset_ = ClockSeconds() - pausedAt_;
    } else {
        pausedAt_ = ClockSeconds() - offset_;
    }
    playing_ = playing;
    if (!Showing()) return;
    DS_SlideContainer* current = scene_->SlideShow()->CurrentSlide().get();
    // Sounds are started again just for the slide the pause stopped, and if it is still the
    // current one.
    if (playing && current && current == silenced_) current->SetSoundsActive(true);
    if (playing) silenced_ = nullptr;
    if (!playing) SilenceWhilePaused();
}

void LivePreview::SilenceWhilePaused() {
    if (playing_ || !Showing()) return;
    DS_SlideContainer* current = scene_->SlideShow()->CurrentSlide().get();
    // Frame calls this after each scene it draws, so the slide already silenced is remembered and
    // not stopped again.
    if (!current || current == silenced_) return;
    current->SetSoundsActive(false);
    silenced_ = current;
}

void LivePreview::Restart() {
    // A copy, so that Show is not handed the very member it assigns to.
    const std::vector<uint8_t> document = document_;
    Show(document);
    // Show resets this time itself, but not when loading fails; here the paused time returns to 0
    // in that case too.
    if (!playing_) pausedAt_ = 0.0f;
}

void LivePreview::Frame() {
    if (!device_) return;
    const HRESULT state = device_->TestCooperativeLevel();
    if (state == D3DERR_DEVICELOST) return;
    if (state == D3DERR_DEVICENOTRESET) {
        // Resize also resets a device whose size has not changed when its state is not D3D_OK,
        // which is how a lost device comes back. While it cannot be reset yet, Frame draws
        // nothing.
        Resize();
        return;
    }
    // The frame drawn last time is presented now, as the saver's host presents a frame once
    // every unit is drawn; the one drawn here stays in the back buffer to be read (Pixels).
    PresentPending();
    sceneTime_ = playing_ ? ClockSeconds() - offset_ : pausedAt_;
    if (scene_) {
        scene_->MakeCurrent(device_.Get());
        scene_->DrawScene(device_.Get(), sceneTime_);
        NoteMapping();
        // A slide that became current while paused (a restart, a reload) starts its sounds as
        // it is shown: they are stopped again.
        SilenceWhilePaused();
    } else if (SUCCEEDED(device_->BeginScene())) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
        device_->EndScene();
        // Without a scene there is no picture to point into, so the mapping and slide of an
        // earlier one must not stay.
        mapping_.reset();
        shownSlide_.reset();
    }
    framePending_ = true;
    if (copyThroughGdi_) CopyToWindow();
}

void LivePreview::PresentPending() {
    // The flag makes a second call harmless: a drawn frame is presented and counted once, whether
    // Frame or an outside caller gets here first.
    if (!device_ || !framePending_) return;
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    framePending_ = false;
    ++framesPresented_;
    if (overlay_ && !copyThroughGdi_) {
        // Over what Direct3D just presented into the pane, until the next frame.
        HDC dc = GetDC(window_);
        overlay_(dc);
        ReleaseDC(window_, dc);
    }
}

void LivePreview::NoteMapping() {
    const DS_SlideShow_Light* show = scene_->SlideShow();
    const DS_SceneView& view = scene_->View();
    // The mapping and the shown slide are set or cleared together, so a caller finds both or
    // neither.
    if (!show || !show->CurrentSlide() || view.PictureWidth() == 0 || view.PictureHeight() == 0) {
        mapping_.reset();
        shownSlide_.reset();
        return;
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    mapping_.emplace(view.PictureToClip(identity), params_.BackBufferWidth, params_.BackBufferHeight, view.PictureWidth(),
                     view.PictureHeight());
    shownSlide_ = show->CurrentSlideIndex();
}

void LivePreview::CopyToWindow() {
    UINT width = 0, height = 0;
    const std::vector<uint32_t> pixels = Pixels(width, height);
    if (pixels.empty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height marks the rows as running from the top down, the order in which Pixels
    // stores them; a positive one would turn the picture upside down.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(window_);
    if (!overlay_) {
        SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    } else {
        // Composed off screen, so that the pane never shows the frame without what is drawn over it.
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, static_cast<int>(width), static_cast<int>(height));
        HGDIOBJ old = SelectObject(memory, bitmap);
        SetDIBitsToDevice(memory, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
        overlay_(memory);
        BitBlt(dc, 0, 0, static_cast<int>(width), static_cast<int>(height), memory, 0, 0, SRCCOPY);
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    ReleaseDC(window_, dc);
}

std::vector<uint32_t> LivePreview::Pixels(UINT& width, UINT& height) const {
    std::vector<uint32_t> pixels;
    // A failure at any step gives an empty vector and zero sizes; the sizes are filled in at the
    // end, once the pixels are there.
    width = height = 0;
    if (!device_) return pixels;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> back, copy;
    if (FAILED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.GetAddressOf()))) return pixels;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // The back buffer was not made lockable, so its data is copied into a system memory surface of
    // the same size and format, which can be locked.
    if (FAILED(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, copy.GetAddressOf(),
                                                    nullptr)) ||
        FAILED(device_->GetRenderTargetData(back.Get(), copy.Get()))) {
        return pixels;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return pixels;
    pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are stepped by the pitch, which may exceed width times 4 bytes. The mask clears the
        // top byte, which the X8 format leaves undefined.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) pixels[static_cast<size_t>(y) * desc.Width + x] = row[x] & 0x00FFFFFF;
    }
    copy->UnlockRect();
    width = desc.Width;
    height = desc.Height;
    return pixels;
}

void LivePreview::Resize() {
    if (!device_) return;
    RECT client{};
    GetClientRect(window_, &client);
    // A pane without an area, as in a minimized window, keeps the back buffer it had.
    if (client.right <= 0 || client.bottom <= 0) return;
    if (static_cast<UINT>(client.right) == params_.BackBufferWidth &&
        static_cast<UINT>(client.bottom) == params_.BackBufferHeight &&
        device_->TestCooperativeLevel() == D3D_OK) {
        return;
    }
    if (scene_) {
        scene_->MakeCurrent(device_.Get());
        // Reset fails while resources of the default pool still exist, so the scene lets go of its
        // own first and makes them again afterwards.
        scene_->ReleaseDeviceResources();
    }
    params_.BackBufferWidth = static_cast<UINT>(client.right);
    params_.BackBufferHeight = static_cast<UINT>(client.bottom);
    // After a failure the scene stays without its device resources and params_ already holds the
    // new size. The state test above then keeps a later call from taking the sizes as settled.
    if (FAILED(device_->Reset(&params_))) return;
    ForgetDeviceState(device_.Get());
    if (scene_) {
        scene_->MakeCurrent(device_.Get());
        scene_->RestoreDeviceResources();
    }
}

}  // namespace maker
