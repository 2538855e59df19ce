// Flat colour: the position only, skinned or rigid.
//# param BONES_PER_VERTEX 5
//# target vs_2_0
#include "Skinning.hlsl"

float4x4 viewProjMatrix;

struct VertexInput
{
    float3 position : POSITION;
    SKINNING_INPUTS
};

float4 main(VertexInput input) : POSITION
{
    return mul(float4(SKINNED_POSITION(input), 1.0), viewProjMatrix);
}
