#pragma once
#include <windows.h>

// Status codes of the screen-saver host. Failures during start-up, device set-up and document
// loading put the host into error mode with one of these; LookUpErrorText maps them to the
// program's string table.
constexpr HRESULT SAVER_E_NODIRECT3D          = static_cast<HRESULT>(0x82000001);
constexpr HRESULT SAVER_E_NOCOMPATIBLEDEVICES = static_cast<HRESULT>(0x82000003);
constexpr HRESULT SAVER_E_NOHARDWAREDEVICE    = static_cast<HRESULT>(0x82000005);
constexpr HRESULT SAVER_E_HALNOTCOMPATIBLE    = static_cast<HRESULT>(0x82000006);
constexpr HRESULT SAVER_E_INITFAILED          = static_cast<HRESULT>(0x82000007);
constexpr HRESULT SAVER_E_HALNOTCOMPATIBLEMODE = static_cast<HRESULT>(0x82000009);
constexpr HRESULT SAVER_E_MEDIANOTFOUND       = static_cast<HRESULT>(0x8200000b);
constexpr HRESULT SAVER_E_RESETFAILED         = static_cast<HRESULT>(0x8200000c);
constexpr HRESULT SAVER_E_DEVICERESOURCES     = static_cast<HRESULT>(0x8200000d);
constexpr HRESULT SAVER_E_CREATEDEVICE        = static_cast<HRESULT>(0x8200000e);
constexpr HRESULT SAVER_E_NOPREVIEW           = static_cast<HRESULT>(0x8200000f);
