#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/ComOwnership.h"
#include "platform/CurrentDevice.h"
#include "platform/ShaderAssembler.h"
#include "tests/support/TestDevice.h"

// The state filter on a real device: every case draws a quad whose colour at one pixel tells
// which of two values of one state the device holds, so a record that went stale (and left out
// a set the device needed) draws with the wrong value.
namespace {

using gwtest::ComPtr;

constexpr D3DCOLOR kRed = D3DCOLOR_XRGB(255, 0, 0);
constexpr D3DCOLOR kGreen = D3DCOLOR_XRGB(0, 255, 0);
constexpr D3DCOLOR kBlue = D3DCOLOR_XRGB(0, 0, 255);
constexpr D3DCOLOR kBlack = D3DCOLOR_XRGB(0, 0, 0);

struct Vertex {
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

D3DMATRIX Scaling(float s) {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = s;
    m._44 = 1.0f;
    return m;
}

// A device with the two one-texel textures the cases bind.
class FilterRig {
public:
    FilterRig() : device_(64, 64) {
        if (!device_.ok()) return;
        filter_ = FilteredDevice(device_.device());
        red_ = SolidTexture(kRed);
        green_ = SolidTexture(kGreen);
        constantShader_ = PixelShader("ps_2_0\nmov oC0, c0\n");
        greenShader_ = PixelShader("ps_2_0\ndef c1, 0, 1, 0, 1\nmov oC0, c1\n");
    }
    bool ok() const { return device_.ok() && filter_ && red_ && green_ && constantShader_ && greenShader_; }
    gwtest::TestDevice& Test() { return device_; }
    IDirect3DDevice9* Raw() const { return device_.device(); }
    IDirect3DDevice9* Filter() const { return filter_; }
    IDirect3DTexture9* Red() const { return red_.Get(); }
    IDirect3DTexture9* Green() const { return green_.Get(); }
    // Draws constant register 0; draws green.
    IDirect3DPixelShader9* ConstantShader() const { return constantShader_.Get(); }
    IDirect3DPixelShader9* GreenShader() const { return greenShader_.Get(); }

    // The states every case draws with, through the filter; each case then sets its own.
    void SetBase() const {
        IDirect3DDevice9* d = filter_;
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        d->SetRenderState(D3DRS_TEXTUREFACTOR, kRed);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTexture(0, nullptr);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        d->SetSamplerState(0, D3DSAMP_BORDERCOLOR, kBlack);
        const D3DMATRIX identity = Scaling(1.0f);
        d->SetTransform(D3DTS_WORLD, &identity);
        d->SetTransform(D3DTS_VIEW, &identity);
        d->SetTransform(D3DTS_PROJECTION, &identity);
        d->SetPixelShader(nullptr);
        // Blue, not the fixed function's red: a shader set left out after a reset shows.
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        d->SetPixelShaderConstantF(0, blue, 1);
    }

    // Draws the quad over the middle half of the target (blue vertices at texture place uv)
    // through the filter, and answers the colour at (x, y).
    uint32_t DrawAndRead(float uv, UINT x, UINT y) const {
        IDirect3DDevice9* d = filter_;
        d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, kBlue, uv, uv},
                                {-0.5f, 0.5f, 0.5f, kBlue, uv, uv},
                                {0.5f, -0.5f, 0.5f, kBlue, uv, uv},
                                {0.5f, 0.5f, 0.5f, kBlue, uv, uv}};
        if (FAILED(d->BeginScene())) return 0;
        d->SetVertexShader(nullptr);
        d->SetFVF(kVertexFormat);
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        d->EndScene();
        const std::vector<uint32_t> pixels = device_.ReadBackBuffer();
        return pixels.empty() ? 0 : device_.Pixel(pixels, x, y);
    }

private:
    ComPtr<IDirect3DTexture9> SolidTexture(D3DCOLOR colour) const {
        ComPtr<IDirect3DTexture9> texture;
        if (FAILED(Raw()->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, texture.GetAddressOf(),
                                        nullptr)))
            return nullptr;
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
        *static_cast<DWORD*>(locked.pBits) = colour;
        texture->UnlockRect(0);
        return texture;
    }

    ComPtr<IDirect3DPixelShader9> PixelShader(const std::string& assembly) const {
        std::vector<DWORD> code;
        std::string error;
        ComPtr<IDirect3DPixelShader9> shader;
        if (!ShaderAssembler::Assemble(assembly, code, error) ||
            FAILED(Raw()->CreatePixelShader(code.data(), shader.GetAddressOf())))
            return nullptr;
        return shader;
    }

    gwtest::TestDevice device_;
    IDirect3DDevice9* filter_ = nullptr;
    ComPtr<IDirect3DTexture9> red_, green_;
    ComPtr<IDirect3DPixelShader9> constantShader_, greenShader_;
};

