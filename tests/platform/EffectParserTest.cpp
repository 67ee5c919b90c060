/*
 * Feeds effect sources to the parser and checks the description it builds or the error it reports.
 * One large source, kTwoTechniques, serves three tests: its parameters, then its samplers, shaders
 * and passes, then the single assignments of its first pass. The description links its parts by
 * index, so the expected tables follow the order in which the source declares things. A second
 * group of small sources each breaks one rule and must be refused at an exact line and column.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/EffectParser.h"

namespace {

using Kind = EffectAssignment::Kind;

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a failed parse the caller goes on with whatever description there is, which is why the
// tests assert the sizes before they index.
EffectDescription ParseOk(const std::string& source) {
    EffectDescription description;
    EffectParseError error;
    EXPECT_TRUE(EffectParser::Parse(source, description, error)) << error.Message() << "\n" << source;
    return description;
}

// Several spots are there to trip a simple scanner: '>' inside an annotation string, '}' inside an
// asm comment, keywords in mixed case, a pass without a name and a semicolon after a technique.
// Reordering or inserting declarations shifts the indices and tables in the three tests that use
// this source.
const char* const kTwoTechniques = R"(
// parameters of every kind, with initial values, semantics and annotations
float amount = 0.5;                       /* a block comment */
float2 offset : OFFSET < string UIName = "Offset > shift"; > = {0.25, -1};
float3 tint = float3(1, 0.5, 0.25);
float4 mix_color = 1;
row_major float4x4 rowMatrix;
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
texture Background;
texture Mask < string ResourceName = "mask.png"; >;

sampler BackgroundSampler = sampler_state
{
    Texture = <Background>;
    MinFilter = Linear; MagFilter = POINT; MipFilter = None;
    AddressU = Mirror; AddressV = clamp;
};

PixelShader Shared = asm { ps_2_0 mov oC0, c0 };

technique Main
{
    pass P0
    {
        AlphaBlendEnable = TRUE;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        BlendOp = RevSubtract;
        ColorWriteEnable = Red | Green | 8;
        TextureFactor = 0x80FF0000;
        CullMode = None;
        ZEnable = false;
        AlphaRef = 16;
        FogStart = 0.5;
        Sampler[0] = (BackgroundSampler);
        Texture[1] = <Mask>;
        MinFilter[1] = Point;
        ColorOp[1] = Modulate;
        ColorArg1[1] = Texture | Complement;
        VertexShader = NULL;
        PixelShader = asm { ps_2_0 // a } in a comment does not end the block
                            dcl t0.xy
                            mov oC0, c0 };
        PixelShaderConstant1[0] = <mix_color>;
        PixelShaderConstant4[2] = <tint>;
        VertexShaderConstant4[4] = <WorldViewProj>;
        VertexShaderConstantF[8] = <rowMatrix>;
        PixelShaderConstant1[7] = {1, 2, 3, 4};
    }
}

technique MainFX < string note = "second"; >
{
    pass { PixelShader = (Shared); }
    pass Second { PixelShader = <Shared>; }
};
)";

TEST(EffectParser, ReadsParametersWithTypesAndInitialValues) {
    EffectDescription d = ParseOk(kTwoTechniques);
    struct Expected {
        const char* name;
        EffectParameterType type;
        bool rowMajor;
        std::vector<float> initial;
    };
    // Rows stand in declaration order. The single value of mix_color is spread over all four
    // components, whereas braces and float3(...) list one value per component.
    const Expected table[] = {
        {"amount", EffectParameterType::Float, false, {0.5f}},
        {"offset", EffectParameterType::Float2, false, {0.25f, -1.0f}},
        {"tint", EffectParameterType::Float3, false, {1.0f, 0.5f, 0.25f}},
        {"mix_color", EffectParameterType::Float4, false, {1, 1, 1, 1}},
        {"rowMatrix", EffectParameterType::Float4x4, true, {}},
        {"WorldViewProj", EffectParameterType::Float4x4, false, {}},
        {"Background", EffectParameterType::Texture, false, {}},
        {"Mask", EffectParameterType::Texture, false, {}},
    };
    // An assertion, because the loop would read past the end of a shorter parameter list.
    ASSERT_EQ(std::size(table), d.parameters.size());
    for (size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(table[i].name);
        const auto& p = d.parameters[i];
        EXPECT_EQ(table[i].name, p.name);
        EXPECT_EQ(table[i].type, p.type);
        EXPECT_EQ(table[i].rowMajor, p.rowMajor);
        // All 16 components are compared for each type, so those without an initial value must be
        // 0, including the whole of a matrix or texture.
        for (size_t k = 0; k < 16; ++k)
            EXPECT_EQ(k < table[i].initial.size() ? table[i].initial[k] : 0.0f, p.initial[k]) << "component " << k;
    }
}

