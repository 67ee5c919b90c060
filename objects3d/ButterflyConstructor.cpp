/*
 * Supplies the meshes, pictures and frames for butterflies. Each node carries an AC_Butterfly as
 * its controller, and its two child frames reach the wings inside that controller through
 * WingLink. Bodies go into the draw list of model 0 and wings into that of model 1.
 */
#include "objects3d/ButterflyConstructor.h"

#include "document/ReaderRegistry.h"
#include "objects3d/ButterflyAnimation.h"
#include "platform/Math3D.h"

GW_REGISTER_CONSTRUCTOR(DS_ButterflyConstructor);

DS_ButterflyConstructor::DS_ButterflyConstructor() {
    Mesh().Assign(LinkKey{L"common_res.dll", kWingMeshId});
    Size().Store(100);
    SetAreaFlag(1);
}

// Members are copied by hand: one left out here would silently take its default in a copy.
DS_ButterflyConstructor::DS_ButterflyConstructor(const DS_ButterflyConstructor& other)
    : DS_3D_Obj_Ctrl(other),
      bodyPicture_(other.bodyPicture_),
      bodyMesh_(other.bodyMesh_),
      valueA_(other.valueA_),
      valueB_(other.valueB_),
      wingScale_(other.wingScale_) {}

DS_ButterflyConstructor::~DS_ButterflyConstructor() = default;

void DS_ButterflyConstructor::BuildModels(std::vector<DS_Model>& models) {
    FillModel(models[0], bodyMesh_, bodyPicture_);
    FillModel(models[1], Mesh(), Picture());
    models[1].SetTwoSided(true);
}

void DS_ButterflyConstructor::AttachNodes(std::vector<std::unique_ptr<DS_3DNode>>& nodes, std::vector<DS_Model>& models) {
    // The draw lists hold plain pointers to frames the nodes own, so they are emptied before being
    // filled from the nodes that exist now.
    models[0].DrawList().clear();
    models[1].DrawList().clear();
    for (const auto& node : nodes) {
        for (DS_Frame* wing : node->Children()) models[1].DrawList().push_back(wing);
        models[0].DrawList().push_back(node.get());
    }
}

std::unique_ptr<DS_3DNode> DS_ButterflyConstructor::CreateNode() {
    auto node = std::make_unique<DS_3DNode>();
    auto flight = std::make_unique<AC_Butterfly>(*this);
    // Taken before the move: ownership passes to the node, but the object stays where it is, so
    // the reference remains good for linking the wings.
    AC_Butterfly& butterfly = *flight;
    node->SetController(std::move(flight));
    D3DXMATRIX scale, turn;
    MatrixScaling(&scale, 0.5f, 0.5f, 0.5f);
    MatrixRotationY(&turn, 3.1415927f / 2.0f);
    MatrixMultiply(&node->Local(), &scale, &turn);
    for (AC_ButterflyWing* wing : {&butterfly.Wing1(), &butterfly.Wing2()}) {
        auto frame = std::make_unique<DS_Frame>();
        // The wing scale is read once here; changing it later affects only nodes created
        // afterwards.
        MatrixScaling(&frame->Local(), wingScale_, wingScale_, wingScale_);
        frame->SetController(std::make_unique<WingLink>(*wing));
        node->AddPart(std::move(frame));
    }
    return node;
}
