/*
 * Runs ShaderAssembler on whole shader sources and judges it by its tokens, its error messages and
 * one drawn frame. The form table and the effect files both go through ExpectSameAsLibrary, which
 * assembles a source twice, first with D3dxLibrary and then with the own assembler, and compares
 * the two streams. The tests that use the library assert that it is available first, so they fail
 * where it is missing instead of passing without a comparison. The comparison tokens, the error
 * cases and the drawing test do not need it.
 */
#include <gtest/gtest.h>
#include <d3dx9.h>
#include <wrl/client.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/D3dxLibrary.h"
#include "platform/EffectParser.h"
#include "platform/ShaderAssembler.h"
#include "tests/support/TestDevice.h"

// The own assembler against the utility library's (linked by the tests only): the same source
// gives the same token stream, word for word.
namespace {

using Microsoft::WRL::ComPtr;

// Gives true and fills `code` only when the library reports success and also hands back a buffer;
// on failure `code` keeps what it had. `errors` is set whenever the library returns messages,
// whatever the result.
bool LibraryAssembles(const std::string& source, std::vector<DWORD>& code, std::string& errors) {
    ComPtr<ID3DXBuffer> shader, messages;
    // The length is passed explicitly, so the source needs no terminating zero. No macros and no
    // include handler are given, so each source has to be complete in itself.
    HRESULT hr = D3dxLibrary::Process().AssembleShader(source.data(), static_cast<UINT>(source.size()), nullptr, nullptr,
                                                       0, shader.GetAddressOf(), messages.GetAddressOf());
    // Copied before the result is checked, because the text is wanted most when the call has
    // failed. The whole buffer is taken, with any terminating zero in it.
    if (messages) errors.assign(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
    if (FAILED(hr) || !shader) return false;
    const auto* words = static_cast<const DWORD*>(shader->GetBufferPointer());
    // The buffer size is in bytes and the tokens are DWORDs: a buffer of 12 bytes gives three
    // words. The copy is needed because the buffer is released when this function returns.
    code.assign(words, words + shader->GetBufferSize() / sizeof(DWORD));
    return true;
}

// Turns tokens into text so that a failed comparison prints hexadecimal words instead of decimal
// ones. The words 0xFFFE0200 and 0xFFFF give "fffe0200 ffff "; the space after each word keeps
// neighbours apart, so different streams cannot give the same text.
std::string Hex(const std::vector<DWORD>& code) {
    std::ostringstream out;
    out << std::hex;
    for (DWORD word : code) out << word << ' ';
    return out.str();
}

// The assertions leave only this function, not the calling test, so a loop over many shaders goes
// on after one has failed. The library comes first: a source it refuses is reported with the
// library's message, as a mistake in the test's source and not in the own assembler.
void ExpectSameAsLibrary(const std::string& label, const std::string& source) {
    std::vector<DWORD> expected, own;
    std::string libraryErrors, ownError;
    ASSERT_TRUE(LibraryAssembles(source, expected, libraryErrors)) << label << ": " << libraryErrors;
    ASSERT_TRUE(ShaderAssembler::Assemble(source, own, ownError)) << label << ": " << ownError;
    // The source is printed with the label because the effect shaders are read from files and
    // cannot be looked up in this test.
    EXPECT_EQ(Hex(expected), Hex(own)) << label << "\n" << source;
}

// One row of the table: the label only identifies the row in failure output, and the source is a
// complete shader that starts with its version.
struct Form {
    const char* label;
    const char* source;
};

// Instruction forms by version: registers of every kind, masks, swizzles, source and result
// modifiers, declarations and definitions, relative addressing, co-issue, phases.
const Form kForms[] = {
    {"ps_2_0 arithmetic", R"(ps_2_0
        def c2, -1, 1, 0.5, 0
        dcl t0.xy
        dcl v0
        dcl_2d s0
        dcl_cube s1
        dcl_volume s2
        add r0.xy, t0, -c2.z
        mad r0.xy, r0, c1.y, c2.z
        mov r0.zw, c2.w
        frc r1.xy, r0
        cmp r0, r2, r1, r0
        texld r3, r0, s0
        texldp r4, t0, s1
        texldb r5, t0, s2
        mul_sat r3.w, r3.w, r5.x
        mul_pp r6, r3.wzyx, v0.yyzw
        dp3 r7.x, r3, r3
        dp4 r7.y, r3, c0
        rsq r7.z, r7.x
        rcp r7.w, r7.y
        lrp r8, c0, r3, r4
        dp2add r8.x, r3, c0, c1.x
        min r9, r3, r4
        max r9, r9, -r4.x
        exp r10.x, c0.w
        log r10.y, c0.z
        pow r10.z, c0.x, c0.y
        abs r10.w, c0.x
        nrm r11.xyz, r3
        crs r11.xyz, r3, r4
        texkill r0
        mov oC0, r3
        mov oC1, r4
        mov oDepth, r7.x
    )"},
    {"ps_2_0 one line", "ps_2_0 def c0, 1, 0, 0, 1 mov oC0, c0"},
    {"ps_2_0 comments and exponents", "ps_2_0 // a comment\n ; another\n /* block\n comment */ def c1, 0.001, -250.5, .25, 3\n mov oC0, c1"},
    {"ps_1_1", R"(ps_1_1
        def c0, 0.5, 0.25, 1, 0
        tex t0
        tex t1
        texcoord t2
        mov r0, t0
        mul_x2 r0.rgb, r0, v0
        +mov r0.a, t1.a
        add_d2 r1, t0_bias, -t1_bx2
        mad_sat r0, 1-r1, c0, v1
        dp3_x4 r1.rgb, t0_bx2, -v0_bias
        lrp r0, c0.a, r0, r1
        cnd r0, r0.a, t0, t1
        sub_d4 r1, t0, t1
        mul_d8 r1, t0, t1
        mul_x8 r1, t0, t1
    )"},
    {"ps_1_1 texture addressing", R"(ps_1_1
        tex t0
        texbem t1, t0
        texbeml t2, t0
        texreg2ar t3, t0
    )"},
    {"ps_1_1 matrices", R"(ps_1_1
        tex t0
        texm3x3pad t1, t0_bx2
        texm3x3pad t2, t0_bx2
        texm3x3vspec t3, t0_bx2
        mov r0, t3
    )"},
    {"ps_1_2", R"(ps_1_2
        tex t0
        texreg2rgb t1, t0
        texdp3tex t2, t0
        texm3x2pad t3, t0
        mov r0, t1
    )"},
    {"ps_1_3", R"(ps_1_3
        tex t0
        texm3x2pad t1, t0
        texm3x2depth t2, t0
        texkill t3
        mov r0, t0
    )"},
    {"ps_1_4", R"(ps_1_4
        def c0, 1, 0.5, 0.25, 0
        texld r0, t0
        texcrd r1.rgb, t1
        texld r2, t2_dz
        texcrd r3.rgb, t3_dw.xyw
        bem r4.rg, r0, r1
        cmp r0, r0, r1, c0
        texdepth r5
        phase
        texld r1, r0
        mul r0, r0, r1
        +mov r0.a, c0.b
        mov_sat r0, r0_x2
        dp3 r0.rgb, -r0_x2, r1
    )"},
    {"vs_1_1", R"(vs_1_1
        dcl_position v0
        dcl_normal v1
        dcl_texcoord0 v2
        dcl_color v3
        dcl_texcoord1 v4
        dcl_blendweight v5
        dcl_psize v6
        def c90, 1, 2, 3, 4
        m4x4 oPos, v0, c0
        m3x3 r0.xyz, v1, c4
        m3x2 r1.xy, v2, c7
        m4x3 r2.xyz, v0, c10
        m3x4 r3, v0, c13
        dp3 r0.w, r0, r0
        rsq r0.w, r0.w
        mul r0.xyz, r0, r0.w
        dp3 oD0, r0, c20
        mov oD1, v3.zyxw
        mov oT0.xy, v2
        mov oT1, v4
        mov a0.x, v5.x
        mov r4, c[a0.x + 30]
        mov r5, c[a0.x]
        add r6, r4, -c[a0.x + 2].yxzw
        mov oFog, r6.x
        mov oPts, v6.x
        slt r7, r4, r5
        sge r7, r4, r5
        expp r8, v0.x
        logp r8, v0.y
        exp r8, v0.z
        log r8, v0.w
        lit r9, r0
        dst r9, r0, r1
        frc r10, v0
        min r11, r0, r1
        max r11, r0, r1
        mad oT2, v0, c0, c1
    )"},
    {"vs_2_0", R"(vs_2_0
        dcl_position v0
        dcl_texcoord0 v1
        dcl_color1 v2
        def c95, 0.5, 1, 2, 3
        defi i0, 4, 0, 1, 0
        defb b0, true
        m4x4 oPos, v0, c0
        mova a0.x, v1.x
        mov r0, c[a0.x + 8]
        mov r1, c[a0.x]
        sincos r2.xy, v0.x, c10, c11
    )"},
    {"vs_2_0 more arithmetic", R"(vs_2_0
        dcl_position v0
        dcl_texcoord0 v1
        sgn r3, v0, r0, r1
        nrm r4.xyz, v0
        pow r5.x, v0.x, c0.y
        abs r6, -v0
        crs r7.xyz, v0, v1
        lrp r8, c0, v0, v1
        mov oPos, r8
    )"},
    {"vs_2_0 flow control", R"(vs_2_0
        dcl_position v0
        defi i0, 4, 0, 1, 0
        defb b0, true
        def c95, 0.5, 1, 2, 3
        mov r0, v0
        mov r1, v0
        mov r2, v0
        rep i0
            add r0, r0, c95.x
        endrep
        if b0
            mov r1, c1
        else
            mov r1, c2
        endif
        loop aL, i0
            add r2, r2, c3
        endloop
        mov oPos, r0
        mov oD0, r1
        mov oFog, r2.x
    )"},
};

TEST(ShaderAssembler, InstructionFormsAssembleAsTheLibraryDoes) {
    ASSERT_TRUE(D3dxLibrary::Process().Available()) << "the oracle is the utility library under Wine";
    // A new form needs only a new row in the table, provided the library can assemble it; forms it
    // cannot write need tokens by hand, as in the next test.
    for (const Form& form : kForms) ExpectSameAsLibrary(form.label, form.source);
}

// The comparison forms, which the library under Wine cannot write, against tokens written out by
// hand: the comparison sits in the instruction token's control bits (gt 1 .. le 6).
TEST(ShaderAssembler, ComparisonsGoIntoTheInstructionToken) {
    // One text serves two checks. With its seventh line, a second version, it must fail; without
    // that line it must give the tokens below.
    const std::string source = "vs_2_0\n rep i0\n if_lt r0.x, c0.x\n break_ge r0.y, -c1.w\n endif\n endrep\n"
                               "ps_2_0";
    std::vector<DWORD> code;
    std::string error;
    ASSERT_FALSE(ShaderAssembler::Assemble(source, code, error)) << "a second version is an unknown instruction";
    // Finding the text at position 0 means that the message starts with it; whatever follows is
    // left open.
    EXPECT_EQ(0u, error.find("line 7: unknown instruction 'ps_2_0'")) << error;
    // Cuts off the six characters of "ps_2_0" and leaves the line break before them, so a source
    // may end in an empty line.
    ASSERT_TRUE(ShaderAssembler::Assemble(source.substr(0, source.size() - 6), code, error)) << error;
    // In 0x02040029 the 02 counts the operand words that follow, the 04 is the comparison lt and
    // 0x29 is the instruction. endif and endrep have no operands, so their count is 0. In
    // 0xA1FF0001 the 1 of A1 is the minus sign, FF repeats w and the last digit is the register
    // number.
    const std::vector<DWORD> expected = {
        0xFFFE0200,                          // vs_2_0
        0x01000026, 0xF0E40000,              // rep i0 (integer constant: type 7)
        0x02040029, 0x80000000, 0xA0000000,  // if_lt r0.x, c0.x
        0x0203002D, 0x80550000, 0xA1FF0001,  // break_ge r0.y, -c1.w
        0x0000002B, 0x00000027,              // endif, endrep
        0x0000FFFF};
    EXPECT_EQ(Hex(expected), Hex(code));
}

// Every shader of every effect file the program carries (and any later one under assets/effects).
TEST(ShaderAssembler, EveryShaderOfTheEffectFilesAssemblesAsTheLibraryDoes) {
    ASSERT_TRUE(D3dxLibrary::Process().Available());
    int shaders = 0;
    // The iterator does not go into subfolders, so an effect file has to lie directly in
    // GW_EFFECTS_DIR to be tested.
    for (const auto& entry : std::filesystem::directory_iterator(GW_EFFECTS_DIR)) {
        if (entry.path().extension() != ".fx") continue;
        // Binary mode hands the parser the line endings as they are in the file.
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function instead of a string.
        const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EffectDescription description;
        EffectParseError error;
        // A file that does not parse ends the whole test here, while a shader that differs is
        // reported and the loop goes on.
        ASSERT_TRUE(EffectParser::Parse(source, description, error)) << entry.path() << ": " << error.Message();
        for (const EffectShaderDecl& shader : description.shaders) {
            ExpectSameAsLibrary(entry.path().filename().string() + " line " + std::to_string(shader.line), shader.assembly);
            ++shaders;
        }
    }
    // Without this lower bound the test would pass with nothing compared, for example if the
    // folder held no .fx file.
    EXPECT_GE(shaders, 3);
}

// Mistakes name the line they are on, counted from the start of the text.
TEST(ShaderAssembler, MalformedSourcesGiveLineNumbers) {
    const struct {
        const char* source;
        const char* expected;  // start of the message
    } cases[] = {
        {"", "line 1: expected a shader version"},
        {"mov r0, r1", "line 1: expected a shader version"},
        {"ps_9_9\nmov oC0, c0", "line 1: shader version 'ps_9_9' is not supported"},
        {"ps_2_0\n\nmov oC0, q9", "line 3: unknown register 'q9'"},
        {"ps_2_0\nmov oC0 c0", "line 2: expected ','"},
        {"ps_2_0\nfoo r0, c0", "line 2: unknown instruction 'foo'"},
        {"ps_2_0\nmov r0.xq, c0", "line 2: invalid write mask"},
        {"ps_2_0\nmov r0.yx, c0", "line 2: invalid write mask"},
        {"ps_2_0\nmov r0, c0.xyzwx", "line 2: invalid swizzle"},
        {"ps_2_0\nmov_foo r0, c0", "line 2: unknown modifier '_foo'"},
        {"ps_2_0\nmov r0, c0_wat", "line 2: unknown source modifier '_wat'"},
        {"ps_2_0\ndef c0, 1, 2, 3", "line 2: expected ','"},
        {"ps_2_0\ndef r0, 1, 2, 3, 4", "line 2: 'def' defines a register of another kind"},
        {"ps_2_0\ndcl_2d t0", "line 2: only samplers take a texture type"},
        {"ps_2_0\ndcl s0", "line 2: a sampler declaration needs a texture type"},
        {"ps_2_0\n/* open\n\n*/ tex t0", "line 4: 'tex' exists only in ps_1_1"},
        {"ps_1_1\ntex t0\nmov r0, t0\ntexld r1, t0", "line 4: 'texld' needs ps_1_4"},
        {"vs_1_1\ndcl v0", "line 2: a vertex shader declaration needs a usage"},
        {"vs_1_1\nmov oC0, v0", "line 2: unknown register 'oC0' in a vertex shader"},
        {"vs_2_0\nmov r0, c[b0]", "line 2: expected a0 or aL"},
        {"ps_2_0\nmov r0, c0 $", "line 2: unexpected character '$'"},
        {"ps_2_0\n+mov r0, c0", "line 2: co-issue '+' exists only in ps_1_x"},
        {"ps_2_0\nmov r0, 1-c0 @", "line 2: unexpected character '@'"},
    };
    for (const auto& c : cases) {
        // Starts with three words in it, so that the check for an empty vector at the end shows
        // that a failed call clears the output and does not merely leave it alone.
        std::vector<DWORD> code{1, 2, 3};
        std::string error;
        EXPECT_FALSE(ShaderAssembler::Assemble(c.source, code, error)) << c.source;
        EXPECT_EQ(0u, error.find(c.expected)) << c.source << "\n gave: " << error;
        EXPECT_TRUE(code.empty());
    }
}

// What the own assembler produces, the device takes: a shader that writes a constant colour.
TEST(ShaderAssembler, TheDeviceAcceptsAndRunsTheTokens) {
    gwtest::TestDevice device(16, 16);
    ASSERT_TRUE(device.ok());
    std::vector<DWORD> code;
    std::string error;
    ASSERT_TRUE(ShaderAssembler::Assemble("ps_2_0 def c0, 0, 1, 0.5, 1 mov oC0, c0", code, error)) << error;
    ComPtr<IDirect3DPixelShader9> shader;
    ASSERT_EQ(D3D_OK, device.device()->CreatePixelShader(code.data(), shader.GetAddressOf()));
    IDirect3DDevice9* d = device.device();
    struct Vertex {
        float x, y, z, rhw;
    };
    // Positions are already in pixels, so no vertex shader or matrices are needed. In strip order,
    // top left, top right, bottom left, bottom right, the four corners make two triangles that
    // cover the 16 by 16 target.
    const Vertex quad[4] = {{0, 0, 0.5f, 1}, {16, 0, 0.5f, 1}, {0, 16, 0.5f, 1}, {16, 16, 0.5f, 1}};
    // Clears to opaque black, which differs from the expected colour in green and blue, so a draw
    // that does nothing cannot pass.
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1, 0);
    d->BeginScene();
    d->SetFVF(D3DFVF_XYZRHW);
    d->SetPixelShader(shader.Get());
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    d->SetPixelShader(nullptr);
    d->EndScene();
    const auto pixels = device.ReadBackBuffer();
    // The constant 0, 1, 0.5, 1 is red, green, blue, alpha, which reads back as 0xff00ff80. Blue
    // is 0.5 * 255 = 127.5 and may round either way, hence the tolerance of 2.
    EXPECT_TRUE(gwtest::ColorNear(0xff00ff80, device.Pixel(pixels, 8, 8), 2)) << std::hex << device.Pixel(pixels, 8, 8);
}

}  // namespace
