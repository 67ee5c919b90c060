// The starter values beside the classes (document/StarterValues.h) against the field lists: every
// class the Maker can add has them, each names a field of its class, and the field takes the value
// through the packer's own conversion, for small and large pictures alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "layers/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "tools/EmbeddedFiles.h"
#include "tools/PackError.h"
#include "tools/SceneClasses.h"
#include "tools/StarterValues.h"
#include "tools/WideText.h"

namespace {

namespace fs = std::filesystem;
using gwpack::FieldKind;
using gwpack::Json;

// Starts each item on an indented line of its own, so that one failed expectation shows all the
// problems gathered. An empty list gives an empty string.
std::string Join(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) joined += "\n  " + item;
    return joined;
}

// Every class of a family: its name and a fresh object made with the packer's defaults.
template <class Root>
std::set<std::string> ClassNames() {
    // The registry keeps wide names, while the starter tables are compared as narrow strings, so
    // the names are converted to UTF-8 here.
    std::set<std::string> names;
    for (const auto& [name, make] : gwpack::PackableFamily<Root>::Classes()) names.insert(gwpack::Utf8FromWide(name));
    return names;
}

// Makes an object of the named class from an empty description and lists its field slots. The
// caller owns the object through keep and has to hold it as long as it uses the slots, which set
// and read that object's fields. A name the family lacks makes at() throw, which the caller
// records as a problem.
template <class Root>
std::vector<gwpack::FieldSlot> SlotsOfNew(const std::string& className, std::unique_ptr<Root>& keep, gwpack::PackContext& context) {
    keep = gwpack::PackableFamily<Root>::Classes().at(gwpack::WideFromUtf8(className))(Json::object(), context);
    return gwpack::FieldSlotsOf<Root>(*keep);
}

