#pragma once
// Starter values (document/StarterValues.h) for the screen effects.
#include <span>

#include "document/StarterValues.h"

namespace gw {
std::span<const ClassStarters> EffectClassStarters();
}
