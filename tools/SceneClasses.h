#pragma once
// The classes a scene description can name with "Class", by reader family. Each family's table
// is filled by SceneClasses.cpp, one line per class; nothing about a class's fields is written
// there (they come from its own field list). UnpackableClasses tells which classes the player
// can read but the packer cannot make, so that a class added to the player without its line
// here is noticed by the tests.

#include <string>
#include <vector>

#include "document/ReaderRegistry.h"
#include "tools/JsonFields.h"

namespace gwpack {

template <class Root>
std::vector<std::wstring> UnpackableClasses() {
    std::vector<std::wstring> missing;
    const auto& packable = PackableFamily<Root>::Classes();
    for (const auto& [name, factory] : IOF_Virtual_ReaderII<Root>::Entries()) {
        if (!packable.count(name)) missing.push_back(name);
    }
    return missing;
}

}  // namespace gwpack
