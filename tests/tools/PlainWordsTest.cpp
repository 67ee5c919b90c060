// The plain words beside the classes (document/PlainWords.h) against the field lists: every
// class and field a description can name has its words, no words name a class or field that does
// not exist, and the words are short sentences.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "layers/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "scene/SlideContainer.h"
#include "tools/EmbeddedFiles.h"
#include "tools/PlainWords.h"
#include "tools/SceneClasses.h"
#include "tools/SceneReference.h"
#include "tools/WideText.h"

namespace {

namespace fs = std::filesystem;

std::string Join(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) joined += "\n  " + item;
    return joined;
}

TEST(PlainWords, EveryClassAndFieldHasItsWords) {
    const gwpack::ClassCatalogue catalogue = gwpack::SceneClassCatalogue();
    ASSERT_GT(catalogue.Entries().size(), 40u);
    std::vector<std::string> missing;
    for (const auto& [name, entry] : catalogue.Entries()) {
        if (!entry.words) missing.push_back(name + " (the class)");
        for (const gwpack::FieldReference& field : entry.fields) {
            if (field.label.empty() || field.help.empty()) missing.push_back(name + ": " + field.declaredBy + "." + field.key);
        }
    }
    EXPECT_TRUE(missing.empty()) << "no plain words for:" << Join(missing);
}

TEST(PlainWords, NameOnlyClassesAndFieldsThatExist) {
    const gwpack::ClassCatalogue catalogue = gwpack::SceneClassCatalogue();
    std::map<std::string, std::set<std::string>> declared;  // class → the fields its own list declares
    for (const auto& [name, entry] : catalogue.Entries()) {
        declared[name];
        for (const gwpack::FieldReference& field : entry.fields) declared[field.declaredBy].insert(field.key);
    }
    std::vector<std::string> stray;
    std::set<std::string> seenClasses;
    for (const auto& table : gwpack::WordTables()) {
        for (const gw::ClassWords& words : table) {
            const std::string name = words.className;
            if (!seenClasses.insert(name).second) stray.push_back(name + " has words twice");
            if (!declared.count(name)) {
                stray.push_back(name + " is no class of a description, nor a base of one");
                continue;
            }
            std::set<std::string> seenFields;
            for (const gw::FieldWords& field : words.fields) {
                if (!seenFields.insert(field.field).second) stray.push_back(name + "." + field.field + " twice");
                bool exists = declared[name].count(field.field) != 0;
                // Words for a base's field, given by a class a description names.
                if (!exists && catalogue.Contains(name)) {
                    for (const gwpack::FieldReference& own : catalogue.Entries().at(name).fields) {
                        exists = exists || own.key == field.field;
                    }
                }
                if (!exists) stray.push_back(name + "." + field.field);
            }
        }
    }
    EXPECT_TRUE(stray.empty()) << "words that name nothing:" << Join(stray);
}

// A sentence: a capital or a number first (modes are told by their numbers), full stop last, one line, short enough for a status bar.
bool Sentence(const char* text, size_t most) {
    const size_t length = std::strlen(text);
    const unsigned char first = static_cast<unsigned char>(text[0]);
    return length > 0 && length <= most && (std::isupper(first) || std::isdigit(first)) &&
           (text[length - 1] == '.') && !std::strchr(text, '\n');
}

template <class Root>
void ExpectAddableFamily(std::vector<std::string>& faults) {
    for (const auto& [wide, make] : gwpack::PackableFamily<Root>::Classes()) {
        const std::string name = gwpack::Utf8FromWide(wide);
        const gw::ClassWords* words = gwpack::ClassWordsFor(name);
        if (!words) continue;  // reported by EveryClassAndFieldHasItsWords
        if (words->family == gw::ClassFamily::Shared || words->family == gw::ClassFamily::Parts) {
            faults.push_back(name + " can be added but is in the family \"" + gw::FamilyName(words->family) + "\"");
        }
        if (!*words->gallery) faults.push_back(name + " has no gallery picture");
    }
}

