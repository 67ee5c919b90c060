/*
 * Maps the names used in effect files to Direct3D 9 state numbers, value kinds and named values. A
 * lookup picks the render, sampler or texture stage table, and FindIn scans it without regard to
 * case; the caller then reads the kind from the entry and resolves value words through FindValue.
 * The three tables are built on first use and stay unchanged afterwards, so the pointers handed
 * out remain valid until the program's statics are destroyed. Each entry copies its value list
 * from the constants in this file, so the first lookup must come after those constants have been
 * constructed.
 */
#include "platform/EffectStateTable.h"

#include <d3d9.h>

#include <cctype>

using Value = EffectStateInfo::Value;

// Compares the lengths first, so the loop can index both views with one counter and a mere prefix
// does not match: "Blend" differs from "BlendOp". Two empty names are equal.
bool EffectNameEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is defined only for unsigned char values and EOF. Without the cast, a character
    // above 127 would be passed as a negative number wherever char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Matches the whole text against one name at a time, so a combination such as "Red|Green" must be
// split by the caller and its values joined there. On failure result keeps its old value. If a
// list held a name twice, the first would win.
bool EffectStateInfo::FindValue(std::string_view text, DWORD& result) const {
    for (const auto& named : names) {
        if (EffectNameEquals(named.name, text)) {
            result = named.value;
            return true;
        }
    }
    return false;
}

