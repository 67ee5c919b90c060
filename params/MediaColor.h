#pragma once
#include <windows.h>
#include <d3d9types.h>
#include <d3dx9math.h>

#include <cstdint>

#include "params/MediaParamT.h"
#include "params/ScaledParams.h"

// A colour stored as a Windows COLORREF, 0x00BBGGRR (red in the low byte). Direct3D wants
// 0xAARRGGBB, so users convert it with their own alpha; the stored top byte is ignored.
class MediaColor : public MediaParamT<unsigned long> {
public:
    MediaColor() : MediaColor(0xFFFFFF) {}
    explicit MediaColor(unsigned long colorref) : MediaParamT<unsigned long>(colorref) {}

    uint8_t Red() const { return static_cast<uint8_t>(Value() & 0xFF); }
    uint8_t Green() const { return static_cast<uint8_t>((Value() >> 8) & 0xFF); }
    uint8_t Blue() const { return static_cast<uint8_t>((Value() >> 16) & 0xFF); }

    D3DCOLOR ToD3DColor(uint8_t alpha) const { return ColorRefToD3DColor(Value(), alpha); }
    // Red, green and blue as fractions of 255 (what shaders receive as a colour).
    D3DXVECTOR3 ToVector() const;

    static D3DCOLOR ColorRefToD3DColor(unsigned long colorref, uint8_t alpha);
};

// A colour with the opacity byte of a transparency parameter (kTransparencyScale/Offset).
D3DCOLOR ColorWithTransparency(const MediaColor& color, const UINTSclaleTo<unsigned char>& transparency);
