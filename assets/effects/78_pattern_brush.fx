// Pattern brush: a picture ("Pattern") tiled over the layer picture.
// Tile coordinates are the picture coordinates times "coord_transf" (M11, M12, M21, M22 of the
// repeat scaling and the rotation), computed in units of the tile's height so that a rotated
// tile keeps its shape ("scale".x is the pattern's width / height), then shifted by "offset"
// tiles and zoomed by "Scale".y (1 / scale). "mix_color" multiplies the pattern (its alpha
// fades the brush). "Main" lays the pattern over the picture; "MainFX" tints the picture drawn
// so far ("Background") with it and writes the result opaque. Where the mask's red channel is 1 the brush leaves what lies
// beneath; a missing mask samples 0 and the brush covers everything.

float4 mix_color = {1, 1, 1, 1};
texture Pattern;
float2 scale = {1, 1};
float2 offset = {0, 0};
float4 coord_transf = {1, 0, 0, 1};
float2 Scale = {1, 1};
texture Mask;
texture Background;

sampler PatternSampler = sampler_state
{
    Texture = <Pattern>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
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

sampler BackgroundSampler = sampler_state
{
    Texture = <Background>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Mirror;
    AddressV = Mirror;
};

// c0 mix_color, c1 scale, c2 coord_transf, c3 offset, c4 Scale; s0 Pattern, s1 Mask
PixelShader TiledPattern = asm
{
    ps_2_0
    def c5, 1, 0, 0, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    mul r0.x, t0.x, c1.x
    mov r0.y, t0.y
    mul r1.x, r0.x, c2.x
    mad r1.x, r0.y, c2.z, r1.x
    mul r1.y, r0.x, c2.y
    mad r1.y, r0.y, c2.w, r1.y
    rcp r2.x, c1.x
    mul r1.x, r1.x, r2.x
    add r1.xy, r1, c3
    mul r1.xy, r1, c4.y
    mov r1.zw, c5.y
    texld r3, r1, s0
    texld r4, t0, s1
    mul r3, r3, c0
    add r5.x, c5.x, -r4.x
    mul r3.w, r3.w, r5.x
    mov oC0, r3
};

// As TiledPattern, with the picture drawn so far (s2) multiplied in, composed over that
// picture in the shader: the layer draws it off-screen, so nothing lies beneath this effect.
// The pattern's alpha (times mix_color's, times 1 - mask) weighs the tint; the result is opaque.
PixelShader TintedPicture = asm
{
    ps_2_0
    def c5, 1, 0, 0, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    dcl_2d s2
    mul r0.x, t0.x, c1.x
    mov r0.y, t0.y
    mul r1.x, r0.x, c2.x
    mad r1.x, r0.y, c2.z, r1.x
    mul r1.y, r0.x, c2.y
    mad r1.y, r0.y, c2.w, r1.y
    rcp r2.x, c1.x
    mul r1.x, r1.x, r2.x
    add r1.xy, r1, c3
    mul r1.xy, r1, c4.y
    mov r1.zw, c5.y
    texld r3, r1, s0
    texld r4, t0, s1
    texld r6, t0, s2
    mul r3, r3, c0
    mul r3.xyz, r3, r6
    add r5.x, c5.x, -r4.x
    mul r5.x, r3.w, r5.x
    add r7, r3, -r6
    mad r6, r5.x, r7, r6
    mov r6.w, c5.x
    mov oC0, r6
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
        PixelShader = (TiledPattern);
        Sampler[0] = (PatternSampler);
        Sampler[1] = (MaskSampler);
        PixelShaderConstant1[0] = <mix_color>;
        PixelShaderConstant1[1] = <scale>;
        PixelShaderConstant1[2] = <coord_transf>;
        PixelShaderConstant1[3] = <offset>;
        PixelShaderConstant1[4] = <Scale>;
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
        PixelShader = (TintedPicture);
        Sampler[0] = (PatternSampler);
        Sampler[1] = (MaskSampler);
        Sampler[2] = (BackgroundSampler);
        PixelShaderConstant1[0] = <mix_color>;
        PixelShaderConstant1[1] = <scale>;
        PixelShaderConstant1[2] = <coord_transf>;
        PixelShaderConstant1[3] = <offset>;
        PixelShaderConstant1[4] = <Scale>;
    }
}
