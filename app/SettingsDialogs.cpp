/*
 * Shows two modal dialogs and moves their values between the controls, the process's settings and
 * the registry. Windows calls static procedures that carry no state of their own: each message
 * finds the application through CVazodScreensaver::Application(), and is left unhandled when there
 * is none. Opening a dialog fills its controls from the current settings, and only OK stores what
 * the controls hold. The sound dialog runs on top of the settings dialog and saves on its own OK,
 * so cancelling the settings dialog afterwards does not undo a sound change.
 */
#include "app/SettingsDialogs.h"

#include <commctrl.h>

#include "app/BrowserLauncher.h"
#include "app/SettingsStore.h"
#include "app/VazodScreensaver.h"
#include "resources/resource.h"

namespace {

HINSTANCE ProgramModule() { return GetModuleHandleW(nullptr); }

// The current screen settings into the settings key.
void WriteScreenSettings(CVazodScreensaver& application) {
    gwsettings::SettingsKey key;
    // A key that could not be opened is falsy, and the write is then skipped silently.
    if (key) application.WriteScreenSettings(key.Get());
}

// The common controls the dialogs hold (the volume trackbar), registered when a dialog is first
// shown: the saver itself shows no dialog and need not load them at start-up.
void RegisterDialogControls() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
}

}  // namespace

// ---- Settings dialog -----------------------------------------------------------------------

INT_PTR SettingsDialog::Show(CVazodScreensaver&, HWND owner) {
    // Must come before the dialog is made: a template naming an unregistered control class makes
    // DialogBoxParamW fail with -1. Repeated calls do no harm.
    RegisterDialogControls();
    return DialogBoxParamW(ProgramModule(), MAKEINTRESOURCEW(IDD_SETTINGS), owner, &SettingsDialog::Procedure, 0);
}

INT_PTR CALLBACK SettingsDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    CVazodScreensaver* application = CVazodScreensaver::Application();
    if (!application) return FALSE;
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowTextW(dialog, application->Title());
            // Stored before the user can change anything, so the key holds the screen settings
            // that Cancel reads back.
            WriteScreenSettings(*application);
            HWND combo = GetDlgItem(dialog, gwdialog::kPicturePositionCombo);
            // The order must match PicturePosition, because the list index itself is selected here
            // and stored on OK: "Fit" is index 1, which is kFit.
            for (const wchar_t* item : {L"Stretch", L"Fit", L"Fill"})
                SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            SendMessageW(combo, CB_SETCURSEL, gwsettings::PicturePositionSetting(), 0);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: {
                    const LRESULT selection =
                        SendDlgItemMessageW(dialog, gwdialog::kPicturePositionCombo, CB_GETCURSEL, 0, 0);
                    // No selection keeps what was stored rather than writing a stray value.
                    if (selection >= 0 && selection <= static_cast<LRESULT>(gwsettings::kFill))
                        gwsettings::StorePicturePosition(static_cast<uint32_t>(selection));
                    WriteScreenSettings(*application);
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL:
                    // Replaces the application's screen settings with the stored ones. The picture
                    // position needs no undoing, since it is stored only on OK.
                    application->LoadSettings();
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                case gwdialog::kDisplaySettingsButton:
                    DisplaySettingsDialog(*application).Show(dialog);
                    return TRUE;
                case gwdialog::kSoundSettingsButton:
                    SoundSettingsDialog::Show(dialog);
                    return TRUE;
                case gwdialog::kWebsiteButton:
                    gwbrowser::OpenInBrowser(gwbrowser::WebsiteAddress());
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

// ---- Sound dialog --------------------------------------------------------------------------

INT_PTR SoundSettingsDialog::Show(HWND owner) {
    RegisterDialogControls();
    return DialogBoxParamW(ProgramModule(), MAKEINTRESOURCEW(IDD_SOUND_SETTINGS), owner, &SoundSettingsDialog::Forwarder,
                           0);
}

INT_PTR CALLBACK SoundSettingsDialog::Forwarder(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CVazodScreensaver* application = CVazodScreensaver::Application();
    return application ? application->SoundDialogProc(dialog, message, wParam, lParam) : FALSE;
}

INT_PTR SoundSettingsDialog::Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    gwsettings::SoundSettings& sound = gwsettings::ProcessSoundSettings();
    switch (message) {
        case WM_INITDIALOG: {
            // The values stay in the process-wide object between messages. Balance has no control
            // here, so OK writes back the one read now.
            sound.Read();
            HWND trackbar = GetDlgItem(dialog, gwdialog::kVolumeTrackbar);
            SendMessageW(trackbar, TBM_SETTICFREQ, 10, 0);
            SendMessageW(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, gwsettings::kMaxVolume));
            // Position 0 is the top of the trackbar, so the scale is turned round: volume 80 sits
            // at position 20, and OK turns 20 back into 80.
            SendMessageW(trackbar, TBM_SETPOS, TRUE, static_cast<LPARAM>(gwsettings::kMaxVolume - sound.Volume()));
            CheckDlgButton(dialog, gwdialog::kMuteCheckBox, sound.Muted() ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: {
                    LRESULT position = SendDlgItemMessageW(dialog, gwdialog::kVolumeTrackbar, TBM_GETPOS, 0, 0);
                    // Keeps the unsigned subtraction below from wrapping: position 101 would
                    // otherwise give 4294967295 instead of 0.
                    if (position < 0) position = 0;
                    if (position > static_cast<LRESULT>(gwsettings::kMaxVolume)) position = gwsettings::kMaxVolume;
                    sound.volume = gwsettings::kMaxVolume - static_cast<DWORD>(position);
                    sound.mute = IsDlgButtonChecked(dialog, gwdialog::kMuteCheckBox) == BST_CHECKED ? 1 : 0;
                    sound.Write();
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL:
                    // Nothing to restore, as the shared values change only on OK.
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}
