/*
 * Keeps a record of device states in fixed arrays and makes no device calls itself. The slot
 * functions turn Direct3D's sparse state numbers into dense indexes, the Holds and Known methods
 * trust an entry only if its generation equals generation_, and the Remember methods stamp it with
 * that number. A caller gets the slot, asks Holds, sends the set if the answer is false, and
 * remembers it once the device has taken it. Pointers are stored as plain numbers without a
 * reference, so the record keeps no object alive.
 */
#include "platform/DeviceStateCache.h"

#include <cstring>

int DeviceStateCache::RenderSlot(D3DRENDERSTATETYPE state) {
    const auto index = static_cast<DWORD>(state);
    return index < kRenderStates ? static_cast<int>(index) : -1;
}

// Stages lie one after another, 33 entries each: stage 1, type 1 gives 1 * 33 + 1 = 34, and the
// last pair, 7 and 32, gives 263, the end of the 264 entries.
int DeviceStateCache::StageSlot(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    const auto index = static_cast<DWORD>(type);
    return stage < kStages && index < kStageStates ? static_cast<int>(stage * kStageStates + index) : -1;
}

// The special samplers start at 256 and are moved down behind the sixteen pixel samplers: 256
// becomes 16, and the vertex samplers 257 to 260 become 17 to 20.
int DeviceStateCache::TextureSlot(DWORD sampler) {
    if (sampler < 16) return static_cast<int>(sampler);
    if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
        return static_cast<int>(16 + sampler - D3DDMAPSAMPLER);
    return -1;
}

// Sampler 257 has texture slot 17, so its state 5 lands at 17 * 14 + 5 = 243.
int DeviceStateCache::SamplerSlot(DWORD sampler, D3DSAMPLERSTATETYPE type) {
    const int slot = TextureSlot(sampler);
    const auto index = static_cast<DWORD>(type);
    return slot >= 0 && index < kSamplerStates ? slot * static_cast<int>(kSamplerStates) + static_cast<int>(index) : -1;
}

// View and projection take 0 and 1, textures 2 to 9, world matrices 10 to 13. D3DTS_TEXTURE3 is
// 19, so it gives 2 + 19 - 16 = 5.
int DeviceStateCache::TransformSlot(D3DTRANSFORMSTATETYPE state) {
    const auto index = static_cast<DWORD>(state);
    if (index == D3DTS_VIEW) return 0;
    if (index == D3DTS_PROJECTION) return 1;
    if (index >= D3DTS_TEXTURE0 && index <= D3DTS_TEXTURE7) return static_cast<int>(2 + index - D3DTS_TEXTURE0);
    if (index >= D3DTS_WORLDMATRIX(0) && index <= D3DTS_WORLDMATRIX(3))
        return static_cast<int>(10 + index - D3DTS_WORLDMATRIX(0));
    return -1;
}

int DeviceStateCache::StreamSlot(UINT stream) { return stream < kStreams ? static_cast<int>(stream) : -1; }

DeviceStateCache::Entry* DeviceStateCache::Find(Kind kind, int slot) {
    return const_cast<Entry*>(static_cast<const DeviceStateCache*>(this)->Find(kind, slot));
}

// Kinds with a single entry ignore the slot's value but still need it to be non-negative. A null
// result makes Holds answer false and Remember do nothing.
const DeviceStateCache::Entry* DeviceStateCache::Find(Kind kind, int slot) const {
    if (slot < 0) return nullptr;
    const auto at = static_cast<size_t>(slot);
    switch (kind) {
    case Kind::kRender: return at < render_.size() ? &render_[at] : nullptr;
    case Kind::kStage: return at < stage_.size() ? &stage_[at] : nullptr;
    case Kind::kSampler: return at < sampler_.size() ? &sampler_[at] : nullptr;
    case Kind::kTexture: return at < texture_.size() ? &texture_[at] : nullptr;
    case Kind::kVertexShader: return &vertexShader_;
    case Kind::kPixelShader: return &pixelShader_;
    case Kind::kFvf: return &fvf_;
    case Kind::kDeclaration: return &declaration_;
    case Kind::kIndices: return &indices_;
    case Kind::kTransform:
    case Kind::kStream:
    case Kind::kMaterial:
    case Kind::kVertexConstant:
    case Kind::kPixelConstant: return nullptr;  // kept in their own arrays
    }
    return nullptr;
}

// False covers an uncached slot, a forgotten entry and a different value alike; in each case the
// set has to be sent.
bool DeviceStateCache::Holds(Kind kind, int slot, DWORD value) const {
    const Entry* entry = Find(kind, slot);
    return entry && entry->generation == generation_ && entry->value == value;
}

// Null is a value like others here: an entry remembered as null is known to be unbound, which
// differs from not known.
bool DeviceStateCache::HoldsPointer(Kind kind, int slot, const void* value) const {
    const Entry* entry = Find(kind, slot);
    return entry && entry->generation == generation_ && entry->value == reinterpret_cast<uintptr_t>(value);
}

bool DeviceStateCache::HoldsTransform(int slot, const D3DMATRIX& matrix) const {
    if (slot < 0 || static_cast<size_t>(slot) >= transforms_.size()) return false;
    const Matrix& known = transforms_[static_cast<size_t>(slot)];
    // Bytes, not floats: the device keeps the matrix bit for bit, NaN and -0 included.
    return known.generation == generation_ && std::memcmp(&known.value, &matrix, sizeof(D3DMATRIX)) == 0;
}

