#pragma once
// Plain words (document/PlainWords.h) for the screen effects.
#include <span>

#include "document/PlainWords.h"

namespace gw {
std::span<const ClassWords> EffectClassWords();
}
