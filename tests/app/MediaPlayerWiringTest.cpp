// The background-audio player inside the application: created for the test window, volume from
// the stored settings, events routed to the current unit's playlist, released with the device
// resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MonitorScene.h"
#include "app/SettingsStore.h"
#include "app/VazodScreensaver.h"
#include "document/DocResManager.h"
#include "sound/MediaPlayer.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Opens start-up and shutdown to the tests: each picks a mode through the command line (/t or /c)
// and then drives scenes, events and release by hand.
class AppProbe : public CVazodScreensaver {
public:
    HRESULT Start(const std::wstring& commandLine) {
        return InitializeWithCommandLine(GetModuleHandleW(nullptr), commandLine);
    }
    using CD3DScreensaver::ShutDown;
};

// Stands in for the real player and keeps the order of what it was asked to play. It reports that
// it exists, so a scene has a player to hand files to without any filter graph.
class RecordingPlayer : public MediaPlayerControl {
public:
    std::vector<std::wstring> plays;
    bool Exists() const override { return true; }
    void PlayAudioFile(const std::wstring& path) override { plays.push_back(path); }
    void ApplyPlayerVolume() override {}
    // Goes into the same list as the paths, so a rewind nobody expected breaks the exact list
    // comparisons.
    void SeekToStartAndRun() override { plays.push_back(L"rewind"); }
};

// A document source whose slide show lists the given audio paths (no bytes carried).
MonitorScene::DocumentSource SourceWithAudio(std::vector<std::wstring> paths) {
    // The paths are captured by value because the source runs after this function has returned; a
    // call builds a fresh document.
    return [paths]() -> SceneDocument {
        SceneDocument document;
        document.root = std::make_unique<DS_SlideShow_Light>();
        document.resources = std::make_unique<DS_DocResManager>();
        for (const auto& path : paths) {
            NamedBlob blob;
            blob.name = path;
            document.root->AudioFiles().push_back(std::make_shared<DS_AudioFile>(path, std::move(blob)));
        }
        // Moving the document out hands over the manager's ownership but not its address, so the
        // current pointer stays good as long as the scene keeps the document. The tests clear it
        // while their scene still lives.
        SetCurrentResManager(document.resources.get());
        return document;
    };
}

// Empties this thread's queue of WM_QUIT alone, so that one left by a shutdown does not end a
// message loop of a later test in the same process.
void DropQuitMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// A silent-enough WAV (a short square wave) in the temporary directory, deleted with the object.
class TempWave {
public:
    // Writes a 16-bit mono PCM file. Path() stays empty when no file could be created, so callers
    // must check it before use.
    explicit TempWave(float seconds) {
        const uint32_t rate = 22050;
        const uint32_t frames = static_cast<uint32_t>(rate * seconds);
        // The header takes 44 bytes and a frame 2: 0.2 s gives 4410 frames, 8820 bytes of samples
        // and a file of 8864 bytes.
        std::vector<uint8_t> bytes(44 + frames * 2);
        auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i)); };
        auto put16 = [&](size_t at, uint16_t v) { bytes[at] = uint8_t(v); bytes[at + 1] = uint8_t(v >> 8); };
        std::memcpy(&bytes[0], "RIFF", 4);
        // The RIFF size leaves out its own 8-byte chunk head: 8864 - 8 = 8856 for a 0.2 s file.
        put32(4, static_cast<uint32_t>(bytes.size() - 8));
        std::memcpy(&bytes[8], "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);
        put16(22, 1);
        put32(24, rate);
        put32(28, rate * 2);
        put16(32, 2);
        put16(34, 16);
        std::memcpy(&bytes[36], "data", 4);
        put32(40, frames * 2);
        // The level flips after 25 frames, so a period is 50 frames: 22050 / 50 = 441 Hz.
        for (uint32_t i = 0; i < frames; ++i) put16(44 + i * 2, (i / 25) % 2 ? 8000 : static_cast<uint16_t>(-8000));

        wchar_t folder[MAX_PATH], file[MAX_PATH];
        // With a unique number of 0 GetTempFileNameW also creates the file it names. That
        // placeholder is deleted below, since the wave goes under the same name with .wav added.
        if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"gwa", 0, file)) return;
        DeleteFileW(file);
        path_ = std::wstring(file) + L".wav";
        HANDLE handle = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        if (handle == INVALID_HANDLE_VALUE) { path_.clear(); return; }
        if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) path_.clear();
        CloseHandle(handle);
    }
    ~TempWave() { if (!path_.empty()) DeleteFileW(path_.c_str()); }
    // A copy would delete the same file a second time, possibly while the other object still needs
    // it.
    TempWave(const TempWave&) = delete;
    TempWave& operator=(const TempWave&) = delete;
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

}  // namespace

