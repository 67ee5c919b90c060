/*
 * Runs the frame loop and its clock against fake Direct3D adapters and devices, so set-up,
 * drawing, device loss and tear-down can be provoked at will. A rig builds the adapter list first
 * and the draw units from it second; tests then read the units, the error fields of the recording
 * client and a textual call log. SharedLogRig lets the client and the devices write into one log,
 * so a single string shows the order of application calls relative to present, reset and destroy.
 * The clock tests at the end use real time and short sleeps.
 */
#include <gtest/gtest.h>

#include "host/ErrorText.h"
#include "host/FrameLoop.h"
#include "host/SaverErrors.h"
#include "tests/support/FakeDirect3D.h"
#include "tests/support/FakeDirect3DHost.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gwtest::FakeAdapter;
using gwtest::FakeDirect3D9;
using gwtest::Mode;
using gwtest::RecordingClient;
using gwtest::ScreenTable;

// No monitor or window stands behind these handles; they are distinct numbers to compare, such as
// 0x7101 for monitor 1 and 0x5101 for window 1.
HMONITOR FakeMonitor(int n) { return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x7100 + n)); }
HWND FakeWindow(int n) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x5100 + n)); }

// The identifier is derived from the monitor number, so adapters on different monitors can be told
// apart. Tests that need an unusable adapter replace or clear the mode list before the adapter
// list is built.
FakeAdapter AdapterOn(int monitor) {
    FakeAdapter adapter;
    adapter.monitor = FakeMonitor(monitor);
    adapter.identifier.DeviceIdentifier = gwtest::FakeGuid(static_cast<unsigned>(monitor));
    adapter.desktop = Mode(1024, 768);
    adapter.modes = {Mode(640, 480), Mode(800, 600), Mode(1024, 768)};
    return adapter;
}

std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Fake adapters on fake monitors, the screens that show them side by side, a recording
// application that shares its log with the fake devices, and the frame loop over all of them.
struct LoopRig {
    // A negative screenCount means one screen per adapter. Screens are 1024 wide and lie side by
    // side, so screen 1 covers x from 1024 to 2048.
    explicit LoopRig(std::vector<FakeAdapter> fakeAdapters, int screenCount = -1) {
        d3d = FakeDirect3D9::Make();
        d3d->adapters = std::move(fakeAdapters);
        // The count comes from the fake's list because fakeAdapters has been moved from by now.
        if (screenCount < 0) screenCount = static_cast<int>(d3d->adapters.size());
        for (int i = 0; i < screenCount; ++i)
            screens.screens.push_back({FakeMonitor(i), FakeWindow(i), -1, RECT{1024 * i, 0, 1024 * (i + 1), 768}});
    }
    // Has to run before SetUp, since the loop works on this adapter list. A failed ASSERT_EQ
    // leaves this function but not the test that called it.
    void Build() {
        ASSERT_EQ(S_OK, adapters.Build(d3d.Get(), screens, options, client));
    }
    // Clearing the log drops the entries made by the set-up, so a test compares just the calls of
    // the frames that follow. Tests about the set-up itself call SetUpDrawUnits directly.
    void SetUp(UnitLayout layout) {
        loop.SetUpDrawUnits(layout, d3d.Get(), FakeWindow(0));
        client.log().clear();
    }
    FakeDirect3D9& Fake() { return *d3d.Get(); }
    // Looks the fake up by the device pointer of the unit, since a unit's index need not match the
    // device's place in the fake's list. After reporting a failure it still has to return some
    // reference, hence the first device.
    gwtest::FakeDirect3DDevice9& Device(UINT unit) {
        IDirect3DDevice9* device = loop.Unit(unit).device.Get();
        for (auto& d : d3d->devices)
            if (d.Get() == device) return *d.Get();
        ADD_FAILURE() << "unit " << unit << " has no fake device";
        return *d3d->devices.front().Get();
    }

    Microsoft::WRL::ComPtr<FakeDirect3D9> d3d;
    ScreenTable screens;
    DeviceOptions options;
    RecordingClient client{nullptr};
    AdapterList adapters;
    // Declared last because it is constructed from the four members before it. Members are
    // destroyed in reverse order, so the loop also goes before the client, screens, adapter list
    // and options it was given.
    FrameLoop loop{client, screens, adapters, options};
};

