// The material half of the general material shader's pixel programs: the maps, tint, specular,
// environment, Fresnel, glow, fog, fade and bloom that the parameters select. The programs that
// include it gather the light into `diffuse` and `specular` and call ShadeMaterial.
//
// Texture-coordinate inputs come in the order the shader assigns them: 0 the primary (base)
// coordinates, then, where present, the blend, falloff, detail and dark coordinates. The detail
// coordinates are counted only where the detail map is sampled (DETAIL_NORMAL_PARALLAX_TYPE 1).
//
// Tint: the base's luminance runs through colours A (dark), B (middle) and C (bright) of a
// channel; TINTCOLOR_TYPE 1 takes channel 1, 2 mixes both channels by the mask's red and green.
// SPECULAR_TYPE 1 is uniform, 2 scales by the mask's colour, 3 also scales the power by its alpha,
// 4 scales by its alpha alone. USE_ENV_MAP 1 is a sphere map; a cube map (2) has no sampler here
// and adds nothing. USE_ALPHA_SCALE 1 scales the alpha, 2 keeps what lies above the value within
// the window. IS_BLOOM_PASS 1 (blend-overridden) scales the colour, 2 keeps only the glow.
// The including program declares the parameters.


sampler2D darkSampler;
sampler2D detailSampler;
sampler2D diffuseSampler;
sampler2D diffuseSampler_Blend;
float4 eyePosition;
float4 fresnelEdgeBrightening;
float4 fresnelFacingColor;
sampler2D glowSampler;
sampler2D glowSampler_Blend;
sampler2D normalSampler;
sampler2D parallaxSampler;
sampler2D reflectMaskSampler;
sampler2D reflectMaskSampler_Blend;
float4 specularConstants;
sampler2D specularMaskSampler;
sampler2D specularMaskSampler_Blend;
sampler2D sphereMapSampler;
float4 tintColor1A;
float4 tintColor1B;
float4 tintColor1C;
float4 tintColor2A;
float4 tintColor2B;
float4 tintColor2C;
sampler2D tintMaskSampler;
sampler2D tintMaskSampler_Blend;
float4 lumaScale;
float4 alphaScaleValue;
float4 alphaScaleWindow;
sampler2D falloffSampler;
float4 fogColor;

#if USE_BLENDING
#define BLEND_TC 1
#else
#define BLEND_TC 0
#endif
#define FALLOFF_TC (1 + BLEND_TC)
#if USE_FALLOFF_MAP
#define DETAIL_TC (FALLOFF_TC + 1)
#else
#define DETAIL_TC FALLOFF_TC
#endif
#if DETAIL_NORMAL_PARALLAX_TYPE == 1
#define DARK_TC (DETAIL_TC + 1)
#else
#define DARK_TC DETAIL_TC
#endif

struct MaterialInput
{
    float2 tc[4];
    float4 colour;
    float3 world;
    float visibility;
    float fade;
    float3 normal;
    float3 tangent;
    float3 binormal;
    // xy: the view's tangent-space xy times the parallax scale, zw: times the parallax offset.
    float4 parallax;
};

float3 Linear(float3 c)
{
#if TEXTURE_COLORSPACE == 1
    return c * c;
#else
    return c;
#endif
}

float4 Blended(sampler2D first, sampler2D second, float2 uvFirst, float2 uvSecond, float weight)
{
    float4 a = tex2D(first, uvFirst);
#if USE_BLENDING
    return lerp(a, tex2D(second, uvSecond), weight);
#else
    return a;
#endif
}

float3 Gradient(float luma, float4 a, float4 b, float4 c)
{
    return luma < 0.5 ? lerp(a.rgb, b.rgb, luma * 2.0) : lerp(b.rgb, c.rgb, luma * 2.0 - 1.0);
}

// The primary coordinates, moved along the view by the parallax height.
float2 PrimaryCoordinates(MaterialInput input)
{
#if DETAIL_NORMAL_PARALLAX_TYPE == 3
    float height = tex2D(parallaxSampler, input.tc[0]).r;
    return input.tc[0] + input.parallax.xy * height + input.parallax.zw;
#else
    return input.tc[0];
#endif
}

// The shading normal in world space.
float3 ShadingNormal(MaterialInput input, float2 uv)
{
    float3 n = normalize(input.normal);
#if DETAIL_NORMAL_PARALLAX_TYPE >= 2
    float3 mapped = tex2D(normalSampler, uv).xyz * 2.0 - 1.0;
    n = normalize(mapped.x * normalize(input.tangent) + mapped.y * normalize(input.binormal) + mapped.z * n);
#endif
    return n;
}

