#include "tools/SceneReference.h"

#include <map>
#include <set>
#include <vector>

#include "layers/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "tools/ClassReference.h"
#include "tools/PlainWords.h"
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

// The objects by family, in the families' order; a class without words comes last.
std::vector<ReferenceGroup> ObjectGroups(ClassCatalogue& catalogue) {
    const ReferenceGroup all = FamilyGroup<DS_ABObj_Constructor>(catalogue, "", "");
    std::map<int, ReferenceGroup> byFamily;
    for (const std::string& name : all.classes) {
        const gw::ClassWords* words = ClassWordsFor(name);
        const int family = words ? static_cast<int>(words->family) : 1000;
        ReferenceGroup& group = byFamily[family];
        if (group.title.empty()) {
            group.title = std::string("Objects: ") + (words ? gw::FamilyName(words->family) : "other");
            group.position = "a slide's `Visuals` and `Sounds`";
        }
        group.classes.push_back(name);
    }
    std::vector<ReferenceGroup> groups;
    for (auto& [family, group] : byFamily) groups.push_back(std::move(group));
    return groups;
}

// The catalogue of every class a description can name (and the classes their fields hold), and
// the page's groups of them.
std::vector<ReferenceGroup> DescribeEveryClass(ClassCatalogue& catalogue) {
    std::vector<ReferenceGroup> groups;
    DS_SlideShow_Light show;
    catalogue.Add(show);
    groups.push_back({"The slide show", "the description itself", {Utf8FromWide(DS_SlideShow_Light::kClassName)}});
    groups.push_back(FamilyGroup<DS_SlideContainer>(catalogue, "Slides", "`Slides`"));
    groups.push_back(FamilyGroup<DS_2D_Light>(catalogue, "Backgrounds", "a slide's `Layer`"));
    for (ReferenceGroup& group : ObjectGroups(catalogue)) groups.push_back(std::move(group));
    // Whatever the fields above hold: timelines, cameras, edge controls, audio files.
    ReferenceGroup parts{"Parts", "objects held by a field", {}};
    std::set<std::string> named;
    for (const ReferenceGroup& group : groups) named.insert(group.classes.begin(), group.classes.end());
    for (const auto& [name, entry] : catalogue.Entries()) {
        if (!named.count(name)) parts.classes.push_back(name);
    }
    groups.push_back(std::move(parts));
    return groups;
}

}  // namespace

ClassCatalogue SceneClassCatalogue() {
    ClassCatalogue catalogue;
    DescribeEveryClass(catalogue);
    return catalogue;
}

std::string SceneClassReference() {
    ClassCatalogue catalogue;
    const std::vector<ReferenceGroup> groups = DescribeEveryClass(catalogue);
    return ClassReferenceMarkdown(catalogue, groups);
}

}  // namespace gwpack
