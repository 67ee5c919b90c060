/*
 * Flies one butterfly. Animate builds the body's world matrix from the current heading, bank and
 * speeds, sets the beat matrices and windings its two wing controllers read, moves the position
 * and then advances the smoothed values. KeepToArea and Behave run after that and change only
 * targets, modes and wing limits or speed, so their choices show from the next call on. A new
 * random choice waits until mode and previousMode agree, that is, until the wings have taken up
 * the mode asked for.
 */
#include "objects3d/ButterflyAnimation.h"

#include <cmath>
#include <cstdlib>

#include "objects3d/ButterflyConstructor.h"
#include "params/RandomNoise.h"
#include "platform/Math3D.h"
#include "scene/LayerMetrics.h"

AC_ButterflyWing::AC_ButterflyWing() { MatrixIdentity(&matrix); }

void AC_ButterflyWing::Animate(DS_Frame& frame, D3DXMATRIX& world) {
    MatrixMultiply(&world, &frame.Local(), &matrix);
    frame.SetWindingCounterClockwise(winding != 0);
}

AC_Butterfly::AC_Butterfly(DS_ButterflyConstructor& constructor) : constructor_(&constructor) {
    const D3DXVECTOR3 start = constructor.RandomPointInArea();
    x = start.x;
    y = start.y;
    z = start.z;
    heading.current = heading.target = RandomRange(0.0f, 360.0f);
    MatrixRotationX(&tilt_, 0.1745329f);
    MatrixScaling(&mirror_, -1.0f, 1.0f, 1.0f);
    sizeBinding_.Bind(constructor.Size(), &AC_Butterfly::OnSizeChanged);
}

AC_Butterfly::~AC_Butterfly() = default;

void AC_Butterfly::OnSizeChanged(unsigned int size) {
    // Size is a percentage: 100 gives k = 1, 50 gives half scale.
    const float k = static_cast<float>(size) / 100.0f;
    MatrixScaling(&sizeScale_, k, k, k);
}

void AC_Butterfly::Animate(DS_Frame& frame, D3DXMATRIX& world) {
    const float dt = constructor_->SimulationStepSize();
    const float t = constructor_->SimulationTime();
    D3DXMATRIX m;

    // Factors put on the left act first on the mesh. The finished matrix is size × bob × bank ×
    // tilt × nose lift × heading × local × position, and reordering the calls changes the axes the
    // turns act about.
    world = frame.Local();
    D3DXMATRIX turn;
    MatrixRotationY(&turn, Radians(heading.current));
    MatrixMultiply(&world, &turn, &world);

    const float turning = heading.current - heading.target;
    // Differences of 5 degrees or less ask for no lean. At heading 0 with target 180 the
    // difference is -180, so the bank aims at 25.
    if (turning < -5.0f) {
        bank.aim(25.0f, 0.0f);
    } else if (turning > 5.0f) {
        bank.aim(-25.0f, 0.0f);
    }
    // Slow butterflies lift their nose.
    if (forward.current < 100.0f) {
        // A forward speed of 50 lifts by (1 - 0.5) × 15 = 7.5 degrees; the lift reaches zero at
        // 100, so leaving the branch causes no jump.
        MatrixRotationX(&m, Radians((1.0f - forward.current / 100.0f) * 15.0f));
        MatrixMultiply(&world, &m, &world);
    }
    MatrixMultiply(&world, &tilt_, &world);
    MatrixRotationZ(&m, Radians(bank.current));
    MatrixMultiply(&world, &m, &world);
    // A lean that has been reached starts back to level; while the heading is still more than 5
    // degrees off, the next call leans out again.
    if (bank.current == bank.target) bank.aim(0.0f, 0.0f);

    wingAngle += dt * 7.0f * wingSpeed;
    if (wingAngle > upperWingLimit) wingSpeed = -160.0f;
    if (wingAngle < lowerWingLimit) wingSpeed = 100.0f;
    // The body bobs with the beat.
    MatrixTranslation(&m, 0.0f, wingAngle * -3.0f / 45.0f, 0.0f);
    MatrixMultiply(&world, &m, &world);

    MatrixRotationZ(&wing1_.matrix, Radians(wingAngle));
    // Mirroring x after the beat gives the second wing the same stroke on the other side. A mirror
    // also reverses the triangles' winding, hence the opposite tests below.
    MatrixMultiply(&wing2_.matrix, &wing1_.matrix, &mirror_);
    wing1_.winding = wingAngle > 0.0f ? 1 : 0;
    wing2_.winding = wingAngle < 0.0f ? 1 : 0;

    const D3DXVECTOR3 ahead(forward.current, 0.0f, 0.0f);
    D3DXVECTOR3 v;
    // Only the heading steers the speed, not bank or nose lift: 0 degrees moves towards larger x,
    // 180 towards smaller x, and 60 gives half the speed along x.
    Vec3TransformCoord(&v, &ahead, &turn);
    x += dt * v.x;
    y += dt * vertical.current;
    z += dt * v.z;
    z = 0.0f;
    MatrixTranslation(&m, x, y, z);
    MatrixMultiply(&world, &world, &m);

    vertical.step(dt);
    bank.step(dt);
    heading.step(dt);
    forward.step(dt);

    KeepToArea();
    Behave(t);

    // As the leftmost factor, the size scales the mesh alone; position and bob keep their lengths.
    MatrixMultiply(&world, &sizeScale_, &world);
}

