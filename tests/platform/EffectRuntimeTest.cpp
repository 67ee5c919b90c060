/*
 * Compiles small effect sources, draws a quad through them and compares back buffer pixels, or
 * device states, with values worked out by hand. A drawing test creates a device, sets up the
 * quad, makes the effect, sets parameters and then calls DrawThrough, which returns the pixels to
 * check. The state test instead drives Begin, BeginPass, EndPass and End itself, so that it can
 * look at the device inside a pass and after the end. Each test has its own device, and after a
 * device reset the quad has to be set up again before drawing.
 */
#include <gtest/gtest.h>

#include <d3dx9effect.h>

#include <cmath>
#include <string>

#include "platform/CurrentDevice.h"
#include "platform/EffectFactory.h"
#include "platform/EffectLog.h"
#include "tests/platform/EffectTestSupport.h"

namespace {

using namespace effecttest;
using gwtest::ColorNear;
using gwtest::TestDevice;

// Full-strength primaries and white are far enough apart that a tolerant colour comparison cannot
// mistake one for another.
constexpr D3DCOLOR kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kWhite = 0xffffffff;
// A dark grey that no shader here outputs, so a pixel the quad missed is told apart from a drawn
// one.
constexpr D3DCOLOR kClear = 0xff202020;

// Four vertical stripes of 16 texels: red, green, blue, white.
D3DCOLOR Stripes(UINT x, UINT) {
    static const D3DCOLOR colours[4] = {kRed, kGreen, kBlue, kWhite};
    // The remainder keeps the index inside the table for textures wider than 64 texels; x = 20
    // gives 1, green, and x = 70 gives 0, red again.
    return colours[(x / 16) % 4];
}

// A ps_2_0 pass that samples "Picture" at the texture coordinate plus "shift".
const char* const kShiftedSampling = R"(
float2 shift = {0, 0};
texture Picture;
sampler PictureSampler = sampler_state {
    Texture = <Picture>;
    MinFilter = Point; MagFilter = Point; MipFilter = None;
    AddressU = Wrap; AddressV = Wrap;
};
technique Main {
    pass {
        VertexShader = NULL;
        PixelShader = asm {
            ps_2_0
            dcl t0.xy
            dcl_2d s0
            add r0, t0, c0
            texld r1, r0, s0
            mov oC0, r1
        };
        Sampler[0] = (PictureSampler);
        PixelShaderConstant1[0] = <shift>;
    }
}
)";

// The shader reads c0 without defining it, so the shift reaches it only if the pass copies the
// parameter into that constant register. The picture is set once and has to stay bound to its
// parameter through all the draws.
TEST(EffectRuntime, PixelShaderSamplesAtTheShiftTheParameterGives) {
    TestDevice device(64, 64);
    ASSERT_TRUE(device.ok());
    SetUpPictureQuad(device);
    auto effect = MakeEffect(device, kShiftedSampling);
    ASSERT_TRUE(effect) << ::testing::PrintToString(EffectLog::Lines());
    auto picture = MakeTexture(device.device(), 64, 64, Stripes);
    ASSERT_EQ(D3D_OK, effect->SetTexture("Picture", picture.Get()));

    struct Case {
        float shift;
        D3DCOLOR atStripe0, atStripe3;
    };
    // The texture is 64 texels wide, so 0.25 moves the lookup by 16 texels, one stripe. Pixel 8
    // then reads texel 24, green, and pixel 56 reads 72, which wraps to 8, red. With -0.25 pixel 8
    // reads -8, which wraps to 56, white, and pixel 56 reads 40, blue. Both pixels sit mid-stripe,
    // away from the edges where rounding could pick the neighbour.
    const Case table[] = {{0.0f, kRed, kWhite}, {0.25f, kGreen, kRed}, {0.5f, kBlue, kGreen}, {-0.25f, kWhite, kBlue}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.shift);
        // The parameter is a float2, so both components are given; the second stays 0 because the
        // stripes vary only across.
        const float shift[2] = {c.shift, 0.0f};
        ASSERT_EQ(D3D_OK, effect->SetFloatArray("shift", shift, 2));
        auto pixels = DrawThrough(device, *effect, kClear);
        EXPECT_TRUE(ColorNear(device.Pixel(pixels, 8, 30), c.atStripe0)) << std::hex << device.Pixel(pixels, 8, 30);
        EXPECT_TRUE(ColorNear(device.Pixel(pixels, 56, 30), c.atStripe3)) << std::hex << device.Pixel(pixels, 56, 30);
    }
    // Keeps the picture of the last case for viewing; nothing is compared with it.
    device.SaveBackBuffer(gwtest::ArtefactPath(L"effect-shifted-sampling.png"));
}

