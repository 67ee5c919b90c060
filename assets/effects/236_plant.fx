// Plant: the picture of a plant on its quad, swaying in the wind. The foot (the quad's lower
// edge) stays put; higher up the picture is shifted sideways by a steady lean ("BMagnitude")
// plus a sway ("WMagnitude") at "Frequency" radians per second of "Time", growing with the
// square of the height and running a little late towards the top, with a weaker second
// rhythm on top so that the motion never looks mechanical. Shifts are in quad widths: the
// picture keeps clear margins at its sides. "color" tints it and carries the fade.

texture Texture;
float4 color = {1, 1, 1, 1};
float Time = 0;
float Frequency = 1.5;
float WMagnitude = 0.06;
float BMagnitude = 0.02;

sampler PlantSampler = sampler_state
{
    Texture = <Texture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

PixelShader SwayingPlant = asm
{
    ps_2_0
    def c5, 0.15915494, 0.5, 2, -1
    def c6, -4, 1, 1.2, 0
    def c7, 0.37, 2.3, 0.35, 0
    dcl t0.xy
    dcl v0
    dcl_2d s0
    add r0.x, c6.y, -t0.y        // height above the foot, 0 .. 1
    mul r1.x, c1.x, c2.x         // phase in radians
    mad r1.x, r0.x, -c6.z, r1.x  // later towards the top
    mul r1.x, r1.x, c5.x         // in turns
    mad r1.y, r1.x, c7.y, c7.x   // the second rhythm
    add r2.xy, r1, c5.y
    frc r2.xy, r2
    mad r2.xy, r2, c5.z, c5.w    // -1 .. 1
    max r3.xy, r2, -r2
    add r3.xy, c6.y, -r3
    mul r2.xy, r2, r3
    mul r2.xy, r2, c6.x          // sine of both phases
    mad r2.x, r2.y, c7.z, r2.x
    mad r2.x, r2.x, c3.x, c4.x   // sway and lean
    mul r0.y, r0.x, r0.x
    mul r2.x, r2.x, r0.y         // more at the top
    add r4.x, t0.x, -r2.x
    mov r4.y, t0.y
    mov r4.zw, c6.w
    texld r5, r4, s0
    mul r5, r5, v0
    mul r5, r5, c0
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
        PixelShader = (SwayingPlant);
        Sampler[0] = (PlantSampler);
        PixelShaderConstant1[0] = <color>;
        PixelShaderConstant1[1] = <Time>;
        PixelShaderConstant1[2] = <Frequency>;
        PixelShaderConstant1[3] = <WMagnitude>;
        PixelShaderConstant1[4] = <BMagnitude>;
    }
}
