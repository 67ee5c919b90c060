#include "host/D3DScreensaver.h"

#include <mmsystem.h>

#include <algorithm>
#include <cwchar>

#include "host/CommandLine.h"
#include "host/ErrorText.h"
#include "host/PasswordChange.h"
#include "host/ScreenSettings.h"
#include "host/SaverErrors.h"
#include "resources/resource.h"

// The window procedure is a static function without an object, so this pointer is its only way to
// the host.
CD3DScreensaver* CD3DScreensaver::s_instance = nullptr;

namespace {

// These are the modes that own windows and run the message loop; the others must not react to a
// destroyed window by shutting down.
bool IsSaverMode(SaverMode mode) {
    return mode == SaverMode::Preview || mode == SaverMode::FullScreen || mode == SaverMode::Windowed;
}

constexpr UINT_PTR kPreviewTimerId = 1;
constexpr UINT kPreviewTimerDelayMs = 500;
constexpr DWORD kFrameSleepMs = 30;
// A hidden preview or test window is looked at again this often. No notice says that a parent
// window was shown or restored; the paint that usually follows wakes the loop at once, and one
// look a second catches the rest at no cost worth counting.
constexpr DWORD kHiddenWindowRecheckMs = 1000;
// The sixth distinct pointer position ends the saver: a few tiny moves (a table knock, the
// pointer settling) are tolerated.
constexpr UINT kToleratedMouseMoves = 5;

}  // namespace

// The newest host takes the pointer over, so with two alive the messages of both sets of windows
// go to the second.
CD3DScreensaver::CD3DScreensaver() { s_instance = this; }

CD3DScreensaver::~CD3DScreensaver() {
    // Windows outlive nothing of ours: once the host is gone their procedure must not reach it.
    if (s_instance == this) s_instance = nullptr;
    // With the pointer null, the WM_DESTROY messages sent from here go to DefWindowProcW and
    // cannot start ShutDown on an object being destroyed.
    DestroySaverWindows();
}

CD3DScreensaver* CD3DScreensaver::Instance() { return s_instance; }

// ---- Virtual operations with the host's own behaviour -----------------------------------------

HRESULT CD3DScreensaver::Initialize(HINSTANCE instance) {
    return InitializeWithCommandLine(instance, GetCommandLineW());
}

// Failures are shown to the user here and not passed on: the return value is 0 in every mode.
HRESULT CD3DScreensaver::Run() {
    switch (mode_) {
        case SaverMode::Configure:
            if (errorMode_) {
                ShowErrorMessageBox(errorCode_);
            } else {
                ShowSettingsDialog();
            }
            break;
        case SaverMode::Preview:
        case SaverMode::FullScreen:
        case SaverMode::Windowed: {
            const HRESULT result = RunSaverLoop();
            // A preview whose window could not be made has nowhere to show anything and nobody
            // to read a message box: it just ends.
            if (FAILED(result) && !(mode_ == SaverMode::Preview && !mainWindow_)) ShowErrorMessageBox(result);
            break;
        }
        case SaverMode::ChangePassword:
            ChangeScreenSaverPassword(parentWindow_);
            break;
        case SaverMode::NoAction:
            break;
    }
    // Modes such as Configure never reach ShutDown, yet start-up filled the list and created
    // Direct3D for them too, so both are released here.
    FreeAdapterList();
    direct3D_.Reset();
    return 0;
}

void CD3DScreensaver::ShowSettingsDialog() {}

void CD3DScreensaver::LoadSettings() {}

void CD3DScreensaver::PaintErrorBox(HWND window, HDC dc) {
    const ScreenRecord* screen = ScreenOfWindow(window);
    if (!screen) return;
    RECT screenArea = screen->screenRect;
    // The rectangle is converted as two points from desktop to client coordinates: for a window
    // whose client area starts at x = 1920, a left edge of 1920 becomes 0.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&screenArea), 2);
    screen->errorBox.Paint(dc, screenArea, errorText_);
}

