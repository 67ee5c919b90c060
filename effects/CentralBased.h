#pragma once
#include <d3dx9math.h>

#include "effects/FXConstructor.h"

// Base of the effects that distort the picture about a point: the centre in picture pixels,
// the picture's middle for a new object. An object made afresh (its tag's low byte 0) moves
// its centre to the middle of the picture it is first prepared for; objects read from a
// document keep the centre they stored.
//
// Stream form, "DS_CentralBased" version 1: centre x, y, z (floats), then the
// "DS_FX_Constructor" section.
class DS_CentralBased : public DS_FX_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_CentralBased";
    static constexpr int32_t kCurrentVersion = 1;

    ~DS_CentralBased() override;

    template <class V>
    void Fields(V& v) {
        v(L"Centre", centre_);
        v.Section(static_cast<DS_FX_Constructor&>(*this));
    }

    // The centre default, then the effect and mask.
    void Prepare(IDirect3DTexture9* mask) override;

    // The centre in picture units (x ÷ width, y ÷ height); 0 on an axis without size.
    void CentreOnPicture(UINT width, UINT height, float out[2]) const;

    MediaParamT<D3DXVECTOR3>& Centre() { return centre_; }
    const MediaParamT<D3DXVECTOR3>& Centre() const { return centre_; }

protected:
    DS_CentralBased();
    DS_CentralBased(const DS_CentralBased& other);

private:
    MediaParamT<D3DXVECTOR3> centre_;
};
