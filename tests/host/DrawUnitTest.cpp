/*
 * Tests how a draw unit gets its device, with a fake Direct3D object that records the creation
 * requests and fails them on demand. A Rig holds one adapter on one screen and builds the real
 * adapter list from them; its FullScreen and Windowed calls run a factory over that list.
 * Full-screen creation starts with the chosen or automatic mode and walks down after a failure,
 * while windowed creation makes one attempt. The fallback tests also use the registry, where a
 * mode reached by walking down is stored for the next start.
 */
#include <gtest/gtest.h>

#include "host/AdapterList.h"
#include "host/DrawUnit.h"
#include "host/SaverErrors.h"
#include "host/ScreenSettings.h"
#include "host/ScreenSettingsKey.h"
#include "tests/support/FakeDirect3D.h"
#include "tests/support/FakeDirect3DHost.h"

#include <string>
#include <vector>

namespace {

using gwtest::FakeAdapter;
using gwtest::FakeDirect3D9;
using gwtest::Mode;
using gwtest::RecordingClient;
using gwtest::ScreenTable;

// Made-up handle values that are compared but name no real window. The two differ, so a swap of
// focus window and device window would be noticed.
const HWND kMainWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x5110));
const HWND kScreenWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x5220));
HMONITOR FakeMonitor(int n) { return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x7100 + n)); }

// A fake Direct3D object with one adapter on one screen, and the adapter list built from it.
struct Rig {
    // The adapter and the screen receive the same monitor handle, which makes them describe one
    // display. The list is built last, because it reads both along with the options.
    explicit Rig(FakeAdapter adapter, DeviceOptions opts = {}) : options(std::move(opts)) {
        d3d = FakeDirect3D9::Make();
        adapter.monitor = FakeMonitor(0);
        d3d->adapters = {adapter};
        screens.screens.push_back({FakeMonitor(0), kScreenWindow, -1, {}});
        Rebuild();
    }
    void Rebuild() {
        EXPECT_EQ(S_OK, adapters.Build(d3d.Get(), screens, options, client));
        // Set after Build, since this window is the one expected later as the device window. The
        // guard covers adapters that produce an empty list.
        if (adapters.Count() > 0) adapters[0].window = kScreenWindow;
    }
    // A new factory serves each call, so what lasts between calls is kept in the unit and in the
    // rig's adapter list.
    HRESULT FullScreen(DrawUnit& unit) {
        DrawUnitFactory factory(d3d.Get(), adapters, options, client, kMainWindow);
        return factory.CreateFullScreenUnit(unit);
    }
    HRESULT Windowed(DrawUnit& unit) {
        DrawUnitFactory factory(d3d.Get(), adapters, options, client, kMainWindow);
        return factory.CreateWindowedUnit(unit);
    }
    // Lists the attempts in order, failed ones included. The format is added when it is not
    // X8R8G8B8, so a 16-bit R5G6B5 attempt reads "800x600/23".
    std::vector<std::string> RequestedSizes() const {
        std::vector<std::string> sizes;
        for (const auto& r : d3d->createRequests) {
            std::string size = std::to_string(r.params.BackBufferWidth);
            size += 'x';
            size += std::to_string(r.params.BackBufferHeight);
            if (r.params.BackBufferFormat != D3DFMT_X8R8G8B8) {
                size += '/';
                size += std::to_string(r.params.BackBufferFormat);
            }
            sizes.push_back(size);
        }
        return sizes;
    }

    Microsoft::WRL::ComPtr<FakeDirect3D9> d3d;
    DeviceOptions options;
    ScreenTable screens;
    RecordingClient client;
    AdapterList adapters;
};

// The desktop size is at index 3. The larger 1600 x 1200 is there to show that creation does not
// start with the biggest mode and that the fallback does not go upwards.
FakeAdapter StandardAdapter() {
    FakeAdapter adapter;
    adapter.identifier.DeviceIdentifier = gwtest::FakeGuid(3);
    adapter.desktop = Mode(1280, 1024);
    adapter.modes = {Mode(640, 480), Mode(800, 600), Mode(1024, 768), Mode(1280, 1024), Mode(1600, 1200)};
    return adapter;
}

