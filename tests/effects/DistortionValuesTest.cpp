// What the directional and central distortions and the waterfall compute for given clocks,
// fades and pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/BendFX.h"
#include "effects/ExpandFX.h"
#include "effects/MoveFX.h"
#include "effects/RadialWaveFX.h"
#include "effects/RotationFX.h"
#include "effects/WaterfallFX.h"
#include "params/RandomNoise.h"
#include "scene/LayerMetrics.h"

namespace {

constexpr float kPi = 3.1415927f;

// Runs an effect's clock to object time t in frames of 0.05 s.
template <class T>
void RunClock(T& effect, float t) {
    for (float now = 0.05f; now <= t + 1e-4f; now += 0.05f) effect.FrameMove(now);
}

TEST(DistortionValues, DirectionVectors) {
    const struct {
        unsigned direction;
        float x, y;
    } table[] = {{0, 1, 0}, {90, 0, -1}, {180, -1, 0}, {270, 0, 1}, {45, 0.70710678f, -0.70710678f}, {450, 0, -1}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.direction);
        DS_MoveFX move;
        move.Direction().Set(c.direction);  // through the parameter: the vector follows
        EXPECT_NEAR(move.DirectionVector().x, c.x, 1e-5f);
        EXPECT_NEAR(move.DirectionVector().y, c.y, 1e-5f);
        // A direction stored without notification reaches the clone.
        DS_MoveFX stored;
        stored.Direction().Store(c.direction);
        auto clone = stored.Clone();
        EXPECT_NEAR(static_cast<DS_MoveFX&>(*clone).DirectionVector().y, c.y, 1e-5f);
    }
}

TEST(DistortionValues, MoveSwingsBetweenBothDisplacements) {
    // e = −(w (A + B) ÷ 2 + (A − B) ÷ 2): −A at w = 1, +B at w = −1.
    const struct {
        float w, a, b, e;
    } table[] = {{1, 0.01f, 0, -0.01f}, {-1, 0.01f, 0, 0}, {0, 0.01f, 0, -0.005f}, {-1, 0.01f, 0.004f, 0.004f},
                 {1, 0.01f, 0.004f, -0.01f}, {0, 0.01f, 0.01f, 0}};
    for (const auto& c : table) EXPECT_NEAR(DS_MoveFX::Swing(c.w, c.a, c.b), c.e, 1e-7f);

    DS_MoveFX move;  // defaults: A = 0.01, B = 0, direction 0
    float offset[2];
    const struct {
        float clock, fade;
    } clocks[] = {{0, 1}, {kPi / 2, 1}, {kPi, 1}, {3 * kPi / 2, 1}, {kPi / 2, 0.5f}};
    for (const auto& c : clocks) {
        SCOPED_TRACE(c.clock);
        move.ComputeOffset(c.clock, c.fade, offset);
        EXPECT_NEAR(offset[0], -c.fade * (0.005f * std::sin(c.clock) + 0.005f), 1e-6f);
        EXPECT_NEAR(offset[1], 0.0f, 1e-6f);
    }
    // Noise motion follows the one-octave noise of 50 c.
    move.MotionMode().Set(1);
    move.ComputeOffset(0.7f, 1.0f, offset);
    EXPECT_NEAR(offset[0], DS_MoveFX::Swing(FractalNoise(35.0f, 75.0f, 0.5f, 1), 0.01f, 0.0f), 1e-6f);
    // Direction 90 moves the picture up: the offset points down (sampling below).
    DS_MoveFX up;
    up.Direction().Set(90);
    up.ComputeOffset(kPi / 2, 1.0f, offset);
    EXPECT_NEAR(offset[0], 0.0f, 1e-6f);
    EXPECT_NEAR(offset[1], 0.01f, 1e-6f);
}

