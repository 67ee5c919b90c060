#include "app/VazodScreensaver.h"

#include "resources/resource.h"

CVazodScreensaver::CVazodScreensaver() {
    registryKeyPath_ = kRegistryKeyPath;
    wchar_t title[200];
    if (LoadStringW(GetModuleHandleW(nullptr), IDS_TITLE, title, static_cast<int>(std::size(title))) > 0) SetTitle(title);
}
