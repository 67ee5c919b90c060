#pragma once
#include <cstdint>

#include "params/MediaParamT.h"

// value × scale + offset, computed from the unsigned value in double precision and rounded once
// to the output type. For a byte the result is truncated toward zero and cut to its low byte
// (two's complement, so −2 gives 254); results that are not finite give 0.
float ScaledToFloat(uint32_t value, float scale, float offset);
unsigned char ScaledToByte(uint32_t value, float scale, float offset);

template <class T>
struct ScaledOutput;
template <>
struct ScaledOutput<float> {
    static float Compute(uint32_t v, float scale, float offset) { return ScaledToFloat(v, scale, offset); }
};
template <>
struct ScaledOutput<unsigned char> {
    static unsigned char Compute(uint32_t v, float scale, float offset) { return ScaledToByte(v, scale, offset); }
};

// An unsigned parameter that keeps a derived output = value × scale + offset. It observes
// itself: its control half is second in its own list (after the undo control), so every
// notified change recomputes the output before any bound control hears of it.
template <class T>
class UINTSclaleTo : public MediaParamT<unsigned int>, public MediaControlT<MediaParamT<unsigned int>> {
public:
    using Param = MediaParamT<unsigned int>;
    using Control = MediaControlT<MediaParamT<unsigned int>>;

    UINTSclaleTo() { Init(); }
    explicit UINTSclaleTo(unsigned int value, float scale = 1.0f, float offset = 0.0f)
        : scale_(scale), offset_(offset) {
        Init();
        Param::Set(value);
    }
    // The copy starts from value 0 with the source's constants and then takes the source's
    // value, so its output is always computed afresh.
    UINTSclaleTo(const UINTSclaleTo& other) : Param(), Control(), scale_(other.scale_), offset_(other.offset_) {
        Init();
        Param::Set(other.Value());
    }
    // Takes value and constants; this parameter's observers hear about it when either changed.
    UINTSclaleTo& operator=(const UINTSclaleTo& other) {
        if (this == &other) return *this;
        const bool constantsChanged = scale_ != other.scale_ || offset_ != other.offset_;
        scale_ = other.scale_;
        offset_ = other.offset_;
        if (Value() != other.Value()) {
            Param::Set(other.Value());
        } else if (constantsChanged) {
            Param::Notify(nullptr);
        }
        return *this;
    }

    const T& Output() const { return output_; }
    float Scale() const { return scale_; }
    float Offset() const { return offset_; }

    // Changes the constants (owners do this in their constructors) and recomputes the output.
    void SetScale(float scale, float offset = 0.0f) {
        scale_ = scale;
        offset_ = offset;
        Recompute();
    }

    // The stream form is the unsigned value alone. Like every reader this stores the value
    // without notifying observers, but the output is brought up to date with it, so an object
    // read from the document never shows an output computed for an older value.
    void Read(DS_IOF_Virtual& stream) {
        Param::Read(stream);
        Recompute();
    }
    void Write(DS_IOF_Virtual& stream) const { Param::Write(stream); }
    // A store without notification, which keeps the output in step like Read. (A store made
    // through a reference to the plain parameter type leaves the output as it was until the
    // next change or copy.)
    void Store(unsigned int value) {
        Param::Store(value);
        Recompute();
    }

    // The value changed: recompute the output.
    void OnChanged(MediaControl*) override { Recompute(); }

    using Param::Value;
    using Param::Set;

protected:
    void Recompute() { output_ = ScaledOutput<T>::Compute(Value(), scale_, offset_); }

private:
    void Init() {
        Control::Observe(this);
        Recompute();
    }

    T output_{};
    float scale_ = 1.0f;
    float offset_ = 0.0f;
};

// A duration stored in hundredths of a second; its output is seconds.
class TimeParam : public UINTSclaleTo<float> {
public:
    static constexpr float kScale = 0.01f;
    TimeParam() : TimeParam(0) {}
    explicit TimeParam(unsigned int hundredths) : UINTSclaleTo<float>(hundredths, kScale, 0.0f) {}

    float Seconds() const { return Output(); }
};

// An unsigned value read as a float, with constants the owner chooses.
template <class T>
class MediaFloat;

template <>
class MediaFloat<unsigned int> : public UINTSclaleTo<float> {
public:
    MediaFloat() = default;
    explicit MediaFloat(unsigned int value, float scale = 1.0f, float offset = 0.0f)
        : UINTSclaleTo<float>(value, scale, offset) {}
};

// The three floats of a speed clock: the last step, the accumulated time and the time given to
// the previous advance.
struct SpeedClock {
    float step = 0.0f;
    float accumulated = 0.0f;
    float lastTime = 0.0f;
};

// A speed (scaled unsigned value) that also drives a clock. The clock is copied with the
// parameter and never serialised.
class MediaSpeedParam : public UINTSclaleTo<float> {
public:
    static constexpr float kMaxFrameTime = 0.2f;

    MediaSpeedParam() = default;
    explicit MediaSpeedParam(unsigned int value, float scale = 1.0f, float offset = 0.0f)
        : UINTSclaleTo<float>(value, scale, offset) {}
    MediaSpeedParam(const MediaSpeedParam& other) = default;
    MediaSpeedParam& operator=(const MediaSpeedParam& other) {
        UINTSclaleTo<float>::operator=(other);
        clock_ = other.clock_;
        return *this;
    }

    // Advances the clock to time t: step = min(t − last time, 0.2) × speed. A long frame (a
    // device reset, a load) therefore moves the clock by at most 0.2 × speed; a time that runs
    // backwards (a restarted timeline) moves the clock back by the same difference × speed.
    void Advance(float t);
    void ResetClock() { clock_ = SpeedClock{}; }

    float Step() const { return clock_.step; }
    float Accumulated() const { return clock_.accumulated; }
    float LastTime() const { return clock_.lastTime; }
    const SpeedClock& Clock() const { return clock_; }
    void SetClock(const SpeedClock& clock) { clock_ = clock; }

private:
    SpeedClock clock_;
};

// Transparency in percent whose byte output is the matching alpha (0 % → 255, 100 % → 0).
inline constexpr float kTransparencyScale = -2.55f;
inline constexpr float kTransparencyOffset = 255.0f;
