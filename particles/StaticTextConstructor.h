#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9core.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <string>

#include "params/FontMediaParam.h"
#include "params/MediaParamT.h"
#include "particles/FXParticleSystemCtrl.h"

class RenderTargetPair;

// A line or block of text at a fixed place of the picture. Every frame, before its sprite is
// drawn, the text is drawn in white into an off-screen texture of the text box's size (kept by
// the resource manager under the object's key, with the font); the sprite covers the box
// centred on the position, one texel per picture pixel, and its effect tints the text with the
// sprite colour.
//
// Effect contract: technique "Common", texture "Texture1" (the text).
//
// Stream form, "DS_StaticTextConstructor" version 2: vertical and horizontal alignment
// (unsigned each), the text (string), the font (height, weight, italic, face); version 1 then
// held four timing values (unsigned, tenths of a hundredth: fade in, fade out, visible,
// invisible), which become the timeline's; then the "DS_StatBaseFXCtrl" section.
class DS_StaticTextConstructor : public DS_StatBaseFXCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_StaticTextConstructor";
    static constexpr int32_t kCurrentVersion = 2;
    // The effect a new text draws with.
    static constexpr int32_t kEffectId = 244;

    DS_StaticTextConstructor();
    // Every value; the clone shares the font, the text target and the key, so it draws into
    // the same target.
    DS_StaticTextConstructor(const DS_StaticTextConstructor& other);
    ~DS_StaticTextConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"VerticalAlignment", verticalAlignment_);
        v(L"HorizontalAlignment", horizontalAlignment_);
        v(L"Text", text_);
        v(L"Font", font_);
        v.Section(static_cast<DS_StatBaseFXCtrl&>(*this));
    }
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    // The effect and position, the text target at the box's size, the font, the format.
    void PrepareEffect() override;
    // Draws the text into the target and binds it as "Texture1".
    void PerFrame(DS_ABRender* layer) override;
    // The sprite covers the box centred on the position.
    void UpdateParticle(DS_Particle& particle) override;

    // DrawText flags for the alignments: horizontal 0 left, 1 centre, 2 right; vertical 0 top,
    // 1 centre, 2 bottom; any other value counts as left or top.
    static DWORD FormatFor(int horizontal, int vertical);
    // The font's DrawText honours the vertical flags on single lines only (as GDI does): the
    // text block is measured and the box's top moved so that centred and bottom texts of any
    // number of lines sit where asked. Returns the format to draw with (without those flags).
    static DWORD PlaceVertically(ID3DXFont& font, const std::wstring& text, RECT& box, DWORD format);

    MediaParamT<int>& VerticalAlignment() { return verticalAlignment_; }
    MediaParamT<int>& HorizontalAlignment() { return horizontalAlignment_; }
    MediaParamT<ds_string>& Text() { return text_; }
    FontMediaParam& Font() { return font_; }
    const GUID& Key() const { return key_; }
    DWORD Format() const { return format_; }
    RenderTargetPair* TextTarget() const { return target_; }
    ID3DXFont* FontObject() const { return fontObject_.Get(); }

private:
    MediaParamT<int> verticalAlignment_{0};
    MediaParamT<int> horizontalAlignment_{0};
    MediaParamT<ds_string> text_;
    FontMediaParam font_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> spare_;  // bound while the text is drawn: none
    Microsoft::WRL::ComPtr<ID3DXFont> fontObject_;
    RenderTargetPair* target_ = nullptr;  // owned by the resource manager
    DWORD format_ = 0;
    GUID key_{};
    std::wstring name_;
    uint8_t flag_ = 1;
};