// The two failures have different codes: hardware that exists but is disabled, with no software to
// replace it, gives SAVER_E_NOHARDWAREDEVICE, and an adapter without device kinds gives E_FAIL. In
// both, no device may even be requested.
TEST(DrawUnit, FullScreenDeviceKindChoice) {
    struct Case {
        const char* name;
        bool hal, software, disableHardware;
        HRESULT expected;
        D3DDEVTYPE type;
    };
    const Case cases[] = {
        {"hardware first", true, true, false, S_OK, D3DDEVTYPE_HAL},
        {"hardware disabled: software", true, true, true, S_OK, D3DDEVTYPE_SW},
        {"only software", false, true, false, S_OK, D3DDEVTYPE_SW},
        {"hardware disabled and no software kind", true, false, true, SAVER_E_NOHARDWAREDEVICE, D3DDEVTYPE_HAL},
        {"no device kind at all", false, false, false, E_FAIL, D3DDEVTYPE_HAL},
    };
    for (const Case& c : cases) {
        FakeAdapter adapter = StandardAdapter();
        adapter.hasHal = c.hal;
        adapter.hasSoftware = c.software;
        Rig rig(adapter);
        // Set after the list was built, so the hardware kind is still listed and the factory
        // itself has to pass it over.
        rig.adapters[0].disableHardware = c.disableHardware;
        DrawUnit unit;
        EXPECT_EQ(c.expected, rig.FullScreen(unit)) << c.name;
        if (SUCCEEDED(c.expected)) {
            ASSERT_TRUE(unit.device) << c.name;
            EXPECT_EQ(c.type, unit.deviceType) << c.name;
            // The adapter record must point to the same kind as the unit, because
            // currentDeviceKind is an index into deviceKinds.
            EXPECT_EQ(c.type, rig.adapters[0].deviceKinds[rig.adapters[0].currentDeviceKind].deviceType) << c.name;
        } else {
            EXPECT_FALSE(unit.device) << c.name;
            EXPECT_TRUE(rig.d3d->createRequests.empty()) << c.name;
        }
    }
    Rig rig(StandardAdapter());
    DrawUnit beyond;
    // The list holds one adapter, so index 4 has to be refused before it is used.
    beyond.adapter = 4;
    EXPECT_EQ(E_FAIL, rig.FullScreen(beyond)) << "an adapter that does not exist";
}

TEST(DrawUnit, FullScreenUsesTheDesktopSizeInThirtyTwoBits) {
    FakeAdapter adapter = StandardAdapter();
    adapter.halCaps.DevCaps = 0;  // software vertex processing
    DeviceOptions options;
    options.useDepthBuffer = true;
    Rig rig(adapter, options);
    DrawUnit unit;
    ASSERT_EQ(S_OK, rig.FullScreen(unit));
    ASSERT_EQ(1u, rig.d3d->createRequests.size());
    const gwtest::FakeCreateRequest& request = rig.d3d->createRequests[0];
    EXPECT_EQ(0u, request.adapter);
    EXPECT_EQ(D3DDEVTYPE_HAL, request.type);
    EXPECT_EQ(kMainWindow, request.focus);
    // The floating-point unit keeps its precision (the 32-bit program's doubles are x87 ones).
    EXPECT_EQ(static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE), request.behavior);
    const D3DPRESENT_PARAMETERS& pp = request.params;
    EXPECT_EQ(1280u, pp.BackBufferWidth);
    EXPECT_EQ(1024u, pp.BackBufferHeight);
    EXPECT_EQ(D3DFMT_X8R8G8B8, pp.BackBufferFormat);
    EXPECT_EQ(1u, pp.BackBufferCount);
    EXPECT_EQ(D3DMULTISAMPLE_NONE, pp.MultiSampleType);
    EXPECT_EQ(D3DSWAPEFFECT_DISCARD, pp.SwapEffect);
    EXPECT_EQ(kScreenWindow, pp.hDeviceWindow);
    EXPECT_FALSE(pp.Windowed);
    EXPECT_TRUE(pp.EnableAutoDepthStencil);
    EXPECT_EQ(D3DFMT_D24X8, pp.AutoDepthStencilFormat);
    EXPECT_EQ(static_cast<UINT>(D3DPRESENT_INTERVAL_ONE), pp.PresentationInterval);
    // Zero leaves the refresh rate to the driver.
    EXPECT_EQ(0u, pp.FullScreen_RefreshRateInHz);
    EXPECT_EQ(0, unit.screenIndex);
    // Compares the whole structure, so fields not named above are covered too.
    EXPECT_EQ(0, memcmp(&pp, &unit.presentParams, sizeof(pp))) << "the unit keeps the parameters for resets";
    EXPECT_EQ(3u, rig.adapters[0].deviceKinds[0].currentMode);
}

