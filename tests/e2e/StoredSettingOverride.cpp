/*
 * The constructor saves a registry value's type and bytes before writing a DWORD over it, and the
 * destructor writes them back or deletes the value if none was found. Overrides of the same value
 * must end in reverse order: with 70 stored, an outer 100 and an inner 0, the inner one puts back
 * 100 and the outer one 70.
 */
#include "tests/e2e/StoredSettingOverride.h"

#include "app/VazodScreensaver.h"

namespace e2e {
namespace {

// The settings key, opened (and made when missing) as the program opens it.
class OpenSettingsKey {
public:
    explicit OpenSettingsKey(const std::wstring& subkey) {
        // No separator is added between the two parts.
        const std::wstring path = CVazodScreensaver::kRegistryKeyPath + subkey;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key_, nullptr) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenSettingsKey() {
        if (key_) RegCloseKey(key_);
    }
    OpenSettingsKey(const OpenSettingsKey&) = delete;
    OpenSettingsKey& operator=(const OpenSettingsKey&) = delete;
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace

StoredSettingOverride::StoredSettingOverride(const wchar_t* name, DWORD value)
    : StoredSettingOverride(L"", name, value) {}

StoredSettingOverride::StoredSettingOverride(const wchar_t* subkey, const wchar_t* name, DWORD value)
    : subkey_(subkey), name_(name) {
    OpenSettingsKey key(subkey_);
    if (!key.Get()) return;
    DWORD size = 0;
    // With no buffer, this call yields only the type and the byte count that sizes the buffer for
    // the second read.
    if (RegQueryValueExW(key.Get(), name, nullptr, &previousType_, nullptr, &size) == ERROR_SUCCESS) {
        previousBytes_.resize(size);
        hadValue_ = RegQueryValueExW(key.Get(), name, nullptr, &previousType_, previousBytes_.data(), &size) ==
                    ERROR_SUCCESS;
        previousBytes_.resize(size);
        // A value that exists but cannot be read back could not be restored: leave it alone.
        if (!hadValue_) return;
    }
    ok_ = RegSetValueExW(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
          ERROR_SUCCESS;
}

StoredSettingOverride::~StoredSettingOverride() {
    // ok_ stays false on every early return and failed write, so a value that was never overridden
    // is not touched here.
    if (!ok_) return;
    OpenSettingsKey key(subkey_);
    if (!key.Get()) return;
    if (hadValue_)
        RegSetValueExW(key.Get(), name_.c_str(), 0, previousType_, previousBytes_.data(),
                       static_cast<DWORD>(previousBytes_.size()));
    else
        RegDeleteValueW(key.Get(), name_.c_str());
}

}  // namespace e2e
