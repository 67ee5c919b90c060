#pragma once
// Plain words (document/PlainWords.h) for the particle systems, static objects, glows, text and
// particle generators.
#include <span>

#include "document/PlainWords.h"

namespace gw {
std::span<const ClassWords> ParticleClassWords();
}
