// Text drawn off-screen in white on clear ("Texture1": its alpha is the ink) shown in the
// sprite's colour and opacity.
texture Texture1;

sampler Text = sampler_state
{
    Texture = <Texture1>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

PixelShader InkInSpriteColour = asm
{
    ps_2_0
    dcl t0.xy
    dcl v0
    dcl_2d s0
    texld r0, t0, s0
    mov r1.xyz, v0
    mul r1.w, r0.w, v0.w
    mov oC0, r1
};

technique Common
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        VertexShader = NULL;
        PixelShader = (InkInSpriteColour);
        Sampler[0] = (Text);
    }
}
