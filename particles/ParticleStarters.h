#pragma once
// Starter values (document/StarterValues.h) for the particle systems, static objects, glows, text
// and particle generators.
#include <span>

#include "document/StarterValues.h"

namespace gw {
std::span<const ClassStarters> ParticleClassStarters();
}
