// Damaged copies of the scene that holds every class the player reads, each placed before an
// inaccessible page: every copy either loads and plays or ends with the media error, without
// reading past its end, and without asking for more memory than its size can justify.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "app/MonitorScene.h"
#include "host/SaverErrors.h"
#include "platform/CurrentDevice.h"
#include "scene/SlideShowDocument.h"
#include "tests/app/AllClassesScene.h"
#include "tests/app/AllocationWatch.h"
#include "tests/support/FakeDirect3DDevice.h"
#include "tests/support/DocumentDamage.h"
#include "tests/support/GuardedBytes.h"
#include "tests/support/TestDevice.h"

namespace {

using gwtest::AllClassesDocument;

// CI runs the short forms; GW_RELIABILITY_FULL=1 runs the full figures.
bool FullRun() {
    const char* full = std::getenv("GW_RELIABILITY_FULL");
    return full && *full && std::strcmp(full, "0") != 0;
}

// What a document of `size` bytes may ask for in one request: its own bytes a few times over
// (copies of embedded files, strings and lists read from it), or the fixed ceiling of one
// object's own arrays, whichever is more.
size_t AllocationBound(size_t size) { return 4 * size + (size_t{64} << 20); }

enum class Outcome { Played, Unreadable, Failed };

struct Tally {
    int played = 0;
    int unreadable = 0;
    int withDeviceObjects = 0;
    int onRealDevice = 0;
    size_t largest = 0;
};

// A device that draws nothing and answers every creation with a failure: objects play without
// any of their device objects.
class FakeDevice {
public:
    FakeDevice() : device_(new gwtest::FakeDirect3DDevice9(0, nullptr, D3DDEVICE_CREATION_PARAMETERS{})) {}
    ~FakeDevice() { device_->Release(); }
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;
    IDirect3DDevice9* get() const { return device_; }

private:
    gwtest::FakeDirect3DDevice9* device_;
};

// Loads a copy of bytes that ends at a guard page and, when it loads, plays two frames on device
// (drawing them even where the device refuses to begin a scene, so that the objects' drawing
// runs on the fake too). With `deviceAtLoad` the device is current while the document is read, so
// that the embedded pictures, effects and meshes are made into device objects from the damaged
// bytes; without, the objects play without them (many times faster).
Outcome PlayVariant(const std::vector<uint8_t>& bytes, IDirect3DDevice9* device, bool deviceAtLoad, Tally& tally,
                    std::string& problem) {
    const gwtest::GuardedBytes copy(bytes);
    if (!copy.data()) {
        problem = "no memory for the guarded copy";
        return Outcome::Failed;
    }
    Outcome outcome = Outcome::Played;
    size_t largest = 0;
    {
        gwtest::AllocationWatch watch;
        try {
            SetCurrentDevice(deviceAtLoad ? device : nullptr);
            SceneDocument document = LoadSceneDocument(copy.data(), copy.size());
            MonitorScene scene;
            scene.MakeCurrent(device);
            if (FAILED(scene.Load([&document] { return std::move(document); }))) {
                problem = "a loaded document did not start playing";
                outcome = Outcome::Failed;
            } else {
                for (float t : {0.0f, 1.5f}) {
                    scene.DrawScene(device, t);
                    if (FAILED(device->BeginScene())) scene.SlideShow()->DrawFrame(false);
                    else device->EndScene();
                }
            }
        } catch (HRESULT code) {
            if (code == SAVER_E_MEDIANOTFOUND) {
                outcome = Outcome::Unreadable;
            } else {
                problem = "threw another code";
                outcome = Outcome::Failed;
            }
        } catch (const std::bad_alloc&) {
            problem = "ran out of memory";
            outcome = Outcome::Failed;
        } catch (const std::exception& e) {
            problem = std::string("threw ") + e.what();
            outcome = Outcome::Failed;
        }
        largest = watch.Largest();
    }
    SetCurrentResManager(nullptr);
    SetCurrentDevice(nullptr);
    tally.largest = std::max(tally.largest, largest);
    if (largest > AllocationBound(bytes.size())) {
        problem = "asked for " + std::to_string(largest) + " bytes at once";
        return Outcome::Failed;
    }
    if (outcome == Outcome::Played) ++tally.played;
    if (outcome == Outcome::Unreadable) ++tally.unreadable;
    return outcome;
}

}  // namespace

// The scene holds every class registered with the readers: a class added to the player without
// a place in the sample document or the scene description fails here.
TEST(AllClassesScene, HoldsEveryRegisteredClass) {
    const auto& document = AllClassesDocument();
    for (const std::wstring& name : gwtest::RegisteredClassNames())
        EXPECT_TRUE(gwtest::HoldsClassHeader(document, name))
            << "no object of " << std::string(name.begin(), name.end()) << " in the all-classes scene";
}

// Every cut inside the objects' sections, where the reader of every class runs; inside the
// resource manager's embedded files (long runs of file bytes read by the same few readers) every
// eighth cut, or every one in the full run.
TEST(HostileDocument, EveryTruncationEndsWithTheMediaError) {
    const auto& document = AllClassesDocument();
    const size_t resources = gwtest::ClassHeaderOffset(document, L"DS_DocResManager");
    ASSERT_LT(resources, document.size());
    const size_t stride = FullRun() ? 1 : 8;
    FakeDevice fake;
    Tally tally;
    int cuts = 0;
    for (size_t length = 0; length < document.size(); length += length < resources + 64 ? 1 : stride) {
        std::string problem;
        const std::vector<uint8_t> cut(document.begin(), document.begin() + length);
        const Outcome outcome = PlayVariant(cut, fake.get(), false, tally, problem);
        ASSERT_NE(outcome, Outcome::Failed) << "cut at " << length << ": " << problem;
        ++cuts;
    }
    // The resource manager's section ends the document: no shorter copy is whole.
    EXPECT_EQ(tally.played, 0);
    EXPECT_EQ(tally.unreadable, cuts);
    std::string problem;
    EXPECT_EQ(PlayVariant(document, fake.get(), true, tally, problem), Outcome::Played) << problem;
    std::printf("%d cuts of %zu bytes; largest single request %zu bytes (bound %zu)\n", cuts, document.size(),
                tally.largest, AllocationBound(document.size()));
}

