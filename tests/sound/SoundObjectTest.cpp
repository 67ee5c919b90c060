/*
 * Checks how a sound's constructor and render object drive a real DirectSound buffer, from stored
 * levels and length to looping, pausing and cloning, and what happens when no buffer can be made.
 * A test links a constructor to WAV bytes, turns it into a render object and, where playback
 * matters, activates it and advances it by hand. The results are read from the buffer's own
 * status, position and levels. Playback is expected after an Advance, while deactivating stops the
 * buffer at once.
 */
#include <gtest/gtest.h>

#include "SoundFixture.h"
#include "document/StreamWriter.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "sound/SoundSystem.h"

using namespace soundtest;

namespace {

// The start value 1 is above DirectSound's highest volume, 0, so a failed read cannot look like a
// level. The check is an EXPECT because a fatal assertion cannot return from a function with a
// result.
LONG VolumeOf(const SoundBuffer& buffer) {
    LONG value = 1;
    EXPECT_EQ(DS_OK, buffer.Get()->GetVolume(&value));
    return value;
}

LONG PanOf(const SoundBuffer& buffer) {
    LONG value = 1;
    EXPECT_EQ(DS_OK, buffer.Get()->GetPan(&value));
    return value;
}

// Waits (generously) for a one-shot buffer to reach its end.
bool WaitUntilStopped(const SoundBuffer& buffer) {
    // 500 rounds of 10 ms give about five seconds, far more than the 0.05 s sound it is used for.
    for (int i = 0; i < 500; ++i) {
        if (!(buffer.Status() & DSBSTATUS_PLAYING)) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

using SoundObject = SoundFixture;

TEST_F(SoundObject, StoredVolumeAndPanBecomeBufferLevels) {
    struct Case {
        uint32_t volume, pan;
        LONG bufferVolume, bufferPan;
    };
    // Volume moves 50 units per step below 100, so 50 gives -2500. Pan moves 100 units per step
    // away from the centre at 50, so 25 gives -2500 and 100 gives 5000.
    const Case cases[] = {
        {100, 50, 0, 0},
        {0, 0, -5000, -5000},
        {100, 100, 0, 5000},
        {50, 25, -2500, -2500},
        {250, 300, 0, 5000},  // out of range: full volume, right side, not a refused call
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << ", pan " << c.pan);
        // The mapping is checked by itself first, then on the buffer, so a failure shows which of
        // the two steps went wrong.
        EXPECT_EQ(c.bufferVolume, BufferVolumeFor(c.volume));
        EXPECT_EQ(c.bufferPan, BufferPanFor(c.pan));
        auto sound = SoundFor(*ConstructorFor(LoudWave(0.1f), c.volume, c.pan));
        ASSERT_TRUE(sound);
        const SoundBuffer& buffer = WavOf(*sound).Buffer();
        ASSERT_TRUE(buffer);
        EXPECT_EQ(c.bufferVolume, VolumeOf(buffer));
        EXPECT_EQ(c.bufferPan, PanOf(buffer));
    }
}

TEST_F(SoundObject, DurationOfTheDataBecomesTheVisiblePhase) {
    // 4 410 000 bytes at 176 400 bytes per second: 25 s.
    const Bytes file = MakeWave({1, 2, 44100, 16, 16}, Bytes(4410000, 0));
    auto constructor = ConstructorFor(file);
    // A stored phase that does not fit the file; the length of the data has to replace it.
    constructor->Timeline().VisibleMinParam().Set(10875);
    constructor->Timeline().VisibleMaxParam().Set(10875);
    auto sound = SoundFor(*constructor);
    ASSERT_TRUE(sound);
    const DS_TimeLineControl& timeline = sound->Constructor().Timeline();
    // The timeline counts in hundredths of a second, so 25 s becomes 2500. Minimum and maximum
    // agree, which leaves no room for a random length.
    EXPECT_EQ(2500u, timeline.VisibleMinimum());
    EXPECT_EQ(2500u, timeline.VisibleMaximum());
    EXPECT_EQ(0.0f, timeline.FadeInSeconds());
    EXPECT_EQ(0.0f, timeline.FadeOutSeconds());
    DSBCAPS caps{};
    caps.dwSize = sizeof(DSBCAPS);
    ASSERT_EQ(DS_OK, WavOf(*sound).Buffer().Get()->GetCaps(&caps));
    EXPECT_EQ(4410000u, caps.dwBufferBytes);
    // Without the two control flags DirectSound refuses to set volume and pan on the buffer.
    // Sticky focus keeps it audible when the user switches to a program that does not use
    // DirectSound.
    EXPECT_TRUE(caps.dwFlags & DSBCAPS_CTRLVOLUME);
    EXPECT_TRUE(caps.dwFlags & DSBCAPS_CTRLPAN);
    EXPECT_TRUE(caps.dwFlags & DSBCAPS_STICKYFOCUS);
}

// The buffer holds exactly the file's samples.
TEST_F(SoundObject, BufferHoldsTheSamples) {
    const Bytes samples = SquareWave(22050, 1, 0.05f, 300.0f, 0.3f);
    auto sound = SoundFor(*ConstructorFor(MakeWave({1, 1, 22050, 16, 16}, samples)));
    ASSERT_TRUE(sound);
    IDirectSoundBuffer8* buffer = WavOf(*sound).Buffer().Get();
    ASSERT_NE(nullptr, buffer);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // Locking the entire buffer from offset 0 gives one unbroken run, so the first pointer covers
    // all the samples and its size is the size of the buffer.
    ASSERT_EQ(DS_OK, buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER));
    ASSERT_EQ(samples.size(), firstBytes);
    EXPECT_EQ(samples, Bytes(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + firstBytes));
    buffer->Unlock(first, firstBytes, second, secondBytes);
}

TEST_F(SoundObject, ModeZeroLoopsWhileActiveAndStopsWhenDeactivated) {
    auto sound = SoundFor(*ConstructorFor(LoudWave(0.2f)));
    ASSERT_TRUE(sound);
    const SoundBuffer& buffer = WavOf(*sound).Buffer();
    EXPECT_EQ(0u, buffer.Status() & DSBSTATUS_PLAYING) << "nothing plays before the first frame";
    sound->SetActive(true);
    sound->Advance(0.03f);
    // The mask leaves out the other status bits, which may differ with the place where the buffer
    // lives.
    EXPECT_EQ(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING, buffer.Status() & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    sound->Advance(0.06f);
    EXPECT_TRUE(buffer.Status() & DSBSTATUS_PLAYING);

    sound->SetActive(false);
    EXPECT_EQ(0u, buffer.Status() & DSBSTATUS_PLAYING);
    EXPECT_FALSE(sound->Active());
    EXPECT_TRUE(sound->Visible()) << "the visible flag is not the sound's switch";
    sound->Advance(0.09f);
    EXPECT_EQ(0u, buffer.Status() & DSBSTATUS_PLAYING) << "an inactive sound stays silent";

    // Back on the slide: from the start again.
    sound->Constructor().ResetTimeline();
    sound->SetActive(true);
    sound->Advance(0.03f);
    DWORD position = 1, write = 0;
    EXPECT_TRUE(buffer.Status() & DSBSTATUS_LOOPING);
    ASSERT_EQ(DS_OK, buffer.Get()->GetCurrentPosition(&position, &write));
    // 44100 × 4 / 10 is 17640 bytes, 0.1 s of 16-bit stereo and half of this 0.2 s sound. A
    // restart from the beginning is still below that when the position is read.
    EXPECT_LT(position, 44100u * 4 / 10) << "restarted near the beginning";
    sound->SetActive(false);
}

// Mode 1: the first frame enters the (zero-length) fade-in, the next the visible phase, where
// the sound plays once.
TEST_F(SoundObject, ModeOnePlaysOnceAtTheStartOfTheVisiblePhase) {
    auto constructor = ConstructorFor(LoudWave(0.3f));
    constructor->Timeline().ModeParam().Set(DS_TimeLineControl::kRandomCycle);
    auto sound = SoundFor(*constructor);
    ASSERT_TRUE(sound);
    const SoundBuffer& buffer = WavOf(*sound).Buffer();
    sound->SetActive(true);
    sound->Advance(0.03f);
    EXPECT_EQ(0u, buffer.Status() & DSBSTATUS_PLAYING) << "fading in";
    sound->Advance(0.06f);
    // Comparing both bits also shows that the looping flag is absent, which a test for playing
    // alone would miss.
    EXPECT_EQ(DSBSTATUS_PLAYING, buffer.Status() & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    sound->SetActive(false);
    EXPECT_EQ(0u, buffer.Status() & DSBSTATUS_PLAYING);
}

// A visible phase that outlasts a one-shot sound does not start it a second time; the next
// activation of the slide does.
TEST_F(SoundObject, OneShotIsNotRepeatedWithinOneVisiblePhase) {
    auto constructor = ConstructorFor(LoudWave(0.05f));
    DS_TimeLineControl& timeline = constructor->Timeline();
    timeline.ModeParam().Set(DS_TimeLineControl::kIntervals);
    // The negative starts put the first frame at 0.03 inside the visible phase already, so no
    // fade-in frame comes first as in mode 1. The phase also still covers the later frame at 0.5.
    timeline.IntervalsParam().Insert(Interval{-1.0f, 10.0f, -0.5f, 8.0f});
    auto sound = SoundFor(*constructor);
    ASSERT_TRUE(sound);
    const SoundBuffer& buffer = WavOf(*sound).Buffer();
    sound->SetActive(true);
    sound->Advance(0.03f);
    ASSERT_TRUE(buffer.Status() & DSBSTATUS_PLAYING);
    EXPECT_FALSE(buffer.Status() & DSBSTATUS_LOOPING);
    // The sound has to be over before the next frame. Otherwise a buffer still playing from the
    // first start would look like a repeat.
    ASSERT_TRUE(WaitUntilStopped(buffer));
    sound->Advance(0.5f);
    EXPECT_EQ(0u, buffer.Status() & DSBSTATUS_PLAYING) << "played once in this phase";

    // Switching off and on again is what allows the next start, although the frame time falls in
    // the same interval as before.
    sound->SetActive(false);
    sound->SetActive(true);
    sound->Advance(0.03f);
    EXPECT_TRUE(buffer.Status() & DSBSTATUS_PLAYING) << "played again after the slide returns";
    sound->SetActive(false);
}

// Paused, a playing sound stops where it is; resumed, it plays on from there as it played (once
// or looping). A sound that was not playing stays silent, and a stop in between wins.
TEST_F(SoundObject, PauseKeepsThePlaceAndResumePlaysOnFromIt) {
    struct Case {
        const char* name;
        int mode;
        bool looping;
    };
    for (const Case& c : {Case{"looping", DS_TimeLineControl::kAlwaysVisible, true},
                          Case{"once", DS_TimeLineControl::kIntervals, false}}) {
        SCOPED_TRACE(c.name);
        // Two seconds are far longer than the sleeps below. The one-shot cannot end and the loop
        // cannot wrap, so a later position is also a larger one.
        auto constructor = ConstructorFor(LoudWave(2.0f));
        DS_TimeLineControl& timeline = constructor->Timeline();
        timeline.ModeParam().Set(c.mode);
        if (!c.looping) timeline.IntervalsParam().Insert(Interval{-1.0f, 10.0f, -0.5f, 8.0f});
        auto sound = SoundFor(*constructor);
        ASSERT_TRUE(sound);
        DS_WAV_Constructor& wav = WavOf(*sound);
        const SoundBuffer& buffer = wav.Buffer();
        sound->SetActive(true);
        sound->Advance(0.03f);
        ASSERT_TRUE(buffer.Status() & DSBSTATUS_PLAYING);
        Sleep(300);
        wav.PauseSound();
        EXPECT_TRUE(wav.SoundPaused());
        EXPECT_EQ(0u, buffer.Status() & DSBSTATUS_PLAYING) << "silent while paused";
        DWORD paused = 0, write = 0, later = 0;
        ASSERT_EQ(DS_OK, buffer.Get()->GetCurrentPosition(&paused, &write));
        // The limit of 17640 bytes is 0.1 s of sound, while about 0.3 s have passed. A position
        // reset to 0 by the pause would fail here.
        EXPECT_GT(paused, 44100u * 4 / 10) << "it had played on before the pause";
        Sleep(200);
        ASSERT_EQ(DS_OK, buffer.Get()->GetCurrentPosition(&later, &write));
        EXPECT_EQ(paused, later) << "the place stays while paused";
        // The buffer is already stopped now, so a second pause that took its status afresh would
        // find nothing playing and lose the place to resume from.
        wav.PauseSound();
        EXPECT_TRUE(wav.SoundPaused()) << "a second pause changes nothing";

        wav.ResumeSound();
        EXPECT_FALSE(wav.SoundPaused());
        const DWORD status = buffer.Status();
        EXPECT_TRUE(status & DSBSTATUS_PLAYING);
        // The buffer's status no longer tells how it played once it is stopped, so the choice
        // between once and looping has to survive the pause.
        EXPECT_EQ(c.looping, (status & DSBSTATUS_LOOPING) != 0) << "plays on as it played";
        ASSERT_EQ(DS_OK, buffer.Get()->GetCurrentPosition(&later, &write));
        EXPECT_GE(later, paused) << "on from the place, not from the start";

        // A sound stopped (its slide went) while paused is not brought back by the resume.
        wav.PauseSound();
        sound->SetActive(false);
        wav.ResumeSound();
        EXPECT_EQ(0u, buffer.Status() & DSBSTATUS_PLAYING);
    }
    // Nothing playing: the pause has nothing to keep.
    auto idle = SoundFor(*ConstructorFor(LoudWave(0.2f)));
    ASSERT_TRUE(idle);
    WavOf(*idle).PauseSound();
    EXPECT_FALSE(WavOf(*idle).SoundPaused());
    WavOf(*idle).ResumeSound();
    EXPECT_EQ(0u, WavOf(*idle).Buffer().Status() & DSBSTATUS_PLAYING);
}

TEST_F(SoundObject, ClonesPlayTheSameSamplesOnTheirOwn) {
    // Values other than the defaults, so that a clone which lost them would be noticed. Volume 60
    // stands for -2000 on the buffer and pan 70 for 2000.
    auto constructor = ConstructorFor(LoudWave(0.2f), 60, 70);
    constructor->SetExtraValue(7);
    auto sound = SoundFor(*constructor);
    ASSERT_TRUE(sound);
    const DS_WAV_Constructor& original = WavOf(*sound);
    std::unique_ptr<DS_ABObj_Constructor> cloned = original.Clone();
    auto* clone = dynamic_cast<DS_WAV_Constructor*>(cloned.get());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(7u, clone->ExtraValue());
    EXPECT_EQ(60u, clone->VolumeValue());
    EXPECT_EQ(70u, clone->PanValue());
    EXPECT_TRUE(clone->WavLink() == const_cast<DS_WAV_Constructor&>(original).WavLink());
    EXPECT_EQ(L"test.wav", clone->Name());
    ASSERT_TRUE(clone->Buffer());
    // A duplicated DirectSound buffer shares the sample memory but has its own position, levels
    // and status, so starting one leaves the other silent.
    EXPECT_NE(original.Buffer().Get(), clone->Buffer().Get()) << "a duplicate, not the same voice";
    EXPECT_EQ(BufferVolumeFor(60), VolumeOf(clone->Buffer()));
    EXPECT_EQ(BufferPanFor(70), PanOf(clone->Buffer()));

    // Called on the clone directly, without a render object around it, so the start can only come
    // from the constructor itself.
    clone->UpdatePlayback(0.0f);
    EXPECT_TRUE(clone->Buffer().Status() & DSBSTATUS_PLAYING);
    EXPECT_EQ(0u, original.Buffer().Status() & DSBSTATUS_PLAYING) << "the original is not started";
    clone->StopSound();
    EXPECT_EQ(0u, clone->Buffer().Status() & DSBSTATUS_PLAYING);
}

// Files the buffer cannot be made from leave the object silent; the scene goes on.
TEST_F(SoundObject, UnplayableFilesLeaveTheObjectSilent) {
    Bytes notPcm = LoudWave(0.1f);
    Put16(notPcm, kTagAt, 3);
    Bytes truncated = LoudWave(0.1f);
    // Half of the bytes are gone while the headers still announce the full length, so the samples
    // run past the end of the file.
    truncated.resize(truncated.size() / 2);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {{"not PCM", notPcm}, {"truncated", truncated}, {"empty record", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto constructor = ConstructorFor(c.file);
        auto sound = SoundFor(*constructor);
        ASSERT_TRUE(sound);
        EXPECT_FALSE(WavOf(*sound).Buffer());
        // 100 is the timeline's own default of one second, which stays when no length could be
        // read.
        EXPECT_EQ(100u, sound->Constructor().Timeline().VisibleMinimum()) << "no duration from a rejected file";
        // Switching and advancing have to be harmless without a buffer, since a slide does both
        // whatever its file was like.
        sound->SetActive(true);
        sound->Advance(0.03f);
        sound->SetActive(false);
    }
    // A link the manager has no bytes for.
    auto constructor = ConstructorFor(LoudWave(0.1f));
    // The manager holds only test.wav, so this link finds no record, unlike the empty record
    // above, which is found but has no data.
    constructor->WavLink().Assign(LinkKey{L"C:\\sounds\\missing.wav", 1});
    auto sound = SoundFor(*constructor);
    ASSERT_TRUE(sound);
    EXPECT_FALSE(WavOf(*sound).Buffer());
}

// Without a DirectSound object every sound operation does nothing.
TEST_F(SoundObject, WithoutDirectSoundNothingPlays) {
    // Never given a window or a device, so it stands for a machine on which DirectSound could not
    // be opened.
    SoundSystem absent;
    SoundSystem::MakeCurrent(&absent);
    auto constructor = ConstructorFor(LoudWave(0.1f));
    auto sound = SoundFor(*constructor);
    // Put back before the assertion, because a fatal failure returns from the test and would leave
    // the current system pointing at a destroyed local. The checks after the next switch are all
    // non-fatal, so the last line is reached.
    SoundSystem::MakeCurrent(nullptr);
    ASSERT_TRUE(sound);
    SoundSystem::MakeCurrent(&absent);
    EXPECT_FALSE(WavOf(*sound).Buffer());
    EXPECT_EQ(100u, sound->Constructor().Timeline().VisibleMinimum());
    sound->SetActive(true);
    sound->Advance(0.03f);
    sound->SetActive(false);
    SoundSystem::MakeCurrent(nullptr);
}

TEST_F(SoundObject, RenderObjectReportsItselfAsSound) {
    auto sound = SoundFor(*ConstructorFor(LoudWave(0.1f)));
    ASSERT_TRUE(sound);
    EXPECT_EQ(DS_ABObj::kKindSound, sound->Kind());
    EXPECT_FALSE(sound->UsesSceneTexture());
    // A new render object is active from the start, before any call to SetActive.
    EXPECT_TRUE(sound->Active());
    const PictureInfo info = sound->Constructor().GetPictureInfo();
    ASSERT_NE(nullptr, info.link);
    // A sound has no picture of its own, so it reports a fixed link that does not depend on the
    // WAV file it plays.
    EXPECT_EQ(L"common_res.dll", info.link->Path());
    EXPECT_EQ(2016, info.link->Stamp());
    EXPECT_EQ(1.0f, info.uStep);
}
