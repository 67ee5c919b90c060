// Bend: the layer picture turned about "Center" (picture units) by "Angle" radians, and by
// more the farther a point lies from the centre: by Angle (1 + "Bend" r), r in picture heights.
// "Scale" is (aspect / scale, 1 / scale, scale / aspect, scale); the sampling is zoomed by
// 1 / scale about the centre. "Main" draws the effect's grid over its region (picture pixels,
// texture coordinates on the picture); "MainFX" the whole picture drawn so far. Where the
// mask's red channel is 1 the effect leaves what lies beneath.

float4 Scale = {1, 1, 1, 1};
float2 Center = {0.5, 0.5};
float Angle = 0;
float Bend = 0;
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
    def c13, -1.5500992e-006, -2.1701389e-005, 0.0026041667, 0.00026041668
    def c14, -0.020833334, -0.125, 1, 0.5
    def c12, 0.15915494, 0.5, 6.2831853, -3.1415927
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    mul r2.x, c0.x, c0.w
    mul r2.y, c0.z, c0.y
    add r0.xy, t0, -c1
    mul r0.x, r0.x, r2.x
    mul r1.x, r0.x, r0.x
    mad r1.x, r0.y, r0.y, r1.x
    rsq r1.y, r1.x
    rcp r1.z, r1.y
    mad r1.w, r1.z, c3.x, c15.x
    mul r3.x, r1.w, c2.x
    mad r3.x, r3.x, c12.x, c12.y
    frc r3.x, r3.x
    mad r3.x, r3.x, c12.z, c12.w
    sincos r4.xy, r3.x, c13, c14
    mul r5.x, r0.x, r4.x
    mad r5.x, r0.y, -r4.y, r5.x
    mul r5.y, r0.x, r4.y
    mad r5.y, r0.y, r4.x, r5.y
    mul r5.x, r5.x, r2.y
    mul r5.xy, r5, c0.y
    add r6.xy, r5, c1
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
    def c13, -1.5500992e-006, -2.1701389e-005, 0.0026041667, 0.00026041668
    def c14, -0.020833334, -0.125, 1, 0.5
    def c12, 0.15915494, 0.5, 6.2831853, -3.1415927
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    mul r2.x, c0.x, c0.w
    mul r2.y, c0.z, c0.y
    add r0.xy, t0, -c1
    mul r0.x, r0.x, r2.x
    mul r1.x, r0.x, r0.x
    mad r1.x, r0.y, r0.y, r1.x
    rsq r1.y, r1.x
    rcp r1.z, r1.y
    mad r1.w, r1.z, c3.x, c15.x
    mul r3.x, r1.w, c2.x
    mad r3.x, r3.x, c12.x, c12.y
    frc r3.x, r3.x
    mad r3.x, r3.x, c12.z, c12.w
    sincos r4.xy, r3.x, c13, c14
    mul r5.x, r0.x, r4.x
    mad r5.x, r0.y, -r4.y, r5.x
    mul r5.y, r0.x, r4.y
    mad r5.y, r0.y, r4.x, r5.y
    mul r5.x, r5.x, r2.y
    mul r5.xy, r5, c0.y
    add r6.xy, r5, c1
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
        PixelShaderConstant1[0] = <Scale>;
        PixelShaderConstant1[1] = <Center>;
        PixelShaderConstant1[2] = <Angle>;
        PixelShaderConstant1[3] = <Bend>;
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
        PixelShaderConstant1[0] = <Scale>;
        PixelShaderConstant1[1] = <Center>;
        PixelShaderConstant1[2] = <Angle>;
        PixelShaderConstant1[3] = <Bend>;
    }
}
