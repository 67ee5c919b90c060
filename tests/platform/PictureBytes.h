#pragma once
// Picture files in memory for tests: a hand-built BMP, and PNG/JPEG/BMP files encoded by the
// utility library from a filled surface (tests may link the library directly).
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace gwtest {

// A 24-bit bottom-up BMP of one colour (0xRRGGBB), built byte by byte.
inline std::vector<uint8_t> SolidBmp(int width, int height, uint32_t rgb) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
    std::vector<uint8_t> file(14 + 40 + pixelBytes, 0);
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, pixelBytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &file[54 + y * rowBytes + x * 3];
            p[0] = rgb & 0xff;
            p[1] = (rgb >> 8) & 0xff;
            p[2] = (rgb >> 16) & 0xff;
        }
    return file;
}

// A picture file of one colour (0xAARRGGBB) in the given format, encoded by the library.
inline std::vector<uint8_t> SolidPicture(IDirect3DDevice9* device, UINT width, UINT height,
                                         uint32_t argb, D3DXIMAGE_FILEFORMAT format) {
    std::vector<uint8_t> bytes;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> surface;
    if (FAILED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_SYSTEMMEM, surface.GetAddressOf(),
                                                   nullptr)))
        return bytes;
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, 0))) return bytes;
    for (UINT y = 0; y < height; ++y) {
        auto row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < width; ++x) row[x] = argb;
    }
    surface->UnlockRect();
    Microsoft::WRL::ComPtr<ID3DXBuffer> file;
    if (FAILED(D3DXSaveSurfaceToFileInMemory(file.GetAddressOf(), format, surface.Get(), nullptr,
                                             nullptr)))
        return bytes;
    auto begin = static_cast<const uint8_t*>(file->GetBufferPointer());
    bytes.assign(begin, begin + file->GetBufferSize());
    return bytes;
}

// The colour of texel (x, y) of level 0 of a texture as 0xAARRGGBB (A8R8G8B8/X8R8G8B8 only).
inline uint32_t TexelOf(IDirect3DTexture9* texture, UINT x, UINT y) {
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0;
    uint32_t value = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
    texture->UnlockRect(0);
    if (desc.Format == D3DFMT_X8R8G8B8) value |= 0xff000000u;
    return value;
}

// A cube as a text .x file that declares the templates it uses (the library needs them).
inline const char* CubeXFile() {
    return "xof 0303txt 0032\n"
           "template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }\n"
           "template MeshFace { <3D82AB5F-62DA-11cf-AB39-0020AF71E433> DWORD nFaceVertexIndices; "
           "array DWORD faceVertexIndices[nFaceVertexIndices]; }\n"
           "template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; "
           "array Vector vertices[nVertices]; DWORD nFaces; array MeshFace faces[nFaces]; [...] }\n"
           "Mesh cube {\n"
           " 8;\n"
           " -1.0;-1.0;-1.0;, 1.0;-1.0;-1.0;, 1.0;1.0;-1.0;, -1.0;1.0;-1.0;,\n"
           " -1.0;-1.0;1.0;, 1.0;-1.0;1.0;, 1.0;1.0;1.0;, -1.0;1.0;1.0;;\n"
           " 12;\n"
           " 3;0,2,1;, 3;0,3,2;, 3;4,5,6;, 3;4,6,7;, 3;0,1,5;, 3;0,5,4;,\n"
           " 3;2,3,7;, 3;2,7,6;, 3;1,2,6;, 3;1,6,5;, 3;0,4,7;, 3;0,7,3;;\n"
           "}\n";
}

}  // namespace gwtest
