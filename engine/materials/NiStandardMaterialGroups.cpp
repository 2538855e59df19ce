// The standard material's vertex program builder and the fragment groups it calls: transforms and
// skinning, projection, view and reflection vectors, fog, texture coordinates, material colours,
// the light loop, shading coefficients and the typed arithmetic helpers.
#include "engine/core/NiShaderConstantNames.h"
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"
#include "engine/materials/NiStandardMaterial.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowTechnique.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace
{
// Predefined mappings the groups ask for.
constexpr uint32_t kProj = 1;
constexpr uint32_t kView = 3;
constexpr uint32_t kWorld = 5;
constexpr uint32_t kViewProj = 9;
constexpr uint32_t kBoneMatrix3 = 33;
constexpr uint32_t kMaterialDiffuse = 73;
constexpr uint32_t kMaterialAmbient = 74;
constexpr uint32_t kMaterialSpecular = 75;
constexpr uint32_t kMaterialEmissive = 76;
constexpr uint32_t kMaterialPower = 77;
constexpr uint32_t kEyePos = 78;
constexpr uint32_t kAmbientLight = 87;
constexpr uint32_t kSkinWorld = 96;
constexpr uint32_t kFogDensity = 100;
constexpr uint32_t kFogNearFar = 101;
// Object mappings.
constexpr uint32_t kObjAmbient = 5;
constexpr uint32_t kObjDiffuse = 6;
constexpr uint32_t kObjSpecular = 7;
constexpr uint32_t kObjWorldPosition = 8;
constexpr uint32_t kObjWorldDirection = 10;
constexpr uint32_t kObjSpotAttenuation = 14;
constexpr uint32_t kObjAttenuation = 15;
constexpr uint32_t kObjWorldProjectionTransform = 23;
constexpr uint32_t kObjWorldToShadowMapMatrix = 25;
constexpr uint32_t kObjTexSizeShadow = 27;
constexpr uint32_t kObjShadowBias = 28;
constexpr uint32_t kObjShadowVSMPowerEpsilon = 29;

constexpr uint32_t kLightDirectional = 0;
constexpr uint32_t kLightPoint = 1;
constexpr uint32_t kLightSpot = 2;

NiFixedString S(const char* text)
{
    return NiFixedString(text);
}

bool IsType(const NiMaterialResource* resource, const char* type)
{
    return resource != nullptr && resource->GetType().Exists() &&
           std::strcmp(static_cast<const char*>(resource->GetType()), type) == 0;
}

NiMaterialResource* Input(NiMaterialNode* node, const char* variable)
{
    return node == nullptr ? nullptr : node->GetInputResource(S(variable));
}

NiMaterialResource* Output(NiMaterialNode* node, const char* variable)
{
    return node == nullptr ? nullptr : node->GetOutputResource(S(variable));
}

// Connects an output to a named input of a fragment; a missing output leaves the default.
void Feed(const NiFragmentMaterial::ProgramContext& context, NiMaterialNode* node, const char* input,
          NiMaterialResource* output)
{
    if (output != nullptr && node != nullptr)
    {
        context.m_spGraph->ConnectToInputByName(node, S(input), output);
    }
}

struct FragmentInput
{
    const char* m_pcName;
    NiMaterialResource* m_pkValue;
};

// Adds a library fragment to the graph, feeds its inputs in order and answers its named output;
// false, leaving `result` as it was, where the library has no such fragment.
bool ApplyFragment(const NiFragmentMaterial& material, const NiFragmentMaterial::ProgramContext& context,
                   const char* fragmentName, std::initializer_list<FragmentInput> inputs, const char* output,
                   NiMaterialResource*& result)
{
    NiMaterialNodePtr fragment = material.GetFragmentNode(S(fragmentName));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    for (const FragmentInput& input : inputs)
    {
        Feed(context, fragment, input.m_pcName, input.m_pkValue);
    }
    result = Output(fragment, output);
    return true;
}

NiMaterialResource* BoolLiteral(const NiFragmentMaterial::ProgramContext& context, bool value)
{
    return context.m_spStatics->AddOutputConstant(S("bool"), S(value ? "(true)" : "(false)"));
}

NiMaterialResource* IntLiteral(const NiFragmentMaterial::ProgramContext& context, int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "(%d)", value);
    return context.m_spStatics->AddOutputConstant(S("int"), S(text));
}

// Object type and prefix of a light's uniforms.
void LightObject(uint32_t lightType, bool shadowed, uint32_t& objectType, const char*& prefix)
{
    switch (lightType)
    {
    case kLightDirectional:
        objectType = shadowed ? 6 : 3;
        prefix = shadowed ? "ShadowDir" : "Dir";
        return;
    case kLightPoint:
        objectType = shadowed ? 5 : 2;
        prefix = shadowed ? "ShadowPoint" : "Point";
        return;
    case kLightSpot:
        objectType = shadowed ? 7 : 4;
        prefix = shadowed ? "ShadowSpot" : "Spot";
        return;
    default:
        objectType = 1;
        prefix = "";
        return;
    }
}

const char* ProjectedObjectName(uint32_t objectType)
{
    switch (objectType)
    {
    case NiMaterialResource::OT_ENVIRONMENTMAP:
        return "EnvironmentMap";
    case NiMaterialResource::OT_PROJECTEDSHADOWMAP:
        return "ProjectedShadowMap";
    case NiMaterialResource::OT_PROJECTEDLIGHTMAP:
        return "ProjectedLightMap";
    default:
        return "";
    }
}
} // namespace

NiFixedString NiStandardMaterial::GetUVSetName(uint32_t set) const
{
    char name[32];
    std::snprintf(name, sizeof(name), "UVSet%u", set);
    return NiFixedString(name);
}

NiMaterialResource* NiStandardMaterial::AddPredefinedConstant(NiMaterialNode* node, uint32_t mapping,
                                                              uint32_t rows, uint32_t count, uint32_t suffix)
{
    if (node == nullptr)
    {
        return nullptr;
    }
    NiFixedString mappingName;
    NiShaderConstantNames::GetPredefinedName(mapping, mappingName);
    const char* name = mappingName.Exists() ? static_cast<const char*>(mappingName) : "";
    char variable[256];
    if (suffix != 0)
    {
        std::snprintf(variable, sizeof(variable), "g_%s%u", name, suffix);
    }
    else
    {
        std::snprintf(variable, sizeof(variable), "g_%s", name);
    }
    return node->AddOutputResource(GetHLSLTypeName(NiShaderConstantNames::GetPredefinedType(mapping, rows)),
                                   mappingName, NiFixedString(), NiFixedString(variable), count,
                                   NiMaterialResource::SOURCE_PREDEFINED, 0, suffix);
}

