#pragma once
#include <string>

#include "params/MediaParamT.h"

// What a font is made from.
struct FontDescription {
    int height = 32;
    int weight = 700;
    int italic = 0;  // stored as read; any non-zero value means italic
    ds_string face = L"Arial";

    bool operator==(const FontDescription&) const = default;
};

// A font description held as one parameter. Stream form: height, weight, italic (each a signed
// 32-bit integer), then the face name as a string.
class FontMediaParam : public MediaParam {
public:
    FontMediaParam() = default;
    explicit FontMediaParam(const FontDescription& font) : font_(font) {}
    FontMediaParam(const FontMediaParam& other) : MediaParam(other), font_(other.font_) {}
    FontMediaParam& operator=(const FontMediaParam& other) {
        Set(other.font_);
        return *this;
    }

    const FontDescription& Value() const { return font_; }
    int Height() const { return font_.height; }
    int Weight() const { return font_.weight; }
    bool Italic() const { return font_.italic != 0; }
    const ds_string& Face() const { return font_.face; }

    // Stores a different description and notifies; an equal one changes nothing.
    void Set(const FontDescription& font);

    void Read(DS_IOF_Virtual& stream);
    void Write(DS_IOF_Virtual& stream) const;

private:
    FontDescription font_;
};
