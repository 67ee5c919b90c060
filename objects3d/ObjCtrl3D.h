#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/FieldList.h"
#include "document/FileLink.h"
#include "layers/Model.h"
#include "objects3d/Node3D.h"
#include "params/ControlBindings.h"
#include "params/MediaParamT.h"
#include "scene/ABObj.h"
#include "scene/ViewObjCtrl.h"

class DS_3DObjArray;

// Constructor of 3D objects that live in an area of the picture (butterflies, clocks): a count
// of nodes, their size, a picture and a mesh; the families build the two models and the nodes
// with their controllers.
//
// Stream form, "DS_3D_Obj_Ctrl" version 1: count, size (unsigned each), the picture link, the
// mesh link, then the "DS_ViewObjCtrl" section.
class DS_3D_Obj_Ctrl : public DS_ViewObjCtrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_3D_Obj_Ctrl";
    static constexpr int32_t kCurrentVersion = 1;

    DS_3D_Obj_Ctrl();
    DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other);
    ~DS_3D_Obj_Ctrl() override;

    template <class V>
    void Fields(V& v) {
        v(L"Count", count_);
        v(L"Size", size_);
        v(L"Picture", picture_);
        v(L"Mesh", mesh_);
        v.Section(static_cast<DS_ViewObjCtrl&>(*this));
    }

    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;

    // Fills the render object's two models.
    virtual void BuildModels(std::vector<DS_Model>& models) = 0;
    // Puts the nodes (and their parts) into the models' draw lists.
    virtual void AttachNodes(std::vector<std::unique_ptr<DS_3DNode>>& nodes, std::vector<DS_Model>& models);
    // A new node with its parts and controllers.
    virtual std::unique_ptr<DS_3DNode> CreateNode() = 0;
    // The family's answer to the editor's query: 1 for clocks, else 0.
    virtual int32_t KindQuery() const { return 0; }

    MediaParamT<unsigned int>& Count() { return count_; }
    MediaParamT<unsigned int>& Size() { return size_; }
    const MediaParamT<unsigned int>& Size() const { return size_; }
    DS_ImageFileLink& Picture() { return picture_; }
    DS_MeshFile& Mesh() { return mesh_; }

protected:
    // model := the link's mesh (stride 32) with the picture's current frame as texture.
    static void FillModel(DS_Model& model, const DS_MeshFile& mesh, const DS_ImageFileLink& picture);

private:
    MediaParamT<unsigned int> count_{1};
    MediaParamT<unsigned int> size_{50};
    DS_ImageFileLink picture_;
    DS_MeshFile mesh_;
};

// The render object of a DS_3D_Obj_Ctrl: its nodes (as many as the count, at most kMaxNodes,
// rebuilt when the count changes) drawn with two models.
class DS_3DObjArray : public DS_ABObj {
public:
    // More nodes than this are not made, whatever a document asks for: each costs a few
    // hundred bytes and a draw call, and a damaged count could ask for billions.
    static constexpr unsigned int kMaxNodes = 1000;

    explicit DS_3DObjArray(std::unique_ptr<DS_ABObj_Constructor> constructor);
    ~DS_3DObjArray() override;

    void Draw(DS_ABRender& renderer) override;
    bool HitTest(const POINT* point) const override;
    void AdvanceFrame(float localTime) override;

    DS_3D_Obj_Ctrl& Controls() const { return *controls_; }
    const std::vector<std::unique_ptr<DS_3DNode>>& Nodes() const { return nodes_; }
    std::vector<DS_Model>& Models() { return models_; }

private:
    void OnCountChanged(unsigned int count);

    DS_3D_Obj_Ctrl* controls_;
    std::vector<std::unique_ptr<DS_3DNode>> nodes_;
    std::vector<DS_Model> models_;
    ControlBindings<DS_3DObjArray> countBinding_{this};
};
