/*
 * Carries the per-screen display choices between the registry and the adapter records. Each screen
 * leads to its adapter by index, while its subkey is named after the screen, so both directions
 * walk the screens and skip those without a valid adapter. The adapter's GUID is stored beside
 * each mode, and reading compares it before taking the mode over. A fallback mode goes the same
 * way for one adapter, but starts from a key path instead of an open key.
 */
#include "host/ScreenSettings.h"

#include "host/ScreenSettingsKey.h"

#include <cstring>

namespace {

constexpr wchar_t kAllScreensSame[] = L"AllScreensSame";
constexpr wchar_t kAdapterId[] = L"Adapter ID";
constexpr wchar_t kLeaveBlack[] = L"Leave Black";
constexpr wchar_t kDisableHardware[] = L"Disable Hardware";
constexpr wchar_t kWidth[] = L"Width";
constexpr wchar_t kHeight[] = L"Height";
constexpr wchar_t kFormat[] = L"Format";

// A nonzero number counts as true, so 2 reads like 1; writing stores just 0 or 1.
void ReadFlag(const ScreenSettingsKey& key, const wchar_t* name, bool& field) {
    if (std::optional<DWORD> value = key.ReadDword(name)) field = *value != 0;
}

void ReadNumber(const ScreenSettingsKey& key, const wchar_t* name, UINT& field) {
    if (std::optional<DWORD> value = key.ReadDword(name)) field = *value;
}

// The stored number is cast as it stands; whether a device offers that format is not decided here.
void ReadFormat(const ScreenSettingsKey& key, const wchar_t* name, D3DFORMAT& field) {
    if (std::optional<DWORD> value = key.ReadDword(name)) field = static_cast<D3DFORMAT>(*value);
}

void WriteAdapterId(const ScreenSettingsKey& key, const AdapterRecord& adapter) {
    const GUID& id = adapter.identifier.DeviceIdentifier;
    key.WriteBinary(kAdapterId, &id, sizeof(id));
}

// A stored identifier of the wrong size counts as another adapter's: its mode is not trusted.
bool StoredIdentifierFits(const ScreenSettingsKey& key, const AdapterRecord& adapter) {
    DWORD type = 0;
    // Asks only whether the value exists, with no buffer. ReadBinary answers the same for an
    // absent value and for one of the wrong size, but here the first must fit and the second must
    // not.
    if (RegQueryValueExW(key.Handle(), kAdapterId, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return true;
    std::optional<std::vector<uint8_t>> stored = key.ReadBinary(kAdapterId, sizeof(GUID));
    if (!stored) return false;
    GUID id;
    // ReadBinary has returned exactly sizeof(GUID) bytes, so the copy fills the whole identifier.
    std::memcpy(&id, stored->data(), sizeof(id));
    return id == GUID{} || id == adapter.identifier.DeviceIdentifier;
}

}  // namespace

std::wstring ScreenSubkeyName(int screenIndex) {
    return L"Screen " + std::to_wstring(screenIndex + 1);
}

void ReadScreenSettings(HKEY key, const ScreenSet& screens, AdapterList& adapters, DWORD& allScreensSame) {
    if (!key) return;
    ScreenSettingsKey root(key, L"");
    if (std::optional<DWORD> value = root.ReadDword(kAllScreensSame)) allScreensSame = *value;
    for (UINT screen = 0; screen < screens.Count(); ++screen) {
        const int index = screens.AdapterIndex(screen);
        if (!adapters.IsValid(index)) continue;
        AdapterRecord& adapter = adapters[static_cast<UINT>(index)];
        // Opening also creates, so reading can leave an empty subkey behind for a screen that had
        // none.
        ScreenSettingsKey sub(key, ScreenSubkeyName(static_cast<int>(screen)));
        if (!sub.IsOpen()) continue;
        // Taken before the identifier check, so this choice stays with the screen even after its
        // graphics card has been changed; the values below the check do not.
        ReadFlag(sub, kLeaveBlack, adapter.leaveBlack);
        if (!StoredIdentifierFits(sub, adapter)) continue;
        ReadFlag(sub, kDisableHardware, adapter.disableHardware);
        ReadNumber(sub, kWidth, adapter.chosenWidth);
        ReadNumber(sub, kHeight, adapter.chosenHeight);
        ReadFormat(sub, kFormat, adapter.chosenFormat);
    }
}

void WriteScreenSettings(HKEY key, const ScreenSet& screens, const AdapterList& adapters, DWORD allScreensSame) {
    if (!key) return;
    ScreenSettingsKey root(key, L"");
    root.WriteDword(kAllScreensSame, allScreensSame);
    for (UINT screen = 0; screen < screens.Count(); ++screen) {
        const int index = screens.AdapterIndex(screen);
        if (!adapters.IsValid(index)) continue;
        const AdapterRecord& adapter = adapters[static_cast<UINT>(index)];
        ScreenSettingsKey sub(key, ScreenSubkeyName(static_cast<int>(screen)));
        sub.WriteDword(kLeaveBlack, adapter.leaveBlack ? 1 : 0);
        sub.WriteDword(kDisableHardware, adapter.disableHardware ? 1 : 0);
        sub.WriteDword(kWidth, adapter.chosenWidth);
        sub.WriteDword(kHeight, adapter.chosenHeight);
        sub.WriteDword(kFormat, static_cast<DWORD>(adapter.chosenFormat));
        WriteAdapterId(sub, adapter);
    }
}

// Writes only the mode and its adapter, so a stored "Leave Black" or "Disable Hardware" keeps its
// value. An adapter with a negative screenIndex has no subkey to write to and is left out.
void WriteFallbackMode(const std::wstring& keyPath, const AdapterRecord& adapter) {
    if (keyPath.empty() || adapter.screenIndex < 0) return;
    std::wstring path = keyPath;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    ScreenSettingsKey sub(HKEY_CURRENT_USER, path + L"\\" + ScreenSubkeyName(adapter.screenIndex));
    sub.WriteDword(kWidth, adapter.chosenWidth);
    sub.WriteDword(kHeight, adapter.chosenHeight);
    sub.WriteDword(kFormat, static_cast<DWORD>(adapter.chosenFormat));
    WriteAdapterId(sub, adapter);
}
