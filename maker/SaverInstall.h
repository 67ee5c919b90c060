#pragma once
// "Install": the made screen saver put where the current user's programs live and chosen as the
// screen saver, as the system's own Install verb of a .scr file chooses one (which copies
// nothing: it names the file in HKCU\Control Panel\Desktop "SCRNSAVE.EXE" and switches the
// screen saver on). No administrator rights are needed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace maker {

// %LOCALAPPDATA%\Programs\Glimmerwick (made when missing). Throws PackError when there is none.
std::filesystem::path UserSaverFolder();

// A file name for a saver from a scene's name: letters, digits, spaces and "-_." kept, ".scr"
// added; "My screen saver.scr" for a name with nothing left.
std::wstring SaverFileName(const std::wstring& sceneName);

// Names `saver` in "SCRNSAVE.EXE" (its short form where the file system has one, as the system
// writes it) and switches the screen saver on for the user, telling running programs. Throws
// PackError when the setting cannot be written.
void SelectScreenSaver(const std::filesystem::path& saver);

// The player with `document` written as `folder`\`fileName`, common_res.dll copied beside it
// (the player reads the common pictures from beside itself), then selected. Returns the saver.
std::filesystem::path InstallScreenSaver(const std::filesystem::path& player, const std::filesystem::path& commonModule,
                                         const std::vector<uint8_t>& document, const std::filesystem::path& folder,
                                         const std::wstring& fileName);

}  // namespace maker
