#pragma once
// The storyboard: the slides in show order, each with a thumbnail of its layer's picture, its
// name and its times (fade-in, display, fade-out) in seconds. Slides whose files are missing say so.

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <map>
#include <optional>

#include "maker/SceneModel.h"

namespace maker {

class Storyboard {
public:
    Storyboard(HWND parent, int id);
    ~Storyboard();
    Storyboard(const Storyboard&) = delete;
    Storyboard& operator=(const Storyboard&) = delete;

    HWND Window() const { return list_; }
    // Every row again from the model (thumbnails are decoded once per picture and kept; a
    // picture file changed on disk keeps its key only when its time stamp stays).
    void Fill(SceneModel& model);
    void Select(size_t slide);
    std::optional<size_t> Selected() const;

    static constexpr int kThumbWidth = 96;
    static constexpr int kThumbHeight = 54;

private:
    HWND list_ = nullptr;
    HIMAGELIST images_ = nullptr;
    std::map<LinkKey, int> thumbnails_;  // picture -> its image in the list (kept while the window lives)
};

}  // namespace maker
