#include "tools/PictureCheck.h"

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <limits>

#include "platform/ComOwnership.h"

namespace gwpack {

std::optional<PictureSize> ReadablePicture(const std::vector<uint8_t>& bytes) {
    using Microsoft::WRL::ComPtr;
    if (bytes.empty() || bytes.size() > std::numeric_limits<UINT>::max()) return std::nullopt;
    ComApartment apartment;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory)))) {
        return std::nullopt;
    }
    const ComPtr<IStream> stream =
        AdoptComReference(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream) return std::nullopt;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                &decoder))) {
        return std::nullopt;
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame))) return std::nullopt;
    PictureSize size;
    if (FAILED(frame->GetSize(&size.width, &size.height)) || size.width == 0 || size.height == 0) {
        return std::nullopt;
    }
    // Decode every pixel: a picture cut short or damaged after its header fails here.
    constexpr uint64_t kMostPixels = uint64_t{16384} * 16384;
    if (uint64_t{size.width} * size.height > kMostPixels) return std::nullopt;
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
        return std::nullopt;
    }
    const UINT stride = size.width * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * size.height);
    if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data()))) {
        return std::nullopt;
    }
    return size;
}

}  // namespace gwpack