// Without the choice the desktop size would come first, so a single request for 800 x 600 shows
// that the stored mode wins.
TEST(DrawUnit, ChosenModeIsUsedAsIs) {
    Rig rig(StandardAdapter());
    rig.adapters[0].chosenWidth = 800;
    rig.adapters[0].chosenHeight = 600;
    rig.adapters[0].chosenFormat = D3DFMT_X8R8G8B8;
    DrawUnit unit;
    ASSERT_EQ(S_OK, rig.FullScreen(unit));
    EXPECT_EQ(std::vector<std::string>{"800x600"}, rig.RequestedSizes());
}

// A settings key of the test's own, removed again afterwards.
class DrawUnitFallback : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that overlap from sharing a key. The closing backslash
        // lets a subkey name be appended directly.
        path_ = L"Software\\GlimmerwickTests\\DrawUnit" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.substr(0, path_.size() - 1).c_str());
        // RegDeleteKeyW refuses a key that still has subkeys, so the common parent stays while
        // another run is using it.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\GlimmerwickTests");
    }
    std::wstring path_;
};

// The first rig fails at 1280 x 1024, succeeds at 1024 x 768 and records that mode. The second rig
// shares nothing with it but the options and the failure rule, so the mode can reach it through
// the registry alone.
TEST_F(DrawUnitFallback, FailedCreationsWalkDownAndTheWorkingModeIsReadOnTheNextStart) {
    DeviceOptions options;
    options.registryKeyPath = path_;
    Rig rig(StandardAdapter(), options);
    // The device cannot be made above 1024 × 768.
    rig.d3d->createResult = [](const gwtest::FakeCreateRequest& r) {
        return r.params.BackBufferWidth > 1024 ? D3DERR_OUTOFVIDEOMEMORY : D3D_OK;
    };
    DrawUnit unit;
    ASSERT_EQ(S_OK, rig.FullScreen(unit));
    EXPECT_EQ((std::vector<std::string>{"1280x1024", "1024x768"}), rig.RequestedSizes());
    EXPECT_EQ(1024u, unit.presentParams.BackBufferWidth);
    EXPECT_EQ(1024u, rig.adapters[0].chosenWidth);
    EXPECT_EQ(768u, rig.adapters[0].chosenHeight);
    EXPECT_EQ(D3DFMT_X8R8G8B8, rig.adapters[0].chosenFormat);

    // Next start: a fresh adapter list reads the mode back and starts with it.
    Rig next(StandardAdapter(), options);
    // With the same failure rule, starting from the desktop size would give two requests; the
    // single one expected below proves that the stored mode was used first.
    next.d3d->createResult = rig.d3d->createResult;
    {
        ScreenSettingsKey key(HKEY_CURRENT_USER, path_);
        DWORD allScreensSame = 0;
        // Has to come after the list is built, since it fills in the adapter records, and before
        // creation, which reads them.
        ReadScreenSettings(key.Handle(), next.screens, next.adapters, allScreensSame);
    }
    EXPECT_EQ(1024u, next.adapters[0].chosenWidth);
    DrawUnit again;
    ASSERT_EQ(S_OK, next.FullScreen(again));
    EXPECT_EQ(std::vector<std::string>{"1024x768"}, next.RequestedSizes());
}

