#include "tools/StarterValues.h"

#include <cmath>

#include "effects/EffectStarters.h"
#include "layers/LayerStarters.h"
#include "objects3d/Object3DStarters.h"
#include "particles/ParticleStarters.h"
#include "sound/SoundStarters.h"
#include "tools/PackError.h"

namespace gwpack {
namespace {

// A number scaled, keeping integers integers.
Json Scaled(const Json& number, double factor) {
    if (number.is_number_integer()) return static_cast<int64_t>(std::llround(number.get<double>() * factor));
    if (number.is_number()) return number.get<double>() * factor;
    return number;
}

// [x, y] or [x, y, z]: across and down; a list of them (a quad's corners) each.
Json ScaledPoints(const Json& value, double across, double down) {
    Json scaled = value;
    if (!value.empty() && value[0].is_array()) {
        for (Json& corner : scaled) corner = ScaledPoints(corner, across, down);
        return scaled;
    }
    if (scaled.size() > 0) scaled[0] = Scaled(value[0], across);
    if (scaled.size() > 1) scaled[1] = Scaled(value[1], down);
    return scaled;
}

Json Placed(const Json& value, double across, double down) {
    if (value.is_number()) return Scaled(value, down);
    if (value.is_array()) return ScaledPoints(value, across, down);
    if (value.is_object()) {
        // A rectangle with its centre, or a font.
        Json scaled = value;
        for (auto& [key, member] : scaled.items()) {
            if (key == "Left" || key == "Right" || key == "ExtraX") member = Scaled(member, across);
            if (key == "Top" || key == "Bottom" || key == "ExtraY" || key == "Height") member = Scaled(member, down);
        }
        return scaled;
    }
    return value;
}

}  // namespace

std::vector<std::span<const gw::ClassStarters>> StarterTables() {
    return {gw::LayerClassStarters(), gw::ParticleClassStarters(), gw::EffectClassStarters(),
            gw::Object3DClassStarters(), gw::SoundClassStarters()};
}

const gw::ClassStarters* StartersFor(std::string_view className) {
    static const std::vector<std::span<const gw::ClassStarters>> tables = StarterTables();
    for (const auto& table : tables) {
        for (const gw::ClassStarters& starters : table) {
            if (className == starters.className) return &starters;
        }
    }
    return nullptr;
}

Json StarterJson(const gw::StarterValue& value, PictureExtent picture) {
    Json json;
    try {
        json = Json::parse(value.json);
    } catch (const Json::parse_error&) {
        throw PackError(std::string("starter value of ") + value.field + " is not JSON: " + value.json);
    }
    if (value.scale != gw::StarterScale::Picture) return json;
    const double across = picture.width > 0 ? picture.width / gw::kStarterPictureWidth : 1.0;
    const double down = picture.height > 0 ? picture.height / gw::kStarterPictureHeight : 1.0;
    return Placed(json, across, down);
}

void ApplyStarterValues(std::string_view className, const std::vector<FieldSlot>& slots, PictureExtent picture,
                        PackContext& context) {
    const gw::ClassStarters* starters = StartersFor(className);
    if (!starters) return;
    for (const gw::StarterValue& value : starters->values) {
        PackPlace::Scope scope(context.place, value.field);
        const FieldSlot* slot = nullptr;
        for (const FieldSlot& each : slots) {
            if (each.name == value.field) slot = &each;
        }
        if (!slot) context.place.Fail("the class has no such field");
        slot->apply(StarterJson(value, picture), context);
    }
}

}  // namespace gwpack
