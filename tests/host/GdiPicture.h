#pragma once
#include <windows.h>

#include <string>

namespace gwtest {

// A 32-bit top-down bitmap selected into a memory device context, for tests that paint with GDI
// and read the pixels back.
class GdiPicture {
public:
    GdiPicture(int width, int height);
    ~GdiPicture();
    GdiPicture(const GdiPicture&) = delete;
    GdiPicture& operator=(const GdiPicture&) = delete;

    bool ok() const { return bits_ != nullptr; }
    HDC dc() const { return dc_; }
    void Fill(COLORREF color);
    COLORREF Pixel(int x, int y) const;
    // Writes the picture as a PNG through GDI+.
    bool Save(const std::wstring& path) const;

    // Folder for pictures the tests leave behind.
    static std::wstring ArtefactPath(const std::wstring& name);

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};

}  // namespace gwtest
