#include "host/AppClock.h"

#include <mmsystem.h>

AppClock::AppClock() : AppClock(Source::PerformanceCounter) {}

AppClock::AppClock(Source source) : source_(source) {
    LARGE_INTEGER frequency;
    if (source_ == Source::PerformanceCounter && QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        frequency_ = frequency.QuadPart;
    } else {
        // Also reached when the counter was requested but is not available, so source() tells the
        // clock in use, not the one asked for.
        source_ = Source::MultimediaTimer;
        frequency_ = 1000;
    }
}

LONGLONG AppClock::Now() const {
    if (source_ == Source::PerformanceCounter) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }
    return static_cast<LONGLONG>(timeGetTime());
}

void AppClock::Start() {
    base_ = Now();
    started_ = true;
    held_ = false;
}

void AppClock::Hold() {
    if (held_) return;
    heldAt_ = Now();
    held_ = true;
}

void AppClock::Release() {
    if (!held_) return;
    held_ = false;
    // The base moves on by the time held, so the count goes on from where it stopped.
    base_ += Now() - heldAt_;
}

float AppClock::Seconds() const {
    if (!started_) return 0.0f;
    LONGLONG elapsed = (held_ ? heldAt_ : Now()) - base_;
    if (source_ == Source::MultimediaTimer) {
        // The millisecond clock wraps after 49.7 days; the difference of the low 32 bits is
        // still right across one wrap.
        elapsed = static_cast<LONGLONG>(static_cast<DWORD>(elapsed));
    }
    return static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(frequency_));
}
