/*
 * Keeps the program's settings as DWORD values under one registry key. ReadValue and WriteValue
 * each open and close the key themselves, so SetKeyPath must run before the first access. Sound
 * values are read again on each Read, whereas the picture position is cached for the process.
 */
#include "app/SettingsStore.h"

namespace gwsettings {
namespace {

std::wstring& KeyPathStorage() {
    static std::wstring path;
    return path;
}

struct PicturePositionCache {
    bool read = false;
    DWORD value = kDefaultPicturePosition;
};

PicturePositionCache& Cache() {
    static PicturePositionCache cache;
    return cache;
}

// Out-of-range values become the default, not the nearest limit: 7 gives kFill.
uint32_t ClampPicturePosition(DWORD value) { return value > kFill ? kDefaultPicturePosition : value; }

}  // namespace

void SetKeyPath(const std::wstring& path) { KeyPathStorage() = path; }
const std::wstring& KeyPath() { return KeyPathStorage(); }

SettingsKey::SettingsKey() {
    if (KeyPath().empty()) return;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) == ERROR_SUCCESS) {
        key_ = key;
    }
}

SettingsKey::~SettingsKey() {
    if (key_) RegCloseKey(key_);
}

bool ReadValue(const wchar_t* name, DWORD& value) {
    SettingsKey key;
    if (!key) return false;
    DWORD type = 0;
    DWORD read = 0;
    // The buffer holds exactly one DWORD; longer data fails the query, and shorter data fails the
    // size check below.
    DWORD size = sizeof(read);
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_DWORD || size != sizeof(read)) return false;
    value = read;
    return true;
}

bool WriteValue(const wchar_t* name, DWORD value) {
    SettingsKey key;
    if (!key) return false;
    return RegSetValueExW(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

void SoundSettings::Read() {
    // A value that cannot be read keeps its current content, which after an earlier read need not
    // be the default.
    ReadValue(kSoundVolumeName, volume);
    ReadValue(kSoundBalanceName, balance);
    ReadValue(kMuteSoundName, mute);
}

void SoundSettings::Write() const {
    WriteValue(kSoundVolumeName, Volume());
    WriteValue(kSoundBalanceName, Balance());
    WriteValue(kMuteSoundName, Muted() ? 1u : 0u);
}

SoundSettings& ProcessSoundSettings() {
    static SoundSettings settings;
    return settings;
}

uint32_t PicturePositionSetting() {
    PicturePositionCache& cache = Cache();
    if (!cache.read) {
        // Set before the read, so a missing value is not looked up again on every call.
        cache.read = true;
        ReadValue(kPicturePositionName, cache.value);
    }
    return ClampPicturePosition(cache.value);
}

void StorePicturePosition(uint32_t position) {
    PicturePositionCache& cache = Cache();
    // Marks the cache as filled, so a later PicturePositionSetting does not replace the choice
    // from the registry, even if the write fails.
    cache.read = true;
    cache.value = ClampPicturePosition(position);
    WriteValue(kPicturePositionName, cache.value);
}

void ForgetPicturePosition() { Cache() = PicturePositionCache{}; }

}  // namespace gwsettings
