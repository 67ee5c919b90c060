/*
 * Parses effect source into an EffectDescription by recursive descent over EffectLexer tokens.
 * ParseEffect picks a method by the first word of each declaration; that method consumes the
 * declaration and appends its result to the description, and later declarations refer to earlier
 * ones by index. The first error throws a ParseFailure, which ParseSource turns into a false
 * result, leaving the caller's description untouched. When shader functions are allowed, a copy of
 * the source is kept in parallel, and the parts the shader compiler should not see are overwritten
 * with spaces.
 */
#include "platform/EffectParser.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/EffectLexer.h"
#include "platform/EffectStateTable.h"

std::string EffectParseError::Message() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": expected " + expected +
           ", found " + found;
}

// Like the other Find methods, a linear search that compares names exactly and returns -1 when
// nothing matches. The index is what assignments and samplers store, so the order of the vector
// must not change after parsing.
int EffectDescription::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int EffectDescription::FindSampler(std::string_view name) const {
    for (size_t i = 0; i < samplers.size(); ++i)
        if (samplers[i].name == name) return static_cast<int>(i);
    return -1;
}

// Vertex and pixel shaders are searched separately. Shaders written inline in a pass have an empty
// name and are passed over, so an empty name finds nothing.
int EffectDescription::FindShader(std::string_view name, bool pixel) const {
    for (size_t i = 0; i < shaders.size(); ++i)
        if (!shaders[i].name.empty() && shaders[i].name == name && shaders[i].pixel == pixel) return static_cast<int>(i);
    return -1;
}

