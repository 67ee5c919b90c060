#pragma once
#include <string>

#include "tools/ClassReference.h"

namespace gwpack {

// Every class a scene description can name (and every class their fields hold), described from
// the packer's field lists with their plain words.
ClassCatalogue SceneClassCatalogue();

// The reference page of those classes (docs/classes.md).
std::string SceneClassReference();

}  // namespace gwpack
