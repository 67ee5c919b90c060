/*
 * Loads the sprite settings of a particle system and derives from them what drawing needs.
 * ReadBody sends streams of version 3 and up through the shared field list and older ones to
 * ReadOldLayout, which also turns the inline pictures of version 1 into linked resources. The
 * strip methods then work from the loaded frame count, and the colour method from the timeline's
 * visibility at the moment of the call.
 */
#include "scene/BaseSpriteProp.h"

#include <vector>

#include "document/DocResManager.h"
#include "document/DocumentError.h"
#include "document/InlinePictures.h"

DS_BaseSpriteProp::DS_BaseSpriteProp() = default;

DS_BaseSpriteProp::DS_BaseSpriteProp(const DS_BaseSpriteProp& other) = default;

DS_BaseSpriteProp::~DS_BaseSpriteProp() = default;

void DS_BaseSpriteProp::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    if (version >= 3) {
        gw::FieldReader fields(stream, version);
        Fields(fields);
        return;
    }
    ReadOldLayout(stream, version);
}

void DS_BaseSpriteProp::ReadOldLayout(DS_IOF_Virtual& stream, int32_t version) {
    // The old layouts are purely positional: each read must stay in this order, or every later
    // value is taken from the wrong bytes.
    gw::ReadSection(static_cast<DS_ViewObjCtrl&>(*this), stream);
    count_.Read(stream);
    Speed().Read(stream);
    spriteSize_.Read(stream);
    transparency_.ReadAndSet(stream);
    blend_.Read(stream);
    colour_.Read(stream);
    stream.ReadFloat(blinkRate_);
    stream.ReadFloat(blinkMin_);
    stream.ReadFloat(blinkMax_);
    stream.ReadFloat(sizeMin_);
    stream.ReadFloat(sizeMax_);
    DS_DocResManager::RecordList frames;
    ResourceRecord overlayRecord;
    if (version == 1) {
        int32_t n = 0;
        stream.ReadInt(n);
        // A negative count marks the document as unreadable; zero is valid and leaves the list
        // empty.
        if (n < 0) ThrowDocumentUnreadable();
        for (int32_t i = 0; i < n; ++i) {
            frames.emplace_back();
            stream.ReadRecord(frames.back());
        }
        stream.ReadRecord(overlayRecord);
    } else {
        picture_.Read(stream);
        overlay_.Read(stream);
    }
    stream.ReadUInt(spriteValueA_);
    stream.ReadFloat(spriteValueB_);
    stream.ReadUInt(frameCount_);
    stream.ReadFloat(framesPerSecond_);
    stream.ReadByte(stripFlag_);
    // Version 2 ends here; only version 1 goes on with a list of frame delays.
    if (version != 1) return;

    std::vector<float> delays;
    int32_t m = 0;
    stream.ReadInt(m);
    if (m < 0) ThrowDocumentUnreadable();
    for (int32_t i = 0; i < m; ++i) {
        delays.emplace_back();
        stream.ReadFloat(delays.back());
    }
    // The inline pictures become resources of the document's manager, named by links like
    // every later layout's pictures. While a document is read its manager does not exist yet:
    // they wait for it. A section read on its own goes to the current manager.
    const bool overlay = overlayRecord.size > 0 || overlayRecord.id != 0;
    if (InlinePictures* loading = LoadingInlinePictures()) {
        // With no frames stored, the link keeps the value it had.
        if (!frames.empty()) picture_.Assign(loading->Add(std::move(frames), std::move(delays)));
        if (overlay) overlay_.Assign(loading->Add({std::move(overlayRecord)}, {}));
    } else if (DS_DocResManager* manager = CurrentResManager()) {
        if (!frames.empty()) picture_.Assign(manager->AddRecords(frames, delays));
        if (overlay) overlay_.Assign(manager->AddRecord(overlayRecord));
    }
}

PictureInfo DS_BaseSpriteProp::GetPictureInfo() const {
    PictureInfo info;
    info.link = &picture_;
    info.source = pictureSource_;
    // A strip of 8 frames gives a step of 0.125; a count of 0 gives the full width instead of a
    // division by zero.
    info.uStep = frameCount_ > 0 ? 1.0f / static_cast<float>(frameCount_) : 1.0f;
    return info;
}

uint32_t DS_BaseSpriteProp::NextStripFrame(uint32_t frame) const {
    if (frameCount_ == 0) return 0;
    // With 4 frames, frame 3 gives (3 + 1) % 4 = 0.
    return (frame + 1) % frameCount_;
}

D3DCOLOR DS_BaseSpriteProp::ModulateColour(D3DCOLOR c) const {
    const float visibility = Timeline().Visibility();
    // The product is truncated: visibility 0.5 with alpha 255 gives 127.5, so 127, and 0xFFFF8040
    // becomes 0x7FFF8040.
    const auto alpha = static_cast<uint32_t>(static_cast<int>(visibility * static_cast<float>(c >> 24)));
    return (c & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}
