// The shadow and blur node libraries, written once as tables: the 33 fragments all four share,
// then each library's own tail. Where a fragment has the resources and formula of a standard
// fragment, its body is the standard fragment's text.
#include "engine/materials/shadow/NiShadowFragmentLibraries.h"

#include "engine/materials/NiFragmentCodeBlock.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiFragmentNodeTable.h"
#include "engine/materials/NiMaterialFragmentNode.h"
#include "engine/materials/NiMaterialResourceLink.h"
#include "engine/materials/NiStandardFragmentLibrary.h"

#include <string>
#include <vector>

namespace shadowlibraries
{
constexpr const char* kLanguage = "hlsl/Cg";
constexpr const char* kPlatforms = "D3D10/DX9/Xenon/PS3";
constexpr const char* kAllStages = "vs_1_1/ps_2_0/vs_4_0/ps_4_0";
constexpr const char* kPixelOnly = "ps_2_0/ps_4_0";
// The blur samples also name a vertex profile of the newer model.
constexpr const char* kBlurTargets = "ps_2_0/vs_4_0/ps_4_0";

constexpr const char* kVertexPixel = "Vertex/Pixel";
constexpr const char* kPixelVertex = "Pixel/Vertex";
constexpr const char* kPixel = "Pixel";
constexpr const char* kVertex = "Vertex";

enum class LibraryKind
{
    Directional,
    Spot,
    Point,
    Blur,
};

using Resource = NiFragmentResourceEntry;

struct Fragment
{
    const char* kind;
    std::string name;
    std::string description;
    std::vector<Resource> inputs;
    std::vector<Resource> outputs;
    const char* targets;
    std::string body;
};

Resource Plain(const char* type, const char* variable, const char* defaultValue = nullptr)
{
    return {type, nullptr, nullptr, variable, defaultValue};
}

std::string StandardBody(const char* name)
{
    const char* text = NiGetStandardFragmentCode(name);
    return text != nullptr ? text : "";
}

void AddPositionFragments(std::vector<Fragment>& table)
{
    const Resource position = {"float3", "Position", "Local", "Position", nullptr};
    const Resource worldPos = {"float4", "Position", "World", "WorldPos", nullptr};
    const Resource skinToWorld = {"float4x4", "WorldMatrix", nullptr, "SkinToWorldTransform", nullptr};
    const Resource boneTransform = {"float4x4", "WorldMatrix", nullptr, "SkinBoneTransform", nullptr};
    const Resource weights = {"float4", "BlendWeight", "Local", "BlendWeights", nullptr};
    const char* skinned = "Applies the skinning transform and then the world transform to the position, and "
                          "hands on the blended bone transform for normals or other calculations.";
    table.push_back({kVertexPixel,
                     "TransformPosition",
                     "Applies the world transform to the position.",
                     {position, {"float4x4", "WorldMatrix", nullptr, "World", nullptr}},
                     {worldPos},
                     kAllStages,
                     StandardBody("TransformPosition")});
    table.push_back({kVertexPixel,
                     "TransformSkinnedPosition",
                     skinned,
                     {position,
                      {"int4", "BlendIndices", nullptr, "BlendIndices", nullptr},
                      weights,
                      {"float4x3", "SkinBoneMatrix", "World", "Bones", nullptr, 30},
                      skinToWorld},
                     {worldPos, boneTransform},
                     kAllStages,
                     StandardBody("TransformSkinnedPosition")});
    table.push_back(
        {kVertexPixel,
         "TransformSkinnedPositionNoIndices",
         skinned,
         {position, weights, {"float4x3", "SkinBoneMatrix", "World", "Bones", nullptr, 4}, skinToWorld},
         {worldPos, boneTransform},
         kAllStages,
         StandardBody("TransformSkinnedPositionNoIndices")});
    const Resource worldPosition = {"float4", "Position", "World", "WorldPosition", nullptr};
    const Resource projPos = {"float4", "Position", "Proj", "ProjPos", nullptr};
    const char* project = "Applies the view-projection transform to the world position.";
    table.push_back({kVertexPixel,
                     "ProjectPositionWorldToProj",
                     project,
                     {worldPosition, {"float4x4", "ViewProjMatrix", nullptr, "ViewProjection", nullptr}},
                     {projPos},
                     kAllStages,
                     StandardBody("ProjectPositionWorldToProj")});
    table.push_back({kVertexPixel,
                     "ProjectPositionWorldToViewToProj",
                     project,
                     {worldPosition,
                      {"float4x4", "ViewMatrix", nullptr, "ViewTransform", nullptr},
                      {"float4x4", "ProjMatrix", nullptr, "ProjTransform", nullptr}},
                     {{"float4", "Position", "View", "ViewPos", nullptr}, projPos},
                     kAllStages,
                     StandardBody("ProjectPositionWorldToViewToProj")});
    table.push_back({kVertexPixel,
                     "CalculateViewVector",
                     "The vector from the position to the camera, not normalised: its length is their "
                     "distance.",
                     {worldPos, {"float3", "CameraPosition", "World", "CameraPos", "(0.0, 0.0, 0.0)"}},
                     {{"float3", "ViewVector", "World", "WorldViewVector", nullptr}},
                     kAllStages,
                     StandardBody("CalculateViewVector")});
}

void AddArithmeticFragments(std::vector<Fragment>& table)
{
    const char* types[4] = {"float4", "float3", "float2", "float"};
    const char* suffixes[4] = {"Float4", "Float3", "Float2", "Float"};
    struct Family
    {
        const char* prefix;
        const char* kind;
        const char* description;
        std::vector<int> members; // indices into the type lists, in library order
    };
    const Family families[6] = {
        {"Add", kPixelVertex, "Adds two values.", {0, 1, 2, 3}},
        {"Multiply", kPixelVertex, "Multiplies two values component by component.", {0, 1, 2, 3}},
        {"Scale", kPixelVertex, "Scales a value by a constant.", {0, 1, 2}},
        {"Saturate", kPixelVertex, "Clamps a value to [0, 1].", {0, 1, 2, 3}},
        {"Lerp", kPixelVertex, "Interpolates linearly between two values.", {0, 1, 2, 3}},
        {"Normalize", kVertexPixel, "Normalises a vector.", {0, 2, 1}},
    };
    for (const Family& family : families)
    {
        const std::string prefix = family.prefix;
        for (int m : family.members)
        {
            const char* type = types[m];
            Fragment entry{family.kind, prefix + suffixes[m], family.description, {}, {}, kAllStages, ""};
            if (prefix == "Normalize")
            {
                entry.inputs = {Plain(type, "VectorIn")};
                entry.outputs = {Plain(type, "VectorOut")};
            }
            else
            {
                entry.outputs = {Plain(type, "Output")};
                if (prefix == "Scale")
                {
                    entry.inputs = {Plain(type, "V1"), Plain("float", "Scale")};
                }
                else if (prefix == "Saturate")
                {
                    entry.inputs = {Plain(type, "V1")};
                }
                else if (prefix == "Lerp")
                {
                    entry.inputs = {Plain(type, "V1"), Plain(type, "V2"),
                                    Plain("float", "LerpAmount", "(0.5)")};
                }
                else
                {
                    entry.inputs = {Plain(type, "V1"), Plain(type, "V2")};
                }
            }
            entry.body = StandardBody(entry.name.c_str());
            table.push_back(entry);
        }
    }
    table.push_back({kVertexPixel,
                     "MultiplyAddFloat3",
                     "Output = (V1 * V2) + V3.",
                     {{"float3", "Color", nullptr, "V1", "(1.0, 1.0, 1.0)"},
                      {"float3", "Color", nullptr, "V2", "(1.0, 1.0, 1.0)"},
                      {"float3", "Scalar", nullptr, "V3", "(1.0, 1.0, 1.0)"}},
                     {{"float3", "Color", nullptr, "Output", nullptr}},
                     kPixelOnly,
                     StandardBody("MultiplyAddFloat3")});
}

void AddConversions(std::vector<Fragment>& table)
{
    const Resource colorOut3 = {"float3", "Color", nullptr, "Output", nullptr};
    const Resource colorOut4 = {"float4", "Color", nullptr, "Output", nullptr};
    const Resource colorOut1 = {"float", "Color", nullptr, "Output", nullptr};
    table.push_back({kVertexPixel,
                     "FloatToFloat3",
                     "Repeats a scalar into three components.",
                     {Plain("float", "Input", "(1.0)")},
                     {colorOut3},
                     kPixelOnly,
                     StandardBody("FloatToFloat3")});
    table.push_back({kVertexPixel,
                     "FloatToFloat4",
                     "Repeats a scalar into four components.",
                     {Plain("float", "Input", "(1.0)")},
                     {colorOut4},
                     kPixelOnly,
                     StandardBody("FloatToFloat4")});
    table.push_back({kVertexPixel,
                     "Float4ToFloat",
                     "Takes the first component of a four-component value.",
                     {Plain("float4", "Input", "(1.0, 1.0, 1.0, 1.0)")},
                     {colorOut1},
                     kPixelOnly,
                     StandardBody("Float4ToFloat")});
    table.push_back({kVertexPixel,
                     "Float3ToFloat",
                     "Takes the first component of a three-component value.",
                     {Plain("float3", "Input", "(1.0, 1.0, 1.0)")},
                     {colorOut1},
                     kPixelOnly,
                     StandardBody("Float3ToFloat")});
}

const char* kDepthDescription = "Writes the projected depth to the colour outputs.";

Resource ProjectedInput()
{
    return {"float4", "Position", "Proj", "WorldPosProjected", nullptr};
}
Resource ViewVectorInput()
{
    return {"float3", "ViewVector", "World", "WorldViewVector", nullptr};
}
Resource OutputColor()
{
    return {"float4", "Color", nullptr, "OutputColor", nullptr};
}

Fragment DepthWrite(LibraryKind kind)
{
    if (kind == LibraryKind::Point)
    {
        // The distance to the light in world units, not divided by anything.
        return {kPixel,
                "WriteDepthToColor",
                kDepthDescription,
                {ViewVectorInput()},
                {OutputColor()},
                kPixelOnly,
                "    OutputColor = float4(sqrt(dot(WorldViewVector, WorldViewVector)), 1.0, 1.0, 1.0);"};
    }
    const char* body = kind == LibraryKind::Blur
                           ? R"(    float Depth = WorldPosProjected.z / WorldPosProjected.w;
    OutputColor = float4(Depth, Depth, Depth, Depth);)"
                           : R"(    float Depth = WorldPosProjected.z / WorldPosProjected.w;
    OutputColor = float4(Depth, 1.0, 1.0, 1.0);)";
    return {kPixel,
            "WriteDepthToColor",
            kDepthDescription,
            {ProjectedInput(), ViewVectorInput()},
            {OutputColor()},
            kPixelOnly,
            body};
}