LRESULT CD3DScreensaver::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            // A full-screen window that goes (closed by another program, or by the system) takes
            // the saver with it: a saver left running without its windows would keep its devices
            // and the screen-saver-running flag for nobody.
            if (IsSaverMode(mode_)) ShutDown();
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (dc) {
                if (mode_ == SaverMode::Preview && !errorMode_) {
                    RECT client;
                    GetClientRect(window, &client);
                    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                } else {
                    PaintErrorBox(window, dc);
                }
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_ACTIVATEAPP:
            if (!wParam && mode_ != SaverMode::Windowed) EndSaver();
            break;
        // Alt, F10 and Alt with another key arrive as system keys; they are keys like any other
        // (and Alt+F4 would otherwise turn into a close command, which full screen refuses).
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (mode_ != SaverMode::Windowed) EndSaver();
            break;
        case WM_MOUSEMOVE:
            if (mode_ != SaverMode::Windowed) OnMouseMove(lParam);
            break;
        case WM_SETCURSOR:
            if (mode_ == SaverMode::FullScreen) {
                SetCursor(nullptr);
                return 1;
            }
            break;
        case WM_SYSCOMMAND:
            if (mode_ == SaverMode::FullScreen) {
                // The low four bits of the command are the system's own.
                switch (wParam & 0xFFF0) {
                    case SC_NEXTWINDOW:
                    case SC_PREVWINDOW:
                    case SC_CLOSE:
                    case SC_SCREENSAVE:
                        return 0;
                    default:
                        break;
                }
            }
            break;
        case WM_POWERBROADCAST:
            OnPowerBroadcast(wParam, lParam);
            break;
        case WM_WTSSESSION_CHANGE:
            presence_.OnSessionChange(wParam);
            break;
        case WM_DISPLAYCHANGE:
            // A monitor taken off the desktop has nothing to show its unit on.
            frameLoop_.CheckMonitors();
            break;
        case WM_USER:
            SetTimer(window, kPreviewTimerId, kPreviewTimerDelayMs, nullptr);
            break;
        case WM_TIMER:
            if (wParam == kPreviewTimerId) {
                waitingForPreviewTimer_ = false;
                KillTimer(window, kPreviewTimerId);
            }
            break;
        case WM_APP:
            OnMediaEvent(FetchMediaEvent());
            break;
        default:
            break;
    }
    return DefaultWindowMessage(window, message, wParam, lParam);
}

INT_PTR CD3DScreensaver::SoundDialogProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The result tells whether the code has a text of its own, and the buffer is filled either way. A
// caller that only wants the answer can pass a null buffer.
bool CD3DScreensaver::LookUpErrorText(HRESULT code, wchar_t* buffer, UINT capacity) {
    bool hasOwnText = false;
    const UINT stringId = ErrorTextStringId(code, hasOwnText);
    if (buffer && capacity > 0) {
        buffer[0] = L'\0';
        // Before Initialize the module handle is not known yet; the texts are in the program's
        // own file either way.
        HINSTANCE module = instance_ ? instance_ : GetModuleHandleW(nullptr);
        // LoadStringW takes an int, so the capacity is capped before the cast could turn it
        // negative.
        LoadStringW(module, stringId, buffer, static_cast<int>(std::min<UINT>(capacity, INT_MAX)));
    }
    return hasOwnText;
}

