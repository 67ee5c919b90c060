/*
 * Puts an object with the full IDirect3DDevice9 interface between callers and a device. Methods
 * that consult or change the record are defined out of line, or go through SetConstants in the
 * case of the float constants; the others forward their arguments right in the class body.
 * Filtering gives the right picture only while each change to a recorded state comes through this
 * object or is followed by forgetting that state. The record, the recording flag and the list of
 * recorded keys are shared by these methods without a lock, so callers on several threads must
 * take turns.
 */
#pragma once
#include <d3d9.h>
#include <wrl/client.h>

#include <vector>

#include "platform/DeviceStateCache.h"

// A device interface in front of one real device that leaves out sets of states the device
// already holds: render, texture-stage and sampler states, textures, shaders, the vertex format
// and declaration, streams, the index buffer, the material, the shaders' float constants and
// the view, projection, texture and first world transforms. Wine's Direct3D 9 does real work for every set, even an equal one
// (it records the change and marks the state dirty for the next draw), and the scene's classes
// each set their whole state before every draw, so most of their sets repeat what is there.
//
// Every other call, and every Get, goes to the device unchanged. The record of what the device
// holds (DeviceStateCache) stays true across what changes the device behind it:
// - while a state block is recorded nothing is applied, so sets pass through unfiltered and
//   unrecorded; the block it gives (FilteredStateBlock) forgets what it recorded when applied,
//   and a block made of whole state forgets everything;
// - Reset returns every state to its default, so the record forgets everything;
// - the draws from user memory leave stream 0 and the index buffer unset, so those are
//   forgotten.
// Callers that change the device directly (a reset by the host) say so with ForgetAll.
//
// The filter counts no references of its own: AddRef and Release are the device's, so holding
// the filter holds the device exactly as holding the device would. It is owned by the registry
// of filters (CurrentDevice.h), one per device, and outlives every pointer handed out.
class StateFilterDevice final : public IDirect3DDevice9 {
public:
    // Stores the pointer without adding a reference. It must not be null and must stay valid for
    // as long as calls go through the filter, as the methods use it without checking.
    explicit StateFilterDevice(IDirect3DDevice9* device) : device_(device) {}
    // Not copyable, because two filters on one device would each keep a record: a set through one
    // would leave the other believing in the old value and dropping sets that matter.
    StateFilterDevice(const StateFilterDevice&) = delete;
    StateFilterDevice& operator=(const StateFilterDevice&) = delete;

    // States set through this pointer bypass the record. If the record says 1 and the device is
    // set to 0 directly, a later filtered set of 1 is taken for a repeat and dropped, and the
    // device stays at 0. Forget the entry after such a change.
    IDirect3DDevice9* Unfiltered() const { return device_; }
    // Gives the live record, not a copy, so that a caller can forget single entries where
    // ForgetAll would drop more than needed. A value may be remembered here only if the device
    // really holds it.
    DeviceStateCache& Record() { return cache_; }
    // Forgetting too much never leads to a wrong state; it only lets sets reach the device once
    // more. A recording in progress is not affected, since recording_ and recorded_ stay as they
    // are.
    void ForgetAll() { cache_.ForgetAll(); }

    // The value the device holds now: from the record, else asked of the device (and then
    // remembered). False when neither knows (a pure device answers no Get) or while a state
    // block is recorded. Saving states this way and setting them back through the filter costs
    // only the sets that change something, where a state block captures and applies them all.
    bool RenderStateNow(D3DRENDERSTATETYPE state, DWORD& value);
    // Works like RenderStateNow, with the slot taken from stage and type together. A combination
    // without a slot gives false, so a caller needs a plan for states it could not save.
    bool StageStateNow(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD& value);
    bool SamplerStateNow(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD& value);
    // The caller receives a reference of its own, so a saved texture stays alive until it is put
    // back, even if the stage is given another one in the meantime and everyone else lets go of
    // it. True with a null texture means that the stage is known to be empty.
    bool TextureNow(DWORD stage, Microsoft::WRL::ComPtr<IDirect3DBaseTexture9>& texture);
    bool VertexShaderNow(Microsoft::WRL::ComPtr<IDirect3DVertexShader9>& shader);
    bool PixelShaderNow(Microsoft::WRL::ComPtr<IDirect3DPixelShader9>& shader);

