// The fixed-state drawing services every layer offers its render objects. Each one relies on
// the common states the layer's RestoreDeviceResources sets (source blend SRCALPHA, no depth
// test, stage 0 showing the texture) and puts back what it changes that the next one relies on.
#include "scene/ABRender.h"

#include <algorithm>

#include "layers/Model.h"
#include "platform/Effect.h"
#include "scene/SceneView.h"

namespace {

// Every pass of the effect's current technique around draw().
template <class Draw>
void ForEachPass(Effect& effect, Draw draw) {
    UINT passes = 0;
    // No End is owed when Begin fails, so nothing is drawn. Begin also fills in the pass count,
    // which is why the technique has to be chosen before a service is called.
    if (FAILED(effect.Begin(&passes, 0))) return;
    for (UINT pass = 0; pass < passes; ++pass) {
        // EndPass pairs only with a BeginPass that succeeded; a pass that fails is skipped and the
        // later ones still run.
        if (FAILED(effect.BeginPass(pass))) continue;
        draw();
        effect.EndPass();
    }
    effect.End();
}

// The index buffer and vertex format; the vertices are bound slice by slice as they are drawn.
template <class V>
void BindIndexed(IDirect3DDevice9* device, const DS_IndexedMesh<V>& mesh) {
    device->SetIndices(mesh.IndexBuffer());
    // With no vertex shader the fixed pipeline reads the vertices by their FVF. A shader left from
    // earlier drawing would otherwise go on processing them.
    device->SetVertexShader(nullptr);
    device->SetFVF(V::kFVF);
}

// The model drawn once at every frame of list, culling by each frame's winding (flipped when
// `reverse`).
void DrawModelAt(IDirect3DDevice9* device, const DS_Model& model, const std::vector<DS_Frame*>& frames, bool reverse) {
    const DS_SceneView& view = DS_SceneView::Process();
    for (const DS_Frame* frame : frames) {
        // A list may hold null entries; they are passed over.
        if (!frame) continue;
        view.SetObjectTransform(device, frame->World());
        // The comparison works as an exclusive or. A counter-clockwise frame gives true != false,
        // so D3DCULL_CCW, in the normal pass, and true != true, so D3DCULL_CW, in the reverse
        // pass. The two passes together therefore cover both faces of each frame.
        const bool ccw = frame->WindingCounterClockwise() != reverse;
        device->SetRenderState(D3DRS_CULLMODE, ccw ? D3DCULL_CCW : D3DCULL_CW);
        model.DrawOnce(device);
    }
}

}  // namespace

void DS_ABRender::PushSurface(const RenderTargetPair&, int32_t) {}

void DS_ABRender::PopSurface() {}

void DS_ABRender::DrawIndexedWithEffect(const DS_IndexedMesh<DX_V::PT>& mesh, Effect& effect) {
    IDirect3DDevice9* device = RenderDevice();
    // This is the only gate before the device is used. It comes ahead of every state change, so a
    // mesh that can't be drawn leaves the device as it was.
    if (!mesh.Drawable(device)) return;
    BindIndexed(device, mesh);
    ForEachPass(effect, [&] { mesh.DrawBoundTriangles(device, mesh.IndexPrimitiveCount()); });
}

void DS_ABRender::DrawWithEffect(const DS_SimpleMesh<DX_V::XYZUV>& mesh, Effect& effect) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device || !mesh.HasVertices()) return;
    DS_SceneView::Process().SetObjectTransform(device, mesh.World());
    device->SetVertexShader(nullptr);
    device->SetFVF(DX_V::XYZUV::kFVF);
    UINT first = 0;
    // The draw below starts at first, so binding has to come before it. If binding fails, drawing
    // would read whatever stream was set earlier.
    if (FAILED(mesh.BindVertices(device, first))) return;
    ForEachPass(effect, [&] { device->DrawPrimitive(mesh.PrimitiveType(), first, mesh.PrimitiveCount()); });
}

