// The plain words beside the classes (document/PlainWords.h) against the field lists: every
// class and field a description can name has its words, no words name a class or field that does
// not exist, and the words are short sentences.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "layers/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "scene/SlideContainer.h"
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

}  // namespace
