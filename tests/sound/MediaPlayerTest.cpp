// The background-audio player: its volume mapping, and real playback through Wine's DirectShow,
// heard in the ALSA file sink (everything played lands there, see SoundCapture).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "sound/MediaPlayer.h"
#include "sound/SoundSystem.h"
#include "tests/support/SoundCapture.h"

using namespace soundtest;

namespace {

// One stored setting and the level expected from it, in hundredths of a decibel. The text in what
// also becomes the suffix of the gtest case name, so within the instantiation it has to be unique
// and made of letters, digits and underscores only.
struct VolumeCase {
    const char* what;
    uint32_t volume;
    bool muted;
    LONG expected;
};

class PlayerVolume : public ::testing::TestWithParam<VolumeCase> {};

}  // namespace

TEST_P(PlayerVolume, MapsTheStoredValuesToHundredthsOfDecibel) {
    const VolumeCase& c = GetParam();
    EXPECT_EQ(c.expected, PlayerVolumeFor(c.volume, c.muted));
}

// The unmuted rows lie on a line of 40 units per step, from -4000 at 0 to 0 at 100: 70 is 30 steps
// short of full, so -1200. A value above 100 counts as 100, and the mute flag wins over whatever
// volume is stored.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerVolume,
                         ::testing::Values(VolumeCase{"full", 100, false, 0}, VolumeCase{"half", 50, false, -2000},
                                           VolumeCase{"silent_end", 0, false, -4000},
                                           VolumeCase{"seventy", 70, false, -1200},
                                           // -6700 × 0.4f lands just below -2680 and is cut, not rounded.
                                           VolumeCase{"odd", 33, false, -2680},
                                           VolumeCase{"too_loud", 250, false, 0},
                                           VolumeCase{"muted", 100, true, -10000},
                                           VolumeCase{"muted_quiet", 20, true, -10000}),
                         [](const auto& info) { return std::string(info.param.what); });

// Create is never called here, so each request has to return without a graph to work on. The -1
// from FetchEvent means that no event is left, and the drain loop in EventsUntil ends on it.
TEST(MediaPlayerWithoutGraph, DoesNothingAndHasNoEvents) {
    MediaPlayer player;
    EXPECT_FALSE(player.Exists());
    EXPECT_EQ(-1, player.FetchEvent());
    EXPECT_FALSE(player.SetVolume(0));
    player.PlayAudioFile(L"C:\\nowhere\\missing.wav");
    player.SeekToStartAndRun();
    player.ApplyPlayerVolume();
    player.Release();
    EXPECT_FALSE(player.Exists());
}

namespace {

// A WAV file in the temporary directory, deleted with the object.
class TempWave {
public:
    // A failure at any step leaves the path empty instead of throwing, which is why the tests
    // assert on Path() before they play the file.
    explicit TempWave(const Bytes& bytes) {
        wchar_t folder[MAX_PATH];
        wchar_t file[MAX_PATH];
        if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"gwp", 0, file)) return;
        // DirectShow picks the source filter by extension.
        path_ = std::wstring(file) + L".wav";
        // GetTempFileNameW with a unique number of 0 creates the file it names. Only the name with
        // the added extension is wanted, so this placeholder has to go or it would stay in the
        // folder.
        DeleteFileW(file);
        HANDLE handle = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            path_.clear();
            return;
        }
        DWORD written = 0;
        // A short write counts as a failure too, since a cut-off file would never give the sound
        // that a test expects.
        const bool ok = WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                        written == bytes.size();
        CloseHandle(handle);
        if (!ok) path_.clear();
    }
    ~TempWave() {
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    // A copy would delete the file in its destructor while the other object still names it.
    TempWave(const TempWave&) = delete;
    TempWave& operator=(const TempWave&) = delete;
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// Counts by walking the graph's enumerator to its end; a graph that cannot be enumerated counts as
// 0. The pointer is declared inside the loop so that each filter's reference is released before
// the next one is fetched.
size_t FilterCount(IGraphBuilder* graph) {
    Microsoft::WRL::ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.GetAddressOf()))) return 0;
    size_t count = 0;
    for (;;) {
        Microsoft::WRL::ComPtr<IBaseFilter> filter;
        if (filters->Next(1, filter.GetAddressOf(), nullptr) != S_OK) break;
        ++count;
    }
    return count;
}

