/*
 * Implements the Direct3D 9 font interface with GDI as the rasteriser. DrawTextW has GDI lay out a
 * whole text on a memory canvas, copies it into a texture and draws that as one blended quad;
 * finished textures are kept for repeated drawing. GetGlyphData and the preload calls use a second
 * cache, in which single glyphs are packed into shared sheets. Both caches draw with the font
 * selected into the one canvas DC, which GetDC also hands out. CreateGlyphFont builds the GDI font
 * and the object and passes the first reference to the caller.
 */
#include "platform/GlyphFont.h"

#include <wrl/client.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <list>
#include <map>
#include <vector>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

// The font interface's id (the platform header declares it without a definition to link).
constexpr GUID kFontInterface = {0xd79dbb70, 0x5f21, 0x4d36, {0xbb, 0xc2, 0xff, 0x52, 0x5c, 0x21, 0x3c, 0xdc}};

// Pictures of text larger than this on a side are cut to it.
constexpr LONG kLargestSide = 4096;
// Limit of the text cache; storing a 33rd text drops the one that has gone unused the longest.
constexpr size_t kKeptTexts = 32;
// Glyphs for callers that place them themselves (GetGlyphData) are packed into sheets of this
// side; a glyph larger than that gets a sheet of its own size.
constexpr LONG kGlyphSheetSide = 256;
// Highest glyph index the preload calls walk to (GDI glyph indices are 16-bit).
constexpr UINT kLastGlyphIndex = 0xFFFF;

// The field order must follow kTextVertexFormat: four floats of transformed position, then one
// pair of texture coordinates, 24 bytes in all.
struct TextVertex {
    float x, y, z, rhw, u, v;
};
constexpr DWORD kTextVertexFormat = D3DFVF_XYZRHW | D3DFVF_TEX1;

// A memory DC with the font selected, and a 32-bit top-down DIB section it draws into.
class TextCanvas {
public:
    // The null argument makes a DC compatible with the screen. If that fails, dc_ stays null,
    // which GlyphFont::Ready reports.
    explicit TextCanvas(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
        if (dc_) previousFont_ = SelectObject(dc_, font);
    }
    ~TextCanvas() {
        if (!dc_) return;
        // GDI does not delete a bitmap that is still selected into a DC, so the DC gets its
        // original bitmap back first.
        if (bitmap_) {
            SelectObject(dc_, previousBitmap_);
            DeleteObject(bitmap_);
        }
        SelectObject(dc_, previousFont_);
        DeleteDC(dc_);
    }
    // A copy would hold the same DC and bitmap handles and release them a second time.
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    HDC Dc() const { return dc_; }

    // A black width × height picture to draw white text into.
    const uint32_t* Resize(LONG width, LONG height) {
        if (!dc_ || width <= 0 || height <= 0) return nullptr;
        // The bitmap is replaced only when the size changes; drawing at the same size again merely
        // clears it. The returned pointer is valid until the next change of size.
        if (width != width_ || height != height_) {
            if (bitmap_) {
                SelectObject(dc_, previousBitmap_);
                DeleteObject(bitmap_);
                bitmap_ = nullptr;
            }
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = width;
            // A negative height makes the rows run from top to bottom, so row y starts at y *
            // width, as in the texture.
            info.bmiHeader.biHeight = -height;
            info.bmiHeader.biPlanes = 1;
            // With 32 bits per pixel a row needs no padding to reach a DWORD boundary, so the
            // picture is one gapless array of width × height values.
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            void* bits = nullptr;
            bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            if (!bitmap_) return nullptr;
            previousBitmap_ = SelectObject(dc_, bitmap_);
            bits_ = static_cast<uint32_t*>(bits);
            width_ = width;
            height_ = height;
        }
        // Wipes the previous text, which would otherwise show through when the bitmap is reused.
        std::memset(bits_, 0, size_t(width_) * height_ * 4);
        GdiFlush();
        return bits_;
    }

private:
    HDC dc_;
    HGDIOBJ previousFont_ = nullptr, previousBitmap_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    LONG width_ = 0, height_ = 0;
};

class GlyphFont final : public ID3DXFont {
public:
    GlyphFont(IDirect3DDevice9* device, const D3DXFONT_DESCW& desc, HFONT font)
        : device_(device), desc_(desc), font_(font), canvas_(font) {}
    ~GlyphFont() {
        texts_.clear();
        DeleteObject(font_);
    }

