#pragma once
// The scene that holds every class the player reads: scenes/reliability.json packed as the packer
// does, joined by every class of the document tests' sample document that the description does
// not name yet (classes added since arrive there first). The reliability tests damage, reset
// and run it.

#include <cstdint>
#include <string>
#include <vector>

namespace gwtest {

// The document's bytes (made once per test program).
const std::vector<uint8_t>& AllClassesDocument();

// The scene description again with values that are valid encodings but absurd, packed as
// above (without the sample's newcomers).
enum class AbsurdValues {
    Huge,            // every count 4 000 000 000, every other whole number the largest int
    Zero,            // every whole number 0: no particles, empty strips, zero sizes and durations
    Negative,        // every fraction negative
    SelfReference,   // every picture and file names the program's own scene document
    DamagedThirdByte,  // every whole number with its third byte set, as one damaged byte leaves it:
                       // counts of some two and a half million, sizes far beyond any picture
};
// With `onlyClass`, only the objects of that class change.
std::vector<uint8_t> AbsurdDocument(AbsurdValues kind, const std::string& onlyClass = {});

// Every class name registered with the three reader families (objects, layers, slides).
std::vector<std::wstring> RegisteredClassNames();

// True when bytes hold a class header naming `name` (the stored string: marker, length, text).
bool HoldsClassHeader(const std::vector<uint8_t>& bytes, const std::wstring& name);
// Where the first such header starts (bytes.size() when there is none).
size_t ClassHeaderOffset(const std::vector<uint8_t>& bytes, const std::wstring& name);

// The length of the scene in seconds: every slide's fade-in, display and fade-out.
float AllClassesShowSeconds();

}  // namespace gwtest
