/*
 * Shrinks a picture by area averaging, one axis at a time. A table of spans is made for each axis
 * first; source rows are then scaled across into a cached row of floats and added up by the
 * weights of the rows they fall in. Colours stay multiplied by alpha until a result row is
 * complete, and only then are they divided and rounded to bytes, so rounding happens once.
 */
#include "tools/AreaScaling.h"

#include <algorithm>
#include <cmath>

namespace gwpack {
namespace {

// The source texels one texel of the smaller picture covers along one axis, with their weights.
struct Span {
    // weights[k] belongs to source texel first + k, and the weights of a span add up to about 1.
    uint32_t first = 0;
    std::vector<float> weights;
};

// Needs a size from 1 to sourceSize, which the clamping in ScaledDown provides. For 5 texels
// scaled to 2 the step is 2.5: the first span starts at 0 with weights 0.4, 0.4, 0.2, the second
// at 2 with 0.2, 0.4, 0.4.
std::vector<Span> SpansOf(uint32_t sourceSize, uint32_t size) {
    std::vector<Span> spans(size);
    const double step = static_cast<double>(sourceSize) / size;
    for (uint32_t i = 0; i < size; ++i) {
        const double from = i * step, to = std::min<double>(sourceSize, (i + 1) * step);
        Span& span = spans[i];
        span.first = static_cast<uint32_t>(from);
        for (uint32_t s = span.first; s < sourceSize && s < to; ++s) {
            const double covered = std::min<double>(to, s + 1) - std::max<double>(from, s);
            if (covered > 0) span.weights.push_back(static_cast<float>(covered / step));
        }
    }
    return spans;
}

}  // namespace

BgraPicture ScaledDown(const BgraPicture& source, uint32_t width, uint32_t height) {
    // The inner max keeps the upper bound at 1 or more, as clamp needs even when the source is
    // empty. Such a source gives a picture of zeros.
    width = std::clamp<uint32_t>(width, 1, std::max<uint32_t>(source.width, 1));
    height = std::clamp<uint32_t>(height, 1, std::max<uint32_t>(source.height, 1));
    BgraPicture scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.bgra.assign(size_t{width} * height * 4, 0);
    if (source.width == 0 || source.height == 0) return scaled;
    const std::vector<Span> columns = SpansOf(source.width, width);
    const std::vector<Span> rows = SpansOf(source.height, height);

    // One source row scaled across, alpha-weighted: four floats per texel of the smaller width.
    // Consecutive rows of the result share at most their boundary source row, so one cached row
    // serves both.
    std::vector<float> across(size_t{width} * 4);
    // No row is -1, so the first call always computes; the signed 64-bit type holds that mark
    // beside every row number.
    int64_t acrossRow = -1;
    auto scaleAcross = [&](uint32_t row) {
        if (acrossRow == row) return;
        acrossRow = row;
        const uint8_t* texels = source.bgra.data() + size_t{row} * source.width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            const Span& span = columns[x];
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const uint8_t* texel = texels + size_t{span.first + k} * 4;
                const float alpha = span.weights[k] * texel[3];
                sum[0] += alpha * texel[0];
                sum[1] += alpha * texel[1];
                sum[2] += alpha * texel[2];
                sum[3] += alpha;
            }
            std::copy(sum, sum + 4, across.begin() + size_t{x} * 4);
        }
    };

    std::vector<float> sum(size_t{width} * 4);
    for (uint32_t y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Span& span = rows[y];
        for (size_t k = 0; k < span.weights.size(); ++k) {
            scaleAcross(span.first + static_cast<uint32_t>(k));
            for (size_t i = 0; i < sum.size(); ++i) sum[i] += span.weights[k] * across[i];
        }
        uint8_t* out = scaled.bgra.data() + size_t{y} * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            const float* texel = sum.data() + size_t{x} * 4;
            const float alpha = texel[3];  // the mean alpha, 0 to 255
            for (int c = 0; c < 3; ++c) {
                // Dividing by the mean alpha undoes the weighting. An opaque white texel averaged
                // equally with a transparent black one stays white (255) at alpha 128, not grey.
                // Where alpha is 0 the colour is set to 0, which avoids dividing by zero.
                const float colour = alpha > 0 ? texel[c] / alpha : 0.0f;
                out[x * 4 + c] = static_cast<uint8_t>(std::clamp(std::lround(colour), 0L, 255L));
            }
            out[x * 4 + 3] = static_cast<uint8_t>(std::clamp(std::lround(alpha), 0L, 255L));
        }
    }
    return scaled;
}

}  // namespace gwpack
