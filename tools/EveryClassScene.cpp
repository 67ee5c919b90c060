/*
 * Reads the two class registries that static registration fills, sorting the object constructors
 * into visuals and sounds and then repeating both lists in a slide for each layer class. A class
 * not yet registered at the time of the call is left out.
 */
#include "tools/EveryClassScene.h"

#include "layers/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "tools/SceneClasses.h"

namespace gwpack {

namespace {

// Sound constructors go in a slide's "Sounds": the classes that play a WAV file.
bool IsSoundClass(const std::string& name) {
    // The match is case-sensitive and anywhere in the name; a name with neither word, such as
    // "DS_FlowConstructor", counts as a visual.
    return name.find("WAV") != std::string::npos || name.find("Sound") != std::string::npos;
}

}  // namespace

Json EveryClassDescription(int displaySeconds) {
    Json visuals = Json::array(), sounds = Json::array();
    for (const auto& [name, make] : PackableFamily<DS_ABObj_Constructor>::Classes()) {
        const std::string utf8 = Utf8FromWide(name);
        (IsSoundClass(utf8) ? sounds : visuals).push_back(Json{{"Class", utf8}});
    }
    Json slides = Json::array();
    // Both lists must be complete by now, since each slide takes its own copy: 3 layers and 10
    // constructors give 30 objects.
    for (const auto& [name, make] : PackableFamily<DS_2D_Light>::Classes()) {
        const std::string utf8 = Utf8FromWide(name);
        slides.push_back(Json{{"Name", utf8},
                              {"FadeIn", 1},
                              {"Display", displaySeconds},
                              {"FadeOut", 1},
                              {"Layer", Json{{"Class", utf8}}},
                              {"Visuals", visuals},
                              {"Sounds", sounds}});
    }
    return Json{{"Slides", slides}};
}

}  // namespace gwpack
