// Atlas terrain, the vertex half: the position, up to six layer texture coordinates (the first
// texture set through each layer's two rows), the mask coordinates (the second set through
// maskTransform) and the light, computed here: the ambient term and up to two lights against the
// vertex normal, times the vertex colour. Later light passes carry no ambient (baseAmbientColor.w
// is 1 there).
//# param LAYER_COUNT 7
//# param LIGHT_TYPE_0 5
//# param LIGHT_TYPE_1 5
//# param AMBIENT_TYPE 3
//# target vs_2_0

float4 layer0Transform[2];
float4 layer1Transform[2];
float4 layer2Transform[2];
float4 layer3Transform[2];
float4 layer4Transform[2];
float4 layer5Transform[2];
float4 maskTransform[2];
float4x4 viewProjMatrix;
float4x3 worldTransform;
float4 ambientCoefficients[7];
float4 baseAmbientColor;
float4 light0_color;
float4 light0_direction;
float4 light0_position;
float4 light0_falloff;
float4 light1_color;
float4 light1_direction;
float4 light1_position;
float4 light1_falloff;

struct VertexInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float4 colour : COLOR0;
    float2 uv0 : TEXCOORD0;
    float2 uv1 : TEXCOORD1;
};

struct VertexOutput
{
    float4 position : POSITION;
    float4 diffuse : COLOR0;
    float4 uv01 : TEXCOORD0;
    float4 uv23 : TEXCOORD1;
    float4 uv45 : TEXCOORD2;
    float2 maskUv : TEXCOORD3;
};

float2 LayerUv(float4 row0, float4 row1, float2 uv)
{
    float4 source = float4(uv, 0.0, 1.0);
    return float2(dot(source, row0), dot(source, row1));
}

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

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    float3 world = mul(float4(input.position, 1.0), worldTransform);
    float3 normal = normalize(mul(input.normal, (float3x3)worldTransform));
    output.position = mul(float4(world, 1.0), viewProjMatrix);
    output.uv01 = float4(LayerUv(layer0Transform[0], layer0Transform[1], input.uv0),
                         LayerUv(layer1Transform[0], layer1Transform[1], input.uv0));
    output.uv23 = float4(LayerUv(layer2Transform[0], layer2Transform[1], input.uv0),
                         LayerUv(layer3Transform[0], layer3Transform[1], input.uv0));
    output.uv45 = float4(LayerUv(layer4Transform[0], layer4Transform[1], input.uv0),
                         LayerUv(layer5Transform[0], layer5Transform[1], input.uv0));
    output.maskUv = LayerUv(maskTransform[0], maskTransform[1], input.uv1);
#if AMBIENT_TYPE == 2
    float3 diffuse = ambientCoefficients[0].rgb + ambientCoefficients[5].rgb * normal.z;
#elif AMBIENT_TYPE == 1
    float3 diffuse = ambientCoefficients[0].rgb + ambientCoefficients[1].rgb * normal.z;
#else
    float3 diffuse = baseAmbientColor.rgb;
#endif
#if LIGHT_TYPE_0 > 0
    diffuse += Light(LIGHT_TYPE_0, light0_color, light0_direction, light0_position, light0_falloff, world, normal);
#endif
#if LIGHT_TYPE_1 > 0
    diffuse += Light(LIGHT_TYPE_1, light1_color, light1_direction, light1_position, light1_falloff, world, normal);
#endif
    output.diffuse = float4(diffuse * input.colour.rgb, 1.0);
    return output;
}
