#pragma once
// What the editor shows of a file a field names: a picture as a small bitmap, a sound as its
// length. The bytes come from where the player would find them: a file relative to the scene's
// folder, a resource of common_res.dll, or the editor's own resources (which are the player's).

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "document/LinkKey.h"

namespace maker {

// The bytes a link names, or nothing when they cannot be found.
std::optional<std::vector<uint8_t>> LinkedBytes(const LinkKey& link, const std::filesystem::path& sceneFolder,
                                                const std::filesystem::path& commonModule);

// A picture scaled to fit width x height (aspect kept, centred on dark grey), as a 32-bit DIB
// section the caller owns; null when the bytes do not decode.
HBITMAP MakeThumbnail(const std::vector<uint8_t>& picture, int width, int height);

// The playing time of PCM WAV bytes in seconds; nothing when they are not a WAV file.
std::optional<double> WavSeconds(const std::vector<uint8_t>& wav);

// Owns a GDI object.
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(HGDIOBJ object) : object_(object) {}
    ~GdiObject() { Reset(); }
    GdiObject(GdiObject&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    void Reset(HGDIOBJ object = nullptr) {
        if (object_) DeleteObject(object_);
        object_ = object;
    }
    HGDIOBJ Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    HGDIOBJ object_ = nullptr;
};

}  // namespace maker
