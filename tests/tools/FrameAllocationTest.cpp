// Once a scene has shown every slide, its frames allocate nothing: a scene holding every class
// the player knows (the packer's every-class description) is played on a real device through
// a full cycle of its slides, then through a second one while every allocation of this program
// is counted. Allocations made while frames are played would cost time on every frame of a run
// that lasts hours, and fragment the heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "document/DocResManager.h"
#include "particles/LightningGenerator.h"
#include "platform/CurrentDevice.h"
#include "scene/LayerMetrics.h"
#include "scene/SceneView.h"
#include "scene/SlideShow.h"
#include "scene/SlideShowDocument.h"
#include "tests/support/TestDevice.h"
#include "tools/EveryClassScene.h"
#include "tools/SceneDocument.h"

namespace {

std::atomic<unsigned long long> allocations{0};

}  // namespace

// Counting replacements of the global allocation functions for this test program. GCC sees
// free() given what the inlined operator new took from malloc and cannot tell they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

TEST(FrameAllocations, EveryClassSceneAllocatesNothingPerFrameOnceEverySlideWasShown) {
    constexpr int kDisplaySeconds = 1;
    const std::vector<uint8_t> bytes = gwpack::PackDocument<DS_SlideShow_Light>(
        gwpack::EveryClassDescription(kDisplaySeconds),
        {.fileLabel = "every class", .sceneFolder = fs::current_path(), .commonModule = fs::absolute("common_res.dll")});
    gwtest::TestDevice device(480, 360);
    ASSERT_TRUE(device.ok());
    IDirect3DDevice9* d = device.device();
    SetCurrentDevice(d);
    DS_DocResManager* const previous = CurrentResManager();
    // The scene's placement and picture metrics are its own, as a monitor's are, so that the
    // process-wide ones other tests read stay as they were.
    DS_SceneView view;
    LayerMetrics metrics;
    DS_SceneView::MakeCurrent(&view);
    SetCurrentLayerMetrics(&metrics);
    {
        SceneDocument document = LoadSceneDocument(bytes.data(), bytes.size());
        DS_SlideShow_Light& show = *document.root;
        const size_t slides = show.Slides().size();
        ASSERT_GE(slides, 2u);
        show.InstantiateObjects();
        show.SetPicturePosition(2);

        // A cycle of the show: every slide with its fades, at 10 frames a second (slow enough for
        // software rendering, and every object still moves, blinks and fades).
        constexpr int kFramesPerSecond = 10;
        const int cycleFrames = static_cast<int>(slides) * (kDisplaySeconds + 2) * kFramesPerSecond + kFramesPerSecond;
        float time = 0.0f;
        std::vector<int> allocatingFrames;
        unsigned long long counted = 0;
        for (int frame = 0; frame < 2 * cycleFrames; ++frame) {
            const unsigned long long before = allocations.load();
            show.AdvanceFrame(time);
            if (SUCCEEDED(d->BeginScene())) {
                show.DrawFrame(false);
                d->EndScene();
            }
            const unsigned long long made = allocations.load() - before;
            // Half way through the second cycle's first slide: the scene shows (the check
            // would mean little over a scene that draws nothing).
            if (frame == cycleFrames + 15) {
                const std::vector<uint32_t> pixels = device.ReadBackBuffer();
                device.SaveBackBuffer(gwtest::ArtefactPath(L"every_class_scene.png"));
                ASSERT_FALSE(pixels.empty());
                size_t differing = 0;
                for (uint32_t pixel : pixels) differing += pixel != pixels.front() ? 1 : 0;
                EXPECT_GT(differing, pixels.size() / 10) << "the scene shows almost one colour";
            }
            d->Present(nullptr, nullptr, nullptr, nullptr);
            if (frame >= cycleFrames && made > 0) {
                counted += made;
                if (allocatingFrames.size() < 20) allocatingFrames.push_back(frame);
            }
            time += 1.0f / kFramesPerSecond;
        }
        EXPECT_EQ(counted, 0u) << "allocations in the second cycle of " << cycleFrames << " frames";
        for (int frame : allocatingFrames) ADD_FAILURE() << "frame " << frame << " allocated";
        show.ReleaseDeviceResources();
    }
    SetCurrentResManager(previous);
    SetCurrentLayerMetrics(nullptr);
    DS_SceneView::MakeCurrent(nullptr);
    SetCurrentDevice(nullptr);
}

// A strike lays out a new tree of bolts each time the lightning shows again; with variation the
// branches grow at other points each time. After the first strikes have made room for the
// branches the slots allow, later strikes take nothing from the heap.
TEST(FrameAllocations, LightningStrikesReuseTheRoomOfEarlierStrikes) {
    DS_LightningGN bolt;
    bolt.Start().Set(D3DXVECTOR3(20, 30, 0));
    bolt.End().Set(D3DXVECTOR3(400, 300, 0));
    bolt.Passes().Set(6);
    bolt.Jaggedness().Set(60);
    bolt.Branches().Set(6);
    bolt.SecondBranches().Set(5);
    bolt.ThirdBranches().Set(4);
    bolt.BranchLength().Set(50);
    bolt.BranchAngle().Set(30);
    bolt.Variation().Set(1);
    std::srand(5);
    bolt.Strike();
    size_t mostBolts = 0;
    const unsigned long long before = allocations.load();
    for (int strike = 0; strike < 300; ++strike) {
        bolt.Strike();
        mostBolts = std::max(mostBolts, DS_LightningGN::BoltCount(bolt.Tree()));
    }
    EXPECT_EQ(allocations.load() - before, 0u);
    // The strikes did branch, down to the third level (the first two hold 11 branches at most).
    EXPECT_GE(mostBolts, 1u + 6u + 5u + 1u);
    EXPECT_LE(mostBolts, 1u + 6u + 5u + 4u);
}

}  // namespace