TEST(StarterValues, EveryClassTheMakerAddsHasThemOnceAndNoTableNamesAnUnknownClass) {
    const std::set<std::string> objects = ClassNames<DS_ABObj_Constructor>();
    const std::set<std::string> layers = ClassNames<DS_2D_Light>();
    // With hardly any classes registered, the search for missing starter values below would have
    // almost nothing to look through, so the test stops here instead.
    ASSERT_GE(objects.size(), 40u);
    // Problems are collected rather than asserted one by one, so a single run names every class
    // that needs attention.
    std::vector<std::string> problems;
    std::set<std::string> seen;
    for (const auto& table : gwpack::StarterTables()) {
        for (const gw::ClassStarters& starters : table) {
            const std::string name = starters.className;
            // The set spans all the tables, so a class repeated in a different table is caught as
            // well as one repeated in the same table.
            if (!seen.insert(name).second) problems.push_back(name + " has starter values twice");
            if (!objects.count(name) && !layers.count(name)) problems.push_back(name + " is not a class");
            if (starters.values.empty()) problems.push_back(name + " has an empty table");
        }
    }
    // The loop above goes from table entries to classes; this one goes the other way and finds
    // registered classes that no table mentions.
    for (const std::set<std::string>* family : {&objects, &layers}) {
        for (const std::string& name : *family) {
            if (!seen.count(name)) problems.push_back(name + " has no starter values");
        }
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// Each entry set on a new object of its class, for the reference picture, a 4K photo and a small
// one: the field exists, takes the value, and (for values as written) holds what was given.
TEST(StarterValues, EveryEntryNamesAFieldOfItsClassWithAValueItTakes) {
    // Decides which family a name is made from: whatever is not a layer is tried as an object.
    const std::set<std::string> layers = ClassNames<DS_2D_Light>();
    const gwpack::PictureExtent pictures[] = {{1024, 640}, {3840, 2160}, {320, 200}};
    std::vector<std::string> problems;
    size_t checked = 0;
    for (const auto& table : gwpack::StarterTables()) {
        for (const gw::ClassStarters& starters : table) {
            const std::string name = starters.className;
            for (const gwpack::PictureExtent& picture : pictures) {
                // Everything from here on is made anew for each picture, so a value set for one
                // size cannot carry over to the next. The context points to files, which therefore
                // has to be declared first.
                gwpack::EmbeddedFiles files(fs::current_path(), fs::absolute("common_res.dll"));
                gwpack::PackContext context{gwpack::PackPlace("starters"), &files};
                // Only one of these two is filled, depending on the family. Both stand before
                // slots so that the object outlives them.
                std::unique_ptr<DS_ABObj_Constructor> object;
                std::unique_ptr<DS_2D_Light> layer;
                std::vector<gwpack::FieldSlot> slots;
                try {
                    slots = layers.count(name) ? SlotsOfNew<DS_2D_Light>(name, layer, context)
                                               : SlotsOfNew<DS_ABObj_Constructor>(name, object, context);
                } catch (const std::exception& problem) {
                    problems.push_back(name + ": " + problem.what());
                    continue;
                }
                for (const gw::StarterValue& value : starters.values) {
                    const std::string where = name + "." + value.field + " = " + value.json + " (picture " +
                                              std::to_string(static_cast<int>(picture.width)) + " wide)";
                    const gwpack::FieldSlot* slot = nullptr;
                    for (const gwpack::FieldSlot& each : slots) {
                        if (each.name == value.field) slot = &each;
                    }
                    if (!slot) {
                        problems.push_back(where + ": no such field");
                        continue;
                    }
                    Json json;
                    try {
                        // The value is first scaled to the picture, then put through the packer's
                        // conversion. Either step may throw; the entry is then reported and the
                        // next one tried.
                        json = gwpack::StarterJson(value, picture);
                        slot->apply(json, context);
                    } catch (const std::exception& problem) {
                        problems.push_back(where + ": " + problem.what());
                        continue;
                    }
                    // The range is checked on the scaled number, not the written one: a 56 that
                    // follows the height becomes 189 for the 2160 picture and 18 for the 200 one.
                    // The type test comes first, so get is reached only for integers.
                    if (slot->kind == FieldKind::Integer &&
                        (!json.is_number_integer() || json.get<int64_t>() < slot->low || json.get<int64_t>() > slot->high)) {
                        problems.push_back(where + ": outside " + std::to_string(slot->low) + " to " + std::to_string(slot->high));
                    }
                    // Only unscaled integers and strings are read back. A fraction stored as a
                    // float need not return the same double, and lists and objects are not
                    // compared.
                    const bool plain = json.is_number_integer() || json.is_string();
                    if (plain && value.scale == gw::StarterScale::None && slot->value() != json) {
                        problems.push_back(where + ": the field holds " + slot->value().dump());
                    }
                    // Counts each entry once per picture, so passing the floor of 200 below takes
                    // at least 67 entries.
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 200u);
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// Places and sizes follow the slide's picture: across with its width, down and in size with its
// height; integers stay integers, what is not placed stays as written.
TEST(StarterValues, PlacesAndSizesFollowThePicture) {
    // Against the 1024 × 640 reference, the first picture doubles both axes and the second only
    // the width, which shows which axis a number follows.
    const gwpack::PictureExtent twice{2048, 1280};
    const gwpack::PictureExtent wide{2048, 640};
    const auto placed = [](const char* json, gwpack::PictureExtent picture, gw::StarterScale scale = gw::StarterScale::Picture) {
        return gwpack::StarterJson(gw::StarterValue{"Field", json, scale}, picture);
    };
    EXPECT_EQ(placed("[512, 320, 7]", twice), Json::parse("[1024, 640, 7]"));
    EXPECT_EQ(placed("[512, 320, 7]", wide), Json::parse("[1024, 320, 7]"));
    EXPECT_EQ(placed("[[0, 640, 0], [100, 400, 0]]", wide), Json::parse("[[0, 640, 0], [200, 400, 0]]"));
    // Left, Right and ExtraX double with the width, while Top, Bottom and ExtraY follow the
    // unchanged height.
    EXPECT_EQ(placed("{\"Left\": 10, \"Right\": 20, \"Top\": 30, \"Bottom\": 40, \"ExtraX\": 5, \"ExtraY\": 6}", wide),
              Json::parse("{\"Left\": 20, \"Right\": 40, \"Top\": 30, \"Bottom\": 40, \"ExtraX\": 10, \"ExtraY\": 6}"));
    EXPECT_EQ(placed("{\"Height\": 64, \"Weight\": 700, \"Face\": \"Georgia\"}", twice),
              Json::parse("{\"Height\": 128, \"Weight\": 700, \"Face\": \"Georgia\"}"));
    EXPECT_EQ(placed("56", twice), Json(112));
    // The type is checked separately because Json compares 86 and 86.0 as equal.
    EXPECT_TRUE(placed("57", gwpack::PictureExtent{1024, 960}).is_number_integer());
    EXPECT_EQ(placed("57", gwpack::PictureExtent{1024, 960}), Json(86));  // 85.5 rounds away from zero
    EXPECT_DOUBLE_EQ(placed("40.0", twice).get<double>(), 80.0);
    EXPECT_EQ(placed("[512, 320, 7]", twice, gw::StarterScale::None), Json::parse("[512, 320, 7]"));
    EXPECT_EQ(placed("\"#FFF0C8\"", twice), Json("#FFF0C8"));
    // Malformed text has to surface as the packer's own error, not as the JSON parser's exception.
    EXPECT_THROW(placed("[512,", twice), gwpack::PackError);
}

}  // namespace
