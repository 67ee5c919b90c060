#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

#include "document/Item.h"
#include "layers/DrawRequests.h"

class DS_Model;
class Effect;
class RenderTargetPair;

// What a render object draws through: the layer of its slide. The layer implements the
// drawing services its objects call from Draw (sprite arrays, meshes with effects, models,
// textured quads, the scene texture) on the device it draws on.
//
// The drawing services (ABRender.cpp) set only the states their geometry needs on top
// of the layer's common states and put back what the next service relies on (blending, cull
// mode, destination blend, stage 0 arguments). A renderer that is not a layer has no picture,
// no scene texture and no surface stack: the accessors answer empty and the surface calls do
// nothing.
class DS_ABRender : public DS_IOF_Item {
public:
    // The device of the monitor being drawn.
    virtual IDirect3DDevice9* RenderDevice() const = 0;

    // Drawing into an off-screen surface of the given size with the given picture position,
    // and back.
    virtual void PushSurface(const RenderTargetPair& surface, int32_t position);
    virtual void PopSurface();

    // An indexed x, y, z, u, v grid through every pass of the effect; the caller has set the
    // world transform.
    virtual void DrawIndexedWithEffect(const DS_IndexedMesh<DX_V::PT>& mesh, Effect& effect);
    // An x, y, z, u, v mesh at its frame through every pass of the effect.
    virtual void DrawWithEffect(const DS_SimpleMesh<DX_V::XYZUV>& mesh, Effect& effect);
    // primitiveCount triangles of a sprite mesh at its frame, through the effect's passes or,
    // without an effect, alpha-blended with the caller's texture. passWeight is for variants;
    // the base does not use it.
    virtual void DrawSpritesWithEffect(const DS_IndexedMesh<DX_V::PCT>& mesh, Effect* effect, UINT primitiveCount,
                                       float passWeight);
    // A whole sprite mesh at its frame through every pass of the effect.
    virtual void DrawSpriteMeshWithEffect(const DS_IndexedMesh<DX_V::PCT>& mesh, Effect& effect);
    // The model at every frame of its draw list (and again with the other cull mode when
    // two-sided).
    virtual void DrawModel(const DS_Model& model);
    // A particle system's sprites, with the overlay picture drawn over them when there is one.
    virtual void DrawSpriteArray(const SpriteArrayDraw& sprites);
    // The model at every child of its own frame, both faces.
    virtual void DrawModelBothSides(const DS_Model& model);
    // The object's quad, after the object has prepared itself for the argument.
    virtual void DrawTexturedQuad(TexturedQuadObject& object, intptr_t argument);

    // The picture drawn so far (objects that read it while drawing), the background picture's
    // mesh and its size in pixels.
    virtual IDirect3DTexture9* GetSceneTexture() const { return nullptr; }
    virtual const DS_SimpleMesh<DX_V::XYZUV>* GetPictureMesh() const { return nullptr; }
    virtual UINT GetPictureWidth() const { return 0; }
    virtual UINT GetPictureHeight() const { return 0; }
};
