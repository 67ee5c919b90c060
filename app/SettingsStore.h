#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// The application's own values under its settings key (HKEY_CURRENT_USER). The value names carry
// their double-quote characters: they are stored that way and older installations rely on it.
namespace gwsettings {

constexpr const wchar_t* kPicturePositionName = L"\"PicPos\"";
constexpr const wchar_t* kSoundVolumeName = L"\"SoundVolume\"";
constexpr const wchar_t* kSoundBalanceName = L"\"SoundBalance\"";
constexpr const wchar_t* kMuteSoundName = L"\"MuteSound\"";

// Picture positions as the settings dialog lists them.
enum PicturePosition : uint32_t { kStretch = 0, kFit = 1, kFill = 2 };
constexpr uint32_t kDefaultPicturePosition = kFill;
constexpr uint32_t kMaxVolume = 100;

// The key every value routine opens. Set once at start-up; empty means no key (reads keep their
// defaults, writes are dropped).
void SetKeyPath(const std::wstring& path);
const std::wstring& KeyPath();

// An open settings key: opened (and created when missing) with all access, closed with the
// object. Failures leave it invalid.
class SettingsKey {
public:
    SettingsKey();
    ~SettingsKey();
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;
    HKEY Get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

private:
    HKEY key_ = nullptr;
};

// Reads a REG_DWORD into value; anything missing or of another type or size leaves value as it
// was, so the caller's preset is the default. True when the value was read.
bool ReadValue(const wchar_t* name, DWORD& value);
// Writes value as REG_DWORD; failures are dropped. True when written.
bool WriteValue(const wchar_t* name, DWORD value);

// The user's background-sound settings as stored. Each use clamps what it takes, so odd stored
// values never reach playback or a control, and nothing is rewritten until a dialog is
// confirmed.
struct SoundSettings {
    DWORD volume = kMaxVolume;
    DWORD balance = 50;
    DWORD mute = 0;

    uint32_t Volume() const { return volume > kMaxVolume ? kMaxVolume : volume; }
    uint32_t Balance() const { return balance > 100 ? 100u : balance; }
    bool Muted() const { return mute != 0; }

    // Reads the three values over the current ones.
    void Read();
    // Stores the three values (volume and balance clamped, mute as 0 or 1).
    void Write() const;
};

// The process's sound values: every read of the settings reads into them.
SoundSettings& ProcessSoundSettings();

// The picture position, read from the registry once per process (default Fill) and then kept.
// Stored values outside Stretch..Fill are used as Fill.
uint32_t PicturePositionSetting();
// The settings dialog's confirmed choice: into the process's copy and the registry.
void StorePicturePosition(uint32_t position);
// Forgets the process's copy so that the next use reads the registry again.
void ForgetPicturePosition();

}  // namespace gwsettings
