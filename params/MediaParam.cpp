#include "params/MediaParam.h"

#include <algorithm>

MediaParam::~MediaParam() {
    // Take the list first: a control's Detach must not be able to change what we iterate.
    std::vector<MediaControl*> controls;
    controls.swap(controls_);
    for (MediaControl* control : controls) control->Detach();
}

void MediaParam::Edit(HWND, MediaControl*) {}

void MediaParam::AddControl(MediaControl* control) {
    if (control && !HasControl(control)) controls_.push_back(control);
}

void MediaParam::RemoveControl(MediaControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

bool MediaParam::HasControl(const MediaControl* control) const {
    return std::find(controls_.begin(), controls_.end(), control) != controls_.end();
}

void MediaParam::Notify(MediaControl* source) {
    // A control may react by destroying another control or itself (an owner going away), or by
    // binding new ones; iterate over a snapshot and check membership before every call so that
    // no removed control is ever called.
    const std::vector<MediaControl*> snapshot = controls_;
    for (MediaControl* control : snapshot) {
        if (control == source || !HasControl(control)) continue;
        control->OnChanged(source);
    }
}
