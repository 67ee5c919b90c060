#pragma once

// The time a monitor's scene is shown at. It follows the application time step by step, except
// across a jump: a clock set back (or a counter that restarted) would hold every slide and
// timeline until the clock caught up again, possibly for hours, and a clock that leapt ahead
// after sleep would skip the scene to wherever the leap landed. A step backwards moves the scene
// by nothing and a step longer than kLongestStep by kLongestStep; from there it follows the
// application time again. In an ordinary run the scene time is the application time itself.
class SceneClock {
public:
    static constexpr float kLongestStep = 60.0f;

    // The scene time for this frame's application time.
    float SceneTime(float applicationTime);

private:
    bool started_ = false;
    float lastApplicationTime_ = 0.0f;
    // Application time minus scene time; changed only by jumps.
    double behind_ = 0.0;
};
