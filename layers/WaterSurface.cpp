/*
 * Simulates ripples on a grid of nodes and turns the grid into vertices for one indexed triangle
 * strip. ResizeGrid fixes the size, puts the nodes at rest and makes new buffers. AddDrop changes
 * velocities, Step turns them into heights, and WriteVertices turns heights into the normals and
 * bent texture coordinates that DrawSurface draws, so a drop shows after the next Step and
 * WriteVertices. Both buffers must exist before drawing, and the vertex buffer before writing;
 * otherwise the calls return E_FAIL.
 */
#include "layers/WaterSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Math3D.h"

namespace {

// Grid sides are even: the spiral then fills the strip exactly.
uint32_t EvenSide(double value, uint32_t largest) {
    // The negated test also catches NaN, which becomes the smallest side. Clamping comes before
    // the cast so that a huge value cannot overflow it; 133.7 becomes 133 and then 132.
    if (!(value >= WaterSurface::kSmallestSide)) value = WaterSurface::kSmallestSide;
    if (value > largest) value = largest;
    return static_cast<uint32_t>(value) & ~1u;
}

}  // namespace

// nodeCount_ is declared before nodes_, so its 16 is already set when it sizes the vector.
// indexCount_ stays 0 until ResizeGrid, which therefore comes before CreateBuffers.
WaterSurface::WaterSurface() : nodes_(nodeCount_) {}

WaterSurface::~WaterSurface() = default;

// Existing heights and velocities are thrown away, even when the size stays the same. For width
// 40, depth 30, aspect 1 and density 1, n is 128, which gives 128 columns, 128 × 0.75 = 96 rows,
// 12288 nodes and 24576 indices.
void WaterSurface::ResizeGrid(IDirect3DDevice9* device, float width, float depth, float aspect, float density) {
    // An extent without size (a picture that could not be read) is treated as a square.
    if (!(depth > 0.0f) || !std::isfinite(depth)) depth = 30.0f;
    if (!(width > 0.0f) || !std::isfinite(width)) width = depth;
    const double n = std::trunc(static_cast<double>(density) * 128.0);
    // Every side is at least kSmallestSide, so that a drop always has an inner node to fall on.
    columns_ = EvenSide(n, kMaxNodes / kSmallestSide);
    const double rowCount = std::trunc(std::max(n, 0.0) * (static_cast<double>(depth) / width) * aspect);
    rows_ = EvenSide(rowCount, kMaxNodes / kSmallestSide);
    // Over the limit, the columns give way and the rows stay. A square at density 3 asks for 384 ×
    // 384 nodes; 65536 / 384 leaves 170 columns, so 65280 nodes. Rows stop at 16384, so 4 columns
    // still fit.
    if (static_cast<uint64_t>(columns_) * rows_ > kMaxNodes) {
        columns_ = std::max((kMaxNodes / rows_) & ~1u, kSmallestSide);
    }
    nodeCount_ = columns_ * rows_;
    width_ = width;
    depth_ = depth;
    inverseWidth_ = 1.0f / width;
    inverseDepth_ = 1.0f / depth;
    indexCount_ = 2 * nodeCount_;
    nodes_.assign(nodeCount_, Node{});
    mean_ = 0.0f;
    ReleaseBuffers();
    if (device) CreateBuffers(device);
}

std::vector<uint16_t> WaterSurface::SpiralIndices(uint32_t columns, uint32_t rows) {
    std::vector<uint16_t> indices(2 * static_cast<size_t>(columns) * rows, 0);
    WriteSpiralIndices(columns, rows, indices.data());
    return indices;
}

