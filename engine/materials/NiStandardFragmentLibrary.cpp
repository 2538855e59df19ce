// The standard fragment library: the 68 HLSL fragments from which the standard material assembles
// its vertex and pixel programs, in their fixed library order. Each entry is written once here as
// data (kind, name, description, resources, code blocks) and turned into fragment nodes when a
// renderer asks for the library.
#include "engine/materials/NiStandardFragmentLibrary.h"

#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiFragmentNodeTable.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiStandardMaterial.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* kLanguage = "hlsl/Cg";
constexpr const char* kAllPlatforms = "D3D10/DX9/Xenon/PS3";
constexpr const char* kLowPlatforms = "DX9";
constexpr const char* kLowPlatformsHigh = "DX9/D3D10/Xenon/PS3";
// Fragments both programs can run, and those only a pixel program can.
constexpr const char* kBothTargets = "vs_1_1/ps_2_0/vs_4_0/ps_4_0";
constexpr const char* kPixelTargets = "ps_2_0/ps_4_0";
constexpr const char* kLowPixelTarget = "ps_2_0";
constexpr const char* kHighPixelTargets = "ps_3_0/ps_4_0";

constexpr const char* kVertexPixel = "Vertex/Pixel";
constexpr const char* kPixelVertex = "Pixel/Vertex";
constexpr const char* kPixel = "Pixel";
constexpr const char* kVertex = "Vertex";

using ResourceEntry = NiFragmentResourceEntry;

struct BlockEntry
{
    const char* platforms;
    const char* targets;
    std::string text;
};

struct FragmentEntry
{
    const char* kind;
    std::string name;
    std::string description;
    std::vector<ResourceEntry> inputs;
    std::vector<ResourceEntry> outputs;
    std::vector<BlockEntry> blocks;
};

// Short forms for the tables below: a resource without semantic, label or default.
ResourceEntry Plain(const char* type, const char* variable, const char* defaultValue = nullptr)
{
    return {type, nullptr, nullptr, variable, defaultValue};
}

std::vector<BlockEntry> OneBlock(const char* targets, std::string text)
{
    return {{kAllPlatforms, targets, std::move(text)}};
}

// Shadow-map coordinates of the directional lookups: the light's projection, the map's texel
// space with y running down, the light-space depth, and whether the point lies off the map.
constexpr const char* kDirectionalMapCoordinates =
    R"(    float4 LightProjPos = mul(WorldPos, WorldToLightProjMat);
    float2 ShadowUV = 0.5 * LightProjPos.xy / LightProjPos.w + float2(0.5, 0.5);
    ShadowUV.y = 1.0 - ShadowUV.y;
    float LightDepth = LightProjPos.z / LightProjPos.w;
    bool OutsideMap = any(saturate(ShadowUV) - ShadowUV);
)";

// Spot lookups: the cone test against the cutoff, then the map coordinates without an
// off-the-map test and the biased depth clamped into the map's range.
constexpr const char* kSpotMapCoordinates = R"(    float3 LightToPoint = normalize(WorldPos.xyz - LightPos);
    bool InsideCone = dot(LightDirection, LightToPoint) > CosOfCutoff;
    float4 LightProjPos = mul(WorldPos, WorldToLightProjMat);
    float3 Projected = LightProjPos.xyz / LightProjPos.w;
    float2 ShadowUV = 0.5 * Projected.xy + float2(0.5, 0.5);
    ShadowUV.y = 1.0 - ShadowUV.y;
    float Depth = clamp(Projected.z - ShadowBias, 0.0, 1.0);
)";

// Four taps blended bilinearly; the comparison is "<" for the directional map, "<=" for the spot
// map.
std::string FourTapKernel(const char* compare)
{
    std::string text = "    float TexelStep = 1.0 / ShadowMapSize.x;\n";
    const char* offsets[4][2] = {{"S00", "float2(0.0, 0.0)"},
                                 {"S10", "float2(TexelStep, 0.0)"},
                                 {"S11", "float2(TexelStep, TexelStep)"},
                                 {"S01", "float2(0.0, TexelStep)"}};
    for (const auto& tap : offsets)
    {
        text += std::string("    float ") + tap[0] + " = (Depth " + compare +
                " tex2D(ShadowMap, ShadowUV + " + tap[1] + ").r) ? 1.0 : 0.0;\n";
    }
    text += "    float2 Weight = frac(ShadowUV * ShadowMapSize);\n"
            "    float Lit = lerp(lerp(S00, S10, Weight.x), lerp(S01, S11, Weight.x), Weight.y);\n";
    return text;
}

// Sixteen taps, one row of four per line group; the outer columns and rows are weighted by the
// sample position's fraction inside its texel.
std::string SixteenTapKernel(const char* compare)
{
    std::string text = "    float TexelStep = 1.0 / ShadowMapSize.x;\n"
                       "    float FracX = frac(ShadowUV.x * ShadowMapSize.x);\n"
                       "    float FracY = frac(ShadowUV.y * ShadowMapSize.y);\n"
                       "    float4 ColumnWeights = float4(1.0 - FracX, 1.0, 1.0, FracX);\n"
                       "    float4 RowWeights = float4(1.0 - FracY, 1.0, 1.0, FracY);\n"
                       "    float4 Row;\n"
                       "    float Sum = 0.0;\n";
    const char* steps[4] = {"0.0", "1.0", "2.0", "3.0"};
    const char* components[4] = {"x", "y", "z", "w"};
    for (int j = 0; j < 4; ++j)
    {
        for (int i = 0; i < 4; ++i)
        {
            text += std::string("    Row.") + components[i] + " = (Depth " + compare +
                    " tex2D(ShadowMap, ShadowUV + float2(" + steps[i] + ", " + steps[j] +
                    ") * TexelStep).r) ? 1.0 : 0.0;\n";
        }
        text += std::string("    Sum += RowWeights.") + components[j] + " * dot(ColumnWeights, Row);\n";
    }
    text += "    float Lit = Sum / (dot(ColumnWeights, float4(1.0, 1.0, 1.0, 1.0)) *\n"
            "        dot(RowWeights, float4(1.0, 1.0, 1.0, 1.0)));\n";
    return text;
}

