// Radial wave: rings of ripples about "center" (picture units). Distances are measured in
// picture widths with the vertical stretched by "bg_scale_factor".y; the ripple's phase is the
// distance times "frequency" (radians per picture width) less 2π "time", so rising time sends
// the rings outward and falling time inward. Each point samples the picture "amplitude" times
// the ripple away along the line to the centre; the ripple dies out within a hundredth of a
// picture width of the centre, where that line has no direction. "Scale".y zooms the sampling
// about the centre. Where the mask's red channel is 1 the effect leaves what lies beneath.

float2 bg_scale_factor = {1, 0.75};
float2 center = {0.5, 0.5};
float frequency = 166.7;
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

PixelShader Distorted = asm
{
    ps_2_0
    def c15, 1, 0.5, 0, 0
    def c13, -1.5500992e-006, -2.1701389e-005, 0.0026041667, 0.00026041668
    def c14, -0.020833334, -0.125, 1, 0.5
    def c12, 0.15915494, 0.5, 6.2831853, -3.1415927
    def c11, 0.000001, 100, 0, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    add r0.xy, t0, -c1
    mul r1.xy, r0, c0
    mul r2.x, r1.x, r1.x
    mad r2.x, r1.y, r1.y, r2.x
    add r2.x, r2.x, c11.x
    rsq r2.y, r2.x
    rcp r2.z, r2.y
    mul r3.x, r2.z, c2.x
    mad r3.x, r3.x, c12.x, -c4.x
    add r3.x, r3.x, c12.y
    frc r3.x, r3.x
    mad r3.x, r3.x, c12.z, c12.w
    sincos r4.xy, r3.x, c13, c14
    mul_sat r2.w, r2.z, c11.y
    mul r4.y, r4.y, r2.w
    mul r4.y, r4.y, c3.x
    mul r5.xy, r0, r2.y
    mad r0.xy, r5, -r4.y, r0
    mad r6.xy, r0, c5.y, c1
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
    def c11, 0.000001, 100, 0, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    add r0.xy, t0, -c1
    mul r1.xy, r0, c0
    mul r2.x, r1.x, r1.x
    mad r2.x, r1.y, r1.y, r2.x
    add r2.x, r2.x, c11.x
    rsq r2.y, r2.x
    rcp r2.z, r2.y
    mul r3.x, r2.z, c2.x
    mad r3.x, r3.x, c12.x, -c4.x
    add r3.x, r3.x, c12.y
    frc r3.x, r3.x
    mad r3.x, r3.x, c12.z, c12.w
    sincos r4.xy, r3.x, c13, c14
    mul_sat r2.w, r2.z, c11.y
    mul r4.y, r4.y, r2.w
    mul r4.y, r4.y, c3.x
    mul r5.xy, r0, r2.y
    mad r0.xy, r5, -r4.y, r0
    mad r6.xy, r0, c5.y, c1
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
        PixelShaderConstant1[0] = <bg_scale_factor>;
        PixelShaderConstant1[1] = <center>;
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
        PixelShader = (DistortedOverScene);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <bg_scale_factor>;
        PixelShaderConstant1[1] = <center>;
        PixelShaderConstant1[2] = <frequency>;
        PixelShaderConstant1[3] = <amplitude>;
        PixelShaderConstant1[4] = <time>;
        PixelShaderConstant1[5] = <Scale>;
    }
}
