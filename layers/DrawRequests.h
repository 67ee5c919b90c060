#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

#include "particles/IndexedMesh.h"
#include "particles/SimpleMesh.h"
#include "particles/Vertex.h"

// What a particle system's sprite array hands the layer to be drawn: its buffers (whose frame
// gives the world matrix), the current frame of its picture, the optional overlay picture drawn
// over every sprite, the constructor's blend value (0 alpha blending, otherwise additive) and
// how many sprites to draw.
struct SpriteArrayDraw {
    const DS_IndexedMesh<DX_V::PCT>* mesh = nullptr;
    IDirect3DTexture9* picture = nullptr;
    IDirect3DTexture9* overlay = nullptr;
    int32_t blendValue = 0;
    UINT drawnSprites = 0;
};

// An object the layer draws as one textured quad in picture space: it first prepares itself
// (texture transforms, its texture) for the argument it is drawn with, then the layer draws its
// quad mesh with fixed states.
class TexturedQuadObject {
public:
    virtual ~TexturedQuadObject() = default;
    virtual void PrepareTexturedQuad(intptr_t argument) = 0;
    virtual const DS_SimpleMesh<DX_V::XYZUV>& TexturedQuadMesh() const = 0;
};
