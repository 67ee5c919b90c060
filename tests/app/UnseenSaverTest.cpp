// The saver while nobody can see it: the built program's default scene played by the
// application in this process, on a real device and in real windows, while another thread
// plays Windows' part. It posts the power-setting notices Windows sends when the displays go
// off, dim and come back (Wine cannot switch displays off, so the notice is built here), the
// session-change notices of a lock and an unlock, and hides and minimises a preview's parent.
// Frames are counted, the process's processor time is read while nothing is to be drawn, the
// application time is followed across the pause and the rain is listened to in the sound sink.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "app/VazodScreensaver.h"
#include "document/DocResManager.h"
#include "host/DisplayPresence.h"
#include "scene/SlideShowDocument.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/SoundCapture.h"
#include "tests/support/WaitLimits.h"

namespace {

using gwtest::ScaledLimitMs;
using gwtest::SoundCapture;

std::wstring BuiltPlayerPath() {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder) + L"\\Glimmerwick.scr";
}

double ProcessProcessorSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) *
               1e-7;
    };
    return seconds(kernel) + seconds(user);
}

// The application reading the built program's document, counting the frames that show its
// scene and keeping the application time of the last one, for the thread that watches it.
class WatchedSaver : public CVazodScreensaver {
public:
    explicit WatchedSaver(HMODULE player) : player_(player) {}

    HRESULT Start(const std::wstring& commandLine) {
        return InitializeWithCommandLine(GetModuleHandleW(nullptr), commandLine);
    }
    HRESULT DrawFrame() override {
        MonitorScene* scene = CurrentScene();
        const bool showsScene = scene && scene->Loaded() && scene->SlideShow();
        const HRESULT drawn = CVazodScreensaver::DrawFrame();
        if (showsScene) {
            lastTime.store(AppTime());
            if (resumed_) firstTimeAfterResume.store(AppTime());
            resumed_ = false;
            ++sceneFrames;
        }
        return drawn;
    }

    // Waiters look at `pauses`, counted after the time is kept: the host's own held flag is set
    // before this runs, on the saver's thread.
    void PausePlayback() override {
        // The host holds its clock first: this is where the scene stands while unseen.
        timeAtPause.store(frameLoop_.Clock().Seconds());
        ++pauses;
        CVazodScreensaver::PausePlayback();
    }
    void ResumePlayback() override {
        ++resumes;
        resumed_ = true;
        CVazodScreensaver::ResumePlayback();
    }

    std::atomic<unsigned> sceneFrames{0};
    std::atomic<float> lastTime{0.0f};
    std::atomic<unsigned> pauses{0}, resumes{0};
    // The application time of the first scene frame after the last resume (-1 before one).
    std::atomic<float> firstTimeAfterResume{-1.0f};
    std::atomic<float> timeAtPause{-1.0f};

protected:
    SceneDocument ReadSceneDocument() override { return LoadSceneDocumentFromModule(player_); }

private:
    HMODULE player_;
    bool resumed_ = false;
};

// Waits until `done` holds or the (stretched) limit passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& done, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ScaledLimitMs(limitMs)) return false;
        Sleep(20);
    }
    return true;
}

// A power-setting notice as Windows builds it: the setting, its length and a DWORD value. It
// lives as long as the test, since the window reads it after the post.
struct PowerNotice {
    POWERBROADCAST_SETTING setting;
    BYTE rest[sizeof(DWORD)];
};
static_assert(offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD) <= sizeof(PowerNotice));

class Notices {
public:
    void PostPowerSetting(HWND window, const GUID& which, DWORD value) {
        PowerNotice& notice = notices_[next_++ % 8];
        std::memset(&notice, 0, sizeof(notice));
        notice.setting.PowerSetting = which;
        notice.setting.DataLength = sizeof(DWORD);
        std::memcpy(notice.setting.Data, &value, sizeof(value));
        PostMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&notice.setting));
    }

private:
    PowerNotice notices_[8]{};
    unsigned next_ = 0;
};

// How one case makes the saver unseen and seen again.
struct UnseenCase {
    const char* name;
    std::function<void(Notices&, HWND)> hide;
    std::function<void(Notices&, HWND)> show;
};

