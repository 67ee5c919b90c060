#pragma once
// The selected slide's items in drawing order: the slide itself, its layer, its visual objects
// (drawn over the layer in list order) and its sounds. Items whose files are missing say so;
// objects hidden in the preview are shown as hidden.

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <set>
#include <vector>

#include "maker/SceneModel.h"
#include "maker/UiMetrics.h"

namespace maker {

class ItemList {
public:
    ItemList(HWND parent, int id, const UiMetrics& metrics);
    ~ItemList();
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    HWND Window() const { return list_; }
    // The font and column widths for the window's DPI now.
    void SetDpi(const UiMetrics& metrics);
    void Fill(SceneModel& model, size_t slide, const std::set<const void*>& hidden);
    void Select(const ItemAddress& item);
    std::optional<ItemAddress> Selected() const;

private:
    HWND list_ = nullptr;
    std::vector<ItemAddress> items_;
};

}  // namespace maker