// One state of each filtered kind, with two values that draw differently at the case's pixel.
// `first` neither is the state's default nor draws like it, so a set left out after a reset shows.
struct StateCase {
    const char* name;
    std::function<void(const FilterRig&, IDirect3DDevice9*)> context;  // what the case draws with
    std::function<void(const FilterRig&, IDirect3DDevice9*, bool first)> set;
    float uv;
    UINT x, y;
    D3DCOLOR first, second;
};

const std::vector<StateCase>& Cases() {
    static const std::vector<StateCase> cases = {
        {"render state (texture factor)", [](const FilterRig&, IDirect3DDevice9*) {},
         [](const FilterRig&, IDirect3DDevice9* d, bool first) {
             d->SetRenderState(D3DRS_TEXTUREFACTOR, first ? kRed : kGreen);
         },
         0.5f, 32, 32, kRed, kGreen},
        {"texture-stage state (colour argument)", [](const FilterRig&, IDirect3DDevice9*) {},
         [](const FilterRig&, IDirect3DDevice9* d, bool first) {
             d->SetTextureStageState(0, D3DTSS_COLORARG1, first ? D3DTA_TFACTOR : D3DTA_DIFFUSE);
         },
         0.5f, 32, 32, kRed, kBlue},
        {"texture",
         [](const FilterRig&, IDirect3DDevice9* d) { d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE); },
         [](const FilterRig& rig, IDirect3DDevice9* d, bool first) {
             d->SetTexture(0, first ? rig.Red() : rig.Green());
         },
         0.5f, 32, 32, kRed, kGreen},
        {"sampler state (border colour)",
         [](const FilterRig& rig, IDirect3DDevice9* d) {
             d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
             d->SetTexture(0, rig.Green());
             d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
             d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
         },
         [](const FilterRig&, IDirect3DDevice9* d, bool first) {
             d->SetSamplerState(0, D3DSAMP_BORDERCOLOR, first ? kRed : kBlue);
         },
         2.0f, 32, 32, kRed, kBlue},
        // Doubled, the quad covers the corner; as it is, the corner stays clear.
        {"transform (world)", [](const FilterRig&, IDirect3DDevice9*) {},
         [](const FilterRig&, IDirect3DDevice9* d, bool first) {
             const D3DMATRIX world = Scaling(first ? 2.0f : 1.0f);
             d->SetTransform(D3DTS_WORLD, &world);
         },
         0.5f, 4, 4, kRed, kBlack},
        {"pixel shader", [](const FilterRig&, IDirect3DDevice9*) {},
         [](const FilterRig& rig, IDirect3DDevice9* d, bool first) {
             d->SetPixelShader(first ? rig.ConstantShader() : rig.GreenShader());
         },
         0.5f, 32, 32, kBlue, kGreen},
        {"pixel shader constant",
         [](const FilterRig& rig, IDirect3DDevice9* d) { d->SetPixelShader(rig.ConstantShader()); },
         [](const FilterRig&, IDirect3DDevice9* d, bool first) {
             const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f}, red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
             d->SetPixelShaderConstantF(0, first ? blue : red, 1);
         },
         0.5f, 32, 32, kBlue, kRed},
    };
    return cases;
}

