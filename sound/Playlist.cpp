#include "sound/Playlist.h"

namespace {
// The graph's "all data rendered" event (EC_COMPLETE).
constexpr long kCompleteEvent = 1;
}  // namespace

void AudioPlaylist::Start(const AudioList& files, MediaPlayerControl& player) {
    position_ = 0;
    if (files.empty()) return;
    player.CreateIfRequested();
    if (!player.Exists()) return;
    PlayAtPosition(files, player);
}

void AudioPlaylist::Advance(const AudioList& files, MediaPlayerControl& player, long eventCode) {
    if (eventCode != kCompleteEvent || !player.Exists()) return;
    if (position_ >= files.size()) {
        if (files.size() == 1) {
            player.SeekToStartAndRun();
            return;
        }
        position_ = 0;
    }
    PlayAtPosition(files, player);
}

void AudioPlaylist::PlayAtPosition(const AudioList& files, MediaPlayerControl& player) {
    if (position_ >= files.size()) return;
    const SharedHandle<DS_AudioFile>& file = files[position_];
    // An empty slot in the list is passed over like a file that cannot be played.
    if (file) player.PlayAudioFile(file->FilePath());
    player.ApplyPlayerVolume();
    ++position_;
}