TEST(ScenePlaylist, LoadStartsTheListAndCompletionsStepThroughIt) {
    // Declared before the scene, so the player outlives the scene that holds a pointer to it.
    RecordingPlayer player;
    MonitorScene scene;
    scene.SetMediaPlayer(&player);
    // Events before the document is there have no list to step through.
    scene.AdvancePlaylist(1);
    EXPECT_TRUE(player.plays.empty());

    ASSERT_EQ(S_OK, scene.Load(SourceWithAudio({L"C:\\missing\\a.wav", L"C:\\missing\\b.wav"})));
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\missing\\a.wav"}), player.plays);
    // The position stands one past the file just started: 1 while the first plays.
    EXPECT_EQ(1u, scene.PlaylistPosition());
    scene.AdvancePlaylist(2);
    scene.AdvancePlaylist(-1);
    EXPECT_EQ(1u, player.plays.size()) << "only completion steps the list";
    // Two completions from the first of two files: the first starts b, the second wraps round to
    // a.
    scene.AdvancePlaylist(1);
    scene.AdvancePlaylist(1);
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\missing\\a.wav", L"C:\\missing\\b.wav", L"C:\\missing\\a.wav"}),
              player.plays);
    SetCurrentResManager(nullptr);
}

// Each unit has its own recorder, so a completion sent to the wrong list shows. After unit 1 is
// selected only its list moves on; unit 0 keeps the single play from its load.
TEST(ScenePlaylist, ApplicationRoutesEventsToTheCurrentUnit) {
    AppProbe app;
    RecordingPlayer first, second;
    app.Scene(0).SetMediaPlayer(&first);
    app.Scene(1).SetMediaPlayer(&second);
    ASSERT_EQ(S_OK, app.Scene(0).Load(SourceWithAudio({L"C:\\x\\one.wav", L"C:\\x\\two.wav"})));
    ASSERT_EQ(S_OK, app.Scene(1).Load(SourceWithAudio({L"C:\\y\\one.wav", L"C:\\y\\two.wav"})));
    app.SelectDrawUnit(1);
    app.OnMediaEvent(1);
    EXPECT_EQ(1u, first.plays.size());
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\y\\one.wav", L"C:\\y\\two.wav"}), second.plays);
    // The recorders are declared after the app and go before it, so the scenes must let go of them
    // first.
    app.Scene(0).SetMediaPlayer(nullptr);
    app.Scene(1).SetMediaPlayer(nullptr);
    SetCurrentResManager(nullptr);
}

namespace {

struct StoredVolumeCase {
    const char* what;
    DWORD volume;
    DWORD mute;
    // Hundredths of a decibel, as IBasicAudio reports them: 0 is full volume, -10000 silence.
    long expected;
};

class PlayerVolumeFromSettings : public ::testing::TestWithParam<StoredVolumeCase> {};

}  // namespace

// The test window creates the player; a file started by the scene load gets the stored values.
TEST_P(PlayerVolumeFromSettings, ReachesTheGraphsAudio) {
    const StoredVolumeCase& c = GetParam();
    gwtest::FreshSettingsKey fresh;
    AppProbe app;
    ASSERT_EQ(S_OK, app.Start(L"Glimmerwick.scr /t"));
    MediaPlayer& player = MediaPlayer::Process();
    EXPECT_TRUE(player.CreationRequested()) << "asked for by the test window, made when first needed";
    // Stored only after start-up, so the expected volume depends on settings read later, when the
    // file is started.
    gwtest::StoreRawValue(gwsettings::kSoundVolumeName, c.volume);
    gwtest::StoreRawValue(gwsettings::kMuteSoundName, c.mute);
    // The graph has a volume once a file is rendered: the scene load starts the first file.
    TempWave wave(0.2f);
    ASSERT_FALSE(wave.Path().empty());
    ASSERT_EQ(S_OK, app.Scene(0).Load(SourceWithAudio({wave.Path()})));
    ASSERT_TRUE(player.Exists());
    // 1 lies outside the range get_Volume reports, so a value left unwritten cannot pass for a
    // result.
    long volume = 1;
    ASSERT_EQ(S_OK, player.Audio()->get_Volume(&volume));
    EXPECT_EQ(c.expected, volume);

    // Device resources go: the player goes for the rest of the run.
    EXPECT_EQ(S_OK, app.ReleaseDeviceResources());
    EXPECT_FALSE(player.Exists());
    // -1 is the answer when there is no player to take an event from.
    EXPECT_EQ(-1, app.FetchMediaEvent());
    app.ShutDown();
    DropQuitMessages();
    SetCurrentResManager(nullptr);
}

