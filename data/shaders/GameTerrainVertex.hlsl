// Game terrain, the vertex half shared by the three variants; the including source defines
// TERRAIN_LIGHTING (0 off-screen, 1 hybrid lighting, 2 vertex lighting) and declares its own
// parameters.
//
// Lit variants: the layer texture coordinates come from the model position's x and y through each
// layer's rows (the patch offset and the wrap around the geometry's centre are in the fourth
// column); the masks span the first texture set. Off-screen: positions are already in clip space
// and both the layers (offset in the third column) and the masks (maskTransform) read the first
// texture set.

float4 eyePosition;
float4 fogConstants;
float4 layer0Transform[2];
float4 layer1Transform[2];
float4 layer2Transform[2];
float4 layer3Transform[2];
float4 layer4Transform[2];
float4 layer5Transform[2];
float4 patchPos;
float4 patchSize;
float4 specularPower;
float4x4 viewProjMatrix;
float4x4 worldToLightProjMatrix;
float4x3 worldTransform;
float4 maskTransform[2];
#if TERRAIN_LIGHTING > 0
float4 ambientCoefficients[7];
#endif
#if TERRAIN_LIGHTING == 2
float4 baseAmbientColor;
#endif
#if TERRAIN_LIGHTING > 0
float4 light0_position;
float4 light0_falloff;
float4 light1_position;
float4 light1_falloff;
#endif
#if TERRAIN_LIGHTING == 2
float4 light0_color;
float4 light0_direction;
float4 light1_color;
float4 light1_direction;
#endif

struct VertexInput
{
    float3 position : POSITION;
#if TERRAIN_LIGHTING > 0
    float3 normal : NORMAL;
#endif
    float2 uv : TEXCOORD0;
};

struct VertexOutput
{
    float4 position : POSITION;
    float4 uv01 : TEXCOORD0;
    float4 uv23 : TEXCOORD1;
    float4 uv45 : TEXCOORD2;
    float2 maskUv : TEXCOORD3;
    float4 world : TEXCOORD4;
    float4 normal : TEXCOORD5;
    float4 light : TEXCOORD6;
};

float2 LayerUv(float4 row0, float4 row1, float4 source)
{
    return float2(dot(source, row0), dot(source, row1));
}

#if TERRAIN_LIGHTING > 0
// Fast falloff (kind 2): a / d + b; slow falloff (kind 3): a d^2 + 1; none within one unit.
float Attenuation(int kind, float4 position, float4 falloff, float3 world)
{
    if (kind != 2 && kind != 3)
    {
        return 1.0;
    }
    float d = length(position.xyz - world);
    if (d <= 1.0)
    {
        return 1.0;
    }
    float value = kind == 3 ? falloff.x * d * d + 1.0 : falloff.x / d + falloff.y;
    return max(value, 0.0);
}
#endif

#if TERRAIN_LIGHTING == 2
float3 Light(int kind, float4 colour, float4 direction, float4 position, float4 falloff, float3 world,
             float3 normal)
{
    float3 toLight = direction.xyz;
    if (kind == 2 || kind == 3)
    {
        float3 offset = position.xyz - world;
        float d = length(offset);
        toLight = d > 0.0001 ? offset / d : float3(0.0, 0.0, 0.0);
    }
    return colour.rgb * saturate(dot(normal, toLight)) * Attenuation(kind, position, falloff, world);
}
#endif

VertexOutput main(VertexInput input)
{
    VertexOutput output;
#if TERRAIN_LIGHTING == 0
    output.position = float4(input.position, 1.0);
    float4 source = float4(input.uv, 1.0, 0.0);
    output.maskUv = LayerUv(maskTransform[0], maskTransform[1], source);
    output.world = float4(0.0, 0.0, 0.0, 1.0);
    output.normal = float4(0.0, 0.0, 1.0, 0.0);
    output.light = float4(1.0, 1.0, 1.0, 1.0);
#else
    float3 world = mul(float4(input.position, 1.0), worldTransform);
    float3 normal = normalize(mul(input.normal, (float3x3)worldTransform));
    output.position = mul(float4(world, 1.0), viewProjMatrix);
    float4 source = float4(input.position.xy, 0.0, 1.0);
    output.maskUv = input.uv;
    float visibility = saturate(fogConstants.x + fogConstants.y * output.position.w);
    output.world = float4(world, visibility);
    output.normal = float4(normal, 0.0);
#if AMBIENT_TYPE == 2
    float3 ambient = ambientCoefficients[0].rgb + ambientCoefficients[5].rgb * normal.z;
#elif AMBIENT_TYPE == 1
    float3 ambient = ambientCoefficients[0].rgb + ambientCoefficients[1].rgb * normal.z;
#elif TERRAIN_LIGHTING == 2
    float3 ambient = baseAmbientColor.rgb;
#else
    float3 ambient = float3(0.0, 0.0, 0.0);
#endif
#if TERRAIN_LIGHTING == 2
    float3 diffuse = ambient;
#if LIGHT_TYPE_0 > 0
    diffuse += Light(LIGHT_TYPE_0, light0_color, light0_direction, light0_position, light0_falloff, world, normal);
#endif
#if LIGHT_TYPE_1 > 0
    diffuse += Light(LIGHT_TYPE_1, light1_color, light1_direction, light1_position, light1_falloff, world, normal);
#endif
    output.light = float4(diffuse, 1.0);
#else
    // Hybrid: the ambient term and the lights' attenuation here, the lights' angles per pixel.
    output.light = float4(ambient, 1.0);
    output.normal.w = Attenuation(LIGHT_TYPE_0, light0_position, light0_falloff, world);
    output.world.w = visibility;
    output.light.w = Attenuation(LIGHT_TYPE_1, light1_position, light1_falloff, world);
#endif
#endif
    output.uv01 = float4(LayerUv(layer0Transform[0], layer0Transform[1], source),
                         LayerUv(layer1Transform[0], layer1Transform[1], source));
    output.uv23 = float4(LayerUv(layer2Transform[0], layer2Transform[1], source),
                         LayerUv(layer3Transform[0], layer3Transform[1], source));
    output.uv45 = float4(LayerUv(layer4Transform[0], layer4Transform[1], source),
                         LayerUv(layer5Transform[0], layer5Transform[1], source));
    return output;
}
