#pragma once
// A flow of the oldest stored layout, for tests that read old documents: version 1 of the flow
// and of its sprite part, which carried its pictures inline instead of naming them by links.
#include <memory>
#include <utility>
#include <vector>

#include "document/ClassHeader.h"
#include "document/FieldList.h"
#include "document/ResourceRecord.h"
#include "document/StreamWriter.h"
#include "particles/FlowConstructor.h"

namespace gwtest {

// A flow of version 1 whose sprite part (also version 1) carries its picture inline: the
// given frames, half a second each, and an empty overlay; `count` sprites `spriteSize` pixels
// large that stay where they are put.
inline void WriteOldestFlow(DS_IOF_Virtual& w, const std::vector<ResourceRecord>& frames, unsigned int count = 1,
                            unsigned int spriteSize = 60) {
    DS_FlowConstructor values;
    values.Count().Set(count);
    values.SpriteSize().Set(spriteSize);
    WriteClassHeader(w, L"DS_FlowConstructor", 1);
    w.WriteUInt(0);     // direction
    w.WriteUInt(0);     // wave amplitude
    w.WriteUInt(0);     // wander frequency
    w.WriteFloat(0.0f);  // speed: the sprite stays where it is put
    WriteClassHeader(w, L"DS_BaseSpriteProp", 1);
    gw::WriteSection(static_cast<const DS_ViewObjCtrl&>(values), w);
    values.Count().Write(w);
    values.Speed().Write(w);
    values.SpriteSize().Write(w);
    values.Transparency().Write(w);
    values.Blend().Write(w);
    values.Colour().Write(w);
    for (float f : {0.0f, 0.0f, 1.0f, 1.0f, 1.0f}) w.WriteFloat(f);  // blink rate, min, max; size range
    w.WriteInt(static_cast<int32_t>(frames.size()));
    for (const ResourceRecord& frame : frames) w.WriteRecord(frame);
    w.WriteRecord(ResourceRecord{});  // no overlay
    w.WriteUInt(1);      // sprite value A
    w.WriteFloat(0.0f);  // sprite value B
    w.WriteUInt(1);      // frame count
    w.WriteFloat(0.0f);  // frames per second
    w.WriteByte(0);      // strip flag
    w.WriteInt(static_cast<int32_t>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) w.WriteFloat(0.5f);
}

// The same flow as a stored object of a slide.
class OldestFlow : public DS_FlowConstructor {
public:
    explicit OldestFlow(std::vector<ResourceRecord> frames, unsigned int count = 1, unsigned int spriteSize = 60)
        : frames_(std::move(frames)), count_(count), spriteSize_(spriteSize) {}
    void Write(DS_IOF_Virtual& stream) const override { WriteOldestFlow(stream, frames_, count_, spriteSize_); }

private:
    std::vector<ResourceRecord> frames_;
    unsigned int count_, spriteSize_;
};

}  // namespace gwtest