bool DeviceStateCache::HoldsStream(int slot, const void* buffer, UINT offset, UINT stride) const {
    if (slot < 0 || static_cast<size_t>(slot) >= streams_.size()) return false;
    const Stream& known = streams_[static_cast<size_t>(slot)];
    return known.generation == generation_ && known.buffer == reinterpret_cast<uintptr_t>(buffer) &&
           known.offset == offset && known.stride == stride;
}

bool DeviceStateCache::HoldsMaterial(const D3DMATERIAL9& material) const {
    return materialGeneration_ == generation_ && std::memcmp(&material_, &material, sizeof(D3DMATERIAL9)) == 0;
}

const DeviceStateCache::Constant* DeviceStateCache::Constants(Kind kind, UINT& size) const {
    if (kind == Kind::kVertexConstant) {
        size = kVertexConstants;
        return vertexConstants_.data();
    }
    if (kind == Kind::kPixelConstant) {
        size = kPixelConstants;
        return pixelConstants_.data();
    }
    size = 0;
    return nullptr;
}

DeviceStateCache::Constant* DeviceStateCache::Constants(Kind kind, UINT& size) {
    return const_cast<Constant*>(static_cast<const DeviceStateCache*>(this)->Constants(kind, size));
}

// Comparing count with size - start avoids the wrap that start + count could have, and the test of
// start before it keeps the subtraction from going below zero. With 256 registers, start 250 and
// count 10, 10 > 6 gives false.
bool DeviceStateCache::HoldsConstants(Kind kind, UINT start, const float* data, UINT count) const {
    UINT size = 0;
    const Constant* registers = Constants(kind, size);
    if (!registers || !data || start >= size || count > size - start) return false;
    for (UINT i = 0; i < count; ++i) {
        const Constant& known = registers[start + i];
        if (known.generation != generation_ || std::memcmp(known.value, data + 4 * i, sizeof(known.value)) != 0)
            return false;
    }
    return true;
}

// A range that runs past the end is cut, not refused: pixel registers from 220 with count 8 store
// 220 to 223. HoldsConstants still answers false for that whole range, so it is sent each time.
void DeviceStateCache::RememberConstants(Kind kind, UINT start, const float* data, UINT count) {
    UINT size = 0;
    Constant* registers = Constants(kind, size);
    if (!registers || !data) return;
    for (UINT i = 0; i < count && start + i < size; ++i) {
        std::memcpy(registers[start + i].value, data + 4 * i, sizeof(registers[start + i].value));
        registers[start + i].generation = generation_;
    }
}

void DeviceStateCache::ForgetConstants(Kind kind, UINT start, UINT count) {
    UINT size = 0;
    Constant* registers = Constants(kind, size);
    for (UINT i = 0; registers && i < count && start + i < size; ++i) registers[start + i].generation = 0;
}

// value is left untouched on false. The cast keeps 32 bits, so entries that hold pointers must be
// read through KnownPointer in a 64-bit build.
bool DeviceStateCache::Known(Kind kind, int slot, DWORD& value) const {
    const Entry* entry = Find(kind, slot);
    if (!entry || entry->generation != generation_) return false;
    value = static_cast<DWORD>(entry->value);
    return true;
}

bool DeviceStateCache::KnownPointer(Kind kind, int slot, const void*& value) const {
    const Entry* entry = Find(kind, slot);
    if (!entry || entry->generation != generation_) return false;
    value = reinterpret_cast<const void*>(entry->value);
    return true;
}

void DeviceStateCache::Remember(Kind kind, int slot, DWORD value) {
    if (Entry* entry = Find(kind, slot)) *entry = {value, generation_};
}

void DeviceStateCache::RememberPointer(Kind kind, int slot, const void* value) {
    if (Entry* entry = Find(kind, slot)) *entry = {reinterpret_cast<uintptr_t>(value), generation_};
}

void DeviceStateCache::RememberTransform(int slot, const D3DMATRIX& matrix) {
    if (slot < 0 || static_cast<size_t>(slot) >= transforms_.size()) return;
    transforms_[static_cast<size_t>(slot)] = {matrix, generation_};
}

void DeviceStateCache::RememberStream(int slot, const void* buffer, UINT offset, UINT stride) {
    if (slot < 0 || static_cast<size_t>(slot) >= streams_.size()) return;
    streams_[static_cast<size_t>(slot)] = {reinterpret_cast<uintptr_t>(buffer), offset, stride, generation_};
}

void DeviceStateCache::RememberMaterial(const D3DMATERIAL9& material) {
    material_ = material;
    materialGeneration_ = generation_;
}

// Kinds for which Find returns null are handled by their own cases. Only the generation is
// cleared; the old value stays in place but no longer counts.
void DeviceStateCache::Forget(Kind kind, int slot) {
    if (slot < 0) return;
    const auto at = static_cast<size_t>(slot);
    switch (kind) {
    case Kind::kTransform:
        if (at < transforms_.size()) transforms_[at].generation = 0;
        return;
    case Kind::kStream:
        if (at < streams_.size()) streams_[at].generation = 0;
        return;
    case Kind::kMaterial: materialGeneration_ = 0; return;
    case Kind::kVertexConstant:
    case Kind::kPixelConstant: ForgetConstants(kind, at, 1); return;
    default:
        if (Entry* entry = Find(kind, slot)) entry->generation = 0;
        return;
    }
}

// A key listed twice does no harm, since clearing an entry again changes nothing.
void DeviceStateCache::Forget(const std::vector<Key>& keys) {
    for (const Key& key : keys) Forget(key.kind, key.index);
}

void DeviceStateCache::ForgetAll() {
    // After four thousand million forgets the generations would come round to old entries:
    // start the record over instead.
    if (++generation_ == 0) {
        *this = DeviceStateCache();
    }
}
