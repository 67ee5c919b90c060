#pragma once
#include <windows.h>
#include <d3d9.h>

// Makes a texture from one of the program's own pictures (resource type "DDS" of the running
// executable): ids 2 (the default texture) and 5 (the loading picture), both 512 × 512.
// With fullChain the texture gets every mip level (mip filter default), else one level; no
// filter, managed pool, size and format taken from the picture. Returns the creation's error
// when it fails, E_FAIL when the resource does not exist, and S_OK with *texture set otherwise.
// *texture is only written on success; the caller owns the reference.
HRESULT CreateOwnResourceTexture(IDirect3DDevice9* device, int id, bool fullChain,
                                 IDirect3DTexture9** texture);

// Decodes one of the program's own pictures ahead of the device its texture is made on (while
// the Direct3D object is still being made, say): from then on CreateOwnResourceTexture of that
// id without the full chain makes its texture from the texels kept, instead of decoding the
// resource each time, until ForgetOwnResourcePictureDecodedAhead; false when the picture cannot
// be had. Main thread only, like every texture made from the program's pictures.
bool DecodeOwnResourcePictureAhead(int id);
// Lets the texels decoded ahead go (textures of that id are decoded from the resource again).
void ForgetOwnResourcePictureDecodedAhead(int id);

// The bytes of resource (type "DDS" or another type, id) of a module; null with size 0 when
// absent. The memory stays valid while the module is loaded.
struct ModuleResourceBytes {
    const void* data = nullptr;
    DWORD size = 0;
};
ModuleResourceBytes FindModuleResource(HMODULE module, int id, const wchar_t* type);

// The id of a numeric resource as the resource functions take it.
inline const wchar_t* ResourceId(int id) {
    return MAKEINTRESOURCEW(static_cast<WORD>(id));
}
