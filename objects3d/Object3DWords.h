#pragma once
// Plain words (document/PlainWords.h) for the 3D objects.
#include <span>

#include "document/PlainWords.h"

namespace gw {
std::span<const ClassWords> Object3DClassWords();
}