    bool Ready() const { return canvas_.Dc() != nullptr; }

    // IUnknown
    HRESULT WINAPI QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == kFontInterface) {
            *out = static_cast<ID3DXFont*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++references_; }
    ULONG WINAPI Release() override {
        // The count is copied because the member no longer exists once the object has deleted
        // itself.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // ID3DXFont
    HRESULT WINAPI GetDevice(IDirect3DDevice9** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        *device = device_.Get();
        device_->AddRef();
        return D3D_OK;
    }
    HRESULT WINAPI GetDescA(D3DXFONT_DESCA* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        // The ANSI and wide descriptions have the same layout up to the face name, so one copy
        // serves all those fields and only the name needs converting.
        std::memcpy(desc, &desc_, offsetof(D3DXFONT_DESCW, FaceName));
        WideCharToMultiByte(CP_ACP, 0, desc_.FaceName, -1, desc->FaceName, LF_FACESIZE, nullptr, nullptr);
        return D3D_OK;
    }
    HRESULT WINAPI GetDescW(D3DXFONT_DESCW* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = desc_;
        return D3D_OK;
    }
    BOOL WINAPI GetTextMetricsA(TEXTMETRICA* metrics) override { return ::GetTextMetricsA(canvas_.Dc(), metrics); }
    BOOL WINAPI GetTextMetricsW(TEXTMETRICW* metrics) override { return ::GetTextMetricsW(canvas_.Dc(), metrics); }
    HDC WINAPI GetDC() override { return canvas_.Dc(); }
    // A glyph (by GDI glyph index) for callers that draw glyphs themselves: the texture holding
    // it (a reference for the caller), its rectangle there, which keeps one transparent texel
    // around the ink so that filtered drawing does not bleed, and the offset of that rectangle's
    // top left from the top left of the glyph's cell at the pen position (left bearing and
    // ascent above the ink, each less the border texel). Advancing the pen is the caller's, by
    // GDI's advance widths (GetDC).
    HRESULT WINAPI GetGlyphData(UINT glyph, IDirect3DTexture9** texture, RECT* blackBox, POINT* cellInc) override {
        const GlyphCell* cell = Glyph(glyph);
        // On failure none of the outputs is written. On success each of them is optional and
        // skipped when null.
        if (!cell) return D3DERR_INVALIDCALL;
        if (texture) {
            *texture = sheets_[cell->sheet].Get();
            (*texture)->AddRef();
        }
        if (blackBox) *blackBox = cell->box;
        if (cellInc) *cellInc = cell->offset;
        return D3D_OK;
    }
    HRESULT WINAPI PreloadCharacters(UINT first, UINT last) override {
        if (first > last) return D3D_OK;
        std::wstring characters;
        // The range includes both ends and is cut at 0xFFFF. The counter is a UINT, because a
        // 16-bit one would wrap to 0 after 0xFFFF and never end the loop. A range wholly above
        // that gives an empty text, which succeeds.
        for (UINT c = first; c <= std::min(last, UINT(0xFFFF)); ++c) characters.push_back(WCHAR(c));
        return PreloadTextW(characters.c_str(), INT(characters.size()));
    }
    HRESULT WINAPI PreloadGlyphs(UINT first, UINT last) override {
        // Stops at the first glyph that cannot be made; those before it stay cached.
        for (UINT glyph = first; glyph <= std::min(last, kLastGlyphIndex); ++glyph)
            if (!Glyph(glyph)) return D3DERR_INVALIDCALL;
        return D3D_OK;
    }
    HRESULT WINAPI PreloadTextA(const char* text, INT count) override {
        if (!text) return D3DERR_INVALIDCALL;
        // A negative count means the text ends at its terminator. Otherwise exactly count bytes
        // are read, and no terminator is needed.
        const int length = count < 0 ? int(std::strlen(text)) : count;
        // The first conversion only measures. The length is passed explicitly, so the result
        // includes no terminator.
        const int wide = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
        std::wstring converted(size_t(std::max(wide, 0)), L'\0');
        if (wide > 0) MultiByteToWideChar(CP_ACP, 0, text, length, converted.data(), wide);
        return PreloadTextW(converted.c_str(), INT(converted.size()));
    }
    HRESULT WINAPI PreloadTextW(const WCHAR* text, INT count) override {
        if (!text) return D3DERR_INVALIDCALL;
        const int length = count < 0 ? int(std::wcslen(text)) : count;
        if (length == 0) return D3D_OK;
        std::vector<WORD> indices(size_t(length), 0);
        // With flags of 0, a character the font lacks gets the font's default glyph rather than an
        // error marker, so it does not make the preload fail.
        if (GetGlyphIndicesW(canvas_.Dc(), text, length, indices.data(), 0) == GDI_ERROR) return D3DERR_INVALIDCALL;
        for (WORD glyph : indices)
            if (!Glyph(glyph)) return D3DERR_INVALIDCALL;
        return D3D_OK;
    }

    INT WINAPI DrawTextA(ID3DXSprite* sprite, const char* text, INT count, RECT* rect, DWORD format,
                         D3DCOLOR colour) override {
        if (!text) return 0;
        const int length = count < 0 ? int(std::strlen(text)) : count;
        const int wide = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
        std::wstring converted(size_t(std::max(wide, 0)), L'\0');
        if (wide > 0) MultiByteToWideChar(CP_ACP, 0, text, length, converted.data(), wide);
        return DrawTextW(sprite, converted.c_str(), int(converted.size()), rect, format, colour);
    }

    INT WINAPI DrawTextW(ID3DXSprite* sprite, const WCHAR* text, INT count, RECT* rect, DWORD format,
                         D3DCOLOR colour) override {
        if (!text || sprite) return 0;
        // The copy gives GDI a terminated string even when the caller passes a count into a longer
        // buffer.
        std::wstring string = count < 0 ? std::wstring(text) : std::wstring(text, size_t(count));
        if (string.empty()) return 0;
        RECT area = rect ? *rect : RECT{0, 0, 0, 0};
        // Measuring only: the caller's rectangle receives the text's extent, and neither a texture
        // nor the device is touched.
        if (format & DT_CALCRECT) {
            const int height = ::DrawTextW(canvas_.Dc(), string.c_str(), int(string.size()), &area, format);
            if (rect) *rect = area;
            return height;
        }
        if (!rect) {
            // No rectangle: the text's own size at the origin, as GDI measures it.
            ::DrawTextW(canvas_.Dc(), string.c_str(), int(string.size()), &area, format | DT_CALCRECT);
        }
        // The picture is exactly as large as the area, so text reaching beyond the rectangle is
        // cut off there. A width of 5000 becomes 4096, and an empty or inverted rectangle draws
        // nothing.
        const LONG width = std::min(area.right - area.left, kLargestSide);
        const LONG height = std::min(area.bottom - area.top, kLargestSide);
        if (width <= 0 || height <= 0) return 0;
        int textHeight = 0;
        IDirect3DTexture9* texture = TextTexture(string, width, height, format, colour, textHeight);
        if (!texture) return 0;
        DrawQuad(texture, float(area.left), float(area.top), float(width), float(height));
        return textHeight;
    }

    HRESULT WINAPI OnLostDevice() override { return D3D_OK; }   // the texts live in the managed pool
    HRESULT WINAPI OnResetDevice() override { return D3D_OK; }

private:
    // The first five fields form the key; the height and texture are what drawing produced. The
    // position is not part of the key, so a text that only moves reuses its texture, while a new
    // colour or rectangle size needs another one.
    struct KeptText {
        std::wstring text;
        LONG width, height;
        DWORD format;
        D3DCOLOR colour;
        int textHeight;
        ComPtr<IDirect3DTexture9> texture;
    };

    // The texture of a text laid out in a width × height rectangle, from the kept ones or drawn.
    IDirect3DTexture9* TextTexture(const std::wstring& text, LONG width, LONG height, DWORD format, D3DCOLOR colour,
                                   int& textHeight) {
        for (auto it = texts_.begin(); it != texts_.end(); ++it) {
            if (it->text == text && it->width == width && it->height == height && it->format == format &&
                it->colour == colour) {
                // Splicing moves the entry to the front without copying it. The list thus stays
                // ordered by last use, which makes its back the right entry to drop.
                texts_.splice(texts_.begin(), texts_, it);
                textHeight = texts_.front().textHeight;
                return texts_.front().texture.Get();
            }
        }
        const uint32_t* pixels = canvas_.Resize(width, height);
        if (!pixels) return nullptr;
        // Callers can reach this DC through GetDC and change it, so the colour and background mode
        // are set before each drawing. White on black is what the coverage calculation below
        // relies on.
        SetTextColor(canvas_.Dc(), RGB(255, 255, 255));
        SetBkMode(canvas_.Dc(), TRANSPARENT);
        RECT local{0, 0, width, height};
        textHeight = ::DrawTextW(canvas_.Dc(), text.c_str(), int(text.size()), &local, format & ~DT_CALCRECT);
        // GDI may batch its drawing, so it must finish before the bitmap's memory is read
        // directly.
        GdiFlush();
        ComPtr<IDirect3DTexture9> texture;
        if (FAILED(device_->CreateTexture(UINT(width), UINT(height), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                          texture.GetAddressOf(), nullptr)))
            return nullptr;
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
        // GDI's grey anti-aliasing of white on black is the coverage; the colour's own alpha
        // scales it.
        const uint32_t rgb = colour & 0xFFFFFF, alpha = colour >> 24;
        // The texture's pitch can exceed width * 4, so its rows are found through Pitch, while the
        // canvas rows follow each other without gaps.
        for (LONG y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch);
            const uint32_t* from = pixels + size_t(y) * width;
            for (LONG x = 0; x < width; ++x) {
                const uint32_t p = from[x];
                // Taking the strongest channel also gives one coverage value when the smoothing
                // differs between red, green and blue.
                const uint32_t coverage = std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
                // Adding 127 rounds the division. Coverage 128 with colour 0x80FF0000 gives (128 *
                // 128 + 127) / 255 = 64, so the texel is 0x40FF0000. The colour is not multiplied
                // by alpha, which suits the SRCALPHA blend in DrawQuad.
                row[x] = ((coverage * alpha + 127) / 255) << 24 | rgb;
            }
        }
        texture->UnlockRect(0);
        texts_.push_front({text, width, height, format, colour, textHeight, texture});
        if (texts_.size() > kKeptTexts) texts_.pop_back();
        // The list keeps the reference. The plain pointer is good only until the entry is dropped,
        // so it is meant for immediate use.
        return texts_.front().texture.Get();
    }

    // One alpha-blended quad, texel for pixel, with every state it changes put back afterwards.
    void DrawQuad(IDirect3DTexture9* texture, float x, float y, float width, float height) {
        // A block of this type captures the device state when it is created, so it must be made
        // before the first change below. Without it the quad is not drawn, since the state could
        // not be restored.
        ComPtr<IDirect3DStateBlock9> saved;
        if (FAILED(device_->CreateStateBlock(D3DSBT_ALL, saved.GetAddressOf()))) return;
        ComPtr<IDirect3DBaseTexture9> savedTexture;
        device_->GetTexture(0, savedTexture.GetAddressOf());
        IDirect3DDevice9* d = device_.Get();
        // Null shaders select the fixed-function pipeline. The vertices are already in screen
        // coordinates, so the transform matrices play no part.
        d->SetVertexShader(nullptr);
        d->SetPixelShader(nullptr);
        d->SetFVF(kTextVertexFormat);
        d->SetTexture(0, texture);
        // Stage 0 passes on the texture's colour and alpha alone, and disabling stage 1 ends the
        // cascade there, whatever stages the application had set up.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        // Standard blending over the target: the text colour weighted by its alpha plus the target
        // weighted by the rest.
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        // Turning depth buffering off stops both the test and the writes, so the text is neither
        // hidden by the scene nor recorded in its depth.
        d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_FOGENABLE, FALSE);
        d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        // Pixel centres at half coordinates: the quad starts half a pixel up and left.
        const float left = x - 0.5f, top = y - 0.5f, right = left + width, bottom = top + height;
        // Corners in strip order: the first three make one triangle, the last three the other.
        // With x = 10 and width = 20 the quad spans 9.5 to 29.5, which covers the centres of
        // pixels 10 to 29.
        const TextVertex quad[4] = {{left, top, 0, 1, 0, 0},
                                    {right, top, 0, 1, 1, 0},
                                    {left, bottom, 0, 1, 0, 1},
                                    {right, bottom, 0, 1, 1, 1}};
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TextVertex));
        saved->Apply();
        d->SetTexture(0, savedTexture.Get());
    }

    // The sheet is an index into sheets_. The box includes the transparent border, and the offset
    // leads from the cell's top left to the box's top left.
    struct GlyphCell {
        size_t sheet;
        RECT box;
        POINT offset;
    };

    // The glyph's place in a sheet, drawn there on first use; null when GDI has no such glyph.
    const GlyphCell* Glyph(UINT glyph) {
        // Only finished glyphs are kept, so one that failed is tried again at the next request.
        if (auto found = glyphs_.find(glyph); found != glyphs_.end()) return &found->second;
        if (glyph > kLastGlyphIndex) return nullptr;
        HDC dc = canvas_.Dc();
        // Each matrix entry is a fixed-point number written as fraction, then whole part, so {0,
        // 1} means 1.
        const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS metrics{};
        // Asks only for the bitmap's size. A result of 0 is a valid blank glyph and differs from
        // GDI_ERROR.
        const DWORD size = GetGlyphOutlineW(dc, glyph, GGO_GLYPH_INDEX | GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
        if (size == GDI_ERROR) return nullptr;
        std::vector<BYTE> coverage(size);
        if (size && GetGlyphOutlineW(dc, glyph, GGO_GLYPH_INDEX | GGO_GRAY8_BITMAP, &metrics, size, coverage.data(),
                                     &identity) == GDI_ERROR)
            return nullptr;
        TEXTMETRICW text{};
        ::GetTextMetricsW(dc, &text);
        // A blank glyph (a space) has no bitmap but still reports a 1 x 1 box.
        const LONG inkWidth = size ? LONG(metrics.gmBlackBoxX) : 0, inkHeight = size ? LONG(metrics.gmBlackBoxY) : 0;
        // One border texel on each side: 7 × 9 ink takes a 9 × 11 place. GDI's rows for that ink
        // are 8 bytes long.
        const LONG width = inkWidth + 2, height = inkHeight + 2;
        if (width > kLargestSide || height > kLargestSide) return nullptr;
        GlyphCell cell{};
        if (!Place(width, height, cell)) return nullptr;
        IDirect3DTexture9* sheet = sheets_[cell.sheet].Get();
        D3DLOCKED_RECT locked;
        // Only the glyph's own box is locked, so pBits points at its top left corner and the loops
        // count from there.
        if (FAILED(sheet->LockRect(0, &locked, &cell.box, 0))) return nullptr;
        // GDI's 65 grey levels, in rows padded to whole DWORDs, become the alpha of white texels.
        const size_t pitch = (size_t(inkWidth) + 3) & ~size_t(3);
        for (LONG y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch);
            for (LONG x = 0; x < width; ++x) {
                uint32_t level = 0;
                // Border texels stay at level 0. Inside, the ink is shifted by one in both
                // directions, so texel (1, 1) takes the first coverage byte.
                if (x >= 1 && y >= 1 && x <= inkWidth && y <= inkHeight) {
                    const size_t at = size_t(y - 1) * pitch + size_t(x - 1);
                    level = at < coverage.size() ? std::min<uint32_t>(coverage[at], 64) : 0;
                }
                // Scales 0..64 to 0..255 with rounding: level 32 gives (8160 + 32) / 64 = 128,
                // level 64 gives 255. The border is white with zero alpha, so filtering at the
                // edges does not darken the glyph.
                row[x] = ((level * 255 + 32) / 64) << 24 | 0xFFFFFF;
            }
        }
        sheet->UnlockRect(0);
        // The glyph origin's y counts upwards from the baseline, the offset downwards from the
        // cell's top. With an ascent of 16 and an origin of (1, 12), the offset is (0, 3).
        cell.offset = {metrics.gmptGlyphOrigin.x - 1, text.tmAscent - metrics.gmptGlyphOrigin.y - 1};
        // Map entries do not move when others are added, so the returned pointer survives later
        // glyphs.
        return &glyphs_.emplace(glyph, cell).first->second;
    }

    // A width x height place in the last sheet (rows of glyphs, left to right), or in a new one.
    bool Place(LONG width, LONG height, GlyphCell& cell) {
        LONG side = sheets_.empty() ? 0 : sheetSide_;
        // The row is full, so the next one begins below its tallest glyph. On a side of 256, a
        // glyph 10 wide at x = 250 would end at 260 and starts a new row instead.
        if (shelfX_ + width > side) {
            shelfX_ = 0;
            shelfY_ += shelfHeight_;
            shelfHeight_ = 0;
        }
        // Only the last sheet is filled; space left in earlier ones is not used again. A glyph 300
        // wide gets a sheet with a side of 300, and later glyphs go on filling that sheet.
        if (sheets_.empty() || shelfY_ + height > side || width > side) {
            side = std::max({kGlyphSheetSide, width, height});
            ComPtr<IDirect3DTexture9> sheet;
            if (FAILED(device_->CreateTexture(UINT(side), UINT(side), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                              sheet.GetAddressOf(), nullptr)))
                return false;
            D3DLOCKED_RECT locked;
            if (FAILED(sheet->LockRect(0, &locked, nullptr, 0))) return false;
            // A new texture's contents are undefined, so all of it is made transparent. This goes
            // row by row because the pitch may exceed the row's width.
            for (LONG y = 0; y < side; ++y)
                std::memset(static_cast<uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch, 0, size_t(side) * 4);
            sheet->UnlockRect(0);
            sheets_.push_back(sheet);
            sheetSide_ = side;
            shelfX_ = shelfY_ = shelfHeight_ = 0;
        }
        cell.sheet = sheets_.size() - 1;
        cell.box = {shelfX_, shelfY_, shelfX_ + width, shelfY_ + height};
        shelfX_ += width;
        // The row is as high as its tallest glyph, which decides where the next row starts.
        shelfHeight_ = std::max(shelfHeight_, height);
        return true;
    }

    // Starts at 1 for the creator; CreateGlyphFont hands that reference on without another AddRef.
    std::atomic<ULONG> references_{1};
    ComPtr<IDirect3DDevice9> device_;
    D3DXFONT_DESCW desc_;
    HFONT font_;
    TextCanvas canvas_;
    // Most recently used first.
    std::list<KeptText> texts_;
    std::map<UINT, GlyphCell> glyphs_;
    std::vector<ComPtr<IDirect3DTexture9>> sheets_;
    // These describe the last sheet only: its side, the next free position in the current row, and
    // that row's height so far.
    LONG sheetSide_ = 0, shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace

