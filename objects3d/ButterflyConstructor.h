#pragma once
#include <memory>

#include "objects3d/ObjCtrl3D.h"
#include "params/ScaledParams.h"

// Butterflies that fly about in the area: a body (model 0: body mesh and picture) and two
// wings per butterfly (model 1: the inherited mesh and picture, drawn from both sides), moved by
// AC_Butterfly.
//
// Stream form, "DS_ButterflyConstructor" version 2: the body picture link, the body mesh link,
// values A and B (unsigned each), the wing scale (float, from version 2; 1 before), then the
// "DS_3D_Obj_Ctrl" section.
class DS_ButterflyConstructor : public DS_3D_Obj_Ctrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_ButterflyConstructor";
    static constexpr int32_t kCurrentVersion = 2;
    static constexpr int32_t kBodyPictureId = 6;
    static constexpr int32_t kBodyMeshId = 68;
    static constexpr int32_t kWingMeshId = 69;

    DS_ButterflyConstructor();
    DS_ButterflyConstructor(const DS_ButterflyConstructor& other);
    ~DS_ButterflyConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"BodyPicture", bodyPicture_);
        v(L"BodyMesh", bodyMesh_);
        v(L"ValueA", valueA_);
        v(L"ValueB", valueB_);
        v(L"WingScale", wingScale_, 2);
        v.Section(static_cast<DS_3D_Obj_Ctrl&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void BuildModels(std::vector<DS_Model>& models) override;
    void AttachNodes(std::vector<std::unique_ptr<DS_3DNode>>& nodes, std::vector<DS_Model>& models) override;
    std::unique_ptr<DS_3DNode> CreateNode() override;

    DS_ImageFileLink& BodyPicture() { return bodyPicture_; }
    DS_MeshFile& BodyMesh() { return bodyMesh_; }
    UINTSclaleTo<float>& ValueA() { return valueA_; }
    UINTSclaleTo<float>& ValueB() { return valueB_; }
    float WingScale() const { return wingScale_; }
    void SetWingScale(float scale) { wingScale_ = scale; }

private:
    DS_ImageFileLink bodyPicture_{L"common_res.dll", kBodyPictureId};
    DS_MeshFile bodyMesh_{L"common_res.dll", kBodyMeshId};
    UINTSclaleTo<float> valueA_{50};
    UINTSclaleTo<float> valueB_{50};
    float wingScale_ = 1.0f;
};