// The client logs into the fake's log, so device and application calls interleave in one list.
struct SharedLogRig : LoopRig {
    // The base is constructed first, so d3d and its log exist when their address is handed to
    // sharedClient. The inherited client and loop stay idle; Build, SetUp and Device are redefined
    // here to use the shared pair. They are not virtual, so a call through a LoopRig reference
    // would reach the idle ones.
    explicit SharedLogRig(std::vector<FakeAdapter> fakeAdapters, int screenCount = -1)
        : LoopRig(std::move(fakeAdapters), screenCount), sharedClient(&d3d->log),
          sharedLoop(sharedClient, screens, adapters, options) {}
    void Build() { ASSERT_EQ(S_OK, adapters.Build(d3d.Get(), screens, options, sharedClient)); }
    void SetUp(UnitLayout layout) {
        sharedLoop.SetUpDrawUnits(layout, d3d.Get(), FakeWindow(0));
        d3d->log.clear();
    }
    gwtest::FakeDirect3DDevice9& Device(UINT unit) {
        IDirect3DDevice9* device = sharedLoop.Unit(unit).device.Get();
        for (auto& d : d3d->devices)
            if (d.Get() == device) return *d.Get();
        ADD_FAILURE() << "unit " << unit << " has no fake device";
        return *d3d->devices.front().Get();
    }
    RecordingClient sharedClient;
    FrameLoop sharedLoop;
};

TEST(FrameLoopSetUp, FullScreenUnitsPerScreen) {
    struct Case {
        const char* name;
        std::function<void(LoopRig&)> arrange;  // after the adapter list is built
        // Runs before the rig exists and so changes what the adapter list finds, whereas arrange
        // edits the finished list.
        std::function<void(std::vector<FakeAdapter>&)> arrangeFakes;
        std::vector<UINT> unitAdapters;
        HRESULT error;
        // Expected flag for each adapter after the set-up, which may set it itself: a row that
        // only disables the hardware of adapter 1 expects leaveBlack to become true there. An
        // adapter without usable modes gets no unit either, but its flag stays false.
        std::vector<bool> leaveBlack;
    };
    const std::vector<Case> cases = {
        {"every screen drawn", nullptr, nullptr, {0, 1}, S_OK, {false, false}},
        {"second screen left black", [](LoopRig& r) { r.adapters[1].leaveBlack = true; }, nullptr, {0}, S_OK,
         {false, true}},
        {"hardware disabled without software: black, no error",
         [](LoopRig& r) { r.adapters[1].disableHardware = true; }, nullptr, {0}, S_OK, {false, true}},
        {"hardware disabled with software: drawn in software",
         [](LoopRig& r) { r.adapters[1].disableHardware = true; },
         [](std::vector<FakeAdapter>& f) { f[1].hasSoftware = true; }, {0, 1}, S_OK, {false, false}},
        {"an adapter without usable modes stays black",
         nullptr, [](std::vector<FakeAdapter>& f) { f[1].modes = {Mode(320, 240)}; }, {0}, S_OK, {false, false}},
        {"units follow screen order, not adapter order",
         nullptr, [](std::vector<FakeAdapter>& f) { std::swap(f[0].monitor, f[1].monitor); }, {1, 0}, S_OK,
         {false, false}},
        {"a device that cannot be created fails the set-up",
         [](LoopRig& r) {
             // Adapter 0 still gets its device, which is why this row expects one unit together
             // with the error.
             r.d3d->createResult = [](const gwtest::FakeCreateRequest& q) {
                 return q.adapter == 1 ? D3DERR_NOTAVAILABLE : D3D_OK;
             };
         },
         nullptr, {0}, SAVER_E_CREATEDEVICE, {false, false}},
    };
    for (const Case& c : cases) {
        std::vector<FakeAdapter> fakes = {AdapterOn(0), AdapterOn(1)};
        if (c.arrangeFakes) c.arrangeFakes(fakes);
        LoopRig rig(fakes);
        rig.Build();
        if (c.arrange) c.arrange(rig);
        rig.loop.SetUpDrawUnits(UnitLayout::FullScreen, rig.d3d.Get(), FakeWindow(0));
        std::vector<UINT> unitAdapters;
        for (UINT i = 0; i < rig.loop.UnitCount(); ++i) {
            // Units are numbered by screen. With the two monitors swapped, screen 0 belongs to
            // adapter 1, so the collected list reads 1, 0.
            unitAdapters.push_back(rig.loop.Unit(i).adapter);
            EXPECT_TRUE(rig.loop.Unit(i).device) << c.name;
            EXPECT_FALSE(rig.loop.Unit(i).presentParams.Windowed) << c.name;
        }
        EXPECT_EQ(c.unitAdapters, unitAdapters) << c.name;
        EXPECT_EQ(c.error, rig.client.errorCode) << c.name;
        EXPECT_EQ(FAILED(c.error), rig.client.errorMode) << c.name;
        for (size_t a = 0; a < c.leaveBlack.size(); ++a) EXPECT_EQ(c.leaveBlack[a], rig.adapters[a].leaveBlack) << c.name;
        EXPECT_FALSE(rig.loop.Windowed()) << c.name;
        // Each drawn adapter renders into the window of its own screen.
        for (UINT i = 0; i < rig.loop.UnitCount(); ++i) {
            const DrawUnit& unit = rig.loop.Unit(i);
            EXPECT_EQ(FakeWindow(unit.screenIndex), unit.presentParams.hDeviceWindow) << c.name;
        }
        const std::vector<std::string>& log = rig.client.log();
        // Application resources are expected only when every device could be created. In the
        // failing row unit 0 has a device, yet the count must be 0; in the other rows there is one
        // create per unit.
        const size_t created = std::count(log.begin(), log.end(), "create");
        EXPECT_EQ(FAILED(c.error) ? 0u : rig.loop.UnitCount(), created) << c.name << ": " << Join(log);
    }
}

