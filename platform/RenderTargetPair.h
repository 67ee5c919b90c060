#pragma once
#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

// Two render-target textures of one size that take turns: an object draws its new image into
// one while reading its previous image from the other (effects that feed back on themselves).
// The textures live in the default pool, so they are released before a device reset and
// created again afterwards (the size is kept for that).
class RenderTargetPair {
public:
    explicit RenderTargetPair(IDirect3DDevice9* device) : device_(device) {}
    RenderTargetPair(const RenderTargetPair&) = delete;
    RenderTargetPair& operator=(const RenderTargetPair&) = delete;

    // Records the size and (when neither side is 0) creates both textures (one level,
    // render-target usage, A8R8G8B8), making the one at the current index current. The recorded
    // size becomes what the device actually gave. False when creation failed.
    bool Create(UINT width, UINT height);
    // Makes the other texture current, sets it as render target 0 and clears its colour to
    // opaque black. Returns the previous image (the texture that was current), or null.
    IDirect3DTexture9* Swap();
    // Saves render target 0 and the depth-stencil surface, and draws into the current texture
    // without depth. EndDrawing puts the saved ones back.
    bool BeginDrawing();
    void EndDrawing();
    // Drops both textures (before a reset); the size stays for Create.
    void Release();

    IDirect3DTexture9* Current() const { return current_.Get(); }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    int Index() const { return index_; }

private:
    IDirect3DDevice9* device_;  // not owned: the pair lives no longer than its manager's device
    Microsoft::WRL::ComPtr<IDirect3DTexture9> current_;
    Microsoft::WRL::ComPtr<IDirect3DTexture9> textures_[2];
    Microsoft::WRL::ComPtr<IDirect3DSurface9> savedTarget_;
    Microsoft::WRL::ComPtr<IDirect3DSurface9> savedDepth_;
    bool drawing_ = false;
    UINT width_ = 0;
    UINT height_ = 0;
    int index_ = 0;
};