NiMaterialResource* NiStandardMaterial::AddObjectConstant(NiMaterialNode* node, uint32_t mapping,
                                                          uint32_t objectType, uint32_t objectIndex,
                                                          const char* prefix, uint32_t count)
{
    if (node == nullptr)
    {
        return nullptr;
    }
    return NiFragmentMaterial::AddObjectConstant(node, mapping, objectType, objectIndex, prefix, count);
}

// ---------------------------------------------------------------------------------------------
// Vertex groups

bool NiStandardMaterial::AddPositionTransformFragment(const ProgramContext& context, uint32_t transform,
                                                      NiMaterialResource*& worldPosition,
                                                      NiMaterialResource*& worldMatrix)
{
    worldPosition = nullptr;
    worldMatrix = nullptr;
    if (transform > 2)
    {
        return true;
    }
    NiMaterialProgramGraph* graph = context.m_spGraph;
    NiMaterialNode* inputs = context.m_spInputs;
    NiMaterialNode* uniforms = context.m_spUniforms;
    if (transform == 0)
    {
        NiMaterialNodePtr fragment = GetFragmentNode(S("TransformPosition"));
        if (fragment == nullptr)
        {
            return false;
        }
        graph->AddNode(fragment);
        inputs->AddOutputResource(S("float3"), S("Position"), S("Local"), S("Position"));
        worldMatrix = AddPredefinedConstant(uniforms, kWorld, 4, 1, 0);
        graph->ConnectByNames(inputs, S("Position"), fragment, S("Position"));
        Feed(context, fragment, "World", worldMatrix);
        worldPosition = Output(fragment, "WorldPos");
        return true;
    }
    const bool indexed = transform == 1;
    NiMaterialNodePtr fragment =
        GetFragmentNode(S(indexed ? "TransformSkinnedPosition" : "TransformSkinnedPositionNoIndices"));
    if (fragment == nullptr)
    {
        return false;
    }
    graph->AddNode(fragment);
    inputs->AddOutputResource(S("float3"), S("Position"), S("Local"), S("Position"));
    inputs->AddOutputResource(S("float4"), S("BlendWeight"), S("Local"), S("BlendWeights"));
    if (indexed)
    {
        inputs->AddOutputResource(S("int4"), S("BlendIndices"), S("Local"), S("BlendIndices"));
    }
    NiMaterialResource* bones = AddPredefinedConstant(uniforms, kBoneMatrix3, 3, indexed ? 30 : 4, 0);
    worldMatrix = AddPredefinedConstant(uniforms, kSkinWorld, 4, 1, 0);
    graph->ConnectByNames(inputs, S("Position"), fragment, S("Position"));
    graph->ConnectByNames(inputs, S("BlendWeights"), fragment, S("BlendWeights"));
    if (indexed)
    {
        graph->ConnectByNames(inputs, S("BlendIndices"), fragment, S("BlendIndices"));
    }
    Feed(context, fragment, "Bones", bones);
    Feed(context, fragment, "SkinToWorldTransform", worldMatrix);
    worldPosition = Output(fragment, "WorldPos");
    worldMatrix = Output(fragment, "SkinBoneTransform");
    return true;
}

bool NiStandardMaterial::AddNormalTransformFragment(const ProgramContext& context, uint32_t normal,
                                                    NiMaterialResource* worldMatrix,
                                                    NiMaterialResource*& worldNormal,
                                                    NiMaterialResource*& worldBinormal,
                                                    NiMaterialResource*& worldTangent)
{
    worldNormal = nullptr;
    worldBinormal = nullptr;
    worldTangent = nullptr;
    if (normal == 0)
    {
        return true;
    }
    if (normal > 2)
    {
        return false;
    }
    NiMaterialProgramGraph* graph = context.m_spGraph;
    NiMaterialNode* inputs = context.m_spInputs;
    NiMaterialNodePtr fragment = GetFragmentNode(S(normal == 1 ? "TransformNormal" : "TransformNBT"));
    if (fragment == nullptr)
    {
        return false;
    }
    graph->AddNode(fragment);
    const char* const names[3] = {"Normal", "Binormal", "Tangent"};
    for (uint32_t i = 0; i < (normal == 1 ? 1u : 3u); ++i)
    {
        inputs->AddOutputResource(S("float3"), S(names[i]), S("Local"), S(names[i]));
        graph->ConnectByNames(inputs, S(names[i]), fragment, S(names[i]));
    }
    Feed(context, fragment, "World", worldMatrix);
    worldNormal = Output(fragment, "WorldNrm");
    if (normal == 2)
    {
        worldBinormal = Output(fragment, "WorldBinormal");
        worldTangent = Output(fragment, "WorldTangent");
    }
    return true;
}

bool NiStandardMaterial::AddPostWorldTransformFragments(const ProgramContext&,
                                                        const NiStandardVertexProgramDescriptor&,
                                                        NiMaterialResource*, NiMaterialResource*)
{
    return true;
}

