#include <gtest/gtest.h>

#include "SoundFixture.h"
#include "sound/SoundSystem.h"

using namespace soundtest;

TEST(SoundSystem, CreatedOnceWithThePrimaryBufferPlaying) {
    ASSERT_TRUE(CreateSoundSystem(SoundWindow()));
    SoundSystem& system = SoundSystem::Process();
    ASSERT_TRUE(system.Exists());
    IDirectSound8* first = system.DirectSound();
    ASSERT_NE(nullptr, system.PrimaryBuffer());
    EXPECT_EQ(static_cast<DWORD>(DSBCAPS_STICKYFOCUS), system.BufferFlags());
    DWORD status = 0;
    ASSERT_EQ(DS_OK, system.PrimaryBuffer()->GetStatus(&status));
    EXPECT_EQ(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING, status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));

    // Every later device restore (another monitor, a reset) keeps the one object.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPED, 0, 0, 32, 32, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    EXPECT_TRUE(CreateSoundSystem(other));
    EXPECT_EQ(first, system.DirectSound());
    DestroyWindow(other);
}

TEST(SoundSystem, PrimaryVolumeFollowsTheUsersVolumeAndMute) {
    struct Case {
        uint32_t volume;
        bool muted;
        LONG expected;
    };
    const Case cases[] = {
        {100, false, 0},     {50, false, -2500}, {0, false, -5000},
        {100, true, -10000}, {0, true, -10000},
        {400, false, 0},  // an odd registry value: full volume, not a call DirectSound refuses
    };
    // A system of its own, so that stopping its primary buffer leaves the process's alone.
    SoundSystem system;
    ASSERT_TRUE(system.Create(SoundWindow()));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << (c.muted ? ", muted" : ""));
        EXPECT_EQ(c.expected, PrimaryVolumeFor(c.volume, c.muted));
        EXPECT_TRUE(system.ApplyPrimaryVolume(c.volume, c.muted));
        LONG volume = 1;
        ASSERT_EQ(DS_OK, system.PrimaryBuffer()->GetVolume(&volume));
        // 32-bit Wine keeps the primary buffer's volume as a linear gain and reads -5000 back as
        // -5005: within a tenth of a decibel is the volume that was set.
        EXPECT_NEAR(c.expected, volume, 10);
    }
    system.StopPrimary();
    DWORD status = DSBSTATUS_PLAYING;
    ASSERT_EQ(DS_OK, system.PrimaryBuffer()->GetStatus(&status));
    EXPECT_EQ(0u, status & DSBSTATUS_PLAYING);
}

TEST(SoundSystem, WithoutCreationNothingIsThere) {
    SoundSystem system;
    EXPECT_FALSE(system.Exists());
    EXPECT_FALSE(system.ApplyPrimaryVolume(100, false));
    system.StopPrimary();
}

// Paused, the primary buffer rests; resumed, it plays again, but only when it played before the
// pause (a buffer stopped with the device resources stays stopped).
TEST(SoundSystem, PausedPrimaryPlaysAgainOnlyIfItPlayedBefore) {
    SoundSystem system;
    ASSERT_TRUE(system.Create(SoundWindow()));
    const auto playing = [&] {
        DWORD status = 0;
        EXPECT_EQ(DS_OK, system.PrimaryBuffer()->GetStatus(&status));
        return (status & DSBSTATUS_PLAYING) != 0;
    };
    ASSERT_TRUE(playing());
    system.PausePrimary();
    EXPECT_FALSE(playing());
    system.ResumePrimary();
    EXPECT_TRUE(playing());
    system.StopPrimary();
    system.PausePrimary();
    system.ResumePrimary();
    EXPECT_FALSE(playing()) << "stopped before the pause, it stays stopped";
}
