#pragma once
#include <cstdint>

#include "document/FieldList.h"
#include "document/FileLink.h"
#include "document/Item.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "scene/NotifyingField.h"

class DS_SceneView;

// A layer's camera: still, or zooming into the picture and panning slowly towards random
// targets, eased with a half cosine; a pan segment is either a 0.5 s pause or a 5 to 7 s move
// on the pan clock. It also names the picture of the border bars.
class DSM_Camera : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DSM_Camera";
    static constexpr int32_t kCurrentVersion = 2;
    static constexpr int32_t kBorderPictureModuleId = 6;

    DSM_Camera();
    DSM_Camera(const DSM_Camera& other);
    // Takes every setting and the pan state of another camera (what a layer does with the
    // camera section it has just read).
    DSM_Camera& operator=(const DSM_Camera& other);

    template <class V>
    void Fields(V& v) {
        v(L"Motion", motion_);
        auto zoom = SetWhenRead(zoom_);
        v(L"Zoom", zoom);
        auto panSpeed = SetWhenRead(panSpeed_);
        v(L"PanSpeed", panSpeed);
        v(L"BorderPicture", borderPicture_, 2);
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    // The slide became current: the camera runs and pans from the centre. Reports whether it
    // was running already.
    bool StartCamera();
    // Moves the pan clock to the slide-show time t and gives the scene view its camera matrix.
    void AdvanceFrame(float t, DS_SceneView& view);

    struct PanState {
        float startX = 0.0f, targetX = 0.0f, startY = 0.0f, targetY = 0.0f;
        float segmentStart = 0.0f, segmentEnd = 0.0f;
    };
    const PanState& Pan() const { return pan_; }
    // Pan position of the last AdvanceFrame.
    float PanX() const { return panX_; }
    float PanY() const { return panY_; }

    MediaParamT<int>& Motion() { return motion_; }
    UINTSclaleTo<float>& ZoomParam() { return zoom_; }
    MediaSpeedParam& PanSpeed() { return panSpeed_; }
    MediaParamTB<int>& Running() { return running_; }
    DS_ImageFileLink& BorderPicture() { return borderPicture_; }
    const DS_ImageFileLink& BorderPicture() const { return borderPicture_; }
    float ZoomFactor() const { return zoom_.Output(); }

private:
    void StartSegment(float d);

    MediaParamT<int> motion_{0};
    UINTSclaleTo<float> zoom_{120, 0.01f};
    MediaSpeedParam panSpeed_{50, 0.02f};
    MediaParamTB<int> running_{0};
    DS_ImageFileLink borderPicture_{L"common_res.dll", kBorderPictureModuleId};
    PanState pan_;
    float panX_ = 0.0f, panY_ = 0.0f;
};
