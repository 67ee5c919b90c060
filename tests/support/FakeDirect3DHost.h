/*
 * Provides test doubles for the two sides a drawing unit deals with: the screens it covers and the
 * application it calls back. The screen table is filled by the test and can be changed through the
 * interface, so results show up in the records. The client logs its callbacks and returns results
 * the test has chosen. Given the same log as the fake devices, it shows how application calls and
 * device calls interleave.
 */
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <functional>
#include <string>
#include <vector>

#include "host/DrawUnitClient.h"

namespace gwtest {

// Screens as plain records, standing in for the host's enumerated screens.
class ScreenTable final : public ScreenSet {
public:
    struct Screen {
        HMONITOR monitor = nullptr;
        HWND window = nullptr;
        // Minus one lies outside Direct3D's adapter numbers, which start at 0, so an unassigned
        // screen cannot be mistaken for the first adapter.
        int adapterIndex = -1;
        RECT rect{};
    };
    std::vector<Screen> screens;

    UINT Count() const override { return static_cast<UINT>(screens.size()); }
    // The index is not checked here or in the accessors below: s must be less than Count().
    HMONITOR Monitor(UINT s) const override { return screens[s].monitor; }
    HWND Window(UINT s) const override { return screens[s].window; }
    int AdapterIndex(UINT s) const override { return screens[s].adapterIndex; }
    void SetAdapterIndex(UINT s, int adapter) override { screens[s].adapterIndex = adapter; }
    RECT ScreenRect(UINT s) const override { return screens[s].rect; }
    void SetScreenRect(UINT s, const RECT& rect) override { screens[s].rect = rect; }
};

// An application that accepts what its functions allow, records every call into a log shared
// with the fake devices ("draw", "select 1", "restore", ...) and keeps the host's error state.
class RecordingClient final : public DrawUnitClient {
public:
    // Without a shared log, log_ points at ownLog_ inside this same object, so keep the client in
    // place and do not copy it.
    explicit RecordingClient(std::vector<std::string>* log = nullptr) : log_(log ? log : &ownLog_) {}

    // Decide AcceptDevice / AcceptMode; accept everything when unset.
    std::function<HRESULT(const D3DCAPS9&, DWORD, D3DFORMAT)> acceptDevice;
    std::function<HRESULT(IDirect3DDevice9*)> acceptMode;
    HRESULT createResult = S_OK;
    HRESULT restoreResult = S_OK;
    // Called inside DrawFrame, for tests that draw on the selected device.
    std::function<void()> onDrawFrame;

    struct AcceptCall {
        D3DDEVTYPE type;
        DWORD behavior;
        D3DFORMAT format;
    };
    std::vector<AcceptCall> acceptCalls;
    int drawFrames = 0;
    // Set by RecordError and cleared by nothing in this class; a test that goes on after an error
    // resets it itself.
    bool errorMode = false;
    HRESULT errorCode = S_OK;
    std::vector<std::string>& log() { return *log_; }

    HRESULT AcceptDevice(const D3DCAPS9& caps, DWORD behavior, D3DFORMAT format) override {
        // Recorded before the decision, so refused combinations appear too. These calls go to
        // acceptCalls and not to the log.
        acceptCalls.push_back({caps.DeviceType, behavior, format});
        return acceptDevice ? acceptDevice(caps, behavior, format) : S_OK;
    }
    HRESULT AcceptMode(IDirect3DDevice9* device) override { return acceptMode ? acceptMode(device) : S_OK; }
    void SelectDrawUnit(UINT index) override { Log("select " + std::to_string(index)); }
    HRESULT CreateDeviceResources() override {
        Log("create");
        return createResult;
    }
    HRESULT RestoreDeviceResources() override {
        Log("restore");
        return restoreResult;
    }
    HRESULT AdvanceFrame() override {
        Log("advance");
        return S_OK;
    }
    HRESULT DrawFrame() override {
        ++drawFrames;
        Log("draw");
        // Runs after the count and the log entry, so during the first frame the hook already sees
        // drawFrames at 1, and what it logs follows "draw".
        if (onDrawFrame) onDrawFrame();
        return S_OK;
    }
    HRESULT ReleaseDeviceResources() override {
        Log("release");
        return S_OK;
    }
    HRESULT DestroyDeviceResources() override {
        Log("destroy");
        return S_OK;
    }
    void RecordError(HRESULT code) override {
        errorMode = true;
        // A later error replaces an earlier one; the log still shows how many there were.
        errorCode = code;
        Log("error");
    }
    HRESULT ErrorCode() const override { return errorCode; }

private:
    void Log(const std::string& what) { log_->push_back(what); }

    std::vector<std::string> ownLog_;
    std::vector<std::string>* log_;
};

}  // namespace gwtest