HRESULT CreateGlyphFont(IDirect3DDevice9* device, INT height, UINT width, UINT weight, BOOL italic, DWORD charSet,
                        DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, const wchar_t* faceName,
                        ID3DXFont** font) {
    if (!device || !font) return D3DERR_INVALIDCALL;
    *font = nullptr;
    D3DXFONT_DESCW desc{};
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    // The textures are all created with a single level.
    desc.MipLevels = 1;
    desc.Italic = italic;
    desc.CharSet = BYTE(charSet);
    desc.OutputPrecision = BYTE(outputPrecision);
    desc.Quality = BYTE(quality);
    desc.PitchAndFamily = BYTE(pitchAndFamily);
    // Copies at most 31 characters and always ends the name with a terminator, so longer names are
    // cut.
    if (faceName) lstrcpynW(desc.FaceName, faceName, LF_FACESIZE);
    // Default quality draws smoothed edges, as text over pictures wants.
    const DWORD drawnQuality = quality == DEFAULT_QUALITY ? ANTIALIASED_QUALITY : quality;
    // Only the GDI font gets the replaced quality; the description keeps the requested value,
    // which GetDescW then reports.
    HFONT gdiFont = CreateFontW(height, int(width), 0, 0, int(weight), italic, FALSE, FALSE, charSet, outputPrecision,
                                CLIP_DEFAULT_PRECIS, drawnQuality, pitchAndFamily, desc.FaceName);
    if (!gdiFont) return E_FAIL;
    auto* made = new GlyphFont(device, desc, gdiFont);
    // Without a memory DC the object could neither measure nor draw. Releasing its only reference
    // deletes it, and the caller's pointer stays null.
    if (!made->Ready()) {
        made->Release();
        return E_OUTOFMEMORY;
    }
    *font = made;
    return D3D_OK;
}