// Runs all four combinations; a write needs both a key path and a fallback. An empty
// registryKeyPath is how the options say that there is no key.
TEST_F(DrawUnitFallback, NothingIsWrittenWithoutAFallbackOrWithoutAKey) {
    for (bool withKey : {true, false}) {
        for (bool fails : {true, false}) {
            DeviceOptions options;
            if (withKey) options.registryKeyPath = path_;
            Rig rig(StandardAdapter(), options);
            if (fails)
                rig.d3d->createResult = [](const gwtest::FakeCreateRequest& r) {
                    return r.params.BackBufferWidth > 1024 ? D3DERR_NOTAVAILABLE : D3D_OK;
                };
            DrawUnit unit;
            ASSERT_EQ(S_OK, rig.FullScreen(unit));
            HKEY probe = nullptr;
            const bool written = RegOpenKeyExW(HKEY_CURRENT_USER, (path_ + L"Screen 1").c_str(), 0, KEY_READ,
                                               &probe) == ERROR_SUCCESS;
            if (probe) RegCloseKey(probe);
            EXPECT_EQ(withKey && fails, written) << "key " << withKey << " fallback " << fails;
            // Without a key the adapter record stays untouched as well: the device is made at 1024
            // x 768, yet chosenWidth remains 0.
            EXPECT_EQ(withKey && fails ? 1024u : 0u, rig.adapters[0].chosenWidth);
            // The first round is the one that writes, so its key must be gone before the next
            // round looks for it.
            RegDeleteTreeW(HKEY_CURRENT_USER, path_.substr(0, path_.size() - 1).c_str());
        }
    }
}

TEST(DrawUnit, RejectedModeReleasesTheDeviceAndTriesLower) {
    Rig rig(StandardAdapter());
    // The client is asked once the device exists. The fake has then made one device on the first
    // attempt and two on the second, so the first is rejected and the second accepted.
    rig.client.acceptMode = [&](IDirect3DDevice9*) { return rig.d3d->devices.size() == 1 ? E_FAIL : S_OK; };
    DrawUnit unit;
    ASSERT_EQ(S_OK, rig.FullScreen(unit));
    ASSERT_EQ(2u, rig.d3d->devices.size());
    // The one reference left is the fake's own entry in devices; a higher count would mean the
    // factory or the unit still held the device.
    EXPECT_EQ(1u, rig.d3d->devices[0]->RefCount()) << "the rejected device was released";
    EXPECT_EQ(rig.d3d->devices[1].Get(), unit.device.Get());
    EXPECT_EQ((std::vector<std::string>{"1280x1024", "1024x768"}), rig.RequestedSizes());
}

// Four modes lie at or below the desktop size. Calls 1 to 3 fail with one code and call 4 with
// another, so the result shows that the last error is returned and not the first.
TEST(DrawUnit, EveryModeFailingReturnsTheLastError) {
    Rig rig(StandardAdapter());
    int calls = 0;
    rig.d3d->createResult = [&](const gwtest::FakeCreateRequest&) {
        return ++calls < 4 ? D3DERR_NOTAVAILABLE : D3DERR_OUTOFVIDEOMEMORY;
    };
    DrawUnit unit;
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, rig.FullScreen(unit));
    EXPECT_FALSE(unit.device);
    EXPECT_EQ((std::vector<std::string>{"1280x1024", "1024x768", "800x600", "640x480"}), rig.RequestedSizes());
}

