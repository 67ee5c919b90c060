// What is heard: under Wine, ALSA's default device is a file sink (scripts/wine-env.sh) whose
// WAV file grows with everything DirectSound mixes, silence included. These tests mark places
// in that file by its size and look at the samples between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SoundFixture.h"
#include "sound/SoundSystem.h"
#include "tests/support/SoundCapture.h"

using namespace soundtest;

namespace {

class Capture : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        if (HasFatalFailure()) return;
        if (!capture_.Configured()) GTEST_SKIP() << "no ALSA file sink (run through scripts/wine-env.sh)";
        for (int i = 0; i < 2000 && !capture_.ReadHeader(); ++i) Sleep(10);
        ASSERT_TRUE(capture_.ReadHeader()) << "the sink writes its file once DirectSound runs";
        // What the mixer has already queued reaches the file later than it was decided: a
        // change is judged only after this much more has been written.
        settle_ = capture_.ByteRate() * 3 / 4;
        second_ = capture_.ByteRate();
    }

    // Plays for a while and returns the peak of what was written meanwhile (after the settling
    // margin).
    double PeakOfNextSecond() {
        const uint64_t start = capture_.WaitBeyond(capture_.Size(), settle_);
        const uint64_t end = capture_.WaitBeyond(start, second_);
        return capture_.LevelBetween(start, end).peak;
    }

    gwtest::SoundCapture capture_;
    uint64_t settle_ = 0;
    uint64_t second_ = 0;
};

}  // namespace

// The slide with a looping sound is current: the sound is heard, for longer than the file
// lasts. The slide changes (the slide show switches the sound objects off): silence.
TEST_F(Capture, LoopingSoundIsHeardWhileItsSlideIsCurrentAndSilentAfter) {
    SCOPED_TRACE(capture_.Describe());
    auto sound = SoundFor(*ConstructorFor(LoudWave(0.25f)));
    ASSERT_TRUE(sound);
    EXPECT_LT(PeakOfNextSecond(), 0.01) << "silence before the slide starts";

    sound->SetActive(true);
    sound->Advance(0.03f);
    EXPECT_GT(PeakOfNextSecond(), 0.6) << "the loop (a square wave at 0.8) is heard well past the file's 0.25 s";

    sound->SetActive(false);
    EXPECT_LT(PeakOfNextSecond(), 0.01) << "silent after the slide changed";
}

// "MuteSound" = 1 puts the primary buffer at -10000: nothing is heard although the sound
// plays; the stored volume brings it back.
TEST_F(Capture, MutedPrimaryBufferSilencesPlayingSounds) {
    SCOPED_TRACE(capture_.Describe());
    auto sound = SoundFor(*ConstructorFor(LoudWave(0.25f)));
    ASSERT_TRUE(sound);
    SoundSystem& system = SoundSystem::Process();
    ASSERT_TRUE(system.ApplyPrimaryVolume(100, true));
    LONG volume = 0;
    ASSERT_EQ(DS_OK, system.PrimaryBuffer()->GetVolume(&volume));
    EXPECT_EQ(-10000, volume);

    sound->SetActive(true);
    sound->Advance(0.03f);
    EXPECT_LT(PeakOfNextSecond(), 0.01) << "muted";

    ASSERT_TRUE(system.ApplyPrimaryVolume(100, false));
    EXPECT_GT(PeakOfNextSecond(), 0.6) << "heard again at full volume";
    sound->SetActive(false);
}

// Every form sox writes that the reader takes is heard: 8-, 16-, 24- and 32-bit PCM, plain
// and extensible, and floating point (a sine at half of full scale).
TEST_F(Capture, FilesWrittenBySoxAreHeardInEveryForm) {
    SCOPED_TRACE(capture_.Describe());
    for (const char* file : {"pcm8.wav", "pcm16_stereo.wav", "pcm24.wav", "pcm32.wav", "extensible24.wav",
                             "extensible32_stereo.wav", "float32.wav"}) {
        SCOPED_TRACE(file);
        auto sound = SoundFor(*ConstructorFor(SoxFile(file)));
        ASSERT_TRUE(sound);
        ASSERT_TRUE(WavOf(*sound).Buffer()) << "DirectSound refused every form of the format";
        sound->SetActive(true);
        sound->Advance(0.03f);
        const double peak = PeakOfNextSecond();
        EXPECT_GT(peak, 0.3) << "the sine is heard";
        EXPECT_LT(peak, 0.75);
        sound->SetActive(false);
        EXPECT_LT(PeakOfNextSecond(), 0.01);
    }
}

// A file from the wild with every sloppiness the reader forgives at once (wrong byte rate and
// block align, a RIFF length past the end, an unknown chunk and a pad byte after the data) is
// heard like the clean one; a file the reader refuses (floating-point samples) stays silent and
// its object plays on without a buffer.
TEST_F(Capture, SloppyFilesAreHeardAndRefusedOnesStaySilent) {
    SCOPED_TRACE(capture_.Describe());
    Bytes sloppy = LoudWave(0.25f);
    Put16(sloppy, kBlockAlignAt, 1);
    Put32(sloppy, kAvgBytesAt, 12345);
    const Bytes list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O', 0};
    sloppy.insert(sloppy.end(), list.begin(), list.end());
    Put32(sloppy, kRiffSizeAt, static_cast<uint32_t>(sloppy.size() + 1000));
    Bytes refused = LoudWave(0.25f);
    Put16(refused, kTagAt, 3);

    auto heard = SoundFor(*ConstructorFor(sloppy));
    ASSERT_TRUE(heard);
    heard->SetActive(true);
    heard->Advance(0.03f);
    EXPECT_GT(PeakOfNextSecond(), 0.6) << "the sloppy file is heard";
    heard->SetActive(false);
    EXPECT_LT(PeakOfNextSecond(), 0.01);

    auto silent = SoundFor(*ConstructorFor(refused));
    ASSERT_TRUE(silent);
    silent->SetActive(true);
    silent->Advance(0.03f);
    EXPECT_LT(PeakOfNextSecond(), 0.01) << "the refused file stays silent";
    silent->SetActive(false);
}
