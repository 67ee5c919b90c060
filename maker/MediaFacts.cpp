/*
 * Fetches the bytes behind a picture or sound link, draws picture bytes as a small bitmap, and
 * works out a WAV's playing time from its headers. The bytes may come from a file, a module's
 * resource or the running program's own resources. The thumbnail and the duration both work on
 * bytes in memory, so neither depends on where a link leads. The functions share no state, and an
 * empty optional or a null bitmap tells the caller there is nothing to show.
 */
#include "maker/MediaFacts.h"

#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/ResourceModule.h"

namespace maker {

using Microsoft::WRL::ComPtr;

// A file that opens but holds nothing gives an empty vector, not nullopt, so callers must allow
// for zero bytes.
std::optional<std::vector<uint8_t>> LinkedBytes(const LinkKey& link, const std::filesystem::path& sceneFolder,
                                                const std::filesystem::path& commonModule) {
    // Pictures and sounds of modules are both resources of type "DDS".
    const wchar_t* type = L"DDS";
    switch (KindOf(link)) {
        case LinkKind::File: {
            std::filesystem::path path(link.path);
            if (path.is_relative()) path = sceneFolder / path;
            std::ifstream in(path, std::ios::binary);
            if (!in) return std::nullopt;
            return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        case LinkKind::ModuleResource: {
            std::wstring lower = link.path;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
            // The name is compared in lower case, so any capitalisation reaches the given common
            // module; other modules are resolved against the scene's folder.
            const std::filesystem::path module =
                lower == L"common_res.dll" ? commonModule : sceneFolder / std::filesystem::path(link.path);
            if (link.stamp <= 0 || link.stamp > 0xFFFF) return std::nullopt;
            return gwpack::ResourceModule(module).Bytes(type, static_cast<int32_t>(link.stamp));
        }
        case LinkKind::OwnResource: {
            // MAKEINTRESOURCEW keeps only the low 16 bits, so without this check a stamp of 65537
            // would fetch resource 1.
            if (link.stamp <= 0 || link.stamp > 0xFFFF) return std::nullopt;
            HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(link.stamp), type);
            if (!found) return std::nullopt;
            HGLOBAL loaded = LoadResource(nullptr, found);
            const void* data = loaded ? LockResource(loaded) : nullptr;
            if (!data) return std::nullopt;
            const auto* bytes = static_cast<const uint8_t*>(data);
            // The locked memory belongs to the loaded module and must not be freed, hence the
            // copy.
            return std::vector<uint8_t>(bytes, bytes + SizeofResource(nullptr, found));
        }
    }
    return std::nullopt;
}

// The caller owns the returned bitmap and releases it with DeleteObject. COM must already be
// initialised on the calling thread, or creating the factory fails and the result is null.
HBITMAP MakeThumbnail(const std::vector<uint8_t>& picture, int width, int height) {
    if (picture.empty() || width <= 0 || height <= 0) return nullptr;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) {
        return nullptr;
    }
    ComPtr<IStream> stream;
    // Attach takes over the reference the new stream already carries; a null stream is caught
    // before decoding.
    stream.Attach(SHCreateMemStream(picture.data(), static_cast<UINT>(picture.size())));
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (!stream || FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame))) {
        return nullptr;
    }
    UINT sourceWidth = 0, sourceHeight = 0;
    frame->GetSize(&sourceWidth, &sourceHeight);
    if (sourceWidth == 0 || sourceHeight == 0) return nullptr;
    // The smaller ratio keeps the whole picture visible: 800x400 in a 200x150 box scales by 0.25
    // to 200x100, leaving 25 rows above and below. Small pictures are enlarged the same way.
    const double scale = std::min(static_cast<double>(width) / sourceWidth, static_cast<double>(height) / sourceHeight);
    // A very long, thin picture could round down to zero pixels on one side, so each side is at
    // least 1.
    const UINT fitWidth = std::max(1u, static_cast<UINT>(sourceWidth * scale));
    const UINT fitHeight = std::max(1u, static_cast<UINT>(sourceHeight * scale));
    ComPtr<IWICBitmapScaler> scaler;
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
        FAILED(scaler->Initialize(frame.Get(), fitWidth, fitHeight, WICBitmapInterpolationModeFant)) ||
        FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(scaler.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return nullptr;
    }
    std::vector<uint32_t> fitted(static_cast<size_t>(fitWidth) * fitHeight);
    if (FAILED(converter->CopyPixels(nullptr, fitWidth * 4, static_cast<UINT>(fitted.size() * 4),
                                     reinterpret_cast<BYTE*>(fitted.data())))) {
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top down, matching the order CopyPixels delivers.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return bitmap;
    auto* pixels = static_cast<uint32_t*>(bits);
    std::fill(pixels, pixels + static_cast<size_t>(width) * height, 0xFF404040u);
    const UINT left = (static_cast<UINT>(width) - fitWidth) / 2;
    const UINT top = (static_cast<UINT>(height) - fitHeight) / 2;
    // Laid over the grey by its transparency, and opaque: a sprite's picture is often one colour
    // (a white glow, a flake) whose shape is all in its alpha, and a static control of the common
    // controls 6 blends a bitmap that has alpha over the window, where a white glow vanishes.
    for (UINT y = 0; y < fitHeight; ++y) {
        uint32_t* out = pixels + static_cast<size_t>(top + y) * width + left;
        const uint32_t* in = fitted.data() + static_cast<size_t>(y) * fitWidth;
        for (UINT x = 0; x < fitWidth; ++x) {
            const uint32_t p = in[x];
            const uint32_t clear = 255 - (p >> 24);
            uint32_t mixed = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                // The channels are already multiplied by alpha, so only the grey is weighted here;
                // adding 127 rounds to nearest. Half-transparent white (alpha 128, channel 128)
                // gives 128 + 32 = 160.
                const uint32_t channel = ((p >> shift) & 0xFF) + (0x40 * clear + 127) / 255;
                mixed |= std::min<uint32_t>(channel, 255) << shift;
            }
            out[x] = 0xFF000000u | mixed;
        }
    }
    return bitmap;
}

