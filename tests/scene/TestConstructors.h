#pragma once
// Small constructor families for tests: a coloured rectangle over the constructor's area and a
// sprite-property constructor, both registered in the constructor family like the program's.
#include <memory>

#include "particles/SpriteArray.h"
#include "particles/Vertex.h"
#include "scene/ABObj.h"
#include "scene/ABRender.h"
#include "scene/BaseSpriteProp.h"
#include "scene/ViewObjCtrl.h"

class Test_AreaConstructor : public DS_ViewObjCtrl {
public:
    static constexpr const wchar_t* kClassName = L"Test_AreaConstructor";
    static constexpr int32_t kCurrentVersion = 1;

    template <class V>
    void Fields(V& v) {
        v(L"Colour", colour);
        v.Section(static_cast<DS_ViewObjCtrl&>(*this));
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    uint32_t colour = 0xFF0000FFu;  // Direct3D ARGB
};

// One sprite covering the constructor's area, its alpha following the timeline.
class Test_AreaObject : public DS_ABObj {
public:
    explicit Test_AreaObject(std::unique_ptr<DS_ABObj_Constructor> constructor) : DS_ABObj(std::move(constructor)) {}
    void Draw(DS_ABRender& renderer) override;
    void AdvanceFrame(float localTime) override { lastLocalTime = localTime; }

    float lastLocalTime = -1.0f;
    DS_SpriteArrayT<DX_V::PCT> sprites;
};

class Test_SpriteConstructor : public DS_BaseSpriteProp {
public:
    static constexpr const wchar_t* kClassName = L"Test_SpriteConstructor";
    static constexpr int32_t kCurrentVersion = 1;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_BaseSpriteProp&>(*this));
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }
};

// A renderer standing for the layer: it only knows its device.
class Test_Renderer : public DS_ABRender {
public:
    explicit Test_Renderer(IDirect3DDevice9* device) : device_(device) {}
    IDirect3DDevice9* RenderDevice() const override { return device_; }
    void Write(DS_IOF_Virtual&) const override {}

private:
    IDirect3DDevice9* device_;
};
