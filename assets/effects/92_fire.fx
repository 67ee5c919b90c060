// Fire: flames from a tiled flame pattern ("Pattern", drawn upright: the flames' foot on its
// bottom row), its sampling bent by three layers of a noise picture ("Noise", independent
// smooth noises in red and green) that rise at the speeds "c11", "c12" and "c13" give, more at
// the tips than at the foot. The pattern's brightness plus "Density" is the flame's intensity
// i; the colour runs from "ColorK1" (thin flames) to "ColorK1" + "ColorK2" (dense ones), turns
// white-hot near full intensity and is lifted by "Brightness". The flames are added to what
// lies beneath, with an alpha of 2i; where the mask's red channel is 1 there are no flames.
//
// "Main" draws the effect's grid: texture v = 0 on the flames' foot, 1 at the top. "AsEffect"
// draws the flame layer's band, whose v runs from 0 at the top to 0.95 at the foot. Both take
// their positions through "WorldViewProj" and find the mask where the vertex lands on the
// screen, scaled by "bg_scale_factor" (screen size over picture size).

float4x4 WorldViewProj;
float4x4 ViewProj;
float2 c11 = {0, 0};
float2 c12 = {0, 0};
float2 c13 = {0, 0};
float3 ColorK1 = {1, 0, 0};
float3 ColorK2 = {0, 1, 0};
float2 bg_scale_factor = {1, 1};
float Brightness = 0.3;
float Density = 0;
texture Noise;
texture Pattern;
texture Mask;
texture Background;

sampler NoiseSampler = sampler_state
{
    Texture = <Noise>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

sampler PatternSampler = sampler_state
{
    Texture = <Pattern>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Clamp;
};

sampler MaskSampler = sampler_state
{
    Texture = <Mask>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

// c0..c3 WorldViewProj, c4 bg_scale_factor. oT0 = (u, height in the flame), oT1 = the mask's
// coordinates where the vertex lands.
VertexShader GridFlames = asm
{
    vs_2_0
    def c5, 0.5, -0.5, 0.5, 1
    dcl_position v0
    dcl_texcoord v1
    m4x4 r0, v0, c0
    mov oPos, r0
    mov oT0.xy, v1
    rcp r1.w, r0.w
    mul r1.xy, r0.xy, r1.w
    mad r1.xy, r1.xy, c5.xy, c5.zz
    mul oT1.xy, r1.xy, c4.xy
};

// The flame layer's band: height = 1 - v / 0.95.
VertexShader BandFlames = asm
{
    vs_2_0
    def c5, 0.5, -0.5, 0.5, 1
    def c6, -1.0526316, 1, 0, 0
    dcl_position v0
    dcl_texcoord v1
    m4x4 r0, v0, c0
    mov oPos, r0
    mov oT0.x, v1.x
    mad oT0.y, v1.y, c6.x, c6.y
    rcp r1.w, r0.w
    mul r1.xy, r0.xy, r1.w
    mad r1.xy, r1.xy, c5.xy, c5.zz
    mul oT1.xy, r1.xy, c4.xy
};

// c0 c11, c1 c12, c2 c13, c3 ColorK1, c4 ColorK2, c5 Brightness, c6 Density.
PixelShader Flames = asm
{
    ps_2_0
    def c7, 1, 0.45, 0.8, 0
    def c10, 1.3, 0, 0, 0
    def c8, 0.6666667, -1, 0.7, 0.85
    def c9, 0.04, 0.14, 3, 2
    dcl t0.xy
    dcl t1.xy
    dcl_2d s0
    dcl_2d s1
    dcl_2d s2
    mad r1.xy, t0, c7.y, -c0
    mov r1.zw, c7.w
    mad r2.xy, t0, c7.z, -c1
    mov r2.zw, c7.w
    mad r3.xy, t0, c10.x, -c2
    mov r3.zw, c7.w
    texld r4, r1, s0
    texld r5, r2, s0
    texld r6, r3, s0
    add r4, r4, r5
    add r4, r4, r6
    mad r4.xy, r4, c8.x, c8.y
    mad r5.x, t0.y, c9.y, c9.x
    mul r5.xy, r4, r5.x
    add r6.xy, t0, r5
    add r6.y, c7.x, -r6.y
    mov r6.zw, c7.w
    texld r7, r6, s1
    add_sat r8.x, r7.x, c6.x
    mad r9.xyz, c4, r8.x, c3
    add r10.x, c5.x, c8.z
    mul r9.xyz, r9, r10.x
    add r10.y, r8.x, -c8.w
    max r10.y, r10.y, c7.w
    mad r9.xyz, r10.y, c9.z, r9
    mul_sat r11.x, r8.x, c9.w
    texld r12, t1, s2
    add r12.x, c7.x, -r12.x
    mul r9.w, r11.x, r12.x
    mov oC0, r9
};

technique Main
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        VertexShader = (GridFlames);
        PixelShader = (Flames);
        Sampler[0] = (NoiseSampler);
        Sampler[1] = (PatternSampler);
        Sampler[2] = (MaskSampler);
        VertexShaderConstant4[0] = <WorldViewProj>;
        VertexShaderConstant1[4] = <bg_scale_factor>;
        PixelShaderConstant1[0] = <c11>;
        PixelShaderConstant1[1] = <c12>;
        PixelShaderConstant1[2] = <c13>;
        PixelShaderConstant1[3] = <ColorK1>;
        PixelShaderConstant1[4] = <ColorK2>;
        PixelShaderConstant1[5] = <Brightness>;
        PixelShaderConstant1[6] = <Density>;
    }
}

// The flame layer's fire pass over its band (it sets the matrices, textures and speeds).
technique AsEffect
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        VertexShader = (BandFlames);
        PixelShader = (Flames);
        Sampler[0] = (NoiseSampler);
        Sampler[1] = (PatternSampler);
        Sampler[2] = (MaskSampler);
        VertexShaderConstant4[0] = <WorldViewProj>;
        VertexShaderConstant1[4] = <bg_scale_factor>;
        PixelShaderConstant1[0] = <c11>;
        PixelShaderConstant1[1] = <c12>;
        PixelShaderConstant1[2] = <c13>;
        PixelShaderConstant1[3] = <ColorK1>;
        PixelShaderConstant1[4] = <ColorK2>;
        PixelShaderConstant1[5] = <Brightness>;
        PixelShaderConstant1[6] = <Density>;
    }
}
