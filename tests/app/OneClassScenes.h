#pragma once
// The all-classes scene cut into scenes of one class each, so that what one class does to the
// device or to memory can be told apart from what its neighbours do.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace gwtest {

// One class of the all-classes scene and where it stands there.
struct OneClassCut {
    std::string name;     // "Slide4_Layer_FakeLake2D", "Slide1_Object_DS_RainConstructor"
    size_t slide = 0;     // index of its slide
    size_t visual = kNone;  // the visual object kept on the slide, or none (a layer alone)
    size_t sound = kNone;   // the sound object kept, or none

    static constexpr size_t kNone = static_cast<size_t>(-1);
};

inline void PrintTo(const OneClassCut& cut, std::ostream* out) { *out << cut.name; }

// Every layer alone on its slide, then every visual and sound object alone on its slide's layer.
std::vector<OneClassCut> OneClassCuts();

// The scene of one cut: its slide with only the kept object, then the first slide's layer alone
// for two seconds, so that playing it through starts the class's slide again and again. The
// background audio is left out; the embedded files stay.
std::vector<uint8_t> OneClassScene(const OneClassCut& cut);

}  // namespace gwtest