int EffectDescription::FindTechnique(std::string_view name) const {
    for (size_t i = 0; i < techniques.size(); ++i)
        if (techniques[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// Exclusive upper bounds for the index in brackets after a state name. Texture, Sampler and
// sampler states use the first, texture-stage states the second, and shader constants one of the
// register counts.
constexpr DWORD kSamplerStages = 16;
constexpr DWORD kTextureStages = 8;
constexpr DWORD kVertexRegisters = 256;
constexpr DWORD kPixelRegisters = 224;

// Thrown by Parser::Fail and caught in ParseSource; it does not leave this source's entry points.
struct ParseFailure {
    EffectParseError error;
};

bool IsKeyword(const EffectToken& token, std::string_view keyword) {
    return token.kind == EffectToken::Kind::Identifier && EffectNameEquals(token.text, keyword);
}

// Holds one source and one output for a single ParseEffect call. Peek returns a reference to the
// lexer's held token, which the next read overwrites, so methods copy that token when they need
// its position for a later error message.
class Parser {
public:
    // With `functions`, the source may also hold shader functions (and anything else the shader
    // compiler reads), which are kept for it in out.functions.
    Parser(std::string_view source, EffectDescription& out, bool functions)
        : lexer_(source, functions), out_(out), functions_(functions) {
        // The copy has the same length and offsets as the text the lexer reads, which is what lets
        // token offsets address it in Blank.
        if (functions_) code_.assign(source);
    }

    void ParseEffect() {
        for (;;) {
            const EffectToken& token = lexer_.Peek();
            if (token.kind == EffectToken::Kind::End) break;
            // Saved before parsing, because the token reference no longer holds this declaration
            // once the lexer moves on.
            const size_t start = token.offset;
            if (IsKeyword(token, "technique")) {
                ParseTechnique();
                // Techniques are carried out by the runtime, so the shader compiler gets blanks in
                // their place. ConsumedEnd includes an optional ';' after the closing brace.
                Blank(start, lexer_.ConsumedEnd());
            } else if (IsKeyword(token, "sampler") || IsKeyword(token, "sampler2D")) {
                ParseSampler();
            } else if (IsKeyword(token, "VertexShader") || IsKeyword(token, "PixelShader")) {
                ParseShaderObject();
                Blank(start, lexer_.ConsumedEnd());
            } else if (functions_ && !StartsParameter()) {
                SkipCode();
            } else {
                ParseParameter();
            }
        }
        // The lexer stands at the end of the source, so the message reads "expected a technique,
        // found end of file" when that is the next token.
        if (out_.techniques.empty()) Fail(lexer_.Peek(), "a technique");
        if (functions_) {
            // The code is handed over only if some shader names an entry function. A source with
            // asm shaders alone leaves out.functions as it was, even when it was parsed in this
            // mode.
            bool anyFunction = false;
            for (const auto& shader : out_.shaders) anyFunction = anyFunction || !shader.entry.empty();
            if (anyFunction) out_.functions = std::move(code_);
        }
    }

private:
    // Replaces source bytes with spaces (line breaks stay) in the code kept for the compiler.
    void Blank(size_t from, size_t to) {
        // Overwriting instead of erasing keeps each remaining character at its offset, line and
        // column, so later Blank calls stay correct and positions in compiler messages match the
        // source.
        if (!functions_) return;
        for (size_t i = from; i < to && i < code_.size(); ++i)
            if (code_[i] != '\n' && code_[i] != '\r') code_[i] = ' ';
    }

    // Whether the declaration ahead is a parameter of a type the runtime holds (as opposed to a
    // function, a structure, a static or constant value or a global of another type, which only
    // the shader compiler reads).
    bool StartsParameter() {
        // Several tokens of lookahead are needed but the lexer holds one, so a copy reads ahead.
        // This is cheap, since the copy shares the source text, and lexer_ itself does not move.
        EffectLexer ahead = lexer_;
        EffectToken token = ahead.Next();
        while (token.kind == EffectToken::Kind::Identifier &&
               (token.text == "uniform" || token.text == "extern" || token.text == "shared"))
            token = ahead.Next();
        if (token.kind == EffectToken::Kind::Identifier && (token.text == "row_major" || token.text == "column_major"))
            token = ahead.Next();
        if (token.kind != EffectToken::Kind::Identifier || !ParameterTypeOf(token.text)) return false;
        if (ahead.Next().kind != EffectToken::Kind::Identifier) return false;
        const EffectToken& after = ahead.Peek();
        // "float4 Main(" is a function and "float4 weights[" an array; both are left to the shader
        // compiler. "float4 tint" followed by ';', ':', '<' or '=' is a parameter.
        return !after.Is('(') && !after.Is('[');
    }

    // One declaration for the shader compiler only: up to its ';', or its closing '}' (and an
    // optional ';' after it) for functions and structures.
    void SkipCode() {
        // Copied, because its line is needed for the message if the source ends inside the
        // declaration.
        const EffectToken first = lexer_.Peek();
        int depth = 0;
        for (;;) {
            EffectToken token = lexer_.Next();
            if (token.kind == EffectToken::Kind::End)
                Fail(token, "the end of the declaration begun at line " + std::to_string(first.line));
            if (token.kind == EffectToken::Kind::Invalid) Fail(token, "shader code");
            // The three bracket kinds share one counter, so a ';' inside a body, a parameter list
            // or an index does not end the declaration. In "struct A { float x; };" the first ';'
            // is at depth 1 and is ignored; the '}' brings the depth to 0 and the last ';' is
            // taken with it.
            if (token.Is('{') || token.Is('(') || token.Is('[')) ++depth;
            if (token.Is('}') || token.Is(')') || token.Is(']')) {
                if (--depth < 0) Fail(token, "a declaration");
                if (depth == 0 && token.Is('}')) {
                    AcceptSymbol(';');
                    return;
                }
            }
            if (depth == 0 && token.Is(';')) return;
        }
    }

    // Throws, so code after a call to it is not reached; the noreturn mark lets functions that
    // return a value end with it. Without `found`, the message describes the token itself.
    [[noreturn]] void Fail(const EffectToken& at, const std::string& expected, const std::string& found = {}) {
        ParseFailure failure;
        failure.error.line = at.line;
        failure.error.column = at.column;
        failure.error.expected = expected;
        failure.error.found = found.empty() ? at.Describe() : found;
        throw failure;
    }

    EffectToken ExpectSymbol(char symbol) {
        EffectToken token = lexer_.Next();
        if (!token.Is(symbol)) Fail(token, std::string("'") + symbol + "'");
        return token;
    }

    // Consumes the token only on a match, so it can probe for optional symbols and serve as a
    // loop's end test.
    bool AcceptSymbol(char symbol) {
        if (!lexer_.Peek().Is(symbol)) return false;
        lexer_.Next();
        return true;
    }

    EffectToken ExpectIdentifier(const std::string& what) {
        EffectToken token = lexer_.Next();
        if (token.kind != EffectToken::Kind::Identifier) Fail(token, what);
        return token;
    }

    // Parameters, samplers and shaders of both kinds share one set of names. Technique names are
    // not looked at here; ParseTechnique checks them among themselves.
    void ExpectNewName(const EffectToken& name) {
        if (out_.FindParameter(name.text) >= 0 || out_.FindSampler(name.text) >= 0 ||
            out_.FindShader(name.text, false) >= 0 || out_.FindShader(name.text, true) >= 0)
            Fail(name, "a name not declared before", "'" + name.text + "' declared twice");
    }

    // < ... > after a name: skipped, nested brackets and strings included.
    void SkipAnnotations() {
        if (!lexer_.Peek().Is('<')) return;
        EffectToken open = lexer_.Next();
        // The destructor blanks everything from '<' up to the last consumed token when the method
        // returns. It must be created before the loop, since `open` gives the start and
        // ConsumedEnd the end.
        struct BlankOnExit {
            Parser& parser;
            size_t from;
            ~BlankOnExit() { parser.Blank(from, parser.lexer_.ConsumedEnd()); }
        } blank{*this, open.offset};
        int depth = 1;
        while (depth > 0) {
            EffectToken token = lexer_.Next();
            if (token.kind == EffectToken::Kind::End) Fail(token, "'>' closing the annotations opened at line " + std::to_string(open.line));
            if (token.kind == EffectToken::Kind::Invalid) Fail(token, "an annotation");
            // A '<' or '>' within a string is part of a String token and does not change the
            // depth.
            if (token.Is('<')) ++depth;
            if (token.Is('>')) --depth;
        }
    }

    // A number with an optional sign.
    double ParseNumber(const std::string& what) {
        // The lexer gives the sign as a separate symbol, so "-0.5" arrives as '-' and 0.5. At most
        // one sign is taken; "--1" fails at the second one.
        bool negative = false;
        if (AcceptSymbol('-')) negative = true;
        else AcceptSymbol('+');
        EffectToken token = lexer_.Next();
        if (token.kind != EffectToken::Kind::Number) Fail(token, what);
        return negative ? -token.number : token.number;
    }

    DWORD ParseUnsigned(const std::string& what) {
        EffectToken token = lexer_.Next();
        // A sign is refused because '-' is a Symbol, and "1.0" or "1f" because they are not marked
        // as integers. The bound is the largest DWORD, which a double holds exactly, so the cast
        // below cannot overflow.
        if (token.kind != EffectToken::Kind::Number || !token.integer || token.number > 4294967295.0)
            Fail(token, what);
        return static_cast<DWORD>(token.number);
    }

    // {a, b, ...}, floatN(a, b, ...) or float4x4(...); returns the values read.
    std::vector<float> ParseFloatList(const std::string& what) {
        std::vector<float> values;
        char close = '}';
        EffectToken start = lexer_.Peek();
        if (start.Is('{')) {
            lexer_.Next();
        } else if (start.kind == EffectToken::Kind::Identifier && ParameterTypeOf(start.text) &&
                   *ParameterTypeOf(start.text) != EffectParameterType::Texture) {
            lexer_.Next();
            ExpectSymbol('(');
            close = ')';
        } else {
            Fail(start, what);
        }
        // An empty list is legal here and gives no values. A parameter or colour then fails on its
        // count, while a shader constant takes it as one register.
        if (AcceptSymbol(close)) return values;
        for (;;) {
            // Checked before reading the next value, so the seventeenth is refused at its own
            // position. Sixteen is the size of a float4x4.
            if (values.size() == 16) Fail(lexer_.Peek(), std::string("'") + close + "' (at most 16 values)");
            values.push_back(static_cast<float>(ParseNumber("a number")));
            if (AcceptSymbol(close)) break;
            ExpectSymbol(',');
        }
        return values;
    }

    // Returns a pointer into a static table so that null can mean "not a type"; the pointer stays
    // valid for the whole run. The comparison is exact, so case matters.
    static const EffectParameterType* ParameterTypeOf(const std::string& word) {
        static const EffectParameterType kTypes[] = {EffectParameterType::Float, EffectParameterType::Float2,
                                                     EffectParameterType::Float3, EffectParameterType::Float4,
                                                     EffectParameterType::Float4x4, EffectParameterType::Texture};
        if (word == "float") return &kTypes[0];
        if (word == "float2") return &kTypes[1];
        if (word == "float3") return &kTypes[2];
        if (word == "float4") return &kTypes[3];
        if (word == "float4x4") return &kTypes[4];
        if (word == "texture" || word == "texture2D") return &kTypes[5];
        return nullptr;
    }

    void ParseParameter() {
        EffectToken token = lexer_.Next();
        const size_t start = token.offset;
        // In strict mode "extern" and "shared" are not skipped and fail below as an unknown
        // declaration. StartsParameter skips the same words, and the two lists have to agree or a
        // declaration it accepts would fail here.
        while (token.kind == EffectToken::Kind::Identifier &&
               (token.text == "uniform" || (functions_ && (token.text == "extern" || token.text == "shared"))))
            token = lexer_.Next();
        EffectParameterDecl parameter;
        if (token.kind == EffectToken::Kind::Identifier && (token.text == "row_major" || token.text == "column_major")) {
            parameter.rowMajor = token.text == "row_major";
            token = lexer_.Next();
        }
        const EffectParameterType* type =
            token.kind == EffectToken::Kind::Identifier ? ParameterTypeOf(token.text) : nullptr;
        if (!type)
            Fail(token, "a declaration (float, float2, float3, float4, float4x4, texture, sampler, "
                        "VertexShader, PixelShader or technique)");
        parameter.type = *type;
        EffectToken name = ExpectIdentifier("a parameter name");
        ExpectNewName(name);
        parameter.name = name.text;
        // The semantic is read past and not stored, but it stays in the code kept for the
        // compiler.
        if (AcceptSymbol(':')) ExpectIdentifier("a semantic");
        SkipAnnotations();
        // Zero can stand for "no initial value", because a type and a name come before any '=' and
        // its offset is therefore above 0.
        size_t initialValueStart = 0;
        if (lexer_.Peek().Is('=')) {
            EffectToken equals = lexer_.Next();
            initialValueStart = equals.offset;
            if (parameter.type == EffectParameterType::Texture) Fail(equals, "';' (textures take no initial value)");
            const UINT count = EffectParameterFloatCount(parameter.type);
            const EffectToken& first = lexer_.Peek();
            // A single number fills all components: "float4 c = 0.5;" stores 0.5 four times. A
            // list must match the count exactly, so "float3 c = {1, 2};" fails with "expected 3
            // initial values, found 2".
            if (first.kind == EffectToken::Kind::Number || first.Is('-') || first.Is('+')) {
                float value = static_cast<float>(ParseNumber("a number"));
                for (UINT i = 0; i < count; ++i) parameter.initial[i] = value;
            } else {
                EffectToken at = lexer_.Peek();
                std::vector<float> values = ParseFloatList("an initial value");
                if (values.size() != count)
                    Fail(at, std::to_string(count) + " initial value" + (count == 1 ? "" : "s"),
                         std::to_string(values.size()));
                for (UINT i = 0; i < count; ++i) parameter.initial[i] = values[i];
            }
        }
        const EffectToken semicolon = ExpectSymbol(';');
        // A texture declaration disappears from the compiler's code completely. Other parameters
        // stay declared there and lose only the part from '=' up to the ';', as the value is
        // already in parameter.initial.
        if (parameter.type == EffectParameterType::Texture) Blank(start, semicolon.end);
        else if (initialValueStart) Blank(initialValueStart, semicolon.offset);
        out_.parameters.push_back(std::move(parameter));
    }

    // <name> or (name)
    EffectToken ParseReference(const std::string& what) {
        EffectToken open = lexer_.Next();
        // The closing symbol has to match the opening one: "<name)" is refused. A zero marks a
        // token that opens neither form.
        char close = open.Is('<') ? '>' : open.Is('(') ? ')' : '\0';
        if (!close) Fail(open, what);
        EffectToken name = ExpectIdentifier(what);
        ExpectSymbol(close);
        return name;
    }

    int ParseTextureReference() {
        EffectToken name = ParseReference("<texture parameter>");
        int index = out_.FindParameter(name.text);
        // Only parameters already in out_ are found, so a texture must be declared ahead of the
        // sampler or pass that uses it.
        if (index < 0 || out_.parameters[index].type != EffectParameterType::Texture)
            Fail(name, "the name of a texture parameter declared before", "'" + name.text + "'");
        return index;
    }

    // Converts the value after '=' to the DWORD that Direct3D 9 states take; the table entry for
    // the state decides which syntax is accepted.
    DWORD ParseStateValue(const EffectStateInfo& info) {
        using Value = EffectStateInfo::Value;
        const std::string what = std::string("a value of ") + info.name;
        switch (info.value) {
        case Value::Float: {
            float value = static_cast<float>(ParseNumber(what));
            DWORD bits;
            // Float states are passed as the bit pattern of the float, not as a converted integer:
            // 1.0 becomes 0x3F800000.
            std::memcpy(&bits, &value, sizeof bits);
            return bits;
        }
        case Value::Color: {
            const EffectToken& first = lexer_.Peek();
            if (first.kind == EffectToken::Kind::Number) return ParseUnsigned(what + " (0xAARRGGBB)");
            EffectToken at = first;
            std::vector<float> v = ParseFloatList(what);
            if (v.size() != 4) Fail(at, "4 colour components", std::to_string(v.size()));
            // Clamps to 0..1 before scaling, so a channel cannot spill into its neighbour. The
            // list is in red, green, blue, alpha order while the result is ARGB: {1, 0.5, 0, 1}
            // gives 255, 128, 0 and 255, packed as 0xFFFF8000.
            auto channel = [](float c) { return static_cast<DWORD>(std::lround(std::fmin(std::fmax(c, 0.0f), 1.0f) * 255.0f)); };
            return (channel(v[3]) << 24) | (channel(v[0]) << 16) | (channel(v[1]) << 8) | channel(v[2]);
        }
        case Value::Bool: {
            EffectToken token = lexer_.Next();
            if (IsKeyword(token, "true")) return TRUE;
            if (IsKeyword(token, "false")) return FALSE;
            if (token.kind == EffectToken::Kind::Number && token.integer) return token.number != 0 ? TRUE : FALSE;
            Fail(token, what + " (TRUE or FALSE)");
        }
        case Value::Number:
            return ParseUnsigned(what + " (an unsigned integer)");
        case Value::Enum:
        case Value::Flags: {
            DWORD result = 0;
            for (;;) {
                EffectToken token = lexer_.Next();
                DWORD value = 0;
                // Numbers are taken as they are, without a check against the names in the table.
                // Flags are joined with '|', so "1 | 2 | 4" gives 7; an Enum stops after one value
                // and leaves a following '|' to fail at the expected ';'.
                if (token.kind == EffectToken::Kind::Number && token.integer && token.number <= 4294967295.0)
                    value = static_cast<DWORD>(token.number);
                else if (token.kind != EffectToken::Kind::Identifier || !info.FindValue(token.text, value))
                    Fail(token, what);
                result |= value;
                if (info.value == Value::Enum || !AcceptSymbol('|')) break;
            }
            return result;
        }
        }
        return 0;
    }

    void ParseSampler() {
        lexer_.Next();  // sampler / sampler2D
        EffectToken name = ExpectIdentifier("a sampler name");
        ExpectNewName(name);
        EffectSamplerDecl sampler;
        sampler.name = name.text;
        SkipAnnotations();
        if (functions_) {
            // A register binding (`: register(s0)`) is the compiler's; a sampler without states
            // samples with the device's.
            if (AcceptSymbol(':')) {
                ExpectIdentifier("a semantic or register");
                if (AcceptSymbol('(')) {
                    ExpectIdentifier("a register");
                    ExpectSymbol(')');
                }
            }
            if (AcceptSymbol(';')) {
                out_.samplers.push_back(std::move(sampler));
                return;
            }
        }
        // Taken after any register binding, so that the binding stays in the compiler's code and
        // only the part from '=' to the closing brace is blanked. "sampler s : register(s0) =
        // sampler_state {...};" then reaches the compiler as "sampler s : register(s0)", blanks
        // and ';'.
        const size_t statesStart = lexer_.Peek().offset;
        ExpectSymbol('=');
        EffectToken keyword = lexer_.Next();
        if (!IsKeyword(keyword, "sampler_state")) Fail(keyword, "sampler_state");
        ExpectSymbol('{');
        while (!AcceptSymbol('}')) {
            EffectToken state = ExpectIdentifier("a sampler state or '}'");
            ExpectSymbol('=');
            // Texture is handled ahead of the table because its value is a reference to a
            // parameter, stored as an index, and not a number.
            if (EffectNameEquals(state.text, "Texture")) {
                sampler.textureParameter = ParseTextureReference();
            } else {
                const EffectStateInfo* info = FindEffectSamplerState(state.text);
                if (!info) Fail(state, "a sampler state (Texture, AddressU, MinFilter, ...)");
                sampler.states.push_back({static_cast<D3DSAMPLERSTATETYPE>(info->state), ParseStateValue(*info)});
            }
            ExpectSymbol(';');
        }
        // Must run right after the '}' was consumed: once the ';' is read, ConsumedEnd would cover
        // it and the remaining declaration would lack its end.
        Blank(statesStart, lexer_.ConsumedEnd());
        ExpectSymbol(';');
        out_.samplers.push_back(std::move(sampler));
    }

    // compile <profile> <function>() after VertexShader/PixelShader '='; returns the index of
    // the shader, shared by every use of the same function and profile.
    int ParseCompile(bool pixel, const std::string& name) {
        lexer_.Next();  // compile
        EffectToken profile = ExpectIdentifier("a shader profile");
        static const char* const kVertexProfiles[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_2_sw", "vs_3_0"};
        static const char* const kPixelProfiles[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0",
                                                     "ps_2_a", "ps_2_b", "ps_2_sw", "ps_3_0"};
        // Profiles are compared exactly, so "VS_2_0" is refused. The list follows the kind of
        // shader being assigned, so a pixel profile after VertexShader fails here and not in the
        // compiler.
        bool known = false;
        if (pixel) {
            for (const char* p : kPixelProfiles) known = known || profile.text == p;
        } else {
            for (const char* p : kVertexProfiles) known = known || profile.text == p;
        }
        if (!known) Fail(profile, pixel ? "a pixel shader profile (ps_1_1 ... ps_3_0)" : "a vertex shader profile (vs_1_1 ... vs_3_0)");
        EffectToken entry = ExpectIdentifier("the name of a shader function");
        ExpectSymbol('(');
        if (!lexer_.Peek().Is(')')) Fail(lexer_.Peek(), "')' (shader functions are compiled without arguments)");
        lexer_.Next();
        // Only nameless shaders are shared: two passes that both say "compile vs_2_0 Main()" get
        // the same index and one compilation entry. A named shader gets its own entry, since
        // FindShader has to find it by that name.
        if (name.empty()) {
            for (size_t i = 0; i < out_.shaders.size(); ++i) {
                const EffectShaderDecl& shader = out_.shaders[i];
                if (shader.name.empty() && shader.pixel == pixel && shader.entry == entry.text &&
                    shader.profile == profile.text)
                    return static_cast<int>(i);
            }
        }
        EffectShaderDecl shader;
        shader.pixel = pixel;
        shader.name = name;
        shader.entry = entry.text;
        shader.profile = profile.text;
        // The line of the function name in the compile expression, not of the function's own
        // definition.
        shader.line = entry.line;
        out_.shaders.push_back(std::move(shader));
        return static_cast<int>(out_.shaders.size() - 1);
    }

    // asm { ... } (or, with shader functions, compile ...) after VertexShader/PixelShader '=';
    // returns the index of the new shader.
    int ParseAssembly(bool pixel, const std::string& name) {
        if (functions_ && IsKeyword(lexer_.Peek(), "compile")) return ParseCompile(pixel, name);
        EffectToken keyword = lexer_.Next();
        if (!IsKeyword(keyword, "asm")) Fail(keyword, functions_ ? "asm { ... } or compile" : "asm { ... }");
        ExpectSymbol('{');
        EffectShaderDecl shader;
        shader.pixel = pixel;
        shader.name = name;
        EffectToken end;
        // ReadRawBlock starts at the lexer's position and drops a held token, so nothing may peek
        // between the '{' above and this call. It also sets shader.line to the line where the
        // assembly text begins.
        if (!lexer_.ReadRawBlock(shader.assembly, shader.line, end)) Fail(end, "'}' closing the asm block");
        out_.shaders.push_back(std::move(shader));
        return static_cast<int>(out_.shaders.size() - 1);
    }

    // The returned index is not needed, because passes look the shader up by name. The name check
    // comes first, as ParseAssembly already appends the shader to out_.shaders.
    void ParseShaderObject() {
        EffectToken kind = lexer_.Next();
        const bool pixel = EffectNameEquals(kind.text, "PixelShader");
        EffectToken name = ExpectIdentifier("a shader name");
        ExpectNewName(name);
        ExpectSymbol('=');
        ParseAssembly(pixel, name.text);
        ExpectSymbol(';');
    }

    void ParseTechnique() {
        lexer_.Next();  // technique
        EffectToken name = ExpectIdentifier("a technique name");
        if (out_.FindTechnique(name.text) >= 0) Fail(name, "a technique name not used before", "'" + name.text + "' declared twice");
        EffectTechniqueDecl technique;
        technique.name = name.text;
        SkipAnnotations();
        ExpectSymbol('{');
        // Passes and their assignments are stored in source order. An empty technique or pass is
        // accepted, the pass name may be missing, and a ';' after either closing brace is
        // optional.
        while (!AcceptSymbol('}')) {
            EffectToken keyword = lexer_.Next();
            if (!IsKeyword(keyword, "pass")) Fail(keyword, "pass or '}'");
            EffectPassDecl pass;
            if (lexer_.Peek().kind == EffectToken::Kind::Identifier) pass.name = lexer_.Next().text;
            SkipAnnotations();
            ExpectSymbol('{');
            while (!AcceptSymbol('}')) pass.assignments.push_back(ParseAssignment());
            AcceptSymbol(';');
            technique.passes.push_back(std::move(pass));
        }
        AcceptSymbol(';');
        out_.techniques.push_back(std::move(technique));
    }

    // [n] after a state name; `required` says whether the state needs one.
    bool ParseIndex(const EffectToken& state, bool required, DWORD limit, DWORD& index) {
        if (!lexer_.Peek().Is('[')) {
            if (required) Fail(lexer_.Peek(), "'[' (" + state.text + " needs a stage index)");
            return false;
        }
        if (!required) Fail(lexer_.Peek(), "'=' (" + state.text + " takes no index)");
        lexer_.Next();
        // Copied before the number is consumed, so that an index out of range is reported at its
        // own position.
        EffectToken at = lexer_.Peek();
        index = ParseUnsigned("an index");
        if (index >= limit) Fail(at, "an index below " + std::to_string(limit), std::to_string(index));
        ExpectSymbol(']');
        return true;
    }

    // VertexShaderConstant1[n], PixelShaderConstant4[n], ...; returns false for other names.
    bool ParseConstantName(const std::string& name, bool& pixel, UINT& registers) {
        std::string_view rest;
        const std::string_view view(name);
        static constexpr std::string_view kVertex = "VertexShaderConstant", kPixel = "PixelShaderConstant";
        if (view.size() >= kVertex.size() && EffectNameEquals(view.substr(0, kVertex.size()), kVertex)) {
            pixel = false;
            rest = view.substr(kVertex.size());
        } else if (view.size() >= kPixel.size() && EffectNameEquals(view.substr(0, kPixel.size()), kPixel)) {
            pixel = true;
            rest = view.substr(kPixel.size());
        } else {
            return false;
        }
        if (rest.empty() || EffectNameEquals(rest, "F")) registers = 0;  // as many as the value fills
        else if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') registers = rest[0] - '0';
        else return false;
        return true;
    }

    // Names with a syntax of their own are tested before the state tables. Among the tables the
    // order is render, sampler, texture stage, so a name found in more than one belongs to the
    // first. Each branch leaves the closing ';' to the shared check at the end.
    EffectAssignment ParseAssignment() {
        using Kind = EffectAssignment::Kind;
        EffectToken state = ExpectIdentifier("a state assignment or '}'");
        EffectAssignment a;
        bool pixel = false;
        UINT registers = 0;
        if (EffectNameEquals(state.text, "VertexShader") || EffectNameEquals(state.text, "PixelShader")) {
            pixel = EffectNameEquals(state.text, "PixelShader");
            a.kind = pixel ? Kind::PixelShader : Kind::VertexShader;
            ExpectSymbol('=');
            const EffectToken& value = lexer_.Peek();
            if (IsKeyword(value, "NULL")) {
                lexer_.Next();
                // NULL is stored as index -1, which no declared shader has. A failed name lookup
                // also gives -1, but that case ends in an error below.
                a.shader = -1;
            } else if (IsKeyword(value, "asm") || (functions_ && IsKeyword(value, "compile"))) {
                // The empty name makes this an inline shader, which FindShader cannot return and
                // ParseCompile may share.
                a.shader = ParseAssembly(pixel, {});
            } else if (value.Is('(') || value.Is('<')) {
                EffectToken name = ParseReference("(shader name)");
                a.shader = out_.FindShader(name.text, pixel);
                if (a.shader < 0)
                    Fail(name, std::string("the name of a ") + (pixel ? "PixelShader" : "VertexShader") + " declared before",
                         "'" + name.text + "'");
            } else {
                Fail(value, "asm { ... }, NULL or (shader name)");
            }
        } else if (EffectNameEquals(state.text, "Texture")) {
            a.kind = Kind::StageTexture;
            ParseIndex(state, true, kSamplerStages, a.index);
            ExpectSymbol('=');
            a.parameter = ParseTextureReference();
        } else if (EffectNameEquals(state.text, "Sampler")) {
            a.kind = Kind::StageSampler;
            ParseIndex(state, true, kSamplerStages, a.index);
            ExpectSymbol('=');
            EffectToken name = ParseReference("(sampler name)");
            a.sampler = out_.FindSampler(name.text);
            if (a.sampler < 0) Fail(name, "the name of a sampler declared before", "'" + name.text + "'");
        } else if (ParseConstantName(state.text, pixel, registers)) {
            a.kind = pixel ? Kind::PixelConstants : Kind::VertexConstants;
            const DWORD limit = pixel ? kPixelRegisters : kVertexRegisters;
            ParseIndex(state, true, limit, a.index);
            ExpectSymbol('=');
            EffectToken at = lexer_.Peek();
            UINT filled = 0;
            if (at.Is('<') || at.Is('(')) {
                EffectToken name = ParseReference("<parameter>");
                a.parameter = out_.FindParameter(name.text);
                if (a.parameter < 0 || out_.parameters[a.parameter].type == EffectParameterType::Texture)
                    Fail(name, "the name of a float parameter declared before", "'" + name.text + "'");
                filled = EffectParameterRegisterCount(out_.parameters[a.parameter].type);
            } else {
                std::vector<float> values;
                if (at.kind == EffectToken::Kind::Number || at.Is('-') || at.Is('+'))
                    values.push_back(static_cast<float>(ParseNumber("a number")));
                else
                    values = ParseFloatList("<parameter> or constant values");
                for (size_t i = 0; i < values.size(); ++i) a.literal[i] = values[i];
                // Rounds up to whole registers of four floats: 4 values fill (4 + 3) / 4 = 1
                // register, 5 values 2, and 16 values 4.
                filled = static_cast<UINT>((values.size() + 3) / 4);
                if (filled == 0) filled = 1;
            }
            if (registers == 0) registers = filled;
            // A value may fill fewer registers than the name asks for, but not more:
            // "PixelShaderConstant1[5] = {1, 2, 3, 4, 5}" fills 2 registers and is refused.
            if (filled > registers)
                Fail(at, "a value of at most " + std::to_string(registers) + " register" + (registers == 1 ? "" : "s"),
                     "one of " + std::to_string(filled) + " registers");
            // ParseIndex checked the first register only; this checks the last.
            // VertexShaderConstant4[253] would cover c253 to c256, and 253 + 4 = 257 is above the
            // limit of 256, so the message names c256.
            if (a.index + registers > limit) Fail(at, "registers below " + std::to_string(limit), "c" + std::to_string(a.index + registers - 1));
            a.registers = registers;
        } else if (const EffectStateInfo* info = FindEffectRenderState(state.text)) {
            a.kind = Kind::RenderState;
            a.state = info->state;
            DWORD unused = 0;
            // Called just to refuse a bracket, as render states are not set per stage; `unused`
            // and the limit 0 have no effect.
            ParseIndex(state, false, 0, unused);
            ExpectSymbol('=');
            a.value = ParseStateValue(*info);
        } else if (const EffectStateInfo* info = FindEffectSamplerState(state.text)) {
            a.kind = Kind::SamplerState;
            a.state = info->state;
            ParseIndex(state, true, kSamplerStages, a.index);
            ExpectSymbol('=');
            a.value = ParseStateValue(*info);
        } else if (const EffectStateInfo* info = FindEffectTextureStageState(state.text)) {
            a.kind = Kind::TextureStageState;
            a.state = info->state;
            ParseIndex(state, true, kTextureStages, a.index);
            ExpectSymbol('=');
            a.value = ParseStateValue(*info);
        } else {
            Fail(state, "a render, sampler or texture-stage state, Texture[i], Sampler[i], VertexShader, "
                        "PixelShader or a shader constant");
        }
        ExpectSymbol(';');
        return a;
    }

    EffectLexer lexer_;
    EffectDescription& out_;
    bool functions_ = false;
    std::string code_;  // the source as the shader compiler gets it
};

// Drops a UTF-8 byte order mark and trailing zeros, which the lexer would report as invalid
// characters. It narrows the view without copying, so positions count from after the mark and the
// source must outlive the parse.
std::string_view TrimSource(std::string_view source) {
    if (source.size() >= 3 && static_cast<unsigned char>(source[0]) == 0xEF &&
        static_cast<unsigned char>(source[1]) == 0xBB && static_cast<unsigned char>(source[2]) == 0xBF)
        source.remove_prefix(3);
    // Resource bytes often end in a terminating zero.
    while (!source.empty() && source.back() == '\0') source.remove_suffix(1);
    return source;
}

}  // namespace

namespace {

bool ParseSource(std::string_view source, bool functions, EffectDescription& description, EffectParseError& error) {
    // Parsing fills a local description that is moved out only on success. A failure halfway
    // through therefore leaves nothing in the caller's object, and just `error` is written.
    EffectDescription parsed;
    try {
        Parser parser(TrimSource(source), parsed, functions);
        parser.ParseEffect();
    } catch (const ParseFailure& failure) {
        error = failure.error;
        return false;
    }
    description = std::move(parsed);
    return true;
}

}  // namespace

// Strict mode: a shader function such as "float4 Main(" fails, because ParseParameter expects ';'
// where the '(' stands. CreateEffectFromSource uses that failure as the signal to read the source
// again with shader functions.
bool EffectParser::Parse(std::string_view source, EffectDescription& description, EffectParseError& error) {
    return ParseSource(source, false, description, error);
}

bool EffectParser::ParseWithShaderFunctions(std::string_view source, EffectDescription& description,
                                            EffectParseError& error) {
    return ParseSource(source, true, description, error);
}
