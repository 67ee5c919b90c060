/*
 * Lists a process's visible top-level windows, reads message boxes, and runs a thread that records
 * and answers them. The enumeration callbacks receive their result object through the LPARAM and
 * return TRUE to go on to the next window. Watch polls with these helpers until the destructor
 * sets stop_ and joins; mutex_ guards the list that Seen copies.
 */
#include "tests/support/WindowQueries.h"

#include <algorithm>

namespace gwtest {

std::wstring WindowClassName(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring WindowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

namespace {

struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window)) search->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK TakeFirstStaticText(HWND child, LPARAM context) {
    auto* text = reinterpret_cast<std::wstring*>(context);
    if (_wcsicmp(WindowClassName(child).c_str(), L"Static") == 0) {
        const std::wstring childText = WindowText(child);
        // Only the first non-empty text is kept, so a static without text, such as an icon, is
        // passed over.
        if (!childText.empty() && text->empty()) *text = childText;
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> VisibleTopLevelWindows(DWORD processId) {
    WindowSearch search{processId, {}};
    EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsMessageBox(HWND window) { return WindowClassName(window) == L"#32770"; }

std::wstring MessageBoxText(HWND window) {
    std::wstring text;
    EnumChildWindows(window, TakeFirstStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
}

// thread_ is the last member declared, so the flag, mutex and lists exist before Watch starts.
MessageBoxWatch::MessageBoxWatch() : thread_([this] { Watch(); }) {}

MessageBoxWatch::~MessageBoxWatch() {
    stop_ = true;
    thread_.join();
}

std::vector<SeenMessageBox> MessageBoxWatch::Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

void MessageBoxWatch::Watch() {
    const DWORD self = GetCurrentProcessId();
    while (!stop_) {
        for (HWND window : VisibleTopLevelWindows(self)) {
            if (!IsMessageBox(window)) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            // A box can still be visible on later passes after its OK was posted; this keeps it
            // from being recorded twice.
            if (std::find(answered_.begin(), answered_.end(), window) != answered_.end()) continue;
            seen_.push_back({WindowText(window), MessageBoxText(window)});
            answered_.push_back(window);
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        }
        Sleep(20);
    }
}

}  // namespace gwtest
