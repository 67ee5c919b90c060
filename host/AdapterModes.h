#pragma once
#include "host/AdapterRecord.h"

#include <optional>
#include <vector>

// Choosing among an adapter's display modes. Plain functions over mode lists, so that the rules
// can be checked without any device.

// The smallest mode a saver can draw in; smaller modes are dropped when the adapter is read.
constexpr UINT kMinModeWidth = 640;
constexpr UINT kMinModeHeight = 400;

// Keeps the modes of at least kMinModeWidth × kMinModeHeight, merges modes that differ only in
// refresh rate (stored as 0), keeps at most `limit` and sorts them by width and height ascending,
// then by format value descending.
std::vector<D3DDISPLAYMODE> CollectModes(const std::vector<D3DDISPLAYMODE>& enumerated,
                                         size_t limit = kMaxModesPerKind);

// The automatic full-screen mode of a device kind: a software device takes the lowest mode that
// is not 400 lines high (preferring a 16-bit format on equal height); a hardware device takes the
// desktop size, preferring its 32-bit mode. Returns 0 when nothing matches.
UINT ChooseAutomaticMode(const DeviceKindRecord& kind, const D3DDISPLAYMODE& desktop);

// The mode a full-screen unit starts with: the user's chosen mode when the kind offers it,
// otherwise the automatic one.
UINT ChooseStartMode(const DeviceKindRecord& kind, const AdapterRecord& adapter);

// The next mode to try after mode `current` failed: the same size at a lower depth first,
// otherwise a smaller mode (largest area first, 32-bit preferred). Empty when none is left.
std::optional<UINT> FindLowerMode(const std::vector<ModeRecord>& modes, UINT current);
