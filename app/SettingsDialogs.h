#pragma once
#include <windows.h>

#include "host/DisplaySettingsDialog.h"

class CVazodScreensaver;

// Control ids of the application's dialogs (resources 106 and 2214).
namespace gwdialog {
constexpr int kWebsiteButton = 1017;
constexpr int kPicturePositionCombo = 1023;
constexpr int kDisplaySettingsButton = 1006;
constexpr int kSoundSettingsButton = 1007;
constexpr int kVolumeTrackbar = 1021;
constexpr int kMuteCheckBox = 1022;
}  // namespace gwdialog

// The settings dialog (resource 106): picture position, and the buttons to the display
// settings, the sound settings and the web site. Confirming stores the picture position and the
// screen settings; cancelling reads the screen settings back from the registry.
class SettingsDialog {
public:
    // Modal, owned by owner (may be null). Returns IDOK, IDCANCEL or -1.
    static INT_PTR Show(CVazodScreensaver& application, HWND owner);
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

// The sound dialog (resource 2214): volume trackbar (top is loud) and mute check box.
class SoundSettingsDialog {
public:
    // Modal, owned by owner; its procedure forwards to the application's SoundDialogProc.
    static INT_PTR Show(HWND owner);
    static INT_PTR CALLBACK Forwarder(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // The procedure's body; returns TRUE for handled messages.
    static INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};
