/*
 * Checks how AdapterList turns what Direct3D reports into records of adapters, device kinds and
 * modes. Tests of the build describe fake adapters, put them into the fake Direct3D object before
 * calling Build, and then read the resulting records; the recording client stands for the
 * application, which may refuse a device. Build also writes into the screen table it is given,
 * linking screens and adapters in both directions. The depth format search and the choice of the
 * best adapter are called directly, without a build. The last test runs the same build on the
 * system's real Direct3D.
 */
#include <gtest/gtest.h>

#include "host/AdapterList.h"
#include "platform/ComOwnership.h"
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

// The offset keeps monitor 0 from becoming a null handle, since null means "no monitor" in the
// matching test.
HMONITOR FakeMonitor(int n) { return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x7100 + n)); }

// An adapter whose four modes all pass the size limit, so a test changes just the property it is
// about. The monitor number also goes into the device identifier, which lets a test tell which
// adapter a record came from.
FakeAdapter StandardAdapter(int monitor) {
    FakeAdapter adapter;
    adapter.monitor = FakeMonitor(monitor);
    adapter.identifier.DeviceIdentifier = gwtest::FakeGuid(static_cast<unsigned>(monitor));
    adapter.modes = {Mode(640, 480), Mode(800, 600), Mode(1024, 768), Mode(1280, 1024)};
    return adapter;
}

// Screens on monitors 0 to count - 1, matching StandardAdapter's numbering. The -1 marks a screen
// that has no adapter yet; Build replaces it when it finds one.
ScreenTable Screens(int count) {
    ScreenTable table;
    for (int i = 0; i < count; ++i) table.screens.push_back({FakeMonitor(i), nullptr, -1, {}});
    return table;
}

// Puts the sizes into one string in list order, each followed by a space, so that a single
// comparison covers order, duplicates and missing modes. The expected strings need that trailing
// space too.
std::string Sizes(const DeviceKindRecord& kind) {
    std::string text;
    for (const ModeRecord& m : kind.modes) text += std::to_string(m.width) + "x" + std::to_string(m.height) + " ";
    return text;
}

TEST(AdapterList, ModeListsOfTheAdapters) {
    struct Case {
        const char* name;
        std::vector<D3DDISPLAYMODE> modes;
        std::string expectedSizes;  // empty: the adapter gets no device kind
    };
    // 600 x 400 fails by its width alone, as a height of 400 is allowed. In the last case 1024x600
    // comes before 1024x768 because the height decides between equal widths.
    const std::vector<Case> cases = {
        {"only modes below 640 x 400: no modes, no device kinds", {Mode(320, 240), Mode(512, 384), Mode(600, 400)}, ""},
        {"refresh-rate duplicates become one mode",
         {Mode(800, 600, D3DFMT_X8R8G8B8, 60), Mode(800, 600, D3DFMT_X8R8G8B8, 75), Mode(640, 480)},
         "640x480 800x600 "},
        {"modes of other formats are not enumerated",
         {Mode(800, 600, D3DFMT_R5G6B5), Mode(1024, 768)},
         "1024x768 "},
        {"sorted by width then height", {Mode(1024, 768), Mode(800, 600), Mode(1024, 600)}, "800x600 1024x600 1024x768 "},
    };
    for (const Case& c : cases) {
        auto d3d = FakeDirect3D9::Make();
        FakeAdapter adapter = StandardAdapter(0);
        adapter.modes = c.modes;
        d3d->adapters = {adapter};
        ScreenTable screens = Screens(1);
        RecordingClient client;
        AdapterList list;
        ASSERT_EQ(S_OK, list.Build(d3d.Get(), screens, DeviceOptions{}, client)) << c.name;
        // An adapter without a single usable mode still keeps its place in the list; it only ends
        // up without device kinds.
        ASSERT_EQ(1u, list.Count());
        if (c.expectedSizes.empty()) {
            EXPECT_TRUE(list[0].deviceKinds.empty()) << c.name;
            EXPECT_FALSE(list[0].hardwareUsable) << c.name;
            EXPECT_TRUE(list[0].hasHardware) << c.name << ": the device type itself works";
            EXPECT_FALSE(list.HasCompatibleDevice()) << c.name;
        } else {
            // Fatal, because the next line indexes the first device kind.
            ASSERT_EQ(1u, list[0].deviceKinds.size()) << c.name;
            EXPECT_EQ(c.expectedSizes, Sizes(list[0].deviceKinds[0])) << c.name;
            EXPECT_TRUE(list.HasCompatibleDevice()) << c.name;
        }
    }
}

