/*
 * Runs the screensaver application inside the test process and checks what it puts on the device,
 * into the sound output and into the registry. A probe subclass opens up the host's steps, which
 * the drawing tests call in the order Start, ResetAppClock, SetUpDrawUnits, then frames or device
 * resets, then ShutDown. The dialog tests show a modal dialog and work its controls from an action
 * run inside its message loop, and that action has to press a button that ends the dialog. The
 * application, sound system, current device and resource manager are process-wide, so a test must
 * leave them fit for the next one.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <d3dx9.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/SettingsDialogs.h"
#include "app/SettingsStore.h"
#include "app/VazodScreensaver.h"
#include "document/DocResManager.h"
#include "host/SaverErrors.h"
#include "platform/CurrentDevice.h"
#include "resources/resource.h"
#include "sound/SoundSystem.h"
#include "tests/support/SoundCapture.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestDevice.h"

namespace {

using gwtest::FreshSettingsKey;
using gwtest::PressButton;
using gwtest::RunModalWithAction;
using gwtest::StoredValue;

// The application with the host's start-up and frame steps reachable, run inside the test.
class AppProbe : public CVazodScreensaver {
public:
    // The instance is the test program's own module and the command line is plain text, so a test
    // chooses the mode by its switch, /c or /t, without starting a process.
    HRESULT Start(const std::wstring& commandLine) {
        return InitializeWithCommandLine(GetModuleHandleW(nullptr), commandLine);
    }
    using CD3DScreensaver::DrawAllUnits;
    using CD3DScreensaver::ResetAppClock;
    using CD3DScreensaver::SetUpDrawUnits;
    using CD3DScreensaver::ShutDown;
    IDirect3D9* Direct3D() const { return direct3D_.Get(); }
    bool DepthBufferRequested() const { return deviceOptions_.useDepthBuffer; }
    const std::wstring& KeyPath() const { return registryKeyPath_; }
};

// A WM_QUIT left in this thread's queue would end the message loop of the next modal dialog a test
// opens, so the tests that call ShutDown drain it afterwards. The filter removes WM_QUIT alone and
// leaves other messages queued.
void DropQuitMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Start is not called here: what is checked must hold from the constructor alone.
TEST(Application, ConstructionSetsKeyTitleDepthBufferAndProcessPointer) {
    AppProbe app;
    EXPECT_EQ(CVazodScreensaver::Application(), &app);
    EXPECT_EQ(app.KeyPath(), L"Software\\Corvantis\\Glimmerwick Maker\\Screensaver\\");
    EXPECT_EQ(gwsettings::KeyPath(), app.KeyPath());
    EXPECT_STREQ(app.Title(), L"Glimmerwick");
    EXPECT_TRUE(app.DepthBufferRequested());
    EXPECT_EQ(app.CurrentScene(), nullptr);
}

TEST(Application, AcceptsOnlyDevicesWithBumpMappingAndV8U8Textures) {
    FreshSettingsKey fresh;
    AppProbe app;
    ASSERT_EQ(app.Start(L"Glimmerwick.scr /c"), S_OK);
    ASSERT_NE(app.Direct3D(), nullptr);
    D3DCAPS9 caps = {};
    ASSERT_EQ(app.Direct3D()->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // If the device lacked this bit, the second row below would equal the first and its refusal
    // would prove nothing.
    ASSERT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP) << "Wine's device reports bump mapping";
    D3DDISPLAYMODE desktop;
    app.Direct3D()->GetAdapterDisplayMode(0, &desktop);

    // The first row is what the device and desktop report and must be accepted. The other rows
    // change one argument of it, so a refusal can only come from that argument.
    struct Case {
        const char* what;
        DWORD textureOps;
        D3DFORMAT format;
        HRESULT expected;
    } cases[] = {
        {"real caps", caps.TextureOpCaps, desktop.Format, S_OK},
        {"no bump mapping", caps.TextureOpCaps & ~static_cast<DWORD>(D3DTEXOPCAPS_BUMPENVMAP), desktop.Format, E_FAIL},
        {"no texture ops", 0, desktop.Format, E_FAIL},
        {"adapter format that cannot exist", caps.TextureOpCaps, D3DFMT_V8U8, E_FAIL},
    };
    for (const Case& c : cases) {
        D3DCAPS9 tried = caps;
        tried.TextureOpCaps = c.textureOps;
        EXPECT_EQ(app.AcceptDevice(tried, D3DCREATE_SOFTWARE_VERTEXPROCESSING, c.format), c.expected) << c.what;
    }
    EXPECT_GT(app.Adapters().Count(), 0u);
}

// "/t": the first frame shows the loading square; without the scene resource in this program
// the second frame ends in the error box with the missing-media text.
TEST(Application, TestWindowShowsLoadingSquareThenMissingMediaError) {
    FreshSettingsKey fresh;
    AppProbe app;
    ASSERT_EQ(app.Start(L"Glimmerwick.scr /t"), S_OK);
    ASSERT_FALSE(app.InErrorMode());
    app.ResetAppClock();
    app.SetUpDrawUnits();
    ASSERT_FALSE(app.InErrorMode()) << std::hex << app.ErrorCode();
    ASSERT_EQ(app.DrawUnitCount(), 1u);

    app.DrawAllUnits();
    ASSERT_NE(app.CurrentScene(), nullptr);
    // Drawing the single unit leaves its scene selected, so the current scene is scene 0 after the
    // frame.
    EXPECT_EQ(app.CurrentScene(), &app.Scene(0));
    EXPECT_TRUE(app.Scene(0).SplashShown());
    EXPECT_TRUE(SameDevice(CurrentDevice(), app.CurrentDevice()))
        << "the current device is the unit's, behind its state filter";

    // The back buffer after the first frame: black around the square, the picture inside it.
    IDirect3DDevice9* device = app.CurrentDevice();
    const D3DSURFACE_DESC desc = app.CurrentBackBufferDesc();
    const ScreenQuad square = MonitorScene::SplashQuad(desc.Width, desc.Height);
    // The back buffer is not read directly: GetRenderTargetData copies it into a system-memory
    // surface that can be locked, which must have the same size and format.
    Microsoft::WRL::ComPtr<IDirect3DSurface9> backBuffer, copy;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.GetAddressOf()), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                  copy.GetAddressOf(), nullptr),
              D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(backBuffer.Get(), copy.Get()), D3D_OK);
    D3DXSaveSurfaceToFileW(gwtest::ArtefactPath(L"app_test_window_first_frame.png").c_str(), D3DXIFF_PNG, copy.Get(),
                           nullptr, nullptr);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    int brightInside = 0, brightOutside = 0;
    for (UINT y = 0; y < desc.Height; ++y) {
        // Pitch counts bytes and may exceed the width times 4, so the row is found in bytes before
        // the cast. Reading uint32_t pixels relies on a back buffer format of 32 bits.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) {
            // Only bits 16 to 23, the red byte, decide what is bright: 0x00C01020 gives 192 and is
            // counted, 0x007FFFFF gives 127 and is skipped.
            if (((row[x] >> 16) & 0xFF) < 128) continue;
            // Allows one pixel of tolerance at each edge: with Left at 100, column 99 is inside
            // and 98 outside; with Right at 200, column 201 is inside and 202 outside. Adding 1 to
            // x and y, instead of subtracting it from the edge's other side, keeps the unsigned
            // counters from wrapping at 0.
            const bool inside = x + 1 >= square.Left() && x <= square.Right() + 1 && y + 1 >= square.Top() &&
                                y <= square.Bottom() + 1;
            ++(inside ? brightInside : brightOutside);
        }
    }
    copy->UnlockRect();
    EXPECT_GT(brightInside, 100);
    EXPECT_EQ(brightOutside, 0);

    app.DrawAllUnits();
    EXPECT_TRUE(app.InErrorMode());
    EXPECT_EQ(app.ErrorCode(), SAVER_E_MEDIANOTFOUND);
    wchar_t text[400];
    app.LookUpErrorText(app.ErrorCode(), text, 400);
    EXPECT_STREQ(text, L"Could not load required media.");

    app.ShutDown();
    DropQuitMessages();
}

// A looping full-scale square wave in a secondary buffer of the sound system, playing from
// construction to destruction.
class LoudTone {
public:
    // A constructor has no result to return, so a null directSound or a failing call just leaves
    // the tone silent; the caller has to ask Playing() before it relies on the sound.
    explicit LoudTone(IDirectSound8* directSound) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = 22050;
        format.wBitsPerSample = 16;
        // Follows from the fields above: one channel of 16 bits is 2 bytes a frame, and 22050
        // frames a second make 44100 bytes a second. All of them must change together.
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = 44100;
        DSBUFFERDESC description{};
        description.dwSize = sizeof(description);
        // Without global focus DirectSound silences the buffer while another program's window is
        // in front, and the measured level would depend on the desktop.
        description.dwFlags = DSBCAPS_GLOBALFOCUS;
        description.dwBufferBytes = 22050 * 2 / 2;  // half a second
        description.lpwfxFormat = &format;
        if (!directSound || FAILED(directSound->CreateSoundBuffer(&description, buffer_.GetAddressOf(), nullptr))) return;
        void* bytes = nullptr;
        DWORD size = 0;
        // With DSBLOCK_ENTIREBUFFER the size argument is ignored, and a lock from offset 0 never
        // wraps round, so the second pointer and size can be null.
        if (FAILED(buffer_->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) return;
        auto* samples = static_cast<int16_t*>(bytes);
        // The level flips every 50 samples, so a period is 100 samples, or 220.5 Hz at this rate.
        // 26000 of 32768 is the 0.8 of full scale that the level check below counts on.
        for (DWORD i = 0; i < size / 2; ++i) samples[i] = (i / 50) % 2 ? 26000 : -26000;
        buffer_->Unlock(bytes, size, nullptr, 0);
        buffer_->Play(0, 0, DSBPLAY_LOOPING);
    }
    ~LoudTone() {
        if (buffer_) buffer_->Stop();
    }
    // Also false when the buffer was never made or its status cannot be read.
    bool Playing() const {
        DWORD status = 0;
        return buffer_ && SUCCEEDED(buffer_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
    }

private:
    Microsoft::WRL::ComPtr<IDirectSoundBuffer> buffer_;
};

// A device reset (the screen locked, the display changed) goes through the application's
// release and restore: the stored volume and mute hold afterwards, on the primary buffer and in
// what is heard, however often it happens. A muted saver stays silent.
TEST(Application, StoredVolumeAndMuteHoldThroughDeviceResets) {
    struct Case {
        const char* what;
        DWORD volume, mute;
        // In DirectSound's hundredths of a decibel: -10000 is the lowest volume, silence, and
        // -1500 is 15 dB down.
        LONG primaryVolume;
    };
    // The muted case stores full volume, so its silence can only come from the mute value.
    const Case cases[] = {{"muted", 100, 1, -10000}, {"seventy", 70, 0, -1500}};
    gwtest::SoundCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshSettingsKey fresh;
        // Stored before the application is constructed, so that its start-up finds these values
        // whenever it reads them.
        gwtest::StoreRawValue(gwsettings::kSoundVolumeName, c.volume);
        gwtest::StoreRawValue(gwsettings::kMuteSoundName, c.mute);
        AppProbe app;
        ASSERT_EQ(app.Start(L"Glimmerwick.scr /t"), S_OK);
        app.ResetAppClock();
        app.SetUpDrawUnits();
        ASSERT_FALSE(app.InErrorMode()) << std::hex << app.ErrorCode();
        SoundSystem& sound = SoundSystem::Current();
        ASSERT_NE(sound.PrimaryBuffer(), nullptr) << "DirectSound needs the ALSA sink of the test environment";
        LoudTone tone(sound.DirectSound());
        ASSERT_TRUE(tone.Playing());

        IDirect3DDevice9* device = app.CurrentDevice();
        Microsoft::WRL::ComPtr<IDirect3DSwapChain9> chain;
        ASSERT_EQ(device->GetSwapChain(0, chain.GetAddressOf()), D3D_OK);
        D3DPRESENT_PARAMETERS params{};
        ASSERT_EQ(chain->GetPresentParameters(&params), D3D_OK);
        // This is the smart pointer's Reset, not the device's: it gives the swap chain back, so
        // that the test holds no reference to it across the device reset.
        chain.Reset();
        for (int reset = 0; reset < 3; ++reset) {
            SCOPED_TRACE(reset);
            // As the frame loop brings a unit whose device was lost back.
            ASSERT_EQ(app.ReleaseDeviceResources(), S_OK);
            // The device may write to the structure it is given, so each round passes a fresh copy
            // of the first parameters.
            D3DPRESENT_PARAMETERS again = params;
            ASSERT_EQ(device->Reset(&again), D3D_OK);
            // A reset puts the device's states back to their defaults, so values remembered from
            // before no longer hold. This has to come before the restore, which may set states
            // again.
            ForgetDeviceState(device);
            ASSERT_EQ(app.RestoreDeviceResources(), S_OK);
            // 1 is outside DirectSound's range of -10000 to 0, so a GetVolume that wrote nothing
            // could not pass the comparison.
            LONG volume = 1;
            ASSERT_EQ(sound.PrimaryBuffer()->GetVolume(&volume), DS_OK);
            // 32-bit Wine keeps the primary buffer's volume as a linear gain (-5000 reads back as -5005).
            EXPECT_NEAR(volume, c.primaryVolume, 10);
        }
        // The heard level is checked only where a capture is set up; elsewhere the volume read
        // back is the whole check.
        if (capture.Configured() && capture.WaitForHeader()) {
            // What the mixer queued before the last restore reaches the file later.
            const uint64_t start = capture.WaitBeyond(capture.Size(), capture.ByteRate() * 3 / 4);
            // Half a second of output holds about 110 periods of the tone, enough for its peak to
            // show wherever the stretch begins.
            const uint64_t end = capture.WaitBeyond(start, capture.ByteRate() / 2);
            const double peak = capture.LevelBetween(start, end).peak;
            // The tone plays at 0.8 of full scale (the mixer's resampling overshoots its edges by
            // up to a quarter); -1500 is a factor of 0.18.
            if (c.mute) {
                EXPECT_LT(peak, 0.001) << capture.Describe();
            } else {
                // 2000 hundredths of a decibel are a factor of ten in amplitude, so -1500 gives 10
                // to the power -0.75, about 0.178. The expected peak is then about 0.142, and the
                // bounds are about 0.071 and 0.213; the tone at its unscaled 0.8 would fail the
                // upper one.
                const double factor = std::pow(10.0, c.primaryVolume / 2000.0);
                EXPECT_GT(peak, 0.8 * factor * 0.5) << capture.Describe();
                EXPECT_LT(peak, 0.8 * factor * 1.5) << capture.Describe();
            }
        }
        app.ShutDown();
        DropQuitMessages();
    }
}

TEST(Application, SelectDrawUnitSwitchesToTheUnitsResourceManager) {
    AppProbe app;
    DS_DocResManager other;
    SetCurrentResManager(&other);
    app.SelectDrawUnit(3);
    EXPECT_EQ(app.CurrentScene(), &app.Scene(3));
    // A unit without a document leaves the current manager as it is.
    EXPECT_EQ(CurrentResManager(), &other);
    // One past the last scene is accepted as an index: it leaves no current scene, and drawing a
    // frame without one still succeeds.
    app.SelectDrawUnit(CVazodScreensaver::kSceneCount);
    EXPECT_EQ(app.CurrentScene(), nullptr);
    EXPECT_EQ(app.DrawFrame(), S_OK);
    // The manager is a local of this test, so the process-wide pointer must let go of it before
    // the test returns.
    SetCurrentResManager(nullptr);
}

// ---- Dialogs driven with messages ------------------------------------------------------------

TEST(SettingsDialog, FreshUserSeesFillAndConfirmingStoresThePicturePosition) {
    FreshSettingsKey fresh;
    AppProbe app;
    ASSERT_EQ(app.Start(L"Glimmerwick.scr /c"), S_OK);
    // Starts at a value that no expected selection has, so the test fails if the action never ran.
    LRESULT shownSelection = -1;
    std::wstring caption, shownText;
    const INT_PTR result = RunModalWithAction([&] { return SettingsDialog::Show(app, nullptr); },
                                              [&](HWND dialog) {
                                                  wchar_t text[200] = {};
                                                  GetWindowTextW(dialog, text, 200);
                                                  caption = text;
                                                  HWND combo = GetDlgItem(dialog, gwdialog::kPicturePositionCombo);
                                                  shownSelection = SendMessageW(combo, CB_GETCURSEL, 0, 0);
                                                  GetWindowTextW(combo, text, 200);
                                                  shownText = text;
                                                  // CB_SETCURSEL sends the dialog no selection-change
                                                  // notice, so the new position is stored only if the
                                                  // dialog reads the combo box when OK is pressed.
                                                  SendMessageW(combo, CB_SETCURSEL, 0, 0);
                                                  PressButton(dialog, IDOK);
                                              });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(caption, L"Glimmerwick");
    EXPECT_EQ(shownSelection, 2);
    EXPECT_EQ(shownText, L"Fill");
    // The quotation marks are part of the value's name in the registry, while AllScreensSame is
    // stored without them.
    EXPECT_EQ(StoredValue(L"\"PicPos\""), 0u);
    EXPECT_EQ(gwsettings::PicturePositionSetting(), gwsettings::kStretch);
    // Opening the dialog wrote the screen settings.
    EXPECT_EQ(StoredValue(L"AllScreensSame"), 0u);
    EXPECT_TRUE(StoredValue(L"Leave Black", L"Screen 1").has_value());
}

TEST(SettingsDialog, CancelStoresNothingAndReadsDisplaySettingsBack) {
    FreshSettingsKey fresh;
    // Both stored values differ from what a fresh user gets, 0 here and 2 (Fill) for the picture
    // position, so a default cannot pass for the stored value.
    gwtest::StoreRawValue(L"AllScreensSame", 1);
    gwtest::StoreRawValue(L"\"PicPos\"", 1);
    AppProbe app;
    ASSERT_EQ(app.Start(L"Glimmerwick.scr /c"), S_OK);
    ASSERT_EQ(app.AllScreensSame(), 1u);
    const INT_PTR result = RunModalWithAction([&] { return SettingsDialog::Show(app, nullptr); },
                                              [&](HWND dialog) {
                                                  // A change made as the display-settings dialog would.
                                                  app.SetAllScreensSame(0);
                                                  SendDlgItemMessageW(dialog, gwdialog::kPicturePositionCombo,
                                                                      CB_SETCURSEL, 2, 0);
                                                  PressButton(dialog, IDCANCEL);
                                              });
    EXPECT_EQ(result, IDCANCEL);
    // The action set this to 0 in memory, so 1 shows that cancelling read the registry again.
    EXPECT_EQ(app.AllScreensSame(), 1u);
    EXPECT_EQ(StoredValue(L"\"PicPos\""), 1u);
    EXPECT_EQ(StoredValue(L"AllScreensSame"), 1u);
}

TEST(SettingsDialog, DisplayAndSoundButtonsOpenTheirDialogs) {
    FreshSettingsKey fresh;
    AppProbe app;
    ASSERT_EQ(app.Start(L"Glimmerwick.scr /c"), S_OK);
    std::wstring displayCaption, soundCaption;
    INT_PTR displayResult = 0;
    RunModalWithAction([&] { return SettingsDialog::Show(app, nullptr); },
                       [&](HWND dialog) {
                           // Runs inside the outer dialog's action. The button press takes the
                           // place of the modal call: the button's handler shows the inner dialog,
                           // and the inner action ends it before the sound button gets its turn.
                           displayResult = RunModalWithAction(
                               [&] {
                                   PressButton(dialog, gwdialog::kDisplaySettingsButton);
                                   // A fixed value to satisfy the signature, not the result of the
                                   // inner dialog.
                                   return INT_PTR{IDOK};
                               },
                               [&](HWND display) {
                                   wchar_t text[100] = {};
                                   GetWindowTextW(display, text, 100);
                                   displayCaption = text;
                                   // A modal dialog disables its owner while it is open, so the
                                   // owner has to be the settings dialog for that one to be
                                   // blocked meanwhile.
                                   EXPECT_EQ(GetWindow(display, GW_OWNER), dialog);
                                   PressButton(display, IDOK);
                               });
                           RunModalWithAction(
                               [&] {
                                   PressButton(dialog, gwdialog::kSoundSettingsButton);
                                   return INT_PTR{IDOK};
                               },
                               [&](HWND sound) {
                                   wchar_t text[100] = {};
                                   GetWindowTextW(sound, text, 100);
                                   soundCaption = text;
                                   EXPECT_EQ(GetWindow(sound, GW_OWNER), dialog);
                                   PressButton(sound, IDCANCEL);
                               });
                           // Ends the outer dialog; without it the outer modal call would not
                           // return.
                           PressButton(dialog, IDCANCEL);
                       });
    EXPECT_EQ(displayCaption, L"Display Settings");
    EXPECT_EQ(soundCaption, L"Sound Settings");
    EXPECT_FALSE(StoredValue(L"\"SoundVolume\"").has_value()) << "the sound dialog was cancelled";
    EXPECT_EQ(DisplaySettingsDialog::ResourceFor(1), IDD_DISPLAY_SETTINGS_SINGLE);
    EXPECT_EQ(DisplaySettingsDialog::ResourceFor(2), IDD_DISPLAY_SETTINGS_MULTI);
}

// One run of the sound dialog: what the registry holds, what the dialog must show, what is changed
// in it and what OK must store. The trackbar has full volume at 0 and silence at 100, so the thumb
// is 100 minus the volume: a stored 40 shows 60, and a thumb moved to 30 saves 70.
struct SoundDialogCase {
    const char* what;
    // Without a value nothing is written to the registry, and the dialog must then show full
    // volume and no mute.
    std::optional<DWORD> storedVolume, storedMute;
    LRESULT shownThumb;
    bool shownMute;
    LRESULT movedThumb;  // -1: left where it is
    bool checkMute;
    DWORD savedVolume, savedMute;
};

class SoundDialogCases : public ::testing::TestWithParam<SoundDialogCase> {};

TEST_P(SoundDialogCases, ShowsAndStoresThroughMessages) {
    const SoundDialogCase& c = GetParam();
    FreshSettingsKey fresh;
    if (c.storedVolume) gwtest::StoreRawValue(L"\"SoundVolume\"", *c.storedVolume);
    if (c.storedMute) gwtest::StoreRawValue(L"\"MuteSound\"", *c.storedMute);
    // Constructed but not started: the sound dialog has to work without the application's
    // start-up.
    AppProbe app;
    LRESULT thumb = -1, rangeMax = -1;
    bool muteShown = false;
    const INT_PTR result = RunModalWithAction([&] { return SoundSettingsDialog::Show(nullptr); },
                                              [&](HWND dialog) {
                                                  HWND bar = GetDlgItem(dialog, gwdialog::kVolumeTrackbar);
                                                  thumb = SendMessageW(bar, TBM_GETPOS, 0, 0);
                                                  rangeMax = SendMessageW(bar, TBM_GETRANGEMAX, 0, 0);
                                                  muteShown = IsDlgButtonChecked(dialog, gwdialog::kMuteCheckBox);
                                                  // TBM_SETPOS moves the thumb without a scroll
                                                  // notice, so the dialog has to read the position
                                                  // when OK is pressed.
                                                  if (c.movedThumb >= 0) SendMessageW(bar, TBM_SETPOS, TRUE, c.movedThumb);
                                                  // Set in every case, not only when checking, so that
                                                  // the stored_muted_unmuted case clears a box that
                                                  // was shown checked.
                                                  CheckDlgButton(dialog, gwdialog::kMuteCheckBox,
                                                                 c.checkMute ? BST_CHECKED : BST_UNCHECKED);
                                                  PressButton(dialog, IDOK);
                                              });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(thumb, c.shownThumb);
    EXPECT_EQ(rangeMax, 100);
    EXPECT_EQ(muteShown, c.shownMute);
    EXPECT_EQ(StoredValue(L"\"SoundVolume\""), c.savedVolume);
    EXPECT_EQ(StoredValue(L"\"MuteSound\""), c.savedMute);
    // The dialog stores a balance along with the other two values, although the test touches no
    // control for it.
    EXPECT_EQ(StoredValue(L"\"SoundBalance\""), 50u);
}

// In the last case 100 minus 250 would put the thumb at -150; it has to stop at 0, and OK replaces
// the stored 250 by 100. The what texts become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundDialogCases,
    ::testing::Values(SoundDialogCase{"fresh_unchanged", std::nullopt, std::nullopt, 0, false, -1, false, 100, 0},
                      SoundDialogCase{"thumb_to_bottom", std::nullopt, std::nullopt, 0, false, 100, false, 0, 0},
                      SoundDialogCase{"three_ticks_down", std::nullopt, std::nullopt, 0, false, 30, false, 70, 0},
                      SoundDialogCase{"mute_checked", 40, 0, 60, false, -1, true, 40, 1},
                      SoundDialogCase{"stored_muted_unmuted", 40, 1, 60, true, -1, false, 40, 0},
                      SoundDialogCase{"stored_too_loud_shows_top", 250, 0, 0, false, -1, false, 100, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SoundDialog, CancelLeavesTheRegistryAlone) {
    FreshSettingsKey fresh;
    // Out of range on purpose: OK would turn it into 100 or, with the thumb moved to 80, into 20,
    // so finding 250 afterwards shows that nothing was written.
    gwtest::StoreRawValue(L"\"SoundVolume\"", 250);
    AppProbe app;
    const INT_PTR result = RunModalWithAction([&] { return SoundSettingsDialog::Show(nullptr); },
                                              [&](HWND dialog) {
                                                  SendDlgItemMessageW(dialog, gwdialog::kVolumeTrackbar, TBM_SETPOS,
                                                                      TRUE, 80);
                                                  PressButton(dialog, IDCANCEL);
                                              });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(StoredValue(L"\"SoundVolume\""), 250u);
    // A value that was absent has to stay absent, not appear as 0.
    EXPECT_FALSE(StoredValue(L"\"MuteSound\"").has_value());
}

}  // namespace