const UnseenCase kCases[] = {
    {"displays_off",
     [](Notices& n, HWND w) { n.PostPowerSetting(w, kConsoleDisplayStateSetting, 0); },
     [](Notices& n, HWND w) { n.PostPowerSetting(w, kConsoleDisplayStateSetting, 1); }},
    {"displays_dimmed",
     [](Notices& n, HWND w) { n.PostPowerSetting(w, kConsoleDisplayStateSetting, 2); },
     [](Notices& n, HWND w) { n.PostPowerSetting(w, kConsoleDisplayStateSetting, 1); }},
    {"monitor_power_off_before_windows_8",
     [](Notices& n, HWND w) { n.PostPowerSetting(w, kMonitorPowerSetting, 0); },
     [](Notices& n, HWND w) { n.PostPowerSetting(w, kMonitorPowerSetting, 1); }},
    {"session_locked",
     [](Notices&, HWND w) { PostMessageW(w, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0); },
     [](Notices&, HWND w) { PostMessageW(w, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0); }},
    {"console_disconnected",
     [](Notices&, HWND w) { PostMessageW(w, WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 0); },
     [](Notices&, HWND w) { PostMessageW(w, WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, 0); }},
    // The test window itself minimised (the window belongs to the saver's thread, so the
    // command reaches it as a sent message).
    {"test_window_minimised", [](Notices&, HWND w) { ShowWindow(w, SW_MINIMIZE); },
     [](Notices&, HWND w) { ShowWindow(w, SW_RESTORE); }},
};

class UnseenTestWindow : public testing::TestWithParam<UnseenCase> {};

// What the watching thread found; checked on the test's thread once the saver ended.
struct Findings {
    bool sceneShown = false, paused = false, resumed = false;
    unsigned framesWhileUnseen = 0;
    double processorWhileUnseen = -1, processorWhileSeen = -1, unseenSeconds = 0;
    float timeBefore = 0, timeAfter = 0;
    SoundCapture::Level before, during, after;
    bool heard = false;
    unsigned pauses = 0, resumes = 0;
};

// Seconds of pause: long enough for a busy loop to show in the processor time.
constexpr DWORD kUnseenMs = 5000;

