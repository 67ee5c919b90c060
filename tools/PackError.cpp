/*
 * Builds the text that says where packing failed: the file, the innermost open slide and the
 * fields entered since that slide was opened.
 */
#include "tools/PackError.h"

namespace gwpack {

void PackPlace::EnterSlide(size_t index, std::string name) {
    // With "Slides" and "[1]" entered, depth is 2, so Describe leaves both out and starts at the
    // slide's own fields.
    slides_.push_back(Slide{segments_.size(), index, std::move(name)});
}

void PackPlace::LeaveSlide() {
    if (!slides_.empty()) slides_.pop_back();
}

std::string PackPlace::Describe() const {
    std::string text = file_;
    size_t first = 0;
    if (!slides_.empty()) {
        const Slide& slide = slides_.back();
        text += ": slide " + std::to_string(slide.index + 1);
        if (!slide.name.empty()) text += " (\"" + slide.name + "\")";
        first = slide.depth;
    }
    std::string field;
    for (size_t i = first; i < segments_.size(); ++i) {
        const std::string& segment = segments_[i];
        // "Objects", "[0]", "Speed" become Objects[0].Speed: an index joins without a dot.
        if (!field.empty() && segment.front() != '[') field += '.';
        field += segment;
    }
    if (!field.empty()) text += ": field " + field;
    return text;
}

void PackPlace::Fail(const std::string& problem) const {
    throw PackError(Describe() + ": " + problem);
}

}  // namespace gwpack
