// Lightning: the bolt's strips are drawn into an off-screen target ("BlendMask_Max": picture
// "Texture1" times the vertex colour, premultiplied, the brightest value winning where strips
// overlap), and the target is then laid over the picture through one of the compositions:
// "CommonTex" (over), "Blend_ScreenTex" (screen of the picture "Texture1" and the target
// "Texture2"), "Blend_ColorDodgeTex" (colour dodge, textures as for screen) and "Blend_SumTex"
// (added). The compositions draw the picture's own quad, so the target is read with the
// picture's texture coordinates.

texture Texture1;
texture Texture2;

sampler StripSampler = sampler_state
{
    Texture = <Texture1>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Clamp;
};

sampler FirstSampler = sampler_state
{
    Texture = <Texture1>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler SecondSampler = sampler_state
{
    Texture = <Texture2>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

PixelShader StripIntoMask = asm
{
    ps_2_0
    dcl t0.xy
    dcl v0
    dcl_2d s0
    texld r0, t0, s0
    mul r0, r0, v0
    mul r0.xyz, r0, r0.w
    mov oC0, r0
};

PixelShader CopyFirst = asm
{
    ps_2_0
    dcl t0.xy
    dcl_2d s1
    texld r0, t0, s1
    mov oC0, r0
};

PixelShader Screen = asm
{
    ps_2_0
    def c0, 1, 0, 0, 0
    dcl t0.xy
    dcl_2d s1
    dcl_2d s2
    texld r0, t0, s1
    texld r1, t0, s2
    mad r2, -r0, r1, r0
    add r2, r2, r1
    mov r2.w, c0.x
    mov oC0, r2
};

PixelShader ColorDodge = asm
{
    ps_2_0
    def c0, 1, 0.004, 0, 0
    dcl t0.xy
    dcl_2d s1
    dcl_2d s2
    texld r0, t0, s1
    texld r1, t0, s2
    add r2, c0.x, -r1
    max r2, r2, c0.y
    rcp r3.x, r2.x
    rcp r3.y, r2.y
    rcp r3.z, r2.z
    mul r4.xyz, r0, r3
    min r4.xyz, r4, c0.x
    mov r4.w, c0.x
    mov oC0, r4
};

technique BlendMask_Max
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
        PixelShader = (StripIntoMask);
        Sampler[0] = (StripSampler);
    }
}

technique CommonTex
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        BlendOp = Add;
        SrcBlend = One;
        DestBlend = InvSrcAlpha;
        VertexShader = NULL;
        PixelShader = (CopyFirst);
        Sampler[1] = (FirstSampler);
    }
}

technique Blend_ScreenTex
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = FALSE;
        VertexShader = NULL;
        PixelShader = (Screen);
        Sampler[1] = (FirstSampler);
        Sampler[2] = (SecondSampler);
    }
}

technique Blend_ColorDodgeTex
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = FALSE;
        VertexShader = NULL;
        PixelShader = (ColorDodge);
        Sampler[1] = (FirstSampler);
        Sampler[2] = (SecondSampler);
    }
}

technique Blend_SumTex
{
    pass P0
    {
        ZEnable = FALSE;
        CullMode = None;
        AlphaBlendEnable = TRUE;
        BlendOp = Add;
        SrcBlend = One;
        DestBlend = One;
        VertexShader = NULL;
        PixelShader = (CopyFirst);
        Sampler[1] = (FirstSampler);
    }
}
