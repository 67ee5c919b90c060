#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <memory>
#include <vector>

class DS_Frame;

// Computes a frame's world matrix in place of its local matrix (animation controllers of the
// 3D objects do this; some also set the frame's winding).
class FrameController {
public:
    virtual ~FrameController() = default;
    virtual void ComputeWorld(DS_Frame& frame, D3DXMATRIX& world) = 0;
};

// A transform node: the world matrix is what the layer sets as world transform when it draws
// the geometry attached to the frame. Children are not owned; the controller is.
class DS_Frame {
public:
    DS_Frame();
    DS_Frame(DS_Frame&&) noexcept = default;
    DS_Frame& operator=(DS_Frame&&) noexcept = default;
    DS_Frame(const DS_Frame&) = delete;
    DS_Frame& operator=(const DS_Frame&) = delete;
    ~DS_Frame();

    // world = controller's result (or local), then × parent when a parent is given; then the
    // children are updated with this world matrix.
    void Update(const D3DXMATRIX* parentWorld = nullptr);

    D3DXMATRIX& World() { return world_; }
    const D3DXMATRIX& World() const { return world_; }
    D3DXMATRIX& Local() { return local_; }
    const D3DXMATRIX& Local() const { return local_; }

    void SetController(std::unique_ptr<FrameController> controller) { controller_ = std::move(controller); }
    FrameController* Controller() const { return controller_.get(); }

    // Set: the layer culls counter-clockwise faces when drawing this frame; clear: clockwise.
    bool WindingCounterClockwise() const { return windingCcw_; }
    void SetWindingCounterClockwise(bool ccw) { windingCcw_ = ccw; }

    void AddChild(DS_Frame* child) { children_.push_back(child); }
    void ClearChildren() { children_.clear(); }

    // The bounding sphere of the geometry drawn at this frame (radius 0: none recorded).
    struct Sphere {
        float radius = 0.0f;
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };
    const Sphere& BoundingSphere() const { return sphere_; }
    void SetBoundingSphere(const Sphere& sphere) { sphere_ = sphere; }
    const std::vector<DS_Frame*>& Children() const { return children_; }

private:
    D3DXMATRIX world_;
    D3DXMATRIX local_;
    std::unique_ptr<FrameController> controller_;
    bool windingCcw_ = true;
    std::vector<DS_Frame*> children_;
    Sphere sphere_;
};
