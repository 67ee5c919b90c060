// Waves: travelling waves over the picture. The phase runs along "direction" (picture units
// zoomed by "Scale") at "frequency" radians per unit and moves with "time"; the picture is
// displaced along "direction_n" by "amplitude" times the swell plus a third of a finer ripple,
// and the slopes facing the light brighten a little, which gives the surface its sheen. Where
// the mask's red channel is 1 the picture stays as it is.

float2 direction = {-1, 0};
float2 direction_n = {0, 1};
float frequency = 38.5;
float amplitude = 0.0125;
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
PixelShader WavesPicture = asm
{
    ps_2_0
    def c6, 0.15915494, 0.5, 2, -1
    def c7, -4, 1, 0.25, 0
    def c8, 2.7, 0.35, 10, 0.3
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    mul r0.xy, t0, c5
    mul r1.x, r0.x, c0.x
    mad r1.x, r0.y, c0.y, r1.x
    mad r1.x, r1.x, c2.x, c4.x
    mul r1.x, r1.x, c6.x
    add r1.y, r1.x, c7.z
    mul r1.z, r1.x, c8.x
    mad r1.z, c4.x, c8.y, r1.z
    add r2.xyz, r1, c6.y
    frc r2.xyz, r2
    mad r2.xyz, r2, c6.z, c6.w
    max r3.xyz, r2, -r2
    add r3.xyz, c7.y, -r3
    mul r2.xyz, r2, r3
    mul r2.xyz, r2, c7.x
    mad r2.x, r2.z, c8.w, r2.x
    mul r4.x, r2.x, c3.x
    mad r4.xy, c1, r4.x, t0
    mov r4.zw, c7.w
    texld r5, r4, s0
    texld r6, t0, s1
    mul r7.x, r2.y, c3.x
    mad r7.x, r7.x, c8.z, c7.y
    mul r5.xyz, r5, r7.x
    add r5.w, c7.y, -r6.x
    mov oC0, r5
};

// MainFX: over the picture drawn so far, which the layer keeps off-screen (nothing lies
// beneath on the target): composed with the unchanged picture by the mask in the shader, opaque.
PixelShader WavesOverScene = asm
{
    ps_2_0
    def c6, 0.15915494, 0.5, 2, -1
    def c7, -4, 1, 0.25, 0
    def c8, 2.7, 0.35, 10, 0.3
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    mul r0.xy, t0, c5
    mul r1.x, r0.x, c0.x
    mad r1.x, r0.y, c0.y, r1.x
    mad r1.x, r1.x, c2.x, c4.x
    mul r1.x, r1.x, c6.x
    add r1.y, r1.x, c7.z
    mul r1.z, r1.x, c8.x
    mad r1.z, c4.x, c8.y, r1.z
    add r2.xyz, r1, c6.y
    frc r2.xyz, r2
    mad r2.xyz, r2, c6.z, c6.w
    max r3.xyz, r2, -r2
    add r3.xyz, c7.y, -r3
    mul r2.xyz, r2, r3
    mul r2.xyz, r2, c7.x
    mad r2.x, r2.z, c8.w, r2.x
    mul r4.x, r2.x, c3.x
    mad r4.xy, c1, r4.x, t0
    mov r4.zw, c7.w
    texld r5, r4, s0
    texld r6, t0, s1
    mul r7.x, r2.y, c3.x
    mad r7.x, r7.x, c8.z, c7.y
    mul r5.xyz, r5, r7.x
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
        PixelShader = (WavesPicture);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <direction>;
        PixelShaderConstant1[1] = <direction_n>;
        PixelShaderConstant1[2] = <frequency>;
        PixelShaderConstant1[3] = <amplitude>;
        PixelShaderConstant1[4] = <time>;
        PixelShaderConstant1[5] = <Scale>;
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
        PixelShader = (WavesOverScene);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <direction>;
        PixelShaderConstant1[1] = <direction_n>;
        PixelShaderConstant1[2] = <frequency>;
        PixelShaderConstant1[3] = <amplitude>;
        PixelShaderConstant1[4] = <time>;
        PixelShaderConstant1[5] = <Scale>;
    }
}
