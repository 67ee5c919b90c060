#pragma once
#include <d3dx9math.h>

#include "effects/FXConstructor.h"
#include "params/ControlBindings.h"

// Base of the effects that move the picture along one direction: the direction in degrees
// (0 points right, 90 up the screen) and how far the picture moves. The direction vector
// follows the direction whenever it is set through its parameter, and is computed afresh in
// every copy (the render object's clone).
//
// Stream form, "DS_DirectionBased" version 1: displacement value, direction, then the
// "DS_FX_Constructor" section.
class DS_DirectionBased : public DS_FX_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_DirectionBased";
    static constexpr int32_t kCurrentVersion = 1;

    ~DS_DirectionBased() override;

    template <class V>
    void Fields(V& v) {
        v(L"Displacement", displacement_);
        v(L"Direction", direction_);
        v.Section(static_cast<DS_FX_Constructor&>(*this));
    }

    // (cos d, −sin d, 0, 0) for d degrees: picture coordinates, y down the screen.
    static D3DXVECTOR4 VectorFor(unsigned int direction);

    UINTSclaleTo<float>& Displacement() { return displacement_; }
    const UINTSclaleTo<float>& Displacement() const { return displacement_; }
    MediaParamT<unsigned int>& Direction() { return direction_; }
    const D3DXVECTOR4& DirectionVector() const { return vector_; }

protected:
    DS_DirectionBased();
    DS_DirectionBased(const DS_DirectionBased& other);

private:
    void UpdateVector();

    UINTSclaleTo<float> displacement_{0, 1.0f, 0.0f};
    MediaParamT<unsigned int> direction_{0};
    D3DXVECTOR4 vector_{1, 0, 0, 0};
    ControlBindings<DS_DirectionBased> bindings_{this};
};
