// Water: the picture seen through a rippled, bump-mapped surface. The bump picture ("BumpMap":
// two independent smooth noises in red and green, tiled) drifts along the wave direction; its
// offsets, turned and scaled by "BampTrans" (the bump strength turning with the clock), plus a
// travelling second wave (phase dot(p, "Direction1") + "Time", displacement along "Direction2")
// refract the picture, more so the higher the refraction ("P1".x + 1). The surface normal from
// the bump lights a highlight towards "Vhalf"; slopes facing away darken by "Shadows"; the
// picture takes on the water's "Color". "P2" is accepted for effects that refract by Snell's
// law. "Scale" zooms the bump pattern. Where the mask's red channel is 1 the picture stays.

texture BumpMap;
float4 BampTrans = {0.02, 0, 0, 0.02};
float3 P1 = {-0.998, -1, -0.998};
float3 P2 = {1, 1, 1};
float Time = 0;
float2 Direction1 = {-45, 0};
float2 Direction2 = {-0.0025, 0};
float Shadows = 0;
float3 Vhalf = {0.447, 0.894, 0};
float3 Color = {1, 1, 1};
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

sampler BumpSampler = sampler_state
{
    Texture = <BumpMap>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

// Main: the effect over the target, its alpha 1 - mask.
PixelShader WaterPicture = asm
{
    ps_2_0
    def c12, 0.15915494, 0.5, 2, -1
    def c13, -4, 1, 0.25, 0
    def c14, 1.4, 0.0004, 0, 0
    def c15, 200, 2.5, 12, 0.4
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    dcl_2d s2
    mul r0.xy, t0, c9
    mul r0.xy, r0, c14.x
    mul r1.x, c3.x, c14.y
    mad r0.xy, c4, r1.x, r0
    mov r0.zw, c13.w
    texld r1, r0, s2
    add r1.xy, r1, -c12.y
    mul r2.x, r1.x, c0.x
    mad r2.x, r1.y, c0.z, r2.x
    mul r2.y, r1.x, c0.y
    mad r2.y, r1.y, c0.w, r2.y
    mul r3.x, t0.x, c4.x
    mad r3.x, t0.y, c4.y, r3.x
    add r3.x, r3.x, c3.x
    mul r3.x, r3.x, c12.x
    add r3.y, r3.x, c13.z
    add r4.xy, r3, c12.y
    frc r4.xy, r4
    mad r4.xy, r4, c12.z, c12.w
    max r3.xy, r4, -r4
    add r3.xy, c13.y, -r3
    mul r4.xy, r4, r3
    mul r4.xy, r4, c13.x
    mad r2.xy, c5, r4.x, r2
    add r5.x, c1.x, c13.y
    mad r5.x, r5.x, c15.x, c13.y
    mul r2.xy, r2, r5.x
    add r3.xy, t0, r2
    mov r3.zw, c13.w
    texld r7, r3, s0
    mul r10.xy, r1, c15.y
    mov r10.z, c13.y
    nrm r11.xyz, r10
    dp3 r10.x, r11, c7
    max r10.x, r10.x, c13.w
    pow r10.x, r10.x, c15.z
    add r11.x, r1.x, r1.y
    max r11.x, -r11.x, c13.w
    mul r11.x, r11.x, c6.x
    add r11.x, c13.y, -r11.x
    mul r7.xyz, r7, c8
    mul r7.xyz, r7, r11.x
    mad r5.xyz, r10.x, c15.w, r7
    mov r5.w, c13.y
    texld r6, t0, s1
    add r5.w, c13.y, -r6.x
    mov oC0, r5
};

// MainFX: over the picture drawn so far, which the layer keeps off-screen (nothing lies
// beneath on the target): composed with the unchanged picture by the mask in the shader, opaque.
PixelShader WaterOverScene = asm
{
    ps_2_0
    def c12, 0.15915494, 0.5, 2, -1
    def c13, -4, 1, 0.25, 0
    def c14, 1.4, 0.0004, 0, 0
    def c15, 200, 2.5, 12, 0.4
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    dcl_2d s2
    mul r0.xy, t0, c9
    mul r0.xy, r0, c14.x
    mul r1.x, c3.x, c14.y
    mad r0.xy, c4, r1.x, r0
    mov r0.zw, c13.w
    texld r1, r0, s2
    add r1.xy, r1, -c12.y
    mul r2.x, r1.x, c0.x
    mad r2.x, r1.y, c0.z, r2.x
    mul r2.y, r1.x, c0.y
    mad r2.y, r1.y, c0.w, r2.y
    mul r3.x, t0.x, c4.x
    mad r3.x, t0.y, c4.y, r3.x
    add r3.x, r3.x, c3.x
    mul r3.x, r3.x, c12.x
    add r3.y, r3.x, c13.z
    add r4.xy, r3, c12.y
    frc r4.xy, r4
    mad r4.xy, r4, c12.z, c12.w
    max r3.xy, r4, -r4
    add r3.xy, c13.y, -r3
    mul r4.xy, r4, r3
    mul r4.xy, r4, c13.x
    mad r2.xy, c5, r4.x, r2
    add r5.x, c1.x, c13.y
    mad r5.x, r5.x, c15.x, c13.y
    mul r2.xy, r2, r5.x
    add r3.xy, t0, r2
    mov r3.zw, c13.w
    texld r7, r3, s0
    mul r10.xy, r1, c15.y
    mov r10.z, c13.y
    nrm r11.xyz, r10
    dp3 r10.x, r11, c7
    max r10.x, r10.x, c13.w
    pow r10.x, r10.x, c15.z
    add r11.x, r1.x, r1.y
    max r11.x, -r11.x, c13.w
    mul r11.x, r11.x, c6.x
    add r11.x, c13.y, -r11.x
    mul r7.xyz, r7, c8
    mul r7.xyz, r7, r11.x
    mad r5.xyz, r10.x, c15.w, r7
    mov r5.w, c13.y
    texld r6, t0, s1
    texld r8, t0, s0
    add r9, r8, -r5
    mad r5, r6.x, r9, r5
    mov r5.w, c13.y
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
        PixelShader = (WaterPicture);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        Sampler[2] = (BumpSampler);
        PixelShaderConstant1[0] = <BampTrans>;
        PixelShaderConstant1[1] = <P1>;
        PixelShaderConstant1[2] = <P2>;
        PixelShaderConstant1[3] = <Time>;
        PixelShaderConstant1[4] = <Direction1>;
        PixelShaderConstant1[5] = <Direction2>;
        PixelShaderConstant1[6] = <Shadows>;
        PixelShaderConstant1[7] = <Vhalf>;
        PixelShaderConstant1[8] = <Color>;
        PixelShaderConstant1[9] = <Scale>;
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
        PixelShader = (WaterOverScene);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        Sampler[2] = (BumpSampler);
        PixelShaderConstant1[0] = <BampTrans>;
        PixelShaderConstant1[1] = <P1>;
        PixelShaderConstant1[2] = <P2>;
        PixelShaderConstant1[3] = <Time>;
        PixelShaderConstant1[4] = <Direction1>;
        PixelShaderConstant1[5] = <Direction2>;
        PixelShaderConstant1[6] = <Shadows>;
        PixelShaderConstant1[7] = <Vhalf>;
        PixelShaderConstant1[8] = <Color>;
        PixelShaderConstant1[9] = <Scale>;
    }
}
