/*
 * Checks which way an effect source becomes an Effect: through the own runtime, through an outside
 * compiler, or not at all, and what the log says about it. CreateEffectFromSource gets the source
 * and a set of compilers; the table test varies both and tells the results apart by their dynamic
 * type. The log is shared by the whole process, so the tests that read it clear it first. The last
 * test covers the log's own line limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/EffectFactory.h"
#include "platform/EffectLog.h"
#include "platform/EffectRuntime.h"
#include "tests/support/TestDevice.h"

namespace {

using gwtest::TestDevice;

const std::string kHlslEffect = R"(float4 tint;
float4 PS(float2 uv : TEXCOORD0) : COLOR { return tint; }
technique Main { pass { PixelShader = compile ps_2_0 PS(); } }
)";

// Without a shader there is nothing to assemble, so this source has to work even with an empty
// compiler set.
const std::string kStatesOnly = "technique Main { pass { AlphaBlendEnable = TRUE; } }";
const std::string kWithShader = "technique Main { pass { PixelShader = asm { ps_2_0 def c0, 1, 0, 0, 1 mov oC0, c0 }; } }";
const std::string kBadShader = "float a;\n\ntechnique Main { pass {\n PixelShader = asm { ps_2_0 mov oC0, q9 }; } }";

// An effect the fake compiler hands back, so that the test can see it was used.
class CompiledMarker final : public Effect {
public:
    // The bodies just return success, because the tests look at the object's type and do not draw
    // with it.
    HRESULT SetTechnique(const char*) override { return D3D_OK; }
    HRESULT SetFloat(const char*, float) override { return D3D_OK; }
    HRESULT SetFloatArray(const char*, const float*, UINT) override { return D3D_OK; }
    HRESULT SetMatrix(const char*, const D3DMATRIX&) override { return D3D_OK; }
    HRESULT SetTexture(const char*, IDirect3DBaseTexture9*) override { return D3D_OK; }
    HRESULT Begin(UINT*, DWORD) override { return D3D_OK; }
    HRESULT BeginPass(UINT) override { return D3D_OK; }
    HRESULT CommitChanges() override { return D3D_OK; }
    HRESULT EndPass() override { return D3D_OK; }
    HRESULT End() override { return D3D_OK; }
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }
};

enum class Outcome { OwnRuntime, Compiled, None };

// Which road a source takes with which compilers at hand, and what the log then says. The
// utility library under Wine cannot compile effect files, so its presence is played by a fake;
// the assembler is the real one.
TEST(EffectFactory, ChoosesTheOwnRuntimeThenTheCompilerElseNone) {
    TestDevice device(16, 16);
    ASSERT_TRUE(device.ok());
    const EffectCompilers library = UtilityLibraryEffectCompilers();
    ASSERT_TRUE(library.assemble) << "the utility library's assembler is present under Wine";

    // The fake compiler fills this through a reference. It stays empty when the compiler is not
    // called, which the own-runtime rows check.
    std::string compiledBytes;
    EffectCompilers withCompiler;
    withCompiler.assemble = library.assemble;
    withCompiler.compile = [&](IDirect3DDevice9*, const void* source, size_t size, std::string&) {
        compiledBytes.assign(static_cast<const char*>(source), size);
        return std::make_shared<CompiledMarker>();
    };
    // A copy that keeps the real assembler and replaces compile: it leaves a message and returns
    // null, and that message has to turn up in the log.
    EffectCompilers failingCompiler = withCompiler;
    failingCompiler.compile = [](IDirect3DDevice9*, const void*, size_t, std::string& messages) {
        messages = "error X3000: syntax error";
        return std::shared_ptr<Effect>();
    };
    EffectCompilers assemblerOnly;
    assemblerOnly.assemble = library.assemble;
    const EffectCompilers nothing;

    // The rows hold references, so the sources and compiler sets must outlive the table.
    struct Case {
        const char* what;
        const std::string& source;
        const EffectCompilers& compilers;
        Outcome outcome;
        std::vector<std::string> logged;
    };
    // In the last row the compiler is present and would succeed, yet None is expected: a source
    // that parses as the subset but whose shader does not assemble is not handed on to the
    // compiler.
    const Case table[] = {
        {"subset source with a shader", kWithShader, withCompiler, Outcome::OwnRuntime, {}},
        {"subset source without shaders needs no assembler", kStatesOnly, nothing, Outcome::OwnRuntime, {}},
        {"outside the subset, compiler present", kHlslEffect, withCompiler, Outcome::Compiled,
         {"outside the subset: line 2, column 10: expected ';', found '('"}},
        {"outside the subset, compiler fails", kHlslEffect, failingCompiler, Outcome::None,
         {"line 2, column 10", "the effect compiler failed: error X3000"}},
        {"outside the subset, no compiler", kHlslEffect, assemblerOnly, Outcome::None,
         {"line 2, column 10", "no effect compiler present"}},
        {"shader without an assembler", kWithShader, nothing, Outcome::None,
         {"pixel shader at line 1 does not assemble"}},
        {"shader that does not assemble", kBadShader, withCompiler, Outcome::None, {"pixel shader at line 4"}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // Log lines and bytes left by the row before could otherwise satisfy or spoil the checks
        // of this one.
        EffectLog::Clear();
        compiledBytes.clear();
        auto effect = CreateEffectFromSource(device.device(), c.source.data(), c.source.size(), c.compilers);
        switch (c.outcome) {
        case Outcome::OwnRuntime:
            // A null effect fails here too, since dynamic_cast of a null pointer gives null.
            EXPECT_TRUE(dynamic_cast<EffectRuntime*>(effect.get())) << ::testing::PrintToString(EffectLog::Lines());
            EXPECT_TRUE(compiledBytes.empty());
            break;
        case Outcome::Compiled:
            EXPECT_TRUE(dynamic_cast<CompiledMarker*>(effect.get()));
            EXPECT_EQ(c.source, compiledBytes) << "the compiler gets the source bytes unchanged";
            break;
        case Outcome::None:
            EXPECT_FALSE(effect);
            break;
        }
        for (const auto& text : c.logged)
            EXPECT_TRUE(EffectLog::Contains(text)) << text << " in " << ::testing::PrintToString(EffectLog::Lines());
    }
}

TEST(EffectFactory, NoSourceOrNoDeviceGivesNoEffect) {
    TestDevice device(16, 16);
    ASSERT_TRUE(device.ok());
    // Source, size and device are made invalid one at a time.
    EXPECT_FALSE(CreateEffectFromSource(device.device(), nullptr, 10));
    EXPECT_FALSE(CreateEffectFromSource(device.device(), kStatesOnly.data(), 0));
    EXPECT_FALSE(CreateEffectFromSource(nullptr, kStatesOnly.data(), kStatesOnly.size()));
    // The same source with a device and its true size succeeds, so the refusals above come from
    // the one argument that was changed.
    EXPECT_TRUE(CreateEffectFromSource(device.device(), kStatesOnly.data(), kStatesOnly.size()));
}

TEST(EffectLog, KeepsTheMostRecentLines) {
    EffectLog::Clear();
    for (size_t i = 0; i < EffectLog::kMaxLines + 5; ++i) EffectLog::Write("line " + std::to_string(i));
    auto lines = EffectLog::Lines();
    ASSERT_EQ(EffectLog::kMaxLines, lines.size());
    EXPECT_EQ("line 5", lines.front());
    EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "line 4"));
    EXPECT_TRUE(EffectLog::Contains("line " + std::to_string(EffectLog::kMaxLines + 4)));
}

}  // namespace
