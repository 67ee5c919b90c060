// Advancing a flow and filling its sprite quads, with 10 000 and 100 000 particles on one
// core and no device. Each size runs several times; the minimum and median per frame are
// shown with the ratio to a baseline measured in the same run: a plain loop that reads every
// particle record and writes every quad's bytes once, which is the least any update can cost.
// The measured frames must allocate nothing: every allocation of the program is counted.
// The swimmers, fliers and atmosphere systems follow with one row per system and size, measured
// the same way. The last line is the flow's 100 000-particle rate from the median run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "particles/BirdConstructor.h"
#include "particles/FishConstructor.h"
#include "particles/FlowConstructor.h"
#include "particles/FogConstructor.h"
#include "particles/GhostConstructor.h"
#include "particles/GodRayConstructor.h"
#include "particles/GrassConstructor.h"
#include "particles/LightingConstructor.h"
#include "particles/SparkleConstructor.h"
#include "particles/ParticleSpriteArray.h"
#include "scene/LayerMetrics.h"

namespace {

std::atomic<unsigned long long> allocationCount{0};

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double minimum, median;
    unsigned long long allocations;  // during the timed frames
};

// `runs` runs of `frames` frames each; the per-frame time of every run. The result vector is
// reserved before timing so that the count of allocations belongs to the frames alone.
template <class Fn>
Figures Measure(int runs, int frames, Fn&& frame) {
    std::vector<double> perFrame;
    perFrame.reserve(static_cast<size_t>(runs));
    unsigned long long allocations = 0;
    for (int r = 0; r < runs; ++r) {
        const unsigned long long before = allocationCount.load();
        const auto start = Clock::now();
        for (int f = 0; f < frames; ++f) frame(f);
        const std::chrono::duration<double> spent = Clock::now() - start;
        allocations += allocationCount.load() - before;
        perFrame.push_back(spent.count() / frames);
    }
    return {*std::min_element(perFrame.begin(), perFrame.end()), Median(perFrame), allocations};
}

// One row: `system` at `count` particles, advanced and written as the flow is above.
void MeasureSystem(const char* name, DS_ParticleSystemCtrl& system, unsigned int count, int runs) {
    system.SpriteSize().Set(24);
    system.SetSizeRange(0.5f, 1.5f);
    system.SetBlink(0.5f, 0.1f, 1.0f);
    system.Count().Set(count);
    DS_SpriteArrayObj object(system.CloneSystem());
    std::vector<DX_V::PCT> vertices(4 * static_cast<size_t>(count));
    float t = 0.0f;
    const int frames = static_cast<int>(2000000u / count);
    const Figures update = Measure(runs, frames, [&](int) {
        t += 1.0f / 60.0f;
        object.UpdateParticles(t);
        object.FillVertices(vertices.data(), count);
    });
    std::printf("%-9s %6u particles: update per frame min %.3f ms, median %.3f ms; allocations in timed frames %llu;"
                " %.0f updates per second\n",
                name, count, update.minimum * 1e3, update.median * 1e3, update.allocations, count / update.median);
}

template <class T>
void MeasureFamily(const char* name, int runs) {
    for (unsigned int count : {10000u, 100000u}) {
        T system;
        MeasureSystem(name, system, count, runs);
    }
}

}  // namespace

void* operator new(size_t size) {
    ++allocationCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

int main() {
    CurrentLayerMetrics().pictureWidth = 1920;
    CurrentLayerMetrics().pictureHeight = 1080;
    constexpr int kRuns = 9;
    double lastRate = 0.0, firstRate = 0.0;
    for (unsigned int count : {10000u, 100000u}) {
        DS_FlowConstructor flow;
        flow.SetFlowSpeed(94.33981f);
        flow.Direction().Set(30);
        flow.WaveAmplitude().Set(2);
        flow.WanderFrequency().Set(4);
        flow.SpriteSize().Set(24);
        flow.SetSizeRange(0.5f, 1.5f);
        flow.Count().Set(count);
        DS_SpriteArrayObj object(flow.CloneSystem());
        std::vector<DX_V::PCT> vertices(4 * static_cast<size_t>(count));
        float t = 0.0f;
        // The same number of particle updates for both sizes.
        const int frames = static_cast<int>(2000000u / count);
        const Figures update = Measure(kRuns, frames, [&](int) {
            t += 1.0f / 60.0f;
            object.UpdateParticles(t);
            object.FillVertices(vertices.data(), count);
        });

        const ParticleList& particles = object.Particles();
        std::vector<DS_Particle> copy(particles.size());
        const Figures baseline = Measure(kRuns, frames, [&](int f) {
            particles.ForEachRun([&copy](const DS_Particle* records, size_t first, size_t run) {
                std::memcpy(static_cast<void*>(copy.data() + first), records, run * sizeof(DS_Particle));
            });
            const DX_V::PCT corner{static_cast<float>(f), 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
            std::fill(vertices.begin(), vertices.end(), corner);
        });
        const double rate = count / update.median;
        std::printf("%u particles, %d frames x %d runs: update per frame min %.3f ms, median %.3f ms;"
                    " baseline (read the records, write the quads) min %.3f ms, median %.3f ms;"
                    " ratio to baseline min %.2f, median %.2f; allocations in timed frames %llu;"
                    " %.0f updates per second (min run %.0f)\n",
                    count, frames, kRuns, update.minimum * 1e3, update.median * 1e3, baseline.minimum * 1e3,
                    baseline.median * 1e3, update.minimum / baseline.minimum, update.median / baseline.median,
                    update.allocations, rate, count / update.minimum);
        if (count == 10000u) firstRate = rate;
        lastRate = rate;
    }
    MeasureFamily<DS_FishConstructor>("fish", kRuns);
    MeasureFamily<DS_BirdConstructor>("bird", kRuns);
    MeasureFamily<DS_GhostConstructor>("ghost", kRuns);
    MeasureFamily<DS_FogConstructor>("fog", kRuns);
    MeasureFamily<DS_LightingConstructor>("lightning", kRuns);
    MeasureFamily<DS_GrassConstructor>("grass", kRuns);
    MeasureFamily<DS_SparkleConstructor>("sparkle", kRuns);
    MeasureFamily<DS_GodRayConstructor>("god ray", kRuns);
    std::printf("rate at 100 000 / rate at 10 000: %.2f (1.00 is linear growth of the frame cost)\n",
                lastRate / firstRate);
    std::printf("particle updates per second: %.0f\n", lastRate);
    return 0;
}
