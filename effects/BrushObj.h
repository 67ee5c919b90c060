#pragma once
#include <memory>

#include "effects/FXConstructor.h"
#include "scene/ABObj.h"

// The render object of every screen effect: it drives its constructor clone, which holds the
// effect, the mask and the clocks, and asks the layer for the picture drawn so far when the
// effect draws over it ("MainFX").
class DS_BrushObj : public DS_ABObj {
public:
    // Prepares the clone with the mask picture the current resource manager keeps under the
    // clone's key (none when it keeps nothing there).
    explicit DS_BrushObj(std::unique_ptr<DS_FX_Constructor> clone);
    ~DS_BrushObj() override;

    void Draw(DS_ABRender& renderer) override;
    void AdvanceFrame(float localTime) override;
    bool UsesSceneTexture() const override;
    int32_t Kind() const override { return kKindBrush; }
    void DeviceNotification(intptr_t value);

    DS_FX_Constructor& Brush() const { return *brush_; }

private:
    DS_FX_Constructor* brush_;  // the owned clone, seen as an effect
};