// Setters answer for names the effect does not have, or of another kind, with an invalid
// call and change nothing.
TEST(EffectRuntime, UnknownOrMismatchedNamesAreReportedAndIgnored) {
    TestDevice device(64, 64);
    ASSERT_TRUE(device.ok());
    SetUpPictureQuad(device);
    auto effect = MakeEffect(device, kShiftedSampling);
    ASSERT_TRUE(effect);
    auto picture = MakeTexture(device.device(), 64, 64, Stripes);
    effect->SetTexture("Picture", picture.Get());
    // The first value would move the picture by one stripe if it reached shift, turning pixel 8
    // from red to green in the draw at the end.
    const float values[16] = {0.25f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    D3DMATRIX matrix{};
    // The calls run while the table is being filled, so all of them have been made before the
    // first result is checked. "Shift" differs from the real parameter only in its capital letter,
    // which makes names case-sensitive.
    const struct {
        const char* what;
        HRESULT result;
    } table[] = {
        {"SetFloat on a missing name", effect->SetFloat("Shift", 0.25f)},
        {"SetFloatArray on a texture", effect->SetFloatArray("Picture", values, 2)},
        {"SetMatrix on a float2", effect->SetMatrix("shift", matrix)},
        {"SetTexture on a float2", effect->SetTexture("shift", picture.Get())},
        {"SetTechnique of a missing technique", effect->SetTechnique("MainFX")},
        {"null name", effect->SetFloat(nullptr, 1.0f)},
    };
    for (const auto& c : table) EXPECT_EQ(D3DERR_INVALIDCALL, c.result) << c.what;
    // A correct draw after all the rejected calls also shows that the picture and the current
    // technique are still in place.
    auto pixels = DrawThrough(device, *effect, kClear);
    EXPECT_TRUE(ColorNear(device.Pixel(pixels, 8, 30), kRed)) << "the shift must still be 0";
}

// Each technique fills the quad with a constant defined inside its shader, red for Main and green
// for MainFX, so one pixel tells which of them ran and no parameter is involved.
const char* const kTwoTechniques = R"(
technique Main {
    pass { VertexShader = NULL; PixelShader = asm { ps_2_0 def c0, 1, 0, 0, 1 mov oC0, c0 }; }
}
technique MainFX {
    pass { VertexShader = NULL; PixelShader = asm { ps_2_0 def c0, 0, 1, 0, 1 mov oC0, c0 }; }
}
)";

TEST(EffectRuntime, SetTechniqueSwitchesBetweenMainAndMainFX) {
    TestDevice device(32, 32);
    ASSERT_TRUE(device.ok());
    SetUpPictureQuad(device);
    auto effect = MakeEffect(device, kTwoTechniques);
    ASSERT_TRUE(effect) << ::testing::PrintToString(EffectLog::Lines());
    struct Step {
        const char* technique;
        HRESULT result;
        D3DCOLOR drawn;
    };
    // The steps build on each other and must stay in this order: the unknown name is tried while
    // MainFX is current, so green shows that a failed switch keeps the earlier technique and does
    // not fall back to the first.
    const Step steps[] = {{nullptr, D3D_OK, kRed},  // the first technique is current at creation
                          {"MainFX", D3D_OK, kGreen},
                          {"NoSuchTechnique", D3DERR_INVALIDCALL, kGreen},
                          {"Main", D3D_OK, kRed}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.technique ? step.technique : "(initial)");
        // A null name means drawing without selecting anything.
        if (step.technique) {
            EXPECT_EQ(step.result, effect->SetTechnique(step.technique));
        }
        auto pixels = DrawThrough(device, *effect, kClear);
        EXPECT_TRUE(ColorNear(device.Pixel(pixels, 16, 16), step.drawn)) << std::hex << device.Pixel(pixels, 16, 16);
    }
    UINT passes = 0;
    // Main has one pass, so passes becomes 1 and 0 is the only valid index. The BeginPass check
    // below counts on the rejected nested Begin leaving passes at 1, since 0 would be a valid
    // index.
    ASSERT_EQ(D3D_OK, effect->Begin(&passes, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetTechnique("MainFX")) << "no switch between Begin and End";
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->Begin(&passes, 0)) << "no nested Begin";
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->BeginPass(passes)) << "pass index past the end";
    EXPECT_EQ(D3D_OK, effect->End());
    // The first End closed the only open Begin, so another one has nothing to end.
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->End());
}