// Screen 2 is moved to negative coordinates and screen 1 is left black. The union of (0, 0, 1024,
// 768) and (-800, -600, 0, 0) is (-800, -600, 1024, 768); had the black screen counted, the right
// edge would be 2048.
TEST(FrameLoopSetUp, TotalRectangleIsTheUnionOfTheDrawnScreens) {
    LoopRig rig({AdapterOn(0), AdapterOn(1), AdapterOn(2)});
    rig.screens.screens[2].rect = RECT{-800, -600, 0, 0};
    rig.Build();
    rig.adapters[1].leaveBlack = true;
    rig.loop.SetUpDrawUnits(UnitLayout::FullScreen, rig.d3d.Get(), FakeWindow(0));
    ASSERT_EQ(2u, rig.loop.UnitCount());
    const RECT expected{-800, -600, 1024, 768};
    EXPECT_TRUE(EqualRect(&expected, &rig.loop.TotalRect()));
    // Black screens take no unit number, so unit 1 is screen 2 here.
    rig.loop.SelectUnit(1);
    const RECT third{-800, -600, 0, 0};
    EXPECT_TRUE(EqualRect(&third, &rig.loop.CurrentRect())) << "the current rectangle is the unit's screen";
}

// A missing adapter gives the same error code in both layouts, but a device that cannot be created
// has a code of its own in the preview.
TEST(FrameLoopSetUp, WindowedAndPreviewFailures) {
    struct Case {
        const char* name;
        UnitLayout layout;
        bool usableAdapter;
        bool creationFails;
        HRESULT error;
    };
    const Case cases[] = {
        {"test window drawn", UnitLayout::Windowed, true, false, S_OK},
        {"preview drawn", UnitLayout::Preview, true, false, S_OK},
        {"test window without an adapter", UnitLayout::Windowed, false, false, SAVER_E_CREATEDEVICE},
        {"preview without an adapter", UnitLayout::Preview, false, false, SAVER_E_CREATEDEVICE},
        {"test window whose device fails", UnitLayout::Windowed, true, true, SAVER_E_CREATEDEVICE},
        {"preview whose device fails", UnitLayout::Preview, true, true, SAVER_E_NOPREVIEW},
    };
    for (const Case& c : cases) {
        FakeAdapter adapter = AdapterOn(0);
        // Without modes the list still builds with S_OK; the lack of a usable adapter shows up as
        // an error only when the units are set up.
        if (!c.usableAdapter) adapter.modes.clear();
        LoopRig rig({adapter});
        rig.Build();
        if (c.creationFails)
            rig.d3d->createResult = [](const gwtest::FakeCreateRequest&) { return D3DERR_OUTOFVIDEOMEMORY; };
        rig.loop.SetUpDrawUnits(c.layout, rig.d3d.Get(), FakeWindow(0));
        EXPECT_EQ(c.error, rig.client.errorCode) << c.name;
        // Checked for the failing rows as well: the loop reports the requested layout even when it
        // ends up without a unit.
        EXPECT_TRUE(rig.loop.Windowed()) << c.name;
        EXPECT_EQ(SUCCEEDED(c.error) ? 1u : 0u, rig.loop.UnitCount()) << c.name;
        if (SUCCEEDED(c.error)) {
            EXPECT_TRUE(rig.loop.Unit(0).presentParams.Windowed) << c.name;
            EXPECT_EQ(FakeWindow(0), rig.loop.Unit(0).presentParams.hDeviceWindow) << c.name;
            EXPECT_TRUE(rig.loop.Unit(0).resourcesCreated && rig.loop.Unit(0).resourcesRestored) << c.name;
        }
    }
}