void CD3DScreensaver::SelectDrawUnit(UINT) {}
// The defaults report success so that a saver overrides only the steps it needs. A failure
// matters: from here it ends the Direct3D set-up, and from InitScene it keeps the loop from
// starting.
HRESULT CD3DScreensaver::AddSoftwareRasterizer() { return S_OK; }
HRESULT CD3DScreensaver::AcceptDevice(const D3DCAPS9&, DWORD, D3DFORMAT) { return S_OK; }
HRESULT CD3DScreensaver::AcceptMode(IDirect3DDevice9*) { return S_OK; }
HRESULT CD3DScreensaver::InitScene() { return S_OK; }
HRESULT CD3DScreensaver::CreateDeviceResources() { return S_OK; }
HRESULT CD3DScreensaver::RestoreDeviceResources() { return S_OK; }
HRESULT CD3DScreensaver::AdvanceFrame() { return S_OK; }
HRESULT CD3DScreensaver::DrawFrame() { return S_OK; }
HRESULT CD3DScreensaver::ReleaseDeviceResources() { return S_OK; }
HRESULT CD3DScreensaver::DestroyDeviceResources() { return S_OK; }
HRESULT CD3DScreensaver::ShutdownScene() { return S_OK; }
void CD3DScreensaver::OnMediaEvent(long) {}

void CD3DScreensaver::CreateMediaPlayer(HWND) {}
long CD3DScreensaver::FetchMediaEvent() { return -1; }
void CD3DScreensaver::PausePlayback() {}
void CD3DScreensaver::ResumePlayback() {}
bool CD3DScreensaver::InStartUp() const { return false; }
void CD3DScreensaver::PrepareWhileDirect3DStarts() {}

LRESULT CD3DScreensaver::DefaultWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK CD3DScreensaver::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CD3DScreensaver* host = s_instance;
    // Covers messages that arrive when no host exists, such as those sent while its destructor
    // removes the windows.
    if (!host) return DefWindowProcW(window, message, wParam, lParam);
    // An exception must not unwind through the system's message dispatch.
    try {
        return host->HandleWindowMessage(window, message, wParam, lParam);
    } catch (...) {
        return 1;
    }
}

// ---- Start-up ---------------------------------------------------------------------------------

HRESULT CD3DScreensaver::InitializeWithCommandLine(HINSTANCE instance, std::wstring_view commandLine) {
    // Windows come first: InitializeDirect3D reads mode_ and mainWindow_, and an error it records
    // needs a window to appear in. The result is S_OK even after a failure, which is found in
    // errorMode_ and errorCode_ instead.
    InitializeWindows(instance, commandLine);
    InitializeDirect3D();
    return S_OK;
}

void CD3DScreensaver::InitializeWindows(HINSTANCE instance, std::wstring_view commandLine) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);

    // Every mode needs the Direct3D object (the settings dialog too, for its adapter list); it
    // is made meanwhile on a thread of its own and taken over by InitializeDirect3D.
    direct3DLibrary_.BeginCreating(D3D_SDK_VERSION);

    instance_ = instance;
    const SaverCommand command = ParseSaverCommandLine(commandLine);
    mode_ = command.mode;
    parentWindow_ = command.parentWindow;

    screenCount_ = EnumerateScreens(screens_);

    if (IsSaverMode(mode_)) {
        const HRESULT windows = CreateSaverWindows();
        if (FAILED(windows)) RecordError(windows);
    }

    // Without a preview window no timer can ever arrive: skip the wait instead of hanging.
    if (mode_ == SaverMode::Preview && mainWindow_) RunPreviewHandshake();
}

void CD3DScreensaver::InitializeDirect3D() {
    // Still on this thread while the Direct3D object is being made.
    PrepareWhileDirect3DStarts();
    if (FAILED(direct3DLibrary_.CreateDirect3D(D3D_SDK_VERSION, direct3D_))) {
        RecordError(SAVER_E_NODIRECT3D);
        return;
    }

    HRESULT result = AddSoftwareRasterizer();
    if (FAILED(result)) {
        RecordError(result);
        return;
    }

    result = BuildAdapterList();
    if (FAILED(result)) {
        RecordError(result);
        return;
    }
    if (!HasCompatibleDevices()) {
        RecordError(SAVER_E_NOCOMPATIBLEDEVICES);
        return;
    }

    LoadSettings();

    if (mode_ == SaverMode::FullScreen || mode_ == SaverMode::Windowed) CreateMediaPlayer(mainWindow_);
}