namespace {

// Blend factors, shared by the colour and the separate alpha blend states. The same word can mean
// another number in another list: Zero is 1 here but 2 among the stencil operations, so a name
// must be looked up through the state it is assigned to.
const std::vector<EffectNamedValue> kBlend = {
    {"Zero", D3DBLEND_ZERO}, {"One", D3DBLEND_ONE}, {"SrcColor", D3DBLEND_SRCCOLOR},
    {"InvSrcColor", D3DBLEND_INVSRCCOLOR}, {"SrcAlpha", D3DBLEND_SRCALPHA},
    {"InvSrcAlpha", D3DBLEND_INVSRCALPHA}, {"DestAlpha", D3DBLEND_DESTALPHA},
    {"InvDestAlpha", D3DBLEND_INVDESTALPHA}, {"DestColor", D3DBLEND_DESTCOLOR},
    {"InvDestColor", D3DBLEND_INVDESTCOLOR}, {"SrcAlphaSat", D3DBLEND_SRCALPHASAT},
    {"BothSrcAlpha", D3DBLEND_BOTHSRCALPHA}, {"BothInvSrcAlpha", D3DBLEND_BOTHINVSRCALPHA},
    {"BlendFactor", D3DBLEND_BLENDFACTOR}, {"InvBlendFactor", D3DBLEND_INVBLENDFACTOR},
};
// Blend equations, shared by BlendOp and BlendOpAlpha. Subtract takes the destination from the
// source and RevSubtract the source from the destination; Min and Max compare the two colours
// without applying the blend factors.
const std::vector<EffectNamedValue> kBlendOp = {
    {"Add", D3DBLENDOP_ADD}, {"Subtract", D3DBLENDOP_SUBTRACT},
    {"RevSubtract", D3DBLENDOP_REVSUBTRACT}, {"Min", D3DBLENDOP_MIN}, {"Max", D3DBLENDOP_MAX},
};
// Comparison functions for the depth, alpha and both stencil tests. The new value stands on the
// left: Less passes when the incoming depth is smaller than the stored one.
const std::vector<EffectNamedValue> kCompare = {
    {"Never", D3DCMP_NEVER}, {"Less", D3DCMP_LESS}, {"Equal", D3DCMP_EQUAL},
    {"LessEqual", D3DCMP_LESSEQUAL}, {"Greater", D3DCMP_GREATER}, {"NotEqual", D3DCMP_NOTEQUAL},
    {"GreaterEqual", D3DCMP_GREATEREQUAL}, {"Always", D3DCMP_ALWAYS},
};
// The name tells which winding is removed, not which is kept: CCW drops the triangles whose
// vertices run counterclockwise on screen.
const std::vector<EffectNamedValue> kCull = {{"None", D3DCULL_NONE}, {"CW", D3DCULL_CW}, {"CCW", D3DCULL_CCW}};
const std::vector<EffectNamedValue> kFill = {{"Point", D3DFILL_POINT}, {"Wireframe", D3DFILL_WIREFRAME}, {"Solid", D3DFILL_SOLID}};
const std::vector<EffectNamedValue> kShade = {{"Flat", D3DSHADE_FLAT}, {"Gouraud", D3DSHADE_GOURAUD}, {"Phong", D3DSHADE_PHONG}};
// Depth buffering has the third setting UseW, so ZEnable is an Enum state. True and False are
// therefore found as names in this list, unlike the words for Bool states, whose lists are empty.
const std::vector<EffectNamedValue> kZBuffer = {{"False", D3DZB_FALSE}, {"True", D3DZB_TRUE}, {"UseW", D3DZB_USEW}};
// Used for front and counterclockwise faces alike. IncrSat and DecrSat stop at the ends of the
// stencil range, whereas Incr and Decr wrap around: with 8 stencil bits, Incr turns 255 into 0.
const std::vector<EffectNamedValue> kStencilOp = {
    {"Keep", D3DSTENCILOP_KEEP}, {"Zero", D3DSTENCILOP_ZERO}, {"Replace", D3DSTENCILOP_REPLACE},
    {"IncrSat", D3DSTENCILOP_INCRSAT}, {"DecrSat", D3DSTENCILOP_DECRSAT},
    {"Invert", D3DSTENCILOP_INVERT}, {"Incr", D3DSTENCILOP_INCR}, {"Decr", D3DSTENCILOP_DECR},
};
// Fog formulas for both table and vertex fog. Linear fog works from FogStart and FogEnd, the two
// exponential forms from FogDensity.
const std::vector<EffectNamedValue> kFog = {{"None", D3DFOG_NONE}, {"Exp", D3DFOG_EXP}, {"Exp2", D3DFOG_EXP2}, {"Linear", D3DFOG_LINEAR}};
// One bit per channel, with the values 1, 2, 4 and 8. Red|Green|Blue gives 7, which leaves the
// target's alpha as it was.
const std::vector<EffectNamedValue> kColorWrite = {
    {"Red", D3DCOLORWRITEENABLE_RED}, {"Green", D3DCOLORWRITEENABLE_GREEN},
    {"Blue", D3DCOLORWRITEENABLE_BLUE}, {"Alpha", D3DCOLORWRITEENABLE_ALPHA},
};
// Tells fixed-function lighting whether a material colour comes from the material itself or from
// the first or second vertex colour.
const std::vector<EffectNamedValue> kMaterialSource = {{"Material", D3DMCS_MATERIAL}, {"Color1", D3DMCS_COLOR1}, {"Color2", D3DMCS_COLOR2}};
// For states without named values. FindValue fails on this list for any text, so the reader of a
// Number, Bool, Float or Color state has to interpret the text by its kind, including TRUE and
// FALSE.
const std::vector<EffectNamedValue> kNone = {};

// Shared by the three texture coordinates. Border is the mode that makes the sampler's BorderColor
// visible.
const std::vector<EffectNamedValue> kAddress = {
    {"Wrap", D3DTADDRESS_WRAP}, {"Mirror", D3DTADDRESS_MIRROR}, {"Clamp", D3DTADDRESS_CLAMP},
    {"Border", D3DTADDRESS_BORDER}, {"MirrorOnce", D3DTADDRESS_MIRRORONCE},
};
// One list serves magnification, minification and mip filtering. None as MipFilter turns
// mipmapping off. The list does not tell which filters suit which of the three uses, so a name
// found here may still be unsupported by the device for that state.
const std::vector<EffectNamedValue> kFilter = {
    {"None", D3DTEXF_NONE}, {"Point", D3DTEXF_POINT}, {"Linear", D3DTEXF_LINEAR},
    {"Anisotropic", D3DTEXF_ANISOTROPIC}, {"PyramidalQuad", D3DTEXF_PYRAMIDALQUAD},
    {"GaussianQuad", D3DTEXF_GAUSSIANQUAD},
};

// Operations for both ColorOp and AlphaOp. They are whole values rather than bits, so the states
// using them are Enum and take one name. Disable as a ColorOp also ends the texture cascade at
// that stage.
const std::vector<EffectNamedValue> kTextureOp = {
    {"Disable", D3DTOP_DISABLE}, {"SelectArg1", D3DTOP_SELECTARG1}, {"SelectArg2", D3DTOP_SELECTARG2},
    {"Modulate", D3DTOP_MODULATE}, {"Modulate2x", D3DTOP_MODULATE2X}, {"Modulate4x", D3DTOP_MODULATE4X},
    {"Add", D3DTOP_ADD}, {"AddSigned", D3DTOP_ADDSIGNED}, {"AddSigned2x", D3DTOP_ADDSIGNED2X},
    {"Subtract", D3DTOP_SUBTRACT}, {"AddSmooth", D3DTOP_ADDSMOOTH},
    {"BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA}, {"BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA},
    {"BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA}, {"BlendTextureAlphaPM", D3DTOP_BLENDTEXTUREALPHAPM},
    {"BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA}, {"PreModulate", D3DTOP_PREMODULATE},
    {"ModulateAlpha_AddColor", D3DTOP_MODULATEALPHA_ADDCOLOR},
    {"ModulateColor_AddAlpha", D3DTOP_MODULATECOLOR_ADDALPHA},
    {"ModulateInvAlpha_AddColor", D3DTOP_MODULATEINVALPHA_ADDCOLOR},
    {"ModulateInvColor_AddAlpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA},
    {"BumpEnvMap", D3DTOP_BUMPENVMAP}, {"BumpEnvMapLuminance", D3DTOP_BUMPENVMAPLUMINANCE},
    {"DotProduct3", D3DTOP_DOTPRODUCT3}, {"MultiplyAdd", D3DTOP_MULTIPLYADD}, {"Lerp", D3DTOP_LERP},
};
// Diffuse to Constant select a source, while Complement and AlphaReplicate are modifier bits added
// to one. That is why the argument states are Flags: Texture|Complement gives 2 | 0x10 = 0x12, the
// inverted texture colour. Two sources must not be joined, because their numbers are not separate
// bits.
const std::vector<EffectNamedValue> kTextureArg = {
    {"Diffuse", D3DTA_DIFFUSE}, {"Current", D3DTA_CURRENT}, {"Texture", D3DTA_TEXTURE},
    {"TFactor", D3DTA_TFACTOR}, {"Specular", D3DTA_SPECULAR}, {"Temp", D3DTA_TEMP},
    {"Constant", D3DTA_CONSTANT}, {"Complement", D3DTA_COMPLEMENT},
    {"AlphaReplicate", D3DTA_ALPHAREPLICATE},
};
// A coordinate count may be combined with the Projected bit: Count3|Projected gives 3 | 256 = 259,
// which divides the first two coordinates by the third.
const std::vector<EffectNamedValue> kTextureTransform = {
    {"Disable", D3DTTFF_DISABLE}, {"Count1", D3DTTFF_COUNT1}, {"Count2", D3DTTFF_COUNT2},
    {"Count3", D3DTTFF_COUNT3}, {"Count4", D3DTTFF_COUNT4}, {"Projected", D3DTTFF_PROJECTED},
};
// The generation mode lies in the upper 16 bits and a coordinate set index in the lower ones, so
// names and numbers combine: CameraSpaceNormal|1 gives 0x10001. PassThru is 0, which makes a plain
// number select a vertex coordinate set.
const std::vector<EffectNamedValue> kTexCoordIndex = {
    {"PassThru", D3DTSS_TCI_PASSTHRU}, {"CameraSpaceNormal", D3DTSS_TCI_CAMERASPACENORMAL},
    {"CameraSpacePosition", D3DTSS_TCI_CAMERASPACEPOSITION},
    {"CameraSpaceReflectionVector", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR},
    {"SphereMap", D3DTSS_TCI_SPHEREMAP},
};

// Render states for SetRenderState. The kind decides how the text becomes a DWORD, so a wrong kind
// in a row would send wrong bits: PointSize is Float, and 1.0 must arrive as 0x3F800000, not as
// the integer 1. Rows with Enum or Flags need a list that fits their state; their order does not
// matter to the lookup.
const std::vector<EffectStateInfo>& RenderStates() {
    // A function-local static is built once, on the first call, and that construction is
    // thread-safe. Later calls only read it.
    static const std::vector<EffectStateInfo> states = {
        {"ZEnable", D3DRS_ZENABLE, Value::Enum, kZBuffer},
        {"FillMode", D3DRS_FILLMODE, Value::Enum, kFill},
        {"ShadeMode", D3DRS_SHADEMODE, Value::Enum, kShade},
        {"ZWriteEnable", D3DRS_ZWRITEENABLE, Value::Bool, kNone},
        {"AlphaTestEnable", D3DRS_ALPHATESTENABLE, Value::Bool, kNone},
        {"LastPixel", D3DRS_LASTPIXEL, Value::Bool, kNone},
        {"SrcBlend", D3DRS_SRCBLEND, Value::Enum, kBlend},
        {"DestBlend", D3DRS_DESTBLEND, Value::Enum, kBlend},
        {"CullMode", D3DRS_CULLMODE, Value::Enum, kCull},
        {"ZFunc", D3DRS_ZFUNC, Value::Enum, kCompare},
        {"AlphaRef", D3DRS_ALPHAREF, Value::Number, kNone},
        {"AlphaFunc", D3DRS_ALPHAFUNC, Value::Enum, kCompare},
        {"DitherEnable", D3DRS_DITHERENABLE, Value::Bool, kNone},
        {"AlphaBlendEnable", D3DRS_ALPHABLENDENABLE, Value::Bool, kNone},
        {"FogEnable", D3DRS_FOGENABLE, Value::Bool, kNone},
        {"SpecularEnable", D3DRS_SPECULARENABLE, Value::Bool, kNone},
        {"FogColor", D3DRS_FOGCOLOR, Value::Color, kNone},
        {"FogTableMode", D3DRS_FOGTABLEMODE, Value::Enum, kFog},
        {"FogStart", D3DRS_FOGSTART, Value::Float, kNone},
        {"FogEnd", D3DRS_FOGEND, Value::Float, kNone},
        {"FogDensity", D3DRS_FOGDENSITY, Value::Float, kNone},
        {"RangeFogEnable", D3DRS_RANGEFOGENABLE, Value::Bool, kNone},
        {"StencilEnable", D3DRS_STENCILENABLE, Value::Bool, kNone},
        {"StencilFail", D3DRS_STENCILFAIL, Value::Enum, kStencilOp},
        {"StencilZFail", D3DRS_STENCILZFAIL, Value::Enum, kStencilOp},
        {"StencilPass", D3DRS_STENCILPASS, Value::Enum, kStencilOp},
        {"StencilFunc", D3DRS_STENCILFUNC, Value::Enum, kCompare},
        {"StencilRef", D3DRS_STENCILREF, Value::Number, kNone},
        {"StencilMask", D3DRS_STENCILMASK, Value::Number, kNone},
        {"StencilWriteMask", D3DRS_STENCILWRITEMASK, Value::Number, kNone},
        {"TextureFactor", D3DRS_TEXTUREFACTOR, Value::Color, kNone},
        {"Clipping", D3DRS_CLIPPING, Value::Bool, kNone},
        {"Lighting", D3DRS_LIGHTING, Value::Bool, kNone},
        {"Ambient", D3DRS_AMBIENT, Value::Color, kNone},
        {"FogVertexMode", D3DRS_FOGVERTEXMODE, Value::Enum, kFog},
        {"ColorVertex", D3DRS_COLORVERTEX, Value::Bool, kNone},
        {"LocalViewer", D3DRS_LOCALVIEWER, Value::Bool, kNone},
        {"NormalizeNormals", D3DRS_NORMALIZENORMALS, Value::Bool, kNone},
        {"DiffuseMaterialSource", D3DRS_DIFFUSEMATERIALSOURCE, Value::Enum, kMaterialSource},
        {"SpecularMaterialSource", D3DRS_SPECULARMATERIALSOURCE, Value::Enum, kMaterialSource},
        {"AmbientMaterialSource", D3DRS_AMBIENTMATERIALSOURCE, Value::Enum, kMaterialSource},
        {"EmissiveMaterialSource", D3DRS_EMISSIVEMATERIALSOURCE, Value::Enum, kMaterialSource},
        {"ClipPlaneEnable", D3DRS_CLIPPLANEENABLE, Value::Number, kNone},
        {"PointSize", D3DRS_POINTSIZE, Value::Float, kNone},
        {"PointSize_Min", D3DRS_POINTSIZE_MIN, Value::Float, kNone},
        {"PointSize_Max", D3DRS_POINTSIZE_MAX, Value::Float, kNone},
        {"PointSpriteEnable", D3DRS_POINTSPRITEENABLE, Value::Bool, kNone},
        {"PointScaleEnable", D3DRS_POINTSCALEENABLE, Value::Bool, kNone},
        {"MultiSampleAntialias", D3DRS_MULTISAMPLEANTIALIAS, Value::Bool, kNone},
        {"MultiSampleMask", D3DRS_MULTISAMPLEMASK, Value::Number, kNone},
        {"ColorWriteEnable", D3DRS_COLORWRITEENABLE, Value::Flags, kColorWrite},
        {"BlendOp", D3DRS_BLENDOP, Value::Enum, kBlendOp},
        {"ScissorTestEnable", D3DRS_SCISSORTESTENABLE, Value::Bool, kNone},
        {"SlopeScaleDepthBias", D3DRS_SLOPESCALEDEPTHBIAS, Value::Float, kNone},
        {"DepthBias", D3DRS_DEPTHBIAS, Value::Float, kNone},
        {"TwoSidedStencilMode", D3DRS_TWOSIDEDSTENCILMODE, Value::Bool, kNone},
        {"CCW_StencilFail", D3DRS_CCW_STENCILFAIL, Value::Enum, kStencilOp},
        {"CCW_StencilZFail", D3DRS_CCW_STENCILZFAIL, Value::Enum, kStencilOp},
        {"CCW_StencilPass", D3DRS_CCW_STENCILPASS, Value::Enum, kStencilOp},
        {"CCW_StencilFunc", D3DRS_CCW_STENCILFUNC, Value::Enum, kCompare},
        {"ColorWriteEnable1", D3DRS_COLORWRITEENABLE1, Value::Flags, kColorWrite},
        {"ColorWriteEnable2", D3DRS_COLORWRITEENABLE2, Value::Flags, kColorWrite},
        {"ColorWriteEnable3", D3DRS_COLORWRITEENABLE3, Value::Flags, kColorWrite},
        {"BlendFactor", D3DRS_BLENDFACTOR, Value::Color, kNone},
        {"SRGBWriteEnable", D3DRS_SRGBWRITEENABLE, Value::Bool, kNone},
        {"SeparateAlphaBlendEnable", D3DRS_SEPARATEALPHABLENDENABLE, Value::Bool, kNone},
        {"SrcBlendAlpha", D3DRS_SRCBLENDALPHA, Value::Enum, kBlend},
        {"DestBlendAlpha", D3DRS_DESTBLENDALPHA, Value::Enum, kBlend},
        {"BlendOpAlpha", D3DRS_BLENDOPALPHA, Value::Enum, kBlendOp},
    };
    return states;
}

// Sampler states for SetSamplerState. They form a separate table because state numbers overlap
// between the three setters: 7 is MipFilter here, ZEnable among the render states and BumpEnvMat00
// among the texture stage states. An entry's number is meaningful only together with the lookup
// that found it.
const std::vector<EffectStateInfo>& SamplerStates() {
    // MipMapLodBias is a Float that may be negative, so -1.0 is stored as 0xBF800000, while
    // MaxMipLevel and MaxAnisotropy are plain counts.
    static const std::vector<EffectStateInfo> states = {
        {"AddressU", D3DSAMP_ADDRESSU, Value::Enum, kAddress},
        {"AddressV", D3DSAMP_ADDRESSV, Value::Enum, kAddress},
        {"AddressW", D3DSAMP_ADDRESSW, Value::Enum, kAddress},
        {"BorderColor", D3DSAMP_BORDERCOLOR, Value::Color, kNone},
        {"MagFilter", D3DSAMP_MAGFILTER, Value::Enum, kFilter},
        {"MinFilter", D3DSAMP_MINFILTER, Value::Enum, kFilter},
        {"MipFilter", D3DSAMP_MIPFILTER, Value::Enum, kFilter},
        {"MipMapLodBias", D3DSAMP_MIPMAPLODBIAS, Value::Float, kNone},
        {"MaxMipLevel", D3DSAMP_MAXMIPLEVEL, Value::Number, kNone},
        {"MaxAnisotropy", D3DSAMP_MAXANISOTROPY, Value::Number, kNone},
        {"SRGBTexture", D3DSAMP_SRGBTEXTURE, Value::Bool, kNone},
    };
    return states;
}

// Texture stage states for SetTextureStageState, which steer fixed-function texturing. Operations
// are Enum and arguments Flags, so that modifiers can be joined to an argument. The name Constant
// appears here as a state and in kTextureArg as a value; the two lookups are separate and do not
// collide.
const std::vector<EffectStateInfo>& TextureStageStates() {
    static const std::vector<EffectStateInfo> states = {
        {"ColorOp", D3DTSS_COLOROP, Value::Enum, kTextureOp},
        {"ColorArg1", D3DTSS_COLORARG1, Value::Flags, kTextureArg},
        {"ColorArg2", D3DTSS_COLORARG2, Value::Flags, kTextureArg},
        {"AlphaOp", D3DTSS_ALPHAOP, Value::Enum, kTextureOp},
        {"AlphaArg1", D3DTSS_ALPHAARG1, Value::Flags, kTextureArg},
        {"AlphaArg2", D3DTSS_ALPHAARG2, Value::Flags, kTextureArg},
        {"BumpEnvMat00", D3DTSS_BUMPENVMAT00, Value::Float, kNone},
        {"BumpEnvMat01", D3DTSS_BUMPENVMAT01, Value::Float, kNone},
        {"BumpEnvMat10", D3DTSS_BUMPENVMAT10, Value::Float, kNone},
        {"BumpEnvMat11", D3DTSS_BUMPENVMAT11, Value::Float, kNone},
        {"TexCoordIndex", D3DTSS_TEXCOORDINDEX, Value::Flags, kTexCoordIndex},
        {"BumpEnvLScale", D3DTSS_BUMPENVLSCALE, Value::Float, kNone},
        {"BumpEnvLOffset", D3DTSS_BUMPENVLOFFSET, Value::Float, kNone},
        {"TextureTransformFlags", D3DTSS_TEXTURETRANSFORMFLAGS, Value::Flags, kTextureTransform},
        {"ColorArg0", D3DTSS_COLORARG0, Value::Flags, kTextureArg},
        {"AlphaArg0", D3DTSS_ALPHAARG0, Value::Flags, kTextureArg},
        {"ResultArg", D3DTSS_RESULTARG, Value::Flags, kTextureArg},
        {"Constant", D3DTSS_CONSTANT, Value::Color, kNone},
    };
    return states;
}

// Scans in table order and returns null for an unknown name, so callers must check before reading
// the entry. The result points into the table and is not the caller's to free. The table must not
// grow after it is built, or pointers already handed out would dangle.
const EffectStateInfo* FindIn(const std::vector<EffectStateInfo>& table, std::string_view name) {
    for (const auto& info : table)
        if (EffectNameEquals(info.name, name)) return &info;
    return nullptr;
}

}  // namespace

const EffectStateInfo* FindEffectRenderState(std::string_view name) { return FindIn(RenderStates(), name); }
const EffectStateInfo* FindEffectSamplerState(std::string_view name) { return FindIn(SamplerStates(), name); }
const EffectStateInfo* FindEffectTextureStageState(std::string_view name) { return FindIn(TextureStageStates(), name); }
