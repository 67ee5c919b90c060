#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>
#include <vector>

// A water surface simulated on a grid of nodes (height and velocity each) in the x-z plane: drops
// push nodes down, every sub-step pulls each node towards the weighted mean of its eight
// neighbours and damps it, so drops spread as rings. After each frame's sub-steps every node
// becomes one vertex, lit through its normal, whose texture coordinate is bent by refraction
// into water of index 1.333, so the picture beneath wobbles where the rings pass. The grid is
// drawn as one triangle strip that spirals inwards from the border.
class WaterSurface {
public:
    // At most this many nodes, so that 16-bit indices reach every one.
    static constexpr uint32_t kMaxNodes = 65536;
    static constexpr uint32_t kSmallestSide = 4;

    struct Node {
        float height = 0.0f;
        float velocity = 0.0f;
    };
    // Indexed by 255 × the cosine between the surface normal and the direction to the eye.
    struct Refraction {
        float k = 0.0f;
        float m = 0.0f;
        D3DCOLOR colour = 0;
    };
    using RefractionTable = std::array<Refraction, 256>;

    struct Vertex {
        static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
        float x, y, z;
        float nx, ny, nz;
        D3DCOLOR colour;
        float u, v;
    };

    WaterSurface();
    WaterSurface(const WaterSurface&) = delete;
    WaterSurface& operator=(const WaterSurface&) = delete;
    ~WaterSurface();

    // The grid for a width × depth extent: density × 128 columns, rows in the extent's
    // proportion times aspect, both even, at most kMaxNodes; every node at rest. The buffers are
    // made again on the device (none without one).
    void ResizeGrid(IDirect3DDevice9* device, float width, float depth, float aspect, float density);
    // Index and vertex buffer, each only when missing. Returns the first failure.
    HRESULT CreateBuffers(IDirect3DDevice9* device);
    void ReleaseBuffers();

    // A drop at a random inner node.
    void AddDrop();
    // A drop at the node of the given row and column (inner nodes only; others are ignored).
    void AddDropAt(uint32_t row, uint32_t column);
    // The four sub-steps of one frame.
    void Step();
    // One frame: the sub-steps, then the vertices written for an eye at `eye`.
    HRESULT UpdateSurface(const D3DXVECTOR3& eye);
    // The vertices of the current heights for an eye at `eye`.
    HRESULT WriteVertices(const D3DXVECTOR3& eye);
    HRESULT DrawSurface(IDirect3DDevice9* device) const;
    // The process-wide table, filled once.
    void FillRefractionTable();
    static const RefractionTable& SharedRefractionTable();

    // The index order of the strip for a columns × rows grid: pairs of neighbouring nodes ring
    // by ring from the border inwards, 2 × columns × rows indices, those past the last node 0.
    static std::vector<uint16_t> SpiralIndices(uint32_t columns, uint32_t rows);
    // The same order written straight into `out` (room for 2 × columns × rows indices), as into
    // a locked index buffer: the grid is made again each time its slide comes back.
    static void WriteSpiralIndices(uint32_t columns, uint32_t rows, uint16_t* out);

    uint32_t Columns() const { return columns_; }
    uint32_t Rows() const { return rows_; }
    uint32_t NodeCount() const { return nodeCount_; }
    uint32_t IndexCount() const { return indexCount_; }
    float Width() const { return width_; }
    float Depth() const { return depth_; }
    float Mean() const { return mean_; }
    const Node& NodeAt(uint32_t row, uint32_t column) const { return nodes_[row * columns_ + column]; }
    const std::vector<Node>& Nodes() const { return nodes_; }
    bool HasBuffers() const { return indices_ && vertices_; }
    IDirect3DVertexBuffer9* VertexBuffer() const { return vertices_.Get(); }

    float stepFactor = 1.0f;
    float dropStrength = 0.5f;
    float damping = 0.99f;
    float refractionDepth = 0.2f;

private:
    float width_ = 0.0f, depth_ = 0.0f;
    float inverseWidth_ = 1.0f, inverseDepth_ = 1.0f;
    float mean_ = 0.0f;
    uint32_t indexCount_ = 0;
    uint32_t nodeCount_ = 16;
    std::vector<Node> nodes_;
    const RefractionTable* refraction_ = nullptr;
    uint32_t columns_ = 4, rows_ = 4;
    IDirect3DDevice9* device_ = nullptr;  // the device of the buffers, not owned
    Microsoft::WRL::ComPtr<IDirect3DIndexBuffer9> indices_;
    Microsoft::WRL::ComPtr<IDirect3DVertexBuffer9> vertices_;
};
