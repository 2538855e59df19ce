// The general material shader, vertex lighting: the vertex half. The shared values of
// GenericShaderVertex.hlsl, plus the light itself: the ambient term and up to three lights per
// pass against the vertex normal, with Blinn-Phong specular in the specular tint where asked for.
// Later light passes carry no ambient (baseAmbientColor.w is 1 there).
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
float4 baseAmbientColor;
float4 light0_color;
float4 light0_color_specular;
float4 light0_direction;
float4 light0_position;
float4 light0_falloff;
float4 light1_color;
float4 light1_color_specular;
float4 light1_direction;
float4 light1_position;
float4 light1_falloff;
float4 light2_color;
float4 light2_color_specular;
float4 light2_direction;
float4 light2_position;
float4 light2_falloff;

struct VertexOutput
{
    float4 position : POSITION;
    float4 uv01 : TEXCOORD0;
    float4 uv23 : TEXCOORD1;
    float4 world : TEXCOORD2;
    float4 normal : TEXCOORD3;
    float4 diffuse : TEXCOORD4;
    float3 specular : TEXCOORD5;
    float4 colour : COLOR0;
};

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

void AddLight(int kind, float4 colour, float4 specularColour, float4 direction, float4 position, float4 falloff,
              float3 world, float3 normal, float3 view, inout float3 diffuse, inout float3 specular)
{
    float3 toLight = direction.xyz;
    if (kind == 2 || kind == 3)
    {
        float3 offset = position.xyz - world;
        float d = length(offset);
        toLight = d > 0.0001 ? offset / d : float3(0.0, 0.0, 0.0);
    }
    float attenuation = Attenuation(kind, position, falloff, world);
#if HAS_NORMAL
    float lambert = saturate(dot(normal, toLight));
#else
    float lambert = 1.0;
#endif
    diffuse += colour.rgb * lambert * attenuation;
#if USE_SPECULAR
    float3 halfway = normalize(toLight + view);
    float highlight = pow(saturate(dot(normal, halfway)), specularPower.x) * (lambert > 0.0 ? 1.0 : 0.0);
    specular += specularColour.rgb * specularTint.rgb * highlight * attenuation;
#endif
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
    output.colour = common.colour;

    float3 toEye = eyePosition.xyz - common.world;
    float3 view = length(toEye) > 0.0001 ? normalize(toEye) : common.normal;
#if AMBIENT_TYPE == 2
    float3 diffuse = ambientCoefficients[0].rgb + ambientCoefficients[5].rgb * common.normal.z;
#elif AMBIENT_TYPE == 1
    float3 diffuse = ambientCoefficients[0].rgb + ambientCoefficients[1].rgb * common.normal.z;
#else
    float3 diffuse = baseAmbientColor.rgb;
#endif
    float3 specular = float3(0.0, 0.0, 0.0);
#if LIGHT_TYPE_0 > 0
    AddLight(LIGHT_TYPE_0, light0_color, light0_color_specular, light0_direction, light0_position,
             light0_falloff, common.world, common.normal, view, diffuse, specular);
#endif
#if LIGHT_TYPE_1 > 0
    AddLight(LIGHT_TYPE_1, light1_color, light1_color_specular, light1_direction, light1_position,
             light1_falloff, common.world, common.normal, view, diffuse, specular);
#endif
#if LIGHT_TYPE_2 > 0
    AddLight(LIGHT_TYPE_2, light2_color, light2_color_specular, light2_direction, light2_position,
             light2_falloff, common.world, common.normal, view, diffuse, specular);
#endif
#if AMBIENT_TYPE > 0
    output.diffuse = float4(diffuse, 0.0);
#else
    output.diffuse = float4(diffuse, baseAmbientColor.w);
#endif
    output.specular = specular;
    return output;
}