void SaveOnFailure(const FilterRig& rig, const char* test, const StateCase& c) {
    if (!::testing::Test::HasFailure()) return;
    std::string name = std::string("state_filter_") + test + "_" + c.name + ".png";
    for (char& ch : name)
        if (ch == ' ' || ch == '(' || ch == ')') ch = '_';
    const_cast<FilterRig&>(rig).Test().SaveBackBuffer(gwtest::ArtefactPath(std::wstring(name.begin(), name.end())));
}

class StateFilter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig_.ok()); }
    // The case's context and its first value, drawn and checked.
    void StartCase(const StateCase& c) {
        rig_.SetBase();
        c.context(rig_, rig_.Filter());
        c.set(rig_, rig_.Filter(), true);
        EXPECT_TRUE(gwtest::ColorNear(rig_.DrawAndRead(c.uv, c.x, c.y), c.first)) << "first value drawn";
    }
    uint32_t Draw(const StateCase& c) const { return rig_.DrawAndRead(c.uv, c.x, c.y); }

    FilterRig rig_;
};

// The filter leaves the set out: behind it the device was given the second value, and setting
// the first again through it does not reach the device, which still draws the second; Get
// answers what the device holds, not what the filter remembers.
TEST_F(StateFilter, LeavesOutASetTheDeviceAlreadyHolds) {
    for (const StateCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        StartCase(c);
        c.set(rig_, rig_.Raw(), false);
        c.set(rig_, rig_.Filter(), true);
        EXPECT_TRUE(gwtest::ColorNear(Draw(c), c.second)) << "the repeated set was sent";
        SaveOnFailure(rig_, "left_out", c);
        // The set behind the filter is said, as its callers must, before the next case.
        ForgetDeviceState(rig_.Raw());
    }
    rig_.Raw()->SetRenderState(D3DRS_TEXTUREFACTOR, kGreen);
    rig_.Filter()->SetRenderState(D3DRS_TEXTUREFACTOR, kGreen);
    rig_.Raw()->SetRenderState(D3DRS_TEXTUREFACTOR, kBlue);
    DWORD value = 0;
    EXPECT_EQ(D3D_OK, rig_.Filter()->GetRenderState(D3DRS_TEXTUREFACTOR, &value));
    EXPECT_EQ(kBlue, value);
}

// A state block's Apply changes states behind the filter: the next set of the first value must
// reach the device, for a recorded block and for one made of the whole state. While a block is
// recorded nothing is applied, so the device keeps drawing the first value until Apply.
TEST_F(StateFilter, SendsTheNextSetAfterAStateBlockApply) {
    for (const bool whole : {false, true}) {
        for (const StateCase& c : Cases()) {
            SCOPED_TRACE(std::string(c.name) + (whole ? ", whole-state block" : ", recorded block"));
            ComPtr<IDirect3DStateBlock9> block;
            if (whole) {
                rig_.SetBase();
                c.context(rig_, rig_.Filter());
                c.set(rig_, rig_.Filter(), false);
                ASSERT_EQ(D3D_OK, rig_.Filter()->CreateStateBlock(D3DSBT_ALL, block.GetAddressOf()));
                c.set(rig_, rig_.Filter(), true);
                EXPECT_TRUE(gwtest::ColorNear(Draw(c), c.first)) << "first value drawn";
            } else {
                StartCase(c);
                ASSERT_EQ(D3D_OK, rig_.Filter()->BeginStateBlock());
                c.set(rig_, rig_.Filter(), false);
                ASSERT_EQ(D3D_OK, rig_.Filter()->EndStateBlock(block.GetAddressOf()));
                EXPECT_TRUE(gwtest::ColorNear(Draw(c), c.first)) << "recording changed the device";
            }
            ASSERT_EQ(D3D_OK, block->Apply());
            EXPECT_TRUE(gwtest::ColorNear(Draw(c), c.second)) << "the block's value drawn";
            c.set(rig_, rig_.Filter(), true);
            EXPECT_TRUE(gwtest::ColorNear(Draw(c), c.first)) << "the set after Apply was left out";
            SaveOnFailure(rig_, whole ? "whole_block" : "recorded_block", c);
        }
    }
}

