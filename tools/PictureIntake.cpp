/*
 * Turns the bytes of a picture file into bytes to embed, or into a refusal in words. TakePicture
 * opens the file, reads its size, pixel format and orientation, and collects the needed changes in
 * a list. An empty list means the original bytes are kept after one full decode. Otherwise the
 * pixels are read as BGRA and scaled, then turned upright, then encoded, JPEG staying JPEG and
 * other formats becoming PNG, and the result is decoded once more as a check. DDS files branch off
 * before all this.
 */
#include "tools/PictureIntake.h"

#include <windows.h>
#include <objbase.h>
#include <ocidl.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/ComOwnership.h"
#include "tools/AreaScaling.h"
#include "tools/PictureCheck.h"
#include "tools/PictureOrientation.h"

namespace gwpack {
namespace {

using Microsoft::WRL::ComPtr;

// Beyond this the player refuses a picture, and decoding it here would take gigabytes.
constexpr uint32_t kMostSide = 16384;

// The length is passed because some signatures contain zero bytes, where a string length would
// stop early.
bool StartsWith(const std::vector<uint8_t>& bytes, const char* magic, size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

// A PNG's bit depth from its header chunk (0 when the bytes are no PNG).
int PngBitDepth(const std::vector<uint8_t>& bytes) {
    // 33 bytes are the 8 of the signature plus a whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. The data starts at 16 with width and height, 4 bytes each, which puts the bit
    // depth at 24.
    if (!StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8) || bytes.size() < 33) return 0;
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return 0;
    return bytes[24];
}

// Leaves the bytes and the change empty, so a refused picture carries nothing to embed.
PictureIntake Refuse(std::string why) {
    PictureIntake intake;
    intake.refusal = std::move(why);
    return intake;
}

using Texels = BgraPicture;

// Alpha is the fourth byte of each BGRA texel, hence the start at 3. One texel below 255 is enough
// to make the picture count as transparent.
bool Opaque(const Texels& texels) {
    for (size_t i = 3; i < texels.bgra.size(); i += 4) {
        if (texels.bgra[i] != 0xFF) return false;
    }
    return true;
}

// Holds the imaging factory that reading and encoding share. Ready must succeed before the other
// methods are called, since they use the factory without checking it, and COM must stay
// initialised for as long as the object lives.
class Imaging {
public:
    bool Ready() {
        return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_PPV_ARGS(&factory_)));
    }
    IWICImagingFactory* Factory() const { return factory_.Get(); }

    // The source as 32-bit BGRA, scaled to width × height (stored sides).
    bool ReadScaled(IWICBitmapSource* source, uint32_t width, uint32_t height, Texels& texels) {
        ComPtr<IWICFormatConverter> converter;
        UINT sourceWidth = 0, sourceHeight = 0;
        if (FAILED(factory_->CreateFormatConverter(&converter)) ||
            FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                         0.0, WICBitmapPaletteTypeCustom)) ||
            FAILED(converter->GetSize(&sourceWidth, &sourceHeight))) {
            return false;
        }
        Texels full;
        full.width = sourceWidth;
        full.height = sourceHeight;
        // TakePicture admits sides up to 16384, so this buffer is at most 16384 x 16384 x 4 =
        // 1073741824 bytes, which still fits the UINT that CopyPixels takes.
        full.bgra.assign(size_t{sourceWidth} * sourceHeight * 4, 0);
        if (FAILED(converter->CopyPixels(nullptr, sourceWidth * 4, static_cast<UINT>(full.bgra.size()),
                                         full.bgra.data()))) {
            return false;
        }
        // The target is written only here, after every step that can fail. Matching sides skip the
        // scaling and move the buffer instead of copying it.
        texels = sourceWidth == width && sourceHeight == height ? std::move(full) : ScaledDown(full, width, height);
        return true;
    }

    // PNG keeps alpha where the picture has it; JPEG is always opaque.
    bool Encode(const Texels& texels, bool jpeg, std::vector<uint8_t>& out) {
        ComPtr<IStream> stream;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return false;
        ComPtr<IWICBitmapEncoder> encoder;
        if (FAILED(factory_->CreateEncoder(jpeg ? GUID_ContainerFormatJpeg : GUID_ContainerFormatPng, nullptr,
                                           &encoder)) ||
            FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) {
            return false;
        }
        ComPtr<IWICBitmapFrameEncode> frame;
        ComPtr<IPropertyBag2> options;
        if (FAILED(encoder->CreateNewFrame(&frame, &options))) return false;
        // The quality has to be in the property bag before the frame is initialised with it,
        // because Initialize is what reads the options.
        if (jpeg && options) {
            PROPBAG2 option = {};
            option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
            VARIANT value;
            VariantInit(&value);
            value.vt = VT_R4;
            value.fltVal = PictureIntake::kJpegQuality;
            options->Write(1, &option, &value);  // an encoder without the option keeps its own
        }
        if (FAILED(frame->Initialize(options.Get())) || FAILED(frame->SetSize(texels.width, texels.height))) {
            return false;
        }
        // An opaque PNG is stored without an alpha channel, which saves a byte per texel.
        const bool alpha = !jpeg && !Opaque(texels);
        WICPixelFormatGUID format = alpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
        // The encoder may replace the requested format by the nearest one it supports and writes
        // its choice back. The rows are therefore laid out by what came back, and a format other
        // than these two fails.
        if (FAILED(frame->SetPixelFormat(&format))) return false;
        std::vector<uint8_t> rows;
        UINT stride = 0;
        if (IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) {
            rows = texels.bgra;
            stride = texels.width * 4;
        } else if (IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
            // Rows are padded to a multiple of four bytes: 5 texels take 15 bytes, and (15 + 3) &
            // ~3 gives 16. The copy below takes B, G and R and leaves the alpha byte behind.
            stride = (texels.width * 3 + 3) & ~3u;
            rows.assign(size_t{stride} * texels.height, 0);
            for (uint32_t y = 0; y < texels.height; ++y) {
                const uint8_t* from = texels.bgra.data() + size_t{y} * texels.width * 4;
                uint8_t* to = rows.data() + size_t{y} * stride;
                for (uint32_t x = 0; x < texels.width; ++x) std::memcpy(to + x * 3, from + x * 4, 3);
            }
        } else {
            return false;
        }
        // The frame must be committed before the encoder, and the stream holds the finished file
        // only after both.
        if (FAILED(frame->WritePixels(texels.height, stride, static_cast<UINT>(rows.size()), rows.data())) ||
            FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
            return false;
        }
        STATSTG status = {};
        if (FAILED(stream->Stat(&status, STATFLAG_NONAME)) || status.cbSize.QuadPart > 0x7FFFFFFF) return false;
        out.assign(static_cast<size_t>(status.cbSize.QuadPart), 0);
        // Writing moved the stream's position, so it goes back to the start before reading. A
        // short read counts as failure.
        const LARGE_INTEGER start = {};
        ULONG read = 0;
        return SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
               SUCCEEDED(stream->Read(out.data(), static_cast<ULONG>(out.size()), &read)) && read == out.size();
    }