TEST(PlainWords, AreShortSentencesWithAFamilyAndAPicture) {
    const fs::path gallery = fs::path(GW_SCENES_DIR).parent_path() / "docs" / "gallery";
    std::vector<std::string> faults;
    for (const auto& table : gwpack::WordTables()) {
        for (const gw::ClassWords& words : table) {
            const std::string name = words.className;
            if (std::strlen(words.label) == 0 || std::strlen(words.label) > 32) faults.push_back(name + ": label");
            if (!Sentence(words.description, 120)) faults.push_back(name + ": description");
            if (*words.gallery && !fs::is_regular_file(gallery / words.gallery)) {
                faults.push_back(name + ": no picture docs/gallery/" + words.gallery);
            }
            for (const gw::FieldWords& field : words.fields) {
                const std::string where = name + "." + field.field;
                if (std::strlen(field.label) == 0 || std::strlen(field.label) > 32) faults.push_back(where + ": label");
                if (!Sentence(field.help, 160)) faults.push_back(where + ": help \"" + field.help + "\"");
            }
        }
    }
    ExpectAddableFamily<DS_ABObj_Constructor>(faults);
    ExpectAddableFamily<DS_2D_Light>(faults);
    ExpectAddableFamily<DS_SlideContainer>(faults);
    EXPECT_TRUE(faults.empty()) << Join(faults);
}

// A base class's field: the described class's own words first, then the base's.
TEST(PlainWords, AClassMayWordABaseFieldItsOwnWay) {
    const gw::FieldWords* smoke = gwpack::FieldWordsFor("DS_Smoke", "DS_Smoke", "Lifetime");
    ASSERT_NE(smoke, nullptr);
    EXPECT_STREQ(smoke->label, "Lifetime");
    const gw::FieldWords* flowCount = gwpack::FieldWordsFor("DS_FlowConstructor", "DS_BaseSpriteProp", "Count");
    ASSERT_NE(flowCount, nullptr);
    EXPECT_STREQ(flowCount->label, "How many");
    const gw::FieldWords* timelineFade = gwpack::FieldWordsFor("DS_TimeLineControl", "DS_TimeLineControl", "FadeIn");
    ASSERT_NE(timelineFade, nullptr);
    EXPECT_EQ(timelineFade->unit, gw::Unit::Hundredths);
    EXPECT_EQ(gwpack::FieldWordsFor("DS_FlowConstructor", "DS_BaseSpriteProp", "NoSuchField"), nullptr);
    EXPECT_EQ(gwpack::ClassWordsFor("DS_NoSuchClass"), nullptr);
}

// Every class of the family made with its defaults, its field slots given to `visit` with the
// packing context they take values in; a class that cannot be made so is a fault.
template <class Root, class Visit>
void ForEachDefaultSlot(std::vector<std::string>& faults, Visit visit) {
    for (const auto& [wide, make] : gwpack::PackableFamily<Root>::Classes()) {
        const std::string name = gwpack::Utf8FromWide(wide);
        // Defaults name common pictures and effects: the files are taken from the common module.
        gwpack::EmbeddedFiles files(fs::current_path(), fs::absolute("common_res.dll"));
        gwpack::PackContext context{gwpack::PackPlace("scene.json"), &files};
        std::unique_ptr<Root> object;
        try {
            // A slide needs its layer.
            gwpack::Json fields = gwpack::Json::object();
            if constexpr (std::is_same_v<Root, DS_SlideContainer>) fields["Layer"] = {{"Class", "DS_2D_Light"}};
            object = make(fields, context);
        } catch (const std::exception& problem) {
            faults.push_back(name + " cannot be made with its defaults: " + problem.what());
            continue;
        }
        for (const gwpack::FieldSlot& slot : gwpack::FieldSlotsOf<Root>(*object)) visit(name, slot, context);
    }
}

// Every choice a field offers is a value the packer takes for it, read back as the same number;
// and every list of choices is reached by some field the editor shows (none names a field that
// is not a number, or is a dead entry).
template <class Root>
void CheckFamilyChoices(std::set<const gw::ChoiceWords*>& reached, std::vector<std::string>& faults) {
    ForEachDefaultSlot<Root>(faults, [&](const std::string& name, const gwpack::FieldSlot& slot, gwpack::PackContext& context) {
        const auto choices = gwpack::FieldChoicesFor(name, slot.declaredBy, slot.name);
        if (choices.empty()) return;
        const std::string where = name + "." + slot.name;
        reached.insert(choices.data());
        if (slot.kind != gwpack::FieldKind::Integer) {
            faults.push_back(where + ": choices for a field that is not a whole number");
            return;
        }
        std::set<int64_t> values;
        for (const gw::ChoiceWords& choice : choices) {
            const std::string named = where + " choice " + std::to_string(choice.value);
            if (!values.insert(choice.value).second) faults.push_back(named + " twice");
            if (std::strlen(choice.label) == 0 || std::strlen(choice.label) > 40) faults.push_back(named + ": label");
            if (choice.value < slot.low || choice.value > slot.high) {
                faults.push_back(named + " outside " + std::to_string(slot.low) + " to " + std::to_string(slot.high));
                continue;
            }
            try {
                slot.apply(gwpack::Json(choice.value), context);
                if (slot.value() != gwpack::Json(choice.value)) faults.push_back(named + " reads back as " + slot.value().dump());
            } catch (const std::exception& problem) {
                faults.push_back(named + " refused: " + problem.what());
            }
        }
        if (choices.size() < 2) faults.push_back(where + ": fewer than two choices");
    });
}

