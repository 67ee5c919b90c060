#pragma once
#include <cstdint>

#include "document/FieldList.h"
#include "document/Item.h"
#include "params/MediaParamT.h"

// The state of one particle that the edge controls of its area read and change.
struct EdgeParticle {
    float x = 0.0f, y = 0.0f;    // centre
    float hw = 0.0f, hh = 0.0f;  // half width, half height
    float kx = 1.0f, ky = 1.0f;  // direction signs
    float alpha = 1.0f;          // alpha multiplier
    int32_t edgeSide = -1;       // the side handling the particle, −1 for none
    bool wrapped = false;
    bool frozen = false;
    float waitUntil = 0.0f;
    float pauseTimer = 0.0f;
};

// The area's sides in layer pixels and the simulation clock of its constructor.
struct EdgeContext {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    float simulationTime = 0.0f;
    float simulationStep = 0.0f;
};

// What a particle does at one side of a flow's area: mode 0 fades out, waits and fades in
// again just outside the opposite side (wrap-around); mode 1 bounces back inside; mode 2
// turns round outside after a random pause. Times are stored in milliseconds.
class DS_BoundControl : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_BoundControl";
    static constexpr int32_t kCurrentVersion = 1;

    enum Side : int32_t { kUnbound = -1, kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
    enum EdgeMode : int { kWrap = 0, kBounceInside = 1, kBounceOutside = 2 };

    DS_BoundControl() = default;
    DS_BoundControl(const DS_BoundControl& other);
    DS_BoundControl& operator=(const DS_BoundControl& other);

    template <class V>
    void Fields(V& v) {
        v(L"EdgeMode", edgeMode_);
        v(L"FadeOut", fadeOutMs_);
        v(L"FadeIn", fadeInMs_);
        v(L"MinPause", minPauseMs_);
        v(L"MaxPause", maxPauseMs_);
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // The owning constructor tells the control which side it guards.
    void Bind(Side side) { side_ = side; }
    Side BoundSide() const { return side_; }

    // Applies the edge behaviour to a particle after it moved; true when this side handled it
    // (the caller then stops asking the other sides).
    bool Apply(EdgeParticle& particle, const EdgeContext& area) const;

    // Wholly beyond the side / reaching past it.
    bool Crossing(const EdgeParticle& p, const EdgeContext& area) const;
    bool Touching(const EdgeParticle& p, const EdgeContext& area) const;

    MediaParamT<int>& EdgeModeParam() { return edgeMode_; }
    MediaParamT<unsigned int>& FadeOutParam() { return fadeOutMs_; }
    MediaParamT<unsigned int>& FadeInParam() { return fadeInMs_; }
    MediaParamT<unsigned int>& MinPauseParam() { return minPauseMs_; }
    MediaParamT<unsigned int>& MaxPauseParam() { return maxPauseMs_; }

private:
    void Continue(EdgeParticle& p, const EdgeContext& area) const;
    void StartPause(EdgeParticle& p, const EdgeContext& area) const;
    bool Vertical() const { return side_ == kTop || side_ == kBottom; }

    Side side_ = kUnbound;
    MediaParamT<int> edgeMode_{0};
    MediaParamT<unsigned int> fadeOutMs_{0};
    MediaParamT<unsigned int> fadeInMs_{0};
    MediaParamT<unsigned int> minPauseMs_{0};
    MediaParamT<unsigned int> maxPauseMs_{0};
};
