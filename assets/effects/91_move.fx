// Move: the layer picture shifted by "Direction" (picture units, 0..1 across the picture), so
// that the picture moves by minus that offset: along the effect's direction when the offset
// points against it. "Scale".y (1 / scale) zooms the sampling about the picture's middle.
// Where the mask's red channel is 1 the effect leaves what lies beneath; a missing mask samples
// 0 and the whole picture moves.

float2 Direction = {0, 0};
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
    add r0.xy, t0, -c15.y
    mad r0.xy, r0, c1.y, c15.y
    add r6.xy, r0, c0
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
    add r0.xy, t0, -c15.y
    mad r0.xy, r0, c1.y, c15.y
    add r6.xy, r0, c0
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
        PixelShaderConstant1[0] = <Direction>;
        PixelShaderConstant1[1] = <Scale>;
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
        PixelShaderConstant1[0] = <Direction>;
        PixelShaderConstant1[1] = <Scale>;
    }
}
