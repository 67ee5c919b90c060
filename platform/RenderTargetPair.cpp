/*
 * Keeps two render-target textures and an index that flips between them, so an object can draw
 * into one while reading the other. Swap and BeginDrawing do nothing until Create has succeeded.
 * BeginDrawing and EndDrawing form a bracket that holds the device's own targets meanwhile, and
 * Release closes an open bracket first.
 */
#include "platform/RenderTargetPair.h"

using Microsoft::WRL::ComPtr;

bool RenderTargetPair::Create(UINT width, UINT height) {
    width_ = width;
    height_ = height;
    if (width == 0 || height == 0 || !device_) return false;
    Release();
    for (auto& texture : textures_) {
        if (FAILED(device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                          D3DPOOL_DEFAULT, texture.GetAddressOf(), nullptr))) {
            Release();
            return false;
        }
    }
    current_ = textures_[index_];
    D3DSURFACE_DESC desc;
    if (SUCCEEDED(current_->GetLevelDesc(0, &desc))) {
        width_ = desc.Width;
        height_ = desc.Height;
    }
    return true;
}

// From index 0, the index becomes 1, texture 1 is bound and cleared, and texture 0 is returned.
// The returned pointer carries no reference of its own.
IDirect3DTexture9* RenderTargetPair::Swap() {
    if (!textures_[0] || !textures_[1]) return nullptr;
    index_ = (index_ + 1) % 2;
    current_ = textures_[index_];
    ComPtr<IDirect3DSurface9> surface;
    if (SUCCEEDED(current_->GetSurfaceLevel(0, surface.GetAddressOf()))) {
        device_->SetRenderTarget(0, surface.Get());
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    }
    return textures_[(index_ + 1) % 2].Get();
}

bool RenderTargetPair::BeginDrawing() {
    if (!current_ || drawing_) return false;
    ComPtr<IDirect3DSurface9> surface;
    if (FAILED(current_->GetSurfaceLevel(0, surface.GetAddressOf()))) return false;
    device_->GetRenderTarget(0, savedTarget_.ReleaseAndGetAddressOf());
    // A device without a depth buffer answers NOTFOUND and leaves nothing to restore.
    device_->GetDepthStencilSurface(savedDepth_.ReleaseAndGetAddressOf());
    device_->SetRenderTarget(0, surface.Get());
    device_->SetDepthStencilSurface(nullptr);
    drawing_ = true;
    return true;
}

void RenderTargetPair::EndDrawing() {
    if (!drawing_) return;
    if (savedTarget_) device_->SetRenderTarget(0, savedTarget_.Get());
    device_->SetDepthStencilSurface(savedDepth_.Get());
    savedTarget_.Reset();
    savedDepth_.Reset();
    drawing_ = false;
}

void RenderTargetPair::Release() {
    // Lets go of the saved surfaces as well as the textures, since references to default-pool
    // surfaces would make a device reset fail.
    EndDrawing();
    current_.Reset();
    textures_[0].Reset();
    textures_[1].Reset();
}