TEST_P(UnseenTestWindow, NoFramesNoProcessorTimeAndTheSceneAndSoundGoOnWhereTheyStood) {
    const UnseenCase& c = GetParam();
    gwtest::FreshSettingsKey fresh;
    HMODULE player = LoadLibraryExW(BuiltPlayerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(player) << "the built program beside the tests";
    SoundCapture capture;
    WatchedSaver saver(player);
    ASSERT_EQ(S_OK, saver.Start(L"Glimmerwick.scr /t"));
    HWND window = saver.MainWindow();
    ASSERT_TRUE(window);

    Findings found;
    Notices notices;
    std::thread watcher([&] {
        const auto listen = [&] {
            // What the mixer has queued reaches the file later than it was decided.
            const uint64_t start = capture.WaitBeyond(capture.Size(), capture.ByteRate() * 3 / 4);
            const uint64_t end = capture.WaitBeyond(start, capture.ByteRate());
            return capture.LevelBetween(start, end);
        };
        found.sceneShown = WaitUntil([&] { return saver.sceneFrames.load() > 10; }, 60000);
        if (found.sceneShown) {
            found.heard = capture.Configured() && capture.WaitForHeader();
            const double cpu = ProcessProcessorSeconds();
            const DWORD tick = GetTickCount();
            if (found.heard) found.before = listen();
            Sleep(found.heard ? 0 : 2000);
            found.processorWhileSeen = (ProcessProcessorSeconds() - cpu) / ((GetTickCount() - tick) / 1000.0);

            c.hide(notices, window);
            found.paused = WaitUntil([&] { return saver.pauses.load() > 0; }, 10000);
            const unsigned frames = saver.sceneFrames.load();
            found.timeBefore = saver.timeAtPause.load();
            const double cpuOff = ProcessProcessorSeconds();
            const DWORD tickOff = GetTickCount();
            if (found.heard) found.during = listen();
            Sleep(kUnseenMs - std::min<DWORD>(kUnseenMs, GetTickCount() - tickOff));
            found.unseenSeconds = (GetTickCount() - tickOff) / 1000.0;
            found.processorWhileUnseen = ProcessProcessorSeconds() - cpuOff;
            found.framesWhileUnseen = saver.sceneFrames.load() - frames;

            c.show(notices, window);
            found.resumed = WaitUntil([&] { return saver.sceneFrames.load() > frames + 1; }, 10000);
            found.timeAfter = saver.firstTimeAfterResume.load();
            if (found.heard) found.after = listen();
            found.pauses = saver.pauses.load();
            found.resumes = saver.resumes.load();
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    saver.Run();
    watcher.join();
    SetCurrentResManager(nullptr);
    FreeLibrary(player);

    ASSERT_TRUE(found.sceneShown) << "the scene never showed";
    ASSERT_TRUE(found.paused) << "the saver did not stop for " << c.name;
    std::printf("%s: processor time %.3f s of one core per second while seen, %.3f s over %.1f s unseen; "
                "application time %.3f s before the pause, %.3f s after; rain rms %.4f before, peak %.5f while "
                "unseen, rms %.4f after\n",
                c.name, found.processorWhileSeen, found.processorWhileUnseen, found.unseenSeconds, found.timeBefore,
                found.timeAfter, found.before.rms, found.during.peak, found.after.rms);
    EXPECT_EQ(0u, found.framesWhileUnseen) << "frames were drawn while nobody could see them";
    // A loop that polls, or draws, costs a good part of a core over five seconds; waiting for
    // messages costs what Wine's own threads (sound mixer, drawing thread) spend idling.
    EXPECT_LT(found.processorWhileUnseen, 0.05 * found.unseenSeconds) << "the process kept working while unseen";
    EXPECT_TRUE(found.resumed) << "no frames after the saver could be seen again";
    // The scene goes on from where it stood: five seconds of pause do not move the scene on.
    EXPECT_GE(found.timeAfter, found.timeBefore);
    // The first frame back is one frame's step (the loop's pause and a frame) past the last one
    // before, not five seconds.
    EXPECT_LT(found.timeAfter - found.timeBefore, 0.5f) << "the application time jumped across the pause";
    EXPECT_EQ(1u, found.pauses);
    EXPECT_EQ(1u, found.resumes);
    if (!found.heard) {
        std::printf("no ALSA file sink (run through scripts/wine-env.sh): the sound was not checked\n");
        return;
    }
    EXPECT_GT(found.before.rms, 0.005) << "the rain was not heard before the pause";
    EXPECT_GE(found.during.peak, 0.0) << "the sink wrote nothing to read";
    EXPECT_LT(found.during.peak, 0.001) << "sound went on while nobody could see the saver";
    EXPECT_GT(found.after.rms, found.before.rms / 3) << "the rain did not come back after the pause";
}

INSTANTIATE_TEST_SUITE_P(Notices, UnseenTestWindow, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Full screen with the displays off: a key still ends the saver, and nothing was drawn between.
TEST(UnseenFullScreen, AKeyEndsTheSaverWhileTheDisplaysAreOff) {
    gwtest::FreshSettingsKey fresh;
    HMODULE player = LoadLibraryExW(BuiltPlayerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(player);
    WatchedSaver saver(player);
    ASSERT_EQ(S_OK, saver.Start(L"Glimmerwick.scr /s"));
    HWND window = saver.MainWindow();
    ASSERT_TRUE(window);
    Notices notices;
    bool shown = false, paused = false;
    unsigned framesWhileOff = 0;
    std::atomic<bool> ended{false};
    std::thread watcher([&] {
        // A saver that ended on its own (it lost the focus to another window) ends the wait.
        shown = WaitUntil([&] { return saver.sceneFrames.load() > 3 || ended.load(); }, 60000) && !ended.load();
        notices.PostPowerSetting(window, kConsoleDisplayStateSetting, 0);
        paused = WaitUntil([&] { return saver.pauses.load() > 0 || ended.load(); }, 10000) && !ended.load();
        const unsigned frames = saver.sceneFrames.load();
        Sleep(500);
        framesWhileOff = saver.sceneFrames.load() - frames;
        PostMessageW(window, WM_KEYDOWN, 'A', 0);
        // Should the key not end it, the test still ends.
        if (!WaitUntil([&] { return ended.load(); }, 10000)) PostMessageW(window, WM_QUIT, 0, 0);
    });
    const DWORD started = GetTickCount();
    saver.Run();
    ended = true;
    const DWORD ranMs = GetTickCount() - started;
    watcher.join();
    SetCurrentResManager(nullptr);
    FreeLibrary(player);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(paused) << "the displays' notice did not stop the frames";
    EXPECT_EQ(0u, framesWhileOff);
    EXPECT_EQ(0u, saver.DrawUnitCount()) << "the key ended the saver: its units are gone";
    EXPECT_LT(ranMs, ScaledLimitMs(60000) + ScaledLimitMs(10000)) << "only the test's own quit ended it";
}

// The control panel's preview: while its dialog is hidden or minimised no frame is drawn.
struct HiddenParentCase {
    const char* name;
    int hide;  // ShowWindow command for the parent
};

class UnseenPreview : public testing::TestWithParam<HiddenParentCase> {};

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_P(UnseenPreview, NoFramesWhileTheParentIsNotShown) {
    const HiddenParentCase& c = GetParam();
    gwtest::FreshSettingsKey fresh;
    WNDCLASSW parentClass{};
    parentClass.lpfnWndProc = &ParentProcedure;
    parentClass.hInstance = GetModuleHandleW(nullptr);
    parentClass.lpszClassName = L"GlimmerwickPreviewParent";
    RegisterClassW(&parentClass);
    HWND parent = CreateWindowW(parentClass.lpszClassName, L"Preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                100, 320, 260, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(parent);
    HMODULE player = LoadLibraryExW(BuiltPlayerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(player);
    WatchedSaver saver(player);
    ASSERT_EQ(S_OK, saver.Start(L"Glimmerwick.scr /p " + std::to_wstring(reinterpret_cast<UINT_PTR>(parent))));
    ASSERT_TRUE(saver.MainWindow());

    bool shown = false, paused = false, resumed = false;
    unsigned framesWhileHidden = 0;
    double processor = -1, seconds = 0;
    float timeBefore = 0, timeAfter = 0;
    std::thread watcher([&] {
        shown = WaitUntil([&] { return saver.sceneFrames.load() > 5; }, 60000);
        if (shown) {
            // The parent belongs to the saver's thread: the command reaches it as a sent message.
            ShowWindow(parent, c.hide);
            paused = WaitUntil([&] { return saver.pauses.load() > 0; }, 10000);
            const unsigned frames = saver.sceneFrames.load();
            // Not the last frame's time: Wine's hiding of a window waits up to two seconds for
            // the X server, on the saver's thread, before the saver can see that it is hidden.
            timeBefore = saver.timeAtPause.load();
            const double cpu = ProcessProcessorSeconds();
            const DWORD tick = GetTickCount();
            Sleep(3000);
            seconds = (GetTickCount() - tick) / 1000.0;
            processor = ProcessProcessorSeconds() - cpu;
            framesWhileHidden = saver.sceneFrames.load() - frames;
            ShowWindow(parent, SW_RESTORE);
            ShowWindow(parent, SW_SHOW);
            resumed = WaitUntil([&] { return saver.sceneFrames.load() > frames + 1; }, 10000);
            // The first frame back, not a later one: Wine's first frame into a window shown
            // again can take seconds, which is time the scene rightly moves on by.
            timeAfter = saver.firstTimeAfterResume.load();
        }
        // The control panel ends the preview by destroying its window with the dialog.
        PostMessageW(parent, WM_CLOSE, 0, 0);
    });
    saver.Run();
    watcher.join();
    if (IsWindow(parent)) DestroyWindow(parent);
    SetCurrentResManager(nullptr);
    FreeLibrary(player);

    ASSERT_TRUE(shown) << "the preview never showed its scene";
    std::printf("%s: processor time %.3f s over %.1f s; application time %.3f s before, %.3f s after; %u pauses, "
                "%u resumes\n",
                c.name, processor, seconds, timeBefore, timeAfter, saver.pauses.load(), saver.resumes.load());
    EXPECT_TRUE(paused) << "the preview went on drawing into a parent nobody sees";
    EXPECT_EQ(0u, framesWhileHidden);
    EXPECT_LT(processor, 0.05 * seconds);
    EXPECT_TRUE(resumed) << "no frames once the parent was shown again";
    EXPECT_GE(timeAfter, timeBefore);
    EXPECT_LT(timeAfter - timeBefore, 0.5f) << "the application time jumped across the pause";
    EXPECT_EQ(1u, saver.pauses.load());
    EXPECT_EQ(1u, saver.resumes.load());
}

INSTANTIATE_TEST_SUITE_P(Parents, UnseenPreview,
                         testing::Values(HiddenParentCase{"hidden", SW_HIDE}, HiddenParentCase{"minimised", SW_MINIMIZE}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