TEST(EffectParser, ReadsSamplersShadersTechniquesAndPasses) {
    EffectDescription d = ParseOk(kTwoTechniques);
    ASSERT_EQ(1u, d.samplers.size());
    EXPECT_EQ("BackgroundSampler", d.samplers[0].name);
    // The sampler refers to its texture by the parameter's index, the same number FindParameter
    // gives for the name.
    EXPECT_EQ(d.FindParameter("Background"), d.samplers[0].textureParameter);
    // Five states for six lines in the source: Texture is kept apart as textureParameter and does
    // not appear in the list.
    const std::vector<std::pair<D3DSAMPLERSTATETYPE, DWORD>> samplerStates = {
        {D3DSAMP_MINFILTER, D3DTEXF_LINEAR}, {D3DSAMP_MAGFILTER, D3DTEXF_POINT}, {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
        {D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR}, {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP}};
    ASSERT_EQ(samplerStates.size(), d.samplers[0].states.size());
    for (size_t i = 0; i < samplerStates.size(); ++i) {
        EXPECT_EQ(samplerStates[i].first, d.samplers[0].states[i].state);
        EXPECT_EQ(samplerStates[i].second, d.samplers[0].states[i].value);
    }

    ASSERT_EQ(2u, d.techniques.size());
    EXPECT_EQ("Main", d.techniques[0].name);
    EXPECT_EQ("MainFX", d.techniques[1].name);
    ASSERT_EQ(1u, d.techniques[0].passes.size());
    ASSERT_EQ(2u, d.techniques[1].passes.size());
    EXPECT_EQ("P0", d.techniques[0].passes[0].name);
    EXPECT_EQ("Second", d.techniques[1].passes[1].name);

    // Named and inline shaders share one list in source order: Shared is 0 and the asm block in
    // pass P0 is 1.
    ASSERT_EQ(2u, d.shaders.size());
    EXPECT_EQ("Shared", d.shaders[0].name);
    EXPECT_TRUE(d.shaders[0].pixel);
    // The dcl line comes after the comment that contains '}', so finding it shows the brace did
    // not end the block. The comment's text stays in the assembly as well.
    EXPECT_NE(std::string::npos, d.shaders[1].assembly.find("dcl t0.xy"));
    EXPECT_NE(std::string::npos, d.shaders[1].assembly.find("in a comment"));
    // One pass writes (Shared) and the other <Shared>; both forms must lead to shader 0.
    for (const auto& pass : d.techniques[1].passes) {
        ASSERT_EQ(1u, pass.assignments.size());
        EXPECT_EQ(Kind::PixelShader, pass.assignments[0].kind);
        EXPECT_EQ(0, pass.assignments[0].shader);
    }
}

TEST(EffectParser, ResolvesPassAssignments) {
    EffectDescription d = ParseOk(kTwoTechniques);
    const auto& a = d.techniques[0].passes[0].assignments;
    // Fields that do not apply to a kind are 0, and reference is -1 where no parameter, sampler or
    // shader is named.
    struct Expected {
        Kind kind;
        DWORD state, index, value;
        int reference;  // parameter, sampler or shader
        UINT registers;
    };
    const int mix = d.FindParameter("mix_color"), tint = d.FindParameter("tint");
    const int wvp = d.FindParameter("WorldViewProj"), rows = d.FindParameter("rowMatrix");
    // Render states are passed as DWORDs, so a float state carries the bit pattern of its value:
    // 0.5 becomes 0x3F000000 and not a rounded 0.
    float fogStart = 0.5f;
    DWORD fogBits;
    std::memcpy(&fogBits, &fogStart, 4);
    // One row per assignment of pass P0, in source order. A NULL shader has reference -1, and the
    // inline asm block is shader 1. The float3 tint still takes 4 registers through
    // PixelShaderConstant4, while the F form has no number in its name and the matrix fills 4. The
    // last row is a literal, so it names no parameter.
    const Expected table[] = {
        {Kind::RenderState, D3DRS_ALPHABLENDENABLE, 0, TRUE, -1, 0},
        {Kind::RenderState, D3DRS_SRCBLEND, 0, D3DBLEND_SRCALPHA, -1, 0},
        {Kind::RenderState, D3DRS_DESTBLEND, 0, D3DBLEND_INVSRCALPHA, -1, 0},
        {Kind::RenderState, D3DRS_BLENDOP, 0, D3DBLENDOP_REVSUBTRACT, -1, 0},
        {Kind::RenderState, D3DRS_COLORWRITEENABLE, 0, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | 8, -1, 0},
        {Kind::RenderState, D3DRS_TEXTUREFACTOR, 0, 0x80FF0000, -1, 0},
        {Kind::RenderState, D3DRS_CULLMODE, 0, D3DCULL_NONE, -1, 0},
        {Kind::RenderState, D3DRS_ZENABLE, 0, D3DZB_FALSE, -1, 0},
        {Kind::RenderState, D3DRS_ALPHAREF, 0, 16, -1, 0},
        {Kind::RenderState, D3DRS_FOGSTART, 0, fogBits, -1, 0},
        {Kind::StageSampler, 0, 0, 0, 0, 0},
        {Kind::StageTexture, 0, 1, 0, d.FindParameter("Mask"), 0},
        {Kind::SamplerState, D3DSAMP_MINFILTER, 1, D3DTEXF_POINT, -1, 0},
        {Kind::TextureStageState, D3DTSS_COLOROP, 1, D3DTOP_MODULATE, -1, 0},
        {Kind::TextureStageState, D3DTSS_COLORARG1, 1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, -1, 0},
        {Kind::VertexShader, 0, 0, 0, -1, 0},
        {Kind::PixelShader, 0, 0, 0, 1, 0},
        {Kind::PixelConstants, 0, 0, 0, mix, 1},
        {Kind::PixelConstants, 0, 2, 0, tint, 4},
        {Kind::VertexConstants, 0, 4, 0, wvp, 4},
        {Kind::VertexConstants, 0, 8, 0, rows, 4},
        {Kind::PixelConstants, 0, 7, 0, -1, 1},
    };
    // Both lists are indexed together below, so a difference in length has to stop the test here.
    ASSERT_EQ(std::size(table), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "assignment " << i);
        const Expected& e = table[i];
        EXPECT_EQ(e.kind, a[i].kind);
        EXPECT_EQ(e.index, a[i].index);
        // Kind and index are compared for all rows; the rest depends on which fields the kind
        // uses. The default branch takes the constants and also StageTexture, whose texture is a
        // parameter too and whose register count is 0.
        switch (e.kind) {
        case Kind::RenderState:
        case Kind::SamplerState:
        case Kind::TextureStageState:
            EXPECT_EQ(e.state, a[i].state);
            EXPECT_EQ(e.value, a[i].value);
            break;
        case Kind::StageSampler: EXPECT_EQ(e.reference, a[i].sampler); break;
        case Kind::VertexShader:
        case Kind::PixelShader: EXPECT_EQ(e.reference, a[i].shader); break;
        default:
            EXPECT_EQ(e.reference, a[i].parameter);
            EXPECT_EQ(e.registers, a[i].registers);
        }
    }
    // The last assignment is {1, 2, 3, 4}, so component 2 holds 3.
    EXPECT_EQ(3.0f, a.back().literal[2]);
}