// The order of preference belongs to the factory, not to the list of supported formats: with
// A8R8G8B8 listed before X8R8G8B8, the desktop's X8R8G8B8 is still taken.
TEST(DrawUnit, WindowedBackBufferFormatAndParameters) {
    struct Case {
        const char* name;
        D3DFORMAT desktop;
        std::vector<D3DFORMAT> windowedFormats;
        bool hal, software, disableHardware;
        HRESULT expected;
        D3DFORMAT format;
        D3DDEVTYPE type;
    };
    const D3DFORMAT X = D3DFMT_X8R8G8B8, A = D3DFMT_A8R8G8B8, R = D3DFMT_R5G6B5;
    const std::vector<Case> cases = {
        {"desktop format first", X, {A, X}, true, false, false, S_OK, X, D3DDEVTYPE_HAL},
        {"then A8R8G8B8", X, {R, A}, true, false, false, S_OK, A, D3DDEVTYPE_HAL},
        {"16-bit as a last resort", X, {R}, true, false, false, S_OK, R, D3DDEVTYPE_HAL},
        {"no format works", X, {}, true, false, false, E_FAIL, X, D3DDEVTYPE_HAL},
        {"hardware disabled: software", X, {X}, true, true, true, S_OK, X, D3DDEVTYPE_SW},
        {"hardware disabled, no software", X, {X}, true, false, true, SAVER_E_NOHARDWAREDEVICE, X, D3DDEVTYPE_HAL},
        {"desktop format unusable full screen: no windowed kind", R, {R, X}, true, false, false,
         SAVER_E_NOHARDWAREDEVICE, X, D3DDEVTYPE_HAL},
    };
    for (const Case& c : cases) {
        FakeAdapter adapter = StandardAdapter();
        // Changes the desktop alone and leaves the full-screen modes as they are. That is what
        // makes the last case fail, although a window in R5G6B5 is supported there.
        adapter.desktop.Format = c.desktop;
        adapter.windowedFormats = c.windowedFormats;
        adapter.hasHal = c.hal;
        adapter.hasSoftware = c.software;
        DeviceOptions options;
        options.useDepthBuffer = true;
        Rig rig(adapter, options);
        rig.adapters[0].disableHardware = c.disableHardware;
        DrawUnit unit;
        // Fatal, because the checks below read the first request and an unexpected failure would
        // leave none to read.
        ASSERT_EQ(c.expected, rig.Windowed(unit)) << c.name;
        if (FAILED(c.expected)) {
            EXPECT_TRUE(rig.d3d->createRequests.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(1u, rig.d3d->createRequests.size()) << c.name;
        const D3DPRESENT_PARAMETERS& pp = rig.d3d->createRequests[0].params;
        EXPECT_EQ(c.type, rig.d3d->createRequests[0].type) << c.name;
        EXPECT_EQ(kMainWindow, rig.d3d->createRequests[0].focus) << c.name;
        EXPECT_EQ(c.format, pp.BackBufferFormat) << c.name;
        // With zero sizes, Direct3D takes the back buffer size from the client area of the device
        // window.
        EXPECT_EQ(0u, pp.BackBufferWidth) << c.name;
        EXPECT_EQ(0u, pp.BackBufferHeight) << c.name;
        EXPECT_TRUE(pp.Windowed) << c.name;
        EXPECT_EQ(D3DSWAPEFFECT_COPY, pp.SwapEffect) << c.name;
        EXPECT_EQ(kScreenWindow, pp.hDeviceWindow) << c.name;
        EXPECT_TRUE(pp.EnableAutoDepthStencil) << c.name;
        EXPECT_EQ(D3DFMT_D24X8, pp.AutoDepthStencilFormat) << c.name;
        EXPECT_EQ(static_cast<UINT>(D3DPRESENT_INTERVAL_DEFAULT), pp.PresentationInterval) << c.name;
    }
}

// There is no mode to step down from in a window, so the first error goes straight back to the
// caller and the unit stays without a device.
TEST(DrawUnit, WindowedCreationFailureIsReturned) {
    Rig rig(StandardAdapter());
    rig.d3d->createResult = [](const gwtest::FakeCreateRequest&) { return D3DERR_OUTOFVIDEOMEMORY; };
    DrawUnit unit;
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, rig.Windowed(unit));
    EXPECT_FALSE(unit.device);
    EXPECT_EQ(1u, rig.d3d->createRequests.size()) << "windowed creation does not fall back";
}

}  // namespace
