// Every class of the scene alone on a real device (Mesa's software device under Wine): what its
// slide holds on the device when it starts, it holds again, no more, each time it starts again,
// after device resets, and nothing of it is left once the scene goes. Device references are the
// measure: every texture, surface, buffer, shader and declaration keeps one on its device, and
// so does every interface fetched from the device and not given back.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/app/OneClassScenes.h"
#include "tests/app/ScenePlayer.h"
#include "tests/support/TestDevice.h"

namespace {

using gwtest::DeviceReferences;
using gwtest::ScenePlayer;

constexpr float kStep = 0.5f;

bool FullRun() {
    const char* full = std::getenv("GW_RELIABILITY_FULL");
    return full && *full && std::strcmp(full, "0") != 0;
}

// Wine reports the private commit as the page-file usage and leaves the private usage at 0.
long long PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        return 0;
    return static_cast<long long>(std::max<size_t>(memory.PrivateUsage, memory.PagefileUsage));
}

struct Counts {
    ULONG empty = 0;        // before the scene is loaded
    ULONG playing = 0;      // when the class's slide starts for the second time
    ULONG afterLoops = 0;   // when it has started again, loop after loop
    ULONG afterResets = 0;  // when it starts again after device resets
    ULONG gone = 0;         // once the scene is destroyed
    long long memoryPerLoop = 0;
};

}  // namespace

// One device for every class: making one takes longer than most classes' runs. Each run starts
// from the references the bare device holds and must come back to them.
class ClassDeviceReferences : public testing::TestWithParam<gwtest::OneClassCut> {
protected:
    static void SetUpTestSuite() { real_ = new gwtest::TestDevice(160, 120); }
    static void TearDownTestSuite() {
        delete real_;
        real_ = nullptr;
    }
    static gwtest::TestDevice* real_;
};

gwtest::TestDevice* ClassDeviceReferences::real_ = nullptr;

TEST_P(ClassDeviceReferences, GivesBackWhatItTakes) {
    const int loops = FullRun() ? 6 : 1;
    const int resets = FullRun() ? 10 : 1;  // a real reset takes seconds under Wine
    const std::vector<uint8_t> document = gwtest::OneClassScene(GetParam());
    ASSERT_TRUE(real_->ok());
    IDirect3DDevice9* device = real_->device();
    D3DPRESENT_PARAMETERS params = real_->params();
    Counts counts;
    // Figures are taken where the class's slide starts: objects make and drop device objects as
    // they appear and fade within their slide.
    counts.empty = DeviceReferences(device);
    {
        ScenePlayer player(device);
        ASSERT_TRUE(player.Load(document));
        float t = 0;
        ASSERT_TRUE(player.PlayToFirstSlideStart(t, kStep));
        ASSERT_TRUE(player.PlayToFirstSlideStart(t, kStep));
        counts.playing = DeviceReferences(device);
        const long long memory = PrivateBytes();
        for (int loop = 0; loop < loops; ++loop) ASSERT_TRUE(player.PlayToFirstSlideStart(t, kStep));
        counts.afterLoops = DeviceReferences(device);
        counts.memoryPerLoop = (PrivateBytes() - memory) / loops;
        // The host's order around a lost device, while the class's slide is current.
        for (int n = 0; n < resets; ++n) {
            player.Scene().ReleaseDeviceResources();
            ASSERT_EQ(device->Reset(&params), D3D_OK) << "a default-pool object outlived the release";
            player.Scene().RestoreDeviceResources();
            player.Frame(t += kStep);
        }
        ASSERT_TRUE(player.PlayToFirstSlideStart(t, kStep));
        counts.afterResets = DeviceReferences(device);
    }
    counts.gone = DeviceReferences(device);
    std::printf("device references: empty %lu, playing %lu, after %d loops %lu, after %d resets %lu, gone %lu; "
                "private memory %+lld KB per loop\n",
                counts.empty, counts.playing, loops, counts.afterLoops, resets, counts.afterResets, counts.gone,
                counts.memoryPerLoop / 1024);
    EXPECT_GT(counts.playing, counts.empty) << "the scene made no device object: the measure would see nothing";
    EXPECT_EQ(counts.afterLoops, counts.playing) << "device objects grew as the slide started again";
    EXPECT_EQ(counts.afterResets, counts.playing) << "device objects changed across device resets";
    EXPECT_EQ(counts.gone, counts.empty) << "device objects outlived the scene";
}

INSTANTIATE_TEST_SUITE_P(AllClasses, ClassDeviceReferences, testing::ValuesIn(gwtest::OneClassCuts()),
                         [](const testing::TestParamInfo<gwtest::OneClassCut>& info) { return info.param.name; });
