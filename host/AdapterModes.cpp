/*
 * Selects display modes by fixed rules over plain lists. CollectModes filters and sorts what the
 * adapter enumerates, and the later scans depend on that order where modes tie. ChooseStartMode
 * looks for the user's stored mode and otherwise passes on to ChooseAutomaticMode, which branches
 * on the device type, while FindLowerMode supplies the fallback after a failure. The choices are
 * indexes into the list passed in and lose their meaning once it is reordered.
 */
#include "host/AdapterModes.h"

#include <algorithm>

std::vector<D3DDISPLAYMODE> CollectModes(const std::vector<D3DDISPLAYMODE>& enumerated, size_t limit) {
    std::vector<D3DDISPLAYMODE> kept;
    for (const D3DDISPLAYMODE& mode : enumerated) {
        // The limit applies before sorting, so the modes dropped are those enumerated last, not
        // the largest.
        if (kept.size() >= limit) break;
        if (mode.Width < kMinModeWidth || mode.Height < kMinModeHeight) continue;
        // The refresh rate is left out of the comparison: 1024×768 at 60 and at 75 Hz becomes one
        // entry.
        bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const D3DDISPLAYMODE& k) {
            return k.Width == mode.Width && k.Height == mode.Height && k.Format == mode.Format;
        });
        if (duplicate) continue;
        D3DDISPLAYMODE copy = mode;
        copy.RefreshRate = 0;
        kept.push_back(copy);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        if (a.Width != b.Width) return a.Width < b.Width;
        if (a.Height != b.Height) return a.Height < b.Height;
        return a.Format > b.Format;
    });
    return kept;
}

namespace {

UINT ChooseSoftwareMode(const std::vector<ModeRecord>& modes) {
    // Software rendering is slow: the lowest resolution wins, but 400-line modes distort the
    // picture, and among equal heights a 16-bit mode, once found, is kept.
    std::optional<UINT> best;
    for (UINT i = 0; i < modes.size(); ++i) {
        const ModeRecord& mode = modes[i];
        if (mode.height == 400) continue;
        if (!best || mode.height < modes[*best].height) {
            best = i;
        } else if (mode.height == modes[*best].height && !IsSixteenBitFormat(modes[*best].format)) {
            // While no 16-bit mode is found, a later mode of equal height replaces the earlier
            // one: of 640×480 and 720×480, both 32-bit, the second wins.
            best = i;
        }
    }
    return best.value_or(0);
}

// Only the exact desktop size counts. A 32-bit match returns at once, another depth is held in
// reserve, and without any match the result is index 0.
UINT ChooseHardwareMode(const std::vector<ModeRecord>& modes, const D3DDISPLAYMODE& desktop) {
    std::optional<UINT> best;
    for (UINT i = 0; i < modes.size(); ++i) {
        const ModeRecord& mode = modes[i];
        if (mode.width != desktop.Width || mode.height != desktop.Height) continue;
        if (IsThirtyTwoBitFormat(mode.format)) return i;
        if (!best) best = i;
    }
    return best.value_or(0);
}

ULONGLONG Area(const ModeRecord& mode) {
    // The cast comes before the multiplication so that the product is formed in 64 bits.
    return static_cast<ULONGLONG>(mode.width) * mode.height;
}

}  // namespace

UINT ChooseAutomaticMode(const DeviceKindRecord& kind, const D3DDISPLAYMODE& desktop) {
    if (kind.deviceType == D3DDEVTYPE_SW) return ChooseSoftwareMode(kind.modes);
    return ChooseHardwareMode(kind.modes, desktop);
}

UINT ChooseStartMode(const DeviceKindRecord& kind, const AdapterRecord& adapter) {
    if (adapter.chosenWidth != 0) {
        for (UINT i = 0; i < kind.modes.size(); ++i) {
            const ModeRecord& mode = kind.modes[i];
            if (mode.width == adapter.chosenWidth && mode.height == adapter.chosenHeight &&
                mode.format == adapter.chosenFormat)
                return i;
        }
        // A stored mode this adapter no longer offers (another monitor, an edited registry)
        // falls through to the automatic choice rather than to the smallest mode.
    }
    return ChooseAutomaticMode(kind, adapter.desktopMode);
}

// Repeated calls come to an end, since each result either has a smaller area or drops from 32-bit
// to a lower depth at the same size.
std::optional<UINT> FindLowerMode(const std::vector<ModeRecord>& modes, UINT current) {
    if (current >= modes.size()) return std::nullopt;
    const ModeRecord& failed = modes[current];
    const bool failedIs32 = IsThirtyTwoBitFormat(failed.format);
    std::optional<UINT> best;
    for (UINT i = 0; i < modes.size(); ++i) {
        if (i == current) continue;
        const ModeRecord& mode = modes[i];
        const bool is32 = IsThirtyTwoBitFormat(mode.format);
        if (failedIs32 && !is32 && mode.width == failed.width && mode.height == failed.height) return i;
        if (Area(mode) >= Area(failed)) continue;
        if (!best) {
            best = i;
            continue;
        }
        const ModeRecord& bestMode = modes[*best];
        const bool bestIs32 = IsThirtyTwoBitFormat(bestMode.format);
        // The list is sorted by width, not by area, so a later mode can be smaller: 1280×720 has
        // 921,600 pixels but follows 1152×864 with 995,328. A 32-bit best keeps its place against
        // such a mode.
        if (bestIs32 && Area(mode) < Area(bestMode)) continue;
        if (Area(mode) > Area(bestMode) || (!bestIs32 && is32)) best = i;
    }
    return best;
}
