#pragma once
#include "particles/FishConstructor.h"

// Swimmers kept moving briskly: a bird never slows below 0.7 of the greatest speed on either
// axis.
//
// Stream form, "DS_BirdConstructor" version 1: a complete "DS_FishConstructor" section.
class DS_BirdConstructor : public DS_FishConstructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_BirdConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    static constexpr int32_t kPictureId = 217;
    // Share of the greatest speed below which a bird is sped up.
    static constexpr float kBriskShare = 0.7f;
    static constexpr float kSlowShare = 0.3f;

    DS_BirdConstructor();
    DS_BirdConstructor(const DS_BirdConstructor& other);
    ~DS_BirdConstructor() override;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_FishConstructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void UpdateParticle(DS_Particle& particle) override;
};
