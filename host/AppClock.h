#pragma once
#include <windows.h>

// The application clock: seconds since Start, from the high-resolution performance counter, or
// from the multimedia millisecond clock where the system has no such counter. While nobody can
// see the saver the clock is held: the time spent held does not count, so a scene resumes where
// it stood instead of racing to catch up.
class AppClock {
public:
    enum class Source { PerformanceCounter, MultimediaTimer };

    // Picks the performance counter when the system reports a frequency for it.
    AppClock();
    explicit AppClock(Source source);

    Source source() const { return source_; }
    void Start();
    // Seconds since Start, less the time spent held; 0 before the clock was started.
    float Seconds() const;
    // Holding stops the count at its present value; Release lets it go on from there. Holding a
    // held clock, or releasing a running one, changes nothing.
    void Hold();
    void Release();
    bool Held() const { return held_; }

private:
    LONGLONG Now() const;

    Source source_;
    LONGLONG frequency_ = 1000;  // ticks per second of the chosen source
    LONGLONG base_ = 0;
    bool started_ = false;
    bool held_ = false;
    LONGLONG heldAt_ = 0;
};
