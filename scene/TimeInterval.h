#pragma once
#include <optional>
#include <vector>

#include "document/Stream.h"

// An authored span of visibility, in seconds: visible from start, fully visible from
// fadeInEnd, fading out from fadeOutStart, gone at end.
struct Interval {
    float start = 0.0f;
    float end = 0.0f;
    float fadeInEnd = 0.0f;
    float fadeOutStart = 0.0f;

    bool operator==(const Interval&) const = default;
};

// Intervals ordered by position. Two intervals that overlap count as the same place, so an
// interval overlapping one already held is not added. Stream form: int count, then each
// interval as four floats start, end, fade-in end, fade-out start.
class IntervalSet {
public:
    // False (and nothing changes) when the interval overlaps one already held.
    bool Insert(const Interval& interval);

    // The first interval whose end is at or after c, when it starts no later than c + 3.
    std::optional<Interval> Around(float c) const;

    const std::vector<Interval>& Items() const { return items_; }
    bool operator==(const IntervalSet&) const = default;

    void Read(DS_IOF_Virtual& stream);
    void Write(DS_IOF_Virtual& stream) const;

private:
    std::vector<Interval> items_;  // in order: each ends before the next starts
};
