/*
 * Turns a COLORREF into the forms Direct3D takes: a float vector, or a packed colour with a
 * separate alpha.
 */
#include "params/MediaColor.h"

D3DXVECTOR3 MediaColor::ToVector() const {
    return D3DXVECTOR3(Red() / 255.0f, Green() / 255.0f, Blue() / 255.0f);
}

// Red and blue swap ends: 0x00112233 with alpha 0xFF gives 0xFF332211.
D3DCOLOR MediaColor::ColorRefToD3DColor(unsigned long colorref, uint8_t alpha) {
    const uint32_t red = colorref & 0xFF;
    const uint32_t green = (colorref >> 8) & 0xFF;
    const uint32_t blue = (colorref >> 16) & 0xFF;
    return (static_cast<uint32_t>(alpha) << 24) | (red << 16) | (green << 8) | blue;
}

D3DCOLOR ColorWithTransparency(const MediaColor& color, const UINTSclaleTo<unsigned char>& transparency) {
    return color.ToD3DColor(transparency.Output());
}