// Fixed-function drawing whose look comes only from the pass's states: additive blending of
// the texture factor.
const char* const kStatesOnly = R"(
technique Main {
    pass {
        VertexShader = NULL;
        PixelShader = NULL;
        AlphaBlendEnable = TRUE;
        SrcBlend = One;
        DestBlend = One;
        BlendOp = Add;
        TextureFactor = 0xff004080;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
        CullMode = None;
    }
}
)";

TEST(EffectRuntime, PassOfRenderStatesDrawsWithThem) {
    TestDevice device(32, 32);
    ASSERT_TRUE(device.ok());
    SetUpPictureQuad(device);
    // Blending is switched off first, so that only the pass can have turned it on.
    device.device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    auto effect = MakeEffect(device, kStatesOnly);
    ASSERT_TRUE(effect) << ::testing::PrintToString(EffectLog::Lines());
    // The clear colour has only red and the texture factor only green and blue, so adding gives
    // 0xff404080, with alpha saturating at ff. Without blending the pixel would be 0xff004080,
    // without the factor it would lack green and blue.
    auto pixels = DrawThrough(device, *effect, 0xff400000);
    EXPECT_TRUE(ColorNear(device.Pixel(pixels, 16, 16), 0xff404080)) << std::hex << device.Pixel(pixels, 16, 16);
}

// On the device itself the effect saves with a state block; on its state filter it saves the
// values the filter knows (set through it, or read from the device when it knows nothing) and
// sets them back through it. Either way the device holds the earlier values after End.
enum class SaveMode { kDevice, kFilterKnowingTheStates, kFilterReadingTheStates };