TEST(HostileDocument, DamagedCopiesPlayOrEndWithTheMediaError) {
    const auto& document = AllClassesDocument();
    gwtest::TestDevice real(320, 240);
    ASSERT_TRUE(real.ok());
    FakeDevice fake;
    std::mt19937 random(20261214);
    Tally tally;
    // The full run reads 20 000 copies; every run reads 3 000.
    const int kVariants = FullRun() ? 20000 : 3000;
    // Every copy is read and played on the fake device; every so many of those that load are read
    // again with the fake device current (device objects from the damaged bytes), and fewer still
    // on the real device (a real device per copy takes over a second).
    const int fakeEvery = FullRun() ? 1 : 100;
    const int realEvery = FullRun() ? 20 : 1000;
    int failures = 0;
    for (int n = 0; n < kVariants && failures < 20; ++n) {
        const auto variant = gwtest::DamagedCopy(document, n, random);
        std::string problem;
        const Outcome outcome = PlayVariant(variant, fake.get(), false, tally, problem);
        if (outcome == Outcome::Failed) {
            ADD_FAILURE() << "variant " << n << ": " << problem;
            ++failures;
            continue;
        }
        if (outcome != Outcome::Played) continue;
        const struct {
            int every;
            IDirect3DDevice9* device;
            int* count;
            const char* name;
        } again[] = {{fakeEvery, fake.get(), &tally.withDeviceObjects, "with device objects"},
                     {realEvery, real.device(), &tally.onRealDevice, "on the real device"}};
        for (const auto& a : again) {
            if (tally.played % a.every != 0) continue;
            Tally other;
            if (PlayVariant(variant, a.device, true, other, problem) == Outcome::Failed) {
                ADD_FAILURE() << "variant " << n << " " << a.name << ": " << problem;
                ++failures;
            }
            ++*a.count;
            tally.largest = std::max(tally.largest, other.largest);
        }
    }
    std::printf("%d variants: %d played, %d unreadable; %d again with device objects, %d on the real device; "
                "largest request %zu bytes\n",
                kVariants, tally.played, tally.unreadable, tally.withDeviceObjects, tally.onRealDevice, tally.largest);
    // Both ends must have been reached, or the damage is not reaching the readers.
    EXPECT_GT(tally.played, kVariants / 20);
    EXPECT_GT(tally.unreadable, kVariants / 20);
}

// Valid encodings of absurd values in every field of every class: the scene still loads and plays
// on a real device, within the same bound, or is refused with the media error.
struct AbsurdCase {
    const char* name;
    gwtest::AbsurdValues kind;
};

class AbsurdDocument : public testing::TestWithParam<AbsurdCase> {};

TEST_P(AbsurdDocument, PlaysOnARealDeviceWithinTheBound) {
    const std::vector<uint8_t> document = gwtest::AbsurdDocument(GetParam().kind);
    gwtest::TestDevice real(320, 240);
    ASSERT_TRUE(real.ok());
    const gwtest::GuardedBytes copy(document);
    gwtest::AllocationWatch watch;
    try {
        SetCurrentDevice(real.device());
        SceneDocument loaded = LoadSceneDocument(copy.data(), copy.size());
        MonitorScene scene;
        scene.MakeCurrent(real.device());
        ASSERT_EQ(scene.Load([&loaded] { return std::move(loaded); }), S_OK);
        // Through every slide and far beyond, as a long run would.
        for (float t : {0.0f, 0.1f, 1.0f, 4.0f, 8.5f, 15.0f, 60.0f, 3600.0f}) {
            scene.DrawScene(real.device(), t);
        }
        const std::string name = GetParam().name;
        real.SaveBackBuffer(gwtest::ArtefactPath(L"absurd_" + std::wstring(name.begin(), name.end()) + L".png"));
    } catch (HRESULT code) {
        EXPECT_EQ(code, SAVER_E_MEDIANOTFOUND);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "threw " << e.what();
    }
    SetCurrentResManager(nullptr);
    SetCurrentDevice(nullptr);
    EXPECT_LE(watch.Largest(), AllocationBound(document.size()));
    std::printf("%s: %zu bytes, largest request %zu bytes\n", GetParam().name, document.size(), watch.Largest());
}

INSTANTIATE_TEST_SUITE_P(Values, AbsurdDocument,
                         testing::Values(AbsurdCase{"Huge", gwtest::AbsurdValues::Huge},
                                         AbsurdCase{"Zero", gwtest::AbsurdValues::Zero},
                                         AbsurdCase{"Negative", gwtest::AbsurdValues::Negative},
                                         AbsurdCase{"SelfReference", gwtest::AbsurdValues::SelfReference},
                                         AbsurdCase{"DamagedThirdByte", gwtest::AbsurdValues::DamagedThirdByte}),
                         [](const testing::TestParamInfo<AbsurdCase>& info) { return info.param.name; });
