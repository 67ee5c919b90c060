#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "document/AudioFile.h"
#include "scene/SharedHandle.h"
#include "sound/MediaPlayer.h"

// The slide show's background audio files played one after the other, looping over the list.
// The list stays with the slide show; this keeps the position of the next file to play.
class AudioPlaylist {
public:
    using AudioList = std::vector<SharedHandle<DS_AudioFile>>;

    // At scene load (after the files were made available on disk): the first file plays (the
    // player is made here when its making was put off).
    void Start(const AudioList& files, MediaPlayerControl& player);
    // A player event: on completion the next file plays, the first again after the last. A
    // list of one file repeats by seeking, without loading the file again. Other events, and
    // every event while no player exists, change nothing.
    void Advance(const AudioList& files, MediaPlayerControl& player, long eventCode);

    // Index of the next file to play.
    size_t Position() const { return position_; }

private:
    void PlayAtPosition(const AudioList& files, MediaPlayerControl& player);

    size_t position_ = 0;
};
