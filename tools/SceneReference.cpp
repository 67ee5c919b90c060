/*
 * Builds the class reference text from one shared catalogue and an ordered list of groups. The
 * slide show enters first, then each registered family is run against the catalogue while its
 * names fill a group of their own, and a last group collects the catalogue's remaining names. That
 * remainder is found by comparing names, so the last group has to be worked out after the families
 * have run.
 */
#include "tools/SceneReference.h"

#include <set>
#include <vector>

#include "layers/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "tools/ClassReference.h"
#include "tools/SceneClasses.h"

namespace gwpack {
namespace {

template <class Root>
ReferenceGroup FamilyGroup(ClassCatalogue& catalogue, std::string title, std::string position) {
    ReferenceGroup group{std::move(title), std::move(position), {}};
    for (const auto& [name, describe] : PackableFamily<Root>::Descriptions()) {
        describe(catalogue);
        group.classes.push_back(Utf8FromWide(name));
    }
    return group;
}

}  // namespace

std::string SceneClassReference() {
    ClassCatalogue catalogue;
    std::vector<ReferenceGroup> groups;
    DS_SlideShow_Light show;
    catalogue.Add(show);
    groups.push_back({"The slide show", "the description itself", {Utf8FromWide(DS_SlideShow_Light::kClassName)}});
    groups.push_back(FamilyGroup<DS_SlideContainer>(catalogue, "Slides", "`Slides`"));
    groups.push_back(FamilyGroup<DS_2D_Light>(catalogue, "Layers", "a slide's `Layer`"));
    groups.push_back(FamilyGroup<DS_ABObj_Constructor>(catalogue, "Objects", "a slide's `Visuals` and `Sounds`"));
    // Whatever the fields above hold: timelines, cameras, edge controls, audio files.
    ReferenceGroup parts{"Parts", "objects held by a field", {}};
    std::set<std::string> named;
    for (const ReferenceGroup& group : groups) named.insert(group.classes.begin(), group.classes.end());
    // Leftovers are classes the catalogue holds that no group above names; a class listed under
    // Slides, say, is not repeated here.
    for (const auto& [name, entry] : catalogue.Entries()) {
        if (!named.count(name)) parts.classes.push_back(name);
    }
    groups.push_back(std::move(parts));
    return ClassReferenceMarkdown(catalogue, groups);
}

}  // namespace gwpack