// Gives the device known values, runs both passes between Begin and End, and compares every value
// afterwards; a second run with D3DXFX_DONOTSAVESTATE shows the opposite. The passes touch each
// kind of state: render, texture stage and sampler states, textures and the pixel shader. The
// second pass sets states the first does not, so End has to undo the changes of all passes and not
// just of one.
void ExpectEndRestoresEveryStateThePassesChanged(SaveMode mode) {
    TestDevice device(32, 32);
    ASSERT_TRUE(device.ok());
    // All later state calls go through d, because the filter only knows values that were set
    // through it.
    IDirect3DDevice9* d = mode == SaveMode::kDevice ? device.device() : FilteredDevice(device.device());
    const std::string source = std::string(R"(
texture Picture;
sampler PictureSampler = sampler_state { Texture = <Picture>; MinFilter = Point; AddressU = Clamp; };
technique Main {
    pass {
        AlphaBlendEnable = TRUE; SrcBlend = SrcAlpha; CullMode = CW; TextureFactor = 0x12345678;
        ColorOp[0] = Modulate4x; MagFilter[1] = Point;
        Sampler[2] = (PictureSampler);
        VertexShader = NULL;
        PixelShader = asm { ps_2_0 def c0, 1, 1, 1, 1 mov oC0, c0 };
    }
    pass { ZWriteEnable = FALSE; Texture[3] = <Picture>; }
})");
    // The effect has to be created on d, which may be the filter, so it is made from the source
    // directly and not from the test device.
    auto effect = CreateEffectFromSource(d, source.data(), source.size());
    ASSERT_TRUE(effect) << ::testing::PrintToString(EffectLog::Lines());
    // Two different textures, so that the caller's binding on stage 2 can be told from the one the
    // sampler makes.
    auto before = MakeTexture(d, 4, 4, [](UINT, UINT) { return kBlue; });
    auto picture = MakeTexture(d, 4, 4, [](UINT, UINT) { return kRed; });
    effect->SetTexture("Picture", picture.Get());

    struct RenderState {
        D3DRENDERSTATETYPE state;
        DWORD before, inPass;
    };
    // In each row the two values differ; with equal ones a missing restore would not show.
    const RenderState renderStates[] = {{D3DRS_ALPHABLENDENABLE, FALSE, TRUE},
                                        {D3DRS_SRCBLEND, D3DBLEND_ONE, D3DBLEND_SRCALPHA},
                                        {D3DRS_CULLMODE, D3DCULL_CCW, D3DCULL_CW},
                                        {D3DRS_TEXTUREFACTOR, 0xffffffff, 0x12345678},
                                        {D3DRS_ZWRITEENABLE, TRUE, FALSE}};
    struct SamplerState {
        DWORD stage;
        D3DSAMPLERSTATETYPE state;
        DWORD before, inPass;
    };
    // Stage 1 is assigned by the pass directly, stage 2 through the sampler block bound by
    // Sampler[2].
    const SamplerState samplerStates[] = {{1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR, D3DTEXF_POINT},
                                          {2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR, D3DTEXF_POINT},
                                          {2, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP}};
    for (const auto& s : renderStates) d->SetRenderState(s.state, s.before);
    for (const auto& s : samplerStates) d->SetSamplerState(s.stage, s.state, s.before);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTexture(2, before.Get());
    // Null is a value to restore as well: End has to unbind the picture from stage 3 and clear the
    // pixel shader, not skip them because nothing was set before.
    d->SetTexture(3, nullptr);
    d->SetPixelShader(nullptr);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // This has to follow the calls above, since each of them teaches the filter a value. Forgotten
    // here, the values must be read from the device when the effect saves them.
    if (mode == SaveMode::kFilterReadingTheStates) ForgetDeviceState(device.device());

    UINT passes = 0;
    ASSERT_EQ(D3D_OK, effect->Begin(&passes, 0));
    ASSERT_EQ(2u, passes);
    effect->BeginPass(0);
    DWORD value = 0;
    for (const auto& s : renderStates) {
        if (s.state == D3DRS_ZWRITEENABLE) continue;  // the second pass's
        d->GetRenderState(s.state, &value);
        EXPECT_EQ(s.inPass, value) << "render state " << s.state << " in the pass";
    }
    ComPtr<IDirect3DPixelShader9> shader;
    d->GetPixelShader(shader.GetAddressOf());
    EXPECT_TRUE(shader) << "the pass sets its pixel shader";
    ComPtr<IDirect3DBaseTexture9> stage2;
    d->GetTexture(2, stage2.GetAddressOf());
    EXPECT_EQ(picture.Get(), stage2.Get()) << "the sampler's texture";
    // Fog was FALSE before Begin, so a restore that covered the whole device would turn this back
    // and fail the check after End.
    d->SetRenderState(D3DRS_FOGENABLE, TRUE);  // the caller's own change, not the effect's
    effect->EndPass();
    effect->BeginPass(1);
    effect->EndPass();
    ASSERT_EQ(D3D_OK, effect->End());

    for (const auto& s : renderStates) {
        d->GetRenderState(s.state, &value);
        EXPECT_EQ(s.before, value) << "render state " << s.state << " after End";
    }
    for (const auto& s : samplerStates) {
        d->GetSamplerState(s.stage, s.state, &value);
        EXPECT_EQ(s.before, value) << "sampler " << s.stage << " state " << s.state << " after End";
    }
    d->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), value);
    d->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(static_cast<DWORD>(TRUE), value) << "a state no pass assigns is left alone";
    ComPtr<IDirect3DBaseTexture9> texture2, texture3;
    d->GetTexture(2, texture2.GetAddressOf());
    d->GetTexture(3, texture3.GetAddressOf());
    EXPECT_EQ(before.Get(), texture2.Get());
    EXPECT_EQ(nullptr, texture3.Get());
    // GetAddressOf does not release what the pointer holds, so without this the reference taken
    // inside the pass would leak.
    shader.Reset();
    d->GetPixelShader(shader.GetAddressOf());
    EXPECT_EQ(nullptr, shader.Get());

    // Without saving, the pass's states stay after End.
    ASSERT_EQ(D3D_OK, effect->Begin(&passes, D3DXFX_DONOTSAVESTATE));
    effect->BeginPass(0);
    effect->EndPass();
    effect->End();
    // The first End had put CCW back, so CW can only come from the second run.
    d->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CW), value);
}

