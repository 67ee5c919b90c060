#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <array>
#include <string>
#include <string_view>

#include "host/AdapterList.h"
#include "host/Direct3DLibrary.h"
#include "host/DisplayPresence.h"
#include "host/FrameLoop.h"
#include "host/FrameLoopBridge.h"
#include "host/SaverMode.h"
#include "host/ScreenRecord.h"

// The screen-saver host: start-up, command-line mode, saver windows, the message loop, the end
// rules and the error display. The application derives from it and overrides the virtual
// operations; their order below is fixed (derived classes rely on it), new virtual operations go
// after the last one.
//
// One host object exists per process. Its constructor makes it reachable through Instance(), which
// the window procedure and the dialog procedures use.
class CD3DScreensaver {
public:
    CD3DScreensaver();
    virtual ~CD3DScreensaver();
    CD3DScreensaver(const CD3DScreensaver&) = delete;
    CD3DScreensaver& operator=(const CD3DScreensaver&) = delete;

    // ---- Virtual operations, in slot order ---------------------------------------------------
    // Start-up for the process's own command line. Failures are recorded in error mode, so this
    // succeeds in practice.
    virtual HRESULT Initialize(HINSTANCE instance);
    // Performs the mode; returns the process exit code (0).
    virtual HRESULT Run();
    virtual void ShowSettingsDialog();
    virtual void LoadSettings();
    virtual void PaintErrorBox(HWND window, HDC dc);
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual INT_PTR SoundDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Loads the text of code into buffer (capacity in characters, terminator included). Returns
    // true when the code has a text of its own, false when it got the general text.
    virtual bool LookUpErrorText(HRESULT code, wchar_t* buffer, UINT capacity);
    virtual void SelectDrawUnit(UINT index);
    virtual HRESULT AddSoftwareRasterizer();
    virtual HRESULT AcceptDevice(const D3DCAPS9& caps, DWORD behaviorFlags, D3DFORMAT backBufferFormat);
    virtual HRESULT AcceptMode(IDirect3DDevice9* device);
    virtual HRESULT InitScene();
    virtual HRESULT CreateDeviceResources();
    virtual HRESULT RestoreDeviceResources();
    virtual HRESULT AdvanceFrame();
    virtual HRESULT DrawFrame();
    virtual HRESULT ReleaseDeviceResources();
    virtual HRESULT DestroyDeviceResources();
    virtual HRESULT ShutdownScene();
    virtual void OnMediaEvent(long eventCode);

    // ---- Hooks of the application's media player ---------------------------------------------
    // The background-audio player lives with the application; the host only tells it when to
    // start (full-screen and test mode) and hands it the notifications posted to the window.
    virtual void CreateMediaPlayer(HWND notificationWindow);
    // The pending player event's code, or -1 when none can be fetched.
    virtual long FetchMediaEvent();

    // ---- While nobody can see the saver ------------------------------------------------------
    // The host stops drawing and holds the application clock; the application holds what it
    // plays (sounds, background audio) and lets it go on from the same place when drawing
    // resumes.
    virtual void PausePlayback();
    virtual void ResumePlayback();
    // True while some unit has not shown its scene yet (loading square, document load): the
    // loop then draws the next frame without its pause, so that the scene shows sooner.
    virtual bool InStartUp() const;

    // ---- Start-up ----------------------------------------------------------------------------
    // Called once the saver windows exist, while the Direct3D object is still being made on
    // another thread: set-up that needs neither Direct3D nor the settings runs here instead of
    // after them. Nothing by default.
    virtual void PrepareWhileDirect3DStarts();

    // ---- For the window procedure and the dialogs --------------------------------------------
    static CD3DScreensaver* Instance();
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static constexpr const wchar_t* kWindowClassName = L"D3DSaverWndClass";

    SaverMode Mode() const { return mode_; }
    HWND MainWindow() const { return mainWindow_; }
    HWND ParentWindow() const { return parentWindow_; }
    HINSTANCE InstanceHandle() const { return instance_; }
    const wchar_t* Title() const { return title_; }
    bool InErrorMode() const { return errorMode_; }
    HRESULT ErrorCode() const { return errorCode_; }
    // Whether anybody can see the saver now: displays on, session unlocked and connected, and in
    // the preview and the test window that window shown (not hidden, not minimised). False makes
    // the loop wait for messages instead of drawing.
    bool SomeoneCanSee() const;
    bool PlaybackHeld() const { return playbackHeld_; }
    const DisplayPresence& Presence() const { return presence_; }

