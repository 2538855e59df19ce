// Game terrain, the pixel half shared by the three variants; the including source defines
// TERRAIN_LIGHTING (0 off-screen, 1 hybrid lighting, 2 vertex lighting) and declares its own
// parameters.
//
// Up to six layers laid one over the other as in the atlas terrain: layer places 0-2 read their
// weights from the channels of layer012_MaskSampler and places 3-5 from layer345_MaskSampler (mask
// usage 1 red, 2 green, 3 blue, 0 an unused place), sharpened around one half by the window value
// w (weight = saturate((mask - 0.5) w + 0.5)). The output's alpha is the share of the passes below
// that still shows through (later passes blend as source x 1 + destination x source alpha).
// With USE_SPECULAR the layers' specular tints (times their specular maps where switched on) and
// shininess are blended by the same weights and lit by the first light (hybrid lighting only).
// Off-screen, OUTPUT_COLORSPACE 1 writes the square root of the colour; OFFSCREEN is the caller's
// value and changes nothing here.

float4 eyePosition;
sampler2D layer0_DiffuseSampler;
sampler2D layer1_DiffuseSampler;
sampler2D layer2_DiffuseSampler;
sampler2D layer3_DiffuseSampler;
sampler2D layer4_DiffuseSampler;
sampler2D layer5_DiffuseSampler;
float4 layer0_SpecularTint_Shininess;
float4 layer1_SpecularTint_Shininess;
float4 layer2_SpecularTint_Shininess;
float4 layer3_SpecularTint_Shininess;
float4 layer4_SpecularTint_Shininess;
float4 layer5_SpecularTint_Shininess;
sampler2D layer0_SpecularSampler;
sampler2D layer1_SpecularSampler;
sampler2D layer2_SpecularSampler;
sampler2D layer3_SpecularSampler;
sampler2D layer4_SpecularSampler;
sampler2D layer5_SpecularSampler;
sampler2D layer012_MaskSampler;
sampler2D layer345_MaskSampler;
float4 fogColor;
float4 windowSizes012;
float4 windowSizes345;
#if TERRAIN_LIGHTING == 1
float4 baseAmbientColor;
float4 light0_color;
float4 light0_direction;
float4 light0_position;
float4 light1_color;
float4 light1_direction;
float4 light1_position;
#endif

struct PixelInput
{
    float4 uv01 : TEXCOORD0;
    float4 uv23 : TEXCOORD1;
    float4 uv45 : TEXCOORD2;
    float2 maskUv : TEXCOORD3;
    float4 world : TEXCOORD4;
    float4 normal : TEXCOORD5;
    float4 light : TEXCOORD6;
};

struct Layers
{
    float3 colour;
    float through;
    float4 specular;
};

float Weight(int usage, float4 mask, float window)
{
    float value = usage == 1 ? mask.r : (usage == 2 ? mask.g : mask.b);
    return saturate((value - 0.5) * window + 0.5);
}

void Lay(int usage, float3 texel, float4 mask, float window, float4 specular, inout Layers layers)
{
    float weight = Weight(usage, mask, window);
    layers.colour = lerp(layers.colour, texel, weight);
    layers.specular = lerp(layers.specular, specular, weight);
    layers.through *= 1.0 - weight;
}

#if TERRAIN_LIGHTING == 1
float3 Angle(int kind, float4 direction, float4 position, float3 world, float3 normal)
{
    float3 toLight = direction.xyz;
    if (kind == 2 || kind == 3)
    {
        float3 offset = position.xyz - world;
        float d = length(offset);
        toLight = d > 0.0001 ? offset / d : float3(0.0, 0.0, 0.0);
    }
    return toLight;
}
#endif


float4 LayerSpecular(int switchOn, float4 tintShininess, float3 texel)
{
    return float4((switchOn != 0 ? texel : float3(1.0, 1.0, 1.0)) * tintShininess.rgb, tintShininess.w);
}