// The helper creates a fresh device for each mode, so no state carries over. A failed assertion
// leaves only the helper, and the remaining modes still run.
TEST(EffectRuntime, EndRestoresEveryStateThePassesChanged) {
    for (const SaveMode mode :
         {SaveMode::kDevice, SaveMode::kFilterKnowingTheStates, SaveMode::kFilterReadingTheStates}) {
        SCOPED_TRACE(mode == SaveMode::kDevice                   ? "on the device"
                     : mode == SaveMode::kFilterKnowingTheStates ? "on the filter, which knows the states"
                                                                 : "on the filter, which reads the states");
        ExpectEndRestoresEveryStateThePassesChanged(mode);
    }
}

// A matrix parameter bound to vertex-shader constants, read by m4x4 (registers hold columns)
// and by a row-by-row sum (row_major: registers hold rows), moves the quad the same way.
std::string MatrixEffect(bool rowMajor) {
    // Vertices are row vectors. The sum scales each row by one component, so c0 to c3 must hold
    // rows, while m4x4 takes the dot product of the vertex with each register, which must be a
    // column. The horizontal move _41 is therefore read from c3.x in the first form and from c0.w
    // in the second.
    const std::string transform = rowMajor ? R"(
            mul r0, v0.x, c0
            mad r0, v0.y, c1, r0
            mad r0, v0.z, c2, r0
            mad oPos, v0.w, c3, r0)"
                                           : R"(
            m4x4 oPos, v0, c0)";
    // The row_major prefix and the choice of transform belong together: changing one alone would
    // apply the transposed matrix.
    return std::string(rowMajor ? "row_major " : "") + "float4x4 WorldViewProj;\n" + R"(
technique Main {
    pass {
        VertexShader = asm {
            vs_2_0
            dcl_position v0
            dcl_texcoord v1)" + transform + R"(
            mov oT0, v1
        };
        PixelShader = asm { ps_2_0 def c0, 1, 1, 0, 1 mov oC0, c0 };
        VertexShaderConstant4[0] = <WorldViewProj>;
    }
})";
}

// Builds a scale followed by a move for row vectors, with the move in the fourth row: x becomes x
// * sx + tx, and w stays 1.
D3DMATRIX Matrix(float sx, float sy, float tx, float ty) {
    D3DMATRIX m{};
    m._11 = sx;
    m._22 = sy;
    m._33 = 1;
    m._44 = 1;
    m._41 = tx;
    m._42 = ty;
    return m;
}

TEST(EffectRuntime, MatrixBoundToVertexShaderConstantsTransformsVertices) {
    TestDevice device(64, 64);
    ASSERT_TRUE(device.ok());
    SetUpPictureQuad(device);
    constexpr D3DCOLOR kYellow = 0xffffff00;
    struct Case {
        const char* what;
        D3DMATRIX matrix;
        // pixels expected yellow and expected clear
        std::vector<std::pair<UINT, UINT>> covered, uncovered;
    };
    // On a 64-pixel target clip position p lands at (p + 1) * 32, so the untransformed quad spans
    // pixels 16 to 48. Moving right by 0.5 gives 32 to 64 across, and moving up gives 0 to 32 from
    // the top. Only the moved cases tell rows from columns, because the identity and the doubling
    // matrix equal their own transposes.
    const Case table[] = {
        {"identity", Matrix(1, 1, 0, 0), {{32, 32}, {20, 20}}, {{4, 4}, {60, 60}}},
        {"moved right by half the target", Matrix(1, 1, 0.5f, 0), {{56, 32}, {40, 20}}, {{20, 32}, {4, 4}}},
        {"moved up", Matrix(1, 1, 0, 0.5f), {{32, 8}}, {{32, 56}}},
        {"doubled", Matrix(2, 2, 0, 0), {{2, 2}, {61, 61}}, {}},
    };
    for (bool rowMajor : {false, true}) {
        auto effect = MakeEffect(device, MatrixEffect(rowMajor));
        ASSERT_TRUE(effect) << ::testing::PrintToString(EffectLog::Lines());
        for (const Case& c : table) {
            SCOPED_TRACE(std::string(c.what) + (rowMajor ? " (row_major)" : ""));
            // The caller passes the same matrix for both layouts; arranging the registers is up to
            // the effect.
            ASSERT_EQ(D3D_OK, effect->SetMatrix("WorldViewProj", c.matrix));
            // The quad covers the middle half of clip space before the transform.
            auto pixels = DrawThrough(device, *effect, kClear, -0.5f, 0.5f, 0.5f, -0.5f);
            for (auto [x, y] : c.covered)
                EXPECT_TRUE(ColorNear(device.Pixel(pixels, x, y), kYellow)) << x << "," << y;
            for (auto [x, y] : c.uncovered)
                EXPECT_TRUE(ColorNear(device.Pixel(pixels, x, y), kClear)) << x << "," << y;
            // Only the move to the right has a positive _41, so one picture is saved per layout,
            // under the same name.
            if (c.matrix._41 > 0) device.SaveBackBuffer(gwtest::ArtefactPath(L"effect-matrix-moved.png"));
        }
    }
}

