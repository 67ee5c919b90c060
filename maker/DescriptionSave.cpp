#include "maker/DescriptionSave.h"

#include "tools/PackError.h"

namespace maker {

void SaveDescription(SceneModel& model, const std::filesystem::path& target) {
    (void)model;
    (void)target;
    // The description writer (objects to the packer's JSON) comes with the unpacker.
    throw gwpack::PackError("saving descriptions is not available in this build yet");
}

}  // namespace maker