private:
    ComPtr<IWICImagingFactory> factory_;
};

// The texels turned as the orientation tag says.
Texels Upright(const Texels& stored, int orientation) {
    if (orientation == 1) return stored;
    Texels upright;
    const bool swap = OrientationSwapsSides(orientation);
    upright.width = swap ? stored.height : stored.width;
    upright.height = swap ? stored.width : stored.height;
    upright.bgra.resize(stored.bgra.size());
    const auto* from = reinterpret_cast<const uint32_t*>(stored.bgra.data());
    auto* to = reinterpret_cast<uint32_t*>(upright.bgra.data());
    // Walks the upright picture and fetches each texel from its stored place, so every target
    // texel is written exactly once. Texels are moved as whole 32-bit values, which keeps their
    // channels together.
    for (uint32_t row = 0; row < upright.height; ++row) {
        for (uint32_t column = 0; column < upright.width; ++column) {
            const StoredTexel texel = StoredTexelOf(orientation, column, row, stored.width, stored.height);
            to[size_t{row} * upright.width + column] = from[size_t{texel.y} * stored.width + texel.x];
        }
    }
    return upright;
}

std::string SizeText(uint32_t width, uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

const char kReadable[] = "JPEG, PNG, BMP, GIF, TIFF or DDS expected";

// Whether the bytes begin as a picture format does, so that a damaged file is told from a file
// of another kind.
bool LooksLikeAPicture(const std::vector<uint8_t>& bytes) {
    return StartsWith(bytes, "\xFF\xD8\xFF", 3) || StartsWith(bytes, "\x89PNG", 4) || StartsWith(bytes, "GIF8", 4) ||
           StartsWith(bytes, "BM", 2) || StartsWith(bytes, "II*\0", 4) || StartsWith(bytes, "MM\0*", 4) ||
           StartsWith(bytes, "\0\0\1\0", 4);
}

// Expects bytes that have already failed to open or decode; the signature only selects the
// wording.
PictureIntake RefuseUnreadable(const std::vector<uint8_t>& bytes) {
    if (LooksLikeAPicture(bytes)) return Refuse(std::string("it is damaged or cut short (") + kReadable + ")");
    return Refuse(std::string("it is not a picture this program reads (") + kReadable + ")");
}

}  // namespace