// Each ring runs along its top, right, bottom and left sides and pairs a node with its neighbour
// one step inwards. A 4 × 4 grid starts 0 4, 1 5, 2 6, 3 7, then turns down with 7 6, 11 10, 15
// 14; the outer ring has 12 pairs and the inner one 4, together 32 indices. The caller must keep
// columns × rows within 65536, or the cast to 16 bits would lose part of an index.
void WaterSurface::WriteSpiralIndices(uint32_t columns, uint32_t rows, uint16_t* out) {
    const size_t nodes = static_cast<size_t>(columns) * rows;
    const size_t count = 2 * nodes;
    size_t written = 0;
    const auto pair = [&](int64_t r1, int64_t c1, int64_t r2, int64_t c2) {
        for (const auto& [r, c] : {std::pair{r1, c1}, std::pair{r2, c2}}) {
            if (written >= count) return;
            const int64_t index = r * static_cast<int64_t>(columns) + c;
            // Nodes past the grid (a ring one row high) become node 0.
            out[written++] = index >= 0 && static_cast<size_t>(index) < nodes ? static_cast<uint16_t>(index) : 0;
        }
    };
    for (int64_t k = 0; written < count; ++k) {
        const int64_t n = static_cast<int64_t>(columns) - 2 * k;
        const int64_t m = static_cast<int64_t>(rows) - 2 * k;
        if (n <= 0 || m <= 0) break;
        for (int64_t c = k; c <= k + n - 1; ++c) pair(k, c, k + 1, c);
        if (m > 1) {
            for (int64_t r = k + 1; r <= k + m - 1; ++r) pair(r, k + n - 1, r, k + n - 2);
        }
        if (n > 1) {
            for (int64_t c = k + n - 2; c >= k; --c) pair(k + m - 1, c, k + m - 2, c);
        }
        if (m > 2) {
            for (int64_t r = k + m - 2; r >= k + 1; --r) pair(r, k, r, k + 1);
        }
    }
    // Whatever the rings did not reach (none for even sides) is node 0.
    std::fill(out + written, out + count, uint16_t{0});
}

HRESULT WaterSurface::CreateBuffers(IDirect3DDevice9* device) {
    if (!device) return E_INVALIDARG;
    if (device_ != device) ReleaseBuffers();
    device_ = device;
    if (!indices_) {
        const UINT bytes = indexCount_ * sizeof(uint16_t);
        HRESULT hr = device->CreateIndexBuffer(bytes, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, indices_.GetAddressOf(), nullptr);
        if (FAILED(hr)) return hr;
        void* data = nullptr;
        hr = indices_->Lock(0, 0, &data, 0);
        if (FAILED(hr)) {
            // An unfilled buffer is dropped; if kept, it would pass the test above on the next
            // call and be drawn with undefined contents.
            indices_.Reset();
            return hr;
        }
        WriteSpiralIndices(columns_, rows_, static_cast<uint16_t*>(data));
        indices_->Unlock();
    }
    if (!vertices_) {
        // D3DUSAGE_DYNAMIC is what permits the discarding lock in WriteVertices.
        const HRESULT hr = device->CreateVertexBuffer(nodeCount_ * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                      Vertex::kFVF, D3DPOOL_DEFAULT, vertices_.GetAddressOf(), nullptr);
        if (FAILED(hr)) return hr;
    }
    return D3D_OK;
}

// Both buffers live in D3DPOOL_DEFAULT, so they must be released before the device is reset. The
// nodes are kept, and the ripples go on once CreateBuffers has run again.
void WaterSurface::ReleaseBuffers() {
    indices_.Reset();
    vertices_.Reset();
}

void WaterSurface::AddDrop() {
    // Sides are at least 4, so the modulus is at least 2 and the result runs from 1 to columns_ -
    // 2, clear of the border.
    const uint32_t column = static_cast<uint32_t>(std::rand()) % (columns_ - 2) + 1;
    const uint32_t row = static_cast<uint32_t>(std::rand()) % (rows_ - 2) + 1;
    AddDropAt(row, column);
}

// The nine weights add up to 1 (0.25 + 4 × 0.125 + 4 × 0.0625), so one drop takes dropStrength
// from the total velocity. A share that falls on a border node is lost, since Step zeroes it.
void WaterSurface::AddDropAt(uint32_t row, uint32_t column) {
    if (row < 1 || column < 1 || row + 1 >= rows_ || column + 1 >= columns_) return;
    const float s = dropStrength;
    const auto push = [&](uint32_t r, uint32_t c, float amount) { nodes_[r * columns_ + c].velocity -= amount * s; };
    push(row, column, 0.25f);
    push(row, column - 1, 0.125f);
    push(row, column + 1, 0.125f);
    push(row - 1, column, 0.125f);
    push(row + 1, column, 0.125f);
    push(row - 1, column - 1, 0.0625f);
    push(row - 1, column + 1, 0.0625f);
    push(row + 1, column - 1, 0.0625f);
    push(row + 1, column + 1, 0.0625f);
}