// Steers back instead of clamping, so a butterfly past an edge stays outside until its new targets
// bring it in. y grows downwards: past the top the vertical speed aims at a positive value.
void AC_Butterfly::KeepToArea() {
    const LayerMetrics& metrics = CurrentLayerMetrics();
    const float W = static_cast<float>(metrics.pictureWidth);
    const float H = static_cast<float>(metrics.pictureHeight);
    const DS_ViewObjCtrl::AreaFractions& f = constructor_->Fractions();
    const float L = f.left * W, R = f.right * W, T = f.top * H, B = f.bottom * H;
    if (T > y) {
        mode = 1;
        vertical.aim(100.0f, 0.0f);
    } else if (B < y) {
        mode = 0;
        vertical.aim(-190.0f, 0.0f);
    }
    if (L > x) {
        heading.aim(0.0f, 350.0f);
        forward.aim(300.0f, 0.0f);
    } else if (R < x) {
        heading.aim(-180.0f, 350.0f);
        forward.aim(300.0f, 0.0f);
    }
}

void AC_Butterfly::Behave(float t) {
    if (mode == previousMode && t - lastDecisionTime > 0.25f) {
        switch (std::rand() % 5) {
        case 0:
            mode = 0;
            vertical.aim(RandomRange(-190.0f, 0.0f), 0.0f);
            break;
        case 1:
            mode = 1;
            vertical.aim(RandomRange(100.0f, 150.0f), 0.0f);
            break;
        case 2:
            mode = 0;
            forward.aim(RandomRange(-25.0f, 300.0f), 0.0f);
            break;
        default:
            // A turn under way is finished before another is chosen, and none is chosen during a
            // glide.
            if (previousMode == 0 && heading.current == heading.target) {
                const bool turnAround = (std::rand() & 1) == 0;
                const float rate = RandomRange(50.0f, 350.0f);
                const float target = turnAround ? RandomRange(155.0f, 205.0f) : RandomRange(-25.0f, 25.0f);
                heading.aim(target, rate);
            }
            break;
        }
        lastDecisionTime = t;
    } else if (mode == 1) {
        // Gliding: the wings stop at the top and sink slowly.
        upperWingLimit = 0.0f;
        // previousMode follows only once the wings are below half the lower limit (-27.5 by
        // default); until then no new choice is made.
        if (wingAngle < lowerWingLimit * 0.5f) {
            previousMode = 1;
            // The result is negative whatever the sign before: 160 becomes -1.6 and the next pass
            // makes it -0.016, so the wings almost stand still.
            wingSpeed = std::fabs(wingSpeed) / -100.0f;
        }
    } else if (mode == 0) {
        previousMode = 0;
        upperWingLimit = -lowerWingLimit;
        wingSpeed = forward.current > 20.0f ? RandomRange(-160.0f, forward.current / 3.0f - 50.0f) : 160.0f;
    }
}
