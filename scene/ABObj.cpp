/*
 * Ties a render object to the constructor it owns and drives its frame step from that
 * constructor's timeline; a null constructor is refused at creation, so later dereferences need no
 * check.
 */
#include "scene/ABObj.h"

#include <stdexcept>

#include "scene/ABObjConstructor.h"
#include "scene/TimeLineControl.h"

DS_ABObj::DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> constructor) : constructor_(std::move(constructor)) {
    if (!constructor_) throw std::invalid_argument("a render object needs its constructor");
}

DS_ABObj::~DS_ABObj() = default;

bool DS_ABObj::HitTest(const POINT*) const { return false; }

float DS_ABObj::Advance(float t) {
    const float localTime = constructor_->Timeline().Advance(t);
    AdvanceFrame(localTime);
    return localTime;
}