TEST(AdapterList, DeviceKindsAreHardwareThenSoftware) {
    struct Case {
        const char* name;
        bool hal, software;
        std::vector<std::wstring> kinds;
        bool hardwareUsable, softwareUsable;
    };
    // The kinds are packed without gaps: when hardware is absent, software sits at index 0. Code
    // that reads deviceKinds[0] must therefore look at the type and not assume hardware.
    const Case cases[] = {
        {"both", true, true, {L"HAL", L"SW"}, true, true},
        {"hardware only", true, false, {L"HAL"}, true, false},
        {"software only takes the first position", false, true, {L"SW"}, false, true},
        {"neither", false, false, {}, false, false},
    };
    for (const Case& c : cases) {
        auto d3d = FakeDirect3D9::Make();
        FakeAdapter adapter = StandardAdapter(0);
        adapter.hasHal = c.hal;
        adapter.hasSoftware = c.software;
        d3d->adapters = {adapter};
        ScreenTable screens = Screens(1);
        RecordingClient client;
        AdapterList list;
        ASSERT_EQ(S_OK, list.Build(d3d.Get(), screens, DeviceOptions{}, client));
        std::vector<std::wstring> names;
        for (const DeviceKindRecord& kind : list[0].deviceKinds) {
            names.push_back(kind.name);
            EXPECT_EQ(kind.name == std::wstring(L"HAL") ? D3DDEVTYPE_HAL : D3DDEVTYPE_SW, kind.deviceType) << c.name;
            EXPECT_EQ(kind.deviceType, kind.caps.DeviceType) << c.name << ": caps of the kind's own type";
            // All four modes of StandardAdapter reach each kind, since the modes belong to the
            // adapter and not to a device type.
            EXPECT_EQ(4u, kind.modes.size()) << c.name;
        }
        EXPECT_EQ(c.kinds, names) << c.name;
        // Present and usable agree in this table because the modes are good and the client raises
        // no objection; ModeListsOfTheAdapters shows them apart.
        EXPECT_EQ(c.hal, list[0].hasHardware) << c.name;
        EXPECT_EQ(c.software, list[0].hasSoftware) << c.name;
        EXPECT_EQ(c.hardwareUsable, list[0].hardwareUsable) << c.name;
        EXPECT_EQ(c.softwareUsable, list[0].softwareUsable) << c.name;
    }
}

