#include "effects/BrushObj.h"

#include "document/DocResManager.h"

// The base owns the clone it was given; that clone is an effect by this constructor's signature.
DS_BrushObj::DS_BrushObj(std::unique_ptr<DS_FX_Constructor> clone)
    : DS_ABObj(std::move(clone)), brush_(static_cast<DS_FX_Constructor*>(&Constructor())) {
    DS_DocResManager* manager = CurrentResManager();
    brush_->Prepare(manager ? manager->GuidImage(brush_->Key().Guid()) : nullptr);
}

DS_BrushObj::~DS_BrushObj() = default;

void DS_BrushObj::Draw(DS_ABRender& renderer) { brush_->Draw(renderer); }

void DS_BrushObj::AdvanceFrame(float localTime) { brush_->FrameMove(localTime); }

bool DS_BrushObj::UsesSceneTexture() const { return brush_->TechniqueSwitch().Value() != 0 && Visible(); }

void DS_BrushObj::DeviceNotification(intptr_t value) { brush_->OnDeviceNotification(value); }
