/*
 * Runs a set of 3D objects from one constructor. The render object receives a clone of the
 * constructor, lets it fill two models, and creates or drops nodes as the count changes. Per frame
 * it advances the simulation, updates the nodes and draws the two models in order.
 */
#include "objects3d/ObjCtrl3D.h"

#include <stdexcept>

#include "document/DocResManager.h"
#include "scene/ABRender.h"

DS_3D_Obj_Ctrl::DS_3D_Obj_Ctrl() = default;

DS_3D_Obj_Ctrl::DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other)
    : DS_ViewObjCtrl(other), count_(other.count_), size_(other.size_), picture_(other.picture_), mesh_(other.mesh_) {}

DS_3D_Obj_Ctrl::~DS_3D_Obj_Ctrl() = default;

std::unique_ptr<DS_ABObj> DS_3D_Obj_Ctrl::CreateRenderObject() const { return std::make_unique<DS_3DObjArray>(Clone()); }

// A family that does not override this leaves its nodes out of the draw lists.
void DS_3D_Obj_Ctrl::AttachNodes(std::vector<std::unique_ptr<DS_3DNode>>&, std::vector<DS_Model>&) {}

void DS_3D_Obj_Ctrl::FillModel(DS_Model& model, const DS_MeshFile& mesh, const DS_ImageFileLink& picture) {
    model.SetMesh(mesh.GetMesh(kMeshVertexSize));
    TextureSet* set = picture.GetTextureSet();
    model.SetTexture(set ? set->CurrentFrame() : nullptr);
}

DS_3DObjArray::DS_3DObjArray(std::unique_ptr<DS_ABObj_Constructor> constructor)
    : DS_ABObj(std::move(constructor)), controls_(dynamic_cast<DS_3D_Obj_Ctrl*>(&Constructor())) {
    if (!controls_) throw std::invalid_argument("a 3D object array plays a 3D object constructor");
    // The families fill models 0 and 1 by index, so both must exist before BuildModels, and the
    // count is bound only once they are ready for AttachNodes.
    models_.resize(2);
    controls_->BuildModels(models_);
    countBinding_.Bind(controls_->Count(), &DS_3DObjArray::OnCountChanged);
}

DS_3DObjArray::~DS_3DObjArray() {
    // The nodes' controllers observe the constructor's parameters: they go first.
    countBinding_.Clear();
    for (DS_Model& model : models_) model.DrawList().clear();
    nodes_.clear();
}

// Nodes are added and removed at the end: going from 5 to 3 drops the last two and the others keep
// their state. AttachNodes must follow, because the draw lists may still point to dropped nodes.
void DS_3DObjArray::OnCountChanged(unsigned int count) {
    if (count > kMaxNodes) count = kMaxNodes;
    while (nodes_.size() < count) nodes_.push_back(controls_->CreateNode());
    while (nodes_.size() > count) nodes_.pop_back();
    controls_->AttachNodes(nodes_, models_);
}

void DS_3DObjArray::Draw(DS_ABRender& renderer) {
    renderer.DrawModel(models_[0]);
    renderer.DrawModel(models_[1]);
}

bool DS_3DObjArray::HitTest(const POINT* point) const {
    return point && controls_->ContainsPoint(static_cast<float>(point->x), static_cast<float>(point->y));
}

void DS_3DObjArray::AdvanceFrame(float localTime) {
    // The step comes first because the controllers read the constructor's step size and time
    // during Update.
    controls_->SimulationStep(localTime);
    for (const auto& node : nodes_) node->Update(nullptr);
}
