// A fireball on one sprite: a drifting noise picture ("NoiseTex", grey in red) shapes a heat
// value that is coloured through a gradient picture ("GradientTex": left cold and clear, right
// white hot). The heat is highest in the middle of the sprite and falls towards its edge.
//
//   noise     = the noise at "noise_shift".xy and at .zw, blended by "time" (the fraction of
//               the second: the old offsets give way to the new ones over one second), at two
//               scales mixed by "noise_params".y
//   heat      = 0.9 × (1 − r²) + 2 × "noise_params".x × (noise − "noise_params".z)
//               − 0.9 × "phase_3rd".x (burning out) + 0.25 × "phase_1st" (the first flash)
//   colour    = gradient(heat) × lerp("color2", "color1", heat) × 1.4, alpha gradient(heat) × the
//               sprite's alpha × min(4 × (1 − r²), 1)

float3 color1 = {1, 1, 1};
float3 color2 = {0.75, 0.25, 0.06};
float4 noise_shift = {0, 0, 0, 0};
float3 noise_params = {0.79, 0.15, 0.42};
float2 time = {0, 1};
float2 phase_3rd = {0, 1};
float phase_1st = 0;
texture GradientTex;
texture NoiseTex;

sampler Gradient = sampler_state
{
    Texture = <GradientTex>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler Noise = sampler_state
{
    Texture = <NoiseTex>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

// c0 color1, c1 color2, c2 noise_shift, c3 noise_params, c4 time, c5 phase_3rd, c6 phase_1st
PixelShader Fireball = asm
{
    ps_2_0
    def c7, 0.5, 1.0, 0.0, 2.0
    def c8, 0.8, 1.6, 0.9, 0.25
    def c9, 1.4, 4.0, 0, 0
    dcl t0.xy
    dcl v0
    dcl_2d s0
    dcl_2d s1
    // r1.x = 1 - r², r measured from the middle to the sprite's edge
    add r0.xy, t0, -c7.x
    mul r0.xy, r0, c7.w
    mul r1.xy, r0, r0
    add r1.x, r1.x, r1.y
    add r1.x, c7.y, -r1.x
    // the next offsets as a pair
    mov r5.x, c2.z
    mov r5.y, c2.w
    // coarse noise, old and new offsets blended by the time
    mul r2.xy, t0, c8.x
    add r3.xy, r2, c2
    mov r3.zw, c7.z
    add r4.xy, r2, r5
    mov r4.zw, c7.z
    texld r6, r3, s1
    texld r7, r4, s1
    mul r6, r6, c4.y
    mad r6, r7, c4.x, r6
    // fine noise
    mul r2.xy, t0, c8.y
    add r3.xy, r2, c2
    mov r3.zw, c7.z
    add r4.xy, r2, r5
    mov r4.zw, c7.z
    texld r8, r3, s1
    texld r9, r4, s1
    mul r8, r8, c4.y
    mad r8, r9, c4.x, r8
    add r9, r8, -r6
    mad r6, r9, c3.y, r6
    // heat
    add r7.x, r6.x, -c3.z
    mul r7.x, r7.x, c3.x
    mul r7.x, r7.x, c7.w
    mad r7.x, r1.x, c8.z, r7.x
    mad r7.x, c5.x, -c8.z, r7.x
    mad r7.x, c6.x, c8.w, r7.x
    mov_sat r7.x, r7.x
    // colour through the gradient
    mov r10.x, r7.x
    mov r10.y, c7.x
    mov r10.zw, c7.z
    texld r11, r10, s0
    add r12.xyz, c0, -c1
    mad r12.xyz, r12, r7.x, c1
    mul r11.xyz, r11, r12
    mul r11.xyz, r11, c9.x
    mul r11.w, r11.w, v0.w
    // fade out towards the circle inside the sprite, so no flame is cut by the quad's edge
    mul_sat r13.x, r1.x, c9.y
    mul r11.w, r11.w, r13.x
    mov oC0, r11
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
        PixelShader = (Fireball);
        Sampler[0] = (Gradient);
        Sampler[1] = (Noise);
        PixelShaderConstant1[0] = <color1>;
        PixelShaderConstant1[1] = <color2>;
        PixelShaderConstant1[2] = <noise_shift>;
        PixelShaderConstant1[3] = <noise_params>;
        PixelShaderConstant1[4] = <time>;
        PixelShaderConstant1[5] = <phase_3rd>;
        PixelShaderConstant1[6] = <phase_1st>;
    }
}
