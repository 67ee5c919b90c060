/*
 * Wraps one registry key handle and gives typed reads and writes on it. The constructor tries to
 * open the key once; if that fails the handle stays null, and from then on reads return nothing
 * and writes return false, so callers may skip the check.
 */
#include "host/ScreenSettingsKey.h"

ScreenSettingsKey::ScreenSettingsKey(HKEY parent, const std::wstring& path) {
    if (!parent) return;
    HKEY key = nullptr;
    // All access is asked for even when the caller only reads, so a key the user may read but not
    // write counts as not open.
    if (RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
        key_ = key;
}

ScreenSettingsKey::~ScreenSettingsKey() {
    if (key_) RegCloseKey(key_);
}

std::optional<DWORD> ScreenSettingsKey::ReadDword(const wchar_t* name) const {
    if (!key_) return std::nullopt;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The query alone would also accept other types that fit: a REG_BINARY of four bytes succeeds
    // above and is turned down here.
    if (type != REG_DWORD || size != sizeof(value)) return std::nullopt;
    return value;
}

std::optional<std::vector<uint8_t>> ScreenSettingsKey::ReadBinary(const wchar_t* name, DWORD size) const {
    if (!key_) return std::nullopt;
    DWORD type = 0;
    DWORD stored = 0;
    // Without a buffer the call reports just type and size, so a mismatch is found before memory
    // is set aside.
    if (RegQueryValueExW(key_, name, nullptr, &type, nullptr, &stored) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_BINARY || stored != size) return std::nullopt;
    std::vector<uint8_t> bytes(size);
    DWORD read = size;
    // The size is compared again because another program may change the value between the two
    // queries.
    if (RegQueryValueExW(key_, name, nullptr, &type, bytes.data(), &read) != ERROR_SUCCESS || read != size)
        return std::nullopt;
    return bytes;
}

bool ScreenSettingsKey::WriteDword(const wchar_t* name, DWORD value) const {
    return key_ && RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
                       ERROR_SUCCESS;
}

bool ScreenSettingsKey::WriteBinary(const wchar_t* name, const void* data, DWORD size) const {
    return key_ && RegSetValueExW(key_, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}
