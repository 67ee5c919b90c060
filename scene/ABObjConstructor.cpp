/*
 * Gives each constructor a timeline of its own: a copy duplicates the timeline object rather than
 * sharing it, so resetting one leaves the other alone.
 */
#include "scene/ABObjConstructor.h"

#include "scene/ABObj.h"

DS_ABObj_Constructor::DS_ABObj_Constructor() : timeline_(std::make_unique<DS_TimeLineControl>()) {}

DS_ABObj_Constructor::DS_ABObj_Constructor(const DS_ABObj_Constructor& other)
    : DS_IOF_Item(other),
      tag_(other.tag_),
      name_(other.name_),
      timeline_(std::make_unique<DS_TimeLineControl>(*other.timeline_)) {}

DS_ABObj_Constructor::~DS_ABObj_Constructor() = default;

void DS_ABObj_Constructor::ResetTimeline() { timeline_->Reset(); }