PictureIntake TakePicture(std::vector<uint8_t> bytes) {
    if (bytes.empty()) return Refuse("the file is empty");
    // DDS files are read by the player's own code, level for level; nothing here changes them.
    if (StartsWith(bytes, "DDS ", 4)) {
        // This runs before the apartment below exists, which works because ReadablePicture sets up
        // its own.
        if (!ReadablePicture(bytes)) return Refuse(std::string("it is damaged or cut short (") + kReadable + ")");
        PictureIntake kept;
        kept.bytes = std::move(bytes);
        return kept;
    }
    if (bytes.size() > std::numeric_limits<UINT>::max()) return Refuse("the file is too large");
    ComApartment apartment;
    Imaging imaging;
    if (!imaging.Ready()) return Refuse("the Windows imaging component is not available");
    const ComPtr<IStream> stream =
        AdoptComReference(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream) return Refuse("out of memory");
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(imaging.Factory()->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                          &decoder))) {
        return RefuseUnreadable(bytes);
    }
    GUID container = {};
    decoder->GetContainerFormat(&container);
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    if (FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) || width == 0 ||
        height == 0) {
        return RefuseUnreadable(bytes);
    }
    // Checked on the stated size, before any buffer for pixels is allocated. A side of exactly
    // 16384 passes.
    if (width > kMostSide || height > kMostSide) {
        return Refuse("it is " + SizeText(width, height) + " pixels; pictures up to " + SizeText(kMostSide, kMostSide) +
                      " can be read");
    }
    WICPixelFormatGUID pixels = {};
    frame->GetPixelFormat(&pixels);

    const bool jpeg = IsEqualGUID(container, GUID_ContainerFormatJpeg);
    const bool png = IsEqualGUID(container, GUID_ContainerFormatPng);
    const bool tiff = IsEqualGUID(container, GUID_ContainerFormatTiff);
    const int orientation = PictureOrientation(bytes.data(), bytes.size());
    // The limits apply to the picture as shown, so the sides are exchanged before the scale is
    // worked out. Stored 6000 x 4000 with orientation 6 is shown as 4000 x 6000; the scale is
    // min(1, 0.96, 0.36) = 0.36 and the result 1440 x 2160. The 1.0 prevents enlarging.
    const uint32_t uprightWidth = OrientationSwapsSides(orientation) ? height : width;
    const uint32_t uprightHeight = OrientationSwapsSides(orientation) ? width : height;
    const double scale = std::min({1.0, double{PictureIntake::kMostWidth} / uprightWidth,
                                   double{PictureIntake::kMostHeight} / uprightHeight});

    // Serves both as the text for the user and as the decision: any entry leads to re-encoding, so
    // a new kind of conversion must add one here.
    std::vector<std::string> changes;
    if (orientation != 1) changes.push_back("turned upright (orientation " + std::to_string(orientation) + ")");
    uint32_t fitWidth = uprightWidth, fitHeight = uprightHeight;
    if (scale < 1.0) {
        // A very flat picture could round to nothing: 16384 x 1 scales by 0.234 to 3840 x 0, and
        // the lower bound keeps one row.
        fitWidth = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(uprightWidth * scale)));
        fitHeight = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(uprightHeight * scale)));
        fitWidth = std::min(fitWidth, PictureIntake::kMostWidth);
        fitHeight = std::min(fitHeight, PictureIntake::kMostHeight);
        changes.push_back("scaled from " + SizeText(uprightWidth, uprightHeight) + " to " + SizeText(fitWidth, fitHeight));
    }
    // Forms some decoders the player meets do not read: CMYK JPEGs (print workflows), PNGs of 16
    // bits per channel (Wine's decoder among them), TIFF files (not every imaging component
    // reads every TIFF compression).
    if (jpeg && IsEqualGUID(pixels, GUID_WICPixelFormat32bppCMYK)) changes.push_back("converted from CMYK to RGB");
    if (png && PngBitDepth(bytes) == 16) changes.push_back("converted from 16 to 8 bits per channel");
    if (tiff) changes.push_back("converted from TIFF to PNG");

    if (changes.empty()) {
        // Decoded completely once, as the player will: a file cut short is refused here.
        if (!ReadablePicture(bytes)) return RefuseUnreadable(bytes);
        PictureIntake kept;
        kept.bytes = std::move(bytes);
        return kept;
    }

    const bool swap = OrientationSwapsSides(orientation);
    Texels stored;
    // Scaling comes before turning, so the upright target sides are exchanged back to stored ones:
    // 1440 x 2160 from the example above is requested as 2160 x 1440. Turning then handles only
    // the smaller picture.
    if (!imaging.ReadScaled(frame.Get(), swap ? fitHeight : fitWidth, swap ? fitWidth : fitHeight, stored)) {
        return RefuseUnreadable(bytes);
    }
    const Texels upright = Upright(stored, orientation);
    PictureIntake converted;
    // Encode writes pixels and copies no metadata, so the old orientation tag does not reach the
    // new file and cannot turn the picture a second time.
    if (!imaging.Encode(upright, jpeg, converted.bytes) || !ReadablePicture(converted.bytes)) {
        return Refuse("it could not be converted to a picture the screen saver reads");
    }
    for (const std::string& change : changes) {
        converted.change += (converted.change.empty() ? "" : ", ") + change;
    }
    return converted;
}

}  // namespace gwpack