class MediaPlayerPlayback : public SoundFixture {
protected:
    void SetUp() override {
        // The sound system opens the audio device first; DirectShow's renderer shares it, so
        // the capture file is not started afresh under the test.
        SoundFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before going on.
        if (HasFatalFailure()) return;
        // The process's sound system is shared between tests, and others change its primary
        // volume, so the level is set here instead of being taken as left behind.
        SoundSystem::Process().SetPrimaryVolume(0);
        ASSERT_TRUE(player_.Create(SoundWindow())) << "the filter graph with all its interfaces";
        // The source reads the fixture's member at the time it is called, so a test can change
        // setting_ and then call ApplyPlayerVolume without registering anything again.
        player_.SetVolumeSource([this] { return setting_; });
    }
    // The player goes first so that its graph posts nothing more, then the queue is emptied. The
    // window is shared by the whole test program, and a leftover notification would otherwise
    // reach the next test.
    void TearDown() override {
        player_.Release();
        DropPendingNotifications();
        SoundFixture::TearDown();
    }

    // Pumps the notification window's WM_APP messages and fetches the player's events until
    // `wanted` arrives or a generous bound passes. Returns every code fetched.
    std::vector<long> EventsUntil(long wanted) {
        std::vector<long> codes;
        const DWORD started = GetTickCount();
        // The unsigned subtraction gives the right elapsed time even when the tick counter wraps
        // in between.
        while (GetTickCount() - started < 15000) {
            // Sleeps until a message is posted, but for 100 ms at most, so the time limit is still
            // checked when nothing arrives.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
            MSG message;
            while (PeekMessageW(&message, SoundWindow(), WM_APP, WM_APP, PM_REMOVE)) {
                // One message may stand for several queued events, so the queue is read until it
                // answers -1.
                for (long code = player_.FetchEvent(); code != -1; code = player_.FetchEvent()) codes.push_back(code);
            }
            // Looked at only after the drain, so the result can hold codes that came after the
            // wanted one. On a timeout the list comes back without it, and callers have to test
            // with Contains.
            for (long code : codes)
                if (code == wanted) return codes;
        }
        return codes;
    }

    // Takes the messages off the queue without fetching the player's events, so it also works once
    // the player is released.
    static void DropPendingNotifications() {
        MSG message;
        while (PeekMessageW(&message, SoundWindow(), WM_APP, WM_APP, PM_REMOVE)) {
        }
    }

    static bool Contains(const std::vector<long>& codes, long code) {
        for (long c : codes)
            if (c == code) return true;
        return false;
    }

    MediaPlayer player_;
    MediaPlayer::VolumeSetting setting_{};
};

constexpr long kComplete = 1;  // EC_COMPLETE

}  // namespace

// Reads the level back from the graph itself, which checks the step after the mapping. A file is
// played first because the graph's audio interface needs an audio renderer to act on.
TEST_F(MediaPlayerPlayback, StoredVolumeReachesTheGraphsAudio) {
    TempWave wave(LoudWave(0.25f));
    ASSERT_FALSE(wave.Path().empty());
    player_.PlayAudioFile(wave.Path());
    for (const VolumeCase& c : {VolumeCase{"half", 50, false, -2000}, VolumeCase{"muted", 100, true, -10000},
                                VolumeCase{"full", 100, false, 0}, VolumeCase{"too_loud", 250, false, 0}}) {
        SCOPED_TRACE(c.what);
        setting_ = {c.volume, c.muted};
        player_.ApplyPlayerVolume();
        // 1 lies above the highest level, 0, so a call that stores nothing cannot pass for an
        // expected value.
        long volume = 1;
        ASSERT_EQ(S_OK, player_.Audio()->get_Volume(&volume));
        EXPECT_EQ(c.expected, volume);
    }
    EventsUntil(kComplete);
}

