// Interface decals: the position, skinned or rigid, the vertex colour, the decal's texture
// coordinates (first set) and the falloff's (second set).
//# param BONES_PER_VERTEX 5
//# target vs_2_0
#include "Skinning.hlsl"

float4x4 viewProjMatrix;

struct VertexInput
{
    float3 position : POSITION;
    float4 color : COLOR0;
    float2 decal : TEXCOORD0;
    float2 falloff : TEXCOORD1;
    SKINNING_INPUTS
};

struct VertexOutput
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 decal : TEXCOORD0;
    float2 falloff : TEXCOORD1;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    output.position = mul(float4(SKINNED_POSITION(input), 1.0), viewProjMatrix);
    output.color = input.color;
    output.decal = input.decal;
    output.falloff = input.falloff;
    return output;
}