// Walks the RIFF chunks for the byte rate and the data size: 882000 data bytes at 176400 per
// second last 5 seconds.
std::optional<double> WavSeconds(const std::vector<uint8_t>& wav) {
    // Does no bounds check; each caller first makes sure that four bytes remain at the offset.
    auto read32 = [&](size_t at) -> uint32_t {
        uint32_t value = 0;
        std::memcpy(&value, wav.data() + at, 4);
        return value;
    };
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    uint32_t bytesPerSecond = 0;
    std::optional<uint32_t> dataSize;
    for (size_t at = 12; at + 8 <= wav.size();) {
        const uint32_t size = read32(at + 4);
        if (std::memcmp(wav.data() + at, "fmt ", 4) == 0 && size >= 16 && at + 8 + 12 <= wav.size()) {
            bytesPerSecond = read32(at + 8 + 8);
        } else if (std::memcmp(wav.data() + at, "data", 4) == 0) {
            // A declared size running past the end of the file is cut to the bytes actually
            // present.
            dataSize = std::min<uint64_t>(size, wav.size() - (at + 8));
        }
        // Chunks are padded to even length, so a 5-byte chunk at 12 is followed by one at 26. The
        // 64-bit sum keeps a huge size from wrapping round to an earlier offset.
        const uint64_t next = at + 8 + static_cast<uint64_t>(size) + (size & 1);
        if (next > wav.size()) break;
        at = static_cast<size_t>(next);
    }
    if (!dataSize || bytesPerSecond == 0) return std::nullopt;
    return static_cast<double>(*dataSize) / bytesPerSecond;
}

}  // namespace maker