float4 main(PixelInput input) : COLOR
{
    Layers layers;
    layers.colour = float3(0.0, 0.0, 0.0);
    layers.through = 1.0;
    layers.specular = float4(0.0, 0.0, 0.0, 32.0);
    float4 mask012 = tex2D(layer012_MaskSampler, input.maskUv);
    float4 mask345 = tex2D(layer345_MaskSampler, input.maskUv);
#if USE_SPECULAR
    float4 specular0 = LayerSpecular(LAYER0_SPECULARTINT, layer0_SpecularTint_Shininess,
                                     tex2D(layer0_SpecularSampler, input.uv01.xy).rgb);
#else
    float4 specular0 = float4(0.0, 0.0, 0.0, 32.0);
#endif
#if USE_SPECULAR
    float4 specular1 = LayerSpecular(LAYER1_SPECULARTINT, layer1_SpecularTint_Shininess,
                                     tex2D(layer1_SpecularSampler, input.uv01.zw).rgb);
#else
    float4 specular1 = float4(0.0, 0.0, 0.0, 32.0);
#endif
#if USE_SPECULAR
    float4 specular2 = LayerSpecular(LAYER2_SPECULARTINT, layer2_SpecularTint_Shininess,
                                     tex2D(layer2_SpecularSampler, input.uv23.xy).rgb);
#else
    float4 specular2 = float4(0.0, 0.0, 0.0, 32.0);
#endif
#if USE_SPECULAR
    float4 specular3 = LayerSpecular(LAYER3_SPECULARTINT, layer3_SpecularTint_Shininess,
                                     tex2D(layer3_SpecularSampler, input.uv23.zw).rgb);
#else
    float4 specular3 = float4(0.0, 0.0, 0.0, 32.0);
#endif
#if USE_SPECULAR
    float4 specular4 = LayerSpecular(LAYER4_SPECULARTINT, layer4_SpecularTint_Shininess,
                                     tex2D(layer4_SpecularSampler, input.uv45.xy).rgb);
#else
    float4 specular4 = float4(0.0, 0.0, 0.0, 32.0);
#endif
#if USE_SPECULAR
    float4 specular5 = LayerSpecular(LAYER5_SPECULARTINT, layer5_SpecularTint_Shininess,
                                     tex2D(layer5_SpecularSampler, input.uv45.zw).rgb);
#else
    float4 specular5 = float4(0.0, 0.0, 0.0, 32.0);
#endif
#if LAYER0_MASKUSAGE > 0
    Lay(LAYER0_MASKUSAGE, tex2D(layer0_DiffuseSampler, input.uv01.xy).rgb, mask012, windowSizes012.x,
        specular0, layers);
#endif
#if LAYER1_MASKUSAGE > 0
    Lay(LAYER1_MASKUSAGE, tex2D(layer1_DiffuseSampler, input.uv01.zw).rgb, mask012, windowSizes012.y,
        specular1, layers);
#endif
#if LAYER2_MASKUSAGE > 0
    Lay(LAYER2_MASKUSAGE, tex2D(layer2_DiffuseSampler, input.uv23.xy).rgb, mask012, windowSizes012.z,
        specular2, layers);
#endif
#if LAYER3_MASKUSAGE > 0
    Lay(LAYER3_MASKUSAGE, tex2D(layer3_DiffuseSampler, input.uv23.zw).rgb, mask345, windowSizes345.x,
        specular3, layers);
#endif
#if LAYER4_MASKUSAGE > 0
    Lay(LAYER4_MASKUSAGE, tex2D(layer4_DiffuseSampler, input.uv45.xy).rgb, mask345, windowSizes345.y,
        specular4, layers);
#endif
#if LAYER5_MASKUSAGE > 0
    Lay(LAYER5_MASKUSAGE, tex2D(layer5_DiffuseSampler, input.uv45.zw).rgb, mask345, windowSizes345.z,
        specular5, layers);
#endif

#if TERRAIN_LIGHTING == 0
    float3 lit = layers.colour;
#if OUTPUT_COLORSPACE != 0
    lit = sqrt(saturate(lit));
#endif
#else
#if TERRAIN_LIGHTING == 1 && !AMBIENT_FROM_VERTEX_SHADER
    float3 light = baseAmbientColor.rgb;
#else
    float3 light = input.light.rgb;
#endif
    float3 specular = float3(0.0, 0.0, 0.0);
#if TERRAIN_LIGHTING == 1
    float3 normal = normalize(input.normal.xyz);
#if LIGHT_TYPE_0 > 0
    float3 toLight0 = Angle(LIGHT_TYPE_0, light0_direction, light0_position, input.world.xyz, normal);
    float lambert0 = saturate(dot(normal, toLight0));
    light += light0_color.rgb * lambert0 * input.normal.w;
#if USE_SPECULAR
    float3 toEye = normalize(eyePosition.xyz - input.world.xyz);
    float highlight = pow(saturate(dot(normal, normalize(toLight0 + toEye))), max(layers.specular.w, 1.0));
    specular = light0_color.rgb * layers.specular.rgb * highlight * (lambert0 > 0.0 ? 1.0 : 0.0) * input.normal.w;
#endif
#endif
#if LIGHT_TYPE_1 > 0
    float3 toLight1 = Angle(LIGHT_TYPE_1, light1_direction, light1_position, input.world.xyz, normal);
    light += light1_color.rgb * saturate(dot(normal, toLight1)) * input.light.w;
#endif
#endif
    // Laid over black, the colour already carries each layer's weight.
    float3 lit = layers.colour * light + specular * (1.0 - layers.through);
#if USE_PIXEL_SHADER_FOG
    lit = lerp(fogColor.rgb * (1.0 - layers.through), lit, input.world.w);
#endif
#endif
#if FIRST_PASS
    return float4(lit, 1.0);
#else
    return float4(lit, layers.through);
#endif
}