// A failed create skips the restore of that unit, and a failed restore leaves resourcesCreated
// true. In both cases the unit stays in the list and the next one gets its turn, so the log shows
// the same sequence twice.
TEST(FrameLoopSetUp, ResourceFailuresAreRecordedAndTheOtherUnitsContinue) {
    struct Case {
        const char* name;
        HRESULT create, restore;
        bool created, restored;
        const char* log;
    };
    const Case cases[] = {
        {"both succeed", S_OK, S_OK, true, true, "select 0, create, restore, select 1, create, restore"},
        {"create fails", E_FAIL, S_OK, false, false, "select 0, create, error, select 1, create, error"},
        {"restore fails", S_OK, E_OUTOFMEMORY, true, false,
         "select 0, create, restore, error, select 1, create, restore, error"},
    };
    for (const Case& c : cases) {
        LoopRig rig({AdapterOn(0), AdapterOn(1)});
        rig.Build();
        rig.client.createResult = c.create;
        rig.client.restoreResult = c.restore;
        // Called directly because the rig's SetUp would clear the very log that is compared below.
        rig.loop.SetUpDrawUnits(UnitLayout::FullScreen, rig.d3d.Get(), FakeWindow(0));
        ASSERT_EQ(2u, rig.loop.UnitCount()) << c.name;
        EXPECT_EQ(c.log, Join(rig.client.log())) << c.name;
        // The client's own result, such as E_OUTOFMEMORY, is not what gets recorded; either
        // failure ends up as the one code for device resources.
        EXPECT_EQ(c.created && c.restored ? S_OK : SAVER_E_DEVICERESOURCES, rig.client.errorCode) << c.name;
        for (UINT i = 0; i < 2; ++i) {
            EXPECT_EQ(c.created, rig.loop.Unit(i).resourcesCreated) << c.name;
            EXPECT_EQ(c.restored, rig.loop.Unit(i).resourcesRestored) << c.name;
        }
    }
}

// A frame advances the application once, then makes two passes over the units: one draws them all,
// the next presents them. The second pass selects each unit again, so the unit drawn last is not
// still current when unit 0 is presented.
TEST(FrameLoopFrame, AllUnitsAreDrawnBeforeAnyIsPresented) {
    SharedLogRig rig({AdapterOn(0), AdapterOn(1)});
    rig.Build();
    rig.SetUp(UnitLayout::FullScreen);
    ASSERT_EQ(2u, rig.sharedLoop.UnitCount());
    rig.sharedLoop.DrawAllUnits();
    EXPECT_EQ("advance, select 0, draw, select 1, draw, select 0, present 0, select 1, present 1", Join(rig.d3d->log));
}