// A longer title is cut to leave room for the terminator. The length is used for copying because a
// string view need not end in a null character.
void CD3DScreensaver::SetTitle(std::wstring_view title) {
    const size_t length = std::min(title.size(), std::size(title_) - 1);
    std::wmemcpy(title_, title.data(), length);
    title_[length] = L'\0';
}

void CD3DScreensaver::RegisterWindowClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &CD3DScreensaver::WindowProcedure;
    windowClass.hInstance = instance_;
    windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_GLIMMERWICK));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClassName;
    // A second host in the same process (tests) finds the class already there.
    RegisterClassW(&windowClass);
}

HRESULT CD3DScreensaver::CreateSaverWindows() {
    RegisterWindowClass();
    HRESULT result = S_OK;
    switch (mode_) {
        case SaverMode::Preview:
            result = CreatePreviewWindow();
            break;
        case SaverMode::FullScreen:
            result = CreateFullScreenWindows();
            break;
        case SaverMode::Windowed:
            result = CreateTestWindow();
            break;
        default:
            return S_OK;
    }
    // One window is enough to go on: when only some full-screen windows fail, the method runs to
    // its end and returns the failure kept in result.
    if (!mainWindow_) return E_FAIL;
    if (mode_ == SaverMode::Preview || mode_ == SaverMode::Windowed) {
        // The one window belongs to the first screen; a machine that reported no display device
        // still gets that record so the window can be painted.
        if (screenCount_ == 0) {
            screens_[0] = ScreenRecord{};
            screenCount_ = 1;
        }
        screens_[0].window = mainWindow_;
        GetClientRect(mainWindow_, &currentDrawingRect_);
        totalDrawingRect_ = currentDrawingRect_;
    }
    return result;
}

HRESULT CD3DScreensaver::CreatePreviewWindow() {
    // The number on the command line comes from outside: only an existing window is a parent.
    RECT rect;
    if (!parentWindow_ || !IsWindow(parentWindow_) || !GetClientRect(parentWindow_, &rect)) return E_FAIL;
    constexpr DWORD style = WS_CHILD | WS_VISIBLE;
    AdjustWindowRect(&rect, style, FALSE);
    mainWindow_ = CreateWindowW(kWindowClassName, title_, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parentWindow_, nullptr, instance_, this);
    return mainWindow_ ? S_OK : E_FAIL;
}

HRESULT CD3DScreensaver::CreateFullScreenWindows() {
    HRESULT result = S_OK;
    for (UINT i = 0; i < screenCount_; ++i) {
        ScreenRecord& screen = screens_[i];
        // A screen without a monitor keeps a null window, which the error box loop and
        // DestroySaverWindows skip.
        if (!screen.monitor) continue;
        const RECT& rect = screen.screenRect;
        screen.window = CreateWindowExW(WS_EX_TOPMOST, kWindowClassName, title_, WS_POPUP | WS_VISIBLE, rect.left,
                                        rect.top, rect.right - rect.left, rect.bottom - rect.top, mainWindow_,
                                        nullptr, instance_, this);
        if (!screen.window) {
            result = E_FAIL;
        } else if (!mainWindow_) {
            // The first window made becomes the main one and the owner of those after it, so the
            // system destroys them along with it.
            mainWindow_ = screen.window;
        }
    }
    return result;
}

HRESULT CD3DScreensaver::CreateTestWindow() {
    constexpr DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Asks for a client area of 600 by 400; AdjustWindowRect then enlarges the rectangle by the
    // caption and borders.
    RECT rect = {50, 50, 650, 450};
    AdjustWindowRect(&rect, style, FALSE);
    mainWindow_ = CreateWindowW(kWindowClassName, title_, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, nullptr, nullptr, instance_, this);
    return mainWindow_ ? S_OK : E_FAIL;
}