// The base colour with blend, tint and vertex colour; alpha as the material gives it.
float4 BaseColour(MaterialInput input, float2 uv)
{
    float weight = input.colour.a;
    float4 base = Blended(diffuseSampler, diffuseSampler_Blend, uv, input.tc[BLEND_TC], weight);
    base.rgb = Linear(base.rgb);
#if TINTCOLOR_TYPE > 0
    float luma = dot(base.rgb, float3(0.299, 0.587, 0.114));
#if TINTCOLOR_TYPE == 1
    base.rgb = Gradient(luma, tintColor1A, tintColor1B, tintColor1C);
#else
    float4 mask = Blended(tintMaskSampler, tintMaskSampler_Blend, uv, input.tc[BLEND_TC], weight);
    float3 first = Gradient(luma, tintColor1A, tintColor1B, tintColor1C);
    float3 second = Gradient(luma, tintColor2A, tintColor2B, tintColor2C);
    base.rgb = lerp(lerp(base.rgb, first, mask.r), second, mask.g);
#endif
#endif
#if USE_BLENDING
    base.rgb *= input.colour.rgb;
#else
    base *= input.colour;
#endif
#if DETAIL_NORMAL_PARALLAX_TYPE == 1
    base.rgb *= tex2D(detailSampler, input.tc[DETAIL_TC]).rgb * 2.0;
#endif
#if USE_DARK_MAP
    base.rgb *= tex2D(darkSampler, input.tc[DARK_TC]).rgb;
#endif
    return base;
}

// Strength of the specular term (rgb) and the power to use.
float4 SpecularStrength(MaterialInput input, float2 uv)
{
    float power = specularConstants.x;
#if SPECULAR_TYPE >= 2
    float4 mask = Blended(specularMaskSampler, specularMaskSampler_Blend, uv, input.tc[BLEND_TC], input.colour.a);
#if SPECULAR_TYPE == 2
    return float4(mask.rgb, power);
#elif SPECULAR_TYPE == 3
    return float4(mask.rgb, max(power * mask.a, 1.0));
#else
    return float4(mask.aaa, power);
#endif
#else
    return float4(1.0, 1.0, 1.0, power);
#endif
}

float3 FresnelTerm(float facing)
{
#if USE_FRESNEL
    return fresnelFacingColor.rgb + fresnelEdgeBrightening.rgb * pow(1.0 - facing, 5.0);
#else
    return float3(1.0, 1.0, 1.0);
#endif
}

// Lit colour, reflection, glow, fade, fog and bloom. `laterPass` is 1 in light passes after the
// first, which add only their lights.
float4 ShadeMaterial(MaterialInput input, float2 uv, float3 normal, float3 diffuse, float3 specular,
                     float laterPass)
{
    float4 base = BaseColour(input, uv);
    float3 toEye = eyePosition.xyz - input.world;
    float distance = length(toEye);
    float3 view = distance > 0.0001 ? toEye / distance : float3(0.0, 0.0, 1.0);
    float facing = saturate(dot(view, normal));
    float3 fresnel = FresnelTerm(facing);
    float3 colour = base.rgb * diffuse + specular * fresnel;
#if USE_ENV_MAP == 1
    float3 reflected = reflect(-view, normal);
    float3 reflection = tex2D(sphereMapSampler, reflected.xy * 0.5 + 0.5).rgb;
#if REFLECTMASK_TYPE == 1
    reflection *= Blended(reflectMaskSampler, reflectMaskSampler_Blend, uv, input.tc[BLEND_TC], input.colour.a).rgb;
#elif REFLECTMASK_TYPE == 2
    reflection *= tex2D(specularMaskSampler, uv).rgb;
#endif
    colour += reflection * fresnel * (1.0 - laterPass);
#endif
#if USE_GLOW_MAP
    float3 glow = Blended(glowSampler, glowSampler_Blend, uv, input.tc[BLEND_TC], input.colour.a).rgb;
    colour += glow;
#else
    float3 glow = float3(0.0, 0.0, 0.0);
#endif
    float alpha = base.a;
#if USE_FALLOFF_MAP
    alpha *= tex2D(falloffSampler, float2(facing, 0.5)).a;
#endif
#if USE_ALPHA_SCALE == 1
    alpha *= alphaScaleValue.x;
#elif USE_ALPHA_SCALE == 2
    alpha = saturate((alpha - alphaScaleValue.x) / max(alphaScaleWindow.x, 0.0001));
#endif
#if USE_DISTANCE_FADE
    alpha *= input.fade;
#endif
#if USE_PIXEL_SHADER_FOG
    colour = lerp(fogColor.rgb * (1.0 - laterPass), colour, input.visibility);
#endif
#if IS_BLOOM_PASS == 1
    colour *= lumaScale.rgb;
#elif IS_BLOOM_PASS == 2
    colour = glow * lumaScale.rgb;
#endif
#if USE_FIRE
    colour *= alpha;
#endif
    return float4(colour, alpha);
}
