#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9core.h>

// A Direct3D font that needs no utility library: GDI lays the text out and draws it
// (anti-aliased) into a picture whose coverage becomes the alpha of a texture, which is drawn
// as one alpha-blended quad over the target rectangle. It offers the font interface the scene
// code holds (measure with DT_CALCRECT, draw with colour and the DT_ alignment, word-break and
// single-line flags); sprites are not taken (text is drawn on its own). For callers that place
// glyphs themselves, GetGlyphData gives each glyph (by GDI glyph index) in a texture sheet with
// its rectangle and offset in the cell. Texts drawn recently and the glyph sheets are kept as
// textures (managed pool, so they survive a device reset).
HRESULT CreateGlyphFont(IDirect3DDevice9* device, INT height, UINT width, UINT weight, BOOL italic, DWORD charSet,
                        DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, const wchar_t* faceName,
                        ID3DXFont** font);