TEST_F(MediaPlayerPlayback, PlayedFileIsHeardAndCompletes) {
    gwtest::SoundCapture capture;
    if (!capture.Configured()) GTEST_SKIP() << "no ALSA file sink (run through scripts/wine-env.sh)";
    ASSERT_TRUE(capture.ReadHeader());
    SCOPED_TRACE(capture.Describe());
    TempWave wave(LoudWave(0.5f));
    ASSERT_FALSE(wave.Path().empty());

    const uint64_t before = capture.Size();
    player_.PlayAudioFile(wave.Path());
    player_.ApplyPlayerVolume();
    const std::vector<long> codes = EventsUntil(kComplete);
    ASSERT_TRUE(Contains(codes, kComplete)) << "the graph reports the end of the file";
    // The end of the file is reported before the last mixed samples are in the capture, so another
    // half second of output is awaited before measuring.
    const uint64_t after = capture.WaitBeyond(capture.Size(), capture.ByteRate() / 2);
    EXPECT_GT(capture.LevelBetween(before, after).peak, 0.6) << "the square wave at 0.8 was heard";
}

TEST_F(MediaPlayerPlayback, MutedPlayerIsNotHeard) {
    gwtest::SoundCapture capture;
    if (!capture.Configured()) GTEST_SKIP() << "no ALSA file sink (run through scripts/wine-env.sh)";
    ASSERT_TRUE(capture.ReadHeader());
    TempWave wave(LoudWave(0.5f));
    ASSERT_FALSE(wave.Path().empty());
    setting_ = {100, true};

    // Let what the mixer queued before this test reach the file first.
    const uint64_t before = capture.WaitBeyond(capture.Size(), capture.ByteRate() * 3 / 4);
    player_.PlayAudioFile(wave.Path());
    player_.ApplyPlayerVolume();
    // A muted file still has to run to its end. Without this check a file that never played would
    // also give a low peak.
    ASSERT_TRUE(Contains(EventsUntil(kComplete), kComplete));
    const uint64_t after = capture.WaitBeyond(capture.Size(), capture.ByteRate() / 2);
    EXPECT_LT(capture.LevelBetween(before, after).peak, 0.05);
}

// Each file replaces the previous one's filters: the graph does not grow as the list loops, and
// the next file completes as well.
TEST_F(MediaPlayerPlayback, NextFileReplacesThePreviousFilesFilters) {
    TempWave first(LoudWave(0.2f));
    TempWave second(LoudWave(0.2f));
    ASSERT_FALSE(first.Path().empty());
    ASSERT_FALSE(second.Path().empty());
    player_.PlayAudioFile(first.Path());
    ASSERT_TRUE(Contains(EventsUntil(kComplete), kComplete));
    // The count after one complete file is the yardstick. If the old filters stayed in the graph,
    // the count after the next file would be higher.
    const size_t afterOne = FilterCount(player_.Graph());
    EXPECT_GE(afterOne, 2u) << "a source and a renderer at least";
    for (const auto* wave : {&second, &first, &second}) {
        player_.PlayAudioFile(wave->Path());
        EXPECT_EQ(afterOne, FilterCount(player_.Graph()));
        ASSERT_TRUE(Contains(EventsUntil(kComplete), kComplete));
    }
}

