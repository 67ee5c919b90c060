/*
 * Gives tests a block of 32-bit pixels that GDI paints and the CPU reads directly. The constructor
 * selects a DIB section into a memory device context, so whatever Fill or a caller paints through
 * the context lands in the memory that Pixel and Save read. Both readers flush GDI first, because
 * drawing calls may still be batched.
 */
#include "tests/host/GdiPicture.h"

#include <gdiplus.h>

#include "tests/support/TestDevice.h"

namespace gwtest {

GdiPicture::GdiPicture(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // bits_ is set only when both handles exist, which lets ok() answer for the whole set-up.
    if (dc_ && bitmap_) {
        previous_ = SelectObject(dc_, bitmap_);
        bits_ = static_cast<uint32_t*>(bits);
    }
}

GdiPicture::~GdiPicture() {
    // A bitmap cannot be deleted while it is selected, so the original one goes back in first.
    if (previous_) SelectObject(dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

void GdiPicture::Fill(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
}

COLORREF GdiPicture::Pixel(int x, int y) const {
    GdiFlush();
    // Rows of 32-bit pixels have no padding, so the width is the stride: at width 200, (4, 2) is
    // element 404.
    const uint32_t value = bits_[static_cast<size_t>(y) * width_ + x];  // 0x00RRGGBB
    return RGB((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

bool GdiPicture::Save(const std::wstring& path) const {
    GdiFlush();
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    bool saved = false;
    {
        // This wraps bits_ without copying and must be destroyed before GdiplusShutdown, hence the
        // inner scope.
        Gdiplus::Bitmap picture(width_, height_, width_ * 4, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(bits_));
        UINT count = 0, size = 0;
        Gdiplus::GetImageEncodersSize(&count, &size);
        // The size is in bytes and exceeds count structures, since the strings they point to
        // follow them.
        std::string storage(size, '\0');
        auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
        if (size && Gdiplus::GetImageEncoders(count, size, encoders) == Gdiplus::Ok) {
            for (UINT i = 0; i < count; ++i) {
                if (std::wstring(encoders[i].MimeType) == L"image/png") {
                    saved = picture.Save(path.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
                    break;
                }
            }
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

std::wstring GdiPicture::ArtefactPath(const std::wstring& name) { return gwtest::ArtefactPath(name); }

}  // namespace gwtest
