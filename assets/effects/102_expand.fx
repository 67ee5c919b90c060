// Expand: the layer picture zoomed about "center" (picture units): "amplitude".x enlarges it
// by that fraction, "amplitude".y shrinks it (the sampling spreads by 1 + y over 1 + x), so
// every point of the picture moves away from the centre while it expands and towards it while
// it contracts. "Scale".y (1 / scale) zooms the sampling as well. Where the mask's red channel
// is 1 the effect leaves what lies beneath.

float2 amplitude = {0, 0};
float2 center = {0.5, 0.5};
float2 Scale = {1, 1};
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

PixelShader Distorted = asm
{
    ps_2_0
    def c15, 1, 0.5, 0, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    add r1.xy, c0, c15.x
    rcp r1.z, r1.x
    mul r1.z, r1.z, r1.y
    mul r1.z, r1.z, c2.y
    add r0.xy, t0, -c1
    mad r6.xy, r0, r1.z, c1
    mov r6.zw, c15.zw
    texld r7, r6, s0
    texld r8, t0, s1
    add r7.w, c15.x, -r8.x
    mov oC0, r7
};

// "MainFX": over the picture drawn so far, which the layer keeps off-screen (nothing lies
// beneath on the target): composed with the unchanged picture by the mask in the shader, opaque.
PixelShader DistortedOverScene = asm
{
    ps_2_0
    def c15, 1, 0.5, 0, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    add r1.xy, c0, c15.x
    rcp r1.z, r1.x
    mul r1.z, r1.z, r1.y
    mul r1.z, r1.z, c2.y
    add r0.xy, t0, -c1
    mad r6.xy, r0, r1.z, c1
    mov r6.zw, c15.zw
    texld r7, r6, s0
    texld r8, t0, s1
    texld r9, t0, s0
    add r10, r9, -r7
    mad r7, r8.x, r10, r7
    mov r7.w, c15.x
    mov oC0, r7
};

technique Main
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        VertexShader = NULL;
        PixelShader = (Distorted);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <amplitude>;
        PixelShaderConstant1[1] = <center>;
        PixelShaderConstant1[2] = <Scale>;
    }
}

technique MainFX
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        VertexShader = NULL;
        PixelShader = (DistortedOverScene);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <amplitude>;
        PixelShaderConstant1[1] = <center>;
        PixelShaderConstant1[2] = <Scale>;
    }
}