// The single-file repeat: the loaded file runs again from its start and completes again.
TEST_F(MediaPlayerPlayback, SeekToStartPlaysTheLoadedFileAgain) {
    TempWave wave(LoudWave(0.2f));
    ASSERT_FALSE(wave.Path().empty());
    player_.PlayAudioFile(wave.Path());
    ASSERT_TRUE(Contains(EventsUntil(kComplete), kComplete));
    // The first completion has been fetched by now, so the one awaited below can only come from
    // the second run.
    const size_t filters = FilterCount(player_.Graph());
    player_.SeekToStartAndRun();
    EXPECT_TRUE(Contains(EventsUntil(kComplete), kComplete));
    EXPECT_EQ(filters, FilterCount(player_.Graph())) << "nothing was loaded again";
}

// GetState waits up to 2000 ms for a state change still under way. The start value -1 is no filter
// state, so a call that stores nothing is not mistaken for State_Stopped, which is 0.
OAFilterState StateOf(IMediaControl* control) {
    OAFilterState state = -1;
    control->GetState(2000, &state);
    return state;
}

// Paused, a running graph holds its place; resumed, it runs on. A file that starts while paused
// waits for the resume, and a graph that was not running is left alone.
TEST_F(MediaPlayerPlayback, PauseHoldsTheGraphAndResumeRunsItOn) {
    // Three seconds leave the file well short of its end during the 300 ms sleeps, so a graph that
    // stands still does so because of the pause.
    TempWave wave(LoudWave(3.0f));
    ASSERT_FALSE(wave.Path().empty());
    player_.Pause();
    EXPECT_FALSE(player_.Paused()) << "nothing runs yet";
    player_.PlayAudioFile(wave.Path());
    ASSERT_EQ(State_Running, StateOf(player_.Control()));
    Sleep(300);
    player_.Pause();
    EXPECT_TRUE(player_.Paused());
    EXPECT_EQ(State_Paused, StateOf(player_.Control()));
    Microsoft::WRL::ComPtr<IMediaSeeking> seeking;
    ASSERT_TRUE(SUCCEEDED(player_.Graph()->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(seeking.GetAddressOf()))));
    LONGLONG at = 0, later = 0;
    seeking->GetCurrentPosition(&at);
    Sleep(300);
    seeking->GetCurrentPosition(&later);
    EXPECT_EQ(at, later) << "the place stays while paused";
    player_.PlayAudioFile(wave.Path());
    EXPECT_EQ(State_Paused, StateOf(player_.Control())) << "a new file waits for the resume";
    player_.Resume();
    EXPECT_FALSE(player_.Paused());
    EXPECT_EQ(State_Running, StateOf(player_.Control()));
    // A resume without a pause before it must not disturb the running graph.
    player_.Resume();
    EXPECT_EQ(State_Running, StateOf(player_.Control()));
}

// A file that cannot be opened must not cost the player its graph: the next file plays to its end
// without another Create.
TEST_F(MediaPlayerPlayback, MissingFileLeavesThePlayerUsable) {
    player_.PlayAudioFile(L"C:\\no such folder\\missing.wav");
    EXPECT_TRUE(player_.Exists());
    TempWave wave(LoudWave(0.2f));
    ASSERT_FALSE(wave.Path().empty());
    player_.PlayAudioFile(wave.Path());
    EXPECT_TRUE(Contains(EventsUntil(kComplete), kComplete));
}

// Release is final until the next Create: later requests are ignored and do not build a new graph
// behind the caller's back.
TEST_F(MediaPlayerPlayback, ReleasedPlayerHasNoEventsAndIgnoresRequests) {
    TempWave wave(LoudWave(0.2f));
    ASSERT_FALSE(wave.Path().empty());
    player_.PlayAudioFile(wave.Path());
    player_.Release();
    EXPECT_FALSE(player_.Exists());
    EXPECT_EQ(nullptr, player_.Audio());
    EXPECT_EQ(-1, player_.FetchEvent());
    player_.PlayAudioFile(wave.Path());
    player_.SeekToStartAndRun();
    player_.ApplyPlayerVolume();
    EXPECT_FALSE(player_.Exists());
}
