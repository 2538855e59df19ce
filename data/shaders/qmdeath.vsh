// The death filter's screen quad: placed by the world transform and the screen camera, with its
// texture coordinates and vertex colour passed on.
//# target vs_1_1

float4x4 viewProjMatrix;
float4x3 worldTransform;

struct VertexInput
{
    float3 position : POSITION;
    float2 scene : TEXCOORD0;
    float4 color : COLOR0;
};

struct VertexOutput
{
    float4 position : POSITION;
    float2 scene : TEXCOORD0;
    float4 color : COLOR0;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    float3 world = mul(float4(input.position, 1.0), worldTransform);
    output.position = mul(float4(world, 1.0), viewProjMatrix);
    output.scene = input.scene;
    output.color = input.color;
    return output;
}
