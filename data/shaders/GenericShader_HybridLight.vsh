// The general material shader, hybrid lighting: the vertex half. Positions, the texture
// coordinates, the tangent frame and the shared values of GenericShaderVertex.hlsl, plus the
// point lights' attenuation by their falloff values and the ambient term when the vertex program
// gives it; the pixel program lights with them.
//# param BONES_PER_VERTEX 5
//# param TEXCOORD_0_SOURCE 7
//# param TEXCOORD_1_SOURCE 7
//# param TEXCOORD_2_SOURCE 7
//# param TEXCOORD_3_SOURCE 7
//# param USE_PIXEL_SHADER_FOG
//# param USE_NORMAL_MAP
//# param USE_PARALLAX_MAP
//# param USE_SPECULAR
//# param USE_COLORS
//# param USE_DISTANCE_FADE
//# param HAS_NORMAL
//# param LIGHT_TYPE_0 5
//# param LIGHT_TYPE_1 5
//# param LIGHT_TYPE_2 5
//# param AMBIENT_TYPE 3
//# target vs_2_0
#include "GenericShaderVertex.hlsl"

float4 ambientCoefficients[7];
float4 light0_position;
float4 light0_falloff;
float4 light1_position;
float4 light1_falloff;
float4 light2_position;
float4 light2_falloff;

struct VertexOutput
{
    float4 position : POSITION;
    float4 uv01 : TEXCOORD0;
    float4 uv23 : TEXCOORD1;
    float4 world : TEXCOORD2;
    float4 normal : TEXCOORD3;
    float3 tangent : TEXCOORD4;
    float3 binormal : TEXCOORD5;
    float4 parallax : TEXCOORD6;
    float3 ambient : TEXCOORD7;
    float3 attenuation : TEXCOORD8;
    float4 colour : COLOR0;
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
    CommonOutput common = VertexCommon(input);
    VertexOutput output;
    output.position = common.position;
    output.uv01 = common.uv01;
    output.uv23 = common.uv23;
    output.world = float4(common.world, common.visibility);
    output.normal = float4(common.normal, common.fade);
    output.tangent = common.tangent;
    output.binormal = common.binormal;
    output.parallax = common.parallax;
    output.colour = common.colour;
#if AMBIENT_TYPE == 2
    float3 ambient = ambientCoefficients[0].rgb + ambientCoefficients[5].rgb * common.normal.z;
#elif AMBIENT_TYPE == 1
    float3 ambient = ambientCoefficients[0].rgb + ambientCoefficients[1].rgb * common.normal.z;
#else
    float3 ambient = float3(0.0, 0.0, 0.0);
#endif
    output.ambient = ambient;
    output.attenuation = float3(Attenuation(LIGHT_TYPE_0, light0_position, light0_falloff, common.world),
                                Attenuation(LIGHT_TYPE_1, light1_position, light1_falloff, common.world),
                                Attenuation(LIGHT_TYPE_2, light2_position, light2_falloff, common.world));
    return output;
}