TEST(AdapterList, BehaviourIsTheFirstFlagTheApplicationAccepts) {
    // The pure flags contain the hardware bit, so flag sets have to be compared as whole values
    // and not by testing bits.
    const DWORD pure = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    const DWORD hardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    const DWORD mixed = D3DCREATE_MIXED_VERTEXPROCESSING;
    const DWORD software = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    struct Case {
        const char* name;
        DWORD devCaps;
        std::vector<DWORD> accepted;
        // The flags offered to the application, in order, up to and including the accepted one.
        // Flags the device caps rule out must not appear.
        std::vector<DWORD> expectedAsked;
        DWORD expected;  // 0: no mode
    };
    const DWORD tnl = D3DDEVCAPS_HWTRANSFORMANDLIGHT, pureCap = D3DDEVCAPS_PUREDEVICE;
    // For example, with transform and lighting but no pure cap, and only mixed accepted, the build
    // offers hardware, is refused, offers mixed and stops there, so software is never asked.
    const std::vector<Case> cases = {
        {"pure device first", tnl | pureCap, {pure, hardware, mixed, software}, {pure}, pure},
        {"pure refused: hardware", tnl | pureCap, {hardware, software}, {pure, hardware}, hardware},
        {"no pure cap: pure never asked", tnl, {pure, hardware}, {hardware}, hardware},
        {"mixed when hardware is refused", tnl, {mixed}, {hardware, mixed}, mixed},
        {"software when all hardware kinds are refused", tnl | pureCap, {software}, {pure, hardware, mixed, software}, software},
        {"no transform and lighting: software only", 0, {pure, hardware, mixed, software}, {software}, software},
        {"everything refused: no mode", tnl, {}, {hardware, mixed, software}, 0},
    };
    for (const Case& c : cases) {
        auto d3d = FakeDirect3D9::Make();
        FakeAdapter adapter = StandardAdapter(0);
        adapter.halCaps.DevCaps = c.devCaps;
        d3d->adapters = {adapter};
        ScreenTable screens = Screens(1);
        RecordingClient client;
        client.acceptDevice = [&](const D3DCAPS9&, DWORD flags, D3DFORMAT) {
            // A failure code is the application's refusal; it makes the build try the next flags
            // and does not make Build itself fail.
            return std::find(c.accepted.begin(), c.accepted.end(), flags) != c.accepted.end() ? S_OK : E_FAIL;
        };
        AdapterList list;
        ASSERT_EQ(S_OK, list.Build(d3d.Get(), screens, DeviceOptions{}, client));
        std::vector<DWORD> asked;
        for (const auto& call : client.acceptCalls) {
            EXPECT_EQ(D3DFMT_X8R8G8B8, call.format) << c.name;
            asked.push_back(call.behavior);
        }
        // One round of questions serves the whole format: the adapter has four modes, yet an
        // accepted first offer leaves a single call. The answer is then given to all the modes,
        // which the loop below checks.
        EXPECT_EQ(c.expectedAsked, asked) << c.name;
        if (c.expected == 0) {
            EXPECT_TRUE(list[0].deviceKinds.empty()) << c.name;
            // A refusal by the application leaves the hardware marked as present but not usable.
            EXPECT_TRUE(list[0].hasHardware) << c.name;
            EXPECT_FALSE(list[0].hardwareUsable) << c.name;
        } else {
            ASSERT_EQ(1u, list[0].deviceKinds.size()) << c.name;
            for (const ModeRecord& m : list[0].deviceKinds[0].modes) EXPECT_EQ(c.expected, m.behaviorFlags) << c.name;
        }
    }
}

