#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gwtest {

std::wstring WindowClassName(HWND window);
std::wstring WindowText(HWND window);
// Visible top-level windows of a process.
std::vector<HWND> VisibleTopLevelWindows(DWORD processId);
// A message box is a dialog of class "#32770"; its text is the static control with text.
bool IsMessageBox(HWND window);
std::wstring MessageBoxText(HWND window);

// What a message box showed.
struct SeenMessageBox {
    std::wstring caption;
    std::wstring text;
};

// Watches for message boxes of this process from a second thread, records them and answers
// each with OK, so that code under test which shows one does not block the test forever.
class MessageBoxWatch {
public:
    MessageBoxWatch();
    ~MessageBoxWatch();
    MessageBoxWatch(const MessageBoxWatch&) = delete;
    MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

    std::vector<SeenMessageBox> Seen();

private:
    void Watch();

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<SeenMessageBox> seen_;
    std::vector<HWND> answered_;
    std::thread thread_;
};

}  // namespace gwtest
