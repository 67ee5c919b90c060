#pragma once
// From pictures to a scene quickly: what was dropped on the window from Explorer (files and
// folders) sorted into the pictures that become slides and the sounds that become music.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace maker {

// Menu commands of the quick ways in.
inline constexpr int kNewFromPictures = 321;
inline constexpr int kAddMusic = 322;
inline constexpr int kAddCaption = 323;
// Posted after an edit's views are made anew: the selected item's text box takes the focus.
inline constexpr int kFocusText = 324;
inline constexpr int kInstallSaver = 325;

struct DroppedFiles {
    std::vector<std::filesystem::path> pictures;  // in name order, a folder's pictures in place of the folder
    std::vector<std::filesystem::path> sounds;
    std::vector<std::filesystem::path> others;    // neither: the window says it left them
};

// The paths a WM_DROPFILES block names.
std::vector<std::filesystem::path> DroppedPaths(HDROP drop);

// Sorts paths into pictures and sounds by their extension; a folder gives the pictures and
// sounds directly inside it.
DroppedFiles SortDropped(const std::vector<std::filesystem::path>& paths);

// Several files chosen in the standard open dialog (in name order); empty when cancelled.
std::vector<std::filesystem::path> ChooseFiles(HWND owner, const wchar_t* filter, const std::filesystem::path& folder);

// The width and height of a picture's bytes, or nothing when they do not decode.
std::optional<SIZE> PictureSize(const std::vector<uint8_t>& picture);

bool IsPictureFile(const std::filesystem::path& file);
bool IsSoundFile(const std::filesystem::path& file);

}  // namespace maker
