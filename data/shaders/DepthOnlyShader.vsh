// Depth pre-pass: the position, and the texture coordinates when the base map's alpha decides
// which pixels write depth.
//# param BONES_PER_VERTEX 5
//# param NEED_ALPHA
//# target vs_2_0
#include "Skinning.hlsl"

float4x4 viewProjMatrix;

struct VertexInput
{
    float3 position : POSITION;
    SKINNING_INPUTS
#if NEED_ALPHA
    float2 uv : TEXCOORD0;
#endif
};

struct VertexOutput
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    output.position = mul(float4(SKINNED_POSITION(input), 1.0), viewProjMatrix);
#if NEED_ALPHA
    output.uv = input.uv;
#else
    output.uv = float2(0.0, 0.0);
#endif
    return output;
}
