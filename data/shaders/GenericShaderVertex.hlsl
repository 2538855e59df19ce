// The shared half of the general material shader's vertex programs: skinned or rigid position,
// normal and the tangent frame, the four texture-coordinate outputs (each from the set its source
// parameter names, 0 none, through its transform's two rows), vertex colours, the alpha scale,
// the distance fade, fog visibility and the parallax view vector. The including program declares
// the parameters and calls VertexCommon.
//
// Geometry without tangents gets a frame built from its normal and the world's y axis.
#include "Skinning.hlsl"

float4 eyePosition;
float4 fogConstants;
float4 parallaxOffsetScale;
float4 specularPower;
float4 specularTint;
float4 textureTransform0[2];
float4 textureTransform1[2];
float4 textureTransform2[2];
float4 textureTransform3[2];
float4x4 viewProjMatrix;
float4 alphaScale;
float4 distanceFadeOffset;
float4 distanceFadeSpan;
float4 generatedTC_Scale;
float4 generatedTC_Offset;
float4 normalPush;

#define NEEDS_SET(k) (TEXCOORD_0_SOURCE == (k) + 1 || TEXCOORD_1_SOURCE == (k) + 1 || TEXCOORD_2_SOURCE == (k) + 1 || TEXCOORD_3_SOURCE == (k) + 1)

struct VertexInput
{
    float3 position : POSITION;
#if USE_COLORS
    float4 colour : COLOR0;
#endif
#if HAS_NORMAL || USE_NORMAL_MAP
    float3 normal : NORMAL;
#endif
    SKINNING_INPUTS
#if NEEDS_SET(0)
    float2 uv0 : TEXCOORD0;
#endif
#if NEEDS_SET(1)
    float2 uv1 : TEXCOORD1;
#endif
#if NEEDS_SET(2)
    float2 uv2 : TEXCOORD2;
#endif
#if NEEDS_SET(3)
    float2 uv3 : TEXCOORD3;
#endif
#if NEEDS_SET(4)
    float2 uv4 : TEXCOORD4;
#endif
};

#if NEEDS_SET(0)
#define UV0 input.uv0
#else
#define UV0 float2(0.0, 0.0)
#endif
#if NEEDS_SET(1)
#define UV1 input.uv1
#else
#define UV1 float2(0.0, 0.0)
#endif
#if NEEDS_SET(2)
#define UV2 input.uv2
#else
#define UV2 float2(0.0, 0.0)
#endif
#if NEEDS_SET(3)
#define UV3 input.uv3
#else
#define UV3 float2(0.0, 0.0)
#endif
#if NEEDS_SET(4)
#define UV4 input.uv4
#else
#define UV4 float2(0.0, 0.0)
#endif
#define PICK_SET(source) ((source) == 1 ? UV0 : (source) == 2 ? UV1 : (source) == 3 ? UV2 : (source) == 4 ? UV3 : UV4)

struct CommonOutput
{
    float4 position;
    float4 uv01;
    float4 uv23;
    float4 colour;
    float3 world;
    float visibility;
    float3 normal;
    float fade;
    float3 tangent;
    float3 binormal;
    float4 parallax;
};

float2 Transformed(float2 uv, float4 rows[2])
{
    float3 p = float3(uv, 1.0);
    return float2(dot(p, rows[0].xyz), dot(p, rows[1].xyz));
}

float3 SkinnedDirection(float3 direction, float4 indices, float4 weights)
{
    float4 d = float4(direction, 0.0);
#if BONES_PER_VERTEX == 0
    return mul(d, worldTransform);
#elif BONES_PER_VERTEX == 1
    return BonePosition(indices.x, d);
#else
    return BonePosition(indices.x, d) * weights.x + BonePosition(indices.y, d) * (1.0 - weights.x);
#endif
}

CommonOutput VertexCommon(VertexInput input)
{
    CommonOutput output;
#if BONES_PER_VERTEX > 1
    float4 indices = input.indices;
    float4 weights = input.weights;
#elif BONES_PER_VERTEX == 1
    float4 indices = input.indices;
    float4 weights = float4(1.0, 0.0, 0.0, 0.0);
#else
    float4 indices = float4(0.0, 0.0, 0.0, 0.0);
    float4 weights = float4(0.0, 0.0, 0.0, 0.0);
#endif
#if HAS_NORMAL || USE_NORMAL_MAP
    float3 normal = normalize(SkinnedDirection(input.normal, indices, weights));
#else
    float3 normal = float3(0.0, 0.0, 1.0);
#endif
    float3 world = SKINNED_POSITION(input) + normal * normalPush.x;
    output.position = mul(float4(world, 1.0), viewProjMatrix);
    output.world = world;
    output.normal = normal;
    float3 up = abs(normal.y) > 0.999 ? float3(0.0, 0.0, 1.0) : float3(0.0, 1.0, 0.0);
    output.tangent = normalize(cross(up, normal));
    output.binormal = cross(normal, output.tangent);

    float2 generated = (world.xy - generatedTC_Offset.xy) / max(generatedTC_Scale.x, 0.0001);
    float2 uv0 = TEXCOORD_0_SOURCE == 0 ? generated : PICK_SET(TEXCOORD_0_SOURCE);
    output.uv01.xy = Transformed(uv0, textureTransform0);
    output.uv01.zw = Transformed(PICK_SET(TEXCOORD_1_SOURCE), textureTransform1);
    output.uv23.xy = Transformed(PICK_SET(TEXCOORD_2_SOURCE), textureTransform2);
    output.uv23.zw = Transformed(PICK_SET(TEXCOORD_3_SOURCE), textureTransform3);

#if USE_COLORS
    output.colour = input.colour;
#else
    output.colour = float4(1.0, 1.0, 1.0, 1.0);
#endif
    output.colour.a *= alphaScale.x;

    float3 toEye = eyePosition.xyz - world;
    float distance = length(toEye);
#if USE_DISTANCE_FADE
    output.fade = saturate(1.0 - (distance - distanceFadeOffset.x) / max(distanceFadeSpan.x, 0.0001));
#else
    output.fade = 1.0;
#endif
    output.visibility = saturate(fogConstants.x + fogConstants.y * output.position.w);
#if USE_PARALLAX_MAP
    float3 view = distance > 0.0001 ? toEye / distance : normal;
    float2 tangentView = float2(dot(view, output.tangent), dot(view, output.binormal));
    output.parallax = float4(tangentView * parallaxOffsetScale.y, tangentView * parallaxOffsetScale.x);
#else
    output.parallax = float4(0.0, 0.0, 0.0, 0.0);
#endif
    return output;
}
