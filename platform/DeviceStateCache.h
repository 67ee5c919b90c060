#pragma once
#include <d3d9.h>

#include <array>
#include <cstdint>
#include <vector>

// What one device is known to hold: the values last set of its render, texture-stage and
// sampler states, its bound textures, shaders, vertex format, streams, index buffer, material
// and the transforms the scene uses. A value is known only from a set that reached the device;
// anything that changes the device behind this record (a state-block Apply, a reset) makes the
// record forget, after which the next set goes through again.
//
// Forgetting everything is one step: every entry carries the generation it was written in, and
// only entries of the current generation count.
class DeviceStateCache {
public:
    // Names one cached entry, for the list of what a recorded state block touches.
    enum class Kind : uint8_t {
        kRender, kStage, kSampler, kTexture, kTransform, kVertexShader, kPixelShader, kFvf, kDeclaration,
        kStream, kIndices, kMaterial, kVertexConstant, kPixelConstant
    };
    struct Key {
        Kind kind;
        uint16_t index;  // the entry's place within its kind
    };

    static constexpr DWORD kRenderStates = 256;
    static constexpr DWORD kStages = 8, kStageStates = 33;
    // The sixteen pixel samplers, then the displacement-map sampler and the four vertex samplers.
    static constexpr DWORD kSamplers = 21, kSamplerStates = 14;
    static constexpr DWORD kStreams = 16;
    // View, projection, the eight texture transforms and the first four world matrices.
    static constexpr DWORD kTransforms = 14;
    // Float constant registers of the shader models the device offers at most.
    static constexpr UINT kVertexConstants = 256, kPixelConstants = 224;

    // Places within their kind, or -1 for a state that is not cached (always sent).
    static int RenderSlot(D3DRENDERSTATETYPE state);
    static int StageSlot(DWORD stage, D3DTEXTURESTAGESTATETYPE type);
    static int SamplerSlot(DWORD sampler, D3DSAMPLERSTATETYPE type);
    static int TextureSlot(DWORD sampler);
    static int TransformSlot(D3DTRANSFORMSTATETYPE state);
    static int StreamSlot(UINT stream);

    // True when the entry is known to hold exactly this value.
    bool Holds(Kind kind, int slot, DWORD value) const;
    bool HoldsPointer(Kind kind, int slot, const void* value) const;
    bool HoldsTransform(int slot, const D3DMATRIX& matrix) const;
    bool HoldsStream(int slot, const void* buffer, UINT offset, UINT stride) const;
    bool HoldsMaterial(const D3DMATERIAL9& material) const;
    // Whether registers start .. start + count - 1 of the kind's float constants hold `data`
    // (four floats each); false for any register past the cached ones.
    bool HoldsConstants(Kind kind, UINT start, const float* data, UINT count) const;
    // The known value of a DWORD entry; false when it is not known.
    bool Known(Kind kind, int slot, DWORD& value) const;
    bool KnownPointer(Kind kind, int slot, const void*& value) const;

    void Remember(Kind kind, int slot, DWORD value);
    void RememberPointer(Kind kind, int slot, const void* value);
    void RememberTransform(int slot, const D3DMATRIX& matrix);
    void RememberStream(int slot, const void* buffer, UINT offset, UINT stride);
    void RememberMaterial(const D3DMATERIAL9& material);
    // Registers past the cached ones are left out.
    void RememberConstants(Kind kind, UINT start, const float* data, UINT count);
    void ForgetConstants(Kind kind, UINT start, UINT count);

    void Forget(Kind kind, int slot);
    void Forget(const std::vector<Key>& keys);
    void ForgetAll();

private:
    struct Entry {
        uintptr_t value = 0;  // a DWORD or a pointer
        uint32_t generation = 0;
    };
    struct Stream {
        uintptr_t buffer = 0;
        UINT offset = 0, stride = 0;
        uint32_t generation = 0;
    };
    struct Matrix {
        D3DMATRIX value{};
        uint32_t generation = 0;
    };
    struct Constant {
        float value[4]{};
        uint32_t generation = 0;
    };
    Constant* Constants(Kind kind, UINT& size);
    const Constant* Constants(Kind kind, UINT& size) const;

    Entry* Find(Kind kind, int slot);
    const Entry* Find(Kind kind, int slot) const;

    // Generation 0 is never current, so a fresh record knows nothing.
    uint32_t generation_ = 1;
    std::array<Entry, kRenderStates> render_{};
    std::array<Entry, kStages * kStageStates> stage_{};
    std::array<Entry, kSamplers * kSamplerStates> sampler_{};
    std::array<Entry, kSamplers> texture_{};
    Entry vertexShader_, pixelShader_, fvf_, declaration_, indices_;
    std::array<Stream, kStreams> streams_{};
    std::array<Matrix, kTransforms> transforms_{};
    std::array<Constant, kVertexConstants> vertexConstants_{};
    std::array<Constant, kPixelConstants> pixelConstants_{};
    D3DMATERIAL9 material_{};
    uint32_t materialGeneration_ = 0;
};