// Sources outside the subset: where the error is reported and what was expected there.
TEST(EffectParser, RejectsSourcesOutsideTheSubsetWithLineAndColumn) {
    struct Case {
        const char* what;
        std::string source;
        int line, column;
        const char* expectedContains;
    };
    // The position is that of the token that does not fit, counted from 1. A missing semicolon is
    // thus reported at the start of the next line, and an unclosed asm block at the end of the
    // source, but an unclosed comment where it opens. Register 254 is itself below 256, yet a
    // block of 4 would reach 257. The row with a binary zero gives its length, 34, because a
    // string built from the plain literal would end at that zero.
    const Case table[] = {
        {"no technique", "float a;\n", 2, 1, "a technique"},
        {"empty source", "", 1, 1, "a technique"},
        {"missing semicolon", "float a = 1\ntechnique T { pass { } }", 2, 1, "';'"},
        {"unknown type", "int count;\ntechnique T { pass { } }", 1, 1, "a declaration"},
        {"HLSL function", "float4 PS(float2 uv : TEXCOORD0) : COLOR { return 0; }", 1, 10, "';'"},
        {"compile statement", "technique T {\n  pass P {\n    PixelShader = compile ps_2_0 PS();\n  }\n}",
         3, 19, "asm { ... }, NULL or (shader name)"},
        {"unknown render state", "technique T { pass {\n  AlphaBlend = TRUE; } }", 2, 3, "render, sampler"},
        {"bad state value", "technique T { pass { SrcBlend = Sometimes; } }", 1, 33, "a value of SrcBlend"},
        {"render state with index", "technique T { pass { CullMode[0] = None; } }", 1, 30, "'='"},
        {"stage state without index", "technique T { pass { ColorOp = Modulate; } }", 1, 30, "'['"},
        {"sampler stage out of range", "texture t;\ntechnique T { pass { Texture[16] = <t>; } }", 2, 30, "below 16"},
        {"undeclared texture", "technique T { pass { Texture[0] = <Nothing>; } }", 1, 36, "texture parameter"},
        {"float bound as texture", "float f;\ntechnique T { pass { Texture[0] = <f>; } }", 2, 36, "texture parameter"},
        {"undeclared sampler", "technique T { pass { Sampler[0] = (S); } }", 1, 36, "sampler declared"},
        {"matrix into one register", "float4x4 m;\ntechnique T { pass { VertexShaderConstant1[0] = <m>; } }", 2, 49,
         "at most 1 register"},
        {"registers past the end", "float4x4 m;\ntechnique T { pass { VertexShaderConstant4[254] = <m>; } }", 2, 51,
         "registers below 256"},
        {"wrong initial count", "float3 v = {1, 2};\ntechnique T { pass { } }", 1, 12, "3 initial values"},
        {"texture with initial value", "texture t = 1;", 1, 11, "textures take no initial value"},
        {"duplicate parameter", "float a;\nfloat2 a;", 2, 8, "not declared before"},
        {"duplicate technique", "technique T { pass { } }\ntechnique T { pass { } }", 2, 11, "not used before"},
        {"unterminated asm", "technique T { pass { PixelShader = asm { ps_2_0\n  mov oC0, c0 ", 2, 15, "'}' closing"},
        {"unterminated comment", "float a; /* never closed\n", 1, 10, "a declaration"},
        {"preprocessor", "#include \"other.fx\"\n", 1, 1, "a declaration"},
        {"sampler without sampler_state", "texture t;\nsampler S = t;", 2, 13, "sampler_state"},
        {"unknown sampler state", "sampler S = sampler_state { Filter = Linear; };", 1, 29, "a sampler state"},
        {"pass without braces", "technique T { pass P0 AlphaBlendEnable = TRUE; }", 1, 23, "'{'"},
        {"stray text in technique", "technique T { AlphaBlendEnable = TRUE; }", 1, 15, "pass or '}'"},
        {"binary zero inside", std::string("float a;\0 technique T { pass { } }", 34), 1, 9, "a declaration"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // Created anew for each row, so nothing from an earlier source can mix into the result.
        EffectDescription description;
        EffectParseError error;
        ASSERT_FALSE(EffectParser::Parse(c.source, description, error));
        EXPECT_EQ(c.line, error.line) << error.Message();
        EXPECT_EQ(c.column, error.column) << error.Message();
        // Just a part of the expected text is compared, so the wording around it may change
        // without breaking the table.
        EXPECT_NE(std::string::npos, error.expected.find(c.expectedContains)) << error.Message();
        // A result of 0 means the message begins with the position.
        EXPECT_EQ(0u, error.Message().find("line " + std::to_string(c.line) + ", column "));
    }
}

TEST(EffectParser, AcceptsByteOrderMarkAndTerminatingZeros) {
    // The three bytes EF BB BF are the UTF-8 byte order mark, which must not count as text before
    // the first keyword.
    std::string source = "\xEF\xBB\xBF" "technique Main { pass { } }";
    // Zeros are accepted at the end of the source, in contrast to the one in the middle that the
    // table above expects to be refused.
    source.append(3, '\0');
    EffectDescription d = ParseOk(source);
    ASSERT_EQ(1u, d.techniques.size());
    EXPECT_EQ(1u, d.techniques[0].passes.size());
}

}  // namespace
