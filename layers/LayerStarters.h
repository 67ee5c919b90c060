#pragma once
// Starter values (document/StarterValues.h) for the kinds of slide background.
#include <span>

#include "document/StarterValues.h"

namespace gw {
std::span<const ClassStarters> LayerClassStarters();
}
