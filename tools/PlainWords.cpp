/*
 * Finds the describing words of classes and their fields by searching the tables that the
 * subsystem folders provide. ClassWordsFor scans those tables for a class name; the field, choice
 * and place lookups build on it and try the described class before the classes that declare its
 * fields. Results point into the tables instead of copying them, and a name without an entry gives
 * null or an empty span.
 */
#include "tools/PlainWords.h"

#include "effects/EffectWords.h"
#include "layers/LayerWords.h"
#include "objects3d/Object3DWords.h"
#include "particles/ParticleWords.h"
#include "scene/SceneWords.h"
#include "sound/SoundWords.h"

namespace gwpack {
namespace {

const gw::FieldWords* OwnWords(const gw::ClassWords* words, std::string_view field) {
    if (!words) return nullptr;
    for (const gw::FieldWords& entry : words->fields) {
        if (field == entry.field) return &entry;
    }
    return nullptr;
}

}  // namespace

std::vector<std::span<const gw::ClassWords>> WordTables() {
    return {gw::SceneClassWords(),    gw::LayerClassWords(),    gw::ParticleClassWords(),
            gw::EffectClassWords(),   gw::Object3DClassWords(), gw::SoundClassWords()};
}

const gw::ClassWords* ClassWordsFor(std::string_view className) {
    // The list of tables is built on the first call and kept. The scan is linear, and the first
    // exact, case-sensitive match in table order wins.
    static const std::vector<std::span<const gw::ClassWords>> tables = WordTables();
    for (const auto& table : tables) {
        for (const gw::ClassWords& words : table) {
            if (className == words.className) return &words;
        }
    }
    return nullptr;
}

const gw::FieldWords* FieldWordsFor(std::string_view describedClass, std::string_view declaringClass,
                                    std::string_view field) {
    // An own entry is returned even when its choices are empty, so FieldChoicesFor then gives none
    // and does not consult the declaring class.
    if (const gw::FieldWords* own = OwnWords(ClassWordsFor(describedClass), field)) return own;
    return OwnWords(ClassWordsFor(declaringClass), field);
}

std::span<const gw::ChoiceWords> FieldChoicesFor(std::string_view describedClass, std::string_view declaringClass,
                                                 std::string_view shownName) {
    const size_t dot = shownName.rfind('.');
    const std::string_view key = dot == std::string_view::npos ? shownName : shownName.substr(dot + 1);
    const gw::FieldWords* words = FieldWordsFor(describedClass, declaringClass, key);
    return words ? words->choices : std::span<const gw::ChoiceWords>{};
}

std::span<const gw::PlaceWords> PlacesFor(std::string_view describedClass,
                                          std::span<const std::string> declaringClasses) {
    // Words that name no places do not end the search; the next declaring class is tried.
    if (const gw::ClassWords* own = ClassWordsFor(describedClass); own && !own->places.empty()) return own->places;
    for (const std::string& declaring : declaringClasses) {
        if (const gw::ClassWords* words = ClassWordsFor(declaring); words && !words->places.empty()) return words->places;
    }
    return {};
}

}  // namespace gwpack
