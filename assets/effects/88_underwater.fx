// Underwater: the whole picture wobbles as if seen through moving water. Two slow sines,
// one across and one down the picture ("frequency" per axis, the same physical period both
// ways), shift the sampling by "amplitude"; a third, slanted one multiplies the first into a
// faint caustic shimmer, and the light turns a little green-blue. "Scale".y zooms the pattern.
// Where the mask's red channel is 1 the picture stays as it is.

float2 frequency = {13.2, 9.9};
float amplitude = 0.00625;
float time = 0;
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
PixelShader UnderwaterPicture = asm
{
    ps_2_0
    def c6, 0.15915494, 0.5, 2, -1
    def c7, -4, 1, 0.25, 0
    def c8, 0.8, 1.9, 1.3, -1.5
    def c9, 0.9, 1, 1.06, 0.12
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    mul r0.xy, t0, c3.y
    mul r0.xy, r0, c0
    add r1.x, r0.y, c2.x
    mad r1.y, c2.x, c8.x, r0.x
    mul r1.z, r0.x, c8.y
    mad r1.z, r0.y, c8.z, r1.z
    mad r1.z, c2.x, c8.w, r1.z
    mul r1.xyz, r1, c6.x
    add r2.xyz, r1, c6.y
    frc r2.xyz, r2
    mad r2.xyz, r2, c6.z, c6.w
    max r3.xyz, r2, -r2
    add r3.xyz, c7.y, -r3
    mul r2.xyz, r2, r3
    mul r2.xyz, r2, c7.x
    mul r4.xy, r2, c1.x
    add r4.xy, r4, t0
    mov r4.zw, c7.w
    texld r5, r4, s0
    texld r6, t0, s1
    mul r7.x, r2.x, r2.z
    mad r7.x, r7.x, c9.w, c7.y
    mul r7.xyz, c9, r7.x
    mul r5.xyz, r5, r7
    add r5.w, c7.y, -r6.x
    mov oC0, r5
};

// MainFX: over the picture drawn so far, which the layer keeps off-screen (nothing lies
// beneath on the target): composed with the unchanged picture by the mask in the shader, opaque.
PixelShader UnderwaterOverScene = asm
{
    ps_2_0
    def c6, 0.15915494, 0.5, 2, -1
    def c7, -4, 1, 0.25, 0
    def c8, 0.8, 1.9, 1.3, -1.5
    def c9, 0.9, 1, 1.06, 0.12
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    mul r0.xy, t0, c3.y
    mul r0.xy, r0, c0
    add r1.x, r0.y, c2.x
    mad r1.y, c2.x, c8.x, r0.x
    mul r1.z, r0.x, c8.y
    mad r1.z, r0.y, c8.z, r1.z
    mad r1.z, c2.x, c8.w, r1.z
    mul r1.xyz, r1, c6.x
    add r2.xyz, r1, c6.y
    frc r2.xyz, r2
    mad r2.xyz, r2, c6.z, c6.w
    max r3.xyz, r2, -r2
    add r3.xyz, c7.y, -r3
    mul r2.xyz, r2, r3
    mul r2.xyz, r2, c7.x
    mul r4.xy, r2, c1.x
    add r4.xy, r4, t0
    mov r4.zw, c7.w
    texld r5, r4, s0
    texld r6, t0, s1
    mul r7.x, r2.x, r2.z
    mad r7.x, r7.x, c9.w, c7.y
    mul r7.xyz, c9, r7.x
    mul r5.xyz, r5, r7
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
        PixelShader = (UnderwaterPicture);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <frequency>;
        PixelShaderConstant1[1] = <amplitude>;
        PixelShaderConstant1[2] = <time>;
        PixelShaderConstant1[3] = <Scale>;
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
        PixelShader = (UnderwaterOverScene);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <frequency>;
        PixelShaderConstant1[1] = <amplitude>;
        PixelShaderConstant1[2] = <time>;
        PixelShaderConstant1[3] = <Scale>;
    }
}
