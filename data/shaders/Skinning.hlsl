// Positions in world space for the Corvel vertex programs. BONES_PER_VERTEX 0 places rigid
// geometry by worldTransform; 1 to 4 blend as many bones of bonePalette (three registers a bone,
// each a row of the bone's transform with its translation in w), the last bone weighted by what
// the given weights leave. A program declares BONES_PER_VERTEX (0-4), puts SKINNING_INPUTS in its
// vertex input and calls SKINNED_POSITION(input) on it.

float4 bonePalette[150];
float4x3 worldTransform;

float3 BonePosition(float index, float4 position)
{
    int row = (int)(index + 0.5) * 3;
    return float3(dot(position, bonePalette[row]), dot(position, bonePalette[row + 1]),
                  dot(position, bonePalette[row + 2]));
}

float3 SkinnedPosition(float3 position, float4 indices, float4 weights)
{
    float4 p = float4(position, 1.0);
#if BONES_PER_VERTEX == 0
    return mul(p, worldTransform);
#elif BONES_PER_VERTEX == 1
    return BonePosition(indices.x, p);
#elif BONES_PER_VERTEX == 2
    return BonePosition(indices.x, p) * weights.x + BonePosition(indices.y, p) * (1.0 - weights.x);
#elif BONES_PER_VERTEX == 3
    return BonePosition(indices.x, p) * weights.x + BonePosition(indices.y, p) * weights.y +
           BonePosition(indices.z, p) * (1.0 - weights.x - weights.y);
#else
    return BonePosition(indices.x, p) * weights.x + BonePosition(indices.y, p) * weights.y +
           BonePosition(indices.z, p) * weights.z +
           BonePosition(indices.w, p) * (1.0 - weights.x - weights.y - weights.z);
#endif
}

#if BONES_PER_VERTEX > 1
#define SKINNING_INPUTS                                                                                      \
    float4 indices : BLENDINDICES;                                                                           \
    float4 weights : BLENDWEIGHT;
#define SKINNED_POSITION(input) SkinnedPosition(input.position, input.indices, input.weights)
#elif BONES_PER_VERTEX == 1
#define SKINNING_INPUTS float4 indices : BLENDINDICES;
#define SKINNED_POSITION(input) SkinnedPosition(input.position, input.indices, float4(0.0, 0.0, 0.0, 0.0))
#else
#define SKINNING_INPUTS
#define SKINNED_POSITION(input) SkinnedPosition(input.position, float4(0.0, 0.0, 0.0, 0.0), float4(0.0, 0.0, 0.0, 0.0))
#endif