// Values, textures in the managed pool and the technique survive OnLostDevice, a real reset of
// the device and OnResetDevice; a default-pool texture is let go so that the reset can succeed.
TEST(EffectRuntime, ParametersSurviveLostAndReset) {
    TestDevice device(64, 64);
    ASSERT_TRUE(device.ok());
    SetUpPictureQuad(device);
    auto effect = MakeEffect(device, kShiftedSampling);
    ASSERT_TRUE(effect);
    auto picture = MakeTexture(device.device(), 64, 64, Stripes);
    effect->SetTexture("Picture", picture.Get());
    const float shift[2] = {0.25f, 0};
    effect->SetFloatArray("shift", shift, 2);
    // These pixels are the reference for the draw after the first reset.
    auto before = DrawThrough(device, *effect, kClear);
    ASSERT_TRUE(ColorNear(device.Pixel(before, 8, 30), kGreen));

    // Another parameter held a render target meanwhile: the reset needs it released.
    {
        ComPtr<IDirect3DTexture9> target;
        ASSERT_EQ(D3D_OK, device.device()->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                         D3DPOOL_DEFAULT, target.GetAddressOf(), nullptr));
        effect->SetTexture("Picture", target.Get());
        // The target is still referenced by this block, so the effect's own reference is dropped
        // here and the test's at the closing brace. Reset fails while any default-pool texture
        // exists, so both must be gone before it.
        ASSERT_EQ(D3D_OK, effect->OnLostDevice());
    }
    // A copy, because Reset takes a non-const pointer and may write to the structure.
    D3DPRESENT_PARAMETERS params = device.params();
    ASSERT_EQ(D3D_OK, device.device()->Reset(&params));
    ASSERT_EQ(D3D_OK, effect->OnResetDevice());
    // A reset puts device states back to their defaults, so the set-up from the start of the test
    // is gone.
    SetUpPictureQuad(device);

    // The render target had replaced the picture, so it is set again. The shift is deliberately
    // not, and the matching pixels show that its value survived.
    effect->SetTexture("Picture", picture.Get());
    auto after = DrawThrough(device, *effect, kClear);
    // One pixel in the middle of each stripe.
    for (UINT x : {8u, 24u, 40u, 56u})
        EXPECT_TRUE(ColorNear(device.Pixel(after, x, 30), device.Pixel(before, x, 30))) << x;

    // A managed texture is kept through the loss.
    effect->OnLostDevice();
    ASSERT_EQ(D3D_OK, device.device()->Reset(&params));
    effect->OnResetDevice();
    SetUpPictureQuad(device);
    // Neither the picture nor the shift was set after this second reset, so green at pixel 8 needs
    // both to have been kept.
    auto kept = DrawThrough(device, *effect, kClear);
    EXPECT_TRUE(ColorNear(device.Pixel(kept, 8, 30), kGreen)) << std::hex << device.Pixel(kept, 8, 30);
}

}  // namespace
