// The default scene's rain sound as heard through the ALSA file sink, at the volume stored by
// the sound settings dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <optional>

#include "app/SettingsStore.h"
#include "tests/e2e/FrameWatch.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/support/SoundCapture.h"
#include "tests/e2e/StoredSettingOverride.h"

namespace e2e {
namespace {

using gwtest::SoundCapture;

// Runs the built program in its test window with the given sound settings stored, and returns
// the level of what was heard while its first slide (with the looping rain) played.
SoundCapture::Level LevelHeardWith(SoundCapture& capture, DWORD volume, DWORD mute) {
    StoredSettingOverride storedVolume(gwsettings::kSoundVolumeName, volume);
    StoredSettingOverride storedMute(gwsettings::kMuteSoundName, mute);
    EXPECT_TRUE(storedVolume.ok() && storedMute.ok());

    RunningProgram saver(BuiltSaverPath(), L"/t");
    EXPECT_TRUE(saver.started());
    HWND window = saver.WaitForWindow(IsSaverWindow);
    EXPECT_TRUE(window);
    if (!window) return {};
    // Once the scene shows, the program has opened the sound device (and the sink has started
    // its file afresh) and the rain plays.
    const Picture scene =
        WaitForClientArea(saver, window, [](const Picture& shot) { return MostlyDrawn(shot, WholeOf(shot)); });
    EXPECT_TRUE(MostlyDrawn(scene, WholeOf(scene))) << "the scene never showed";
    bool header = capture.ReadHeader();
    for (int i = 0; i < 300 && !header; ++i) {
        Sleep(10);
        header = capture.ReadHeader();
    }
    EXPECT_TRUE(header) << "the sink wrote no WAV header";
    if (!header) return {};

    // What the mixer has already queued reaches the file later than it was decided, so the
    // measurement starts after a settling margin and lasts a second.
    const uint64_t start = capture.WaitBeyond(capture.Size(), capture.ByteRate() * 3 / 4);
    const uint64_t end = capture.WaitBeyond(start, capture.ByteRate());
    const SoundCapture::Level level = capture.LevelBetween(start, end);

    PostMessageW(window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = saver.WaitForExit();
    EXPECT_TRUE(exitCode && *exitCode == 0) << "the program did not end cleanly";
    return level;
}

// The primary buffer's volume in hundredths of a decibel is volume × 50 − 5000, so a stored
// volume v scales the amplitude by 10^((v × 50 − 5000) / 2000) against volume 100.
double AmplitudeFactor(DWORD volume) { return std::pow(10.0, (static_cast<double>(volume) * 50.0 - 5000.0) / 2000.0); }

TEST(StoredVolume, RainIsHeardAtTheStoredVolumeAndNotWhenMuted) {
    SoundCapture capture;
    if (!capture.Configured()) GTEST_SKIP() << "no ALSA file sink (run through scripts/wine-env.sh)";

    const SoundCapture::Level full = LevelHeardWith(capture, 100, 0);
    SCOPED_TRACE(capture.Describe());
    constexpr DWORD kLowerVolume = 70;
    const SoundCapture::Level lower = LevelHeardWith(capture, kLowerVolume, 0);
    const SoundCapture::Level muted = LevelHeardWith(capture, 100, 1);

    std::printf("rain level (rms): volume 100 %.4f, volume %u %.4f, muted peak %.6f\n", full.rms,
                static_cast<unsigned>(kLowerVolume), lower.rms, muted.peak);
    EXPECT_GT(full.rms, 0.005) << "the rain is heard at volume 100 (peak " << full.peak << ")";
    EXPECT_GT(lower.rms, 0.0005) << "still heard at volume " << kLowerVolume;
    const double ratio = lower.rms / full.rms;
    const double expected = AmplitudeFactor(kLowerVolume);
    EXPECT_GT(ratio, expected / 2) << "level " << lower.rms << " against " << full.rms;
    EXPECT_LT(ratio, expected * 2) << "level " << lower.rms << " against " << full.rms;
    EXPECT_GE(muted.peak, 0.0) << "nothing could be read";
    EXPECT_LT(muted.peak, 0.001) << "muted, whatever the stored volume";
}

}  // namespace
}  // namespace e2e
