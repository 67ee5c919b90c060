// The background playlist's order, checked against a player that only records what it is asked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sound/Playlist.h"

namespace {

// Stands in for the real player behind MediaPlayerControl, so the playlist's decisions can be
// tested without a graph or sound. It never reports a completion by itself: each test passes the
// event code to Advance. The exists flag can be switched in the middle of a test to imitate a
// player being released.
class RecordingPlayer : public MediaPlayerControl {
public:
    bool exists = true;
    // Every request in order: "play <path>", "volume", "rewind".
    std::vector<std::wstring> calls;

    bool Exists() const override { return exists; }
    void PlayAudioFile(const std::wstring& path) override { calls.push_back(L"play " + path); }
    void ApplyPlayerVolume() override { calls.push_back(L"volume"); }
    void SeekToStartAndRun() override { calls.push_back(L"rewind"); }

    // Leaves out the volume requests, for tests that care only about which file runs. Rewinds stay
    // in, since they start a file as well.
    std::vector<std::wstring> Plays() const {
        std::vector<std::wstring> plays;
        for (const auto& call : calls)
            if (call.rfind(L"play ", 0) == 0 || call == L"rewind") plays.push_back(call);
        return plays;
    }
};

// The blobs carry a name but no data, and nothing is read from disk, so the paths need not exist.
AudioPlaylist::AudioList ListOf(const std::vector<std::wstring>& paths) {
    AudioPlaylist::AudioList files;
    for (const auto& path : paths) {
        NamedBlob blob;
        blob.name = path;
        files.push_back(std::make_shared<DS_AudioFile>(path, std::move(blob)));
    }
    return files;
}

constexpr long kComplete = 1;

}  // namespace

// Position is the index of the file that the next completion will start, so it is already 1 after
// Start. The five completions take it through 2, 3, 1, 2 and 3. It ends at 3 and not 0 because the
// wrap happens only when another file is needed.
TEST(AudioPlaylist, ThreeFilesPlayInOrderAndWrapOnEveryCompletion) {
    const auto files = ListOf({L"a.wav", L"b.wav", L"c.wav"});
    RecordingPlayer player;
    AudioPlaylist playlist;
    playlist.Start(files, player);
    EXPECT_EQ(1u, playlist.Position());
    for (int i = 0; i < 5; ++i) playlist.Advance(files, player, kComplete);
    const std::vector<std::wstring> expected = {L"play a.wav", L"play b.wav", L"play c.wav",
                                                L"play a.wav", L"play b.wav", L"play c.wav"};
    EXPECT_EQ(expected, player.Plays());
    EXPECT_EQ(3u, playlist.Position());
}

TEST(AudioPlaylist, EveryStartedFileGetsTheStoredVolumeRightAfterItStarts) {
    const auto files = ListOf({L"a.wav", L"b.wav"});
    RecordingPlayer player;
    AudioPlaylist playlist;
    playlist.Start(files, player);
    playlist.Advance(files, player, kComplete);
    const std::vector<std::wstring> expected = {L"play a.wav", L"volume", L"play b.wav", L"volume"};
    // Compares the full record, as the order of the play and volume requests is the point here.
    EXPECT_EQ(expected, player.calls);
}

// The rewinds are not followed by volume requests, since the loaded file keeps the level it was
// given at the start. Position stays at 1 through all the repeats.
TEST(AudioPlaylist, OneFileRepeatsBySeekingWithoutBeingLoadedAgain) {
    const auto files = ListOf({L"only.wav"});
    RecordingPlayer player;
    AudioPlaylist playlist;
    playlist.Start(files, player);
    for (int i = 0; i < 3; ++i) playlist.Advance(files, player, kComplete);
    const std::vector<std::wstring> expected = {L"play only.wav", L"volume", L"rewind", L"rewind", L"rewind"};
    EXPECT_EQ(expected, player.calls);
    EXPECT_EQ(1u, playlist.Position());
}

// Only completion moves the list on; other graph events (and the -1 of "no event") do not.
TEST(AudioPlaylist, EventsOtherThanCompletionChangeNothing) {
    // Both list lengths are tried because completion is handled differently for them: one file is
    // rewound, several are played in turn.
    for (const auto& paths : {std::vector<std::wstring>{L"only.wav"}, std::vector<std::wstring>{L"a.wav", L"b.wav"}}) {
        const auto files = ListOf(paths);
        RecordingPlayer player;
        AudioPlaylist playlist;
        playlist.Start(files, player);
        // Start makes requests of its own, so the later check compares with this snapshot and not
        // with an empty record.
        const auto afterStart = player.calls;
        for (long code : {-1L, 0L, 2L /* user abort */, 3L /* error abort */, 0x0EL /* paused */})
            playlist.Advance(files, player, code);
        EXPECT_EQ(afterStart, player.calls);
        EXPECT_EQ(1u, playlist.Position());
    }
}

TEST(AudioPlaylist, WithoutAPlayerNothingHappens) {
    const auto files = ListOf({L"a.wav", L"b.wav"});
    RecordingPlayer player;
    player.exists = false;
    AudioPlaylist playlist;
    playlist.Start(files, player);
    playlist.Advance(files, player, kComplete);
    EXPECT_TRUE(player.calls.empty());
    // Start must give up before it counts a file as started, otherwise the position would be 1.
    EXPECT_EQ(0u, playlist.Position());
}

// A player released after the list started (a device reset) ignores later completions.
TEST(AudioPlaylist, CompletionAfterThePlayerWasReleasedIsIgnored) {
    const auto files = ListOf({L"a.wav", L"b.wav"});
    RecordingPlayer player;
    AudioPlaylist playlist;
    playlist.Start(files, player);
    // Only the two requests made by Start may remain in the record, although a second file is
    // waiting.
    player.exists = false;
    playlist.Advance(files, player, kComplete);
    EXPECT_EQ((std::vector<std::wstring>{L"play a.wav", L"volume"}), player.calls);
}

// Both calls have to check for an empty list before they pick a file, because there is no first
// entry to wrap round to.
TEST(AudioPlaylist, AnEmptyListPlaysNothing) {
    const AudioPlaylist::AudioList files;
    RecordingPlayer player;
    AudioPlaylist playlist;
    playlist.Start(files, player);
    playlist.Advance(files, player, kComplete);
    EXPECT_TRUE(player.calls.empty());
    EXPECT_EQ(0u, playlist.Position());
}

// A list restarted by a new scene load begins again at its first file.
TEST(AudioPlaylist, StartBeginsAtTheFirstFileAgain) {
    const auto files = ListOf({L"a.wav", L"b.wav", L"c.wav"});
    RecordingPlayer player;
    AudioPlaylist playlist;
    playlist.Start(files, player);
    playlist.Advance(files, player, kComplete);
    // After one completion the position is 2, so without a reset this call would play c.wav.
    playlist.Start(files, player);
    EXPECT_EQ((std::vector<std::wstring>{L"play a.wav", L"play b.wav", L"play a.wav"}), player.Plays());
}