Fragment VsmDepthWrite()
{
    return {kPixel,
            "WriteVSMDepthToColor",
            kDepthDescription,
            {ProjectedInput(), ViewVectorInput()},
            {OutputColor()},
            kPixelOnly,
            R"(    float Depth = WorldPosProjected.z / WorldPosProjected.w;
    OutputColor = float4(Depth, Depth * Depth, 1.0, 1.0);)"};
}

Fragment Tee()
{
    return {kVertexPixel,
            "TeeFloat4",
            "Passes one float4 input on as two float4 outputs.",
            {Plain("float4", "Input")},
            {Plain("float4", "Output1"), Plain("float4", "Output2")},
            kAllStages,
            R"(    Output1 = Input;
    Output2 = Input;)"};
}

// The four samplers; the blur library's return four channels (alpha 1 where the sample gives
// only rgb) and do not clamp unless asked.
std::vector<Fragment> Samplers(bool blur)
{
    struct Row
    {
        const char* name;
        const char* coordinates;
        const char* sampler;
        const char* color;
        const char* description;
        const char* blurBody;
    };
    const Row rows[4] = {
        {"TextureRGBSample", "float2", "sampler2D", "float3", "Samples a texture and returns its rgb.",
         R"(    ColorOut = float4(tex2D(Sampler, TexCoord).rgb, 1.0);
    if (Saturate)
    {
        ColorOut.rgb = saturate(ColorOut.rgb);
    })"},
        {"TextureRGBASample", "float2", "sampler2D", "float4", "Samples a texture and returns its rgb and a.",
         nullptr},
        {"TextureRGBProjectSample", "float3", "sampler2D", "float3",
         "Samples a texture with projected coordinates (x and y over z) and returns its rgb and a.",
         R"(    ColorOut = float4(tex2Dproj(Sampler, TexCoord.xyzz).rgb, 1.0);
    if (Saturate)
    {
        ColorOut.rgb = saturate(ColorOut.rgb);
    })"},
        {"TextureRGBCubeSample", "float3", "samplerCUBE", "float3",
         "Samples a cube texture and returns its rgb.",
         R"(    ColorOut = float4(texCUBE(Sampler, TexCoord).rgb, 1.0);
    if (Saturate)
    {
        ColorOut.rgb = saturate(ColorOut.rgb);
    })"},
    };
    std::vector<Fragment> fragments;
    for (const Row& row : rows)
    {
        const bool four = blur || std::string(row.color) == "float4";
        fragments.push_back({kPixel,
                             row.name,
                             row.description,
                             {{row.coordinates, "TexCoord", nullptr, "TexCoord", nullptr},
                              {row.sampler, "Texture", nullptr, "Sampler", nullptr},
                              {"bool", nullptr, nullptr, "Saturate", blur ? "(false)" : "(true)"}},
                             {{four ? "float4" : row.color, "Color", nullptr, "ColorOut", nullptr}},
                             kPixelOnly,
                             blur && row.blurBody != nullptr ? row.blurBody : StandardBody(row.name)});
    }
    return fragments;
}

