// Water surfaces: the position, the base and detail texture coordinates (first set, each through
// its transform's two rows), the world position for the pixel program with the fog visibility
// (fogConstants (s, o): visibility = s + o x view depth; (1, 0) is no fog), the point lights'
// attenuation by their falloff values, and the ambient term when the vertex program gives it
// (a flat colour tilted towards the sky term for the upward water normal).
//# param LIGHT_TYPE_0 5
//# param LIGHT_TYPE_1 5
//# param AMBIENT_TYPE 3
//# target vs_2_0

float4 eyePosition;
float4 fogConstants;
float4 baseTransform[2];
float4 detailTransform[2];
float4 heightTransform[2];
float4x4 viewProjMatrix;
float4x4 worldToLightProjMatrix;
float4x3 worldTransform;
float4 ambientCoefficients[7];
float4 light0_position;
float4 light0_falloff;
float4 light1_position;
float4 light1_falloff;

struct VertexInput
{
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
};

struct VertexOutput
{
    float4 position : POSITION;
    float2 baseUv : TEXCOORD0;
    float2 detailUv : TEXCOORD1;
    float4 world : TEXCOORD2;
    float2 attenuation : TEXCOORD3;
    float3 ambient : TEXCOORD4;
};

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

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    float3 world = mul(float4(input.position, 1.0), worldTransform);
    output.position = mul(float4(world, 1.0), viewProjMatrix);
    float3 uv = float3(input.uv, 1.0);
    output.baseUv = float2(dot(uv, baseTransform[0].xyz), dot(uv, baseTransform[1].xyz));
    output.detailUv = float2(dot(uv, detailTransform[0].xyz), dot(uv, detailTransform[1].xyz));
    float visibility = saturate(fogConstants.x + fogConstants.y * output.position.w);
    output.world = float4(world, visibility);
    output.attenuation = float2(Attenuation(LIGHT_TYPE_0, light0_position, light0_falloff, world),
                                Attenuation(LIGHT_TYPE_1, light1_position, light1_falloff, world));
#if AMBIENT_TYPE == 2
    output.ambient = ambientCoefficients[0].rgb - ambientCoefficients[5].rgb;
#elif AMBIENT_TYPE == 1
    output.ambient = ambientCoefficients[0].rgb - ambientCoefficients[1].rgb;
#else
    output.ambient = float3(0.0, 0.0, 0.0);
#endif
    return output;
}