TEST(AdapterList, DepthFormatSearchOrder) {
    struct Case {
        const char* name;
        // What the adapter supports, in no particular order: the first case lists D32 first and
        // still expects D16. The search order belongs to FindDepthFormat.
        std::vector<D3DFORMAT> supported;
        // Both are minimums, not exact sizes: asking for 16 depth bits may give a 24-bit format,
        // and asking for no stencil may give one that has it.
        UINT depthBits, stencilBits;
        D3DFORMAT expected;  // D3DFMT_UNKNOWN: none
    };
    // D15S1 falls one bit short of 16 depth bits but is preferred to D24S8 when 15 are enough.
    // With 8 stencil bits wanted, D24X4S4 is passed over because it has only 4.
    const std::vector<Case> cases = {
        {"D16 first", {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D16}, 16, 0, D3DFMT_D16},
        {"then D24X8", {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X8}, 16, 0, D3DFMT_D24X8},
        {"D15S1 has too few depth bits for 16", {D3DFMT_D15S1, D3DFMT_D24S8}, 16, 0, D3DFMT_D24S8},
        {"D15S1 serves 15 bits", {D3DFMT_D15S1, D3DFMT_D24S8}, 15, 0, D3DFMT_D15S1},
        {"stencil wanted: formats without stencil are skipped", {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24X4S4}, 16, 4, D3DFMT_D24X4S4},
        {"8 stencil bits: only D24S8", {D3DFMT_D24X4S4, D3DFMT_D24S8}, 16, 8, D3DFMT_D24S8},
        {"32 depth bits: only D32", {D3DFMT_D24S8, D3DFMT_D32}, 32, 0, D3DFMT_D32},
        {"nothing fits", {D3DFMT_D16}, 24, 0, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        auto d3d = FakeDirect3D9::Make();
        FakeAdapter adapter = StandardAdapter(0);
        adapter.depthFormats = c.supported;
        d3d->adapters = {adapter};
        std::optional<D3DFORMAT> found =
            FindDepthFormat(d3d.Get(), 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.depthBits, c.stencilBits);
        // An empty result becomes D3DFMT_UNKNOWN, so the table can express "none" in the same
        // column.
        EXPECT_EQ(c.expected, found.value_or(D3DFMT_UNKNOWN)) << c.name;
    }
}

TEST(AdapterList, DepthBufferNeedsADepthFormat) {
    for (bool haveDepth : {true, false}) {
        auto d3d = FakeDirect3D9::Make();
        FakeAdapter adapter = StandardAdapter(0);
        // Without any depth format no mode can meet the option, so the whole device kind
        // disappears instead of staying without a depth buffer.
        if (!haveDepth) adapter.depthFormats.clear();
        d3d->adapters = {adapter};
        ScreenTable screens = Screens(1);
        RecordingClient client;
        DeviceOptions options;
        options.useDepthBuffer = true;
        AdapterList list;
        ASSERT_EQ(S_OK, list.Build(d3d.Get(), screens, options, client));
        if (haveDepth) {
            ASSERT_EQ(1u, list[0].deviceKinds.size());
            EXPECT_EQ(D3DFMT_D24X8, list[0].deviceKinds[0].modes[0].depthFormat);
        } else {
            EXPECT_TRUE(list[0].deviceKinds.empty());
        }
    }
}

// The full-screen modes are X8R8G8B8 in both rounds, so the device kind survives a 16-bit desktop
// and loses only its windowed use.
TEST(AdapterList, WindowedUseFollowsTheDesktopFormat) {
    for (D3DFORMAT desktop : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        auto d3d = FakeDirect3D9::Make();
        FakeAdapter adapter = StandardAdapter(0);
        adapter.desktop.Format = desktop;
        d3d->adapters = {adapter};
        ScreenTable screens = Screens(1);
        RecordingClient client;
        AdapterList list;
        ASSERT_EQ(S_OK, list.Build(d3d.Get(), screens, DeviceOptions{}, client));
        ASSERT_EQ(1u, list[0].deviceKinds.size());
        EXPECT_EQ(desktop == D3DFMT_X8R8G8B8, list[0].deviceKinds[0].canDoWindowed) << desktop;
        EXPECT_EQ(desktop, list[0].desktopMode.Format);
    }
}

TEST(AdapterList, AdaptersAreMatchedToScreensByMonitor) {
    auto d3d = FakeDirect3D9::Make();
    // The adapters are deliberately out of screen order: adapter 0 is on monitor 2 and adapter 1
    // on monitor 0. Matching by position would give the wrong indices.
    FakeAdapter first = StandardAdapter(2);
    FakeAdapter second = StandardAdapter(0);
    FakeAdapter detached = StandardAdapter(0);
    detached.monitor = nullptr;
    d3d->adapters = {first, second, detached};
    ScreenTable screens = Screens(3);
    screens.screens[1].monitor = nullptr;  // a display device that is not on the desktop
    RecordingClient client;
    AdapterList list;
    ASSERT_EQ(S_OK, list.Build(d3d.Get(), screens, DeviceOptions{}, client));
    ASSERT_EQ(3u, list.Count());
    EXPECT_EQ(2, list[0].screenIndex);
    EXPECT_EQ(0, list[1].screenIndex);
    EXPECT_EQ(-1, list[2].screenIndex) << "no monitor is not a match for a screen without one";
    // The same links seen from the screens: screen 0 leads to adapter 1 and screen 2 to adapter 0,
    // while screen 1 keeps its -1.
    EXPECT_EQ(1, screens.screens[0].adapterIndex);
    EXPECT_EQ(-1, screens.screens[1].adapterIndex);
    EXPECT_EQ(0, screens.screens[2].adapterIndex);
    // Records keep the order of the Direct3D adapters, so index 0 is still the one made with
    // number 2.
    EXPECT_TRUE(IsEqualGUID(gwtest::FakeGuid(2), list[0].identifier.DeviceIdentifier));
}

TEST(AdapterList, HoldsAtMostNineAdapters) {
    auto d3d = FakeDirect3D9::Make();
    for (int i = 0; i < 12; ++i) d3d->adapters.push_back(StandardAdapter(i));
    ScreenTable screens = Screens(9);
    RecordingClient client;
    AdapterList list;
    // Adapters beyond the limit are left out without an error: 12 go in, the build succeeds and
    // kMaxAdapters remain.
    ASSERT_EQ(S_OK, list.Build(d3d.Get(), screens, DeviceOptions{}, client));
    EXPECT_EQ(kMaxAdapters, list.Count());
}

TEST(AdapterList, BestAdapterForTheWindowedUnit) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, bool>> adapters;  // hardware usable, software usable, per screen
        int expected;
    };
    // The two rules run in opposite directions. In the first case adapters 1 and 2 both have
    // hardware and the earlier wins; in the second, 0 and 2 have software only and the later wins.
    // The result is -1 when nothing is usable.
    const std::vector<Case> cases = {
        {"first hardware adapter wins", {{false, true}, {true, false}, {true, true}}, 1},
        {"without hardware the last software adapter", {{false, true}, {false, false}, {false, true}}, 2},
        {"nothing usable", {{false, false}, {false, false}}, -1},
        {"no screens", {}, -1},
    };
    for (const Case& c : cases) {
        AdapterList list;
        ScreenTable screens;
        for (size_t i = 0; i < c.adapters.size(); ++i) {
            // The records are filled in by hand, as the choice depends on the two usable flags and
            // the screen links, not on a full build.
            AdapterRecord& record = list.Records().emplace_back();
            record.hardwareUsable = c.adapters[i].first;
            record.softwareUsable = c.adapters[i].second;
            // Screen i is linked to adapter i, because the choice is made by way of the screen
            // table; with no screens it finds nothing.
            screens.screens.push_back({FakeMonitor(static_cast<int>(i)), nullptr, static_cast<int>(i), {}});
        }
        EXPECT_EQ(c.expected, list.ChooseBestAdapter(screens)) << c.name;
    }
}