TEST(PlainWords, ChoicesAreValuesTheFieldTakes) {
    std::set<const gw::ChoiceWords*> reached;
    std::vector<std::string> faults;
    CheckFamilyChoices<DS_ABObj_Constructor>(reached, faults);
    CheckFamilyChoices<DS_2D_Light>(reached, faults);
    CheckFamilyChoices<DS_SlideContainer>(reached, faults);
    size_t lists = 0;
    for (const auto& table : gwpack::WordTables()) {
        for (const gw::ClassWords& words : table) {
            for (const gw::FieldWords& field : words.fields) {
                if (field.choices.empty()) continue;
                ++lists;
                if (!reached.count(field.choices.data())) {
                    faults.push_back(std::string(words.className) + "." + field.field + ": its choices are shown for no field");
                }
            }
        }
    }
    EXPECT_GE(lists, 10u);  // the modes of flows, edges, timelines, text, blending, layers and effects
    EXPECT_TRUE(faults.empty()) << Join(faults);
}

// Every field the words call a switch is a whole number that takes 0 and 1 and reads them back
// (the editor shows it as a check box that writes them), and every switch in the tables is
// reached by a field the editor shows.
template <class Root>
void CheckFamilySwitches(std::set<const gw::FieldWords*>& reached, std::vector<std::string>& faults) {
    ForEachDefaultSlot<Root>(faults, [&](const std::string& name, const gwpack::FieldSlot& slot, gwpack::PackContext& context) {
        const std::string own = slot.name.substr(slot.name.rfind('.') == std::string::npos ? 0 : slot.name.rfind('.') + 1);
        const gw::FieldWords* words = gwpack::FieldWordsFor(name, slot.declaredBy, own);
        if (!words || words->unit != gw::Unit::Switch) return;
        reached.insert(words);
        const std::string where = name + "." + slot.name;
        if (slot.kind != gwpack::FieldKind::Integer) {
            faults.push_back(where + ": a switch that is not a whole number");
            return;
        }
        if (slot.low > 0 || slot.high < 1) {
            faults.push_back(where + ": a switch stored in " + std::to_string(slot.low) + " to " + std::to_string(slot.high));
            return;
        }
        if (!words->choices.empty()) faults.push_back(where + ": a switch with choices");
        for (int value : {1, 0}) {
            try {
                slot.apply(gwpack::Json(value), context);
                if (slot.value() != gwpack::Json(value)) faults.push_back(where + " reads " + std::to_string(value) + " back as " + slot.value().dump());
            } catch (const std::exception& problem) {
                faults.push_back(where + " refuses " + std::to_string(value) + ": " + problem.what());
            }
        }
    });
}

TEST(PlainWords, SwitchesAreWholeNumbersThatTakeZeroAndOne) {
    std::set<const gw::FieldWords*> reached;
    std::vector<std::string> faults;
    CheckFamilySwitches<DS_ABObj_Constructor>(reached, faults);
    CheckFamilySwitches<DS_2D_Light>(reached, faults);
    CheckFamilySwitches<DS_SlideContainer>(reached, faults);
    size_t switches = 0;
    for (const auto& table : gwpack::WordTables()) {
        for (const gw::ClassWords& words : table) {
            for (const gw::FieldWords& field : words.fields) {
                if (field.unit != gw::Unit::Switch) continue;
                ++switches;
                if (!reached.count(&field)) faults.push_back(std::string(words.className) + "." + field.field + ": a switch shown for no field");
            }
        }
    }
    EXPECT_GE(switches, 10u);  // flips, mirrors, wraps, strips, shading and flames
    EXPECT_TRUE(faults.empty()) << Join(faults);
}

}  // namespace