Fragment SplitColor()
{
    return {
        kPixelVertex,
        "SplitColorAndOpacity",
        "Separates a float4 into a float3 and a float.",
        {{"float4", "Color", nullptr, "ColorAndOpacity", "(1.0, 1.0, 1.0, 1.0)"}},
        {{"float3", "Color", nullptr, "Color", nullptr}, {"float", "Opacity", nullptr, "Opacity", nullptr}},
        kAllStages,
        StandardBody("SplitColorAndOpacity")};
}

Fragment AlphaTest()
{
    return {kVertex,
            "ApplyAlphaTest",
            "Alpha testing by the alpha reference value and the alpha test function.",
            {{"float", "Alpha", nullptr, "AlphaTestValue", "(1.0)"},
             {"float3", "Function", nullptr, "AlphaTestFunction", "(0.0, 0.0, 0.0)"},
             {"float", "Fog", nullptr, "AlphaTestRef", "(0.0)"}},
            {},
            kPixelOnly,
            StandardBody("ApplyAlphaTest")};
}

// The tent blur along one axis, written out as eight guarded stages of two taps each.
std::string BlurBody(bool vertical)
{
    const char* axis = vertical ? "y" : "x";
    std::string text = std::string("    float TexelStep = 1.0 / MapSize.") + axis + R"(;
    float HalfKernel = KernelSize * 0.5;
    float Weight = 2.0;
    float Normaliser = 1.0 / (KernelSize * KernelSize);
    float2 Coordinate = TexCoord;
    Coordinate.)" + axis +
                       R"( -= TexelStep * HalfKernel;
    float Tap = 0.0;
    ColorOut = float4(0.0, 0.0, 0.0, 0.0);
)";
    const std::string tap =
        std::string(R"(        ColorOut += tex2D(Sampler, Coordinate) * (Weight * Normaliser);
        Coordinate.)") +
        axis + R"( += TexelStep;
        Weight -= 4.0 * sign(Tap + 1.0 - HalfKernel);
        Tap += 1.0;
)";
    for (int threshold = 2; threshold <= 16; threshold += 2)
    {
        text += "    if (KernelSize >= " + std::to_string(threshold) + ".0)\n    {\n" + tap + tap + "    }\n";
    }
    text.pop_back();
    return text;
}

