#pragma once
// What a class starts with when a person adds it in the Maker, so that it shows something pleasant
// at once: rain that falls, snow that drifts, a clock in a corner. The classes' own defaults
// (their Fields(v) lists) stay what stored documents rely on; these values are only given to a new
// item made from the "Add" list or by one of the Maker's quick commands.
//
// One table per subsystem folder beside the plain words (particles/ParticleStarters.cpp, ...),
// keyed by class name. Each value names a field as the editor's field slots do (a member
// section's field as "Timeline.Mode", a base field a class hides as "DS_ViewObjCtrl.Speed") and is
// written as a scene description writes it, in stored units. The packer's tests check every entry
// against the field lists: the field exists and takes the value.

#include <cstdint>
#include <span>

namespace gw {

// Starter places and sizes are given for a picture of this size (that of the common background
// and the gallery's pictures); a value that follows the picture is scaled to the slide's own.
inline constexpr int kStarterPictureWidth = 1024;
inline constexpr int kStarterPictureHeight = 640;

enum class StarterScale : uint8_t {
    None,     // the value as written
    Picture,  // pixels of the picture: points and corners scale across and down with it, a
              // length (a size, a speed in pixels) and a rectangle's or font's height with its height
};

struct StarterValue {
    const char* field;  // the field slot's name
    const char* json;   // the value as a description writes it
    StarterScale scale = StarterScale::None;
};

struct ClassStarters {
    const char* className;
    std::span<const StarterValue> values;
};

}  // namespace gw
