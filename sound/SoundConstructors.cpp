/*
 * Reads sound constructors from a document stream, turns linked WAV data into a DirectSound buffer
 * and drives that buffer from the timeline. PrepareBuffer builds the buffer and fits the
 * timeline's visible phase to it; UpdatePlayback then compares the visibility state with the
 * buffer's status on each call and starts or stops it. Copies get a buffer of their own where
 * duplication works, so a render object's clone can sound without parsing the file again.
 */
#include "sound/SoundConstructors.h"

#include "document/DocResManager.h"
#include "scene/AnimationState.h"
#include "sound/SoundObject.h"
#include "sound/SoundSystem.h"
#include "sound/WaveData.h"

GW_REGISTER_CONSTRUCTOR(DS_WAV_Constructor);

namespace {

// Module and id of the sound icon among the common resources.
constexpr const wchar_t* kIconModule = L"common_res.dll";
constexpr int32_t kIconId = 2016;

}  // namespace

void DS_Sound_Ctrl::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    volume_.Read(stream);
    pan_.Read(stream);
    // These three values sit between the pan and the base section, so they must be read here or
    // the section after them would start at the wrong place.
    if (version < 3) {
        // Old documents kept the timeline's cycle here, the invisible range in whole seconds.
        unsigned long mode = 0;
        uint32_t invisibleMin = 0;
        uint32_t invisibleMax = 0;
        stream.ReadULong(mode);
        stream.ReadUInt(invisibleMin);
        stream.ReadUInt(invisibleMax);
        DS_TimeLineControl& timeline = Timeline();
        timeline.ModeParam().Set(static_cast<int>(mode));
        // The timeline counts in hundredths of a second: a stored 5 becomes 500.
        timeline.InvisibleMinParam().Set(invisibleMin * 100u);
        timeline.InvisibleMaxParam().Set(invisibleMax * 100u);
    }
    gw::ReadSection(static_cast<DS_ABObj_Constructor&>(*this), stream);
}

PictureInfo DS_Sound_Ctrl::GetPictureInfo() const {
    // Static because the returned info only points to the link, which has to outlive this call.
    static const DS_ImageFileLink icon(kIconModule, kIconId);
    PictureInfo info;
    info.link = &icon;
    return info;
}

std::unique_ptr<DS_ABObj> DS_Sound_Ctrl::CreateRenderObject() const {
    std::unique_ptr<DS_ABObj_Constructor> clone = Clone();
    // Clone keeps the class, so a sound constructor's clone is one too.
    return std::make_unique<DS_Sound>(std::unique_ptr<DS_Sound_Ctrl>(static_cast<DS_Sound_Ctrl*>(clone.release())));
}

DS_WAV_Constructor::DS_WAV_Constructor(const DS_WAV_Constructor& other)
    : DS_Sound_Ctrl(other), wavLink_(other.wavLink_), extraValue_(other.extraValue_) {
    // The playback flags are not copied: a copy starts unpaused and not yet started in its phase,
    // even while the original plays.
    if (!other.buffer_) return;
    buffer_ = other.buffer_.Duplicate(SoundSystem::Current().DirectSound());
    if (buffer_) {
        buffer_.SetLevels(VolumeValue(), PanValue());
    } else {
        // Without a duplicate the copy shares the original buffer rather than going silent.
        buffer_ = other.buffer_;
    }
}

void DS_WAV_Constructor::PrepareBuffer() {
    SoundSystem& system = SoundSystem::Current();
    if (!system.Exists()) return;
    // Dropped before the steps that can fail, so a failure below leaves silence and not the
    // previous file's sound.
    buffer_ = SoundBuffer();
    startedInPhase_ = false;
    DS_DocResManager* manager = CurrentResManager();
    if (!manager) return;
    const ResourceRecord* record = manager->RecordFor(wavLink_.Key());
    if (!record || !record->data || record->size <= 0) return;
    const std::optional<WaveData> wave = ParseWave(record->data.get(), static_cast<size_t>(record->size));
    if (!wave) return;

    const uint32_t duration =
        DurationHundredths(static_cast<uint32_t>(wave->samples.size()), wave->format.nAvgBytesPerSec);
    DS_TimeLineControl& timeline = Timeline();
    // Equal minimum and maximum leave the random cycle a single possible length.
    timeline.VisibleMinParam().Set(duration);
    timeline.VisibleMaxParam().Set(duration);
    timeline.FadeOutParam().Set(0);
    timeline.FadeInParam().Set(0);

    buffer_ = SoundBuffer::Create(system.DirectSound(), system.BufferFlags(), *wave);
    buffer_.SetLevels(VolumeValue(), PanValue());
}

void DS_WAV_Constructor::StopSound() {
    // A stopped sound starts afresh by its timeline; a pause left behind would play it on.
    paused_ = false;
    if (!SoundSystem::Current().Exists()) return;
    buffer_.Stop();
    startedInPhase_ = false;
}

void DS_WAV_Constructor::PauseSound() {
    if (paused_ || !buffer_) return;
    const DWORD status = buffer_.Status();
    if (!(status & DSBSTATUS_PLAYING)) return;
    // Read before Stop, since a stopped buffer no longer reports that it was looping.
    pausedLooping_ = (status & DSBSTATUS_LOOPING) != 0;
    // Stop keeps the play position: resuming goes on from the same sample.
    buffer_.Stop();
    paused_ = true;
}

void DS_WAV_Constructor::ResumeSound() {
    if (!paused_) return;
    paused_ = false;
    buffer_.PlayOn(pausedLooping_);
}

void DS_WAV_Constructor::UpdatePlayback(float) {
    if (!SoundSystem::Current().Exists() || !buffer_) return;
    const VisibilityKind state = Timeline().VisibilityState();
    // Leaving the visible state allows one new start in the next visible phase.
    if (state != VisibilityKind::Visible) startedInPhase_ = false;
    const DWORD status = buffer_.Status();
    if (status & DSBSTATUS_PLAYING) {
        // Only a loop is cut off here; a sound played once runs to its end.
        if (state == VisibilityKind::Invisible && (status & DSBSTATUS_LOOPING)) buffer_.Stop();
        return;
    }
    if (state != VisibilityKind::Visible) return;
    const bool looping = Timeline().Mode() == DS_TimeLineControl::kAlwaysVisible;
    if (!looping && startedInPhase_) return;
    // A failed start leaves the flag false, so the next call tries again.
    startedInPhase_ = buffer_.PlayFromStart(looping);
}
