#pragma once
// Plain words (document/PlainWords.h) for sounds and the background music's files.
#include <span>

#include "document/PlainWords.h"

namespace gw {
std::span<const ClassWords> SoundClassWords();
}
