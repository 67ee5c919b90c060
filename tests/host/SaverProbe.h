#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "host/D3DScreensaver.h"

namespace gwtest {

// A host whose application hooks count their calls and whose default message processing is
// recorded, so tests can see what the host decided without a scene.
class SaverProbe : public CD3DScreensaver {
public:
    struct DefaultCall {
        UINT message;
        WPARAM wParam;
    };

    int initSceneCalls = 0;
    int shutdownSceneCalls = 0;
    int loadSettingsCalls = 0;
    int mediaPlayerCreations = 0;
    HWND mediaPlayerWindow = nullptr;
    std::vector<long> mediaEvents;
    long nextMediaEvent = -1;
    std::vector<DefaultCall> defaultCalls;

    HRESULT InitScene() override { ++initSceneCalls; return S_OK; }
    HRESULT ShutdownScene() override { ++shutdownSceneCalls; return S_OK; }
    void LoadSettings() override { ++loadSettingsCalls; }
    void CreateMediaPlayer(HWND window) override {
        ++mediaPlayerCreations;
        mediaPlayerWindow = window;
    }
    long FetchMediaEvent() override { return nextMediaEvent; }
    void OnMediaEvent(long code) override { mediaEvents.push_back(code); }

    // Start-up for a given command line, in this process.
    HRESULT Start(const std::wstring& commandLine) {
        return InitializeWithCommandLine(GetModuleHandleW(nullptr), commandLine);
    }

    // Only the window half of start-up: enough for the window procedure, without Direct3D.
    void StartWindows(const std::wstring& commandLine) {
        InitializeWindows(GetModuleHandleW(nullptr), commandLine);
    }

    // True when a default-processing call for message (and wParam, unless any) was recorded.
    bool ReachedDefault(UINT message, WPARAM wParam) const {
        for (const DefaultCall& call : defaultCalls)
            if (call.message == message && call.wParam == wParam) return true;
        return false;
    }

    const ScreenRecord& Screen(UINT i) const { return screens_[i]; }
    UINT ScreenCount() const { return screenCount_; }
    bool WaitingForPreviewTimer() const { return waitingForPreviewTimer_; }
    const RECT& DrawingRect() const { return currentDrawingRect_; }
    const wchar_t* ErrorText() const { return errorText_; }
    IDirect3D9* Direct3D() const { return direct3D_.Get(); }
    using CD3DScreensaver::RecordError;
    using CD3DScreensaver::UpdateErrorBox;
    using CD3DScreensaver::RunSaverLoop;

protected:
    LRESULT DefaultWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        defaultCalls.push_back({message, wParam});
        return CD3DScreensaver::DefaultWindowMessage(window, message, wParam, lParam);
    }
};

// Removes a pending quit request from this thread's queue; true when there was one.
inline bool TakeQuitMessage() {
    MSG message;
    bool found = false;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) found = true;
    return found;
}

// Dispatches whatever is queued for this thread.
inline void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace gwtest
