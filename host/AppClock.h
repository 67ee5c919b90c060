#pragma once
#include <windows.h>

// The application clock: seconds since Start, from the high-resolution performance counter, or
// from the multimedia millisecond clock where the system has no such counter.
class AppClock {
public:
    enum class Source { PerformanceCounter, MultimediaTimer };

    // Picks the performance counter when the system reports a frequency for it.
    AppClock();
    explicit AppClock(Source source);

    Source source() const { return source_; }
    void Start();
    // Seconds since Start; 0 before the clock was started.
    float Seconds() const;

private:
    LONGLONG Now() const;

    Source source_;
    LONGLONG frequency_ = 1000;  // ticks per second of the chosen source
    LONGLONG base_ = 0;
    bool started_ = false;
};
