// Rotation: the layer picture turned about its point at -"offset" (picture units) by the 2 x 2
// matrix "coord_transf" (_11, _12, _21, _22, applied to the row vector of a point measured in
// picture heights), so an ellipse ratio and tilt in the matrix turn it along an ellipse.
// "Scale" zooms the sampling about that point and "mix_color" tints and fades the result.
// Where the mask's red channel is 1 the effect leaves what lies beneath.

float4 coord_transf = {1, 0, 0, 1};
float2 offset = {-0.5, -0.5};
float4 mix_color = {1, 1, 1, 1};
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
    rcp r2.y, c3.y
    mul r2.x, c3.x, r2.y
    rcp r2.z, r2.x
    add r0.xy, t0, c1
    mul r0.x, r0.x, r2.x
    mul r1.x, r0.x, c0.x
    mad r1.x, r0.y, c0.z, r1.x
    mul r1.y, r0.x, c0.y
    mad r1.y, r0.y, c0.w, r1.y
    mul r1.x, r1.x, r2.z
    mul r1.xy, r1, c3.y
    add r6.xy, r1, -c1
    mov r6.zw, c15.zw
    texld r7, r6, s0
    texld r8, t0, s1
    mul r7.xyz, r7, c2
    add r7.w, c15.x, -r8.x
    mul r7.w, r7.w, c2.w
    mov oC0, r7
};

// "MainFX": over the picture drawn so far, which the layer keeps off-screen (nothing lies
// beneath on the target): composed with the unchanged picture by the mask and the fade in the
// shader, opaque.
PixelShader DistortedOverScene = asm
{
    ps_2_0
    def c15, 1, 0.5, 0, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    rcp r2.y, c3.y
    mul r2.x, c3.x, r2.y
    rcp r2.z, r2.x
    add r0.xy, t0, c1
    mul r0.x, r0.x, r2.x
    mul r1.x, r0.x, c0.x
    mad r1.x, r0.y, c0.z, r1.x
    mul r1.y, r0.x, c0.y
    mad r1.y, r0.y, c0.w, r1.y
    mul r1.x, r1.x, r2.z
    mul r1.xy, r1, c3.y
    add r6.xy, r1, -c1
    mov r6.zw, c15.zw
    texld r7, r6, s0
    texld r8, t0, s1
    mul r7.xyz, r7, c2
    texld r9, t0, s0
    add r8.y, c15.x, -r8.x
    mul r8.y, r8.y, c2.w
    add r8.x, c15.x, -r8.y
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
        PixelShaderConstant1[0] = <coord_transf>;
        PixelShaderConstant1[1] = <offset>;
        PixelShaderConstant1[2] = <mix_color>;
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
        PixelShader = (DistortedOverScene);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <coord_transf>;
        PixelShaderConstant1[1] = <offset>;
        PixelShaderConstant1[2] = <mix_color>;
        PixelShaderConstant1[3] = <Scale>;
    }
}
