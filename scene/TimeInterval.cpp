/*
 * Keeps time spans in a sorted vector in which no two overlap, so a lookup by time is a plain
 * forward scan. Reading a stream goes through the same insertion as other additions, so stored
 * spans are put in order and one that overlaps an earlier one is dropped.
 */
#include "scene/TimeInterval.h"

#include <algorithm>

#include "document/DocumentError.h"

namespace {

// a lies wholly before b.
bool Precedes(const Interval& a, const Interval& b) { return a.end < b.start; }

}  // namespace

bool IntervalSet::Insert(const Interval& interval) {
    // The first held interval that does not lie wholly before the new one: if the new one is
    // not wholly before it either, they overlap.
    const auto place = std::find_if(items_.begin(), items_.end(),
                                    [&](const Interval& held) { return !Precedes(held, interval); });
    // Both comparisons are strict, so spans that merely touch count as overlapping: with 0 to 5
    // held, 5 to 8 is refused and 6 to 8 goes in.
    if (place != items_.end() && !Precedes(interval, *place)) return false;
    items_.insert(place, interval);
    return true;
}

std::optional<Interval> IntervalSet::Around(float c) const {
    for (const Interval& held : items_) {
        if (held.end >= c) {
            // The span may still lie ahead of c, so callers compare c with its start: for 10 to
            // 12, c = 7 finds it and c = 6 finds nothing.
            if (held.start <= c + 3.0f) return held;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void IntervalSet::Read(DS_IOF_Virtual& stream) {
    int32_t count = 0;
    stream.ReadInt(count);
    if (count < 0) ThrowDocumentUnreadable();
    // Built aside and moved in at the end, so an exception partway leaves the held intervals as
    // they were.
    IntervalSet read;
    for (int32_t i = 0; i < count; ++i) {
        Interval interval;
        stream.ReadFloat(interval.start);
        stream.ReadFloat(interval.end);
        stream.ReadFloat(interval.fadeInEnd);
        stream.ReadFloat(interval.fadeOutStart);
        read.Insert(interval);
    }
    *this = std::move(read);
}

void IntervalSet::Write(DS_IOF_Virtual& stream) const {
    const auto count = static_cast<int32_t>(items_.size());
    stream.WriteInt(count);
    for (const Interval& interval : items_) {
        stream.WriteFloat(interval.start);
        stream.WriteFloat(interval.end);
        stream.WriteFloat(interval.fadeInEnd);
        stream.WriteFloat(interval.fadeOutStart);
    }
}
