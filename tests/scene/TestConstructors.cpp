/*
 * Gives two test constructors their render objects, each built on a clone so that it never shares
 * state with the constructor it came from. The area object draws one blended quad whose opacity
 * follows its timeline, while the sprite object draws nothing.
 */
#include "tests/scene/TestConstructors.h"

#include "document/ReaderRegistry.h"
#include "scene/SceneView.h"

GW_REGISTER_CONSTRUCTOR(Test_AreaConstructor);
GW_REGISTER_CONSTRUCTOR(Test_SpriteConstructor);

namespace {

class Test_SpriteObject : public DS_ABObj {
public:
    using DS_ABObj::DS_ABObj;
    void Draw(DS_ABRender&) override {}
    void AdvanceFrame(float) override {}
};

}  // namespace

std::unique_ptr<DS_ABObj> Test_AreaConstructor::CreateRenderObject() const {
    return std::make_unique<Test_AreaObject>(Clone());
}

std::unique_ptr<DS_ABObj> Test_SpriteConstructor::CreateRenderObject() const {
    return std::make_unique<Test_SpriteObject>(Clone());
}

void Test_AreaObject::Draw(DS_ABRender& renderer) {
    IDirect3DDevice9* device = renderer.RenderDevice();
    auto& constructor = static_cast<Test_AreaConstructor&>(Constructor());
    // The vertex storage is made on the first draw, when a device is at hand; if that fails, the
    // frame is skipped.
    if (sprites.SpriteCount() == 0 && FAILED(sprites.CreateSprites(device, 1))) return;
    const ScreenQuad area = constructor.GetAreaQuad();
    const float visibility = constructor.Timeline().Visibility();
    // Only the alpha byte is scaled: at visibility 0.5, 0xFF0000FF gives 127.5, cut to 127, so the
    // vertices carry 0x7F0000FF.
    const auto alpha = static_cast<uint32_t>(visibility * static_cast<float>(constructor.colour >> 24));
    const D3DCOLOR colour = (constructor.colour & 0x00FFFFFFu) | (alpha << 24);
    if (sprites.LockVertices()) {
        std::array<DX_V::PCT, 4> corners;
        for (size_t i = 0; i < 4; ++i) {
            corners[i] = DX_V::PCT{area.corners[i].x, area.corners[i].y, 0.0f, colour, area.corners[i].u,
                                   area.corners[i].v};
        }
        sprites.WriteSprite(0, corners);
        sprites.UnlockVertices();
    }
    DS_SceneView& view = DS_SceneView::Process();
    view.ApplyTransforms(device);
    view.SetObjectTransform(device, sprites.World());
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Colour and alpha both come from the vertices alone, so a texture left bound by an earlier
    // draw cannot change the result.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    sprites.DrawSprites(device, 1);
}
