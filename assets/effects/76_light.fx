// Light: the picture brightened by "multiplier" (0 leaves it as it is; the object pulses,
// blinks or flickers it) with a little warm glow added in proportion, as if a lamp or the sun
// came and went. Where the mask's red channel is 1 the picture stays as it is.

float multiplier = 0;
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

// Main: the effect over the target, its alpha 1 - mask.
PixelShader LightPicture = asm
{
    ps_2_0
    def c7, -4, 1, 0.25, 0
    def c8, 0.14, 0.1, 0.04, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    texld r5, t0, s0
    texld r6, t0, s1
    mad r7.xyz, r5, c0.x, r5
    mad r5.xyz, c8, c0.x, r7
    add r5.w, c7.y, -r6.x
    mov oC0, r5
};

// MainFX: over the picture drawn so far, which the layer keeps off-screen (nothing lies
// beneath on the target): composed with the unchanged picture by the mask in the shader, opaque.
PixelShader LightOverScene = asm
{
    ps_2_0
    def c7, -4, 1, 0.25, 0
    def c8, 0.14, 0.1, 0.04, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    texld r5, t0, s0
    texld r6, t0, s1
    mad r7.xyz, r5, c0.x, r5
    mad r5.xyz, c8, c0.x, r7
    texld r8, t0, s0
    add r9, r8, -r5
    mad r5, r6.x, r9, r5
    mov r5.w, c7.y
    mov oC0, r5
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
        PixelShader = (LightPicture);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <multiplier>;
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
        PixelShader = (LightOverScene);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <multiplier>;
        PixelShaderConstant1[1] = <Scale>;
    }
}
