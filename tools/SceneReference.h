#pragma once
#include <string>

namespace gwpack {

// The reference page of every class the packer can make (docs/classes.md): the slide show,
// then the slides, layers and objects registered in SceneClasses.cpp, then every class their
// fields hold.
std::string SceneClassReference();

}  // namespace gwpack
