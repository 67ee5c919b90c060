/*
 * Reads the Direct3D adapters and records which device types can draw on each and in which
 * full-screen modes. Build clears the list and calls ReadAdapter by rising ordinal, so a record's
 * position equals its Direct3D ordinal, and that position is what the screens store. ReadAdapter
 * tries each distinct format with CheckDeviceType, PickBehavior and, on request, FindDepthFormat,
 * then joins the formats that pass with the modes from CollectModes. ChooseBestAdapter and
 * HasCompatibleDevice read only the flags this leaves behind, so they need a finished Build.
 */
#include "host/AdapterList.h"

#include "host/AdapterModes.h"

#include <algorithm>
#include <new>

namespace {

struct DepthCandidate {
    D3DFORMAT format;
    UINT depthBits;
    UINT stencilBits;
};

// In order of preference; a format is tried when it has at least the requested bits.
constexpr DepthCandidate kDepthCandidates[] = {
    {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
    {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
};

struct FormatTrial {
    D3DFORMAT format;
    bool passed = false;
    DWORD behaviorFlags = 0;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
};

}  // namespace

std::optional<D3DFORMAT> FindDepthFormat(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE deviceType,
                                         D3DFORMAT adapterFormat, UINT minDepthBits, UINT minStencilBits) {
    for (const DepthCandidate& candidate : kDepthCandidates) {
        // With a minimum of 16 depth and 0 stencil bits every row qualifies and D16 is asked for
        // first; a request for 24 and 8 leaves only D24S8.
        if (minDepthBits > candidate.depthBits || minStencilBits > candidate.stencilBits) continue;
        if (FAILED(d3d->CheckDeviceFormat(adapter, deviceType, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                          D3DRTYPE_SURFACE, candidate.format)))
            continue;
        // The check above only says that such a depth surface can exist; this one asks whether it
        // works together with a render target of the adapter format.
        if (FAILED(d3d->CheckDepthStencilMatch(adapter, deviceType, adapterFormat, adapterFormat, candidate.format)))
            continue;
        return candidate.format;
    }
    return std::nullopt;
}

std::optional<DWORD> PickBehavior(const D3DCAPS9& caps, D3DFORMAT backBufferFormat, DeviceAcceptance& acceptance) {
    // A refusal by the application is not an error: it moves the choice on to the next kind of
    // vertex processing.
    auto accepted = [&](DWORD flags) { return SUCCEEDED(acceptance.AcceptDevice(caps, flags, backBufferFormat)); };
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if ((caps.DevCaps & D3DDEVCAPS_PUREDEVICE) &&
            accepted(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE))
            return DWORD{D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE};
        if (accepted(D3DCREATE_HARDWARE_VERTEXPROCESSING)) return DWORD{D3DCREATE_HARDWARE_VERTEXPROCESSING};
        // Mixed processing uses the hardware for part of the work, so it stays inside the
        // capability test; a device without that capability goes straight to software.
        if (accepted(D3DCREATE_MIXED_VERTEXPROCESSING)) return DWORD{D3DCREATE_MIXED_VERTEXPROCESSING};
    }
    if (accepted(D3DCREATE_SOFTWARE_VERTEXPROCESSING)) return DWORD{D3DCREATE_SOFTWARE_VERTEXPROCESSING};
    return std::nullopt;
}

HRESULT AdapterList::Build(IDirect3D9* d3d, ScreenSet& screens, const DeviceOptions& options,
                           DeviceAcceptance& acceptance) {
    adapters_.clear();
    if (!d3d) return E_POINTER;
    const UINT count = std::min(d3d->GetAdapterCount(), kMaxAdapters);
    try {
        adapters_.reserve(count);
        for (UINT ordinal = 0; ordinal < count; ++ordinal) {
            HRESULT hr = ReadAdapter(d3d, ordinal, screens, options, acceptance);
            if (FAILED(hr)) return hr;
        }
    } catch (const std::bad_alloc&) {
        // Records added before the failure stay in adapters_, so the list can be partial after an
        // error return.
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT AdapterList::ReadAdapter(IDirect3D9* d3d, UINT ordinal, ScreenSet& screens, const DeviceOptions& options,
                                 DeviceAcceptance& acceptance) {
    // The reference holds for the whole method because nothing else is added to adapters_ until
    // the next call.
    AdapterRecord& adapter = adapters_.emplace_back();
    d3d->GetAdapterIdentifier(ordinal, 0, &adapter.identifier);
    d3d->GetAdapterDisplayMode(ordinal, &adapter.desktopMode);

    // A display device that is not part of the desktop has no monitor; it must not be taken
    // for an adapter whose monitor is unknown as well.
    HMONITOR monitor = d3d->GetAdapterMonitor(ordinal);
    if (monitor) {
        for (UINT screen = 0; screen < screens.Count(); ++screen) {
            // The link is stored on both sides and the first matching screen wins; an adapter
            // without a match keeps screenIndex -1.
            if (screens.Monitor(screen) == monitor) {
                screens.SetAdapterIndex(screen, static_cast<int>(ordinal));
                adapter.screenIndex = static_cast<int>(screen);
                break;
            }
        }
    }

    std::vector<D3DDISPLAYMODE> enumerated;
    // Only this format is enumerated. On a desktop running in R5G6B5 the format list below becomes
    // R5G6B5, X8R8G8B8: the first entry then decides windowed use only, and the full-screen modes
    // come from the second.
    const UINT modeCount = d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8);
    for (UINT m = 0; m < modeCount; ++m) {
        D3DDISPLAYMODE mode{};
        if (SUCCEEDED(d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, m, &mode))) enumerated.push_back(mode);
    }
    const std::vector<D3DDISPLAYMODE> modes = CollectModes(enumerated);

    // The desktop format comes first: whether it passes decides windowed use.
    std::vector<D3DFORMAT> formats{adapter.desktopMode.Format};
    for (const D3DDISPLAYMODE& mode : modes)
        if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end()) formats.push_back(mode.Format);

    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW}) {
        DeviceKindRecord kind;
        kind.deviceType = type;
        kind.name = type == D3DDEVTYPE_HAL ? L"HAL" : L"SW";
        d3d->GetDeviceCaps(ordinal, type, &kind.caps);

        std::vector<FormatTrial> trials;
        for (D3DFORMAT format : formats) {
            FormatTrial trial{format};
            // The has flags record that the device type works at all; the usable flags further
            // down also need an accepted behaviour and at least one mode.
            if (SUCCEEDED(d3d->CheckDeviceType(ordinal, type, format, format, FALSE))) {
                (type == D3DDEVTYPE_HAL ? adapter.hasHardware : adapter.hasSoftware) = true;
                if (std::optional<DWORD> behavior = PickBehavior(kind.caps, format, acceptance)) {
                    trial.passed = true;
                    trial.behaviorFlags = *behavior;
                }
            }
            if (trial.passed && options.useDepthBuffer) {
                // A format without a fitting depth buffer fails as a whole, even though its
                // behaviour was accepted, so none of its modes are offered.
                std::optional<D3DFORMAT> depth =
                    FindDepthFormat(d3d, ordinal, type, format, options.minDepthBits, options.minStencilBits);
                if (depth)
                    trial.depthFormat = *depth;
                else
                    trial.passed = false;
            }
            trials.push_back(trial);
        }

        // Modes form the outer loop so that the order made by CollectModes carries over. The
        // formats in trials are distinct, so a mode is added at most once and its limit on the
        // count still holds.
        for (const D3DDISPLAYMODE& mode : modes) {
            for (const FormatTrial& trial : trials) {
                if (!trial.passed || trial.format != mode.Format) continue;
                kind.modes.push_back({mode.Width, mode.Height, mode.Format, trial.behaviorFlags, trial.depthFormat});
            }
        }
        // The list of trials is never empty, because formats starts with the desktop format.
        kind.canDoWindowed = trials.front().passed;

        // A kind without full-screen modes is dropped, even when it could draw in a window. The
        // test and the flag come before the move, which takes the modes out of kind.
        if (!kind.modes.empty()) {
            (type == D3DDEVTYPE_HAL ? adapter.hardwareUsable : adapter.softwareUsable) = true;
            adapter.deviceKinds.push_back(std::move(kind));
        }
    }
    return S_OK;
}

// Goes by screen order, not adapter order. If two screens lead to software-only adapters 0 and 1,
// the result is 1; a later screen with a hardware-usable adapter still beats both.
int AdapterList::ChooseBestAdapter(const ScreenSet& screens) const {
    int softwareChoice = -1;
    for (UINT screen = 0; screen < screens.Count(); ++screen) {
        const int index = screens.AdapterIndex(screen);
        if (!IsValid(index)) continue;
        const AdapterRecord& adapter = adapters_[static_cast<size_t>(index)];
        if (adapter.hardwareUsable) return index;
        if (adapter.softwareUsable) softwareChoice = index;
    }
    return softwareChoice;
}

// Looks at every record, with or without a screen, so true here does not promise that
// ChooseBestAdapter finds an adapter.
bool AdapterList::HasCompatibleDevice() const {
    return std::any_of(adapters_.begin(), adapters_.end(),
                       [](const AdapterRecord& a) { return a.hardwareUsable || a.softwareUsable; });
}
