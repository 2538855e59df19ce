// Water surfaces: the position, the base and detail texture coordinates (first set, each through
// its transform's two rows), the world position for the pixel program and the fog visibility
// (fogConstants (s, o): visibility = s + o x view depth; (1, 0) is no fog).
//# target vs_2_0

float4 eyePosition;
float4 fogConstants;
float4 baseTransform[2];
float4 detailTransform[2];
float4 heightTransform[2];
float4x4 viewProjMatrix;
float4x4 worldToLightProjMatrix;
float4x3 worldTransform;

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
};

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
    return output;
}
