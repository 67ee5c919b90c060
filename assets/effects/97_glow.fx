// Glow of a sprite system (electric arcs): the sprites' glow picture is gathered into an
// off-screen target covering the whole picture ("Blend_Max": brightness is the picture's alpha
// times the sprite's, the brightest sprite wins), the target is laid over the picture drawn so
// far as a soft halo in "BlendColor" (its alpha the glow's strength), and the sprites are drawn
// on top ("Common", added to what lies beneath).
//
// "Blend_Screen" brightens like a screen blend (the halo lifts dark pixels more than light
// ones and never darkens); "Blend_Normal" lays the halo colour over the picture by its
// strength. "Texture1" is bound to the layer picture for the blend passes; the halo is blended
// on the target instead, so whatever was drawn before the glowing object stays beneath it.

float4 BlendColor = {1, 1, 1, 1};
texture Texture1;
texture Texture2;

sampler Sprite = sampler_state
{
    Texture = <Texture1>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler Glow = sampler_state
{
    Texture = <Texture2>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

// The glow picture's alpha times the sprite's, in every channel.
PixelShader GlowShape = asm
{
    ps_2_0
    dcl t0.xy
    dcl v0
    dcl_2d s0
    texld r0, t0, s0
    mul r1.x, r0.w, v0.w
    mov oC0, r1.x
};

// The target gathered over two rings around each pixel (17 taps, weights in c.z): r0.x is the
// halo's brightness. c0 is BlendColor.
PixelShader ScreenHalo = asm
{
    ps_2_0
    def c1, 0.00000, 0.00000, 0.30, 0
    def c2, 0.01200, 0.00000, 0.12, 0
    def c3, 0.00849, 0.00849, 0.12, 0
    def c4, 0.00000, 0.01200, 0.12, 0
    def c5, -0.00849, 0.00849, 0.12, 0
    def c6, -0.01200, 0.00000, 0.12, 0
    def c7, -0.00849, -0.00849, 0.12, 0
    def c8, -0.00000, -0.01200, 0.12, 0
    def c9, 0.00849, -0.00849, 0.12, 0
    def c10, 0.02587, 0.01072, 0.07, 0
    def c11, 0.01072, 0.02587, 0.07, 0
    def c12, -0.01072, 0.02587, 0.07, 0
    def c13, -0.02587, 0.01072, 0.07, 0
    def c14, -0.02587, -0.01072, 0.07, 0
    def c15, -0.01072, -0.02587, 0.07, 0
    def c16, 0.01072, -0.02587, 0.07, 0
    def c17, 0.02587, -0.01072, 0.07, 0
    dcl t0.xy
    dcl_2d s1
    mov r0, c1.w
    add r1.xy, t0, c1
    mov r1.zw, c1.w
    texld r2, r1, s1
    mad r0.x, r2.x, c1.z, r0.x
    add r1.xy, t0, c2
    mov r1.zw, c2.w
    texld r2, r1, s1
    mad r0.x, r2.x, c2.z, r0.x
    add r1.xy, t0, c3
    mov r1.zw, c3.w
    texld r2, r1, s1
    mad r0.x, r2.x, c3.z, r0.x
    add r1.xy, t0, c4
    mov r1.zw, c4.w
    texld r2, r1, s1
    mad r0.x, r2.x, c4.z, r0.x
    add r1.xy, t0, c5
    mov r1.zw, c5.w
    texld r2, r1, s1
    mad r0.x, r2.x, c5.z, r0.x
    add r1.xy, t0, c6
    mov r1.zw, c6.w
    texld r2, r1, s1
    mad r0.x, r2.x, c6.z, r0.x
    add r1.xy, t0, c7
    mov r1.zw, c7.w
    texld r2, r1, s1
    mad r0.x, r2.x, c7.z, r0.x
    add r1.xy, t0, c8
    mov r1.zw, c8.w
    texld r2, r1, s1
    mad r0.x, r2.x, c8.z, r0.x
    add r1.xy, t0, c9
    mov r1.zw, c9.w
    texld r2, r1, s1
    mad r0.x, r2.x, c9.z, r0.x
    add r1.xy, t0, c10
    mov r1.zw, c10.w
    texld r2, r1, s1
    mad r0.x, r2.x, c10.z, r0.x
    add r1.xy, t0, c11
    mov r1.zw, c11.w
    texld r2, r1, s1
    mad r0.x, r2.x, c11.z, r0.x
    add r1.xy, t0, c12
    mov r1.zw, c12.w
    texld r2, r1, s1
    mad r0.x, r2.x, c12.z, r0.x
    add r1.xy, t0, c13
    mov r1.zw, c13.w
    texld r2, r1, s1
    mad r0.x, r2.x, c13.z, r0.x
    add r1.xy, t0, c14
    mov r1.zw, c14.w
    texld r2, r1, s1
    mad r0.x, r2.x, c14.z, r0.x
    add r1.xy, t0, c15
    mov r1.zw, c15.w
    texld r2, r1, s1
    mad r0.x, r2.x, c15.z, r0.x
    add r1.xy, t0, c16
    mov r1.zw, c16.w
    texld r2, r1, s1
    mad r0.x, r2.x, c16.z, r0.x
    add r1.xy, t0, c17
    mov r1.zw, c17.w
    texld r2, r1, s1
    mad r0.x, r2.x, c17.z, r0.x
    mov_sat r0.x, r0.x
    mul r3.xyz, c0, c0.w
    mul r3.xyz, r3, r0.x
    mov r3.w, c1.w
    mov oC0, r3
};

PixelShader NormalHalo = asm
{
    ps_2_0
    def c1, 0.00000, 0.00000, 0.30, 0
    def c2, 0.01200, 0.00000, 0.12, 0
    def c3, 0.00849, 0.00849, 0.12, 0
    def c4, 0.00000, 0.01200, 0.12, 0
    def c5, -0.00849, 0.00849, 0.12, 0
    def c6, -0.01200, 0.00000, 0.12, 0
    def c7, -0.00849, -0.00849, 0.12, 0
    def c8, -0.00000, -0.01200, 0.12, 0
    def c9, 0.00849, -0.00849, 0.12, 0
    def c10, 0.02587, 0.01072, 0.07, 0
    def c11, 0.01072, 0.02587, 0.07, 0
    def c12, -0.01072, 0.02587, 0.07, 0
    def c13, -0.02587, 0.01072, 0.07, 0
    def c14, -0.02587, -0.01072, 0.07, 0
    def c15, -0.01072, -0.02587, 0.07, 0
    def c16, 0.01072, -0.02587, 0.07, 0
    def c17, 0.02587, -0.01072, 0.07, 0
    dcl t0.xy
    dcl_2d s1
    mov r0, c1.w
    add r1.xy, t0, c1
    mov r1.zw, c1.w
    texld r2, r1, s1
    mad r0.x, r2.x, c1.z, r0.x
    add r1.xy, t0, c2
    mov r1.zw, c2.w
    texld r2, r1, s1
    mad r0.x, r2.x, c2.z, r0.x
    add r1.xy, t0, c3
    mov r1.zw, c3.w
    texld r2, r1, s1
    mad r0.x, r2.x, c3.z, r0.x
    add r1.xy, t0, c4
    mov r1.zw, c4.w
    texld r2, r1, s1
    mad r0.x, r2.x, c4.z, r0.x
    add r1.xy, t0, c5
    mov r1.zw, c5.w
    texld r2, r1, s1
    mad r0.x, r2.x, c5.z, r0.x
    add r1.xy, t0, c6
    mov r1.zw, c6.w
    texld r2, r1, s1
    mad r0.x, r2.x, c6.z, r0.x
    add r1.xy, t0, c7
    mov r1.zw, c7.w
    texld r2, r1, s1
    mad r0.x, r2.x, c7.z, r0.x
    add r1.xy, t0, c8
    mov r1.zw, c8.w
    texld r2, r1, s1
    mad r0.x, r2.x, c8.z, r0.x
    add r1.xy, t0, c9
    mov r1.zw, c9.w
    texld r2, r1, s1
    mad r0.x, r2.x, c9.z, r0.x
    add r1.xy, t0, c10
    mov r1.zw, c10.w
    texld r2, r1, s1
    mad r0.x, r2.x, c10.z, r0.x
    add r1.xy, t0, c11
    mov r1.zw, c11.w
    texld r2, r1, s1
    mad r0.x, r2.x, c11.z, r0.x
    add r1.xy, t0, c12
    mov r1.zw, c12.w
    texld r2, r1, s1
    mad r0.x, r2.x, c12.z, r0.x
    add r1.xy, t0, c13
    mov r1.zw, c13.w
    texld r2, r1, s1
    mad r0.x, r2.x, c13.z, r0.x
    add r1.xy, t0, c14
    mov r1.zw, c14.w
    texld r2, r1, s1
    mad r0.x, r2.x, c14.z, r0.x
    add r1.xy, t0, c15
    mov r1.zw, c15.w
    texld r2, r1, s1
    mad r0.x, r2.x, c15.z, r0.x
    add r1.xy, t0, c16
    mov r1.zw, c16.w
    texld r2, r1, s1
    mad r0.x, r2.x, c16.z, r0.x
    add r1.xy, t0, c17
    mov r1.zw, c17.w
    texld r2, r1, s1
    mad r0.x, r2.x, c17.z, r0.x
    mov_sat r0.x, r0.x
    mov r3.xyz, c0
    mul r3.w, r0.x, c0.w
    mov oC0, r3
};

// The sprites: picture times vertex colour.
PixelShader Sprites = asm
{
    ps_2_0
    dcl t0.xy
    dcl v0
    dcl_2d s0
    texld r0, t0, s0
    mul r0, r0, v0
    mov oC0, r0
};

technique Blend_Max
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        BlendOp = Max;
        SrcBlend = One;
        DestBlend = One;
        VertexShader = NULL;
        PixelShader = (GlowShape);
        Sampler[0] = (Sprite);
    }
}

technique Blend_Screen
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        BlendOp = Add;
        SrcBlend = InvDestColor;
        DestBlend = One;
        VertexShader = NULL;
        PixelShader = (ScreenHalo);
        Sampler[1] = (Glow);
        PixelShaderConstant1[0] = <BlendColor>;
    }
}

technique Blend_Normal
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        BlendOp = Add;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        VertexShader = NULL;
        PixelShader = (NormalHalo);
        Sampler[1] = (Glow);
        PixelShaderConstant1[0] = <BlendColor>;
    }
}

technique Common
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        BlendOp = Add;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        VertexShader = NULL;
        PixelShader = (Sprites);
        Sampler[0] = (Sprite);
    }
}