TEST(AdapterList, TheRealAdapterUnderWine) {
    Microsoft::WRL::ComPtr<IDirect3D9> d3d;
    // Direct3DCreate9 returns a pointer that already carries a reference, or null on failure,
    // hence the check that follows.
    d3d = AdoptComReference(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d);
    ScreenTable screens;
    // The flag makes the system return the primary monitor even if the point were on none, so the
    // table has a real handle to match. Adapter 0 is expected to be on it.
    screens.screens.push_back({MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), nullptr, -1, {}});
    RecordingClient client;
    DeviceOptions options;
    options.useDepthBuffer = true;
    AdapterList list;
    ASSERT_EQ(S_OK, list.Build(d3d.Get(), screens, options, client));
    // A lower bound only, since the number of adapters depends on the machine.
    ASSERT_GE(list.Count(), 1u);
    EXPECT_EQ(0, screens.screens[0].adapterIndex);
    const AdapterRecord& adapter = list[0];
    EXPECT_EQ(0, adapter.screenIndex);
    EXPECT_TRUE(adapter.hardwareUsable);
    ASSERT_FALSE(adapter.deviceKinds.empty());
    const DeviceKindRecord& kind = adapter.deviceKinds[0];
    EXPECT_EQ(D3DDEVTYPE_HAL, kind.deviceType);
    EXPECT_TRUE(kind.canDoWindowed);
    ASSERT_FALSE(kind.modes.empty());
    for (size_t i = 0; i < kind.modes.size(); ++i) {
        const ModeRecord& m = kind.modes[i];
        EXPECT_GE(m.width, 640u);
        EXPECT_GE(m.height, 400u);
        // Holds for each mode because the options ask for a depth buffer; a mode without a depth
        // format would not be listed.
        EXPECT_NE(D3DFMT_UNKNOWN, m.depthFormat);
        if (i > 0) {
            const ModeRecord& p = kind.modes[i - 1];
            // The comparison is strict, so two neighbours of equal size fail it as well as two in
            // the wrong order.
            EXPECT_TRUE(p.width < m.width || (p.width == m.width && p.height < m.height)) << "sorted and distinct";
        }
    }
}

}  // namespace