// A reset returns every state to its default: through the filter, and on the device itself
// followed by ForgetDeviceState (as the host resets), the next set of a value set before must
// reach the device.
TEST_F(StateFilter, SendsTheNextSetAfterAReset) {
    for (const bool throughFilter : {true, false}) {
        for (const StateCase& c : Cases()) {
            SCOPED_TRACE(std::string(c.name) + (throughFilter ? ", reset through the filter" : ", device reset"));
            StartCase(c);
            D3DPRESENT_PARAMETERS params = rig_.Test().params();
            if (throughFilter) {
                ASSERT_EQ(D3D_OK, rig_.Filter()->Reset(&params));
            } else {
                ASSERT_EQ(D3D_OK, rig_.Raw()->Reset(&params));
                ForgetDeviceState(rig_.Raw());
            }
            rig_.SetBase();
            c.context(rig_, rig_.Filter());
            c.set(rig_, rig_.Filter(), true);
            EXPECT_TRUE(gwtest::ColorNear(Draw(c), c.first)) << "the set after the reset was left out";
            SaveOnFailure(rig_, throughFilter ? "filter_reset" : "device_reset", c);
        }
    }
}

// Each device has a filter of its own: what one device was given says nothing of another.
TEST(StateFilterDevices, KeepOneRecordPerDevice) {
    FilterRig one, two;
    ASSERT_TRUE(one.ok());
    ASSERT_TRUE(two.ok());
    EXPECT_NE(one.Filter(), two.Filter());
    EXPECT_EQ(one.Filter(), FilteredDevice(one.Filter())) << "a filter is its own filter";
    EXPECT_EQ(one.Raw(), UnfilteredDevice(one.Filter()));
    EXPECT_TRUE(SameDevice(one.Raw(), one.Filter()));
    EXPECT_FALSE(SameDevice(one.Filter(), two.Filter()));
    for (FilterRig* rig : {&one, &two}) rig->SetBase();
    for (FilterRig* rig : {&one, &two}) rig->Filter()->SetRenderState(D3DRS_TEXTUREFACTOR, kGreen);
    for (FilterRig* rig : {&one, &two})
        EXPECT_TRUE(gwtest::ColorNear(rig->DrawAndRead(0.5f, 32, 32), kGreen)) << (rig == &one ? "first" : "second");
}

// Holding the filter or a block it made holds the device as holding the device itself would;
// the block answers the filter as its device.
TEST(StateFilterDevices, CountReferencesOnTheDevice) {
    gwtest::TestDevice device(32, 32);
    ASSERT_TRUE(device.ok());
    IDirect3DDevice9* filter = FilteredDevice(device.device());
    const auto references = [&] {
        device.device()->AddRef();
        return device.device()->Release();
    };
    const ULONG start = references();
    EXPECT_EQ(start + 1, filter->AddRef());
    EXPECT_EQ(start, filter->Release());
    {
        ComPtr<IDirect3DDevice9> asked;
        ASSERT_EQ(S_OK, filter->QueryInterface(IID_IDirect3DDevice9, reinterpret_cast<void**>(asked.GetAddressOf())));
        EXPECT_EQ(filter, asked.Get());
        EXPECT_EQ(start + 1, references());
    }
    {
        ComPtr<IDirect3DStateBlock9> recorded, whole;
        ASSERT_EQ(D3D_OK, filter->BeginStateBlock());
        filter->SetRenderState(D3DRS_LIGHTING, FALSE);
        ASSERT_EQ(D3D_OK, filter->EndStateBlock(recorded.GetAddressOf()));
        ASSERT_EQ(D3D_OK, filter->CreateStateBlock(D3DSBT_ALL, whole.GetAddressOf()));
        const ULONG withBlocks = references();
        EXPECT_GT(withBlocks, start) << "the real blocks hold the device";
        ComPtr<IDirect3DDevice9> owner;
        ASSERT_EQ(D3D_OK, recorded->GetDevice(owner.GetAddressOf()));
        EXPECT_EQ(filter, owner.Get());
        owner.Reset();
        EXPECT_EQ(withBlocks, references());
    }
    EXPECT_EQ(start, references()) << "the blocks let the device go";
}

}  // namespace
