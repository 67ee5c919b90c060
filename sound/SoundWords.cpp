/*
 * Supplies the plain-language names and explanations for the sound classes and their fields. Each
 * class entry points to its own field table, and SoundClassWords hands out a view of the class
 * table.
 */
#include "sound/SoundWords.h"

namespace gw {
namespace {

using U = Unit;
using F = ClassFamily;

constexpr FieldWords kSound[] = {
    {"Volume", "Volume", U::Percent, "How loud the sound plays: 100 is as recorded, 0 very quiet."},
    {"Pan", "Left or right", U::None, "Where the sound comes from: 0 left, 50 middle, 100 right."},
};

// Volume and Pan are not repeated here; their words stand once, under DS_Sound_Ctrl.
constexpr FieldWords kWav[] = {
    {"Wav", "Sound file", U::None, "The WAV file to play: shown always, it loops while its slide shows; otherwise it plays once each time it appears."},
};

constexpr FieldWords kAudioFile[] = {
    {"Name", "Name", U::None, "The file's name as it is written out for playing, for example \"rain.wav\"."},
    {"File", "Music file", U::None, "The music or sound file played in the background."},
};

constexpr ClassWords kClasses[] = {
    {"DS_Sound_Ctrl", F::Shared, "Sound", "How loud a sound is and where it comes from.", "", kSound},
    {"DS_WAV_Constructor", F::Sound, "Sound", "A WAV sound that plays while its slide shows, such as rain or birdsong.",
     "sound.png", kWav},
    {"DS_AudioFile", F::Parts, "Music file", "One file of the background music.", "sound.png", kAudioFile},
};

}  // namespace

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const ClassWords> SoundClassWords() { return kClasses; }

}  // namespace gw
