// Shadow casters: the position in the light's projection, its depth for the pixel program, and
// the texture coordinates when the base map's alpha decides which pixels cast.
//# param BONES_PER_VERTEX 5
//# param NEED_ALPHA
//# target vs_2_0
#include "Skinning.hlsl"

float4x4 viewProjMatrix;

struct VertexInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    SKINNING_INPUTS
#if NEED_ALPHA
    float2 uv : TEXCOORD0;
#endif
};

struct VertexOutput
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float2 depth : TEXCOORD1;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    output.position = mul(float4(SKINNED_POSITION(input), 1.0), viewProjMatrix);
    output.depth = output.position.zw;
#if NEED_ALPHA
    output.uv = input.uv;
#else
    output.uv = float2(0.0, 0.0);
#endif
    return output;
}
