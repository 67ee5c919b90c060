#pragma once
// A scene description naming every class the packer can make: one slide per layer class, each
// holding one object of every visual class and one of every sound class, all at their own
// defaults. For checks that must cover every class the player knows, whatever classes are added
// later (the per-frame allocation count, the frame-cost benchmark).

#include "tools/JsonFields.h"

namespace gwpack {

// `displaySeconds` is each slide's display time (fades of one second on either side).
Json EveryClassDescription(int displaySeconds = 6);

}  // namespace gwpack