// A unit whose monitor has nothing to show on is neither drawn nor presented; the others are,
// and once every unit is hidden the frame only advances.
TEST(FrameLoopFrame, HiddenUnitsAreNeitherDrawnNorPresented) {
    SharedLogRig rig({AdapterOn(0), AdapterOn(1)});
    rig.Build();
    rig.SetUp(UnitLayout::FullScreen);
    ASSERT_EQ(2u, rig.sharedLoop.UnitCount());
    EXPECT_TRUE(rig.sharedLoop.AnyUnitShown());
    // Hiding takes unit 0 out of both passes, its select entries included, while the unit itself
    // remains in the list and the advance still happens.
    rig.sharedLoop.SetUnitShown(0, false);
    rig.sharedLoop.DrawAllUnits();
    EXPECT_EQ("advance, select 1, draw, select 1, present 1", Join(rig.d3d->log));
    EXPECT_TRUE(rig.sharedLoop.AnyUnitShown());
    rig.sharedLoop.SetUnitShown(1, false);
    EXPECT_FALSE(rig.sharedLoop.AnyUnitShown());
    rig.d3d->log.clear();
    rig.sharedLoop.DrawAllUnits();
    EXPECT_EQ("advance", Join(rig.d3d->log));
    // Showing a unit again takes effect on the next frame without a new set-up. Unit 1 is still
    // hidden, so only unit 0 appears in the log.
    rig.sharedLoop.SetUnitShown(0, true);
    rig.d3d->log.clear();
    rig.sharedLoop.DrawAllUnits();
    EXPECT_EQ("advance, select 0, draw, select 0, present 0", Join(rig.d3d->log));
}

// A lost device ends the frame at the point where it is found: if it is unit 1, unit 0 has been
// drawn by then but is not presented. A device that can be reset goes through release, reset,
// restore and draw within the same frame. If the reset or restore fails, just the drawing of that
// unit is skipped; the present pass still covers both units.
TEST(FrameLoopFrame, LostAndNotResetDevices) {
    struct Case {
        const char* name;
        HRESULT level0, level1;
        HRESULT resetResult, restoreResult;
        const char* log;
        bool errorMode;
    };
    const HRESULT lost = D3DERR_DEVICELOST, notReset = D3DERR_DEVICENOTRESET;
    const std::vector<Case> cases = {
        {"second device lost: nothing is presented", D3D_OK, lost, D3D_OK, S_OK, "advance, select 0, draw, select 1",
         false},
        {"first device lost: nothing is drawn", lost, D3D_OK, D3D_OK, S_OK, "advance, select 0", false},
        {"not reset: released, reset, restored, drawn", D3D_OK, notReset, D3D_OK, S_OK,
         "advance, select 0, draw, select 1, release, reset 1, restore, draw, select 0, present 0, select 1, present 1",
         false},
        {"failed reset: error mode, that unit not drawn", D3D_OK, notReset, D3DERR_INVALIDCALL, S_OK,
         "advance, select 0, draw, select 1, release, reset 1, error, select 0, present 0, select 1, present 1", true},
        {"failed restore after reset: error mode, not drawn", notReset, D3D_OK, D3D_OK, E_FAIL,
         "advance, select 0, release, reset 0, restore, error, select 1, draw, select 0, present 0, select 1, present 1",
         true},
    };
    for (const Case& c : cases) {
        SharedLogRig rig({AdapterOn(0), AdapterOn(1)});
        rig.Build();
        rig.SetUp(UnitLayout::FullScreen);
        ASSERT_EQ(2u, rig.sharedLoop.UnitCount()) << c.name;
        // The levels are changed after SetUp, so the units come into being on working devices and
        // the trouble starts with the frame under test.
        rig.Device(0).cooperativeLevel = c.level0;
        rig.Device(1).cooperativeLevel = c.level1;
        // Both fakes get the same result, but it matters only for the one that reports
        // D3DERR_DEVICENOTRESET; the number after "reset" in the log tells which one that was.
        rig.Device(0).resetResult = rig.Device(1).resetResult = c.resetResult;
        rig.sharedClient.restoreResult = c.restoreResult;
        rig.sharedLoop.DrawAllUnits();
        EXPECT_EQ(c.log, Join(rig.d3d->log)) << c.name;
        EXPECT_EQ(c.errorMode, rig.sharedClient.errorMode) << c.name;
        if (c.errorMode) {
            // No earlier failure: the general text's code, not a success code.
            EXPECT_EQ(E_FAIL, rig.sharedClient.errorCode) << c.name;
            bool ownText = true;
            const UINT id = ErrorTextStringId(rig.sharedClient.errorCode, ownText);
            wchar_t text[400] = {};
            // A null module name means the running executable, so the string table has to be
            // linked into the test program for this to find the text.
            LoadStringW(GetModuleHandleW(nullptr), id, text, 400);
            EXPECT_STREQ(L"There was an unspecified problem with this screen saver.", text) << c.name;
        }
    }
}

