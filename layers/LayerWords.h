#pragma once
// Plain words (document/PlainWords.h) for the kinds of background layer.
#include <span>

#include "document/PlainWords.h"

namespace gw {
std::span<const ClassWords> LayerClassWords();
}
