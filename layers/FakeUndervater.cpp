#include "layers/FakeUndervater.h"

#include "document/ReaderRegistry.h"
#include "platform/CurrentDevice.h"
#include "scene/SceneView.h"

GW_REGISTER_LAYER(FakeUndervater);

FakeUndervater::FakeUndervater() = default;
FakeUndervater::~FakeUndervater() = default;

void FakeUndervater::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    if (version == 1) {
        // The first layout kept only a speed, twice as fast as the effect's own scale.
        uint32_t speed = 0;
        stream.ReadUInt(speed);
        effect_.Speed().Set(speed);
        effect_.Speed().Set(speed >> 1);
        gw::ReadSection(static_cast<DS_2D_Light&>(*this), stream);
        return;
    }
    gw::FieldReader fields(stream, version);
    Fields(fields);
}

void FakeUndervater::CreateDeviceResources() {
    DS_2D_Light::CreateDeviceResources();
    effect_.Prepare(nullptr);
}

void FakeUndervater::AdvanceFrame(float t) {
    DS_2D_Light::AdvanceFrame(t);
    effect_.FrameMove(t);
}

void FakeUndervater::CopyScene(IDirect3DTexture9* scene) {
    IDirect3DDevice9* device = RenderDevice();
    const DS_SimpleMesh<DX_V::XYZUV>* quad = GetPictureMesh();
    if (!device || !quad || !quad->HasVertices()) return;
    DS_SceneView::Process().SetObjectTransform(device, quad->World());
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, scene);
    device->SetVertexShader(nullptr);
    device->SetFVF(DX_V::XYZUV::kFVF);
    UINT first = 0;
    if (FAILED(quad->BindVertices(device, first))) return;
    device->DrawPrimitive(quad->PrimitiveType(), first, quad->PrimitiveCount());
}

void FakeUndervater::EndDraw(bool keepTarget) {
    // Without off-screen textures the slide went straight to the back buffer: drawing the
    // effect over it would hide the objects, so it stays as it is.
    const bool drewOffscreen = Offscreen();
    const RenderTargetPair* pair = EndOffscreen(false);
    if (drewOffscreen && pair && pair->Current()) {
        SetSceneTexture(pair->Current());
        if (effect_.LoadedEffect()) {
            effect_.Draw(*this);
        } else {
            CopyScene(pair->Current());
        }
        SetSceneTexture(PictureRecord().texture.Get());
    }
    DS_2D_Light::EndDraw(keepTarget);
}
