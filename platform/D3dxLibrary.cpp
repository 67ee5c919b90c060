/*
 * Binds seven D3DX functions by name at run time and forwards calls to them. The constructor does
 * the whole binding once and sums up the outcome in available_; the wrappers are const and only
 * read that flag and their own pointer. Arguments pass through unchanged, so a failed call and an
 * absent library both reach the caller as a return value.
 */
#include "platform/D3dxLibrary.h"

#include "host/SaverErrors.h"

namespace {

// GetProcAddress returns a generic FARPROC; going through void* keeps the conversion to the
// real signature explicit without tripping the function-cast warning.
template <class Function>
bool Resolve(HMODULE module, const char* name, Function& entry) {
    // With a null module the lookup is skipped and entry is still set to null.
    FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
    entry = reinterpret_cast<Function>(reinterpret_cast<void*>(proc));
    return entry != nullptr;
}

}  // namespace

D3dxLibrary::D3dxLibrary(const wchar_t* dllName) {
    // module_ owns the DLL and frees it with the object, so the resolved pointers must not be used
    // after the object is gone.
    module_.reset(LoadLibraryW(dllName));
    if (!module_) return;
    HMODULE m = module_.get();
    bool all = true;
    // &= does not short-circuit: a missing name clears the flag while the later names are still
    // looked up. Pointers found that way stay set, so a wrapper has to test available_ as well as
    // its pointer.
    all &= Resolve(m, "D3DXCreateTextureFromFileInMemoryEx", createTextureFromFileInMemoryEx_);
    all &= Resolve(m, "D3DXLoadSurfaceFromSurface", loadSurfaceFromSurface_);
    all &= Resolve(m, "D3DXCreateFontW", createFontW_);
    all &= Resolve(m, "D3DXComputeBoundingSphere", computeBoundingSphere_);
    all &= Resolve(m, "D3DXGetFVFVertexSize", getFVFVertexSize_);
    all &= Resolve(m, "D3DXAssembleShader", assembleShader_);
    all &= Resolve(m, "D3DXCreateEffect", createEffect_);
    available_ = all;
}

// The local static is built once even when several threads arrive together, and its destruction at
// exit frees the DLL. Fonts and effects created through it run code inside that DLL and must be
// released earlier.
D3dxLibrary& D3dxLibrary::Process() {
    static D3dxLibrary library;
    return library;
}

HRESULT D3dxLibrary::LoadStatus() const {
    return available_ ? S_OK : SAVER_E_NODIRECT3D;
}

// An entry is only called when the whole library is available, so that a half-present DLL
// behaves exactly like a missing one.
#define GW_CALL_REQUIRED(entry, ...) \
    return (available_ && entry) ? entry(__VA_ARGS__) : D3DERR_NOTAVAILABLE

HRESULT D3dxLibrary::CreateTextureFromFileInMemoryEx(
    IDirect3DDevice9* device, const void* data, UINT size, UINT width, UINT height, UINT mipLevels,
    DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
    D3DXIMAGE_INFO* info, PALETTEENTRY* palette, IDirect3DTexture9** texture) const {
    GW_CALL_REQUIRED(createTextureFromFileInMemoryEx_, device, data, size, width, height,
                     mipLevels, usage, format, pool, filter, mipFilter, colorKey, info, palette,
                     texture);
}

HRESULT D3dxLibrary::LoadSurfaceFromSurface(IDirect3DSurface9* destination,
                                            const PALETTEENTRY* destPalette, const RECT* destRect,
                                            IDirect3DSurface9* source,
                                            const PALETTEENTRY* sourcePalette,
                                            const RECT* sourceRect, DWORD filter,
                                            D3DCOLOR colorKey) const {
    GW_CALL_REQUIRED(loadSurfaceFromSurface_, destination, destPalette, destRect, source,
                     sourcePalette, sourceRect, filter, colorKey);
}

HRESULT D3dxLibrary::CreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                                 UINT mipLevels, BOOL italic, DWORD charSet,
                                 DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                                 const wchar_t* faceName, ID3DXFont** font) const {
    GW_CALL_REQUIRED(createFontW_, device, height, width, weight, mipLevels, italic, charSet,
                     outputPrecision, quality, pitchAndFamily, faceName, font);
}

HRESULT D3dxLibrary::ComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD vertexCount,
                                           DWORD stride, D3DXVECTOR3* centre,
                                           float* radius) const {
    GW_CALL_REQUIRED(computeBoundingSphere_, firstPosition, vertexCount, stride, centre, radius);
}

// The result is a byte count and not an HRESULT, so 0 stands for absence. D3DFVF_XYZ |
// D3DFVF_DIFFUSE gives 12 + 4 = 16 with the library and 0 without it, which matters to a caller
// that divides by it.
UINT D3dxLibrary::GetFVFVertexSize(DWORD fvf) const {
    return (available_ && getFVFVertexSize_) ? getFVFVertexSize_(fvf) : 0;
}

HRESULT D3dxLibrary::AssembleShader(const char* source, UINT size, const D3DXMACRO* defines,
                                    ID3DXInclude* include, DWORD flags, ID3DXBuffer** shader,
                                    ID3DXBuffer** errors) const {
    GW_CALL_REQUIRED(assembleShader_, source, size, defines, include, flags, shader, errors);
}

// Without the library neither effect nor errors is written, so a caller that reads errors after a
// failure must have set it to null beforehand.
HRESULT D3dxLibrary::CreateEffect(IDirect3DDevice9* device, const void* source, UINT size,
                                  const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                                  ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** errors) const {
    GW_CALL_REQUIRED(createEffect_, device, source, size, defines, include, flags, pool, effect,
                     errors);
}

#undef GW_CALL_REQUIRED
