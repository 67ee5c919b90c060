/*
 * Draws text in two stages: PrepareEffect obtains the texture, the font and the alignment flags,
 * then PerFrame repaints the text into that texture for the sprite that UpdateParticle places.
 * PerFrame returns early while there is no target or effect, so PrepareEffect has to come first.
 * Texture and font are both looked up by key_, so objects with the same key ask for the same pair.
 * Changed alignments, fonts and texture sizes take effect through PrepareEffect, while a changed
 * text is picked up by the next PerFrame.
 */
#include "particles/StaticTextConstructor.h"

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "platform/Effect.h"
#include "platform/RenderTargetPair.h"
#include "scene/ABRender.h"
#include "scene/SceneView.h"

GW_REGISTER_CONSTRUCTOR(DS_StaticTextConstructor);

DS_StaticTextConstructor::DS_StaticTextConstructor() {
    Colour().Store(0x0000FF);
    Timeline().SetReserved(1, 2, 0);
    Timeline().SpeedModeParam().Store(1);
    SetDefaultEffect(kEffectId);
    if (FAILED(CoCreateGuid(&key_))) key_ = GUID{};
}

DS_StaticTextConstructor::DS_StaticTextConstructor(const DS_StaticTextConstructor& other)
    : DS_StatBaseFXCtrl(other),
      verticalAlignment_(other.verticalAlignment_.Value()),
      horizontalAlignment_(other.horizontalAlignment_.Value()),
      text_(other.text_.Value()),
      font_(other.font_),
      spare_(other.spare_),
      fontObject_(other.fontObject_),
      target_(other.target_),
      format_(other.format_),
      key_(other.key_),
      name_(other.name_),
      flag_(other.flag_) {}

DS_StaticTextConstructor::~DS_StaticTextConstructor() = default;

void DS_StaticTextConstructor::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    gw::FieldReader fields(stream, version);
    fields(L"VerticalAlignment", verticalAlignment_);
    fields(L"HorizontalAlignment", horizontalAlignment_);
    fields(L"Text", text_);
    fields(L"Font", font_);
    // In version 1 these values sit between the font and the base section, so they must be
    // consumed here although they are applied later; otherwise the base section would be read from
    // the wrong position.
    uint32_t timing[4] = {0, 0, 0, 0};
    if (version < 2) {
        for (uint32_t& value : timing) stream.ReadUInt(value);
    }
    fields.Section(static_cast<DS_StatBaseFXCtrl&>(*this));
    if (version >= 2) return;
    // Old records kept their own show-and-hide times; the timeline holds them now.
    DS_TimeLineControl& timeline = Timeline();
    // A zero visible time selects the always-visible mode. Otherwise minimum and maximum get the
    // same value, so each range is a single duration. The integer division drops the remainder:
    // 255 becomes 25, and 9 becomes 0.
    if (timing[2] != 0) {
        timeline.InvisibleMinParam().Set(timing[3] / 10);
        timeline.InvisibleMaxParam().Set(timing[3] / 10);
        timeline.VisibleMinParam().Set(timing[2] / 10);
        timeline.VisibleMaxParam().Set(timing[2] / 10);
        timeline.FadeInParam().Set(timing[0] / 10);
        timeline.FadeOutParam().Set(timing[1] / 10);
    } else {
        timeline.ModeParam().Set(DS_TimeLineControl::kAlwaysVisible);
    }
}

// DT_LEFT is zero, so the horizontal choice replaces it and the vertical flag is added: (2, 1)
// gives DT_RIGHT | DT_VCENTER.
DWORD DS_StaticTextConstructor::FormatFor(int horizontal, int vertical) {
    DWORD format = DT_LEFT;
    if (horizontal == 1) format = DT_CENTER;
    if (horizontal == 2) format = DT_RIGHT;
    if (vertical == 1) format |= DT_VCENTER;
    if (vertical == 2) format |= DT_BOTTOM;
    return format;
}

void DS_StaticTextConstructor::PrepareEffect() {
    DS_StatBaseFXCtrl::PrepareEffect();
    DS_DocResManager* manager = CurrentResManager();
    if (manager) {
        target_ = manager->RenderTargetPairFor(key_);
        // A box with a zero side has no area for a texture, so Create is skipped for it.
        if (target_ && BoxWidth().Value() != 0 && BoxHeight().Value() != 0)
            target_->Create(BoxWidth().Value(), BoxHeight().Value());
        fontObject_ = manager->FontFor(key_, font_);
    }
    format_ = FormatFor(horizontalAlignment_.Value(), verticalAlignment_.Value());
}

DWORD DS_StaticTextConstructor::PlaceVertically(ID3DXFont& font, const std::wstring& text, RECT& box, DWORD format) {
    constexpr DWORD kVertical = DT_VCENTER | DT_BOTTOM;
    if ((format & kVertical) == 0 || text.empty()) return format;
    const DWORD horizontal = format & ~kVertical;
    RECT measured = box;
    font.DrawTextW(nullptr, text.c_str(), -1, &measured, horizontal | DT_CALCRECT, 0xFFFFFFFF);
    // With a box 100 high and a text block 40 high the room is 60: a bottom text moves down by 60,
    // a centred one by 30. A block taller than the box keeps the box's top, so its first lines
    // stay visible.
    const LONG room = (box.bottom - box.top) - (measured.bottom - measured.top);
    if (room > 0) box.top += (format & DT_BOTTOM) ? room : room / 2;
    return horizontal;
}

void DS_StaticTextConstructor::PerFrame(DS_ABRender* layer) {
    Effect* effect = LoadedEffect();
    if (!target_ || !target_->Current() || !effect || !layer) return;
    IDirect3DDevice9* device = layer->RenderDevice();
    if (!device) return;
    effect->SetTechnique("Common");
    // Unbinds the text texture from the effect before it becomes the render target; Direct3D 9
    // does not allow sampling a texture while drawing into it.
    effect->SetTexture("Texture1", spare_.Get());
    if (target_->BeginDrawing()) {
        layer->PushSurface(*target_, kOffscreen);
        // Transparent but white: the glyphs are white too, so their smoothed edges differ in alpha
        // alone and get no dark fringe.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0);
        if (fontObject_) {
            RECT box{0, 0, static_cast<LONG>(BoxWidth().Value()), static_cast<LONG>(BoxHeight().Value())};
            const DWORD format = PlaceVertically(*fontObject_.Get(), text_.Value(), box, format_);
            fontObject_->DrawTextW(nullptr, text_.Value().c_str(), -1, &box, format, 0xFFFFFFFF);
        }
        target_->EndDrawing();
        layer->PopSurface();
    }
    effect->SetTechnique("Common");
    // Current() is asked again here, after EndDrawing, instead of keeping the pointer from before
    // the drawing.
    effect->SetTexture("Texture1", target_->Current());
}

void DS_StaticTextConstructor::UpdateParticle(DS_Particle& p) {
    p.centre = Position().Value();
    p.halfWidth = static_cast<float>(BoxWidth().Value()) * 0.5f;
    p.halfHeight = static_cast<float>(BoxHeight().Value()) * 0.5f;
    p.SetColour(*this);
}