void DS_ABRender::DrawSpritesWithEffect(const DS_IndexedMesh<DX_V::PCT>& mesh, Effect* effect, UINT primitiveCount,
                                        float /*passWeight*/) {
    IDirect3DDevice9* device = RenderDevice();
    // An empty draw leaves before the effect is begun or a state is touched.
    if (!mesh.Drawable(device) || primitiveCount == 0) return;
    // The index buffer holds no more triangles than it was made for.
    if (primitiveCount > mesh.IndexPrimitiveCount()) primitiveCount = mesh.IndexPrimitiveCount();
    DS_SceneView::Process().SetObjectTransform(device, mesh.World());
    BindIndexed(device, mesh);
    const auto draw = [&] { mesh.DrawBoundTriangles(device, primitiveCount); };
    // The effect's passes bring their own states, so the blend and stage settings below belong
    // only to the path without an effect.
    if (effect) {
        ForEachPass(*effect, draw);
        return;
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Texture and vertex colour are multiplied. An opaque texel with a vertex alpha of 128 yields
    // alpha 128, so the sprite covers about half of what lies behind it.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    draw();
}

void DS_ABRender::DrawSpriteMeshWithEffect(const DS_IndexedMesh<DX_V::PCT>& mesh, Effect& effect) {
    IDirect3DDevice9* device = RenderDevice();
    if (!mesh.Drawable(device)) return;
    DS_SceneView::Process().SetObjectTransform(device, mesh.World());
    BindIndexed(device, mesh);
    ForEachPass(effect, [&] { mesh.DrawBoundTriangles(device, mesh.IndexPrimitiveCount()); });
}

void DS_ABRender::DrawModel(const DS_Model& model) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    DS_SceneView::Process().ApplyTransforms(device);
    // Blending is switched on only for a two-sided model; a one-sided one is drawn with the
    // blending state it finds.
    if (model.TwoSided()) device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (model.Bind(device)) {
        // The whole list is drawn with one winding before the second pass starts, so the second
        // set of faces of every frame lands after the first set of all frames.
        DrawModelAt(device, model, model.DrawList(), false);
        if (model.TwoSided()) DrawModelAt(device, model, model.DrawList(), true);
    }
    // Reached even when Bind fails, so the states are put back on that path too. Flat meshes drawn
    // next would lose faces to a cull mode left over from a model.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_ABRender::DrawSpriteArray(const SpriteArrayDraw& sprites) {
    IDirect3DDevice9* device = RenderDevice();
    if (!sprites.mesh || !sprites.mesh->Drawable(device)) return;
    const DS_IndexedMesh<DX_V::PCT>& mesh = *sprites.mesh;
    const DS_SceneView& view = DS_SceneView::Process();
    view.ApplyTransforms(device);
    view.SetObjectTransform(device, mesh.World());

    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Without an overlay, a nonzero blendValue makes the sprites themselves additive. With an
    // overlay the first draw always blends normally, and a blendValue of 1 makes only the overlay
    // additive, further down.
    const bool additive = !sprites.overlay && sprites.blendValue != 0;
    device->SetRenderState(D3DRS_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);

    // Clamped before doubling: a count of two thousand million sprites or more would wrap.
    const UINT primitives = std::min(sprites.drawnSprites, mesh.IndexPrimitiveCount() / 2) * 2;
    device->SetTexture(0, sprites.picture);
    BindIndexed(device, mesh);
    // Each sprite is two triangles. With 500 sprites asked for and an index buffer of 600
    // triangles, min(500, 300) * 2 draws 600.
    mesh.DrawBoundTriangles(device, primitives);

    if (sprites.overlay) {
        // The overlay reuses the vertices and indices already bound. SELECTARG1 shows its own
        // colours without the vertex tint, while the alpha operation is still MODULATE, so the
        // sprites' fading applies to the overlay as well.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTexture(0, sprites.overlay);
        if (sprites.blendValue == 1) device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        mesh.DrawBoundTriangles(device, primitives);
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Additive drawing may have left D3DBLEND_ONE here, and the model services enable blending
    // without setting a destination blend of their own.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void DS_ABRender::DrawModelBothSides(const DS_Model& model) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    const DS_SceneView& view = DS_SceneView::Process();
    view.ApplyTransforms(device);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // SELECTARG1 takes the first stage argument alone, so vertex colour and alpha have no effect
    // on the model.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    if (model.Bind(device)) {
        // This walks the children, not the draw list DrawModel uses, and finishes both faces of
        // one frame before moving to the next. The frame's winding needn't be asked, since both
        // cull modes are used anyway.
        for (const DS_Frame* frame : model.Children()) {
            if (!frame) continue;
            view.SetObjectTransform(device, frame->World());
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            model.DrawOnce(device);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
            model.DrawOnce(device);
        }
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_ABRender::DrawTexturedQuad(TexturedQuadObject& object, intptr_t argument) {
    IDirect3DDevice9* device = RenderDevice();
    if (!device) return;
    // The object prepares itself before its mesh is fetched and before the states below are set,
    // so the quad is drawn from the prepared mesh and with these states. Without a device it isn't
    // prepared at all.
    object.PrepareTexturedQuad(argument);
    const DS_SimpleMesh<DX_V::XYZUV>& mesh = object.TexturedQuadMesh();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Alpha is the texture's times the texture factor's. The factor 0xFFFFFFFF has alpha 255,
    // which counts as 1, so the texture's alpha passes through unchanged; 0x80 there would roughly
    // halve it.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    if (mesh.HasVertices()) mesh.Draw(device);  // texture, format, stream, one DrawPrimitive
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // The sprite services set ALPHAOP to MODULATE but not its arguments. With TFACTOR left here
    // they would ignore the vertex alpha that fades their sprites.
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // A texture transform still enabled on stage 0 would go on altering the coordinates of later
    // draws.
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}
