/*
 * Keeps the editor's window layout and recent files in the current user's registry. Load takes a
 * number through ReadDword only when its type and range fit, and otherwise leaves the value the
 * layout already has. SaveLayout and SaveRecent write their parts separately, each through a key
 * opened for writing. AddRecent changes just the list in memory, so a caller that wants it kept
 * calls SaveRecent afterwards.
 */
#include "maker/MakerSettings.h"

#include <algorithm>
#include <cwctype>

namespace maker {
namespace {

// Owns the registry handle for one load or save. Opening for reading does not create the key, and
// a failed open leaves the handle null, which the callers test.
class Key {
public:
    explicit Key(bool write) {
        if (write) {
            RegCreateKeyExW(HKEY_CURRENT_USER, kMakerKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
        } else {
            RegOpenKeyExW(HKEY_CURRENT_USER, kMakerKey, 0, KEY_READ, &key_);
        }
    }
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

bool ReadDword(HKEY key, const wchar_t* name, long low, long high, long& value) {
    DWORD stored = 0, type = 0, size = sizeof stored;
    // The caller's value is written only on success, so a false result leaves what was there.
    if (!key || RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof stored) {
        return false;
    }
    // Coordinates left of or above the main monitor are negative: -1920 is stored as 0xFFFFF880
    // and comes back as -1920 through the 32-bit signed type.
    const long signedValue = static_cast<long>(static_cast<int32_t>(stored));
    if (signedValue < low || signedValue > high) return false;
    value = signedValue;
    return true;
}

void WriteDword(HKEY key, const wchar_t* name, long value) {
    const DWORD stored = static_cast<DWORD>(value);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored);
}

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

}  // namespace

void MakerSettings::Load() {
    Key key(false);
    long left = 0, top = 0, width = 0, height = 0, maximized = 0, value = 0;
    // A frame is kept only whole and on a monitor: a stored one from a display that has gone
    // would open the window out of sight.
    if (ReadDword(key.Get(), L"WindowLeft", -32000, 32000, left) && ReadDword(key.Get(), L"WindowTop", -32000, 32000, top) &&
        ReadDword(key.Get(), L"WindowWidth", 400, 16000, width) && ReadDword(key.Get(), L"WindowHeight", 300, 16000, height)) {
        RECT frame{left, top, left + width, top + height};
        // MONITOR_DEFAULTTONULL gives null when the frame touches no monitor; the layout's frame
        // then stays as it was, and an empty one makes the window start at its first size.
        if (MonitorFromRect(&frame, MONITOR_DEFAULTTONULL)) layout_.frame = frame;
    }
    if (ReadDword(key.Get(), L"WindowDpi", 48, 960, value)) layout_.frameDpi = static_cast<UINT>(value);
    if (ReadDword(key.Get(), L"Maximized", 0, 1, maximized)) layout_.maximized = maximized != 0;
    if (ReadDword(key.Get(), L"StoryboardWidth", 120, 2000, value)) layout_.storyboardWidth = static_cast<int>(value);
    if (ReadDword(key.Get(), L"PanelWidth", 200, 3000, value)) layout_.panelWidth = static_cast<int>(value);
    if (ReadDword(key.Get(), L"ItemsHeight", 60, 2000, value)) layout_.itemsHeight = static_cast<int>(value);

    recent_.clear();
    DWORD type = 0, size = 0;
    // This first query asks only for the type and the byte count, so that the buffer can be sized
    // before the second one fills it.
    if (key.Get() && RegQueryValueExW(key.Get(), L"RecentFiles", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ && size > 0 && size < 256 * 1024) {
        std::wstring block(size / sizeof(wchar_t) + 2, L'\0');
        if (RegQueryValueExW(key.Get(), L"RecentFiles", nullptr, &type, reinterpret_cast<BYTE*>(block.data()), &size) ==
            ERROR_SUCCESS) {
            // The block may lack its closing zeros: the two extra ones above end it.
            for (size_t at = 0; at < block.size() && block[at] != L'\0' && recent_.size() < kRecentCount;) {
                // The zeros added at the end make sure that a terminator is found here.
                const size_t end = block.find(L'\0', at);
                const std::wstring entry = block.substr(at, end - at);
                if (entry.size() < MAX_PATH * 4) recent_.emplace_back(entry);
                at = end + 1;
            }
        }
    }
}

void MakerSettings::SaveLayout() const {
    Key key(true);
    if (!key.Get()) return;
    // An empty frame is not written, so a usable one stored earlier is kept.
    if (layout_.frame.right > layout_.frame.left) {
        WriteDword(key.Get(), L"WindowLeft", layout_.frame.left);
        WriteDword(key.Get(), L"WindowTop", layout_.frame.top);
        WriteDword(key.Get(), L"WindowWidth", layout_.frame.right - layout_.frame.left);
        WriteDword(key.Get(), L"WindowHeight", layout_.frame.bottom - layout_.frame.top);
        WriteDword(key.Get(), L"WindowDpi", static_cast<long>(layout_.frameDpi));
    }
    WriteDword(key.Get(), L"Maximized", layout_.maximized ? 1 : 0);
    WriteDword(key.Get(), L"StoryboardWidth", layout_.storyboardWidth);
    WriteDword(key.Get(), L"PanelWidth", layout_.panelWidth);
    WriteDword(key.Get(), L"ItemsHeight", layout_.itemsHeight);
}

void MakerSettings::SaveRecent() const {
    Key key(true);
    if (!key.Get()) return;
    // The registry's list form ends each string with a zero and the list with one more: the
    // entries a and b become a, 0, b, 0, 0, which is 10 bytes.
    std::wstring block;
    for (const auto& file : recent_) {
        block += file.wstring();
        block += L'\0';
    }
    block += L'\0';
    RegSetValueExW(key.Get(), L"RecentFiles", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(block.data()),
                   static_cast<DWORD>(block.size() * sizeof(wchar_t)));
}

void MakerSettings::AddRecent(const std::filesystem::path& file) {
    const std::wstring wanted = Lower(file.wstring());
    // Paths are compared without regard to case, and the earlier entry goes before the new one is
    // put in front, so the file is listed once, in its latest spelling. With eight files listed, a
    // ninth pushes out the last.
    std::erase_if(recent_, [&](const std::filesystem::path& known) { return Lower(known.wstring()) == wanted; });
    recent_.insert(recent_.begin(), file);
    if (recent_.size() > kRecentCount) recent_.resize(kRecentCount);
}

}  // namespace maker