std::vector<Fragment> BlurTail()
{
    std::vector<Fragment> tail;
    // Positions 34 to 45 of the blur library.
    tail.push_back({kPixel,
                    "BlurColor",
                    kDepthDescription,
                    {ProjectedInput()},
                    {OutputColor()},
                    kPixelOnly,
                    R"(    float Depth = WorldPosProjected.z / WorldPosProjected.w;
    OutputColor = float4(Depth, Depth, Depth, Depth);)"});
    tail.push_back(DepthWrite(LibraryKind::Blur));
    tail.push_back(VsmDepthWrite());
    tail.push_back(Tee());
    std::vector<Fragment> samplers = Samplers(true);
    // RGBA, projected, cube, then RGB.
    tail.push_back(samplers[1]);
    tail.push_back(samplers[2]);
    tail.push_back(samplers[3]);
    tail.push_back(samplers[0]);
    tail.push_back({kVertexPixel,
                    "TexTransformApply",
                    "Applies a transform to a set of texture coordinates.",
                    {{"float2", "TexCoord", nullptr, "TexCoord", nullptr},
                     {"float4x4", "TexTransform", nullptr, "TexTransform", nullptr}},
                    {{"float2", "TexCoord", nullptr, "TexCoordOut", nullptr}},
                    kAllStages,
                    StandardBody("TexTransformApply")});
    tail.push_back({kVertexPixel,
                    "ProjectTextureCoordinates",
                    "Applies a projection to a set of texture coordinates.",
                    {{"float3", "TexCoord", nullptr, "TexCoord", nullptr},
                     {"float4x4", "TexTransform", nullptr, "TexTransform", nullptr}},
                    {{"float4", "TexCoord", nullptr, "TexCoordOut", nullptr}},
                    kAllStages,
                    "    TexCoordOut = mul(float4(TexCoord, 1.0), TexTransform);"});
    const std::vector<Resource> blurInputs = {{"float2", "TexCoord", nullptr, "TexCoord", nullptr},
                                              {"sampler2D", "Texture", nullptr, "Sampler", nullptr},
                                              {"bool", nullptr, nullptr, "Saturate", "(false)"},
                                              {"float2", "TexSizeBase", nullptr, "MapSize", nullptr},
                                              Plain("float", "KernelSize")};
    const std::vector<Resource> blurOutputs = {{"float4", "Color", nullptr, "ColorOut", nullptr}};
    const char* sampleDescription = "Samples a texture and returns its rgb.";
    tail.push_back({kPixel, "HorzBlurSample", sampleDescription, blurInputs, blurOutputs, kBlurTargets,
                    BlurBody(false)});
    tail.push_back(
        {kPixel, "VertBlurSample", sampleDescription, blurInputs, blurOutputs, kBlurTargets, BlurBody(true)});
    return tail;
}

std::vector<Fragment> LibraryFragments(LibraryKind kind)
{
    std::vector<Fragment> table;
    AddPositionFragments(table);
    AddArithmeticFragments(table);
    AddConversions(table);
    if (kind == LibraryKind::Blur)
    {
        const std::vector<Fragment> tail = BlurTail();
        table.insert(table.end(), tail.begin(), tail.end());
        return table;
    }
    table.push_back(DepthWrite(kind));
    if (kind != LibraryKind::Point)
    {
        table.push_back(VsmDepthWrite());
    }
    table.push_back(Tee());
    const std::vector<Fragment> samplers = Samplers(false);
    table.insert(table.end(), samplers.begin(), samplers.end());
    table.push_back(SplitColor());
    table.push_back(AlphaTest());
    // Second copies of the conversions: a look-up by name always finds the first.
    AddConversions(table);
    return table;
}

NiFragmentNodeLibrary* BuildLibrary(LibraryKind kind)
{
    auto* library = new NiFragmentNodeLibrary;
    for (const Fragment& entry : LibraryFragments(kind))
    {
        NiMaterialFragmentNodePtr node =
            NiMakeTableFragmentNode(entry.kind, entry.name, entry.description, entry.inputs, entry.outputs);
        NiFragmentCodeBlockPtr code = new NiFragmentCodeBlock;
        code->SetLanguage(kLanguage);
        code->SetPlatforms(kPlatforms);
        code->SetTargets(entry.targets);
        code->SetText(entry.body.c_str());
        node->AddCodeBlock(code);
        library->AddNode(node);
    }
    return library;
}
} // namespace shadowlibraries

using shadowlibraries::BuildLibrary;
using shadowlibraries::LibraryKind;

NiFragmentNodeLibrary* NiCreateDirectionalShadowWriteNodeLibrary()
{
    return BuildLibrary(LibraryKind::Directional);
}

NiFragmentNodeLibrary* NiCreateSpotShadowWriteNodeLibrary()
{
    return BuildLibrary(LibraryKind::Spot);
}

NiFragmentNodeLibrary* NiCreatePointShadowWriteNodeLibrary()
{
    return BuildLibrary(LibraryKind::Point);
}

NiFragmentNodeLibrary* NiCreateVSMBlurNodeLibrary()
{
    return BuildLibrary(LibraryKind::Blur);
}
