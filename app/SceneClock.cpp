/*
 * Turns application time into scene time by collecting jumps in behind_: a leap from 100 to 200
 * adds 40, so the scene shows 160.
 */
#include "app/SceneClock.h"

float SceneClock::SceneTime(float applicationTime) {
    if (started_) {
        const float step = applicationTime - lastApplicationTime_;
        if (step < 0.0f) {
            behind_ += step;
        } else if (step > kLongestStep) {
            behind_ += step - kLongestStep;
        }
    }
    started_ = true;
    lastApplicationTime_ = applicationTime;
    return behind_ == 0.0 ? applicationTime : static_cast<float>(applicationTime - behind_);
}