// While unit 1 is lost, the healthy unit 0 is held back too, so two frames leave both present
// counts at 0. The third frame resets unit 1 and presents both once; the skipped frames are not
// made up for, and unit 0 is not reset.
TEST(FrameLoopFrame, LostDeviceIsPresentedAgainOnceItCanBeReset) {
    SharedLogRig rig({AdapterOn(0), AdapterOn(1)});
    rig.Build();
    rig.SetUp(UnitLayout::FullScreen);
    rig.Device(1).cooperativeLevel = D3DERR_DEVICELOST;
    rig.sharedLoop.DrawAllUnits();
    rig.sharedLoop.DrawAllUnits();
    EXPECT_EQ(0, rig.Device(0).presentCalls);
    EXPECT_EQ(0, rig.Device(1).presentCalls);
    rig.Device(1).cooperativeLevel = D3DERR_DEVICENOTRESET;
    rig.sharedLoop.DrawAllUnits();
    EXPECT_EQ(1, rig.Device(0).presentCalls);
    EXPECT_EQ(1, rig.Device(1).presentCalls);
    EXPECT_EQ(1, rig.Device(1).resetCalls);
    EXPECT_EQ(0, rig.Device(0).resetCalls);
    const D3DPRESENT_PARAMETERS& asked = rig.sharedLoop.Unit(1).presentParams;
    // Compares the whole structure byte by byte, so a change to any single parameter between the
    // unit and the reset call is noticed.
    EXPECT_EQ(0, memcmp(&asked, &rig.Device(1).lastResetParams, sizeof(asked))) << "reset with the unit's parameters";
    EXPECT_TRUE(rig.sharedLoop.Unit(1).resourcesRestored);
    EXPECT_FALSE(rig.sharedClient.errorMode);
}

// A failed reset switches error mode on in any case, but the general E_FAIL is for when no failure
// has been recorded yet. Here a more specific code is present and has to survive.
TEST(FrameLoopFrame, FailedResetKeepsAnEarlierErrorCode) {
    SharedLogRig rig({AdapterOn(0)});
    rig.Build();
    rig.SetUp(UnitLayout::FullScreen);
    rig.sharedClient.errorCode = SAVER_E_MEDIANOTFOUND;  // recorded earlier by the application
    rig.Device(0).cooperativeLevel = D3DERR_DEVICENOTRESET;
    rig.Device(0).resetResult = D3DERR_INVALIDCALL;
    rig.sharedLoop.DrawAllUnits();
    EXPECT_TRUE(rig.sharedClient.errorMode);
    EXPECT_EQ(SAVER_E_MEDIANOTFOUND, rig.sharedClient.errorCode);
}

// The desktop changes from 1024x768 to 1600x1200 after the set-up. The new width must arrive in
// the loop's own adapter entry, not just in the fake, and the frame that does the reset also
// draws.
TEST(FrameLoopFrame, WindowedResetRereadsTheDesktopMode) {
    LoopRig rig({AdapterOn(0)});
    rig.Build();
    rig.SetUp(UnitLayout::Windowed);
    ASSERT_EQ(1u, rig.loop.UnitCount());
    rig.d3d->adapters[0].desktop = Mode(1600, 1200, D3DFMT_X8R8G8B8);
    rig.Device(0).cooperativeLevel = D3DERR_DEVICENOTRESET;
    rig.loop.DrawAllUnits();
    EXPECT_EQ(1600u, rig.adapters[0].desktopMode.Width);
    EXPECT_EQ(1, rig.Device(0).resetCalls);
    EXPECT_EQ(1, rig.client.drawFrames);
}

// Three frames of two units give six readings in the order frame 0, frame 0, frame 1, frame 1 and
// so on. Readings within a pair must be identical, which is why floats are compared exactly;
// seen[0] and seen[4] belong to frames 0 and 2.
TEST(FrameLoopFrame, TimeIsTheSameForEveryUnitOfAFrame) {
    LoopRig rig({AdapterOn(0), AdapterOn(1)});
    rig.Build();
    rig.loop.Clock().Start();
    rig.SetUp(UnitLayout::FullScreen);
    std::vector<float> seen;
    rig.client.onDrawFrame = [&] { seen.push_back(rig.loop.AppTime()); };
    for (int frame = 0; frame < 3; ++frame) {
        rig.loop.DrawAllUnits();
        // Gives the clock time to move on, since the last check needs frame 2 to be strictly later
        // than frame 0.
        Sleep(2);
    }
    ASSERT_EQ(6u, seen.size());
    EXPECT_GE(seen[0], 0.0f);
    EXPECT_LT(seen[0], 60.0f) << "measured from the start of the loop";
    for (size_t i = 0; i < seen.size(); i += 2) EXPECT_EQ(seen[i], seen[i + 1]) << "frame " << i / 2;
    EXPECT_LT(seen[0], seen[4]) << "time moves on between frames";
}