// The expected volumes fall 40 for each step below 100: 50 gives -50 * 40 = -2000 and 0 gives
// -4000. 250 counts as 100, and mute gives silence whatever the volume.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerVolumeFromSettings,
                         ::testing::Values(StoredVolumeCase{"full", 100, 0, 0}, StoredVolumeCase{"half", 50, 0, -2000},
                                           StoredVolumeCase{"zero", 0, 0, -4000},
                                           StoredVolumeCase{"too_loud", 250, 0, 0},
                                           StoredVolumeCase{"muted", 100, 1, -10000},
                                           StoredVolumeCase{"muted_quiet", 20, 1, -10000}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ScenePlaylist, SettingsModeCreatesNoPlayer) {
    AppProbe app;
    ASSERT_EQ(S_OK, app.Start(L"Glimmerwick.scr /c"));
    EXPECT_FALSE(MediaPlayer::Process().Exists());
    EXPECT_FALSE(MediaPlayer::Process().CreationRequested());
    EXPECT_EQ(-1, app.FetchMediaEvent());
}

// A scene without background audio never pays for COM and the filter graph.
TEST(ScenePlaylist, SceneWithoutBackgroundAudioMakesNoPlayer) {
    gwtest::FreshSettingsKey fresh;
    AppProbe app;
    ASSERT_EQ(S_OK, app.Start(L"Glimmerwick.scr /t"));
    ASSERT_EQ(S_OK, app.Scene(0).Load(SourceWithAudio({})));
    EXPECT_FALSE(MediaPlayer::Process().Exists());
    EXPECT_TRUE(MediaPlayer::Process().CreationRequested()) << "still there for a later need";
    app.ShutDown();
    DropQuitMessages();
    SetCurrentResManager(nullptr);
}

// The whole route: the graph posts WM_APP to the test window when the first file ends, the
// window procedure fetches the event and the current unit's playlist starts the second file.
TEST(ScenePlaylist, CompletionReachesThePlaylistThroughTheWindow) {
    gwtest::FreshSettingsKey fresh;
    // Declared before the app, so the files are deleted only after the app has gone.
    TempWave first(0.2f), second(0.2f);
    ASSERT_FALSE(first.Path().empty());
    ASSERT_FALSE(second.Path().empty());
    AppProbe app;
    ASSERT_EQ(S_OK, app.Start(L"Glimmerwick.scr /t"));
    EXPECT_FALSE(MediaPlayer::Process().Exists()) << "made only once a scene has a file to play";
    ASSERT_EQ(S_OK, app.Scene(0).Load(SourceWithAudio({first.Path(), second.Path()})));
    ASSERT_TRUE(MediaPlayer::Process().Exists()) << "made by the load that starts the list";
    // Events go to the selected unit, so the unit whose list is watched must be the current one.
    app.SelectDrawUnit(0);
    ASSERT_EQ(1u, app.Scene(0).PlaylistPosition());

    const DWORD started = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. After 15 seconds the loop
    // gives up and the check below fails instead of hanging the run.
    while (app.Scene(0).PlaylistPosition() == 1 && GetTickCount() - started < 15000) {
        // Waits on messages alone, for at most 100 ms, so the position and the time limit are
        // looked at again even when nothing arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, app.MainWindow(), 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    EXPECT_EQ(2u, app.Scene(0).PlaylistPosition()) << "the second file started after the first completed";

    app.ReleaseDeviceResources();
    EXPECT_FALSE(MediaPlayer::Process().Exists());
    app.ShutDown();
    DropQuitMessages();
    SetCurrentResManager(nullptr);
}
