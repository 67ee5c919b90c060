// Waterfall: drawn over the effect's grid (picture pixels, texture coordinates on the picture).
// "Noise" lets the picture shimmer: a noise picture ("NoiseMap", red and green) laid over the
// picture at "bump_scale" and shifted by "noise_shift" moves the sampling by up to
// "noise_amplitude". "ColorWaves" draws one colour band per pass: the picture shifted by
// "shift", half tinted with "base_color", with an opacity of "transluency" where the shifted
// picture is brighter than 1 - "treshold" (everywhere at a threshold of 1). Bands are blended
// over one another. Where the mask's red channel is 1 the effect leaves what lies beneath.

float2 noise_shift = {0, 0};
float2 bump_scale = {1, 1};
float noise_amplitude = 0;
float3 base_color = {1, 1, 1};
float treshold = 1;
float2 shift = {0, 0};
float transluency = 0;
texture NoiseMap;
texture Mask;
texture Background;

sampler BackgroundSampler = sampler_state
{
    Texture = <Background>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Mirror;
    AddressV = Mirror;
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

sampler NoiseSampler = sampler_state
{
    Texture = <NoiseMap>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

// c0 noise_shift, c1 bump_scale, c2 noise_amplitude.
PixelShader Shimmer = asm
{
    ps_2_0
    def c15, 1, 0.5, 0, 2
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    dcl_2d s2
    mad r0.xy, t0, c1, c0
    mov r0.zw, c15.z
    texld r1, r0, s2
    add r1.xy, r1, -c15.y
    mul r1.xy, r1, c15.w
    mad r2.xy, r1, c2.x, t0
    mov r2.zw, c15.z
    texld r3, r2, s0
    texld r4, t0, s1
    add r3.w, c15.x, -r4.x
    mov oC0, r3
};

// c0 base_color, c1 treshold, c2 shift, c3 transluency.
PixelShader Band = asm
{
    ps_2_0
    def c15, 1, 0.5, 0, 4
    def c14, 0.3, 0.59, 0.11, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    add r0.xy, t0, c2
    mov r0.zw, c15.z
    texld r1, r0, s0
    texld r2, t0, s1
    dp3 r3.x, r1, c14
    add r3.y, c15.x, -c1.x
    add r3.x, r3.x, -r3.y
    mul_sat r3.x, r3.x, c15.w
    mul r3.x, r3.x, c3.x
    add r3.z, c15.x, -r2.x
    mul r3.x, r3.x, r3.z
    add r4.xyz, r1, c0
    mul r4.xyz, r4, c15.y
    mov r4.w, r3.x
    mov oC0, r4
};

technique Noise
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        VertexShader = NULL;
        PixelShader = (Shimmer);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        Sampler[2] = (NoiseSampler);
        PixelShaderConstant1[0] = <noise_shift>;
        PixelShaderConstant1[1] = <bump_scale>;
        PixelShaderConstant1[2] = <noise_amplitude>;
    }
}

technique ColorWaves
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        VertexShader = NULL;
        PixelShader = (Band);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <base_color>;
        PixelShaderConstant1[1] = <treshold>;
        PixelShaderConstant1[2] = <shift>;
        PixelShaderConstant1[3] = <transluency>;
    }
}
