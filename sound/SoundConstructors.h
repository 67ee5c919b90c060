#pragma once
#include <cstdint>
#include <memory>

#include "document/FieldList.h"
#include "document/FileLink.h"
#include "params/MediaParamT.h"
#include "scene/ABObjConstructor.h"
#include "sound/SoundBuffer.h"

// Constructor of a sound object: the volume and pan it plays with (0 to 100 each; 100 is full
// volume, 50 is centred). Its render object is a DS_Sound, which switches the sound on and off
// with the slide and lets the timeline start and stop it.
//
// Stream form, "DS_Sound_Ctrl" version 3: unsigned int volume, unsigned int pan; before
// version 3 the timeline's mode (unsigned long) and its invisible minimum and maximum in whole
// seconds (unsigned int each) follow; then the "DS_ABObj_Constructor" section.
class DS_Sound_Ctrl : public DS_ABObj_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_Sound_Ctrl";
    static constexpr int32_t kCurrentVersion = 3;

    DS_Sound_Ctrl() = default;
    DS_Sound_Ctrl(const DS_Sound_Ctrl&) = default;

    template <class V>
    void Fields(V& v) {
        v(L"Volume", volume_);
        v(L"Pan", pan_);
        v.Section(static_cast<DS_ABObj_Constructor&>(*this));
    }
    // The list above, with the timeline values that old documents kept here.
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);

    // The sound icon (common resource 2016).
    PictureInfo GetPictureInfo() const override;
    // A DS_Sound around a clone of this constructor.
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;

    // Builds the sound's buffer from its data in the current resource manager.
    virtual void PrepareBuffer() = 0;
    virtual void StopSound() = 0;
    // Starts or stops the buffer as the timeline's visibility state asks; the time is not used.
    virtual void UpdatePlayback(float time) = 0;
    // While nobody can see the scene: a playing sound stops where it is, and plays on from
    // there (once or looping, as it did) when the scene resumes.
    virtual void PauseSound() = 0;
    virtual void ResumeSound() = 0;

    MediaParamT<unsigned int>& Volume() { return volume_; }
    MediaParamT<unsigned int>& Pan() { return pan_; }
    uint32_t VolumeValue() const { return volume_.Value(); }
    uint32_t PanValue() const { return pan_.Value(); }

private:
    MediaParamT<unsigned int> volume_{100};
    MediaParamT<unsigned int> pan_{50};
};

// A sound played from a WAV file that the document carries. The timeline decides when: in
// mode 0 the sound loops for as long as its slide is current; otherwise it plays once at the
// start of every visible phase, whose length becomes the sound's duration.
//
// Stream form, "DS_WAV_Constructor" version 1: the WAV link, then the "DS_Sound_Ctrl" section.
class DS_WAV_Constructor : public DS_Sound_Ctrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_WAV_Constructor";
    static constexpr int32_t kCurrentVersion = 1;

    DS_WAV_Constructor() = default;
    // Settings and link are copied; a buffer already built is duplicated for the copy, which
    // then plays the same samples on its own.
    DS_WAV_Constructor(const DS_WAV_Constructor& other);

    template <class V>
    void Fields(V& v) {
        v(L"Wav", wavLink_);
        v.Section(static_cast<DS_Sound_Ctrl&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // Parses the linked WAV file, sets the timeline's visible phase to the sound's duration
    // (no fades) and fills a new buffer. A file that is missing, not PCM or inconsistent
    // leaves the object silent.
    void PrepareBuffer() override;
    void StopSound() override;
    void UpdatePlayback(float time) override;
    void PauseSound() override;
    void ResumeSound() override;
    bool SoundPaused() const { return paused_; }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    DS_WaveFileLink& WavLink() { return wavLink_; }
    const SoundBuffer& Buffer() const { return buffer_; }
    uint32_t ExtraValue() const { return extraValue_; }
    void SetExtraValue(uint32_t value) { extraValue_ = value; }

private:
    DS_WaveFileLink wavLink_;
    SoundBuffer buffer_;
    uint32_t extraValue_ = 0;  // kept with the object; playback does not read it
    // A sound played once has been started in the current visible phase: when it ends before
    // the phase does, it is not started a second time.
    bool startedInPhase_ = false;
    // Stopped by PauseSound while playing, and how it played.
    bool paused_ = false;
    bool pausedLooping_ = false;
};