    // IUnknown
    HRESULT WINAPI QueryInterface(REFIID riid, void** object) override;
    ULONG WINAPI AddRef() override { return device_->AddRef(); }
    // Returns the device's count. When it reaches zero the device is gone but this object is not
    // deleted with it, and no further call may be made through it, because device_ no longer
    // points at anything.
    ULONG WINAPI Release() override { return device_->Release(); }

    // IDirect3DDevice9: the filtered sets
    HRESULT WINAPI Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT WINAPI SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    // Reaches the device on every call. Multiplying twice by the same matrix is no repeat, since
    // the second call changes the transform again.
    HRESULT WINAPI MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT WINAPI SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT WINAPI SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    // The block comes back wrapped. Applying the device's bare block would change states without
    // the record noticing, and later sets would then be compared with values the device no longer
    // holds.
    HRESULT WINAPI CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override;
    HRESULT WINAPI BeginStateBlock() override;
    // The keys noted since BeginStateBlock leave with the block, so each block carries only what
    // was set during its own recording. After a success the setters compare again.
    HRESULT WINAPI EndStateBlock(IDirect3DStateBlock9** block) override;
    HRESULT WINAPI SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT WINAPI SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT WINAPI SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    // Overridden for its side effect on stream 0, not to leave anything out: the draw itself is
    // passed on every time.
    HRESULT WINAPI DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override;
    HRESULT WINAPI DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT count,
                                          const void* indices, D3DFORMAT format, const void* data,
                                          UINT stride) override;
    HRESULT WINAPI SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT WINAPI SetFVF(DWORD fvf) override;
    HRESULT WINAPI SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT WINAPI SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT WINAPI SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT WINAPI SetPixelShader(IDirect3DPixelShader9* shader) override;

    // IDirect3DDevice9: passed through
    HRESULT WINAPI TestCooperativeLevel() override { return device_->TestCooperativeLevel(); }
    UINT WINAPI GetAvailableTextureMem() override { return device_->GetAvailableTextureMem(); }
    HRESULT WINAPI EvictManagedResources() override { return device_->EvictManagedResources(); }
    HRESULT WINAPI GetDirect3D(IDirect3D9** d3d) override { return device_->GetDirect3D(d3d); }
    HRESULT WINAPI GetDeviceCaps(D3DCAPS9* caps) override { return device_->GetDeviceCaps(caps); }
    HRESULT WINAPI GetDisplayMode(UINT chain, D3DDISPLAYMODE* mode) override {
        return device_->GetDisplayMode(chain, mode);
    }
    HRESULT WINAPI GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override {
        return device_->GetCreationParameters(parameters);
    }
    HRESULT WINAPI SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* bitmap) override {
        return device_->SetCursorProperties(x, y, bitmap);
    }
    void WINAPI SetCursorPosition(int x, int y, DWORD flags) override { device_->SetCursorPosition(x, y, flags); }
    WINBOOL WINAPI ShowCursor(WINBOOL show) override { return device_->ShowCursor(show); }
    HRESULT WINAPI CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** chain) override {
        return device_->CreateAdditionalSwapChain(parameters, chain);
    }
    HRESULT WINAPI GetSwapChain(UINT index, IDirect3DSwapChain9** chain) override {
        return device_->GetSwapChain(index, chain);
    }
    UINT WINAPI GetNumberOfSwapChains() override { return device_->GetNumberOfSwapChains(); }
    // Presenting leaves the device's states as they are, so the record carries over from one frame
    // to the next, and a state that was set in an earlier frame can still make an equal set
    // unnecessary in this one.
    HRESULT WINAPI Present(const RECT* source, const RECT* target, HWND window, const RGNDATA* dirty) override {
        return device_->Present(source, target, window, dirty);
    }
    HRESULT WINAPI GetBackBuffer(UINT chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** buffer) override {
        return device_->GetBackBuffer(chain, index, type, buffer);
    }
    HRESULT WINAPI GetRasterStatus(UINT chain, D3DRASTER_STATUS* status) override {
        return device_->GetRasterStatus(chain, status);
    }
    HRESULT WINAPI SetDialogBoxMode(WINBOOL enable) override { return device_->SetDialogBoxMode(enable); }
    void WINAPI SetGammaRamp(UINT chain, DWORD flags, const D3DGAMMARAMP* ramp) override {
        device_->SetGammaRamp(chain, flags, ramp);
    }
    void WINAPI GetGammaRamp(UINT chain, D3DGAMMARAMP* ramp) override { device_->GetGammaRamp(chain, ramp); }
    // Resources are made by the device and returned unwrapped, so they can be passed back to it as
    // they are. Their GetDevice therefore gives the device and not this filter, and states set
    // through that pointer miss the record.
    HRESULT WINAPI CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                 IDirect3DTexture9** texture, HANDLE* shared) override {
        return device_->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
    }
    HRESULT WINAPI CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                       D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                       HANDLE* shared) override {
        return device_->CreateVolumeTexture(width, height, depth, levels, usage, format, pool, texture, shared);
    }
    HRESULT WINAPI CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     IDirect3DCubeTexture9** texture, HANDLE* shared) override {
        return device_->CreateCubeTexture(edge, levels, usage, format, pool, texture, shared);
    }
    HRESULT WINAPI CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                      IDirect3DVertexBuffer9** buffer, HANDLE* shared) override {
        return device_->CreateVertexBuffer(length, usage, fvf, pool, buffer, shared);
    }
    HRESULT WINAPI CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     IDirect3DIndexBuffer9** buffer, HANDLE* shared) override {
        return device_->CreateIndexBuffer(length, usage, format, pool, buffer, shared);
    }
    HRESULT WINAPI CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                      DWORD quality, WINBOOL lockable, IDirect3DSurface9** surface,
                                      HANDLE* shared) override {
        return device_->CreateRenderTarget(width, height, format, samples, quality, lockable, surface, shared);
    }
    HRESULT WINAPI CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                             DWORD quality, WINBOOL discard, IDirect3DSurface9** surface,
                                             HANDLE* shared) override {
        return device_->CreateDepthStencilSurface(width, height, format, samples, quality, discard, surface, shared);
    }
    // Copies contents and changes no binding. A texture bound to a stage stays bound when its
    // texels are replaced, so its recorded pointer remains right and there is nothing to forget.
    HRESULT WINAPI UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* target,
                                 const POINT* targetPoint) override {
        return device_->UpdateSurface(source, sourceRect, target, targetPoint);
    }
    HRESULT WINAPI UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* target) override {
        return device_->UpdateTexture(source, target);
    }
    HRESULT WINAPI GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* copy) override {
        return device_->GetRenderTargetData(target, copy);
    }
    HRESULT WINAPI GetFrontBufferData(UINT chain, IDirect3DSurface9* copy) override {
        return device_->GetFrontBufferData(chain, copy);
    }
    HRESULT WINAPI StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* target,
                               const RECT* targetRect, D3DTEXTUREFILTERTYPE filter) override {
        return device_->StretchRect(source, sourceRect, target, targetRect, filter);
    }
    HRESULT WINAPI ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override {
        return device_->ColorFill(surface, rect, color);
    }
    HRESULT WINAPI CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                               IDirect3DSurface9** surface, HANDLE* shared) override {
        return device_->CreateOffscreenPlainSurface(width, height, format, pool, surface, shared);
    }
    // Must not be filtered by comparing surfaces alone: setting render target 0 also resets the
    // viewport to the whole target, and leaving out a repeated set would lose that. The viewport
    // has no entry in the record, so the change behind SetViewport leaves nothing outdated.
    HRESULT WINAPI SetRenderTarget(DWORD index, IDirect3DSurface9* target) override {
        return device_->SetRenderTarget(index, target);
    }
    HRESULT WINAPI GetRenderTarget(DWORD index, IDirect3DSurface9** target) override {
        return device_->GetRenderTarget(index, target);
    }
    HRESULT WINAPI SetDepthStencilSurface(IDirect3DSurface9* surface) override {
        return device_->SetDepthStencilSurface(surface);
    }
    HRESULT WINAPI GetDepthStencilSurface(IDirect3DSurface9** surface) override {
        return device_->GetDepthStencilSurface(surface);
    }
    HRESULT WINAPI BeginScene() override { return device_->BeginScene(); }
    HRESULT WINAPI EndScene() override { return device_->EndScene(); }
    HRESULT WINAPI Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                         DWORD stencil) override {
        return device_->Clear(count, rects, flags, color, z, stencil);
    }
    // Answered by the device, which is also right after MultiplyTransform, when the record has no
    // matrix for that state.
    HRESULT WINAPI GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
        return device_->GetTransform(state, matrix);
    }
    HRESULT WINAPI SetViewport(const D3DVIEWPORT9* viewport) override { return device_->SetViewport(viewport); }
    HRESULT WINAPI GetViewport(D3DVIEWPORT9* viewport) override { return device_->GetViewport(viewport); }
    HRESULT WINAPI GetMaterial(D3DMATERIAL9* material) override { return device_->GetMaterial(material); }
    // Lights are outside the record: two equal calls both reach the device, and changing one calls
    // for no forgetting.
    HRESULT WINAPI SetLight(DWORD index, const D3DLIGHT9* light) override { return device_->SetLight(index, light); }
    HRESULT WINAPI GetLight(DWORD index, D3DLIGHT9* light) override { return device_->GetLight(index, light); }
    HRESULT WINAPI LightEnable(DWORD index, WINBOOL enable) override { return device_->LightEnable(index, enable); }
    HRESULT WINAPI GetLightEnable(DWORD index, WINBOOL* enable) override {
        return device_->GetLightEnable(index, enable);
    }
    HRESULT WINAPI SetClipPlane(DWORD index, const float* plane) override {
        return device_->SetClipPlane(index, plane);
    }
    HRESULT WINAPI GetClipPlane(DWORD index, float* plane) override { return device_->GetClipPlane(index, plane); }
    // The answer is the same as if no set had been left out, because a set is dropped only when
    // the device already holds its value. A pure device refuses this call, while RenderStateNow
    // can still answer from the record there.
    HRESULT WINAPI GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        return device_->GetRenderState(state, value);
    }
    HRESULT WINAPI SetClipStatus(const D3DCLIPSTATUS9* status) override { return device_->SetClipStatus(status); }
    HRESULT WINAPI GetClipStatus(D3DCLIPSTATUS9* status) override { return device_->GetClipStatus(status); }
    // A returned texture carries a reference that the caller must release. TextureNow leaves that
    // to a ComPtr and can often spare the question to the device.
    HRESULT WINAPI GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override {
        return device_->GetTexture(stage, texture);
    }
    HRESULT WINAPI GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
        return device_->GetTextureStageState(stage, type, value);
    }
    HRESULT WINAPI GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
        return device_->GetSamplerState(sampler, type, value);
    }
    // Judges the states the device holds now, which the dropped sets would not have changed.
    HRESULT WINAPI ValidateDevice(DWORD* passes) override { return device_->ValidateDevice(passes); }
    HRESULT WINAPI SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override {
        return device_->SetPaletteEntries(palette, entries);
    }
    HRESULT WINAPI GetPaletteEntries(UINT palette, PALETTEENTRY* entries) override {
        return device_->GetPaletteEntries(palette, entries);
    }
    HRESULT WINAPI SetCurrentTexturePalette(UINT palette) override { return device_->SetCurrentTexturePalette(palette); }
    HRESULT WINAPI GetCurrentTexturePalette(UINT* palette) override {
        return device_->GetCurrentTexturePalette(palette);
    }
    HRESULT WINAPI SetScissorRect(const RECT* rect) override { return device_->SetScissorRect(rect); }
    HRESULT WINAPI GetScissorRect(RECT* rect) override { return device_->GetScissorRect(rect); }
    HRESULT WINAPI SetSoftwareVertexProcessing(WINBOOL software) override {
        return device_->SetSoftwareVertexProcessing(software);
    }
    WINBOOL WINAPI GetSoftwareVertexProcessing() override { return device_->GetSoftwareVertexProcessing(); }
    HRESULT WINAPI SetNPatchMode(float segments) override { return device_->SetNPatchMode(segments); }
    float WINAPI GetNPatchMode() override { return device_->GetNPatchMode(); }
    // Leaves the streams bound as they were, unlike DrawPrimitiveUP, so the record needs no
    // correction here. The same goes for DrawIndexedPrimitive and the index buffer.
    HRESULT WINAPI DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
        return device_->DrawPrimitive(type, start, count);
    }
    HRESULT WINAPI DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT minIndex, UINT vertices, UINT start,
                                        UINT count) override {
        return device_->DrawIndexedPrimitive(type, base, minIndex, vertices, start, count);
    }
    HRESULT WINAPI ProcessVertices(UINT source, UINT target, UINT count, IDirect3DVertexBuffer9* buffer,
                                   IDirect3DVertexDeclaration9* declaration, DWORD flags) override {
        return device_->ProcessVertices(source, target, count, buffer, declaration, flags);
    }
    HRESULT WINAPI CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                           IDirect3DVertexDeclaration9** declaration) override {
        return device_->CreateVertexDeclaration(elements, declaration);
    }
    // Has to be asked of the device: after SetFVF the record has no declaration, though the device
    // has one that it derived from the format.
    HRESULT WINAPI GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override {
        return device_->GetVertexDeclaration(declaration);
    }
    HRESULT WINAPI GetFVF(DWORD* fvf) override { return device_->GetFVF(fvf); }
    HRESULT WINAPI CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader) override {
        return device_->CreateVertexShader(code, shader);
    }
    HRESULT WINAPI GetVertexShader(IDirect3DVertexShader9** shader) override {
        return device_->GetVertexShader(shader);
    }
    // `start` and `count` are in registers of four floats each. With start 4 and count 2 the call
    // covers registers 4 and 5 and reads eight floats from `data`.
    HRESULT WINAPI SetVertexShaderConstantF(UINT start, const float* data, UINT count) override {
        return SetConstants(Kind::kVertexConstant, start, data, count);
    }
    HRESULT WINAPI GetVertexShaderConstantF(UINT start, float* data, UINT count) override {
        return device_->GetVertexShaderConstantF(start, data, count);
    }
    // Integer constants live in registers separate from the float ones, so passing them on leaves
    // the recorded float values right. In a recording they still become part of the device's
    // block, but no key is noted, as the record has nothing to forget about them. The Boolean
    // constants are treated alike.
    HRESULT WINAPI SetVertexShaderConstantI(UINT start, const int* data, UINT count) override {
        return device_->SetVertexShaderConstantI(start, data, count);
    }
    HRESULT WINAPI GetVertexShaderConstantI(UINT start, int* data, UINT count) override {
        return device_->GetVertexShaderConstantI(start, data, count);
    }
    HRESULT WINAPI SetVertexShaderConstantB(UINT start, const WINBOOL* data, UINT count) override {
        return device_->SetVertexShaderConstantB(start, data, count);
    }
    HRESULT WINAPI GetVertexShaderConstantB(UINT start, WINBOOL* data, UINT count) override {
        return device_->GetVertexShaderConstantB(start, data, count);
    }
    HRESULT WINAPI GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override {
        return device_->GetStreamSource(stream, buffer, offset, stride);
    }
    // The divider is not part of the stream's record entry. It is sent every time, so a
    // SetStreamSource that was left out as a repeat does not take a changed divider with it.
    HRESULT WINAPI SetStreamSourceFreq(UINT stream, UINT divider) override {
        return device_->SetStreamSourceFreq(stream, divider);
    }
    HRESULT WINAPI GetStreamSourceFreq(UINT stream, UINT* divider) override {
        return device_->GetStreamSourceFreq(stream, divider);
    }
    HRESULT WINAPI GetIndices(IDirect3DIndexBuffer9** indices) override { return device_->GetIndices(indices); }
    HRESULT WINAPI CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader) override {
        return device_->CreatePixelShader(code, shader);
    }
    HRESULT WINAPI GetPixelShader(IDirect3DPixelShader9** shader) override { return device_->GetPixelShader(shader); }
    // Has a kind of its own, so that pixel register 0 and vertex register 0 are separate entries
    // and equal values in one never hide a set of the other.
    HRESULT WINAPI SetPixelShaderConstantF(UINT start, const float* data, UINT count) override {
        return SetConstants(Kind::kPixelConstant, start, data, count);
    }
    HRESULT WINAPI GetPixelShaderConstantF(UINT start, float* data, UINT count) override {
        return device_->GetPixelShaderConstantF(start, data, count);
    }
    HRESULT WINAPI SetPixelShaderConstantI(UINT start, const int* data, UINT count) override {
        return device_->SetPixelShaderConstantI(start, data, count);
    }
    HRESULT WINAPI GetPixelShaderConstantI(UINT start, int* data, UINT count) override {
        return device_->GetPixelShaderConstantI(start, data, count);
    }
    HRESULT WINAPI SetPixelShaderConstantB(UINT start, const WINBOOL* data, UINT count) override {
        return device_->SetPixelShaderConstantB(start, data, count);
    }
    HRESULT WINAPI GetPixelShaderConstantB(UINT start, WINBOOL* data, UINT count) override {
        return device_->GetPixelShaderConstantB(start, data, count);
    }
    HRESULT WINAPI DrawRectPatch(UINT handle, const float* segments, const D3DRECTPATCH_INFO* info) override {
        return device_->DrawRectPatch(handle, segments, info);
    }
    HRESULT WINAPI DrawTriPatch(UINT handle, const float* segments, const D3DTRIPATCH_INFO* info) override {
        return device_->DrawTriPatch(handle, segments, info);
    }
    HRESULT WINAPI DeletePatch(UINT handle) override { return device_->DeletePatch(handle); }
    HRESULT WINAPI CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override {
        return device_->CreateQuery(type, query);
    }

private:
    using Kind = DeviceStateCache::Kind;

    // Notes an entry a state block being recorded sets, for the block to forget when applied.
    void NoteRecorded(Kind kind, int slot);
    // The float constants of either shader, filtered as a whole range.
    HRESULT SetConstants(Kind kind, UINT start, const float* data, UINT count);

    IDirect3DDevice9* device_;  // not owned: the registry's entry lives as long as the device's use
    // Entries written by this class come from a set the device accepted or from a Get it answered.
    // Anything doubtful is forgotten, because an unknown entry costs one extra call while a wrong
    // one loses a set.
    DeviceStateCache cache_;
    // True from a successful BeginStateBlock until a successful EndStateBlock or any Reset. While
    // it is true the setters neither compare nor remember, and the readers ending in Now return
    // false.
    bool recording_ = false;
    // Emptied when a recording starts and moved into the block when it ends. The same key may
    // appear more than once.
    std::vector<DeviceStateCache::Key> recorded_;  // what the block being recorded sets
};
