// The scene that holds every class, played for a long time, through device resets and through
// clock jumps, on a real device (Mesa's software device under Wine) and on the fake one.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/MonitorScene.h"
#include "platform/CurrentDevice.h"
#include "scene/SlideShowDocument.h"
#include "tests/app/AllClassesScene.h"
#include "tests/app/ScenePlayer.h"
#include "tests/support/FakeDirect3DDevice.h"
#include "tests/support/TestDevice.h"

namespace {

bool FullRun() {
    const char* full = std::getenv("GW_RELIABILITY_FULL");
    return full && *full && std::strcmp(full, "0") != 0;
}

using gwtest::DeviceReferences;
using gwtest::ScenePlayer;

// The mean colour of the back buffer, per channel.
struct MeanColour {
    double r = 0, g = 0, b = 0;
};

MeanColour Mean(const gwtest::TestDevice& device) {
    const auto pixels = device.ReadBackBuffer();
    MeanColour mean;
    for (uint32_t p : pixels) {
        mean.r += gwtest::Red(p);
        mean.g += gwtest::Green(p);
        mean.b += gwtest::Blue(p);
    }
    const double n = static_cast<double>(pixels.size());
    return {mean.r / n, mean.g / n, mean.b / n};
}

struct ProcessFigures {
    size_t privateBytes = 0;
    DWORD handles = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
};

// Handles by asking about each possible value: Wine's process handle count is always 0.
DWORD ProbeHandles() {
    DWORD count = 0;
    for (uintptr_t value = 4; value < (1u << 16); value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

// Wine reports the private commit as the page-file usage and leaves the private usage at 0.
ProcessFigures Figures() {
    ProcessFigures figures;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        figures.privateBytes = std::max<size_t>(memory.PrivateUsage, memory.PagefileUsage);
    GetProcessHandleCount(GetCurrentProcess(), &figures.handles);
    if (figures.handles == 0) figures.handles = ProbeHandles();
    figures.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    figures.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    return figures;
}

}  // namespace

// Plays on from time t in steps until every slide has been seen through the middle half of its
// display (measured from when it became current), and returns, slide by slide, the back buffer's
// mean colour averaged over the frames of that half: a slide holding every class flashes and
// sparkles at random moments, which one frame would catch or miss by chance. A slide already
// past the start of that half when the pass begins is taken at its next showing. t is left
// after the last of them.
std::vector<MeanColour> EverySlideMidway(ScenePlayer& player, gwtest::TestDevice& device, float& t, const wchar_t* stem) {
    const auto& slides = player.Scene().SlideShow()->Slides();
    std::vector<MeanColour> means(slides.size());
    std::vector<bool> seen(slides.size(), false);
    size_t current = slides.size();
    float start = 0;
    bool sampling = false;
    MeanColour sum;
    int samples = 0;
    const float step = 0.5f;
    for (int frame = 0; frame < 800 && std::find(seen.begin(), seen.end(), false) != seen.end(); ++frame, t += step) {
        player.Frame(t);
        const size_t slide = player.SlideIndex();
        const float fadeIn = static_cast<float>(slides[slide]->FadeInSeconds());
        const float display = static_cast<float>(slides[slide]->DisplaySeconds());
        const float from = fadeIn + display / 4.0f, to = fadeIn + display * 3.0f / 4.0f;
        if (slide != current) {
            current = slide;
            start = player.Scene().SlideShow()->SlideStartTime();
            sampling = !seen[slide] && t - start <= from;
            sum = MeanColour{};
            samples = 0;
        }
        const float into = t - start;
        if (sampling && into >= from && into <= to) {
            const MeanColour mean = Mean(device);
            sum.r += mean.r;
            sum.g += mean.g;
            sum.b += mean.b;
            if (samples++ == 0)
                device.SaveBackBuffer(gwtest::ArtefactPath(std::wstring(stem) + std::to_wstring(slide + 1) + L".png"));
        }
        if (sampling && into + step > to && samples > 0) {
            means[slide] = {sum.r / samples, sum.g / samples, sum.b / samples};
            seen[slide] = true;
            sampling = false;
        }
    }
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << "slide " << i + 1 << " never showed";
    return means;
}

// The host's order around a lost device, many times over on a real device: the scene's device
// objects go, the device is reset (which fails while any default-pool object is left), they come
// back, and every slide draws as before with as many device objects as before. 100 resets in the
// full run, 20 in every run.
TEST(SceneDeviceLoss, RealResetsKeepEveryObjectDrawing) {
    gwtest::TestDevice real(320, 240);
    ASSERT_TRUE(real.ok());
    ScenePlayer player(real.device());
    ASSERT_TRUE(player.Load(gwtest::AllClassesDocument()));
    // A first pass through the show makes every device object that the show makes.
    float t = 0;
    const std::vector<MeanColour> before = EverySlideMidway(player, real, t, L"reset_before_");
    const ULONG startObjects = DeviceReferences(real.device());

    const int cycles = FullRun() ? 100 : 20;
    D3DPRESENT_PARAMETERS params = real.params();
    for (int n = 0; n < cycles; ++n) {
        player.Scene().ReleaseDeviceResources();
        ASSERT_EQ(real.device()->Reset(&params), D3D_OK) << "a default-pool object outlived the release, cycle " << n;
        player.Scene().RestoreDeviceResources();
        // Half of the cycles draw a frame in between, in whichever slide the clock is in.
        if (n % 2 == 0) player.Frame(t += 0.5f);
    }
    const std::vector<MeanColour> after = EverySlideMidway(player, real, t, L"reset_after_");
    for (size_t slide = 0; slide < before.size(); ++slide) {
        EXPECT_NEAR(after[slide].r, before[slide].r, 20) << "slide " << slide + 1;
        EXPECT_NEAR(after[slide].g, before[slide].g, 20) << "slide " << slide + 1;
        EXPECT_NEAR(after[slide].b, before[slide].b, 20) << "slide " << slide + 1;
    }
    EXPECT_EQ(DeviceReferences(real.device()), startObjects) << "device objects after " << cycles << " resets";
}

// The same order on the fake device a thousand times: it makes nothing, so the scene keeps going
// without any device object, and every reset is asked for with the unit's own parameters. The
// references are counted after a first pass through the show, as each slide makes its objects
// (effects among them, which hold the device) when it is first shown.
TEST(SceneDeviceLoss, AThousandFakeResets) {
    auto* fake = new gwtest::FakeDirect3DDevice9(0, nullptr, D3DDEVICE_CREATION_PARAMETERS{});
    {
        ScenePlayer player(fake);
        ASSERT_TRUE(player.Load(gwtest::AllClassesDocument()));
        const DS_SlideShow_Light* show = player.Scene().SlideShow();
        std::set<size_t> firstPass;
        float t = 0.0f;
        for (int n = 0; n < 1000 && firstPass.size() < show->Slides().size(); ++n, t += 0.1f) {
            player.Frame(t);
            firstPass.insert(player.SlideIndex());
        }
        ASSERT_EQ(firstPass.size(), show->Slides().size());
        const ULONG startReferences = fake->RefCount();
        std::set<size_t> slidesSeen;
        D3DPRESENT_PARAMETERS params{};
        for (int n = 0; n < 1000; ++n) {
            fake->cooperativeLevel = D3DERR_DEVICENOTRESET;
            player.Scene().ReleaseDeviceResources();
            ASSERT_EQ(fake->Reset(&params), D3D_OK);
            player.Scene().RestoreDeviceResources();
            player.Frame(t + static_cast<float>(n) * 0.1f);
            slidesSeen.insert(player.SlideIndex());
        }
        EXPECT_EQ(fake->resetCalls, 1000);
        EXPECT_EQ(player.Scene().SlideShow(), show) << "the document is never reloaded";
        EXPECT_EQ(slidesSeen.size(), player.Scene().SlideShow()->Slides().size());
        EXPECT_EQ(fake->RefCount(), startReferences);
    }
    fake->Release();
}

// Many loops of the show at a clock running far faster than the wall clock: after a warm-up the
// process's private memory and handles grow by less than 1 % (memory by 3 % in the short run on
// the real device, whose warm-up is short), and its GDI and USER objects not
// at all (Wine counts none of them), and the device holds as many objects as before. The full
// run plays 100 000 frames on the fake device and 20 000 on the real one; every run 4 000 and 200.
TEST(SceneLongRun, MemoryAndHandlesStayFlat) {
    struct Run {
        const char* name;
        bool real;
        int frames;
    };
    const char* only = std::getenv("GW_RELIABILITY_REAL_FRAMES");
    const std::vector<Run> runs = only ? std::vector<Run>{{"real device", true, std::atoi(only)}}
                                  : FullRun() ? std::vector<Run>{{"fake device", false, 100000}, {"real device", true, 20000}}
                                            : std::vector<Run>{{"fake device", false, 4000}, {"real device", true, 200}};
    const float step = 0.25f;  // eight frames' worth of time per frame
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        std::unique_ptr<gwtest::TestDevice> real;
        gwtest::FakeDirect3DDevice9* fake = nullptr;
        IDirect3DDevice9* device = nullptr;
        if (run.real) {
            real = std::make_unique<gwtest::TestDevice>(320, 240);
            ASSERT_TRUE(real->ok());
            device = real->device();
        } else {
            fake = new gwtest::FakeDirect3DDevice9(0, nullptr, D3DDEVICE_CREATION_PARAMETERS{});
            device = fake;
        }
        {
            ScenePlayer player(device);
            ASSERT_TRUE(player.Load(gwtest::AllClassesDocument()));
            const float show = gwtest::AllClassesShowSeconds();
            // Warm-up: through the show, to where the first slide starts again: three times on the
            // real device, where Mesa's software renderer still makes its shader variants and
            // Wine's heap settles during the second loop. Over the full run's 20 000 frames the
            // heap of Wine's Direct3D and Mesa still rises by a few megabytes for about 20 loops
            // and then only moves up and down around a level (measured: 329 MB after the third
            // loop, 336 MB by the 21st, between 333 and 336.5 MB over the 70 loops after; the
            // device's objects and the handles stayed the same throughout), so the full run warms
            // up for 24 loops before it takes its starting figures.
            float t = 0;
            const int warmUpLoops = run.real ? (FullRun() ? 24 : 3) : 2;
            for (int n = 0; n <= warmUpLoops; ++n) ASSERT_TRUE(player.PlayToFirstSlideStart(t, step));
            const ProcessFigures start = Figures();
            const ULONG startObjects = DeviceReferences(device);
            const int loop = static_cast<int>(show / step);
            for (int frame = 0; frame < run.frames; ++frame, t += step) {
                player.Frame(t);
                if (frame % loop == loop - 1 && FullRun()) {
                    const ProcessFigures now = Figures();
                    std::printf("  after %d frames: private bytes %zu, handles %lu\n", frame + 1, now.privateBytes,
                                static_cast<unsigned long>(now.handles));
                }
            }
            // The end figures are taken where the start ones were, as the first slide starts:
            // objects make and drop device objects (and the memory beside them) as they appear
            // and fade within their slide.
            ASSERT_TRUE(player.PlayToFirstSlideStart(t, step));
            const ProcessFigures end = Figures();
            ASSERT_GT(start.privateBytes, 0u);
            ASSERT_GT(start.handles, 0u);
            std::printf("%s: %d frames (%.0f loops of the show): private bytes %zu -> %zu, handles %lu -> %lu, "
                        "GDI %lu -> %lu, USER %lu -> %lu, device references %lu -> %lu\n",
                        run.name, run.frames, run.frames * step / show, start.privateBytes, end.privateBytes,
                        static_cast<unsigned long>(start.handles), static_cast<unsigned long>(end.handles),
                        static_cast<unsigned long>(start.gdiObjects), static_cast<unsigned long>(end.gdiObjects),
                        static_cast<unsigned long>(start.userObjects), static_cast<unsigned long>(end.userObjects),
                        startObjects, DeviceReferences(device));
            // Every frame is presented, as the host does: Wine's Direct3D over Mesa holds on to
            // the work of frames that are never presented (tens of megabytes in a few hundred
            // frames), which once made the real device's run look like a leak of the scene's.
            // The short run on the real device starts its figures while the heap of Wine's Direct3D
            // and Mesa still rises (0.5 to 0.8 % over the one loop after the third, measured on a
            // quiet machine, and above 1 % once in CI), so it allows 3 %: a leak of the
            // scene's own shows to the byte on the fake device, whose memory stays flat, and a
            // leaked device object in the device's reference count below.
            const double memoryBound = run.real && !FullRun() ? 1.03 : 1.01;
            EXPECT_LT(static_cast<double>(end.privateBytes), start.privateBytes * memoryBound);
            EXPECT_LT(static_cast<double>(end.handles), start.handles * 1.01);
            EXPECT_EQ(end.gdiObjects, start.gdiObjects);
            EXPECT_EQ(end.userObjects, start.userObjects);
            EXPECT_EQ(DeviceReferences(device), startObjects);
        }
        if (fake) fake->Release();
    }
}

// The application clock set back by an hour or to its start, or leaping ahead by hours: the
// slides go on changing at their own pace, neither held until the clock catches up nor hurried.
struct ClockJump {
    const char* name;
    float jump;
};

class SceneClockJump : public testing::TestWithParam<ClockJump> {};

TEST_P(SceneClockJump, SlidesNeitherFreezeNorRace) {
    auto* fake = new gwtest::FakeDirect3DDevice9(0, nullptr, D3DDEVICE_CREATION_PARAMETERS{});
    {
        ScenePlayer player(fake);
        ASSERT_TRUE(player.Load(gwtest::AllClassesDocument()));
        const auto& slides = player.Scene().SlideShow()->Slides();
        float shortest = 1e9f;
        for (const auto& slide : slides)
            shortest = std::min(shortest, static_cast<float>(slide->FadeInSeconds() + slide->DisplaySeconds() +
                                                             slide->FadeOutSeconds()));
        const float show = gwtest::AllClassesShowSeconds();
        const float step = 0.25f;
        float t = 4000.0f;
        for (int frame = 0; frame < 40; ++frame, t += step) player.Frame(t);
        t += GetParam().jump;
        // Twice through the show after the jump: every change of slide, at its frame's time.
        std::vector<float> changes;
        size_t slide = player.SlideIndex();
        for (float elapsed = 0; elapsed < 2 * show; elapsed += step, t += step) {
            player.Frame(t);
            if (player.SlideIndex() != slide) {
                changes.push_back(elapsed);
                slide = player.SlideIndex();
            }
        }
        EXPECT_GE(changes.size(), 2 * slides.size() - 1) << "the slides stood still after the jump";
        for (size_t i = 1; i < changes.size(); ++i)
            EXPECT_GE(changes[i] - changes[i - 1], shortest - step) << "change " << i << " came early";
    }
    fake->Release();
}

INSTANTIATE_TEST_SUITE_P(Jumps, SceneClockJump,
                         testing::Values(ClockJump{"BackAnHour", -3600.0f}, ClockJump{"BackToTheStart", -4010.0f},
                                         ClockJump{"AheadTwoHours", 7200.0f}, ClockJump{"AheadADay", 86400.0f}),
                         [](const testing::TestParamInfo<ClockJump>& info) { return info.param.name; });