    // ---- Adapters, draw units and the frame (for the application and its dialogs) ------------
    // The selected unit's device (not owned) and its back buffer, valid from SelectDrawUnit on.
    IDirect3DDevice9* CurrentDevice() const { return frameLoop_.CurrentDevice(); }
    const D3DSURFACE_DESC& CurrentBackBufferDesc() const { return frameLoop_.BackBufferDesc(); }
    // Seconds since the saver loop started; the same for every unit within one frame.
    float AppTime() const { return frameLoop_.AppTime(); }
    UINT DrawUnitCount() const { return frameLoop_.UnitCount(); }
    const RECT& TotalDrawingRect() const { return totalDrawingRect_; }
    const RECT& CurrentDrawingRect() const { return currentDrawingRect_; }
    AdapterList& Adapters() { return adapters_; }
    DeviceOptions& DeviceSettings() { return deviceOptions_; }
    UINT ScreenCount() const { return screenCount_; }
    const ScreenRecord& Screen(UINT index) const { return screens_[index]; }
    DWORD AllScreensSame() const { return allScreensSame_; }
    void SetAllScreensSame(DWORD value) { allScreensSame_ = value; }
    // The per-screen settings under an open settings key.
    void ReadScreenSettings(HKEY key);
    void WriteScreenSettings(HKEY key);

protected:
    // ---- Start-up steps -----------------------------------------------------------------------
    // Initialize for a given command line (the program name first, as Windows passes it): the
    // windows part, then the Direct3D part.
    HRESULT InitializeWithCommandLine(HINSTANCE instance, std::wstring_view commandLine);
    // Thread priority, mode, screens, saver windows and the preview handshake.
    void InitializeWindows(HINSTANCE instance, std::wstring_view commandLine);
    // The Direct3D object, the adapters, the settings and the media player.
    void InitializeDirect3D();
    HRESULT CreateSaverWindows();
    // Waits, dispatching the preview window's messages, until its start-up timer has fired.
    void RunPreviewHandshake();
    void SetTitle(std::wstring_view title);

    // ---- Running and ending -------------------------------------------------------------------
    HRESULT RunSaverLoop();
    void ShowErrorMessageBox(HRESULT code);
    // Ends the saver on input (full-screen and test mode only).
    void EndSaver();
    // Between frames, as SomeoneCanSee changes: stops drawing and the clock and pauses what
    // plays, or lets all of it go on. Each does something only when the other ran last.
    void HoldPlayback();
    void ReleasePlayback();
    // Sleeps until a message arrives (input, a notice, a paint) or, while only the window's own
    // state keeps the saver unseen, until the window may have to be checked again.
    void WaitWhileUnseen();
    // The preview's or test window's window is hidden, or it or its top-level window minimised.
    bool SaverWindowHidden() const;
    void OnPowerBroadcast(WPARAM event, LPARAM data);
    // Devices, scene and message loop go, in that order. Runs once; later calls do nothing.
    void ShutDown();
    // One error-mode frame: moves the error box on every screen that has a window.
    void UpdateErrorBox();
    // Enters error mode with code; the last recorded code is the one shown.
    void RecordError(HRESULT code);
    // Where messages the host does not swallow go (the system's default processing).
    virtual LRESULT DefaultWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // ---- Adapters, draw units and the application clock ---------------------------------------
    // These are the places where the adapter list, the per-monitor devices and the frame clock
    // plug into the host. Until they are filled in, the host has no draw units: the saver windows
    // stay black and the error box works as usual.
    HRESULT BuildAdapterList();
    bool HasCompatibleDevices() const;
    void FreeAdapterList();
    void ResetAppClock();
    void SetUpDrawUnits();
    void DrawAllUnits();
    void TearDownUnits();
    bool HasDrawUnits() const;

    // ---- State --------------------------------------------------------------------------------
    SaverMode mode_ = SaverMode::Configure;
    HWND parentWindow_ = nullptr;
    HWND mainWindow_ = nullptr;
    HINSTANCE instance_ = nullptr;
    bool waitingForPreviewTimer_ = false;
    UINT mouseMoveCount_ = 0;
    POINT lastMousePosition_ = {-1, -1};
    wchar_t title_[200] = L"Screen Saver";

    bool errorMode_ = false;
    HRESULT errorCode_ = S_OK;
    wchar_t errorText_[400] = {};
    bool errorBoxStarted_ = false;
    bool errorBoxClockStarted_ = false;
    DWORD errorBoxLastTick_ = 0;

    std::array<ScreenRecord, kMaxScreens> screens_{};
    UINT screenCount_ = 0;

    // Windowed modes: the main window's client rectangle. Full-screen: the union of the drawn
    // screens (total) and the screen of the unit being drawn (current).
    RECT totalDrawingRect_ = {};
    RECT currentDrawingRect_ = {};

    // Key under HKEY_CURRENT_USER for the per-screen settings; empty until the application sets
    // it.
    std::wstring registryKeyPath_;

    bool shutDown_ = false;

    // What Windows said about the displays and the session, and the registration for its notices
    // (for the saver loop's run).
    DisplayPresence presence_;
    PresenceNotifications presenceNotifications_;
    bool playbackHeld_ = false;

    // The library must outlive every Direct3D object made from it: members are destroyed in
    // reverse order, so the library comes first and the objects (Direct3D, then anything holding
    // devices) after it.
    Direct3DLibrary direct3DLibrary_;
    Microsoft::WRL::ComPtr<IDirect3D9> direct3D_;

    // ---- Adapters and draw units ---------------------------------------------------------------
    // Declared after the Direct3D object: the units' devices go before it and before the library.
    friend class FrameLoopBridge;
    DeviceOptions deviceOptions_;
    AdapterList adapters_;
    DWORD allScreensSame_ = 0;
    FrameLoopBridge frameLoopBridge_{*this};
    FrameLoop frameLoop_{frameLoopBridge_, frameLoopBridge_, adapters_, deviceOptions_};

private:
    void RegisterWindowClass();
    HRESULT CreatePreviewWindow();
    HRESULT CreateFullScreenWindows();
    HRESULT CreateTestWindow();
    void DestroySaverWindows();
    ScreenRecord* ScreenOfWindow(HWND window);
    void OnMouseMove(LPARAM lParam);

    static CD3DScreensaver* s_instance;
};
