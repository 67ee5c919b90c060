/*
 * Pictures held as 0x00RRGGBB pixels, from three sources: a screen copy, a caller's GDI drawing
 * and decoded file bytes. The first two go through a temporary DIB section whose memory is read
 * back. Decoding and PNG saving go through GDI+, which starts on first use and stays up until the
 * program exits. A source that fails gives a default, empty Picture, since size and pixels are set
 * only once the pixels can be had.
 */
#include "tests/e2e/Picture.h"

#include <gtest/gtest.h>
#include <gdiplus.h>
#include <shlwapi.h>
#include <wrl/client.h>

#include "platform/ComOwnership.h"
#include "tests/support/TestDevice.h"

namespace e2e {
namespace {

// GDI+ for the PNG encoder, started once for the test program.
class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession() {
        // Shutdown pairs with a successful startup only; a failed startup left no valid token to
        // hand back.
        if (ok_) Gdiplus::GdiplusShutdown(token_);
    }
    bool ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

GdiplusSession& Gdiplus() {
    // A function-local static starts GDI+ at the first call and keeps the result, so a failed
    // startup is not tried again.
    static GdiplusSession session;
    return session;
}

// Looks the encoder up by MIME type and leaves the argument untouched when it returns false.
bool PngEncoder(CLSID& encoder) {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    // The size is in bytes and exceeds count times the struct size, because the strings the
    // entries point to lie in the same block. The block must therefore live as long as the entries
    // are read.
    std::vector<BYTE> storage(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            encoder = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

// A 32-bit top-down DIB section selected into a memory device context.
class DibCanvas {
public:
    DibCanvas(int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        // Set only when both the device context and the bitmap exist, so a non-null previous_
        // stands for the whole setup in ok().
        if (dc_ && bitmap_) previous_ = SelectObject(dc_, bitmap_);
    }
    ~DibCanvas() {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        if (previous_) SelectObject(dc_, previous_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    bool ok() const { return previous_ && bits_; }
    HDC dc() const { return dc_; }
    // Takes the same width and height as the constructor, and needs ok(). At 32 bits a row is
    // exactly width * 4 bytes, with no padding, so one running index covers the whole picture.
    std::vector<uint32_t> Pixels(int width, int height) const {
        // GDI may batch drawing calls; without the flush the memory could still lack the last of
        // them.
        GdiFlush();
        const auto* source = static_cast<const uint32_t*>(bits_);
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        // GDI leaves the top byte undefined, so it is cleared to let colours compare equal.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = source[i] & 0x00ffffffu;
        return pixels;
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

}  // namespace

Picture Picture::OfScreenRect(const RECT& rect) {
    Picture shot;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return shot;
    DibCanvas canvas(width, height);
    HDC screen = GetDC(nullptr);
    if (canvas.ok() && BitBlt(canvas.dc(), 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY)) {
        shot.pixels_ = canvas.Pixels(width, height);
        shot.width_ = width;
        shot.height_ = height;
    }
    ReleaseDC(nullptr, screen);
    return shot;
}

Picture Picture::Painted(int width, int height, const std::function<void(HDC)>& paint) {
    Picture picture;
    if (width <= 0 || height <= 0) return picture;
    DibCanvas canvas(width, height);
    if (!canvas.ok()) return picture;
    // The device context dies with the canvas on return, so the callback must not keep it.
    paint(canvas.dc());
    picture.pixels_ = canvas.Pixels(width, height);
    picture.width_ = width;
    picture.height_ = height;
    return picture;
}

Picture Picture::OfClientArea(HWND window) {
    RECT client{};
    if (!GetClientRect(window, &client)) return {};
    POINT topLeft{0, 0};
    ClientToScreen(window, &topLeft);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height. With the
    // origin at 100,50 on the screen and a 640 by 480 client area, this gives 100,50,740,530.
    return OfScreenRect(RECT{topLeft.x, topLeft.y, topLeft.x + client.right, topLeft.y + client.bottom});
}

Picture Picture::Decode(const std::vector<uint8_t>& bytes) {
    GdiplusSession& session = Gdiplus();
    Picture picture;
    if (bytes.empty() || !session.ok()) return picture;
    // Declared before the bitmap and so destroyed after it, as GDI+ may read from the stream for
    // as long as the bitmap lives.
    const auto stream = AdoptComReference(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream) return picture;
    Gdiplus::Bitmap bitmap(stream.Get());
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return picture;
    const int width = static_cast<int>(bitmap.GetWidth()), height = static_cast<int>(bitmap.GetHeight());
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    // Locking as 32bppRGB makes GDI+ convert whatever format the file had, so one loop serves them
    // all.
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return picture;
    picture.pixels_.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may differ from width * 4, or be negative for bottom-up data,
        // so each row address is worked out from Scan0.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        for (int x = 0; x < width; ++x) picture.pixels_[static_cast<size_t>(y) * width + x] = row[x] & 0x00ffffffu;
    }
    bitmap.UnlockBits(&data);
    picture.width_ = width;
    picture.height_ = height;
    return picture;
}

bool Picture::SavePng(const std::wstring& path) const {
    GdiplusSession& session = Gdiplus();
    CLSID encoder;
    if (empty() || !session.ok() || !PngEncoder(encoder)) return false;
    // 32bppRGB has no alpha channel, so the 0x00RRGGBB pixels are saved opaque.
    std::vector<uint32_t> rows = pixels_;
    // This constructor uses the caller's memory without copying it, so the pixel copy has to
    // outlive the bitmap.
    Gdiplus::Bitmap bitmap(width_, height_, width_ * 4, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(rows.data()));
    return bitmap.Save(path.c_str(), &encoder, nullptr) == Gdiplus::Ok;
}

std::wstring ArtefactFor(const std::string& what) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "e2e-";
    if (test) name += std::string(test->test_suite_name()) + "." + test->name() + "-";
    name += what + ".png";
    // Parameterised tests have a slash in their names, which would read as a folder: test Works/0
    // of suite Preview with "red" becomes e2e-Preview.Works_0-red.png.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':') c = '_';
    return gwtest::ArtefactPath(std::wstring(name.begin(), name.end()));
}

}  // namespace e2e
