#include "maker/QuickScene.h"

#include <commdlg.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <shellapi.h>

#include <algorithm>
#include <cwctype>
#include <string>

namespace maker {
namespace fs = std::filesystem;

namespace {

std::wstring LowerExtension(const fs::path& file) {
    std::wstring extension = file.extension().wstring();
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    return extension;
}

}  // namespace

bool IsPictureFile(const fs::path& file) {
    const std::wstring extension = LowerExtension(file);
    for (const wchar_t* known : {L".png", L".jpg", L".jpeg", L".bmp", L".gif", L".dds", L".tif", L".tiff"}) {
        if (extension == known) return true;
    }
    return false;
}

std::optional<SIZE> PictureSize(const std::vector<uint8_t>& picture) {
    if (picture.empty()) return std::nullopt;
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) return std::nullopt;
    std::optional<SIZE> size;
    IStream* stream = SHCreateMemStream(picture.data(), static_cast<UINT>(picture.size()));
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    UINT width = 0, height = 0;
    if (stream && SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) && width > 0 && height > 0) {
        size = SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
    }
    if (frame) frame->Release();
    if (decoder) decoder->Release();
    if (stream) stream->Release();
    factory->Release();
    return size;
}

bool IsSoundFile(const fs::path& file) { return LowerExtension(file) == L".wav"; }

std::vector<fs::path> DroppedPaths(HDROP drop) {
    std::vector<fs::path> paths;
    if (!drop) return paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        std::wstring path(static_cast<size_t>(length) + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.emplace_back(path);
    }
    return paths;
}

std::vector<fs::path> ChooseFiles(HWND owner, const wchar_t* filter, const fs::path& folder) {
    std::wstring buffer(64 * 1024, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    const std::wstring initial = folder.wstring();
    dialog.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_ALLOWMULTISELECT;
    std::vector<fs::path> files;
    if (!GetOpenFileNameW(&dialog)) return files;
    // One name: the whole path; several: the folder, then each name, ended by an empty one.
    const std::wstring first(buffer.c_str());
    size_t at = first.size() + 1;
    if (at >= buffer.size() || buffer[at] == L'\0') {
        files.emplace_back(first);
    } else {
        while (at < buffer.size() && buffer[at] != L'\0') {
            const std::wstring name(buffer.c_str() + at);
            files.push_back(fs::path(first) / name);
            at += name.size() + 1;
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

DroppedFiles SortDropped(const std::vector<fs::path>& paths) {
    DroppedFiles sorted;
    auto take = [&](const fs::path& file) {
        if (IsPictureFile(file)) {
            sorted.pictures.push_back(file);
        } else if (IsSoundFile(file)) {
            sorted.sounds.push_back(file);
        } else {
            sorted.others.push_back(file);
        }
    };
    for (const fs::path& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            // Only the folder itself: a dropped folder of albums is not searched through.
            std::vector<fs::path> inside;
            for (const auto& entry : fs::directory_iterator(path, error)) {
                std::error_code ignored;
                if (entry.is_regular_file(ignored)) inside.push_back(entry.path());
            }
            std::sort(inside.begin(), inside.end());
            for (const fs::path& file : inside) {
                if (IsPictureFile(file) || IsSoundFile(file)) take(file);
            }
        } else {
            take(path);
        }
    }
    return sorted;
}

}  // namespace maker
