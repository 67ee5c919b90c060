#pragma once
#include "particles/FlowConstructor.h"

// A fast, twinkling flow: drops fall (direction 270) at 2000 pixels per simulation second,
// turned along their path, and are born again whenever their blink falls below the minimum.
//
// Stream form, "DS_RainConstructor" version 1: a complete "DS_FlowConstructor" section. The
// drop turn is fixed and not stored.
class DS_RainConstructor : public DS_FlowConstructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_RainConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    // 3π/2: turns an upright drop picture onto its direction of fall.
    static constexpr float kDropTurn = 4.712389f;

    DS_RainConstructor();
    DS_RainConstructor(const DS_RainConstructor& other);
    ~DS_RainConstructor() override;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_FlowConstructor&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }

    void InitParticle(DS_Particle& particle) override;
    void UpdateParticle(DS_Particle& particle) override;

    const D3DXMATRIX& DropTurn() const { return dropTurn_; }

private:
    D3DXMATRIX dropTurn_;
};
