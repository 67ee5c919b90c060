/*
 * Opens a picture held in memory with the Windows imaging component and sorts it by size. Both
 * public functions get the first frame and its size from OpenPicture, then part on
 * PictureDecoder::SizeHoldable: OversizedPicture reports a size beyond that limit, ReadablePicture
 * one within it, and only after decoding all the pixels. Bytes that cannot be opened give nothing
 * from either.
 */
#include "tools/PictureCheck.h"

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <limits>

#include "platform/ComOwnership.h"
#include "platform/Picture.h"

namespace gwpack {
namespace {

// The first frame of a picture and the factory that opened it.
struct OpenedPicture {
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    Microsoft::WRL::ComPtr<IWICBitmapFrameDecode> frame;
    PictureSize size;
};

std::optional<OpenedPicture> OpenPicture(const std::vector<uint8_t>& bytes) {
    using Microsoft::WRL::ComPtr;
    // The stream call below takes its length as a UINT, so a longer buffer would be cut by the
    // cast.
    if (bytes.empty() || bytes.size() > std::numeric_limits<UINT>::max()) return std::nullopt;
    OpenedPicture opened;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&opened.factory)))) {
        return std::nullopt;
    }
    // SHCreateMemStream copies the bytes and returns a reference the caller already owns, so it is
    // adopted, not counted again.
    const ComPtr<IStream> stream =
        AdoptComReference(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream) return std::nullopt;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(opened.factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                       &decoder))) {
        return std::nullopt;
    }
    if (FAILED(decoder->GetFrame(0, &opened.frame))) return std::nullopt;
    if (FAILED(opened.frame->GetSize(&opened.size.width, &opened.size.height)) || opened.size.width == 0 ||
        opened.size.height == 0) {
        return std::nullopt;
    }
    return opened;
}

}  // namespace

std::optional<PictureSize> OversizedPicture(const std::vector<uint8_t>& bytes) {
    ComApartment apartment;
    const std::optional<OpenedPicture> opened = OpenPicture(bytes);
    // Nothing here means either unreadable or small enough; only ReadablePicture tells the two
    // apart.
    if (!opened || PictureDecoder::SizeHoldable(opened->size.width, opened->size.height)) return std::nullopt;
    return opened->size;
}

std::optional<PictureSize> ReadablePicture(const std::vector<uint8_t>& bytes) {
    using Microsoft::WRL::ComPtr;
    // Declared before the COM pointers: locals are destroyed in reverse order, so these are
    // released first.
    ComApartment apartment;
    const std::optional<OpenedPicture> opened = OpenPicture(bytes);
    // What the player would not decode is not readable either.
    if (!opened || !PictureDecoder::SizeHoldable(opened->size.width, opened->size.height)) return std::nullopt;
    const PictureSize size = opened->size;
    IWICImagingFactory* factory = opened->factory.Get();
    IWICBitmapFrameDecode* frame = opened->frame.Get();
    // Decode every pixel: a picture cut short or damaged after its header fails here.
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
        return std::nullopt;
    }
    // Four bytes per BGRA pixel: 1920 x 1080 gives rows of 7680 bytes and 8294400 in all.
    const UINT stride = size.width * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * size.height);
    if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data()))) {
        return std::nullopt;
    }
    return size;
}

}  // namespace gwpack
