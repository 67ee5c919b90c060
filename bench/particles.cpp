// Advancing a flow and filling its sprite quads, with 10 000 and 100 000 particles on one
// core and no device. Each size runs several times; the minimum and median per frame are
// shown with the ratio to a baseline measured in the same run (copying the particle records
// once). The last line is the 100 000-particle rate from the median run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "particles/FlowConstructor.h"
#include "particles/ParticleSpriteArray.h"
#include "scene/LayerMetrics.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double minimum, median;
};

template <class Fn>
Figures Measure(int runs, int frames, Fn&& frame) {
    std::vector<double> perFrame;
    for (int r = 0; r < runs; ++r) {
        const auto start = Clock::now();
        for (int f = 0; f < frames; ++f) frame(f);
        const std::chrono::duration<double> spent = Clock::now() - start;
        perFrame.push_back(spent.count() / frames);
    }
    return {*std::min_element(perFrame.begin(), perFrame.end()), Median(perFrame)};
}

}  // namespace

int main() {
    CurrentLayerMetrics().pictureWidth = 1920;
    CurrentLayerMetrics().pictureHeight = 1080;
    double lastRate = 0.0;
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
        const int frames = count > 10000 ? 20 : 200;
        const Figures update = Measure(7, frames, [&](int) {
            t += 1.0f / 60.0f;
            object.UpdateParticles(t);
            object.FillVertices(vertices.data(), count);
        });
        std::vector<DS_Particle> copy(object.Particles().size());
        const Figures baseline = Measure(7, frames, [&](int) {
            std::memcpy(static_cast<void*>(copy.data()), object.Particles().data(), copy.size() * sizeof(DS_Particle));
        });
        const double rate = count / update.median;
        std::printf("%u particles: per frame min %.3f ms, median %.3f ms; copying the records min %.3f ms, median %.3f ms;"
                    " median ratio %.2f; %.0f updates per second (min run %.0f)\n",
                    count, update.minimum * 1e3, update.median * 1e3, baseline.minimum * 1e3, baseline.median * 1e3,
                    update.median / baseline.median, rate, count / update.minimum);
        lastRate = rate;
    }
    std::printf("particle updates per second: %.0f\n", lastRate);
    return 0;
}
