#pragma once
// Identifiers of the program's own resources. Shared by the resource scripts and the code.

// Icon of the saver windows and of the program file.
#define IDI_GLIMMERWICK 101

// Dialogs. The settings, display-settings and sound dialogs are laid out by their owners; the
// entries here only reserve the ids.
#define IDD_SETTINGS 106
#define IDD_DISPLAY_SETTINGS_SINGLE 200
#define IDD_DISPLAY_SETTINGS_MULTI 201
#define IDD_SOUND_SETTINGS 2214

// String table.
#define IDS_TITLE 1000
#define IDS_ERR_GENERIC 2100
#define IDS_ERR_NODIRECT3D 2101
#define IDS_ERR_INITFAILED 2102
#define IDS_ERR_CREATEDEVICE 2103
#define IDS_ERR_NOCOMPATIBLEDEVICES 2104
#define IDS_ERR_NOHARDWAREDEVICE 2105
#define IDS_ERR_HALNOTCOMPATIBLE 2106
#define IDS_ERR_HALNOTCOMPATIBLEMODE 2107
#define IDS_ERR_MEDIANOTFOUND 2108
#define IDS_ERR_RESETFAILED 2109
#define IDS_ERR_OUTOFMEMORY 2110
#define IDS_ERR_OUTOFVIDEOMEMORY 2111
#define IDS_ERR_NOPREVIEW 2112

#define IDS_RENDER_HAL 2200
#define IDS_RENDER_HAL_NEEDS_SW 2201
#define IDS_RENDER_HAL_UNUSABLE 2202
#define IDS_RENDER_HAL_NO_SW 2203
#define IDS_RENDER_NOHAL_SW 2204
#define IDS_RENDER_NOHAL_SW_UNUSABLE 2205
#define IDS_RENDER_NOHAL_NO_SW 2206
#define IDS_RENDER_HALOFF_SW 2207
#define IDS_RENDER_HALOFF_SW_UNUSABLE 2208
#define IDS_RENDER_HALOFF_NO_SW 2209
#define IDS_CAN_USE_HAL 2210
#define IDS_CAN_USE_SW 2211
#define IDS_CANNOT_DISPLAY 2212

// The application manifest (resource type 24, id 1).
#define IDR_MANIFEST 1
