/*
 * Swings an angle on the speed clock and hands it, with the centre and the bend, to the effect
 * that draws the picture. Prepare has to build the grid before Draw can use it for technique
 * switch 0. FrameMove stores the angle once per frame, and Draw reads it.
 */
#include "effects/BendFX.h"

#include <cmath>

#include "document/ReaderRegistry.h"
#include "params/RandomNoise.h"
#include "platform/Effect.h"
#include "scene/ABRender.h"
#include "scene/SceneView.h"

GW_REGISTER_CONSTRUCTOR(DS_BendFX);

DS_BendFX::DS_BendFX() { Speed() = MediaSpeedParam(0, 0.02f, 0.0f); }

DS_BendFX::DS_BendFX(const DS_BendFX& other)
    : DS_CentralBased(other),
      firstSwing_(other.firstSwing_),
      secondSwing_(other.secondSwing_),
      bend_(other.bend_),
      mode_(other.mode_.Value()),
      angle_(other.angle_) {}

DS_BendFX::~DS_BendFX() = default;

void DS_BendFX::Prepare(IDirect3DTexture9* mask) {
    DS_CentralBased::Prepare(mask);
    // CreateGrid makes new buffers, so filling them does not touch a grid shared with the object
    // this one was copied from.
    if (SUCCEEDED(CreateGrid(kGridCells, kGridCells))) RebuildGrid();
}

float DS_BendFX::ComputeAngle(float clock) const {
    const float a = firstSwing_.Output(), b = secondSwing_.Output();
    // With swings 0.4 and 0.2, a sine of 1 gives 0.3 + 0.1 = 0.4 and a sine of −1 gives −0.3 + 0.1
    // = −0.2.
    float angle = std::sin(clock) * (a + b) * 0.5f + (a - b) * 0.5f;
    // The gust multiplies the angle by 1 + sin(noise), a factor from 0 to 2: the sign stays, but
    // the angle can reach twice the swing.
    if (mode_.Value() == 1) angle += angle * std::sin(FractalNoise(50.0f * clock, 75.0f, 0.5f, 3));
    return angle;
}

void DS_BendFX::FrameMove(float t) {
    // The base advances the clock that the next line reads.
    DS_FX_Constructor::FrameMove(t);
    angle_ = ComputeAngle(Clock());
}

void DS_BendFX::Draw(DS_ABRender& layer) {
    if (!PrepareCentralPass(layer)) return;
    Effect& effect = *LoadedEffect();
    float centre[2];
    CentreOnPicture(layer.GetPictureWidth(), layer.GetPictureHeight(), centre);
    effect.SetFloatArray("Center", centre, 2);
    // Visibility is applied here and not in the stored angle, so Angle() returns the unfaded
    // value.
    effect.SetFloat("Angle", Timeline().Visibility() * angle_);
    effect.SetFloat("Bend", bend_.Output());
    if (TechniqueSwitch().Value() == 0) {
        const DistortionGrid::Mesh* grid = Grid().Buffers();
        if (!grid) return;
        // The grid lies in picture pixels, where the picture itself lies.
        DS_SceneView::Process().SetObjectTransform(layer.RenderDevice(), grid->World());
        layer.DrawIndexedWithEffect(*grid, effect);
    } else if (const auto* picture = layer.GetPictureMesh()) {
        layer.DrawWithEffect(*picture, effect);
    }
}
