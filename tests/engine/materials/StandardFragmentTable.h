// The standard fragment library as its reference tables list it, written out independently of the
// library's own construction: name, kind, each resource (direction, type, semantic, label,
// variable, default, count), the targets of each code block and the number of blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standardfragments
{
struct Resource
{
    bool input;
    std::string type;
    std::string semantic;
    std::string label;
    std::string variable;
    std::string defaultValue;
    uint32_t count = 1;
};

struct Fragment
{
    std::string name;
    std::string kind;
    // One entry per block: platforms and targets.
    std::vector<std::pair<std::string, std::string>> blocks;
    std::vector<Resource> resources;
};

inline const char* const kBoth = "vs_1_1/ps_2_0/vs_4_0/ps_4_0";
inline const char* const kPix = "ps_2_0/ps_4_0";
inline const char* const kAll = "D3D10/DX9/Xenon/PS3";

inline Resource In(const char* type, const char* semantic, const char* label, const char* variable,
                   const char* def = "", uint32_t count = 1)
{
    return {true, type, semantic, label, variable, def, count};
}

inline Resource Out(const char* type, const char* semantic, const char* label, const char* variable)
{
    return {false, type, semantic, label, variable, "", 1};
}

inline std::vector<Fragment> ReferenceTable()
{
    std::vector<Fragment> t;
    auto one = [](const char* targets) {
        return std::vector<std::pair<std::string, std::string>>{{kAll, targets}};
    };
    const std::vector<std::pair<std::string, std::string>> pcf = {{"DX9", "ps_2_0"},
                                                                  {"DX9/D3D10/Xenon/PS3", "ps_3_0/ps_4_0"}};

    // 1-8
    t.push_back({"TransformNormal",
                 "Vertex/Pixel",
                 one(kBoth),
                 {In("float3", "Normal", "Local", "Normal"), In("float4x4", "WorldMatrix", "", "World"),
                  Out("float3", "Normal", "World", "WorldNrm")}});
    t.push_back(
        {"TransformNBT",
         "Vertex/Pixel",
         one(kBoth),
         {In("float3", "Normal", "Local", "Normal"), In("float3", "Binormal", "Local", "Binormal"),
          In("float3", "Tangent", "Local", "Tangent"), In("float4x4", "WorldMatrix", "", "World"),
          Out("float3", "Normal", "World", "WorldNrm"), Out("float3", "Normal", "World", "WorldBinormal"),
          Out("float3", "Normal", "World", "WorldTangent")}});
    t.push_back({"TransformPosition",
                 "Vertex/Pixel",
                 one(kBoth),
                 {In("float3", "Position", "Local", "Position"), In("float4x4", "WorldMatrix", "", "World"),
                  Out("float4", "Position", "World", "WorldPos")}});
    t.push_back(
        {"WorldToTangent",
         "Vertex/Pixel",
         one(kBoth),
         {In("float3", "", "World", "VectorIn"), In("float3", "Normal", "World", "WorldNormalIn"),
          In("float3", "Binormal", "World", "WorldBinormalIn"),
          In("float3", "Tangent", "World", "WorldTangentIn"), Out("float3", "", "Tangent", "VectorOut")}});
    t.push_back(
        {"TransformSkinnedPosition",
         "Vertex/Pixel",
         one(kBoth),
         {In("float3", "Position", "Local", "Position"), In("int4", "BlendIndices", "", "BlendIndices"),
          In("float4", "BlendWeight", "Local", "BlendWeights"),
          In("float4x3", "SkinBoneMatrix", "World", "Bones", "", 30),
          In("float4x4", "WorldMatrix", "", "SkinToWorldTransform"),
          Out("float4", "Position", "World", "WorldPos"),
          Out("float4x4", "WorldMatrix", "", "SkinBoneTransform")}});
    t.push_back(
        {"TransformSkinnedPositionNoIndices",
         "Vertex/Pixel",
         one(kBoth),
         {In("float3", "Position", "Local", "Position"), In("float4", "BlendWeight", "Local", "BlendWeights"),
          In("float4x3", "SkinBoneMatrix", "World", "Bones", "", 4),
          In("float4x4", "WorldMatrix", "", "SkinToWorldTransform"),
          Out("float4", "Position", "World", "WorldPos"),
          Out("float4x4", "WorldMatrix", "", "SkinBoneTransform")}});
    t.push_back({"ProjectPositionWorldToProj",
                 "Vertex/Pixel",
                 one(kBoth),
                 {In("float4", "Position", "World", "WorldPosition"),
                  In("float4x4", "ViewProjMatrix", "", "ViewProjection"),
                  Out("float4", "Position", "Proj", "ProjPos")}});
    t.push_back(
        {"ProjectPositionWorldToViewToProj",
         "Vertex/Pixel",
         one(kBoth),
         {In("float4", "Position", "World", "WorldPosition"),
          In("float4x4", "ViewMatrix", "", "ViewTransform"),
          In("float4x4", "ProjMatrix", "", "ProjTransform"), Out("float4", "Position", "View", "ViewPos"),
          Out("float4", "Position", "Proj", "ProjPos")}});
    // 9
    t.push_back({"9thOrderSphericalHarmonicLighting",
                 "Vertex/Pixel",
                 one(kBoth),
                 {In("float3", "Normal", "World", "WorldNormal"),
                  In("float3", "SHCoefficients", "", "SHCoefficients", "", 9),
                  Out("float4", "Color", "", "DiffuseColorOut")}});
    // 10-12
    t.push_back({"CalculateNormalFromColor",
                 "Pixel",
                 one(kPix),
                 {In("float4", "Color", "", "NormalMap"), In("float3", "Normal", "World", "WorldNormalIn"),
                  In("float3", "Binormal", "World", "WorldBinormalIn"),
                  In("float3", "Tangent", "World", "WorldTangentIn"),
                  In("int", "NormalMapType", "", "NormalMapType", "(0)"),
                  Out("float3", "Normal", "World", "WorldNormalOut")}});
    t.push_back({"CalculateParallaxOffset",
                 "Pixel",
                 one(kPix),
                 {In("float2", "TexCoord", "", "TexCoord"), In("float2", "Color", "", "Height"),
                  In("float", "ParallaxOffsetScale", "", "OffsetScale", "(0.05)"),
                  In("float3", "ViewVector", "Tangent", "TangentSpaceEyeVec", "(1.0, 0.0, 0.0)"),
                  Out("float2", "TexCoord", "", "ParallaxOffsetUV")}});
    t.push_back({"CalculateBumpOffset",
                 "Pixel",
                 one(kPix),
                 {In("float2", "Color", "", "DuDv"),
                  In("float4", "BumpMatrix", "", "BumpMatrix", "(1.0, 1.0, 1.0, 1.0)"),
                  Out("float2", "UVSet", "", "BumpOffset")}});
    // 13-15
    for (const char* n : {"2", "3", "4"})
    {
        const std::string type = std::string("float") + n;
        t.push_back(
            {std::string("OffsetUVFloat") + n,
             "Vertex/Pixel",
             one(kBoth),
             {In(type.c_str(), "TexCoord", "", "TexCoordIn"), In("float2", "TexCoord", "", "TexCoordOffset"),
              Out(type.c_str(), "UVSet", "", "TexCoordOut")}});
    }
    // 16-17
    t.push_back(
        {"TexTransformApply",
         "Vertex/Pixel",
         one(kBoth),
         {In("float2", "TexCoord", "", "TexCoord"), In("float4x4", "TexTransform", "", "TexTransform"),
          Out("float2", "TexCoord", "", "TexCoordOut")}});
    t.push_back(
        {"ProjectTextureCoordinates",
         "Vertex/Pixel",
         one(kBoth),
         {In("float3", "TexCoord", "", "TexCoord"), In("float4x4", "TexTransform", "", "TexTransform"),
          Out("float4", "TexCoord", "", "TexCoordOut")}});
    // 18-21
    const char* samplers[4][4] = {{"TextureRGBSample", "float2", "sampler2D", "float3"},
                                  {"TextureRGBASample", "float2", "sampler2D", "float4"},
                                  {"TextureRGBProjectSample", "float3", "sampler2D", "float3"},
                                  {"TextureRGBCubeSample", "float3", "samplerCUBE", "float3"}};
    for (const auto& s : samplers)
    {
        t.push_back({s[0],
                     "Pixel",
                     one(kPix),
                     {In(s[1], "TexCoord", "", "TexCoord"), In(s[2], "Texture", "", "Sampler"),
                      In("bool", "", "", "Saturate", "(true)"), Out(s[3], "Color", "", "ColorOut")}});
    }
    // 22
    t.push_back(
        {"CalculateFog",
         "Vertex/Pixel",
         one(kBoth),
         {In("int", "FogType", "", "FogType"), In("float", "FogDensity", "", "FogDensity", "(1.0)"),
          In("float4", "Position", "View", "ViewPosition", "(0.0, 0.0, 0.0)"),
          In("bool", "FogRange", "", "FogRange", "(false)"),
          In("float2", "FogStartEnd", "", "FogStartEnd", "(0.0, 1.0)"), Out("float", "Fog", "", "FogOut")}});
    // 23-25
    t.push_back(
        {"WorldReflect",
         "Vertex/Pixel",
         one(kBoth),
         {In("float3", "Normal", "World", "WorldNrm"), In("float3", "ViewVector", "World", "WorldViewVector"),
          In("bool", "NormalizeNormal", "", "NormalizeNormal", "(true)"),
          Out("float3", "", "", "WorldReflect")}});
    t.push_back({"CalculateViewVector",
                 "Vertex/Pixel",
                 one(kBoth),
                 {In("float4", "Position", "World", "WorldPos"),
                  In("float3", "CameraPosition", "World", "CameraPos", "(0.0, 0.0, 0.0)"),
                  Out("float3", "ViewVector", "World", "WorldViewVector")}});
    t.push_back(
        {"ClippingPlaneTest",
         "Vertex/Pixel",
         one(kBoth),
         {In("float4", "Position", "World", "WorldPos"),
          In("float4", "ClippingPlane", "World", "WorldClipPlane", "(1.0, 0.0, 0.0, 0.0)"),
          In("bool", "InvertClip", "", "InvertClip", "(false)"), Out("float", "Scale", "World", "Scalar")}});
    // 26
    t.push_back({"Light",
                 "Vertex/Pixel",
                 one(kBoth),
                 {In("float4", "Position", "World", "WorldPos"),
                  In("float3", "Normal", "World", "WorldNrm"),
                  In("int", "LightType", "", "LightType", "(0)"),
                  In("bool", "Specularity", "", "SpecularEnable", "(false)"),
                  In("float", "Shadow", "", "Shadow", "(1.0)"),
                  In("float3", "ViewVector", "World", "WorldViewVector", "(0.0, 0.0, 0.0)"),
                  In("float4", "LightPos", "World", "LightPos", "(0.0, 0.0, 0.0, 0.0)"),
                  In("float3", "LightAmbient", "", "LightAmbient", "(1.0, 1.0, 1.0)"),
                  In("float3", "LightDiffuse", "", "LightDiffuse", "(1.0, 1.0, 1.0)"),
                  In("float3", "LightSpecular", "", "LightSpecular", "(1.0, 1.0, 1.0)"),
                  In("float3", "LightAttenuation", "", "LightAttenuation", "(0.0, 1.0, 0.0)"),
                  In("float3", "LightSpotAttenuation", "", "LightSpotAttenuation", "(-1.0, -1.0, 0.0)"),
                  In("float3", "LightDirection", "", "LightDirection", "(1.0, 0.0, 0.0)"),
                  In("float4", "Color", "Specular", "SpecularPower", "(1.0, 1.0, 1.0, 1.0)"),
                  In("float3", "Color", "Ambient", "AmbientAccum", "(0.0, 0.0, 0.0)"),
                  In("float3", "Color", "Diffuse", "DiffuseAccum", "(0.0, 0.0, 0.0)"),
                  In("float3", "Color", "Specular", "SpecularAccum", "(0.0, 0.0, 0.0)"),
                  Out("float3", "Color", "Ambient", "AmbientAccumOut"),
                  Out("float3", "Color", "Diffuse", "DiffuseAccumOut"),
                  Out("float3", "Color", "Specular", "SpecularAccumOut")}});
    // 27-29
    t.push_back({"ApplyFog",
                 "Pixel/Vertex",
                 one(kBoth),
                 {In("float3", "Color", "", "UnfoggedColor", "(0.0, 0.0, 0.0)"),
                  In("float3", "Color", "", "FogColor", "(0.0, 0.0, 0.0)"),
                  In("float", "Fog", "", "FogAmount", "(1.0)"), Out("float3", "Color", "", "FoggedColor")}});
    t.push_back({"ApplyAlphaTest",
                 "Vertex",
                 one(kPix),
                 {In("float", "Alpha", "", "AlphaTestValue", "(1.0)"),
                  In("float3", "Function", "", "AlphaTestFunction", "(0.0, 0.0, 0.0)"),
                  In("float", "Fog", "", "AlphaTestRef", "(0.0)")}});
    t.push_back({"ComputeShadingCoefficients",
                 "Pixel/Vertex",
                 one(kBoth),
                 {In("float3", "Color", "", "MatEmissive", "(0.0, 0.0, 0.0)"),
                  In("float3", "Color", "", "MatDiffuse", "(0.0, 0.0, 0.0)"),
                  In("float3", "Color", "", "MatAmbient", "(0.0, 0.0, 0.0)"),
                  In("float3", "Color", "", "MatSpecular", "(0.0, 0.0, 0.0)"),
                  In("float3", "Color", "", "LightSpecularAccum", "(0.0, 0.0, 0.0)"),
                  In("float3", "Color", "", "LightDiffuseAccum", "(0.0, 0.0, 0.0)"),
                  In("float3", "Color", "", "LightAmbientAccum", "(0.0, 0.0, 0.0)"),
                  In("bool", "", "", "Saturate", "(true)"), Out("float3", "Color", "", "Diffuse"),
                  Out("float3", "Color", "", "Specular")}});
    // 30-33
    t.push_back({"SplitColorAndOpacity",
                 "Pixel/Vertex",
                 one(kBoth),
                 {In("float4", "Color", "", "ColorAndOpacity", "(1.0, 1.0, 1.0, 1.0)"),
                  Out("float3", "Color", "", "Color"), Out("float", "Opacity", "", "Opacity")}});
    t.push_back({"SplitRGBA",
                 "Pixel/Vertex",
                 one(kBoth),
                 {In("float4", "Color", "", "ColorAndOpacity", "(1.0, 1.0, 1.0, 1.0)"),
                  Out("float", "", "", "Red"), Out("float", "", "", "Green"), Out("float", "", "", "Blue"),
                  Out("float", "Opacity", "", "Alpha")}});
    t.push_back({"CompositeFinalRGBColor",
                 "Pixel/Vertex",
                 one(kBoth),
                 {In("float3", "Color", "", "DiffuseColor", "(0.0, 0.0, 0.0)"),
                  In("float3", "Color", "", "SpecularColor", "(0.0, 0.0, 0.0)"),
                  Out("float3", "Color", "", "OutputColor")}});
    t.push_back(
        {"CompositeFinalRGBAColor",
         "Pixel/Vertex",
         one(kBoth),
         {In("float3", "Color", "", "FinalColor", "(0.0, 0.0, 0.0)"),
          In("float", "Color", "", "FinalOpacity", "(1.0)"), Out("float4", "Color", "", "OutputColor")}});
    // 34-55
    const char* types[4] = {"float4", "float3", "float2", "float"};
    const char* suffixes[4] = {"Float4", "Float3", "Float2", "Float"};
    for (int m = 0; m < 4; ++m)
        t.push_back(
            {std::string("Add") + suffixes[m],
             "Pixel/Vertex",
             one(kBoth),
             {In(types[m], "", "", "V1"), In(types[m], "", "", "V2"), Out(types[m], "", "", "Output")}});
    for (int m = 0; m < 4; ++m)
        t.push_back(
            {std::string("Multiply") + suffixes[m],
             "Pixel/Vertex",
             one(kBoth),
             {In(types[m], "", "", "V1"), In(types[m], "", "", "V2"), Out(types[m], "", "", "Output")}});
    for (int m = 0; m < 3; ++m)
        t.push_back(
            {std::string("Scale") + suffixes[m],
             "Pixel/Vertex",
             one(kBoth),
             {In(types[m], "", "", "V1"), In("float", "", "", "Scale"), Out(types[m], "", "", "Output")}});
    for (int m = 0; m < 4; ++m)
        t.push_back({std::string("Saturate") + suffixes[m],
                     "Pixel/Vertex",
                     one(kBoth),
                     {In(types[m], "", "", "V1"), Out(types[m], "", "", "Output")}});
    for (int m = 0; m < 4; ++m)
        t.push_back({std::string("Lerp") + suffixes[m],
                     "Pixel/Vertex",
                     one(kBoth),
                     {In(types[m], "", "", "V1"), In(types[m], "", "", "V2"),
                      In("float", "", "", "LerpAmount", "(0.5)"), Out(types[m], "", "", "Output")}});
    for (int m = 0; m < 3; ++m)
        t.push_back({std::string("Normalize") + suffixes[m],
                     "Vertex/Pixel",
                     one(kBoth),
                     {In(types[m], "", "", "VectorIn"), Out(types[m], "", "", "VectorOut")}});
    // 56-61
    t.push_back({"MultiplyScalarSatAddFloat3",
                 "Pixel",
                 one(kPix),
                 {In("float3", "Color", "", "V1", "(1.0, 1.0, 1.0)"),
                  In("float3", "Color", "", "V2", "(1.0, 1.0, 1.0)"),
                  In("float", "Scalar", "", "Scalar", "(0.0)"), Out("float3", "Color", "", "Output")}});
    t.push_back(
        {"MultiplyAddFloat3",
         "Vertex/Pixel",
         one(kPix),
         {In("float3", "Color", "", "V1", "(1.0, 1.0, 1.0)"),
          In("float3", "Color", "", "V2", "(1.0, 1.0, 1.0)"),
          In("float3", "Scalar", "", "V3", "(1.0, 1.0, 1.0)"), Out("float3", "Color", "", "Output")}});
    t.push_back({"FloatToFloat3",
                 "Vertex/Pixel",
                 one(kPix),
                 {In("float", "", "", "Input", "(1.0)"), Out("float3", "Color", "", "Output")}});
    t.push_back({"FloatToFloat4",
                 "Vertex/Pixel",
                 one(kPix),
                 {In("float", "", "", "Input", "(1.0)"), Out("float4", "Color", "", "Output")}});
    t.push_back(
        {"Float4ToFloat",
         "Vertex/Pixel",
         one(kPix),
         {In("float4", "", "", "Input", "(1.0, 1.0, 1.0, 1.0)"), Out("float", "Color", "", "Output")}});
    t.push_back({"Float3ToFloat",
                 "Vertex/Pixel",
                 one(kPix),
                 {In("float3", "", "", "Input", "(1.0, 1.0, 1.0)"), Out("float", "Color", "", "Output")}});
    // 62-68
    auto shadowHead = [](const char* sampler)
    {
        return std::vector<Resource>{
            In("float4", "Position", "World", "WorldPos"), In("int", "LightType", "", "LightType", "(0)"),
            In(sampler, "Texture", "", "ShadowMap"), In("float2", "", "", "ShadowMapSize", "(512,512)")};
    };
    auto with = [](std::vector<Resource> head, std::initializer_list<Resource> tail)
    {
        head.insert(head.end(), tail);
        head.push_back(Out("float", "Shadow", "", "ShadowOut"));
        return head;
    };
    const Resource matrix = In("float4x4", "", "", "WorldToLightProjMat");
    const Resource dirBias = In("float", "", "", "ShadowBias", "(0.005)");
    const Resource spotBias = In("float", "", "", "ShadowBias", "(0.0005)");
    const Resource vsm = In("float2", "", "", "ShadowVSMPowerEpsilon", "(10.0, 0.001)");
    const Resource direction = In("float3", "LightDirection", "", "LightDirection", "(1.0, 0.0, 0.0)");
    const Resource lightPos = In("float3", "Position", "Light", "LightPos");
    const Resource cutoff = In("float", "", "", "CosOfCutoff", "(0.0)");
    t.push_back({"ShadowMap", "Pixel", one(kPix), with(shadowHead("sampler2D"), {matrix, dirBias})});
    t.push_back({"VSMShadowMap", "Pixel", one(kPix), with(shadowHead("sampler2D"), {matrix, dirBias, vsm})});
    t.push_back({"PCFShadowMap", "Pixel", pcf, with(shadowHead("sampler2D"), {matrix, dirBias})});
    t.push_back({"SpotShadowMap", "Pixel", one(kPix),
                 with(shadowHead("sampler2D"), {direction, lightPos, cutoff, matrix, spotBias})});
    t.push_back({"SpotVSMShadowMap", "Pixel", one(kPix),
                 with(shadowHead("sampler2D"), {direction, lightPos, cutoff, matrix, spotBias, vsm})});
    t.push_back({"ShadowCubeMap", "Pixel", one(kPix), with(shadowHead("samplerCUBE"), {lightPos, spotBias})});
    t.push_back({"SpotPCFShadowMap", "Pixel", pcf,
                 with(shadowHead("sampler2D"), {direction, lightPos, cutoff, matrix, spotBias})});
    return t;
}
} // namespace standardfragments