TEST(DistortionValues, ExpandAmountsAndAmplitude) {
    const struct {
        unsigned expansion, contraction;
        int mode;
        float clock, fade, amount;
    } table[] = {
        {50, 0, 0, 0, 1, 0},                       // triangle: −1 at 0
        {50, 0, 0, kPi, 1, 0.25f},                 // +1 at π
        {50, 0, 0, kPi, 0.5f, 0.125f},             // fades with the object
        {50, 0, 0, kPi / 2, 1, 0.125f},            // halfway up
        {50, 0, 0, 2 * kPi, 1, 0},                 // period 2π
        {50, 0, 0, 3 * kPi / 2, 1, 0.125f},        // and down again
        {50, 0, 1, kPi / 2, 1, 0.25f},             // sine
        {50, 0, 7, 3 * kPi / 2, 1, 0},             // any mode but 0 is the sine
        {0, 40, 0, 0, 1, -0.2f},                   // contraction only
        {20, 40, 0, kPi, 1, 0.1f},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(testing::Message() << c.expansion << "/" << c.contraction << " mode " << c.mode << " at " << c.clock);
        DS_ExpandFX expand;
        expand.Expansion().Set(c.expansion);
        expand.Contraction().Set(c.contraction);
        expand.MotionMode().Set(c.mode);
        EXPECT_NEAR(expand.ComputeAmount(c.clock, c.fade), c.amount, 1e-5f);
    }
    float amplitude[2];
    DS_ExpandFX::Amplitude(0.0f, amplitude);
    EXPECT_EQ(amplitude[0], 0.0f);
    EXPECT_EQ(amplitude[1], 0.0f);
    DS_ExpandFX::Amplitude(0.2f, amplitude);
    EXPECT_FLOAT_EQ(amplitude[0], 0.2f);
    EXPECT_EQ(amplitude[1], 0.0f);
    DS_ExpandFX::Amplitude(-0.3f, amplitude);
    EXPECT_EQ(amplitude[0], 0.0f);
    EXPECT_FLOAT_EQ(amplitude[1], 0.3f);
}

TEST(DistortionValues, RadialWaveValues) {
    DS_RadialWaveFX wave;
    wave.Centre().Set(D3DXVECTOR3(200, 150, 0));
    RunClock(wave, 0.5f);  // speed 50: the clock runs 50 per second
    const float c = wave.Clock();
    EXPECT_NEAR(c, 25.0f, 1e-2f);
    auto v = wave.ComputeValues(800, 600, 0.5f);
    EXPECT_FLOAT_EQ(v.frequency, 1.0f / 0.006f);
    EXPECT_FLOAT_EQ(v.amplitude, 0.0125f * 0.5f);
    EXPECT_FLOAT_EQ(v.bgScaleFactor[0], 1.0f);
    EXPECT_FLOAT_EQ(v.bgScaleFactor[1], 0.75f);
    EXPECT_FLOAT_EQ(v.center[0], 0.25f);
    EXPECT_FLOAT_EQ(v.center[1], 0.25f);
    EXPECT_FLOAT_EQ(v.time, -0.08f * c);
    wave.Outward().Set(1);
    EXPECT_FLOAT_EQ(wave.ComputeValues(800, 600, 1).time, 0.08f * c);
    // The offsets keep the divisors positive.
    wave.Wavelength().Set(0);
    wave.Zoom().Set(0);
    v = wave.ComputeValues(800, 600, 1);
    EXPECT_FLOAT_EQ(v.frequency, 1000.0f);
    EXPECT_FLOAT_EQ(v.bgScaleFactor[1], 75.0f * 600.0f / (25.0f * 800.0f));
}

TEST(DistortionValues, RotationMatrices) {
    const struct {
        unsigned ratio, tilt;
        int reverse;
        float m[4];  // at angle φ = 0.5 (reversed: −0.5)
    } table[] = {
        {1000, 0, 0, {std::cos(0.5f), std::sin(0.5f), -std::sin(0.5f), std::cos(0.5f)}},
        {1000, 0, 1, {std::cos(0.5f), -std::sin(0.5f), std::sin(0.5f), std::cos(0.5f)}},
        // A ratio of 0 turns on a circle rather than dividing by zero.
        {0, 0, 0, {std::cos(0.5f), std::sin(0.5f), -std::sin(0.5f), std::cos(0.5f)}},
        // Ratio 0.5, no tilt: _12 halved, _21 doubled.
        {500, 0, 0, {std::cos(0.5f), 0.5f * std::sin(0.5f), -2.0f * std::sin(0.5f), std::cos(0.5f)}},
        // Tilt 90 exchanges the ellipse's axes: _12 doubled, _21 halved.
        {500, 90, 0, {std::cos(0.5f), 2.0f * std::sin(0.5f), -0.5f * std::sin(0.5f), std::cos(0.5f)}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " tilt " << c.tilt << " reverse " << c.reverse);
        DS_RotationFX rotation;
        rotation.EllipseRatio().Set(c.ratio);
        rotation.Tilt().Set(c.tilt);
        rotation.Reverse().Set(c.reverse);
        rotation.Speed().Set(1000);  // 5 per second
        RunClock(rotation, 0.1f);
        ASSERT_NEAR(rotation.Clock(), 0.5f, 1e-4f);
        const auto v = rotation.ComputeValues(800, 600, 1.0f);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(v.coordTransform[i], c.m[i], 1e-4f) << i;
    }
    DS_RotationFX rotation;
    rotation.Centre().Set(D3DXVECTOR3(200, 300, 0));
    auto v = rotation.ComputeValues(800, 600, 0.25f);
    EXPECT_FLOAT_EQ(v.offset[0], -0.25f);
    EXPECT_FLOAT_EQ(v.offset[1], -0.5f);
    EXPECT_FLOAT_EQ(v.mixColor[3], 1.0f);  // speed mode 2: no fade
    rotation.Timeline().SpeedModeParam().Set(1);
    v = rotation.ComputeValues(800, 600, 0.25f);
    EXPECT_FLOAT_EQ(v.mixColor[3], 0.25f);
}

