#pragma once
#include <windows.h>
#include <d3d9.h>

#include <vector>

#include "host/AdapterRecord.h"

class CD3DScreensaver;

// Control ids of the display-settings dialogs (resources 200 and 201).
namespace gwdisplay {
constexpr int kScreenTabs = 2000;
constexpr int kTabTitleTemplate = 2001;  // hidden: "Monitor %d"
constexpr int kAdapterName = 2002;
constexpr int kRenderingText = 2003;
constexpr int kHelpButton = 2004;
constexpr int kDisableHardware = 2005;
constexpr int kUsageGroup = 2006;
constexpr int kShowOnMonitor = 2007;
constexpr int kNothingOnMonitor = 2008;
constexpr int kModeGroup = 2009;
constexpr int kModeLabel = 2010;
constexpr int kModeList = 2011;
constexpr int kAutomaticTemplate = 2012;  // hidden: "Automatic"
constexpr int kModeNote = 2013;
constexpr int kDualGroup = 2014;
constexpr int kReverseOrder = 2015;
constexpr int kModeTemplate = 2016;  // hidden: "%d by %d, %d bit color"
}  // namespace gwdisplay

// What the rendering line says about an adapter (null: the screen has none): a string-table id.
UINT RenderingTextId(const AdapterRecord* adapter);
// The longer explanation behind the Help button; hasMonitor false when the screen is not part of
// the desktop.
UINT HelpTextId(const AdapterRecord* adapter, bool hasMonitor);
// The colour depth a mode is shown with.
int ModeBitCount(D3DFORMAT format);

// The display-settings dialog: per screen, whether the saver draws there, whether hardware
// rendering is disabled and which full-screen mode is used, plus the dual-monitor option. It
// edits the host's adapter records and "AllScreensSame" in memory only (the settings dialog
// stores them); Cancel puts back exactly what the dialog opened with. Resource 200 (no tabs,
// screen 0) serves fewer than two adapters, 201 (one tab per screen) more.
class DisplaySettingsDialog {
public:
    explicit DisplaySettingsDialog(CD3DScreensaver& host);

    static int ResourceFor(UINT adapterCount);
    // Modal, owned by owner. Returns IDOK, IDCANCEL or -1.
    INT_PTR Show(HWND owner);
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInit(HWND dialog);
    void OnCommand(HWND dialog, int id, int code);
    // Every control for the selected screen.
    void UpdateControls(HWND dialog);
    void FillModeList(HWND dialog, const AdapterRecord* adapter);
    void ShowHelp(HWND dialog);
    void EnableModeControls(HWND dialog, bool enable);

    // Screen shown: the selected tab, or screen 0 without tabs.
    UINT SelectedScreen(HWND dialog) const;
    AdapterRecord* AdapterOf(UINT screen);
    // The kind whose modes the list shows: the one a draw unit uses, else the first.
    static const DeviceKindRecord* ShownKind(const AdapterRecord& adapter);

    CD3DScreensaver& host_;
    std::vector<AdapterRecord> backup_;
    DWORD backupAllScreensSame_ = 0;
};
