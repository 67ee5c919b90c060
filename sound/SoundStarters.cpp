#include "sound/SoundStarters.h"

namespace gw {
namespace {

// A comfortable volume, below full, so that music does not startle; the file is the user's own.
constexpr StarterValue kWav[] = {
    {"Volume", "80"},
};

constexpr ClassStarters kClasses[] = {
    {"DS_WAV_Constructor", kWav},
};

}  // namespace

std::span<const ClassStarters> SoundClassStarters() { return kClasses; }

}  // namespace gw
