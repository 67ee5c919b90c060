/*
 * Sets up a clock: its rectangle, its two models and its node with two hands. Size and centre are
 * the inputs, and UpdateRectangle derives the four edges that GetAreaQuad and ContainsPoint use.
 * BuildModels remembers the render object's models so that a later change of the dial picture can
 * reach model 0. CreateNode then makes the dial frame, moved by AC_Static, and the hand frames,
 * turned by AC_ClockArrow.
 */
#include "objects3d/ClockConstructor.h"

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "platform/Math3D.h"
#include "scene/LayerMetrics.h"

GW_REGISTER_CONSTRUCTOR(DS_ClockConstructor);

DS_ClockConstructor::DS_ClockConstructor() {
    Mesh().Assign(LinkKey{L"common_res.dll", kMeshId});
    Picture().Assign(LinkKey{L"common_res.dll", kDialPictureId});
    Size().Store(400);
    const LayerMetrics& metrics = CurrentLayerMetrics();
    rectangle_.extraX.Store(metrics.pictureWidth / 2);
    rectangle_.extraY.Store(metrics.pictureHeight / 2);
    UpdateRectangle();
    BindGeometry();
}

DS_ClockConstructor::DS_ClockConstructor(const DS_ClockConstructor& other)
    : DS_3D_Obj_Ctrl(other), rectangle_(other.rectangle_), handPicture_(other.handPicture_), timeSource_(other.timeSource_) {
    // The copy has to bind to its own parameters. models_ is not copied either and stays null
    // until BuildModels runs on the copy.
    BindGeometry();
}

DS_ClockConstructor::~DS_ClockConstructor() = default;

void DS_ClockConstructor::BindGeometry() {
    geometry_.Bind(Size(), &DS_ClockConstructor::UpdateRectangle);
    geometry_.Bind(rectangle_.extraX, &DS_ClockConstructor::UpdateRectangle);
    geometry_.Bind(rectangle_.extraY, &DS_ClockConstructor::UpdateRectangle);
    geometry_.Bind(Picture(), &DS_ClockConstructor::OnPictureChanged);
}

void DS_ClockConstructor::UpdateRectangle() {
    // Size 400 around centre (960, 540) gives left 760, right 1160, top 340, bottom 740. The
    // halving is in whole numbers, so size 401 gives the same edges. The edges are not bound, so
    // setting them does not call this method again.
    const int half = static_cast<int>(Size().Value() / 2);
    const int cx = rectangle_.extraX.Value(), cy = rectangle_.extraY.Value();
    rectangle_.left.Set(cx - half);
    rectangle_.right.Set(cx + half);
    rectangle_.top.Set(cy - half);
    rectangle_.bottom.Set(cy + half);
}

void DS_ClockConstructor::OnPictureChanged() {
    // The picture can change before a render object has called BuildModels; there is no texture to
    // replace then.
    if (!models_ || models_->empty()) return;
    TextureSet* set = Picture().GetTextureSet();
    (*models_)[0].SetTexture(set ? set->CurrentFrame() : nullptr);
}

ScreenQuad DS_ClockConstructor::GetAreaQuad() const {
    return ScreenQuad::FromRect(static_cast<float>(rectangle_.left.Value()), static_cast<float>(rectangle_.top.Value()),
                                static_cast<float>(rectangle_.right.Value()), static_cast<float>(rectangle_.bottom.Value()));
}

bool DS_ClockConstructor::ContainsPoint(float x, float y) const { return rectangle_.Contains(x, y); }

void DS_ClockConstructor::BuildModels(std::vector<DS_Model>& models) {
    FillModel(models[0], Mesh(), Picture());
    FillModel(models[1], Mesh(), handPicture_);
    models[0].SetTwoSided(true);
    models[1].SetTwoSided(true);
    // A borrowed pointer: the vector belongs to the render object and must stay in place while
    // picture changes can arrive.
    models_ = &models;
}

void DS_ClockConstructor::AttachNodes(std::vector<std::unique_ptr<DS_3DNode>>& nodes, std::vector<DS_Model>& models) {
    // Both lists are rebuilt, so that a count that shrinks leaves no hands of removed clocks.
    models[0].DrawList().clear();
    models[1].DrawList().clear();
    for (const auto& node : nodes) {
        // Hands and dials go to separate lists because they use different pictures; model 0 is
        // drawn first, so the hands come after the dials.
        for (DS_Frame* hand : node->Children()) models[1].DrawList().push_back(hand);
        models[0].DrawList().push_back(node.get());
    }
}

std::unique_ptr<DS_3DNode> DS_ClockConstructor::CreateNode() {
    auto node = std::make_unique<DS_3DNode>();
    D3DXMATRIX a, b;
    MatrixScaling(&a, 0.01f, 0.01f, 0.01f);
    // The quarter turn about x lays the dial in the picture plane. The mesh's y axis becomes
    // depth, so the hands' turn about y runs within the picture, and its z axis points to smaller
    // y, towards 12 o'clock.
    MatrixRotationX(&b, 3.1415927f / 2.0f);
    MatrixMultiply(&node->Local(), &a, &b);
    node->SetController(std::make_unique<AC_Static>(*this));

    const struct {
        bool hour;
        float length, offset;
    } hands[] = {{true, 0.3f, 10.0f}, {false, 0.38f, 13.0f}};
    for (const auto& hand : hands) {
        auto frame = std::make_unique<DS_Frame>();
        MatrixScaling(&a, 0.01f, 1.0f, hand.length);
        // The offset is later scaled by the node's 0.01 and by the size: at size 400 the hour
        // hand's 10 becomes 10 × 0.01 × 400 = 40 picture units from the centre.
        MatrixTranslation(&b, 0.0f, 0.0f, hand.offset);
        MatrixMultiply(&frame->Local(), &a, &b);
        // The source is handed over by value, so SetTimeSource affects only nodes created after
        // it.
        frame->SetController(std::make_unique<AC_ClockArrow>(hand.hour, timeSource_));
        node->AddPart(std::move(frame));
    }
    return node;
}
