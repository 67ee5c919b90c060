#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An open registry key, closed when the object goes. Reads are strict about type and size, so
// a value of the wrong kind reads as absent and the caller keeps its default.
class ScreenSettingsKey {
public:
    // Opens or creates `path` under `parent` with all access; invalid when that fails.
    ScreenSettingsKey(HKEY parent, const std::wstring& path);
    ~ScreenSettingsKey();
    ScreenSettingsKey(const ScreenSettingsKey&) = delete;
    ScreenSettingsKey& operator=(const ScreenSettingsKey&) = delete;

    bool IsOpen() const { return key_ != nullptr; }
    HKEY Handle() const { return key_; }

    std::optional<DWORD> ReadDword(const wchar_t* name) const;
    // The value's bytes when it is REG_BINARY of exactly `size` bytes.
    std::optional<std::vector<uint8_t>> ReadBinary(const wchar_t* name, DWORD size) const;
    bool WriteDword(const wchar_t* name, DWORD value) const;
    bool WriteBinary(const wchar_t* name, const void* data, DWORD size) const;

private:
    HKEY key_ = nullptr;
};
