#pragma once
#include <d3d9.h>

// The states every layer draws its picture with (no depth test, no lighting, source-alpha
// blending when blending is on, linear filtering, mirrored addressing, stage 0 showing the
// texture colour alone, stage 1 off). The loading square is drawn with the same states, so that
// the picture of the first scene frame reuses the shader program its draw made.
void ApplyLayerDrawStates(IDirect3DDevice9* device);
