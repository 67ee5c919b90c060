/*
 * Finds pictures stored as resources in the running program and turns them into textures.
 * DecodeOwnResourcePictureAhead can do the decoding early and keep the picture in a map by id;
 * CreateOwnResourceTexture then uses it instead of the resource bytes. Entries stay after use,
 * until ForgetOwnResourcePictureDecodedAhead erases them.
 */
#include "platform/OwnResourceTexture.h"

#include <map>

#include "platform/Picture.h"
#include "platform/PictureTexture.h"

namespace {

// The pictures decoded ahead, by resource id.
std::map<int, Picture>& PicturesDecodedAhead() {
    // Made on first use and shared by all the functions below.
    static std::map<int, Picture> pictures;
    return pictures;
}

}  // namespace

ModuleResourceBytes FindModuleResource(HMODULE module, int id, const wchar_t* type) {
    // Resource ids are 16-bit; anything else cannot name a resource (and would be taken for a
    // string pointer by the resource functions).
    if (id <= 0 || id > 0xFFFF) return {};
    HRSRC found = FindResourceW(module, ResourceId(id), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size == 0) return {};
    // The bytes belong to the loaded module, so they are not freed and last as long as it does.
    return {data, size};
}

HRESULT CreateOwnResourceTexture(IDirect3DDevice9* device, int id, bool fullChain,
                                 IDirect3DTexture9** texture) {
    if (!device || !texture) return E_POINTER;
    const ModuleResourceBytes bytes = FindModuleResource(GetModuleHandleW(nullptr), id, L"DDS");
    if (!bytes.data) return E_FAIL;
    IDirect3DTexture9* made = nullptr;
    TextureRequest request;
    request.mipLevels = fullChain ? 0 : 1;
    request.filter = PictureFilter::None;
    const auto& ahead = PicturesDecodedAhead();
    // A picture decoded ahead serves only requests for a single level; a full chain goes back to
    // the resource bytes.
    const auto decoded = fullChain ? ahead.end() : ahead.find(id);
    const HRESULT hr = decoded != ahead.end()
                           ? CreateTextureFromPicture(device, decoded->second, request, &made)
                           : CreateTextureFromPictureBytes(device, bytes.data, bytes.size, request, nullptr, nullptr, &made);
    if (FAILED(hr)) return hr;
    if (!made) return E_FAIL;
    *texture = made;
    return S_OK;
}

void ForgetOwnResourcePictureDecodedAhead(int id) { PicturesDecodedAhead().erase(id); }

bool DecodeOwnResourcePictureAhead(int id) {
    auto& ahead = PicturesDecodedAhead();
    if (ahead.count(id)) return true;
    const ModuleResourceBytes bytes = FindModuleResource(GetModuleHandleW(nullptr), id, L"DDS");
    if (!bytes.data) return false;
    // Block-compressed pictures keep their blocks in the texture: nothing to decode ahead.
    CompressedLevels blocks;
    // False here means only that nothing was stored; CreateOwnResourceTexture then works from the
    // resource bytes.
    if (PictureDecoder::CompressedDds(bytes.data, bytes.size, blocks)) return false;
    Picture picture;
    try {
        if (!PictureDecoder::Decode(bytes.data, bytes.size, picture)) return false;
        // Reached only after a complete decode, so a failed one leaves no entry behind.
        ahead.emplace(id, std::move(picture));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