bool NiStandardMaterial::AddViewProjectionFragment(const ProgramContext& context, bool needViewPosition,
                                                   NiMaterialResource* worldPosition,
                                                   NiMaterialResource*& projectedPosition,
                                                   NiMaterialResource*& viewPosition)
{
    NiMaterialNodePtr fragment = GetFragmentNode(
        S(needViewPosition ? "ProjectPositionWorldToViewToProj" : "ProjectPositionWorldToProj"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    if (needViewPosition)
    {
        Feed(context, fragment, "ViewTransform", AddPredefinedConstant(context.m_spUniforms, kView, 4, 1, 0));
        Feed(context, fragment, "ProjTransform", AddPredefinedConstant(context.m_spUniforms, kProj, 4, 1, 0));
        viewPosition = Output(fragment, "ViewPos");
    }
    else
    {
        Feed(context, fragment, "ViewProjection",
             AddPredefinedConstant(context.m_spUniforms, kViewProj, 4, 1, 0));
    }
    Feed(context, fragment, "WorldPosition", worldPosition);
    projectedPosition = Output(fragment, "ProjPos");
    return true;
}

bool NiStandardMaterial::AddViewVectorFragment(
    const ProgramContext& context, NiMaterialResource* worldPosition, NiMaterialResource* worldNormal,
    NiMaterialResource* worldBinormal, NiMaterialResource* worldTangent, bool wantTangentView,
    NiMaterialResource*& worldView, NiMaterialResource*& tangentView)
{
    worldView = nullptr;
    tangentView = nullptr;
    NiMaterialNodePtr fragment = GetFragmentNode(S("CalculateViewVector"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    Feed(context, fragment, "WorldPos", worldPosition);
    Feed(context, fragment, "CameraPos", AddPredefinedConstant(context.m_spUniforms, kEyePos, 1, 1, 0));
    worldView = Output(fragment, "WorldViewVector");
    if (wantTangentView)
    {
        NiMaterialNodePtr toTangent = GetFragmentNode(S("WorldToTangent"));
        if (toTangent == nullptr)
        {
            return false;
        }
        context.m_spGraph->AddNode(toTangent);
        Feed(context, toTangent, "VectorIn", worldView);
        Feed(context, toTangent, "WorldNormalIn", worldNormal);
        Feed(context, toTangent, "WorldBinormalIn", worldBinormal);
        Feed(context, toTangent, "WorldTangentIn", worldTangent);
        tangentView = Output(toTangent, "VectorOut");
    }
    return true;
}

bool NiStandardMaterial::AddReflectionVectorFragment(const ProgramContext& context,
                                                     NiMaterialResource* worldNormal, bool normalize,
                                                     NiMaterialResource* worldView,
                                                     NiMaterialResource*& reflection)
{
    reflection = nullptr;
    NiMaterialNodePtr fragment = GetFragmentNode(S("WorldReflect"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    Feed(context, fragment, "WorldNrm", worldNormal);
    Feed(context, fragment, "WorldViewVector", worldView);
    Feed(context, fragment, "NormalizeNormal", BoolLiteral(context, normalize));
    reflection = Output(fragment, "WorldReflect");
    return true;
}

bool NiStandardMaterial::AddTransformStageFragments(
    const ProgramContext& context, NiMaterialResource* projectedPositionInput,
    const NiStandardVertexProgramDescriptor& descriptor, bool needWorldView, bool needViewPosition,
    NiMaterialResource*& worldPosition, NiMaterialResource*& viewPosition, NiMaterialResource*& worldNormal,
    NiMaterialResource*& worldView)
{
    worldPosition = nullptr;
    worldNormal = nullptr;
    worldView = nullptr;
    NiMaterialResource* worldMatrix = nullptr;
    NiMaterialResource* worldBinormal = nullptr;
    NiMaterialResource* worldTangent = nullptr;
    if (!AddPositionTransformFragment(context, descriptor.GetTRANSFORM(), worldPosition, worldMatrix) ||
        !AddNormalTransformFragment(context, descriptor.GetNORMAL(), worldMatrix, worldNormal, worldBinormal,
                                    worldTangent) ||
        !AddPostWorldTransformFragments(context, descriptor, worldPosition, worldNormal))
    {
        return false;
    }
    NiMaterialResource* projected = nullptr;
    if (!AddViewProjectionFragment(context, needViewPosition, worldPosition, projected, viewPosition) ||
        projected == nullptr || projectedPositionInput == nullptr)
    {
        return false;
    }
    context.m_spGraph->Connect(projectedPositionInput, projected);

    NiMaterialNode* outputs = context.m_spOutputs;
    const auto passOn = [&](const char* type, const char* variable, NiMaterialResource* value)
    {
        NiMaterialResource* input =
            outputs->AddInputResource(S(type), S("TexCoord"), NiFixedString(), S(variable));
        outputs->AddOutputResource(S(type), S("TexCoord"), NiFixedString(), S(variable));
        if (value != nullptr)
        {
            context.m_spGraph->Connect(input, value);
        }
    };
    if (descriptor.GetOUTPUTWORLDPOS() != 0)
    {
        passOn("float4", "WorldPos", worldPosition);
    }
    if (descriptor.GetOUTPUTWORLDNBT() != 0 && descriptor.GetNORMAL() != 0)
    {
        passOn("float3", "WorldNormal", worldNormal);
        if (descriptor.GetNORMAL() == 2)
        {
            passOn("float3", "WorldBinormal", worldBinormal);
            passOn("float3", "WorldTangent", worldTangent);
        }
    }
    if (descriptor.GetOUTPUTWORLDVIEW() == 0 && descriptor.GetOUTPUTTANGENTVIEW() == 0 && !needWorldView)
    {
        return true;
    }
    NiMaterialResource* tangentView = nullptr;
    if (!AddViewVectorFragment(context, worldPosition, worldNormal, worldBinormal, worldTangent,
                               descriptor.GetOUTPUTTANGENTVIEW() != 0, worldView, tangentView))
    {
        return false;
    }
    if (descriptor.GetOUTPUTWORLDVIEW() != 0)
    {
        NiMaterialResource* input =
            outputs->AddInputResource(S("float3"), S("TexCoord"), S("WorldView"), S("WorldView"));
        if (worldView != nullptr)
        {
            context.m_spGraph->Connect(input, worldView);
        }
    }
    if (descriptor.GetOUTPUTTANGENTVIEW() != 0)
    {
        NiMaterialResource* input = outputs->AddInputResource(S("float3"), S("TexCoord"),
                                                              S("TangentSpaceView"), S("TangentSpaceView"));
        if (tangentView != nullptr)
        {
            context.m_spGraph->Connect(input, tangentView);
        }
    }
    return true;
}

bool NiStandardMaterial::AddFogFactorFragment(const ProgramContext& context, NiMaterialResource* viewPosition,
                                              uint32_t fogType)
{
    if (fogType == 0)
    {
        return true;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(S("CalculateFog"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    NiMaterialResource* fogOut =
        context.m_spOutputs->AddInputResource(S("float"), S("Fog"), NiFixedString(), S("FogOut"));
    if (NiMaterialResource* factor = Output(fragment, "FogOut"))
    {
        context.m_spGraph->Connect(fogOut, factor);
    }
    const bool linear = fogType == 1 || fogType == 2;
    Feed(context, fragment, "FogType", IntLiteral(context, linear ? 3 : 0));
    Feed(context, fragment, "FogRange", BoolLiteral(context, fogType == 2));
    Feed(context, fragment, "FogDensity", AddPredefinedConstant(context.m_spUniforms, kFogDensity, 1, 1, 0));
    Feed(context, fragment, "FogStartEnd", AddPredefinedConstant(context.m_spUniforms, kFogNearFar, 1, 1, 0));
    Feed(context, fragment, "ViewPosition", viewPosition);
    return true;
}

bool NiStandardMaterial::SetupTextureCoordinates(const ProgramContext& context,
                                                 const NiStandardVertexProgramDescriptor& descriptor,
                                                 NiMaterialResource** coordinates, uint32_t capacity,
                                                 uint32_t& count)
{
    count = 0;
    const uint32_t outputCount = descriptor.GetOUTPUTUVCOUNT();
    uint32_t sources[12] = {};
    uint32_t transformed[12] = {};
    uint32_t maxSource = 0;
    bool seenPlain[8] = {};
    uint32_t plain = 0;
    for (uint32_t i = 0; i < outputCount && i < 12; ++i)
    {
        descriptor.GetOutputUVUsage(transformed[i], i, sources[i]);
        maxSource = sources[i] > maxSource ? sources[i] : maxSource;
        if (transformed[i] == 0 && !seenPlain[sources[i] & 7])
        {
            seenPlain[sources[i] & 7] = true;
            ++plain;
        }
    }
    NiMaterialResource* attributes[8] = {};
    if (outputCount != 0)
    {
        for (uint32_t j = 0; j <= maxSource && j < 8; ++j)
        {
            attributes[j] = context.m_spInputs->AddOutputResource(S("float2"), S("TexCoord"), NiFixedString(),
                                                                  GetUVSetName(j));
        }
    }
    count = plain;
    for (uint32_t i = 0; i < outputCount && i < 12; ++i)
    {
        uint32_t position = i;
        if (transformed[i] != 0)
        {
            position = count++;
        }
        // The descriptor lists plain sets first; a position past the caller's room is refused.
        if (position >= capacity)
        {
            return false;
        }
        if (!AddTextureTransformFragment(context, attributes[sources[i] & 7], coordinates[position],
                                         GetUVSetName(i), position, transformed[i]))
        {
            return false;
        }
    }
    return true;
}

bool NiStandardMaterial::AddTextureTransformFragment(const ProgramContext& context,
                                                     NiMaterialResource* coordinate,
                                                     NiMaterialResource*& result, const NiFixedString& name,
                                                     uint32_t index, uint32_t transformed)
{
    result = coordinate;
    if (coordinate == nullptr)
    {
        return false;
    }
    if (transformed != 1)
    {
        return true;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(S("TexTransformApply"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    Feed(context, fragment, "TexCoord", coordinate);
    char variable[256];
    std::snprintf(variable, sizeof(variable), "%s_TexTransform",
                  name.Exists() ? static_cast<const char*>(name) : "");
    NiMaterialResource* matrix = context.m_spUniforms->AddOutputResource(
        S("float4x4"), S("TexTransform"), NiFixedString(), S(variable), 1,
        NiMaterialResource::SOURCE_PREDEFINED, 0, index);
    Feed(context, fragment, "TexTransform", matrix);
    result = Output(fragment, "TexCoordOut");
    return true;
}

bool NiStandardMaterial::SetupProjectedTextureCoordinates(
    const ProgramContext& context, NiMaterialResource** coordinates, uint32_t capacity,
    NiMaterialResource* worldPosition, NiMaterialResource* worldNormal, NiMaterialResource* reflection,
    uint32_t envMapType, uint32_t projLightCount, uint32_t projLightTypes, uint32_t projShadowCount,
    uint32_t projShadowTypes, uint32_t& count)
{
    const auto add = [&](uint32_t objectType, uint32_t mode, uint32_t index) -> bool
    {
        NiMaterialResource* coordinate = nullptr;
        if (!AddTextureProjectionFragment(context, worldPosition, worldNormal, reflection, objectType, mode,
                                          index, coordinate))
        {
            return false;
        }
        if (coordinate != nullptr)
        {
            // The room is the caller's array: a coordinate past it cannot be written.
            if (count >= capacity)
            {
                return false;
            }
            coordinates[count++] = coordinate;
        }
        return true;
    };
    if (!add(NiMaterialResource::OT_ENVIRONMENTMAP, envMapType, 0))
    {
        return false;
    }
    for (uint32_t i = 0; i < projLightCount; ++i)
    {
        if (!add(NiMaterialResource::OT_PROJECTEDLIGHTMAP, (projLightTypes >> i) & 1u ? 2u : 1u, i))
        {
            return false;
        }
    }
    for (uint32_t i = 0; i < projShadowCount; ++i)
    {
        if (!add(NiMaterialResource::OT_PROJECTEDSHADOWMAP, (projShadowTypes >> i) & 1u ? 2u : 1u, i))
        {
            return false;
        }
    }
    return true;
}

bool NiStandardMaterial::AddTextureProjectionFragment(const ProgramContext& context,
                                                      NiMaterialResource* worldPosition,
                                                      NiMaterialResource* worldNormal,
                                                      NiMaterialResource* reflection, uint32_t objectType,
                                                      uint32_t mode, uint32_t index,
                                                      NiMaterialResource*& coordinate)
{
    coordinate = nullptr;
    if (mode > 5)
    {
        return false;
    }
    NiMaterialResource* quantity = nullptr;
    switch (mode)
    {
    case 0:
        return true;
    case 1:
    case 2:
        quantity = worldPosition;
        break;
    case 3:
        quantity = reflection;
        if (quantity != nullptr && !InsertNormalize(context, quantity))
        {
            return false;
        }
        break;
    case 4:
        quantity = worldNormal;
        break;
    default:
        quantity = reflection;
        break;
    }
    if (quantity == nullptr || objectType == 0)
    {
        return true;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(S("ProjectTextureCoordinates"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    Feed(context, fragment, "TexCoord", quantity);
    Feed(context, fragment, "TexTransform",
         AddObjectConstant(context.m_spUniforms, kObjWorldProjectionTransform, objectType, index,
                           ProjectedObjectName(objectType), 1));
    coordinate = Output(fragment, "TexCoordOut");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lighting groups

bool NiStandardMaterial::AddMaterialColorInputs(
    const ProgramContext& context, bool specular, uint32_t ambDiffEmissive, uint32_t lightingMode,
    NiMaterialResource*& diffuse, NiMaterialResource*& specularColor, NiMaterialResource*& specularPower,
    NiMaterialResource*& ambient, NiMaterialResource*& emissive, NiMaterialResource*& opacity)
{
    diffuse = specularColor = specularPower = ambient = emissive = opacity = nullptr;
    NiMaterialNode* uniforms = context.m_spUniforms;
    if (specular)
    {
        specularColor = AddPredefinedConstant(uniforms, kMaterialSpecular, 1, 1, 0);
        specularPower = AddPredefinedConstant(uniforms, kMaterialPower, 1, 1, 0);
    }
    NiMaterialResource* vertexColors = nullptr;
    if (ambDiffEmissive == 1 || (ambDiffEmissive == 2 && lightingMode == 1))
    {
        vertexColors = context.m_spInputs->AddOutputResource(S("float4"), S("Color"), NiFixedString(),
                                                             S("VertexColors"));
    }
    const bool lit = lightingMode == 1;
    switch (ambDiffEmissive)
    {
    case 0:
        emissive = AddPredefinedConstant(uniforms, kMaterialEmissive, 1, 1, 0);
        if (lit)
        {
            diffuse = AddPredefinedConstant(uniforms, kMaterialDiffuse, 1, 1, 0);
            ambient = AddPredefinedConstant(uniforms, kMaterialAmbient, 1, 1, 0);
        }
        break;
    case 1:
        emissive = vertexColors;
        if (lit)
        {
            diffuse = AddPredefinedConstant(uniforms, kMaterialDiffuse, 1, 1, 0);
            ambient = AddPredefinedConstant(uniforms, kMaterialAmbient, 1, 1, 0);
        }
        break;
    case 2:
        emissive = AddPredefinedConstant(uniforms, kMaterialEmissive, 1, 1, 0);
        if (lit)
        {
            diffuse = vertexColors;
            ambient = vertexColors;
        }
        break;
    default:
        break;
    }
    if (diffuse != nullptr)
    {
        NiMaterialResource* color = nullptr;
        if (!SplitColorAndOpacity(context, diffuse, color, opacity))
        {
            return false;
        }
        diffuse = color;
    }
    else if (emissive != nullptr)
    {
        NiMaterialResource* color = nullptr;
        if (!SplitColorAndOpacity(context, emissive, color, opacity))
        {
            return false;
        }
        emissive = color;
    }
    return true;
}

bool NiStandardMaterial::AddShadingCoefficientFragment(
    const ProgramContext& context, NiMaterialResource* emissive, NiMaterialResource* diffuse,
    NiMaterialResource* ambient, NiMaterialResource* specular, NiMaterialResource* specularAccum,
    NiMaterialResource* diffuseAccum, NiMaterialResource* ambientAccum,
    NiMaterialResource*& diffuseCoefficient, NiMaterialResource*& specularCoefficient)
{
    diffuseCoefficient = nullptr;
    specularCoefficient = nullptr;
    NiMaterialNodePtr fragment = GetFragmentNode(S("ComputeShadingCoefficients"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    const auto orLiteral = [&](NiMaterialResource* value, const char* literal)
    { return value != nullptr ? value : context.m_spStatics->AddOutputConstant(S("float3"), S(literal)); };
    Feed(context, fragment, "MatDiffuse", orLiteral(diffuse, "(1.0, 1.0, 1.0)"));
    Feed(context, fragment, "MatSpecular", orLiteral(specular, "(1.0, 1.0, 1.0)"));
    Feed(context, fragment, "MatAmbient", orLiteral(ambient, "(1.0, 1.0, 1.0)"));
    Feed(context, fragment, "MatEmissive", orLiteral(emissive, "(0.0, 0.0, 0.0)"));
    Feed(context, fragment, "LightDiffuseAccum", diffuseAccum);
    Feed(context, fragment, "LightSpecularAccum", specularAccum);
    Feed(context, fragment, "LightAmbientAccum", ambientAccum);
    Feed(context, fragment, "Saturate", BoolLiteral(context, GetSaturateShading()));
    diffuseCoefficient = Output(fragment, "Diffuse");
    specularCoefficient = Output(fragment, "Specular");
    return true;
}

bool NiStandardMaterial::AddLightLoopFragments(
    const ProgramContext& context, bool specular, uint32_t pointCount, uint32_t directionalCount,
    uint32_t spotCount, uint32_t shadowMask, uint32_t shadowTechnique, NiMaterialResource* worldPosition,
    NiMaterialResource* worldNormal, NiMaterialResource* worldView, NiMaterialResource* specularPower,
    NiMaterialResource*& ambientAccum, NiMaterialResource*& diffuseAccum, NiMaterialResource*& specularAccum)
{
    const uint32_t kinds[3][2] = {
        {kLightPoint, pointCount}, {kLightDirectional, directionalCount}, {kLightSpot, spotCount}};
    uint32_t number = 0;
    for (const auto& kind : kinds)
    {
        uint32_t shadowed = 0;
        uint32_t unshadowed = 0;
        for (uint32_t i = 0; i < kind[1]; ++i, ++number)
        {
            NiMaterialResource* shadow = nullptr;
            uint32_t typeIndex = 0;
            if (((shadowMask >> number) & 1u) != 0 && NiShadowManager::GetShadowManager() != nullptr)
            {
                typeIndex = shadowed++;
                if (!AddShadowLookupFragments(context, number, kind[0], typeIndex, worldPosition, worldNormal,
                                              shadowTechnique, shadow))
                {
                    return false;
                }
            }
            else
            {
                typeIndex = unshadowed++;
            }
            if (!AddLightFragment(context, number, kind[0], typeIndex, worldPosition, worldNormal, worldView,
                                  specularPower, ambientAccum, diffuseAccum, specularAccum, specular, shadow))
            {
                return false;
            }
        }
    }
    return true;
}

bool NiStandardMaterial::AddShadowLookupFragments(const ProgramContext& context, uint32_t, uint32_t lightType,
                                                  uint32_t typeIndex, NiMaterialResource* worldPosition,
                                                  NiMaterialResource*, uint32_t shadowTechnique,
                                                  NiMaterialResource*& shadow)
{
    shadow = nullptr;
    NiShadowTechnique* technique =
        NiShadowManager::GetActiveShadowTechnique(static_cast<uint16_t>(shadowTechnique));
    if (technique == nullptr || lightType > kLightSpot)
    {
        return false;
    }
    // The technique's read fragments are held in the order directional, point, spot.
    NiMaterialNodePtr fragment = GetFragmentNode(technique->GetReadFragmentName(lightType));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    Feed(context, fragment, "WorldPos", worldPosition);
    Feed(context, fragment, "LightType", IntLiteral(context, static_cast<int>(lightType)));
    uint32_t objectType = 0;
    const char* prefix = nullptr;
    LightObject(lightType, true, objectType, prefix);
    NiMaterialNode* uniforms = context.m_spUniforms;
    if (lightType == kLightSpot)
    {
        Feed(context, fragment, "LightDirection",
             AddObjectConstant(uniforms, kObjWorldDirection, objectType, typeIndex, prefix, 1));
    }
    const std::pair<const char*, uint32_t> optional[4] = {
        {"LightPos", kObjWorldPosition},
        {"ShadowMapSize", kObjTexSizeShadow},
        {"ShadowBias", kObjShadowBias},
        {"ShadowVSMPowerEpsilon", kObjShadowVSMPowerEpsilon}};
    for (const auto& [input, mapping] : optional)
    {
        if (Input(fragment, input) != nullptr)
        {
            Feed(context, fragment, input,
                 AddObjectConstant(uniforms, mapping, objectType, typeIndex, prefix, 1));
        }
    }
    const uint32_t firstKind = lightType == kLightDirectional ? 23u : lightType == kLightPoint ? 31u : 39u;
    const uint32_t mapKind = firstKind + typeIndex;
    NiFixedString mapName;
    uint32_t mapIndex = 0;
    if (mapKind > 46 || !NiStandardMaps::GetMapName(mapKind, mapName, mapIndex))
    {
        return false;
    }
    NiMaterialResource* sampler = nullptr;
    const NiMaterialResource* shadowInput = Input(fragment, "ShadowMap");
    if (lightType == kLightPoint && IsType(shadowInput, "samplerCUBE"))
    {
        sampler = AddTextureSampler(context, mapName, 1, mapIndex, objectType);
    }
    else
    {
        Feed(context, fragment, "WorldToLightProjMat",
             AddObjectConstant(uniforms, kObjWorldToShadowMapMatrix, objectType, typeIndex, prefix, 1));
        sampler = AddTextureSampler(context, mapName, 0, mapIndex, objectType);
    }
    Feed(context, fragment, "ShadowMap", sampler);
    shadow = Output(fragment, "ShadowOut");
    return true;
}

bool NiStandardMaterial::AddLightFragment(
    const ProgramContext& context, uint32_t, uint32_t lightType, uint32_t typeIndex,
    NiMaterialResource* worldPosition, NiMaterialResource* worldNormal, NiMaterialResource* worldView,
    NiMaterialResource* specularPower, NiMaterialResource*& ambientAccum, NiMaterialResource*& diffuseAccum,
    NiMaterialResource*& specularAccum, bool specular, NiMaterialResource* shadow)
{
    NiMaterialNodePtr fragment = GetFragmentNode(S("Light"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    Feed(context, fragment, "WorldPos", worldPosition);
    Feed(context, fragment, "WorldNrm", worldNormal);
    Feed(context, fragment, "AmbientAccum", ambientAccum);
    Feed(context, fragment, "DiffuseAccum", diffuseAccum);
    if (specular)
    {
        Feed(context, fragment, "SpecularAccum", specularAccum);
    }
    Feed(context, fragment, "SpecularEnable", BoolLiteral(context, specular));
    Feed(context, fragment, "Shadow", shadow);
    Feed(context, fragment, "LightType", IntLiteral(context, static_cast<int>(lightType)));
    uint32_t objectType = 0;
    const char* prefix = nullptr;
    LightObject(lightType, shadow != nullptr, objectType, prefix);
    NiMaterialNode* uniforms = context.m_spUniforms;
    const auto object = [&](uint32_t mapping)
    { return AddObjectConstant(uniforms, mapping, objectType, typeIndex, prefix, 1); };
    Feed(context, fragment, "LightAmbient", object(kObjAmbient));
    Feed(context, fragment, "LightDiffuse", object(kObjDiffuse));
    Feed(context, fragment, "LightSpecular", object(kObjSpecular));
    Feed(context, fragment, "LightPos", object(kObjWorldPosition));
    if (lightType == kLightPoint || lightType == kLightSpot)
    {
        Feed(context, fragment, "LightAttenuation", object(kObjAttenuation));
    }
    if (lightType == kLightDirectional || lightType == kLightSpot)
    {
        Feed(context, fragment, "LightDirection", object(kObjWorldDirection));
    }
    if (lightType == kLightSpot)
    {
        Feed(context, fragment, "LightSpotAttenuation", object(kObjSpotAttenuation));
    }
    if (specular)
    {
        Feed(context, fragment, "WorldViewVector", worldView);
        Feed(context, fragment, "SpecularPower", specularPower);
    }
    ambientAccum = Output(fragment, "AmbientAccumOut");
    diffuseAccum = Output(fragment, "DiffuseAccumOut");
    if (specular)
    {
        specularAccum = Output(fragment, "SpecularAccumOut");
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Arithmetic groups

bool NiStandardMaterial::InsertNormalize(const ProgramContext& context, NiMaterialResource*& value)
{
    if (value == nullptr)
    {
        return false;
    }
    const char* name = IsType(value, "float4")   ? "NormalizeFloat4"
                       : IsType(value, "float3") ? "NormalizeFloat3"
                       : IsType(value, "float2") ? "NormalizeFloat2"
                                                 : nullptr;
    if (name == nullptr)
    {
        return false;
    }
    return ApplyFragment(*this, context, name, {{"VectorIn", value}}, "VectorOut", value);
}

namespace
{
// The member of a two-operand family for operands of one type, or null.
const char* PairMember(const NiMaterialResource* a, const NiMaterialResource* b, const char* family,
                       char (&buffer)[64])
{
    static const char* const types[4][2] = {
        {"float4", "Float4"}, {"float3", "Float3"}, {"float2", "Float2"}, {"float", "Float"}};
    for (const auto& type : types)
    {
        if (IsType(a, type[0]) && IsType(b, type[0]))
        {
            std::snprintf(buffer, sizeof(buffer), "%s%s", family, type[1]);
            return buffer;
        }
    }
    return nullptr;
}
} // namespace

bool NiStandardMaterial::InsertPairFragment(const ProgramContext& context, NiMaterialResource* a,
                                            NiMaterialResource* b, const char* family,
                                            NiMaterialResource*& result)
{
    result = nullptr;
    if (a == nullptr || b == nullptr)
    {
        result = a != nullptr ? a : b;
        return result != nullptr;
    }
    char buffer[64];
    const char* name = PairMember(a, b, family, buffer);
    result = a;
    if (name == nullptr)
    {
        return true;
    }
    return ApplyFragment(*this, context, name, {{"V1", a}, {"V2", b}}, "Output", result);
}

bool NiStandardMaterial::InsertAdd(const ProgramContext& context, NiMaterialResource* a,
                                   NiMaterialResource* b, NiMaterialResource*& result)
{
    return InsertPairFragment(context, a, b, "Add", result);
}

bool NiStandardMaterial::InsertMultiply(const ProgramContext& context, NiMaterialResource* a,
                                        NiMaterialResource* b, NiMaterialResource*& result)
{
    return InsertPairFragment(context, a, b, "Multiply", result);
}

bool NiStandardMaterial::InsertSaturate(const ProgramContext& context, NiMaterialResource* value,
                                        NiMaterialResource*& result)
{
    result = nullptr;
    char buffer[64];
    const char* name = PairMember(value, value, "Saturate", buffer);
    if (name == nullptr)
    {
        return false;
    }
    return ApplyFragment(*this, context, name, {{"V1", value}}, "Output", result);
}

bool NiStandardMaterial::InsertMultiplyAdd(const ProgramContext& context, NiMaterialResource* a,
                                           NiMaterialResource* b, NiMaterialResource* c,
                                           NiMaterialResource*& result)
{
    result = nullptr;
    if (a == nullptr || b == nullptr || c == nullptr)
    {
        return false;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(S("MultiplyAddFloat3"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    ConvertAndConnect(context, a, Input(fragment, "V1"));
    ConvertAndConnect(context, b, Input(fragment, "V2"));
    ConvertAndConnect(context, c, Input(fragment, "V3"));
    result = Output(fragment, "Output");
    return true;
}

bool NiStandardMaterial::InsertLerp(const ProgramContext& context, NiMaterialResource* a,
                                    NiMaterialResource* b, NiMaterialResource* amount,
                                    NiMaterialResource*& result)
{
    result = nullptr;
    char buffer[64];
    const char* name = a == nullptr ? nullptr : PairMember(a, b, "Lerp", buffer);
    if (name == nullptr)
    {
        return false;
    }
    return ApplyFragment(*this, context, name, {{"V1", a}, {"V2", b}, {"LerpAmount", amount}}, "Output",
                         result);
}

bool NiStandardMaterial::InsertScale(const ProgramContext& context, NiMaterialResource* value,
                                     NiMaterialResource* scale, NiMaterialResource*& result)
{
    result = nullptr;
    if (value == nullptr)
    {
        return false;
    }
    if (scale == nullptr)
    {
        result = value;
        return true;
    }
    if (!IsType(scale, "float"))
    {
        return false;
    }
    const char* name = IsType(value, "float4")   ? "ScaleFloat4"
                       : IsType(value, "float3") ? "ScaleFloat3"
                       : IsType(value, "float2") ? "ScaleFloat2"
                       : IsType(value, "float")  ? "MultiplyFloat"
                                                 : nullptr;
    if (name == nullptr)
    {
        return false;
    }
    return ApplyFragment(*this, context, name,
                         {{"V1", value}, {IsType(value, "float") ? "V2" : "Scale", scale}}, "Output", result);
}

bool NiStandardMaterial::InsertMultiplyScalarSatAdd(const ProgramContext& context, NiMaterialResource* a,
                                                    NiMaterialResource* b, NiMaterialResource* scalar,
                                                    NiMaterialResource*& result)
{
    result = nullptr;
    if (!IsType(a, "float3") && !IsType(b, "float3"))
    {
        return false;
    }
    return ApplyFragment(*this, context, "MultiplyScalarSatAddFloat3",
                         {{"V1", a}, {"V2", b}, {"Scalar", scalar}}, "Output", result);
}

bool NiStandardMaterial::SplitRGBA(const ProgramContext& context, NiMaterialResource* value,
                                   NiMaterialResource*& red, NiMaterialResource*& green,
                                   NiMaterialResource*& blue, NiMaterialResource*& alpha)
{
    red = green = blue = alpha = nullptr;
    if (!IsType(value, "float4"))
    {
        return false;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(S("SplitRGBA"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    Feed(context, fragment, "ColorAndOpacity", value);
    red = Output(fragment, "Red");
    green = Output(fragment, "Green");
    blue = Output(fragment, "Blue");
    alpha = Output(fragment, "Alpha");
    return true;
}

bool NiStandardMaterial::SplitColorAndOpacity(const ProgramContext& context, NiMaterialResource* value,
                                              NiMaterialResource*& color, NiMaterialResource*& opacity)
{
    color = nullptr;
    opacity = nullptr;
    if (!IsType(value, "float4"))
    {
        return false;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(S("SplitColorAndOpacity"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    Feed(context, fragment, "ColorAndOpacity", value);
    color = Output(fragment, "Color");
    opacity = Output(fragment, "Opacity");
    return true;
}

bool NiStandardMaterial::ConvertAndConnect(const ProgramContext& context, NiMaterialResource* output,
                                           NiMaterialResource* input)
{
    if (output == nullptr)
    {
        return false;
    }
    const char* converter = nullptr;
    if (IsType(output, "float") && IsType(input, "float3"))
    {
        converter = "FloatToFloat3";
    }
    else if (IsType(output, "float") && IsType(input, "float4"))
    {
        converter = "FloatToFloat4";
    }
    else if (IsType(output, "float4") && IsType(input, "float"))
    {
        converter = "Float4ToFloat";
    }
    else if (IsType(output, "float3") && IsType(input, "float"))
    {
        converter = "Float3ToFloat";
    }
    if (converter != nullptr)
    {
        NiMaterialNodePtr fragment = GetFragmentNode(S(converter));
        if (fragment != nullptr)
        {
            context.m_spGraph->AddNode(fragment);
            Feed(context, fragment, "Input", output);
            return context.m_spGraph->Connect(input, Output(fragment, "Output"));
        }
    }
    if (input == nullptr || !context.m_spGraph->CanConvertType(output->GetType(), input->GetType()))
    {
        return false;
    }
    return context.m_spGraph->Connect(input, output);
}

// ---------------------------------------------------------------------------------------------
// The vertex program builder

NiGPUProgram* NiStandardMaterial::GetVertexProgram(const NiFragmentDescriptor& descriptor,
                                                   NiMaterialResourceArray& uniforms)
{
    char name[NiFragmentDescriptor::kProgramNameSize];
    NiGPUProgram* cached = nullptr;
    NiGPUProgramCache* cache = BeginProgramBuild(descriptor, PROGRAM_VERTEX, uniforms, name, cached);
    if (cache == nullptr)
    {
        return cached;
    }
    const NiStandardVertexProgramDescriptor& v = NiStandardVertexProgramDescriptor::Of(descriptor);

    ProgramContext context;
    context.m_spGraph = new NiMaterialProgramGraph(cache);
    const NiString fields = v.DescribeFields();
    if (!(context.m_spGraph->GetDescription() == fields))
    {
        context.m_spGraph->SetDescription(fields);
    }
    context.m_spInputs = new NiMaterialResourceProducerNode(S("VertexIn"), S("Vertex"));
    context.m_spUniforms = new NiMaterialResourceProducerNode(S("Uniforms"), S("Uniform"));
    context.m_spStatics = new NiMaterialResourceProducerNode(S("Statics"), S("Static"));
    context.m_spOutputs = new NiMaterialResourceConsumerNode(S("VertexOut"), S("Vertex"));
    context.m_spGraph->AddNode(context.m_spInputs);
    context.m_spGraph->AddNode(context.m_spUniforms);
    context.m_spGraph->AddNode(context.m_spStatics);
    context.m_spGraph->AddNode(context.m_spOutputs);
    NiMaterialResource* projectedInput =
        context.m_spOutputs->AddInputResource(S("float4"), S("Position"), S("World"), S("PosProjected"));

    const bool built = BuildVertexProgram(context, v, projectedInput);
    return FinishProgramBuild(context.m_spGraph, built, name, descriptor, PROGRAM_VERTEX, uniforms);
}

bool NiStandardMaterial::BuildVertexProgram(const ProgramContext& context,
                                            const NiStandardVertexProgramDescriptor& v,
                                            NiMaterialResource* projectedInput)
{
    const uint32_t lights = v.GetPOINTLIGHTCOUNT() + v.GetSPOTLIGHTCOUNT() + v.GetDIRLIGHTCOUNT();
    const uint32_t envMapType = v.GetENVMAPTYPE();
    const bool specular = v.GetSPECULAR() != 0;
    const bool needWorldView = envMapType == 3 || envMapType == 5 || (lights != 0 && specular);
    const bool needViewPosition = v.GetFOGTYPE() != 0;
    NiMaterialProgramGraph* graph = context.m_spGraph;
    NiMaterialNode* inputs = context.m_spInputs;
    NiMaterialNode* outputs = context.m_spOutputs;

    NiMaterialResource* worldPosition = nullptr;
    NiMaterialResource* viewPosition = nullptr;
    NiMaterialResource* worldNormal = nullptr;
    NiMaterialResource* worldView = nullptr;
    if (!AddTransformStageFragments(context, projectedInput, v, needWorldView, needViewPosition,
                                    worldPosition, viewPosition, worldNormal, worldView))
    {
        return false;
    }
    NiMaterialResource* reflection = nullptr;
    if ((envMapType == 3 || envMapType == 5) &&
        !AddReflectionVectorFragment(context, worldNormal, true, worldView, reflection))
    {
        return false;
    }

    const auto writeOut = [&](NiMaterialResource* value, const char* variable)
    {
        if (value == nullptr)
        {
            return;
        }
        NiMaterialResource* input =
            outputs->AddInputResource(value->GetType(), S("TexCoord"), value->GetLabel(), S(variable));
        graph->Connect(input, value);
    };
    if (v.GetAPPLYMODE() == 1)
    {
        const uint32_t ambDiffEmissive = v.GetAMBDIFFEMISSIVE();
        const uint32_t lightingMode = v.GetLIGHTINGMODE();
        const bool vertexLightsOnly = v.GetVERTEXLIGHTSONLY() != 0;
        if (lights == 0 && !vertexLightsOnly)
        {
            if (v.GetVERTEXCOLORS() != 0 &&
                (ambDiffEmissive == 1 || (ambDiffEmissive == 2 && lightingMode == 1)))
            {
                NiMaterialResource* colors =
                    inputs->AddOutputResource(S("float4"), S("Color"), NiFixedString(), S("VertexColors"));
                NiMaterialResource* out =
                    outputs->AddInputResource(S("float4"), S("Color"), NiFixedString(), S("VertexColors"));
                graph->Connect(out, colors);
            }
        }
        else
        {
            NiMaterialResource* diffuse = nullptr;
            NiMaterialResource* specularColor = nullptr;
            NiMaterialResource* specularPower = nullptr;
            NiMaterialResource* ambient = nullptr;
            NiMaterialResource* emissive = nullptr;
            NiMaterialResource* opacity = nullptr;
            if (vertexLightsOnly &&
                !AddMaterialColorInputs(context, specular, ambDiffEmissive, lightingMode, diffuse,
                                        specularColor, specularPower, ambient, emissive, opacity))
            {
                return false;
            }
            NiMaterialResource* ambientAccum = nullptr;
            NiMaterialResource* diffuseAccum = nullptr;
            NiMaterialResource* specularAccum = nullptr;
            if (lightingMode == 1)
            {
                ambientAccum = AddPredefinedConstant(context.m_spUniforms, kAmbientLight, 1, 1, 0);
                if ((worldNormal != nullptr && !InsertNormalize(context, worldNormal)) ||
                    (worldView != nullptr && !InsertNormalize(context, worldView)))
                {
                    return false;
                }
                if (!AddLightLoopFragments(context, specular, v.GetPOINTLIGHTCOUNT(), v.GetDIRLIGHTCOUNT(),
                                           v.GetSPOTLIGHTCOUNT(), 0, 0, worldPosition, worldNormal, worldView,
                                           specularPower, ambientAccum, diffuseAccum, specularAccum))
                {
                    return false;
                }
            }
            if (vertexLightsOnly)
            {
                NiMaterialResource* diffuseCoefficient = nullptr;
                NiMaterialResource* specularCoefficient = nullptr;
                if (!AddShadingCoefficientFragment(context, emissive, diffuse, ambient, specularColor,
                                                   specularAccum, diffuseAccum, ambientAccum,
                                                   diffuseCoefficient, specularCoefficient))
                {
                    return false;
                }
                NiMaterialNodePtr composite = GetFragmentNode(S("CompositeFinalRGBAColor"));
                if (composite == nullptr)
                {
                    return false;
                }
                graph->AddNode(composite);
                Feed(context, composite, "FinalColor", diffuseCoefficient);
                Feed(context, composite, "FinalOpacity", opacity);
                writeOut(Output(composite, "OutputColor"), "DiffuseAccum");
                // The pixel program reads the specular colour as a float3 interpolated value.
                if (specular)
                {
                    writeOut(specularCoefficient, "SpecularAccum");
                }
            }
            else
            {
                writeOut(diffuseAccum, "DiffuseAccum");
                writeOut(ambientAccum, "AmbientAccum");
                writeOut(specularAccum, "SpecularAccum");
            }
        }
    }

    NiMaterialResource* coordinates[12] = {};
    uint32_t count = 0;
    if (!SetupTextureCoordinates(context, v, coordinates, 12, count) ||
        !SetupProjectedTextureCoordinates(context, coordinates, 12, worldPosition, worldNormal, reflection,
                                          envMapType, v.GetPROJLIGHTMAPCOUNT(), v.GetPROJLIGHTMAPTYPES(),
                                          v.GetPROJSHADOWMAPCOUNT(), v.GetPROJSHADOWMAPTYPES(), count))
    {
        return false;
    }
    for (uint32_t k = 0; k < count; ++k)
    {
        if (coordinates[k] == nullptr)
        {
            continue;
        }
        NiMaterialResource* out = outputs->AddInputResource(coordinates[k]->GetType(), S("TexCoord"),
                                                            NiFixedString(), GetUVSetName(k));
        graph->Connect(out, coordinates[k]);
    }
    return AddFogFactorFragment(context, viewPosition, v.GetFOGTYPE());
}
