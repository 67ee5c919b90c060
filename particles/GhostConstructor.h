#pragma once
#include "particles/FishConstructor.h"

// Swimmers that haunt: whenever the object is invisible its sprites are placed anew (so each
// appearance shows them elsewhere), and their transparency follows the object's fade.
//
// Stream form, "DS_GhostConstructor" version 2: a complete "DS_FishConstructor" section.
// Version 1 has the same layout; its objects faded in and out on a fixed cycle, which the
// reader gives them (UpgradeOldTimeline).
class DS_GhostConstructor : public DS_FishConstructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_GhostConstructor";
    static constexpr int32_t kCurrentVersion = 2;
    static constexpr int32_t kPictureId = 218;

    DS_GhostConstructor();
    DS_GhostConstructor(const DS_GhostConstructor& other);
    ~DS_GhostConstructor() override;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_FishConstructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void InitParticle(DS_Particle& particle) override;
    void UpdateParticle(DS_Particle& particle) override;

    // The cycle a version-1 ghost had: 1.5 s fades with no visible or invisible pause.
    void UpgradeOldTimeline();
};
