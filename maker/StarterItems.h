#pragma once
// New items as a person adds them: from the "Add" list or by a quick command (a caption, music).
// Each gets its class's starter values (document/StarterValues.h), placed for the picture of the
// slide it goes on, so that it shows something pleasant at once; items read from a description
// keep their class's own defaults.

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

#include "maker/SceneModel.h"

namespace maker {

// The size of the picture of the slide's layer, in pixels; that of the common background when it
// cannot be read.
SIZE SlidePictureSize(SceneModel& model, size_t slide);

// A new object of the class with its starter values for the slide's picture, then `own` values
// over them (field names as the field slots name them: {"Text": "...", "Wav": "..."}). PackError
// for an unknown class or a value a field refuses.
std::unique_ptr<DS_ABObj_Constructor> MakeStarterObject(SceneModel& model, const std::wstring& className, size_t slide,
                                                        const Json& own = Json::object());

// A new layer of the class with its starter values for the slide's picture.
SharedHandle<DS_2D_Light> MakeStarterLayer(SceneModel& model, const std::wstring& className, size_t slide);

}  // namespace maker
