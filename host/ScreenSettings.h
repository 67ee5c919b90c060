#pragma once
#include "host/AdapterList.h"
#include "host/DrawUnitClient.h"

#include <string>

// The user's per-screen choices in the registry. Under the settings key:
//   "AllScreensSame"            REG_DWORD
//   "Screen N" (N = screen + 1) "Leave Black", "Disable Hardware", "Width", "Height", "Format"
//                               REG_DWORD each, and "Adapter ID" REG_BINARY (16-byte GUID of the
//                               adapter the mode belongs to)
// Reading and writing walk the same screens and values; missing or malformed values leave the
// fields as they were.

// The name of the subkey of screen `screenIndex` (0-based): "Screen 1" for screen 0.
std::wstring ScreenSubkeyName(int screenIndex);

// Reads "AllScreensSame" into `allScreensSame` and every screen's values into its adapter. The
// mode and "Disable Hardware" are taken only when the stored "Adapter ID" is this adapter's or
// none is stored, so that a choice made for another graphics card is not applied to this one.
void ReadScreenSettings(HKEY key, const ScreenSet& screens, AdapterList& adapters, DWORD& allScreensSame);

void WriteScreenSettings(HKEY key, const ScreenSet& screens, const AdapterList& adapters, DWORD allScreensSame);

// Stores the mode a full-screen unit fell back to, with the adapter it belongs to, so that the
// next start begins with it.
void WriteFallbackMode(const std::wstring& keyPath, const AdapterRecord& adapter);