void WaterSurface::Step() {
    const uint32_t C = columns_, R = rows_;
    Node* const nodes = nodes_.data();
    const float damp = damping;
    // A border node is held at rest. Its update is still made in full, as an inner node's, so
    // that the sum (and with it every height) comes out to the last bit as it always did.
    const auto border = [damp](Node& node, float& sum) {
        node.height = 0.0f;
        node.velocity = 0.0f;
        node.velocity = (0.0f - node.height) * 0.25f + node.velocity * damp;
        sum = sum + node.velocity + node.height;
    };
    // Row by row, each row's border nodes where they fall: a node reads the heights of the
    // nodes after it before their turn zeroes them, and those before it after, as in one pass
    // over the whole grid.
    for (int subStep = 0; subStep < 4; ++subStep) {
        float sum = 0.0f;
        for (uint32_t r = 0; r < R; ++r) {
            Node* const row = nodes + static_cast<size_t>(r) * C;
            if (r == 0 || r + 1 == R) {
                for (uint32_t c = 0; c < C; ++c) border(row[c], sum);
                continue;
            }
            const Node* const above = row - C;
            const Node* const below = row + C;
            border(row[0], sum);
            // Inner nodes read heights and write velocities, so their order among themselves does
            // not matter. The eight weights add up to 1: a resting node at height 1 among
            // neighbours at 0 gets a velocity of -0.25.
            for (uint32_t c = 1; c + 1 < C; ++c) {
                Node& node = row[c];
                const float diagonal = above[c - 1].height + above[c + 1].height + below[c - 1].height +
                                       below[c + 1].height;
                const float orthogonal = above[c].height + below[c].height + row[c - 1].height + row[c + 1].height;
                const float a = diagonal * 0.083333336f + orthogonal * 0.16666667f;
                node.velocity = (a - node.height) * 0.25f + node.velocity * damp;
                sum = sum + node.velocity + node.height;
            }
            border(row[C - 1], sum);
        }
        mean_ = sum / static_cast<float>(nodeCount_);
        const float step = stepFactor, mean = mean_;
        // Taking the mean off stops the whole surface from drifting up or down: with stepFactor 1
        // the new heights average 0. Border nodes lose it too, so they stand at -mean until the
        // next pass zeroes them.
        for (Node& node : nodes_) node.height = node.height + node.velocity * step - mean;
    }
}

HRESULT WaterSurface::UpdateSurface(const D3DXVECTOR3& eye) {
    Step();
    return WriteVertices(eye);
}