TEST(DistortionValues, BendAngleSwingsBetweenBothSwings) {
    DS_BendFX bend;
    bend.FirstSwing().Set(100);   // A = 0.2
    bend.SecondSwing().Set(50);   // B = 0.1
    const struct {
        float clock, angle;
    } table[] = {{kPi / 2, 0.2f}, {3 * kPi / 2, -0.1f}, {0, 0.05f}};
    for (const auto& c : table) EXPECT_NEAR(bend.ComputeAngle(c.clock), c.angle, 1e-6f) << c.clock;
    bend.MotionMode().Set(1);
    const float plain = std::sin(0.3f) * 0.15f + 0.05f;
    EXPECT_NEAR(bend.ComputeAngle(0.3f), plain + plain * std::sin(FractalNoise(15.0f, 75.0f, 0.5f, 3)), 1e-6f);
}

TEST(DistortionValues, WaterfallBandsSpreadOverTheCycle) {
    DS_WaterfallFX waterfall;
    waterfall.WaveCount().Set(4);
    waterfall.Displacement().Set(100);  // A = 0.4
    waterfall.Transparency().Set(20);   // T = 0.8
    waterfall.Direction().Set(270);     // down the screen: v = (0, 1)
    waterfall.Prepare(nullptr);         // sizes the bands (no device: no effect, no grid)
    ASSERT_EQ(waterfall.Bands().size(), 4u);
    waterfall.ComputeBands(0.0f);
    const float g[4] = {0, 0.25f, 0.5f, 0.75f};
    const float opacity[4] = {0, 0.4f, 0.8f, 0.4f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(waterfall.Bands()[i].opacity, opacity[i], 1e-5f);
        EXPECT_NEAR(waterfall.Bands()[i].shiftX, 0.0f, 1e-6f);
        EXPECT_NEAR(waterfall.Bands()[i].shiftY, -0.4f * g[i], 1e-5f);
    }
    // Noise shift: −c v 0.1 ÷ scale (scale 1).
    waterfall.ComputeBands(2.5f);
    EXPECT_NEAR(waterfall.NoiseShift()[0], 0.0f, 1e-6f);
    EXPECT_NEAR(waterfall.NoiseShift()[1], -0.25f, 1e-5f);
    EXPECT_NEAR(waterfall.Bands()[0].shiftY, -0.2f, 1e-5f);  // g = 0.5
    // A damaged wave count asks for no more bands than the effect draws.
    DS_WaterfallFX damaged;
    damaged.WaveCount().Set(4000000000u);
    damaged.Prepare(nullptr);
    EXPECT_EQ(damaged.Bands().size(), DS_WaterfallFX::kMaxBands);
}

// A central effect made afresh (tag low byte 0) moves its centre to the middle of the picture
// it is prepared for; one read from a document (tag 1) keeps its own.
TEST(DistortionValues, CentreDefaultRunsOnceForNewObjects) {
    LayerMetrics metrics;
    metrics.pictureWidth = 640;
    metrics.pictureHeight = 480;
    SetCurrentLayerMetrics(&metrics);
    DS_ExpandFX fresh;
    EXPECT_FLOAT_EQ(fresh.Centre().Value().x, 320.0f);  // at construction too
    fresh.Centre().Set(D3DXVECTOR3(10, 10, 0));
    fresh.SetTag(0x100);
    metrics.pictureWidth = 1000;
    metrics.pictureHeight = 500;
    fresh.Prepare(nullptr);
    EXPECT_FLOAT_EQ(fresh.Centre().Value().x, 500.0f);
    EXPECT_FLOAT_EQ(fresh.Centre().Value().y, 250.0f);
    EXPECT_EQ(fresh.Tag(), 0x101);
    fresh.Centre().Set(D3DXVECTOR3(10, 10, 0));
    fresh.Prepare(nullptr);
    EXPECT_FLOAT_EQ(fresh.Centre().Value().x, 10.0f);

    DS_RotationFX read;
    read.Centre().Set(D3DXVECTOR3(7, 8, 0));
    read.Prepare(nullptr);
    EXPECT_FLOAT_EQ(read.Centre().Value().x, 7.0f);
    SetCurrentLayerMetrics(nullptr);
}

}  // namespace
