#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "document/FieldList.h"
#include "document/Item.h"
#include "scene/TimeLineControl.h"

class DS_ABObj;
class DS_ImageFileLink;

// What a constructor tells about its picture.
struct PictureInfo {
    const DS_ImageFileLink* link = nullptr;
    int32_t source = 0;  // 1: a package of the linked module
    int32_t reserved = 0;
    float uStep = 1.0f;  // width of one strip frame in texture coordinates
};

// Root of every object constructor: the serialisable description of a scene object (name and
// timeline here, everything else in the families) that creates the object's render object for
// a slide. Constructors are read polymorphically by class name (the constructor family of the
// reader registry).
class DS_ABObj_Constructor : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_ABObj_Constructor";
    static constexpr int32_t kCurrentVersion = 2;

    DS_ABObj_Constructor();
    // Tag, name and timeline settings; the copy's timeline starts a fresh cycle.
    DS_ABObj_Constructor(const DS_ABObj_Constructor& other);
    DS_ABObj_Constructor& operator=(const DS_ABObj_Constructor&) = delete;
    ~DS_ABObj_Constructor() override;

    template <class V>
    void Fields(V& v) {
        v(L"Name", name_);
        v(L"Timeline", timeline_, 2);
    }

    virtual PictureInfo GetPictureInfo() const { return {}; }
    // The render object, built around a clone of this constructor.
    virtual std::unique_ptr<DS_ABObj> CreateRenderObject() const = 0;
    // Gives the constructor a fresh identity (effects have one).
    virtual void Renew() {}
    // The slide became current: the timeline starts over.
    virtual void ResetTimeline();
    // A new constructor equal to this one.
    virtual std::unique_ptr<DS_ABObj_Constructor> Clone() const = 0;

    const std::wstring& Name() const { return name_; }
    void SetName(const std::wstring& name) { name_ = name; }
    int32_t Tag() const { return tag_; }
    void SetTag(int32_t tag) { tag_ = tag; }
    DS_TimeLineControl& Timeline() const { return *timeline_; }

private:
    int32_t tag_ = 1;
    std::wstring name_;
    std::unique_ptr<DS_TimeLineControl> timeline_;
};

// Clone for a family class T: a copy made with T's copy constructor.
template <class T>
std::unique_ptr<DS_ABObj_Constructor> CloneConstructor(const T& constructor) {
    return std::make_unique<T>(constructor);
}
