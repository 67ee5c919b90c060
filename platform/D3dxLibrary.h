#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <memory>
#include <type_traits>

// The Direct3D 9 utility library (d3dx9_43.dll), loaded at run time and only when something asks
// for it: the program has its own pictures (PictureTexture), fonts (GlyphFont), shader assembler
// (ShaderAssembler) and vertex helpers (VertexGeometry), and uses the library only as an optional
// extra where it is installed (effect files in HLSL). Everything taken from the library
// goes through the one process-wide instance; no other code links the library.
//
// Every wrapper has the library function's own signature. When the library is absent (or lacks
// one of the entries the program relies on) the wrappers return D3DERR_NOTAVAILABLE (0 for
// GetFVFVertexSize) and leave their out-parameters untouched.
class D3dxLibrary {
public:
    // Loads the named DLL; the default is the library the program is built against. A name that
    // cannot be loaded gives an unavailable library (tests use that to see the absence path).
    explicit D3dxLibrary(const wchar_t* dllName = L"d3dx9_43.dll");
    D3dxLibrary(const D3dxLibrary&) = delete;
    D3dxLibrary& operator=(const D3dxLibrary&) = delete;

    // The process-wide instance, loaded on first use and kept until the process ends.
    static D3dxLibrary& Process();

    // True when the DLL loaded and every required entry was found.
    bool Available() const { return available_; }
    // S_OK when available, else SAVER_E_NODIRECT3D (what the host reports at start-up).
    HRESULT LoadStatus() const;

    // Textures and surfaces.
    HRESULT CreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture9** texture) const;
    HRESULT LoadSurfaceFromSurface(IDirect3DSurface9* destination, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface9* source,
                                   const PALETTEENTRY* sourcePalette, const RECT* sourceRect,
                                   DWORD filter, D3DCOLOR colorKey) const;

    // Fonts.
    HRESULT CreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                        UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                        DWORD quality, DWORD pitchAndFamily, const wchar_t* faceName,
                        ID3DXFont** font) const;

    // Geometry.
    HRESULT ComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD vertexCount, DWORD stride,
                                  D3DXVECTOR3* centre, float* radius) const;
    UINT GetFVFVertexSize(DWORD fvf) const;

    // Shaders and effects.
    HRESULT AssembleShader(const char* source, UINT size, const D3DXMACRO* defines,
                           ID3DXInclude* include, DWORD flags, ID3DXBuffer** shader,
                           ID3DXBuffer** errors) const;
    HRESULT CreateEffect(IDirect3DDevice9* device, const void* source, UINT size,
                         const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                         ID3DXEffectPool* pool, ID3DXEffect** effect, ID3DXBuffer** errors) const;

private:
    struct ModuleDeleter {
        void operator()(HMODULE module) const { FreeLibrary(module); }
    };
    std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter> module_;
    bool available_ = false;

    // The library's entries, typed from the platform headers' declarations.
    decltype(&::D3DXCreateTextureFromFileInMemoryEx) createTextureFromFileInMemoryEx_ = nullptr;
    decltype(&::D3DXLoadSurfaceFromSurface) loadSurfaceFromSurface_ = nullptr;
    decltype(&::D3DXCreateFontW) createFontW_ = nullptr;
    decltype(&::D3DXComputeBoundingSphere) computeBoundingSphere_ = nullptr;
    decltype(&::D3DXGetFVFVertexSize) getFVFVertexSize_ = nullptr;
    decltype(&::D3DXAssembleShader) assembleShader_ = nullptr;
    decltype(&::D3DXCreateEffect) createEffect_ = nullptr;
};