void CD3DScreensaver::DestroySaverWindows() {
    for (UINT i = 0; i < screenCount_; ++i) {
        // IsWindow filters out handles already gone, for example windows destroyed together with
        // their owner.
        if (screens_[i].window && IsWindow(screens_[i].window)) DestroyWindow(screens_[i].window);
        screens_[i].window = nullptr;
    }
    // The main window is normally in a screen record too and was destroyed above; this catches one
    // that never got into a record.
    if (mainWindow_ && IsWindow(mainWindow_)) DestroyWindow(mainWindow_);
    mainWindow_ = nullptr;
}

// Blocks start-up until the preview window has handled its own WM_USER and the 500 ms timer
// started by it has fired. The flag is set before posting, since clearing it is what ends the
// loop.
void CD3DScreensaver::RunPreviewHandshake() {
    waitingForPreviewTimer_ = true;
    PostMessageW(mainWindow_, WM_USER, 0, 0);
    MSG message;
    while (waitingForPreviewTimer_) {
        const BOOL fetched = GetMessageW(&message, mainWindow_, 0, 0);
        if (fetched == 0) {
            // Someone wants the program to end: leave that request for the main loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // The preview window went away (its parent closed) before the timer fired.
        if (fetched == -1 || !IsWindow(mainWindow_)) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    waitingForPreviewTimer_ = false;
}

// ---- Running and ending -----------------------------------------------------------------------

HRESULT CD3DScreensaver::RunSaverLoop() {
    // Without any window nothing could ever end the loop below.
    if (!mainWindow_) return errorMode_ ? errorCode_ : E_FAIL;

    ResetAppClock();
    if (!errorMode_) {
        const HRESULT scene = InitScene();
        if (FAILED(scene)) return scene;
        SetUpDrawUnits();
        mouseMoveCount_ = 0;
    }

    if (mode_ == SaverMode::FullScreen) SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
    // Windows answers the registration with the displays' present state, which the loop sees
    // before its first frame.
    presenceNotifications_.Register(mainWindow_);

    MSG message{};
    while (message.message != WM_QUIT) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            continue;
        }
        // After the shut-down only the quit message is left to fetch (the pause keeps a quit
        // message that something else took from turning this into a busy loop).
        if (shutDown_) {
            Sleep(kFrameSleepMs);
            continue;
        }
        if (!SomeoneCanSee()) {
            HoldPlayback();
            WaitWhileUnseen();
            continue;
        }
        ReleasePlayback();
        // The pause bounds the frame rate; the loading square and the load are single frames
        // that nobody gains from waiting for.
        if (errorMode_ || !InStartUp() || !frameLoop_.LastFrameComplete()) Sleep(kFrameSleepMs);
        if (errorMode_) {
            UpdateErrorBox();
        } else {
            DrawAllUnits();
        }
    }
    return S_OK;
}

void CD3DScreensaver::ShowErrorMessageBox(HRESULT code) {
    wchar_t text[512];
    LookUpErrorText(code, text, static_cast<UINT>(std::size(text)));
    MessageBoxW(mainWindow_, text, title_, MB_OK | MB_ICONERROR);
}

void CD3DScreensaver::EndSaver() {
    // Input does not end a preview; it ends when its window is destroyed, where WM_DESTROY calls
    // ShutDown directly.
    if (mode_ == SaverMode::Windowed || mode_ == SaverMode::FullScreen) ShutDown();
}

void CD3DScreensaver::ShutDown() {
    // More input can arrive before the quit message is seen: the devices and the scene must go
    // only once.
    if (shutDown_) return;
    shutDown_ = true;
    presenceNotifications_.Unregister();
    if (mode_ == SaverMode::FullScreen) SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    TearDownUnits();
    ShutdownScene();
    PostQuitMessage(0);
}

void CD3DScreensaver::OnPowerBroadcast(WPARAM event, LPARAM data) {
    if (event == PBT_APMSUSPEND) {
        EndSaver();
    } else if (event == PBT_POWERSETTINGCHANGE && data) {
        presence_.OnPowerSetting(*reinterpret_cast<const POWERBROADCAST_SETTING*>(data));
    }
}

