#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

class DS_ABObj_Constructor;
class DS_ABRender;

// Root of the render objects: what a constructor creates for a slide. It owns a private copy
// of its constructor (whose timeline gives it visibility and local time), is advanced every
// frame and drawn through the layer while its visible flag is set.
class DS_ABObj {
public:
    // The kinds reported to the slide.
    static constexpr int32_t kKindSound = 1;
    static constexpr int32_t kKindVisual = 3;
    static constexpr int32_t kKindBrush = 4;

    explicit DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> constructor);
    DS_ABObj(const DS_ABObj&) = delete;
    DS_ABObj& operator=(const DS_ABObj&) = delete;
    virtual ~DS_ABObj();

    virtual void Draw(DS_ABRender& renderer) = 0;
    // The layer picture changed size: objects laid out in picture pixels recompute.
    virtual void OnPictureResized() {}
    // Drawn only while active; sounds start and stop playing.
    virtual void SetActive(bool active) { visible_ = active; }
    // True when the object reads the picture drawn so far (the layer then draws off-screen).
    virtual bool UsesSceneTexture() const { return false; }
    virtual int32_t Kind() const { return kKindVisual; }
    // Whether a point of the screen hits the object.
    virtual bool HitTest(const POINT* point) const;
    // The object's own frame step with its local time.
    virtual void AdvanceFrame(float localTime) = 0;
    // Device objects of the default pool go before a device reset and come back after it.
    virtual void ReleaseDeviceObjects() {}
    virtual void RestoreDeviceObjects() {}

    // One frame at slide-show time t: the constructor's timeline turns t into the local time
    // the object advances with. Returns that local time.
    float Advance(float t);

    bool Visible() const { return visible_; }
    DS_ABObj_Constructor& Constructor() const { return *constructor_; }

private:
    int32_t reserved_ = 0;
    std::unique_ptr<DS_ABObj_Constructor> constructor_;
    bool visible_ = true;
};
