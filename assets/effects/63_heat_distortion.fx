// Heat distortion: the slide drawn so far ("SceneTex") seen through rising hot air. A tiled bump
// picture ("Bumpmap", offsets around the middle grey in red and green) is scaled by
// "bump_scale", drifted by "Offset" and shifts the sampling by "stenght" (four times over, so
// that the stored strengths give a visible shimmer); the shimmer is strongest at the foot of
// the picture, where the flames are, and fades to a third of it at the top. Drawn opaque over
// the picture quad.

float stenght = 0.0025;
float2 Offset = {0, 0};
float2 bump_scale = {0.208, 0.156};
texture SceneTex;
texture Bumpmap;

sampler SceneSampler = sampler_state
{
    Texture = <SceneTex>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler BumpSampler = sampler_state
{
    Texture = <Bumpmap>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

PixelShader HeatShimmer = asm
{
    ps_2_0
    def c4, 0.5, 8, 0.33, 0.67
    def c5, 1, 0, 0, 0
    dcl t0.xy
    dcl_2d s0
    dcl_2d s1
    // Bump coordinates: the picture's, scaled and drifting.
    mad r0.xy, t0, c1, c2
    mov r0.zw, c5.y
    texld r1, r0, s1
    // Offsets around the middle, times 2 (to -1..1) and 4 (the shimmer's own gain).
    add r1.xy, r1, -c4.x
    mul r1.xy, r1, c4.y
    mul r1.xy, r1, c0.x
    // Stronger towards the foot of the picture.
    mad r2.x, t0.y, c4.w, c4.z
    mul r1.xy, r1, r2.x
    add r3.xy, t0, r1
    mov r3.zw, c5.y
    texld r4, r3, s0
    mov r4.w, c5.x
    mov oC0, r4
};

technique BumpmapDistortLow2
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = FALSE;
        VertexShader = NULL;
        PixelShader = (HeatShimmer);
        Sampler[0] = (SceneSampler);
        Sampler[1] = (BumpSampler);
        PixelShaderConstant1[0] = <stenght>;
        PixelShaderConstant1[1] = <bump_scale>;
        PixelShaderConstant1[2] = <Offset>;
    }
}
