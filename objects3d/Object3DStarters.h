#pragma once
// Starter values (document/StarterValues.h) for the 3D objects.
#include <span>

#include "document/StarterValues.h"

namespace gw {
std::span<const ClassStarters> Object3DClassStarters();
}