HRESULT WaterSurface::WriteVertices(const D3DXVECTOR3& eye) {
    if (!vertices_) return E_FAIL;
    if (!refraction_) FillRefractionTable();
    // Every vertex is rewritten, so the buffer's old contents may go: the lock then need not wait
    // for last frame's drawing of them.
    void* data = nullptr;
    const HRESULT hr = vertices_->Lock(0, 0, &data, D3DLOCK_DISCARD);
    if (FAILED(hr)) return hr;
    auto* out = static_cast<Vertex*>(data);
    const RefractionTable& table = *refraction_;
    const float stepX = width_ / static_cast<float>(columns_ - 1);
    const float stepZ = depth_ / static_cast<float>(rows_ - 1);
    // Scales texture coordinates about the centre: at depth 0.2 the factor is 0.99, so an unbent
    // left edge reads u = 0.005 instead of 0.
    const float shrink = 1.0f - refractionDepth * 0.05f;
    // The normal's neighbours wrap round the grid's edges to the opposite side.
    const uint32_t R = rows_, C = columns_;
    const Node* const nodes = nodes_.data();
    float z = -depth_ / 2.0f;
    for (uint32_t r = 0; r < R; ++r, z += stepZ) {
        const Node* const row = nodes + static_cast<size_t>(r) * C;
        const Node* const above = nodes + static_cast<size_t>(r == 0 ? R - 1 : r - 1) * C;
        const Node* const below = nodes + static_cast<size_t>(r + 1 == R ? 0 : r + 1) * C;
        Vertex* const rowOut = out + static_cast<size_t>(r) * C;
        float x = -width_ / 2.0f;
        for (uint32_t c = 0; c < C; ++c, x += stepX) {
            const uint32_t left = c == 0 ? C - 1 : c - 1;
            const uint32_t right = c + 1 == C ? 0 : c + 1;
            const float y = row[c].height;
            // Combined below, these make n.x the left column of neighbours minus the right one,
            // and n.z the row above minus the row below. With y fixed at 1 the vector cannot be
            // zero, and flat water gives (0, 1, 0).
            const float d1 = above[left].height - below[right].height;
            const float d2 = above[c].height - below[c].height;
            const float d3 = above[right].height - below[left].height;
            const float d4 = row[left].height - row[right].height;
            D3DXVECTOR3 n(d1 - d3 + d4, 1.0f, d1 + d2 + d3);
            Vec3Normalize(&n, &n);
            D3DXVECTOR3 v(eye.x - x, eye.y - y, eye.z - z);
            Vec3Normalize(&v, &v);
            const float cosine = v.x * n.x + v.y * n.y + v.z * n.z;
            const long i = std::clamp(std::lrint(255.0f * cosine), 0L, 255L);
            const Refraction& entry = table[static_cast<size_t>(i)];
            const D3DXVECTOR3 q(entry.m * (entry.k * n.x + v.x), entry.m * (entry.k * n.y + v.y),
                                entry.m * (entry.k * n.z + v.z));
            // Where the refracted ray meets a sphere of radius 35 about (0, 20, 0); a ray that
            // misses it (corners of very wide pictures) is not bent.
            const D3DXVECTOR3 p(x, y - 20.0f, z);
            // Solves t² + Bt + D = 0 for the far crossing; q is close to unit length, so t² needs
            // no factor. At the centre of flat water seen from straight above, B is 40 and D is
            // 400 - 1225 = -825, the root is 70 and the distance 15, which refractionDepth 0.2
            // reduces to 3.
            const float B = 2.0f * (q.x * p.x + q.y * p.y + q.z * p.z);
            const float D = p.x * p.x + p.y * p.y + p.z * p.z - 1225.0f;
            const float discriminant = B * B - 4.0f * D;
            const float t = discriminant >= 0.0f ? (std::sqrt(discriminant) - B) * 0.5f * refractionDepth : 0.0f;
            Vertex& vertex = rowOut[c];
            vertex = {x, y, z, n.x, n.y, n.z, entry.colour,
                      shrink * (x + t * q.x) * inverseWidth_ + 0.5f, shrink * (z + t * q.z) * inverseDepth_ + 0.5f};
        }
    }
    vertices_->Unlock();
    return D3D_OK;
}

HRESULT WaterSurface::DrawSurface(IDirect3DDevice9* device) const {
    if (!device || !vertices_ || !indices_) return E_FAIL;
    device->SetVertexShader(nullptr);
    device->SetFVF(Vertex::kFVF);
    device->SetStreamSource(0, vertices_.Get(), 0, sizeof(Vertex));
    device->SetIndices(indices_.Get());
    return device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, nodeCount_, 0, 2 * nodeCount_ - 2);
}

const WaterSurface::RefractionTable& WaterSurface::SharedRefractionTable() {
    static const RefractionTable table = [] {
        RefractionTable t{};
        for (int i = 0; i < 256; ++i) {
            // Dividing by 256 keeps the cosine below 1, so b and c stay above 0 and can be divided
            // by.
            const float a = static_cast<float>(i) / 256.0f;
            const float b = std::sin(std::acos(a));
            const float c = b / 1.333f;
            const float d = std::cos(std::asin(c));
            t[i].k = (b / c) * d - a;
            t[i].m = -c / b;
            // The cube's top byte becomes the alpha and the colour channels stay 0: entry 0 gives
            // alpha 253, entry 128 gives 31 and entry 255 gives 0, so water seen at a shallow
            // angle has the highest alpha.
            const uint32_t cube = static_cast<uint32_t>((255 - i) * (255 - i) * (255 - i));
            t[i].colour = (cube & 0xFFFF0000u) << 8;
        }
        return t;
    }();
    return table;
}

void WaterSurface::FillRefractionTable() {
    if (!refraction_) refraction_ = &SharedRefractionTable();
}
