#pragma once
// Starter values (document/StarterValues.h) for the sound objects.
#include <span>

#include "document/StarterValues.h"

namespace gw {
std::span<const ClassStarters> SoundClassStarters();
}
