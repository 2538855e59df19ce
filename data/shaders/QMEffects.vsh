// Effect sprites: the quad placed by the world transform and the camera, the effect's texture
// coordinates moved by the effect transform, and the hue texture coordinates of the third set.
//# target vs_2_0

float4x4 viewProjMatrix;
float4x3 worldTransform;
float3x3 effectTransform;

struct VertexInput
{
    float3 position : POSITION;
    float2 effect : TEXCOORD0;
    float2 extra : TEXCOORD1;
    float2 hue : TEXCOORD2;
    float4 color : COLOR0;
};

struct VertexOutput
{
    float4 position : POSITION;
    float2 effect : TEXCOORD0;
    float2 hue : TEXCOORD1;
    float4 color : COLOR0;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    float3 world = mul(float4(input.position, 1.0), worldTransform);
    output.position = mul(float4(world, 1.0), viewProjMatrix);
    output.effect = mul(float3(input.effect, 1.0), effectTransform).xy;
    output.hue = input.hue;
    output.color = input.color;
    return output;
}
