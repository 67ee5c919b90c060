#pragma once
#include <memory>
#include <vector>

#include "objects3d/ClockAnimation.h"
#include "objects3d/ObjCtrl3D.h"
#include "params/MediaRectangle.h"

// An analogue clock showing the local time: a dial (model 0: the inherited mesh and picture)
// and two hands (model 1: the same mesh with the hand picture), both drawn from both sides. The
// clock rectangle is the square of side `size` around its centre (extraX, extraY), kept in step
// whenever the size or the centre changes.
//
// Stream form, "DS_ClockConstructor" version 1: the clock rectangle, the hand picture link, then
// the "DS_3D_Obj_Ctrl" section.
class DS_ClockConstructor : public DS_3D_Obj_Ctrl {
public:
    static constexpr const wchar_t* kClassName = L"DS_ClockConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kMeshId = 70;
    static constexpr int32_t kDialPictureId = 71;
    static constexpr int32_t kHandPictureId = 72;

    // The centre is the middle of the current layer picture.
    DS_ClockConstructor();
    DS_ClockConstructor(const DS_ClockConstructor& other);
    ~DS_ClockConstructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"ClockRectangle", rectangle_);
        v(L"HandPicture", handPicture_);
        v.Section(static_cast<DS_3D_Obj_Ctrl&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    ScreenQuad GetAreaQuad() const override;
    bool ContainsPoint(float x, float y) const override;
    void BuildModels(std::vector<DS_Model>& models) override;
    void AttachNodes(std::vector<std::unique_ptr<DS_3DNode>>& nodes, std::vector<DS_Model>& models) override;
    std::unique_ptr<DS_3DNode> CreateNode() override;
    int32_t KindQuery() const override { return 1; }

    MediaRectangle& ClockRectangle() { return rectangle_; }
    const MediaRectangle& ClockRectangle() const { return rectangle_; }
    DS_ImageFileLink& HandPicture() { return handPicture_; }

    // Where the hands read the time (the system's local time unless a test says otherwise);
    // copies keep it.
    void SetTimeSource(LocalTimeSource source) { timeSource_ = source; }

private:
    void BindGeometry();
    void UpdateRectangle();
    void OnPictureChanged();

    MediaRectangle rectangle_;
    DS_ImageFileLink handPicture_{L"common_res.dll", kHandPictureId};
    ControlBindings<DS_ClockConstructor> geometry_{this};
    std::vector<DS_Model>* models_ = nullptr;
    LocalTimeSource timeSource_ = SystemLocalTime;
};