bool CD3DScreensaver::SaverWindowHidden() const {
    if (mode_ != SaverMode::Preview && mode_ != SaverMode::Windowed) return false;
    if (!mainWindow_ || !IsWindow(mainWindow_)) return false;
    // IsWindowVisible is false when the window or any parent (the control panel's dialog) is
    // hidden; a minimised dialog leaves its children "visible" with nothing of them on screen.
    return !IsWindowVisible(mainWindow_) || IsIconic(mainWindow_) || IsIconic(GetAncestor(mainWindow_, GA_ROOT));
}

bool CD3DScreensaver::SomeoneCanSee() const {
    if (!presence_.Seen() || SaverWindowHidden()) return false;
    // Full screen: at least one unit has a monitor to show on (with no units at all, the error
    // box or black windows are what shows).
    return !HasDrawUnits() || frameLoop_.AnyUnitShown();
}

void CD3DScreensaver::HoldPlayback() {
    if (playbackHeld_) return;
    playbackHeld_ = true;
    frameLoop_.Clock().Hold();
    if (!errorMode_) PausePlayback();
}

void CD3DScreensaver::ReleasePlayback() {
    if (!playbackHeld_) return;
    playbackHeld_ = false;
    frameLoop_.Clock().Release();
    if (!errorMode_) ResumePlayback();
}

