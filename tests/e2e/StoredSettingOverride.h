#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// Sets one value under the screen saver's settings key for the length of a test and puts back
// exactly what was there before (type and bytes), or removes the value when there was none.
class StoredSettingOverride {
public:
    StoredSettingOverride(const wchar_t* name, DWORD value);
    // The same for a value in a subkey of the settings key ("Screen 2").
    StoredSettingOverride(const wchar_t* subkey, const wchar_t* name, DWORD value);
    ~StoredSettingOverride();
    StoredSettingOverride(const StoredSettingOverride&) = delete;
    StoredSettingOverride& operator=(const StoredSettingOverride&) = delete;

    bool ok() const { return ok_; }

private:
    std::wstring subkey_;
    std::wstring name_;
    bool ok_ = false;
    bool hadValue_ = false;
    DWORD previousType_ = 0;
    std::vector<uint8_t> previousBytes_;
};

}  // namespace e2e
