// Background copy: the layer picture shifted by "offset" (picture units, 0..1 across the
// picture). A component of 1 or more asks for wrapping on that axis (the picture re-enters on
// the other side); below 1 the picture is mirrored at its edge. "Scale".y (1 / scale) zooms the
// sampling about the picture's middle. Where the mask's red channel is 1 the effect leaves
// what lies beneath ("MainFX": writes the picture drawn so far there); a missing mask samples 0
// and the whole picture is copied.

float2 offset = {0, 0};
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

// c0 offset, c1 Scale
PixelShader ShiftedPicture = asm
{
    ps_2_0
    def c2, -1, 1, 0.5, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    add r0.xy, t0, -c2.z
    mad r0.xy, r0, c1.y, c2.z
    add r0.xy, r0, c0
    mov r0.zw, c2.w
    frc r1.xy, r0
    mov r1.zw, c2.w
    add r2.xy, c0, c2.x
    mov r2.zw, c2.w
    cmp r0, r2, r1, r0
    texld r3, r0, s0
    texld r4, t0, s1
    add r5.x, c2.y, -r4.x
    mul r3.w, r3.w, r5.x
    mov oC0, r3
};

// "MainFX": the same shift over the picture drawn so far, composed in the shader. The layer
// draws that picture off-screen, not on the target, so nothing lies beneath this effect: where
// the mask is set the unshifted picture (s0 at t0) is written instead of letting it through.
PixelShader ShiftedOverScene = asm
{
    ps_2_0
    def c2, -1, 1, 0.5, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    add r0.xy, t0, -c2.z
    mad r0.xy, r0, c1.y, c2.z
    add r0.xy, r0, c0
    mov r0.zw, c2.w
    frc r1.xy, r0
    mov r1.zw, c2.w
    add r2.xy, c0, c2.x
    mov r2.zw, c2.w
    cmp r0, r2, r1, r0
    texld r3, r0, s0
    texld r4, t0, s1
    texld r6, t0, s0
    add r7, r6, -r3
    mad r3, r4.x, r7, r3
    mov r3.w, c2.y
    mov oC0, r3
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
        PixelShader = (ShiftedPicture);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <offset>;
        PixelShaderConstant1[1] = <Scale>;
    }
}

// The same drawing over the picture the layer has drawn so far (objects included).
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
        PixelShader = (ShiftedOverScene);
        Sampler[0] = (BackgroundSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <offset>;
        PixelShaderConstant1[1] = <Scale>;
    }
}
