#pragma once
// What the editor remembers between sessions, under the authoring product's key beside the
// saver's "Screensaver" subkey: HKCU\Software\Corvantis\Glimmerwick Maker\Maker. Values that are
// missing, of the wrong type or out of range give the defaults; nothing else is touched.

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace maker {

inline constexpr const wchar_t* kMakerKey = L"Software\\Corvantis\\Glimmerwick Maker\\Maker";

// The widths are in design units (pixels at 96 DPI), so that they keep their proportions on a
// monitor of another DPI; the frame is in the screen's pixels at `frameDpi`.
struct WindowLayout {
    RECT frame{0, 0, 0, 0};  // empty: placed on the work area
    UINT frameDpi = 96;      // kept before the editor knew DPI: then its pixels were 96-DPI ones
    bool maximized = false;
    int storyboardWidth = 330;
    int panelWidth = 440;
    int itemsHeight = 200;
};

class MakerSettings {
public:
    static constexpr size_t kRecentCount = 8;

    // Reads the stored values (defaults where they are missing or unusable).
    void Load();
    void SaveLayout() const;
    void SaveRecent() const;

    WindowLayout& Layout() { return layout_; }
    const std::vector<std::filesystem::path>& Recent() const { return recent_; }
    // Puts a file first in the recent list (once), dropping the oldest beyond kRecentCount.
    void AddRecent(const std::filesystem::path& file);

private:
    WindowLayout layout_;
    std::vector<std::filesystem::path> recent_;
};

}  // namespace maker