TEST(FrameLoopTearDown, ReleasesResourcesDevicesAndTheDirect3DObject) {
    SharedLogRig rig({AdapterOn(0), AdapterOn(1)});
    rig.Build();
    // Taken after Build, so references the adapter list may hold are part of the baseline and the
    // comparison at the end concerns the units alone.
    const ULONG referencesBefore = rig.d3d->RefCount();
    rig.SetUp(UnitLayout::FullScreen);
    EXPECT_GT(rig.d3d->RefCount(), referencesBefore) << "the loop holds the Direct3D object while units exist";
    // Unit 1 lost its restored resources in a reset that never completed.
    rig.Device(1).cooperativeLevel = D3DERR_DEVICENOTRESET;
    rig.Device(1).resetResult = D3DERR_INVALIDCALL;
    rig.sharedLoop.DrawAllUnits();
    rig.d3d->log.clear();
    rig.sharedLoop.TearDownUnits();
    // Unit 1 gave up its resources before the failed reset and did not get them back, so its
    // tear-down goes straight to destroy; a release there would be the second one in a row. Unit 0
    // is intact and needs its release while the device still exists.
    EXPECT_EQ("select 0, release, destroy, select 1, destroy", Join(rig.d3d->log));
    EXPECT_EQ(0u, rig.sharedLoop.UnitCount());
    EXPECT_EQ(nullptr, rig.sharedLoop.CurrentDevice());
    for (auto& device : rig.d3d->devices) EXPECT_EQ(1u, device->RefCount()) << "only the fake's own reference is left";
    EXPECT_EQ(referencesBefore, rig.d3d->RefCount());
}

TEST(AppClockSource, BothSourcesCountSecondsFromStart) {
    for (AppClock::Source source : {AppClock::Source::PerformanceCounter, AppClock::Source::MultimediaTimer}) {
        AppClock clock(source);
        EXPECT_EQ(source, clock.source());
        EXPECT_EQ(0.0f, clock.Seconds()) << "not started";
        clock.Start();
        const float first = clock.Seconds();
        // The check below is strict, so the sleep has to be long enough for both readings to fall
        // on different ticks of the coarser timer as well.
        Sleep(20);
        const float second = clock.Seconds();
        EXPECT_GE(first, 0.0f);
        EXPECT_LT(first, 1.0f);
        EXPECT_GT(second, first);
    }
}

// Held, the clock stands still; released, it goes on from where it stood, the time held not
// counted. Holding twice or releasing a running clock changes nothing.
TEST(AppClockSource, HeldTimeDoesNotCount) {
    for (AppClock::Source source : {AppClock::Source::PerformanceCounter, AppClock::Source::MultimediaTimer}) {
        AppClock clock(source);
        // Releasing a clock that was neither held nor started must leave it usable, so the normal
        // sequence follows directly.
        clock.Release();
        clock.Start();
        Sleep(30);
        clock.Hold();
        // The second hold must not move the point at which the clock stopped.
        clock.Hold();
        EXPECT_TRUE(clock.Held());
        const float held = clock.Seconds();
        Sleep(300);
        EXPECT_EQ(held, clock.Seconds()) << "a held clock stands still";
        clock.Release();
        clock.Release();
        EXPECT_FALSE(clock.Held());
        const float released = clock.Seconds();
        EXPECT_GE(released, held);
        // The limit of 0.1 s lies well under the 0.3 s pause, so a counted pause fails the test
        // while ordinary scheduling delays have some room. The check before it covers the opposite
        // error: if the second Release took the pause off again, the clock would fall behind the
        // held value.
        EXPECT_LT(released - held, 0.1f) << "the 300 ms held were counted";
        Sleep(30);
        EXPECT_GT(clock.Seconds(), released) << "it runs again";
    }
}

}  // namespace