// The variance test shared by the VSM lookups: Moments holds the mean depth and the mean of the
// squared depth.
constexpr const char* kVarianceTest = R"(    float Lit = 1.0;
    if (Depth - ShadowBias > Moments.x)
    {
        float Variance = min(1.0, max(0.0, Moments.y - Moments.x * Moments.x + ShadowVSMPowerEpsilon.y));
        float Delta = Depth - Moments.x;
        Lit = pow(Variance / (Variance + Delta * Delta), ShadowVSMPowerEpsilon.x);
    }
)";

void AddTransformFragments(std::vector<FragmentEntry>& table)
{
    table.push_back({kVertexPixel,
                     "TransformNormal",
                     "Applies the world transform to a normal (its upper 3x3 only). The result is "
                     "not normalised; the pixel program normalises after interpolation.",
                     {{"float3", "Normal", "Local", "Normal", nullptr},
                      {"float4x4", "WorldMatrix", nullptr, "World", nullptr}},
                     {{"float3", "Normal", "World", "WorldNrm", nullptr}},
                     OneBlock(kBothTargets, "    WorldNrm = mul(Normal, (float3x3)World);")});
    table.push_back({kVertexPixel,
                     "TransformNBT",
                     "Applies the world transform (its upper 3x3 only) to the normal, binormal and "
                     "tangent. None of them is normalised.",
                     {{"float3", "Normal", "Local", "Normal", nullptr},
                      {"float3", "Binormal", "Local", "Binormal", nullptr},
                      {"float3", "Tangent", "Local", "Tangent", nullptr},
                      {"float4x4", "WorldMatrix", nullptr, "World", nullptr}},
                     {{"float3", "Normal", "World", "WorldNrm", nullptr},
                      {"float3", "Normal", "World", "WorldBinormal", nullptr},
                      {"float3", "Normal", "World", "WorldTangent", nullptr}},
                     OneBlock(kBothTargets, R"(    WorldNrm = mul(Normal, (float3x3)World);
    WorldBinormal = mul(Binormal, (float3x3)World);
    WorldTangent = mul(Tangent, (float3x3)World);)")});
    table.push_back({kVertexPixel,
                     "TransformPosition",
                     "Transforms an object-space position into world space.",
                     {{"float3", "Position", "Local", "Position", nullptr},
                      {"float4x4", "WorldMatrix", nullptr, "World", nullptr}},
                     {{"float4", "Position", "World", "WorldPos", nullptr}},
                     OneBlock(kBothTargets, "    WorldPos = mul(float4(Position, 1.0), World);")});
    table.push_back(
        {kVertexPixel,
         "WorldToTangent",
         "Transforms a world-space vector into tangent space: its components along the "
         "tangent, the binormal and the normal.",
         {{"float3", nullptr, "World", "VectorIn", nullptr},
          {"float3", "Normal", "World", "WorldNormalIn", nullptr},
          {"float3", "Binormal", "World", "WorldBinormalIn", nullptr},
          {"float3", "Tangent", "World", "WorldTangentIn", nullptr}},
         {{"float3", nullptr, "Tangent", "VectorOut", nullptr}},
         OneBlock(kBothTargets,
                  R"(    float3x3 TangentBasis = float3x3(WorldTangentIn, WorldBinormalIn, WorldNormalIn);
    VectorOut = mul(TangentBasis, VectorIn.xyz);)")});

    const char* skinnedBody =
        R"(    // The fourth stored weight is not used: the four weights always sum to one.
    float FinalWeight = 1.0 - BlendWeights[0] - BlendWeights[1] - BlendWeights[2];
    float4x3 ShortSkinBoneTransform;
    ShortSkinBoneTransform = Bones[BlendIndices[0]] * BlendWeights[0];
    ShortSkinBoneTransform += Bones[BlendIndices[1]] * BlendWeights[1];
    ShortSkinBoneTransform += Bones[BlendIndices[2]] * BlendWeights[2];
    ShortSkinBoneTransform += Bones[BlendIndices[3]] * FinalWeight;
    SkinBoneTransform = float4x4(ShortSkinBoneTransform[0], 0.0,
        ShortSkinBoneTransform[1], 0.0,
        ShortSkinBoneTransform[2], 0.0,
        ShortSkinBoneTransform[3], 1.0);
    WorldPos.xyz = mul(float4(Position, 1.0), ShortSkinBoneTransform);
    WorldPos = mul(float4(WorldPos.xyz, 1.0), SkinToWorldTransform);)";
    table.push_back({kVertexPixel,
                     "TransformSkinnedPosition",
                     "Four-bone skinning with bone indices. The blended bone transform is also "
                     "handed on, so that normals can use it as their world matrix.",
                     {{"float3", "Position", "Local", "Position", nullptr},
                      {"int4", "BlendIndices", nullptr, "BlendIndices", nullptr},
                      {"float4", "BlendWeight", "Local", "BlendWeights", nullptr},
                      {"float4x3", "SkinBoneMatrix", "World", "Bones", nullptr, 30},
                      {"float4x4", "WorldMatrix", nullptr, "SkinToWorldTransform", nullptr}},
                     {{"float4", "Position", "World", "WorldPos", nullptr},
                      {"float4x4", "WorldMatrix", nullptr, "SkinBoneTransform", nullptr}},
                     OneBlock(kBothTargets, skinnedBody)});
    table.push_back(
        {kVertexPixel,
         "TransformSkinnedPositionNoIndices",
         "Four-bone skinning with the partition's first four bones. The blended bone "
         "transform is also handed on, so that normals can use it as their world "
         "matrix.",
         {{"float3", "Position", "Local", "Position", nullptr},
          {"float4", "BlendWeight", "Local", "BlendWeights", nullptr},
          {"float4x3", "SkinBoneMatrix", "World", "Bones", nullptr, 4},
          {"float4x4", "WorldMatrix", nullptr, "SkinToWorldTransform", nullptr}},
         {{"float4", "Position", "World", "WorldPos", nullptr},
          {"float4x4", "WorldMatrix", nullptr, "SkinBoneTransform", nullptr}},
         OneBlock(kBothTargets,
                  R"(    // The fourth stored weight is not used: the four weights always sum to one.
    float FinalWeight = 1.0 - BlendWeights[0] - BlendWeights[1] - BlendWeights[2];
    float4x3 ShortSkinBoneTransform;
    ShortSkinBoneTransform = Bones[0] * BlendWeights[0];
    ShortSkinBoneTransform += Bones[1] * BlendWeights[1];
    ShortSkinBoneTransform += Bones[2] * BlendWeights[2];
    ShortSkinBoneTransform += Bones[3] * FinalWeight;
    SkinBoneTransform = float4x4(ShortSkinBoneTransform[0], 0.0,
        ShortSkinBoneTransform[1], 0.0,
        ShortSkinBoneTransform[2], 0.0,
        ShortSkinBoneTransform[3], 1.0);
    WorldPos.xyz = mul(float4(Position, 1.0), ShortSkinBoneTransform);
    WorldPos = mul(float4(WorldPos.xyz, 1.0), SkinToWorldTransform);)")});
    table.push_back({kVertexPixel,
                     "ProjectPositionWorldToProj",
                     "Projects a world-space position with the combined view and projection "
                     "matrix.",
                     {{"float4", "Position", "World", "WorldPosition", nullptr},
                      {"float4x4", "ViewProjMatrix", nullptr, "ViewProjection", nullptr}},
                     {{"float4", "Position", "Proj", "ProjPos", nullptr}},
                     OneBlock(kBothTargets, "    ProjPos = mul(WorldPosition, ViewProjection);")});
    table.push_back({kVertexPixel,
                     "ProjectPositionWorldToViewToProj",
                     "Projects a world-space position through view space, handing on the view-space "
                     "position as well (for fog).",
                     {{"float4", "Position", "World", "WorldPosition", nullptr},
                      {"float4x4", "ViewMatrix", nullptr, "ViewTransform", nullptr},
                      {"float4x4", "ProjMatrix", nullptr, "ProjTransform", nullptr}},
                     {{"float4", "Position", "View", "ViewPos", nullptr},
                      {"float4", "Position", "Proj", "ProjPos", nullptr}},
                     OneBlock(kBothTargets, R"(    ViewPos = mul(WorldPosition, ViewTransform);
    ProjPos = mul(ViewPos, ProjTransform);)")});
}

void AddSphericalHarmonicsFragment(std::vector<FragmentEntry>& table)
{
    table.push_back({kVertexPixel,
                     "9thOrderSphericalHarmonicLighting",
                     "Diffuse light from nine spherical-harmonic coefficients and the world "
                     "normal. The colour is opaque.",
                     {{"float3", "Normal", "World", "WorldNormal", nullptr},
                      {"float3", "SHCoefficients", nullptr, "SHCoefficients", nullptr, 9}},
                     {{"float4", "Color", nullptr, "DiffuseColorOut", nullptr}},
                     OneBlock(kBothTargets, R"(    float3 N = WorldNormal;
    float3 Color = SHCoefficients[0] + SHCoefficients[1] * N.x + SHCoefficients[2] * N.y +
        SHCoefficients[3] * N.z + SHCoefficients[4] * N.x * N.z + SHCoefficients[5] * N.y * N.z +
        SHCoefficients[6] * N.x * N.y + SHCoefficients[7] * (3.0 * N.z * N.z - 1.0) +
        SHCoefficients[8] * (N.x * N.x - N.y * N.y);
    DiffuseColorOut = float4(Color, 1.0);)")});
}

void AddTexturingFragments(std::vector<FragmentEntry>& table)
{
    table.push_back(
        {kPixel,
         "CalculateNormalFromColor",
         "Turns a normal-map sample into a world-space normal. NormalMapType 0: rgb holds the "
         "tangent-space normal; 1 (two channels): rg hold x and y and z is derived; 2 (DXT5): a and "
         "g hold x and y and z is derived.",
         {{"float4", "Color", nullptr, "NormalMap", nullptr},
          {"float3", "Normal", "World", "WorldNormalIn", nullptr},
          {"float3", "Binormal", "World", "WorldBinormalIn", nullptr},
          {"float3", "Tangent", "World", "WorldTangentIn", nullptr},
          {"int", "NormalMapType", nullptr, "NormalMapType", "(0)"}},
         {{"float3", "Normal", "World", "WorldNormalOut", nullptr}},
         OneBlock(kPixelTargets, R"(    NormalMap = NormalMap * 2.0 - 1.0;
    // A derived z is kept real when quantised x and y reach slightly past the unit circle.
    if (NormalMapType == 1)
    {
        NormalMap.b = sqrt(max(0.0, 1.0 - NormalMap.r * NormalMap.r - NormalMap.g * NormalMap.g));
    }
    else if (NormalMapType == 2)
    {
        NormalMap.rg = NormalMap.ag;
        NormalMap.b = sqrt(max(0.0, 1.0 - NormalMap.r * NormalMap.r - NormalMap.g * NormalMap.g));
    }
    WorldNormalOut = WorldTangentIn * NormalMap.r + WorldBinormalIn * NormalMap.g +
        WorldNormalIn * NormalMap.b;
    WorldNormalOut = normalize(WorldNormalOut);)")});
    table.push_back({kPixel,
                     "CalculateParallaxOffset",
                     "Offsets texture coordinates by a parallax (height) map. The height is "
                     "centred: 0.5 gives no shift.",
                     {{"float2", "TexCoord", nullptr, "TexCoord", nullptr},
                      {"float2", "Color", nullptr, "Height", nullptr},
                      {"float", "ParallaxOffsetScale", nullptr, "OffsetScale", "(0.05)"},
                      {"float3", "ViewVector", "Tangent", "TangentSpaceEyeVec", "(1.0, 0.0, 0.0)"}},
                     {{"float2", "TexCoord", nullptr, "ParallaxOffsetUV", nullptr}},
                     OneBlock(kPixelTargets, R"(    float2 Bias = float2(OffsetScale, OffsetScale) * -0.5;
    float2 Offset = Height.rg * OffsetScale + Bias;
    ParallaxOffsetUV = TexCoord + Offset * TangentSpaceEyeVec.xy;)")});
    table.push_back(
        {kPixel,
         "CalculateBumpOffset",
         "Texture-coordinate offset from a du/dv bump map through the 2x2 bump "
         "matrix, stored as four floats.",
         {{"float2", "Color", nullptr, "DuDv", nullptr},
          {"float4", "BumpMatrix", nullptr, "BumpMatrix", "(1.0, 1.0, 1.0, 1.0)"}},
         {{"float2", "UVSet", nullptr, "BumpOffset", nullptr}},
         OneBlock(kPixelTargets, R"(    BumpOffset.x = DuDv.x * BumpMatrix[0] + DuDv.y * BumpMatrix[2];
    BumpOffset.y = DuDv.x * BumpMatrix[1] + DuDv.y * BumpMatrix[3];)")});

    const struct
    {
        const char* name;
        const char* type;
        const char* body;
    } offsets[3] = {
        {"OffsetUVFloat2", "float2", "    TexCoordOut = TexCoordIn + TexCoordOffset;"},
        {"OffsetUVFloat3", "float3", "    TexCoordOut = TexCoordIn + float3(TexCoordOffset, 0.0);"},
        {"OffsetUVFloat4", "float4", "    TexCoordOut = TexCoordIn + float4(TexCoordOffset, 0.0, 0.0);"},
    };
    for (const auto& offset : offsets)
    {
        table.push_back({kVertexPixel,
                         offset.name,
                         std::string("Adds a two-component offset to a ") + offset.type +
                             " texture-coordinate set; the further components are not moved.",
                         {{offset.type, "TexCoord", nullptr, "TexCoordIn", nullptr},
                          {"float2", "TexCoord", nullptr, "TexCoordOffset", nullptr}},
                         {{offset.type, "UVSet", nullptr, "TexCoordOut", nullptr}},
                         OneBlock(kBothTargets, offset.body)});
    }
    table.push_back(
        {kVertexPixel,
         "TexTransformApply",
         "Applies a texture transform to a two-component texture coordinate.",
         {{"float2", "TexCoord", nullptr, "TexCoord", nullptr},
          {"float4x4", "TexTransform", nullptr, "TexTransform", nullptr}},
         {{"float2", "TexCoord", nullptr, "TexCoordOut", nullptr}},
         OneBlock(kBothTargets,
                  "    TexCoordOut = mul(float4(TexCoord.x, TexCoord.y, 0.0, 1.0), TexTransform).xy;")});
    table.push_back({kVertexPixel,
                     "ProjectTextureCoordinates",
                     "Projects a three-component coordinate (a world position for projected light "
                     "and shadow maps) with a texture transform.",
                     {{"float3", "TexCoord", nullptr, "TexCoord", nullptr},
                      {"float4x4", "TexTransform", nullptr, "TexTransform", nullptr}},
                     {{"float4", "TexCoord", nullptr, "TexCoordOut", nullptr}},
                     OneBlock(kBothTargets, "    TexCoordOut = mul(float4(TexCoord, 1.0), TexTransform);")});

    const struct
    {
        const char* name;
        const char* coordinates;
        const char* sampler;
        const char* color;
        const char* description;
        const char* body;
    } samplers[4] = {
        {"TextureRGBSample", "float2", "sampler2D", "float3", "Samples the rgb of a 2D texture.",
         R"(    ColorOut.rgb = tex2D(Sampler, TexCoord).rgb;
    if (Saturate)
    {
        ColorOut.rgb = saturate(ColorOut.rgb);
    })"},
        {"TextureRGBASample", "float2", "sampler2D", "float4", "Samples the rgba of a 2D texture.",
         R"(    ColorOut = tex2D(Sampler, TexCoord);
    if (Saturate)
    {
        ColorOut = saturate(ColorOut);
    })"},
        {"TextureRGBProjectSample", "float3", "sampler2D", "float3",
         "Samples the rgb of a 2D texture with projected coordinates: x and y are divided by the "
         "third component.",
         R"(    ColorOut.rgb = tex2Dproj(Sampler, TexCoord.xyzz).rgb;
    if (Saturate)
    {
        ColorOut.rgb = saturate(ColorOut.rgb);
    })"},
        {"TextureRGBCubeSample", "float3", "samplerCUBE", "float3", "Samples the rgb of a cube texture.",
         R"(    ColorOut.rgb = texCUBE(Sampler, TexCoord).rgb;
    if (Saturate)
    {
        ColorOut.rgb = saturate(ColorOut.rgb);
    })"},
    };
    for (const auto& sampler : samplers)
    {
        table.push_back({kPixel,
                         sampler.name,
                         std::string(sampler.description) + " With Saturate the result is clamped to [0, 1].",
                         {{sampler.coordinates, "TexCoord", nullptr, "TexCoord", nullptr},
                          {sampler.sampler, "Texture", nullptr, "Sampler", nullptr},
                          {"bool", nullptr, nullptr, "Saturate", "(true)"}},
                         {{sampler.color, "Color", nullptr, "ColorOut", nullptr}},
                         OneBlock(kPixelTargets, sampler.body)});
    }
}

FragmentEntry FogFragment()
{
    // An unknown fog type leaves the colour unfogged rather than undefined.
    return {kVertexPixel,
            "CalculateFog",
            "The fog factor: the fraction of the unfogged colour that remains (1 is no fog). "
            "FogType 0 none, 1 exponential, 2 squared exponential, 3 linear between FogStartEnd. "
            "With FogRange the distance is the length of the view position, else its z.",
            {{"int", "FogType", nullptr, "FogType", nullptr},
             {"float", "FogDensity", nullptr, "FogDensity", "(1.0)"},
             {"float4", "Position", "View", "ViewPosition", "(0.0, 0.0, 0.0)"},
             {"bool", "FogRange", nullptr, "FogRange", "(false)"},
             {"float2", "FogStartEnd", nullptr, "FogStartEnd", "(0.0, 1.0)"}},
            {{"float", "Fog", nullptr, "FogOut", nullptr}},
            OneBlock(kBothTargets, R"(    float Distance;
    if (FogRange)
    {
        Distance = length(ViewPosition);
    }
    else
    {
        Distance = ViewPosition.z;
    }
    FogOut = 1.0;
    if (FogType == 1)
    {
        FogOut = 1.0 / exp(Distance * FogDensity);
    }
    else if (FogType == 2)
    {
        float Scaled = Distance * FogDensity;
        FogOut = 1.0 / exp(Scaled * Scaled);
    }
    else if (FogType == 3)
    {
        FogOut = saturate((FogStartEnd.y - Distance) / (FogStartEnd.y - FogStartEnd.x));
    })")};
}

void AddViewFragments(std::vector<FragmentEntry>& table)
{
    table.push_back({kVertexPixel,
                     "WorldReflect",
                     "The reflection vector. The view vector runs from the surface to the camera, "
                     "so it is negated into the incident direction before reflecting.",
                     {{"float3", "Normal", "World", "WorldNrm", nullptr},
                      {"float3", "ViewVector", "World", "WorldViewVector", nullptr},
                      {"bool", "NormalizeNormal", nullptr, "NormalizeNormal", "(true)"}},
                     {{"float3", nullptr, nullptr, "WorldReflect", nullptr}},
                     OneBlock(kBothTargets, R"(    if (NormalizeNormal)
    {
        WorldNrm = normalize(WorldNrm);
    }
    WorldReflect = reflect(-WorldViewVector, WorldNrm);)")});
    table.push_back({kVertexPixel,
                     "CalculateViewVector",
                     "The vector from a world-space position to the camera, not normalised.",
                     {{"float4", "Position", "World", "WorldPos", nullptr},
                      {"float3", "CameraPosition", "World", "CameraPos", "(0.0, 0.0, 0.0)"}},
                     {{"float3", "ViewVector", "World", "WorldViewVector", nullptr}},
                     OneBlock(kBothTargets, "    WorldViewVector = CameraPos - WorldPos.xyz;")});
    table.push_back(
        {kVertexPixel,
         "ClippingPlaneTest",
         "Which side of a plane (normal, constant) a point lies on: 1 in front of it, "
         "0 on or behind it; InvertClip swaps the two.",
         {{"float4", "Position", "World", "WorldPos", nullptr},
          {"float4", "ClippingPlane", "World", "WorldClipPlane", "(1.0, 0.0, 0.0, 0.0)"},
          {"bool", "InvertClip", nullptr, "InvertClip", "(false)"}},
         {{"float", "Scale", "World", "Scalar", nullptr}},
         OneBlock(kBothTargets,
                  R"(    float Distance = dot(WorldClipPlane.xyz, WorldPos.xyz) - WorldClipPlane.w;
    Scalar = (Distance > 0.0) ? 1.0 : 0.0;
    if (InvertClip)
    {
        Scalar = 1.0 - Scalar;
    })")});
}

FragmentEntry LightFragment()
{
    return {kVertexPixel,
            "Light",
            "Adds one light's ambient, diffuse and specular contribution to the running sums. "
            "LightType 0 directional, 1 point, 2 spot (a literal, so the other branches drop out). "
            "Attenuation never brightens; equal cone cosines (the cone switched off) give a cone "
            "term of 1.",
            {{"float4", "Position", "World", "WorldPos", nullptr},
             {"float3", "Normal", "World", "WorldNrm", nullptr},
             {"int", "LightType", nullptr, "LightType", "(0)"},
             {"bool", "Specularity", nullptr, "SpecularEnable", "(false)"},
             {"float", "Shadow", nullptr, "Shadow", "(1.0)"},
             {"float3", "ViewVector", "World", "WorldViewVector", "(0.0, 0.0, 0.0)"},
             {"float4", "LightPos", "World", "LightPos", "(0.0, 0.0, 0.0, 0.0)"},
             {"float3", "LightAmbient", nullptr, "LightAmbient", "(1.0, 1.0, 1.0)"},
             {"float3", "LightDiffuse", nullptr, "LightDiffuse", "(1.0, 1.0, 1.0)"},
             {"float3", "LightSpecular", nullptr, "LightSpecular", "(1.0, 1.0, 1.0)"},
             {"float3", "LightAttenuation", nullptr, "LightAttenuation", "(0.0, 1.0, 0.0)"},
             {"float3", "LightSpotAttenuation", nullptr, "LightSpotAttenuation", "(-1.0, -1.0, 0.0)"},
             {"float3", "LightDirection", nullptr, "LightDirection", "(1.0, 0.0, 0.0)"},
             {"float4", "Color", "Specular", "SpecularPower", "(1.0, 1.0, 1.0, 1.0)"},
             {"float3", "Color", "Ambient", "AmbientAccum", "(0.0, 0.0, 0.0)"},
             {"float3", "Color", "Diffuse", "DiffuseAccum", "(0.0, 0.0, 0.0)"},
             {"float3", "Color", "Specular", "SpecularAccum", "(0.0, 0.0, 0.0)"}},
            {{"float3", "Color", "Ambient", "AmbientAccumOut", nullptr},
             {"float3", "Color", "Diffuse", "DiffuseAccumOut", nullptr},
             {"float3", "Color", "Specular", "SpecularAccumOut", nullptr}},
            OneBlock(kBothTargets, R"(    float3 LightVector;
    float Distance = 0.0;
    float DistanceSquared = 0.0;
    if (LightType == 0)
    {
        LightVector = -LightDirection;
    }
    else
    {
        float3 ToLight = LightPos.xyz - WorldPos.xyz;
        DistanceSquared = dot(ToLight, ToLight);
        Distance = length(ToLight);
        LightVector = normalize(ToLight);
    }
    float NdotL = dot(LightVector, WorldNrm);
    float Intensity = max(0.0, NdotL);

    float Attenuate = Shadow;
    if (LightType != 0)
    {
        Attenuate = Shadow / max(1.0, LightAttenuation.x + LightAttenuation.y * Distance +
            LightAttenuation.z * DistanceSquared);
        if (LightType == 2)
        {
            // x: cosine of half the inner cone, y: of half the outer cone, z: falloff exponent.
            float SpotCos = dot(-LightVector, LightDirection);
            float ConeRange = LightSpotAttenuation.x - LightSpotAttenuation.y;
            float Cone = 1.0;
            if (ConeRange != 0.0)
            {
                Cone = saturate((SpotCos - LightSpotAttenuation.y) / ConeRange);
            }
            // Outside the cone stays dark whatever the exponent (pow(0, 0) is undefined).
            Cone = (Cone > 0.0) ? pow(Cone, LightSpotAttenuation.z) : 0.0;
            Attenuate *= Cone;
        }
    }

    DiffuseAccumOut = DiffuseAccum + LightDiffuse * Intensity * Attenuate;
    AmbientAccumOut = AmbientAccum + LightAmbient * Attenuate;
    SpecularAccumOut = SpecularAccum;
    if (SpecularEnable)
    {
        float3 HalfVector = normalize(LightVector + WorldViewVector);
        float SpecularIntensity = pow(max(0.0, dot(WorldNrm, HalfVector)), SpecularPower.x);
        // The back-face factor is a select, not a branch.
        SpecularIntensity *= Attenuate * ((NdotL > 0.0) ? 1.0 : 0.0);
        SpecularAccumOut += SpecularIntensity * LightSpecular;
    })")};
}

void AddFinishingFragments(std::vector<FragmentEntry>& table)
{
    table.push_back({kPixelVertex,
                     "ApplyFog",
                     "Blends the colour towards the fog colour by the fog factor (1 keeps the "
                     "unfogged colour).",
                     {{"float3", "Color", nullptr, "UnfoggedColor", "(0.0, 0.0, 0.0)"},
                      {"float3", "Color", nullptr, "FogColor", "(0.0, 0.0, 0.0)"},
                      {"float", "Fog", nullptr, "FogAmount", "(1.0)"}},
                     {{"float3", "Color", nullptr, "FoggedColor", nullptr}},
                     OneBlock(kBothTargets, "    FoggedColor = lerp(FogColor, UnfoggedColor, FogAmount);")});
    table.push_back(
        {kVertex,
         "ApplyAlphaTest",
         "Alpha test in the pixel program. Each component of AlphaTestFunction switches one "
         "discard on: x where the value is above the reference, y where it is below, z where it "
         "equals it.",
         {{"float", "Alpha", nullptr, "AlphaTestValue", "(1.0)"},
          {"float3", "Function", nullptr, "AlphaTestFunction", "(0.0, 0.0, 0.0)"},
          {"float", "Fog", nullptr, "AlphaTestRef", "(0.0)"}},
         {},
         OneBlock(kPixelTargets, R"(    clip((AlphaTestRef - AlphaTestValue) * AlphaTestFunction.x);
    clip((AlphaTestValue - AlphaTestRef) * AlphaTestFunction.y);
    float Equal = (AlphaTestValue - AlphaTestRef == 0.0) ? -1.0 : 0.0;
    clip(Equal * AlphaTestFunction.z);)")});
    table.push_back(
        {kPixelVertex,
         "ComputeShadingCoefficients",
         "Combines the material colours with the accumulated light. Material colours "
         "that are not connected count as black; with Saturate both results are "
         "clamped to [0, 1].",
         {{"float3", "Color", nullptr, "MatEmissive", "(0.0, 0.0, 0.0)"},
          {"float3", "Color", nullptr, "MatDiffuse", "(0.0, 0.0, 0.0)"},
          {"float3", "Color", nullptr, "MatAmbient", "(0.0, 0.0, 0.0)"},
          {"float3", "Color", nullptr, "MatSpecular", "(0.0, 0.0, 0.0)"},
          {"float3", "Color", nullptr, "LightSpecularAccum", "(0.0, 0.0, 0.0)"},
          {"float3", "Color", nullptr, "LightDiffuseAccum", "(0.0, 0.0, 0.0)"},
          {"float3", "Color", nullptr, "LightAmbientAccum", "(0.0, 0.0, 0.0)"},
          {"bool", nullptr, nullptr, "Saturate", "(true)"}},
         {{"float3", "Color", nullptr, "Diffuse", nullptr},
          {"float3", "Color", nullptr, "Specular", nullptr}},
         OneBlock(
             kBothTargets,
             R"(    Diffuse = MatEmissive + MatAmbient * LightAmbientAccum + MatDiffuse * LightDiffuseAccum;
    Specular = MatSpecular * LightSpecularAccum;
    if (Saturate)
    {
        Diffuse = saturate(Diffuse);
        Specular = saturate(Specular);
    })")});
    table.push_back(
        {kPixelVertex,
         "SplitColorAndOpacity",
         "Splits a colour with opacity into its rgb and its alpha.",
         {{"float4", "Color", nullptr, "ColorAndOpacity", "(1.0, 1.0, 1.0, 1.0)"}},
         {{"float3", "Color", nullptr, "Color", nullptr}, {"float", "Opacity", nullptr, "Opacity", nullptr}},
         OneBlock(kBothTargets, R"(    Color = ColorAndOpacity.rgb;
    Opacity = ColorAndOpacity.a;)")});
    table.push_back({kPixelVertex,
                     "SplitRGBA",
                     "Splits a colour with opacity into its four channels.",
                     {{"float4", "Color", nullptr, "ColorAndOpacity", "(1.0, 1.0, 1.0, 1.0)"}},
                     {Plain("float", "Red"),
                      Plain("float", "Green"),
                      Plain("float", "Blue"),
                      {"float", "Opacity", nullptr, "Alpha", nullptr}},
                     OneBlock(kBothTargets, R"(    Red = ColorAndOpacity.r;
    Green = ColorAndOpacity.g;
    Blue = ColorAndOpacity.b;
    Alpha = ColorAndOpacity.a;)")});
    table.push_back({kPixelVertex,
                     "CompositeFinalRGBColor",
                     "The final colour: diffuse plus specular.",
                     {{"float3", "Color", nullptr, "DiffuseColor", "(0.0, 0.0, 0.0)"},
                      {"float3", "Color", nullptr, "SpecularColor", "(0.0, 0.0, 0.0)"}},
                     {{"float3", "Color", nullptr, "OutputColor", nullptr}},
                     OneBlock(kBothTargets, "    OutputColor.rgb = DiffuseColor + SpecularColor;")});
    table.push_back({kPixelVertex,
                     "CompositeFinalRGBAColor",
                     "The final colour with opacity; the opacity is clamped to [0, 1], the colour "
                     "is not.",
                     {{"float3", "Color", nullptr, "FinalColor", "(0.0, 0.0, 0.0)"},
                      {"float", "Color", nullptr, "FinalOpacity", "(1.0)"}},
                     {{"float4", "Color", nullptr, "OutputColor", nullptr}},
                     OneBlock(kBothTargets, R"(    OutputColor.rgb = FinalColor;
    OutputColor.a = saturate(FinalOpacity);)")});
}

void AddArithmeticFragments(std::vector<FragmentEntry>& table)
{
    const char* types[4] = {"float4", "float3", "float2", "float"};
    const char* suffixes[4] = {"Float4", "Float3", "Float2", "Float"};
    struct Family
    {
        const char* prefix;
        const char* kind;
        uint32_t members;
        const char* description;
        const char* body;
    };
    const Family families[6] = {
        {"Add", kPixelVertex, 4, "Adds two values.", "    Output = V1 + V2;"},
        {"Multiply", kPixelVertex, 4, "Multiplies two values component by component.",
         "    Output = V1 * V2;"},
        {"Scale", kPixelVertex, 3, "Scales a value by a scalar.", "    Output = Scale * V1;"},
        {"Saturate", kPixelVertex, 4, "Clamps a value to [0, 1].", "    Output = saturate(V1);"},
        {"Lerp", kPixelVertex, 4, "Interpolates linearly from V1 to V2.",
         "    Output = lerp(V1, V2, LerpAmount);"},
        {"Normalize", kVertexPixel, 3, "Normalises a vector.", "    VectorOut = normalize(VectorIn);"},
    };
    for (const Family& family : families)
    {
        for (uint32_t m = 0; m < family.members; ++m)
        {
            const char* type = types[m];
            FragmentEntry entry{family.kind, std::string(family.prefix) + suffixes[m], family.description, {},
                                {},          OneBlock(kBothTargets, family.body)};
            if (std::strcmp(family.prefix, "Normalize") == 0)
            {
                entry.inputs = {Plain(type, "VectorIn")};
                entry.outputs = {Plain(type, "VectorOut")};
            }
            else if (std::strcmp(family.prefix, "Scale") == 0)
            {
                entry.inputs = {Plain(type, "V1"), Plain("float", "Scale")};
                entry.outputs = {Plain(type, "Output")};
            }
            else if (std::strcmp(family.prefix, "Saturate") == 0)
            {
                entry.inputs = {Plain(type, "V1")};
                entry.outputs = {Plain(type, "Output")};
            }
            else if (std::strcmp(family.prefix, "Lerp") == 0)
            {
                entry.inputs = {Plain(type, "V1"), Plain(type, "V2"), Plain("float", "LerpAmount", "(0.5)")};
                entry.outputs = {Plain(type, "Output")};
            }
            else
            {
                entry.inputs = {Plain(type, "V1"), Plain(type, "V2")};
                entry.outputs = {Plain(type, "Output")};
            }
            table.push_back(std::move(entry));
        }
    }

    table.push_back({kPixel,
                     "MultiplyScalarSatAddFloat3",
                     "Brightens the sampled colour V2 by the scalar, clamps it and modulates V1 "
                     "with it.",
                     {{"float3", "Color", nullptr, "V1", "(1.0, 1.0, 1.0)"},
                      {"float3", "Color", nullptr, "V2", "(1.0, 1.0, 1.0)"},
                      {"float", "Scalar", nullptr, "Scalar", "(0.0)"}},
                     {{"float3", "Color", nullptr, "Output", nullptr}},
                     OneBlock(kPixelTargets, "    Output = V1 * saturate(V2.rgb + Scalar);")});
    table.push_back({kVertexPixel,
                     "MultiplyAddFloat3",
                     "Multiplies two values and adds a third.",
                     {{"float3", "Color", nullptr, "V1", "(1.0, 1.0, 1.0)"},
                      {"float3", "Color", nullptr, "V2", "(1.0, 1.0, 1.0)"},
                      {"float3", "Scalar", nullptr, "V3", "(1.0, 1.0, 1.0)"}},
                     {{"float3", "Color", nullptr, "Output", nullptr}},
                     OneBlock(kPixelTargets, "    Output = V1 * V2 + V3;")});
    table.push_back({kVertexPixel,
                     "FloatToFloat3",
                     "Repeats a scalar into three components.",
                     {Plain("float", "Input", "(1.0)")},
                     {{"float3", "Color", nullptr, "Output", nullptr}},
                     OneBlock(kPixelTargets, "    Output = float3(Input, Input, Input);")});
    table.push_back({kVertexPixel,
                     "FloatToFloat4",
                     "Repeats a scalar into four components.",
                     {Plain("float", "Input", "(1.0)")},
                     {{"float4", "Color", nullptr, "Output", nullptr}},
                     OneBlock(kPixelTargets, "    Output = float4(Input, Input, Input, Input);")});
    table.push_back({kVertexPixel,
                     "Float4ToFloat",
                     "Takes the first component of a four-component value.",
                     {Plain("float4", "Input", "(1.0, 1.0, 1.0, 1.0)")},
                     {{"float", "Color", nullptr, "Output", nullptr}},
                     OneBlock(kPixelTargets, "    Output = Input.r;")});
    table.push_back({kVertexPixel,
                     "Float3ToFloat",
                     "Takes the first component of a three-component value.",
                     {Plain("float3", "Input", "(1.0, 1.0, 1.0)")},
                     {{"float", "Color", nullptr, "Output", nullptr}},
                     OneBlock(kPixelTargets, "    Output = Input.r;")});
}

// The inputs every shadow lookup starts with.
std::vector<ResourceEntry> ShadowInputs(const char* samplerType, std::vector<ResourceEntry> extra)
{
    std::vector<ResourceEntry> inputs = {{"float4", "Position", "World", "WorldPos", nullptr},
                                         {"int", "LightType", nullptr, "LightType", "(0)"},
                                         {samplerType, "Texture", nullptr, "ShadowMap", nullptr},
                                         Plain("float2", "ShadowMapSize", "(512,512)")};
    inputs.insert(inputs.end(), extra.begin(), extra.end());
    return inputs;
}

std::vector<ResourceEntry> ShadowOutput()
{
    return {{"float", "Shadow", nullptr, "ShadowOut", nullptr}};
}

std::vector<ResourceEntry> SpotShadowExtras()
{
    return {{"float3", "LightDirection", nullptr, "LightDirection", "(1.0, 0.0, 0.0)"},
            {"float3", "Position", "Light", "LightPos", nullptr},
            Plain("float", "CosOfCutoff", "(0.0)"),
            Plain("float4x4", "WorldToLightProjMat"),
            Plain("float", "ShadowBias", "(0.0005)")};
}

void AddShadowFragments(std::vector<FragmentEntry>& table)
{
    const ResourceEntry projection = Plain("float4x4", "WorldToLightProjMat");
    const ResourceEntry directionalBias = Plain("float", "ShadowBias", "(0.005)");
    const ResourceEntry powerEpsilon = Plain("float2", "ShadowVSMPowerEpsilon", "(10.0, 0.001)");
    const std::string directionalTail = "    ShadowOut = (LightType == 0) ? Lit : 0.0;";
    const std::string spotTail = "    if (!InsideCone)\n    {\n        Lit = 0.0;\n    }\n"
                                 "    ShadowOut = (LightType == 2) ? Lit : 1.0;";

    table.push_back({kPixel, "ShadowMap",
                     "Shadow factor of a directional light from a depth map: 1 lit, 0 shadowed. A "
                     "point off the map is lit; another light type gives 0.",
                     ShadowInputs("sampler2D", {projection, directionalBias}), ShadowOutput(),
                     OneBlock(kPixelTargets, (std::string(kDirectionalMapCoordinates) +
                                              "    float MapDepth = tex2D(ShadowMap, ShadowUV).r;\n"
                                              "    float Lit = (MapDepth > LightDepth - ShadowBias || "
                                              "OutsideMap) ? 1.0 : 0.0;\n" +
                                              directionalTail))});
    table.push_back(
        {kPixel, "VSMShadowMap",
         "Shadow factor of a directional light from a variance shadow map (mean depth "
         "and mean squared depth). A point off the map is lit; another light type "
         "gives 0.",
         ShadowInputs("sampler2D", {projection, directionalBias, powerEpsilon}), ShadowOutput(),
         OneBlock(kPixelTargets, (std::string(kDirectionalMapCoordinates) +
                                  "    float2 Moments = tex2D(ShadowMap, ShadowUV).rg;\n"
                                  "    float Depth = LightDepth;\n" +
                                  kVarianceTest + "    if (OutsideMap)\n    {\n        Lit = 1.0;\n    }\n" +
                                  directionalTail))});
    const std::string pcfHead =
        std::string(kDirectionalMapCoordinates) + "    float Depth = LightDepth - ShadowBias;\n";
    const std::string pcfTail = "    if (OutsideMap)\n    {\n        Lit = 1.0;\n    }\n" + directionalTail;
    table.push_back({kPixel,
                     "PCFShadowMap",
                     "Shadow factor of a directional light from a depth map, filtered over "
                     "several texels (four blended bilinearly, or sixteen where the target allows). "
                     "A point off the map is lit; another light type gives 0.",
                     ShadowInputs("sampler2D", {projection, directionalBias}),
                     ShadowOutput(),
                     {{kLowPlatforms, kLowPixelTarget, pcfHead + FourTapKernel("<") + pcfTail},
                      {kLowPlatformsHigh, kHighPixelTargets, pcfHead + SixteenTapKernel("<") + pcfTail}}});
    table.push_back(
        {kPixel, "SpotShadowMap",
         "Shadow factor of a spot light from a depth map: 0 outside the cone. Another "
         "light type gives 1.",
         ShadowInputs("sampler2D", SpotShadowExtras()), ShadowOutput(),
         OneBlock(kPixelTargets,
                  (std::string(kSpotMapCoordinates) +
                   "    float Lit = (tex2D(ShadowMap, ShadowUV).r < Depth) ? 0.0 : 1.0;\n" + spotTail))});
    std::vector<ResourceEntry> spotVsmExtras = SpotShadowExtras();
    spotVsmExtras.push_back(powerEpsilon);
    table.push_back({kPixel, "SpotVSMShadowMap",
                     "Shadow factor of a spot light from a variance shadow map: 0 outside the cone. "
                     "Another light type gives 1.",
                     ShadowInputs("sampler2D", spotVsmExtras), ShadowOutput(),
                     OneBlock(kPixelTargets, (std::string(kSpotMapCoordinates) +
                                              "    float2 Moments = tex2D(ShadowMap, ShadowUV).rg;\n" +
                                              kVarianceTest + spotTail))});
    table.push_back({kPixel, "ShadowCubeMap",
                     "Shadow factor of a point light from a cube map of scaled distances (ShadowBias "
                     "scales the distance into the map's range). An empty texel is lit; another "
                     "light type gives 1.",
                     ShadowInputs("samplerCUBE", {{"float3", "Position", "Light", "LightPos", nullptr},
                                                  Plain("float", "ShadowBias", "(0.0005)")}),
                     ShadowOutput(),
                     OneBlock(kPixelTargets, R"(    float3 LightToPoint = WorldPos.xyz - LightPos;
    LightToPoint.z = -LightToPoint.z;
    float Depth = length(LightToPoint) * ShadowBias;
    float MapDepth = texCUBE(ShadowMap, normalize(LightToPoint)).r;
    float Lit = (MapDepth == 0.0 || MapDepth > Depth) ? 1.0 : 0.0;
    ShadowOut = (LightType == 1) ? Lit : 1.0;)")});
    const std::string spotPcfHigh = std::string(kSpotMapCoordinates) +
                                    "    ShadowUV -= float2(1.0, 1.0) / ShadowMapSize;\n" +
                                    SixteenTapKernel("<=") + spotTail;
    table.push_back(
        {kPixel,
         "SpotPCFShadowMap",
         "Shadow factor of a spot light from a depth map, filtered over several texels "
         "(four blended bilinearly, or sixteen where the target allows): 0 outside the "
         "cone. Another light type gives 1.",
         ShadowInputs("sampler2D", SpotShadowExtras()),
         ShadowOutput(),
         {{kLowPlatforms, kLowPixelTarget, std::string(kSpotMapCoordinates) + FourTapKernel("<=") + spotTail},
          {kLowPlatformsHigh, kHighPixelTargets, spotPcfHigh}}});
}

const std::vector<FragmentEntry>& StandardFragments()
{
    static const std::vector<FragmentEntry> table = []
    {
        std::vector<FragmentEntry> t;
        AddTransformFragments(t);         // 1-8
        AddSphericalHarmonicsFragment(t); // 9
        AddTexturingFragments(t);         // 10-21
        t.push_back(FogFragment());       // 22
        AddViewFragments(t);              // 23-25
        t.push_back(LightFragment());     // 26
        AddFinishingFragments(t);         // 27-33
        AddArithmeticFragments(t);        // 34-61
        AddShadowFragments(t);            // 62-68
        return t;
    }();
    return table;
}

} // namespace

NiFragmentNodeLibrary* NiStandardMaterial::CreateStandardNodeLibrary()
{
    auto* library = new NiFragmentNodeLibrary;
    for (const FragmentEntry& entry : StandardFragments())
    {
        NiMaterialFragmentNodePtr node =
            NiMakeTableFragmentNode(entry.kind, entry.name, entry.description, entry.inputs, entry.outputs);
        for (const BlockEntry& block : entry.blocks)
        {
            NiFragmentCodeBlockPtr code = new NiFragmentCodeBlock;
            code->SetLanguage(kLanguage);
            code->SetPlatforms(block.platforms);
            code->SetTargets(block.targets);
            code->SetText(block.text.c_str());
            node->AddCodeBlock(code);
        }
        library->AddNode(node);
    }
    return library;
}

const char* NiGetStandardFragmentCode(const char* fragmentName, uint32_t block)
{
    if (fragmentName == nullptr)
    {
        return nullptr;
    }
    for (const FragmentEntry& entry : StandardFragments())
    {
        if (entry.name == fragmentName)
        {
            return block < entry.blocks.size() ? entry.blocks[block].text.c_str() : nullptr;
        }
    }
    return nullptr;
}
