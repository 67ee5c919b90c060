/*
 * Computes vertex sizes, bounding spheres and smooth normals from raw vertex memory, and supplies
 * a reference-counted byte block behind ID3DXBuffer. BoundingSphere and SmoothNormals both fetch
 * vertices through Position, which copies three floats from the start of a stride, so the rest of
 * the vertex layout does not matter to them. The functions share no state. CreateByteBuffer hands
 * out a ByteBuffer that lives until its last reference is released.
 */
#include "platform/VertexGeometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace {

struct Vector {
    float x, y, z;
};

// The caller has to keep index inside the buffer and stride at 12 or more. Copying avoids any
// alignment demand on the vertex data.
Vector Position(const void* first, DWORD stride, DWORD index) {
    Vector v;
    std::memcpy(&v, static_cast<const uint8_t*>(first) + size_t(index) * stride, sizeof v);
    return v;
}
Vector Minus(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector Cross(const Vector& a, const Vector& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const Vector& a) { return std::sqrt(Dot(a, a)); }

// The angle between two edges leaving a corner.
float Angle(const Vector& a, const Vector& b) {
    const float lengths = Length(a) * Length(b);
    // An edge of length zero has no direction; returning 0 gives such a corner no weight and
    // avoids dividing by zero.
    if (lengths <= 0.0f) return 0.0f;
    // Rounding can push the quotient slightly past 1, where acos yields NaN, and a single NaN
    // would spoil the vertex's whole sum.
    return std::acos(std::clamp(Dot(a, b) / lengths, -1.0f, 1.0f));
}

// The buffer interface's id (declared by the platform header without a definition to link).
constexpr GUID kBufferInterface = {0x8ba5fb08, 0x5195, 0x40e2, {0xac, 0x58, 0x0d, 0x98, 0x9c, 0x3a, 0x01, 0x02}};

// Starts with one reference, which belongs to the creator. Release deletes the object, so it has
// to be made with new. The bytes start out as zero.
class ByteBuffer final : public ID3DXBuffer {
public:
    explicit ByteBuffer(DWORD size) : bytes_(size) {}
    HRESULT WINAPI QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == kBufferInterface) {
            *out = static_cast<ID3DXBuffer*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++references_; }
    ULONG WINAPI Release() override {
        // The count is kept in a local because the member is gone after the delete.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    void* WINAPI GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD WINAPI GetBufferSize() override { return DWORD(bytes_.size()); }

private:
    std::atomic<ULONG> references_{1};
    std::vector<uint8_t> bytes_;
};

}  // namespace

// Adds up the parts the format bits announce. Position, normal and one two-float texture set give
// 12 + 12 + 8 = 32 bytes.
UINT FvfVertexSize(DWORD fvf) {
    UINT size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    case D3DFVF_XYZB1: size = 16; break;
    case D3DFVF_XYZB2: size = 20; break;
    case D3DFVF_XYZB3: size = 24; break;
    case D3DFVF_XYZB4: size = 28; break;
    case D3DFVF_XYZB5: size = 32; break;
    case D3DFVF_XYZW: size = 16; break;
    default: break;
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    const UINT textures = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The cap of eight matches the sixteen bits from bit 16 up, two per set; a larger count would
    // shift past them.
    for (UINT i = 0; i < textures && i < 8; ++i) {
        // Two bits per set: 0 two floats, 1 three, 2 four, 3 one.
        static constexpr UINT kFloats[4] = {2, 3, 4, 1};
        size += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
    }
    return size;
}

bool BoundingSphere(const void* firstPosition, DWORD count, DWORD stride, float centre[3], float& radius) {
    if (!firstPosition || count == 0 || stride < 12) return false;
    // Summed in double so that large vertex counts do not lose the small contributions.
    double sum[3] = {};
    for (DWORD i = 0; i < count; ++i) {
        const Vector p = Position(firstPosition, stride, i);
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    const Vector middle{float(sum[0] / count), float(sum[1] / count), float(sum[2] / count)};
    float largest = 0.0f;
    for (DWORD i = 0; i < count; ++i) largest = std::max(largest, Length(Minus(Position(firstPosition, stride, i), middle)));
    centre[0] = middle.x;
    centre[1] = middle.y;
    centre[2] = middle.z;
    radius = largest;
    return true;
}

void SmoothNormals(const void* firstPosition, DWORD vertexCount, DWORD stride, const uint16_t* indices,
                   DWORD faceCount, std::vector<float>& normals) {
    // Filled before the checks, so unusable arguments still leave one zero normal per vertex.
    normals.assign(size_t(vertexCount) * 3, 0.0f);
    if (!firstPosition || !indices || stride < 12) return;
    for (DWORD face = 0; face < faceCount; ++face) {
        const uint16_t* corner = indices + size_t(face) * 3;
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) continue;
        const Vector p[3] = {Position(firstPosition, stride, corner[0]), Position(firstPosition, stride, corner[1]),
                             Position(firstPosition, stride, corner[2])};
        Vector normal = Cross(Minus(p[1], p[0]), Minus(p[2], p[0]));
        const float length = Length(normal);
        if (length <= 0.0f) continue;
        // Made unit length first, so that a face's area has no say and the corner angle alone sets
        // its weight. A square corner counts pi/2 whether one triangle covers it or two triangles
        // of pi/4 each.
        normal = {normal.x / length, normal.y / length, normal.z / length};
        for (int i = 0; i < 3; ++i) {
            const float angle = Angle(Minus(p[(i + 1) % 3], p[i]), Minus(p[(i + 2) % 3], p[i]));
            float* n = &normals[size_t(corner[i]) * 3];
            n[0] += normal.x * angle;
            n[1] += normal.y * angle;
            n[2] += normal.z * angle;
        }
    }
    for (DWORD v = 0; v < vertexCount; ++v) {
        float* n = &normals[size_t(v) * 3];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0.0f)
            for (int i = 0; i < 3; ++i) n[i] /= length;
    }
}

HRESULT CreateByteBuffer(DWORD size, ID3DXBuffer** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = new (std::nothrow) ByteBuffer(size);
    return *buffer ? S_OK : E_OUTOFMEMORY;
}
