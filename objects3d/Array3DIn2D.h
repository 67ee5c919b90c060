#pragma once
#include <windows.h>
#include <d3dx9math.h>

#include <memory>
#include <string>
#include <vector>

#include "document/FieldList.h"
#include "document/ResourceRecord.h"
#include "layers/Model.h"
#include "params/ControlBindings.h"
#include "params/MediaParamT.h"
#include "scene/ABObj.h"
#include "scene/ABObjConstructor.h"

class DS_3D_in_2D_array;

// How a stream of 3D objects moves: their diameter in pixels, the direction (whole degrees,
// 0 right, 90 up) with its unit vector and the one across it, speed, sway, turn rate and spin.
class FlowParameters {
public:
    FlowParameters();
    FlowParameters(const FlowParameters& other);
    FlowParameters& operator=(const FlowParameters&) = delete;

    // The vectors follow the direction; a reader that stores the direction without notifying
    // calls this.
    void UpdateDirectionVectors();
    const D3DXVECTOR4& DirectionVector() const { return directionVector_; }
    const D3DXVECTOR4& CrossVector() const { return crossVector_; }

    MediaParamT<unsigned int> size{0};
    MediaParamT<unsigned int> direction{0};
    MediaParamT<unsigned int> speed{50};
    MediaParamT<unsigned int> sway{0};
    MediaParamT<unsigned int> turnRate{0};
    MediaParamT<unsigned int> spin{100};

private:
    void OnDirectionChanged(unsigned int) { UpdateDirectionVectors(); }

    D3DXVECTOR4 directionVector_{1.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 crossVector_{0.0f, -1.0f, 0.0f, 0.0f};
    ControlBindings<FlowParameters> directionBinding_{this};
};

// A stream of 3D objects (falling leaves) drifting over the whole picture and tumbling, drawn
// from a mesh and picture the constructor carries itself.
//
// Stream form, "DS_3D_in_2D_array_Constructor" version 1: the object's name (a string, stored
// again in the nested section), count (unsigned), the mesh record, the texture record, size,
// speed, sway, turn rate, spin, direction (unsigned each), then the "DS_ABObj_Constructor"
// section.
class DS_3D_in_2D_array_Constructor : public DS_ABObj_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_3D_in_2D_array_Constructor";
    static constexpr int32_t kCurrentVersion = 1;

    DS_3D_in_2D_array_Constructor();
    DS_3D_in_2D_array_Constructor(const DS_3D_in_2D_array_Constructor& other);
    ~DS_3D_in_2D_array_Constructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"NameCopy", nameCopy_);
        v(L"Count", count_);
        v(L"MeshFile", meshRecord_);
        v(L"TextureFile", textureRecord_);
        v(L"Size", flow_.size);
        v(L"Speed", flow_.speed);
        v(L"Sway", flow_.sway);
        v(L"TurnRate", flow_.turnRate);
        v(L"Spin", flow_.spin);
        v(L"Direction", flow_.direction);
        v.Section(static_cast<DS_ABObj_Constructor&>(*this));
    }
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    // The name goes first as well: the copy is refreshed from the object's name.
    void Write(DS_IOF_Virtual& stream) const override;
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;

    MediaParamT<unsigned int>& Count() { return count_; }
    FlowParameters& Flow() { return flow_; }
    const FlowParameters& Flow() const { return flow_; }
    ResourceRecord& MeshRecord() { return meshRecord_; }
    ResourceRecord& TextureRecord() { return textureRecord_; }
    const std::wstring& NameCopy() const { return nameCopy_; }
    DS_3D_in_2D_array* RenderObject() const { return renderObject_; }
    void SetRenderObject(DS_3D_in_2D_array* object) { renderObject_ = object; }

private:
    DS_3D_in_2D_array* renderObject_ = nullptr;
    mutable std::wstring nameCopy_;
    ResourceRecord meshRecord_;
    ResourceRecord textureRecord_;
    MediaParamT<unsigned int> count_{0};
    FlowParameters flow_;
};

// The falling objects: one model whose own frame's children are the objects' frames, each
// turning about the mesh's centre under a DS_LeafFallAnim.
class DS_3D_in_2D_array : public DS_ABObj {
public:
    // More objects than this are not made, whatever a document asks for.
    static constexpr unsigned int kMaxObjects = 5000;

    explicit DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> constructor);
    ~DS_3D_in_2D_array() override;

    void Draw(DS_ABRender& renderer) override;
    void AdvanceFrame(float localTime) override;

    const DS_Model& Model() const { return model_; }
    const std::vector<std::unique_ptr<DS_Frame>>& Objects() const { return objects_; }

private:
    DS_3D_in_2D_array_Constructor* controls_;
    DS_Model model_;
    std::vector<std::unique_ptr<DS_Frame>> objects_;
};