void CD3DScreensaver::WaitWhileUnseen() {
    // Only the window's own state may change without a message saying so; the displays and the
    // session always come with a notice.
    const bool noticeWillSay = !presence_.Seen() || (HasDrawUnits() && !frameLoop_.AnyUnitShown());
    MsgWaitForMultipleObjectsEx(0, nullptr, noticeWillSay ? INFINITE : kHiddenWindowRecheckMs, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
}

void CD3DScreensaver::OnMouseMove(LPARAM lParam) {
    // The coordinates are signed 16-bit values: 0xFFFF has to be read as -1, a point left of or
    // above the client area, and not as 65535.
    const POINT position = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    // The system can send this message without any movement, and such repeats must not use up the
    // tolerated moves.
    if (position.x == lastMousePosition_.x && position.y == lastMousePosition_.y) return;
    lastMousePosition_ = position;
    if (++mouseMoveCount_ > kToleratedMouseMoves) EndSaver();
}

// The latest code replaces an earlier one, so a Direct3D failure hides a window failure recorded
// before it.
void CD3DScreensaver::RecordError(HRESULT code) {
    errorMode_ = true;
    errorCode_ = code;
}

// Null when neither the window nor its nearest monitor matches a record, so callers have to test
// the result.
ScreenRecord* CD3DScreensaver::ScreenOfWindow(HWND window) {
    // The screen that owns the window first: the preview and the test window can sit on any
    // monitor, but their box lives in the first screen's record.
    for (UINT i = 0; i < screenCount_; ++i) {
        if (screens_[i].window == window) return &screens_[i];
    }
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    for (UINT i = 0; i < screenCount_; ++i) {
        if (screens_[i].monitor && screens_[i].monitor == monitor) return &screens_[i];
    }
    return nullptr;
}

void CD3DScreensaver::UpdateErrorBox() {
    if (!errorBoxStarted_) {
        errorBoxStarted_ = true;
        // On the first pass in error mode the units are released, since from now on the window is
        // painted through WM_PAINT instead.
        if (HasDrawUnits()) TearDownUnits();
    }

    const DWORD now = timeGetTime();
    // The first pass has no earlier tick and moves the box by nothing; a pass 30 ms later gives
    // 0.03. The unsigned subtraction stays right when the millisecond counter wraps.
    const float dt = errorBoxClockStarted_ ? static_cast<float>(now - errorBoxLastTick_) * 0.001f : 0.0f;
    errorBoxClockStarted_ = true;
    errorBoxLastTick_ = now;

    if (errorText_[0] == L'\0') LookUpErrorText(errorCode_, errorText_, static_cast<UINT>(std::size(errorText_)));

    for (UINT i = 0; i < screenCount_; ++i) {
        ScreenRecord& screen = screens_[i];
        if (!screen.window) continue;
        RECT area;
        if (mode_ == SaverMode::FullScreen) {
            area = screen.screenRect;
            MapWindowPoints(nullptr, screen.window, reinterpret_cast<POINT*>(&area), 2);
        } else {
            area = currentDrawingRect_;
        }

        ErrorBox& box = screen.errorBox;
        if (!box.IsPlaced()) {
            // A preview box fills its small window and is painted this once; in the other modes
            // the first pass only centres the box and later passes move it.
            if (mode_ == SaverMode::Preview) {
                box.CoverArea(area);
                InvalidateRect(screen.window, nullptr, FALSE);
                UpdateWindow(screen.window);
            } else {
                box.CentreInArea(area);
            }
        } else if (mode_ != SaverMode::Preview) {
            RECT previous;
            if (box.Step(area, dt, previous)) {
                const RECT current = box.Rect();
                // Both rectangles are invalidated, the old one to remove the box there and the new
                // one to show it. UpdateWindow then paints them together at once.
                InvalidateRect(screen.window, &previous, FALSE);
                InvalidateRect(screen.window, &current, FALSE);
                UpdateWindow(screen.window);
            }
        }
    }
}

// ---- Adapters, draw units and the application clock ------------------------------------------

HRESULT CD3DScreensaver::BuildAdapterList() {
    // The bridge is passed twice because it plays two parts: the set of screens to match with
    // monitors, and the judge of which devices are accepted.
    return adapters_.Build(direct3D_.Get(), frameLoopBridge_, deviceOptions_, frameLoopBridge_);
}
bool CD3DScreensaver::HasCompatibleDevices() const { return adapters_.HasCompatibleDevice(); }
void CD3DScreensaver::FreeAdapterList() { adapters_.Clear(); }
void CD3DScreensaver::ResetAppClock() { frameLoop_.Clock().Start(); }

void CD3DScreensaver::SetUpDrawUnits() {
    // Copied only now, after InitScene, so a path set at any point up to then takes effect.
    deviceOptions_.registryKeyPath = registryKeyPath_;
    const UnitLayout layout = mode_ == SaverMode::FullScreen ? UnitLayout::FullScreen
                              : mode_ == SaverMode::Preview  ? UnitLayout::Preview
                                                             : UnitLayout::Windowed;
    frameLoop_.SetUpDrawUnits(layout, direct3D_.Get(), mainWindow_);
    totalDrawingRect_ = frameLoop_.TotalRect();
    // In full screen there is no single window to take the rectangle from, so the current one is
    // left as it is.
    if (layout != UnitLayout::FullScreen) currentDrawingRect_ = frameLoop_.CurrentRect();
}

void CD3DScreensaver::DrawAllUnits() { frameLoop_.DrawAllUnits(); }

// The units are taken down while the host still holds Direct3D; its own reference is dropped last.
void CD3DScreensaver::TearDownUnits() {
    frameLoop_.TearDownUnits();
    direct3D_.Reset();
}

bool CD3DScreensaver::HasDrawUnits() const { return frameLoop_.UnitCount() > 0; }

// The leading :: selects the free function; without it the name would find this member instead.
void CD3DScreensaver::ReadScreenSettings(HKEY key) {
    ::ReadScreenSettings(key, frameLoopBridge_, adapters_, allScreensSame_);
}

// Works on adapters_ as it stands, so it has to be called before Run empties the list at its end.
void CD3DScreensaver::WriteScreenSettings(HKEY key) {
    ::WriteScreenSettings(key, frameLoopBridge_, adapters_, allScreensSame_);
}
