#pragma once
// Plain words (document/PlainWords.h) for the slide show, slides, object timelines, edge
// controls, cameras and the fields every object shares.
#include <span>

#include "document/PlainWords.h"

namespace gw {
std::span<const ClassWords> SceneClassWords();
}
