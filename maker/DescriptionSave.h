#pragma once
// Saving a scene as a description: the scene's objects written as the packer's JSON by the
// description writer, with media paths relative to the description.

#include <filesystem>

#include "maker/SceneModel.h"

namespace maker {

// The description of the model as it would be saved at `target` (files named from its folder).
gwpack::Json DescribeModel(SceneModel& model, const std::filesystem::path& target);

// Writes the model to `target` (PackError when it cannot); the model then names `target` as its
// description.
void SaveDescription(SceneModel& model, const std::filesystem::path& target);

}  // namespace maker
