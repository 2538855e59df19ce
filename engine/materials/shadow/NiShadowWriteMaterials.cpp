// Shadow-write materials: descriptor, the one pass, shader, declaration and the programs.
#include "engine/materials/shadow/NiShadowWriteMaterials.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"
#include "engine/materials/NiStandardMaterialDescriptor.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowTechnique.h"

#include <algorithm>

const NiRTTI NiDirectionalShadowWriteMaterial::ms_RTTI("NiDirectionalShadowWriteMaterial",
                                                       &NiFragmentMaterial::ms_RTTI);
const NiRTTI NiSpotShadowWriteMaterial::ms_RTTI("NiSpotShadowWriteMaterial", &NiFragmentMaterial::ms_RTTI);
const NiRTTI NiPointShadowWriteMaterial::ms_RTTI("NiPointShadowWriteMaterial", &NiFragmentMaterial::ms_RTTI);

namespace
{
constexpr uint32_t kSwWorld = 5;
constexpr uint32_t kSwViewProj = 9;
constexpr uint32_t kSwEyePos = 78;
constexpr uint32_t kSwAlphaTestFunction = 116;
constexpr uint32_t kSwAlphaTestRef = 117;

constexpr uint32_t kSwTexCoord0 = 5;
constexpr uint32_t kSwTexCoordSets = 8;
// The set-count field has three bits: a geometry with all eight sets is recorded with seven.
constexpr uint32_t kSwMaxRecordedSets = 7;
constexpr uint32_t kSwAlphaTestGreater = 4;
constexpr uint16_t kSwGeneratorCastsShadows = 0x0008;
constexpr uint32_t kSwActiveSlots = 4;

constexpr uint32_t kSwTypeFloat3 = 2;
constexpr uint32_t kSwTypeBlendIndices = 5;

constexpr uint32_t kSwLightPoint = 1;

NiFixedString SwName(const char* text)
{
    return NiFixedString(text);
}

NiMaterialResource* SwOutputOf(NiMaterialNode* node, const char* variable)
{
    return node != nullptr ? node->GetOutputResource(SwName(variable)) : nullptr;
}

// Binds the output into the node's input of that variable; a missing end is skipped.
void SwBind(NiMaterialProgramGraph* graph, NiMaterialNode* node, const char* input,
            NiMaterialResource* output)
{
    if (node != nullptr && output != nullptr)
    {
        graph->ConnectToInputByName(node, SwName(input), output);
    }
}

uint32_t SwSkinningMode(NiSkinInstance* skin)
{
    NiSkinPartition* partition = skin != nullptr ? skin->GetSkinPartition() : nullptr;
    if (partition == nullptr)
    {
        return 0;
    }
    const bool indexed = partition->GetPartitionCount() > 0 && partition->GetPartitions() != nullptr &&
                         partition->GetPartitions()[0].m_pucBonePalette != nullptr;
    return indexed ? 1 : 2;
}

// The technique the shadow manager holds in the active slot; none for an empty slot.
const NiShadowTechnique* SwActiveTechnique(uint32_t slot)
{
    return NiShadowManager::GetShadowManager() != nullptr
               ? NiShadowManager::GetActiveShadowTechnique(static_cast<uint16_t>(slot))
               : nullptr;
}
} // namespace

NiShadowWriteMaterial::NiShadowWriteMaterial(const char* name, NiFragmentNodeLibrary* library,
                                             uint32_t lightIndex)
    : NiStandardMaterial(SwName(name), library, kShadowVertexVersion, 0, kShadowPixelVersion),
      m_uiLightIndex(lightIndex), m_kShadowDescriptorIdentifier("NiStandardMaterialDescriptor")
{
}

NiDirectionalShadowWriteMaterial::NiDirectionalShadowWriteMaterial(NiFragmentNodeLibrary* library)
    : NiShadowWriteMaterial("NiDirShadowWriteMat", library, 0)
{
}

NiSpotShadowWriteMaterial::NiSpotShadowWriteMaterial(NiFragmentNodeLibrary* library)
    : NiShadowWriteMaterial("NiSpotShadowWriteMat", library, 2)
{
}

NiPointShadowWriteMaterial::NiPointShadowWriteMaterial(NiFragmentNodeLibrary* library)
    : NiShadowWriteMaterial("NiPointShadowWriteMat", library, kSwLightPoint)
{
}

bool NiShadowWriteMaterial::GetVertexInputSemantics(NiGeometry* geometry, uint32_t,
                                                    NiShaderDeclaration::SemanticDesc* semantics)
{
    uint32_t count = 0;
    const auto add = [&](uint32_t source, uint32_t usage)
    {
        NiShaderDeclaration::SemanticDesc& entry = semantics[count++];
        entry.m_uiStreamIndex = 0;
        entry.m_eInput = static_cast<int32_t>(source);
        entry.m_eType =
            source == NiShaderDeclaration::SHADERPARAM_BLENDINDICES ? kSwTypeBlendIndices : kSwTypeFloat3;
        entry.m_kUsage = NiShaderDeclaration::GetSemanticName(usage);
        entry.m_uiUsageIndex = 0;
        entry.m_uiExtraData = 0;
    };
    add(NiShaderDeclaration::SHADERPARAM_POSITION, NiShaderDeclaration::USAGE_POSITION);
    const uint32_t mode = SwSkinningMode(geometry != nullptr ? geometry->GetSkinInstance() : nullptr);
    if (mode != 0)
    {
        add(NiShaderDeclaration::SHADERPARAM_BLENDWEIGHT, NiShaderDeclaration::USAGE_BLENDWEIGHT);
    }
    if (mode == 1)
    {
        add(NiShaderDeclaration::SHADERPARAM_BLENDINDICES, NiShaderDeclaration::USAGE_BLENDINDICES);
    }
    semantics[count].m_uiUsageIndex = NiShaderDeclaration::kEndOfList;
    return true;
}

bool NiShadowWriteMaterial::GenerateDescriptor(NiGeometry* geometry, NiSkinInstance* skin,
                                               NiPropertyState* propertyState,
                                               NiDynamicEffectState* effectState,
                                               NiFragmentDescriptor& record)
{
    if (propertyState == nullptr)
    {
        return false;
    }
    NiStandardMaterialDescriptor& desc = NiStandardMaterialDescriptor::Of(record);
    desc.m_kIdentifier = m_kShadowDescriptorIdentifier;
    desc.SetTRANSFORM(SwSkinningMode(skin));

    auto* alpha = static_cast<NiAlphaProperty*>(propertyState->GetProperty(NiProperty::ALPHA));
    if (alpha != nullptr)
    {
        // Only the "greater" test is carried into the shadow pass.
        const uint32_t flags = alpha->GetFlags();
        desc.SetALPHATEST(((flags >> 9) & 1u) != 0 && ((flags >> 10) & 0x7u) == kSwAlphaTestGreater ? 1 : 0);
    }
    auto* texturing = static_cast<NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING));
    if (texturing != nullptr && alpha != nullptr && desc.GetALPHATEST() != 0)
    {
        uint32_t sets = 0;
        for (uint32_t set = 0; set < kSwTexCoordSets; ++set)
        {
            const uint32_t kind = kSwTexCoord0 + set;
            const bool present = (geometry != nullptr && geometry->ContainsVertexData(kind)) ||
                                 (skin != nullptr && skin->QueryFeature(kind));
            sets += present ? 1 : 0;
        }
        sets = std::min(sets, kSwMaxRecordedSets);
        desc.SetAPPLYMODE(texturing->GetApplyMode() != 0 ? 1 : 0);
        const NiTexturingProperty::Map* base = texturing->GetMap(NiTexturingProperty::BASE_INDEX);
        if (sets > 0 && base != nullptr && base->GetTexture() != nullptr)
        {
            desc.SetBASEMAPCOUNT(1);
            const uint32_t source = std::min(base->GetTextureIndex(), sets);
            desc.SetTextureUsage(base->GetTextureTransform() != nullptr ? 1 : 0, source, 0);
        }
        desc.SetINPUTUVCOUNT(sets);
    }

    if (effectState != nullptr)
    {
        uint32_t slot = 0;
        for (const NiDynamicEffectState::ListItem* item = effectState->GetLights(); item != nullptr;
             item = item->m_pNext)
        {
            NiDynamicEffect* light = item->m_pkEffect;
            if (light == nullptr || light->GetEffectType() < NiDynamicEffect::POINT_LIGHT ||
                light->GetEffectType() > NiDynamicEffect::SHADOWSPOT_LIGHT)
            {
                continue;
            }
            const NiShadowGenerator* generator = light->GetShadowGenerator();
            if (generator == nullptr || (generator->GetFlags() & kSwGeneratorCastsShadows) == 0 ||
                generator->GetShadowTechnique() == nullptr)
            {
                continue;
            }
            slot = std::max<uint32_t>(slot, generator->GetShadowTechnique()->GetActiveTechniqueSlot());
        }
        // A technique held in no active slot (16) leaves the two-bit field 0.
        desc.SetSHADOWTECHNIQUE(slot & 0x3u);
        if (slot >= kSwActiveSlots)
        {
            desc.SetSHADOWTECHNIQUE(0);
        }
    }
    return true;
}

uint32_t NiShadowWriteMaterial::GenerateRenderPasses(const NiFragmentDescriptor& record,
                                                     NiFragmentPassDescriptor* passes, uint32_t maxPasses,
                                                     uint32_t& passCount)
{
    passCount = 0;
    if (!(record.m_kIdentifier == m_kShadowDescriptorIdentifier) || maxPasses == 0)
    {
        return kErrorForeignDescriptor;
    }
    const NiStandardMaterialDescriptor& m = NiStandardMaterialDescriptor::Of(record);
    NiFragmentPassDescriptor& pass = passes[0];
    StartFirstPass(pass);
    pass.m_bAlphaOverride = 1;
    pass.m_bAlphaBlend = 0;
    NiStandardVertexProgramDescriptor& v = NiStandardVertexProgramDescriptor::Of(pass.m_kVertexDesc);
    NiStandardPixelProgramDescriptor& p = NiStandardPixelProgramDescriptor::Of(pass.m_kPixelDesc);
    v.m_kIdentifier = GetVertexDescriptorIdentifier();
    p.m_kIdentifier = GetPixelDescriptorIdentifier();

    p.SetAPPLYMODE(m.GetAPPLYMODE());
    p.SetBASEMAPCOUNT(m.GetBASEMAPCOUNT());
    p.SetALPHATEST(m.GetALPHATEST());
    // An empty slot reads as technique 0; the pixel program then finds no write fragment unless
    // technique 0 is active.
    const NiShadowTechnique* technique = SwActiveTechnique(m.GetSHADOWTECHNIQUE());
    p.SetSHADOWTECHNIQUE(technique != nullptr ? technique->GetTechniqueID() & 0xFu : 0);
    v.SetTRANSFORM(m.GetTRANSFORM());

    int32_t uvSets[MAP_KIND_COUNT] = {};
    uint32_t transformed[MAP_KIND_COUNT] = {};
    const uint32_t maps = std::min<uint32_t>(m.GetTextureMapCount(), 16);
    for (uint32_t i = 0; i < maps && i < NiStandardMaterialDescriptor::kMaxTextureUsages; ++i)
    {
        uint32_t set = 0;
        m.GetTextureUsage(transformed[i], i, set);
        uvSets[i] = static_cast<int32_t>(set);
    }
    AssignTextureCoordinates(uvSets, transformed,
                             std::min<uint32_t>(maps, NiStandardMaterialDescriptor::kMaxTextureUsages), v, p);
    passCount = 1;
    return 0;
}

uint32_t NiShadowWriteMaterial::ValidatePrograms(NiGPUProgram* vertexProgram, NiGPUProgram*,
                                                 NiGPUProgram* pixelProgram)
{
    return (vertexProgram == nullptr ? 4u : 0u) + (pixelProgram == nullptr ? 1u : 0u);
}

NiShader* NiShadowWriteMaterial::CreateShader(const NiFragmentDescriptor& descriptor)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    NiFragmentDescriptor copy = descriptor;
    return renderer != nullptr ? renderer->CreateShadowWriteShader(&copy) : nullptr;
}

bool NiShadowWriteMaterial::SetupShaderDeclaration(NiShader* shader, const NiFragmentDescriptor& record,
                                                   const NiFragmentPassDescriptor*, uint32_t)
{
    NiShaderDeclarationPtr declaration = shader->CreateShaderDeclaration(15, 1);
    if (declaration == nullptr)
    {
        return false;
    }
    DeclarePositionEntries(declaration, NiStandardMaterialDescriptor::Of(record).GetTRANSFORM());
    return true;
}

bool NiShadowWriteMaterial::AddViewProjectionFragment(const ProgramContext& context, bool,
                                                      NiMaterialResource* worldPosition,
                                                      NiMaterialResource*& projectedPosition,
                                                      NiMaterialResource*& viewPosition)
{
    projectedPosition = nullptr;
    viewPosition = nullptr;
    NiMaterialProgramGraph* graph = context.m_spGraph;
    NiMaterialNodePtr project = GetFragmentNode(SwName("ProjectPositionWorldToProj"));
    if (project == nullptr)
    {
        return false;
    }
    graph->AddNode(project);
    SwBind(graph, project, "ViewProjection",
           AddPredefinedConstant(context.m_spUniforms, kSwViewProj, 4, 1, 0));
    SwBind(graph, project, "WorldPosition", worldPosition);
    NiMaterialResource* projected = SwOutputOf(project, "ProjPos");

    NiMaterialResource* passThrough = context.m_spOutputs->AddInputResource(
        SwName("float4"), SwName("TexCoord"), SwName("World"), SwName("PosProjectedPassThrough"));
    NiMaterialNodePtr tee = GetFragmentNode(SwName("TeeFloat4"));
    if (tee == nullptr)
    {
        return false;
    }
    graph->AddNode(tee);
    SwBind(graph, tee, "Input", projected);
    NiMaterialResource* first = SwOutputOf(tee, "Output1");
    if (first != nullptr && passThrough != nullptr)
    {
        graph->Connect(passThrough, first);
    }
    projectedPosition = SwOutputOf(tee, "Output2");
    return true;
}

bool NiShadowWriteMaterial::AddViewVectorFragment(const ProgramContext& context,
                                                  NiMaterialResource* worldPosition, NiMaterialResource*,
                                                  NiMaterialResource*, NiMaterialResource*, bool,
                                                  NiMaterialResource*& worldView,
                                                  NiMaterialResource*& tangentView)
{
    worldView = nullptr;
    tangentView = nullptr;
    NiMaterialProgramGraph* graph = context.m_spGraph;
    NiMaterialNodePtr view = GetFragmentNode(SwName("CalculateViewVector"));
    if (view == nullptr)
    {
        return false;
    }
    graph->AddNode(view);
    SwBind(graph, view, "WorldPos", worldPosition);
    SwBind(graph, view, "CameraPos", AddPredefinedConstant(context.m_spUniforms, kSwEyePos, 1, 1, 0));
    worldView = SwOutputOf(view, "WorldViewVector");
    NiMaterialResource* output = context.m_spOutputs->AddInputResource(
        SwName("float3"), SwName("TexCoord"), SwName("World"), SwName("WorldViewVector"));
    if (worldView != nullptr && output != nullptr)
    {
        graph->Connect(output, worldView);
    }
    return true;
}

bool NiShadowWriteMaterial::AddTransformStageFragments(
    const ProgramContext& context, NiMaterialResource* projectedPositionInput,
    const NiStandardVertexProgramDescriptor& descriptor, bool, bool, NiMaterialResource*& worldPosition,
    NiMaterialResource*& viewPosition, NiMaterialResource*& worldNormal, NiMaterialResource*& worldView)
{
    worldPosition = nullptr;
    viewPosition = nullptr;
    worldNormal = nullptr;
    worldView = nullptr;
    NiMaterialResource* worldMatrix = nullptr;
    if (!AddPositionTransformFragment(context, descriptor.GetTRANSFORM(), worldPosition, worldMatrix))
    {
        return false;
    }
    NiMaterialResource* projected = nullptr;
    if (!AddViewProjectionFragment(context, false, worldPosition, projected, viewPosition) ||
        projected == nullptr || projectedPositionInput == nullptr)
    {
        return false;
    }
    NiMaterialResource* tangentView = nullptr;
    if (!AddViewVectorFragment(context, worldPosition, nullptr, nullptr, nullptr, false, worldView,
                               tangentView))
    {
        return false;
    }
    context.m_spGraph->Connect(projectedPositionInput, projected);
    return true;
}

NiGPUProgram* NiShadowWriteMaterial::GetVertexProgram(const NiFragmentDescriptor& descriptor,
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
    context.m_spInputs = new NiMaterialResourceProducerNode(SwName("VertexIn"), SwName("Vertex"));
    context.m_spUniforms = new NiMaterialResourceProducerNode(SwName("Uniforms"), SwName("Uniform"));
    context.m_spStatics = new NiMaterialResourceProducerNode(SwName("Statics"), SwName("Static"));
    context.m_spOutputs = new NiMaterialResourceConsumerNode(SwName("VertexOut"), SwName("Vertex"));
    context.m_spGraph->AddNode(context.m_spInputs);
    context.m_spGraph->AddNode(context.m_spUniforms);
    context.m_spGraph->AddNode(context.m_spStatics);
    context.m_spGraph->AddNode(context.m_spOutputs);
    NiMaterialResource* projectedInput = context.m_spOutputs->AddInputResource(
        SwName("float4"), SwName("Position"), SwName("World"), SwName("PosProjected"));

    NiMaterialResource* worldPosition = nullptr;
    NiMaterialResource* viewPosition = nullptr;
    NiMaterialResource* worldNormal = nullptr;
    NiMaterialResource* worldView = nullptr;
    bool built = AddTransformStageFragments(context, projectedInput, v, true, false, worldPosition,
                                            viewPosition, worldNormal, worldView);
    if (built)
    {
        NiMaterialResource* coordinates[NiStandardVertexProgramDescriptor::kMaxOutputUVs] = {};
        uint32_t count = 0;
        built = SetupTextureCoordinates(context, v, coordinates,
                                        NiStandardVertexProgramDescriptor::kMaxOutputUVs, count);
        for (uint32_t i = 0; built && i < count; ++i)
        {
            if (coordinates[i] == nullptr)
            {
                continue;
            }
            NiMaterialResource* output = context.m_spOutputs->AddInputResource(
                coordinates[i]->GetType(), SwName("TexCoord"), SwName(""), GetUVSetName(i));
            context.m_spGraph->Connect(output, coordinates[i]);
        }
    }
    return FinishProgramBuild(context.m_spGraph, built, name, descriptor, PROGRAM_VERTEX, uniforms);
}

NiGPUProgram* NiShadowWriteMaterial::GetPixelProgram(const NiFragmentDescriptor& descriptor,
                                                     NiMaterialResourceArray& uniforms)
{
    char name[NiFragmentDescriptor::kProgramNameSize];
    NiGPUProgram* cached = nullptr;
    NiGPUProgramCache* cache = BeginProgramBuild(descriptor, PROGRAM_PIXEL, uniforms, name, cached);
    if (cache == nullptr)
    {
        return cached;
    }
    const NiStandardPixelProgramDescriptor& p = NiStandardPixelProgramDescriptor::Of(descriptor);
    ProgramContext context;
    context.m_spGraph = new NiMaterialProgramGraph(cache);
    context.m_spUniforms = new NiMaterialResourceProducerNode(SwName("Uniforms"), SwName("Uniform"));
    context.m_spStatics = new NiMaterialResourceProducerNode(SwName("Statics"), SwName("Static"));
    context.m_spInputs = new NiMaterialResourceProducerNode(SwName("VertexOut"), SwName("Vertex"));
    NiMaterialProgramGraph* graph = context.m_spGraph;
    graph->AddNode(context.m_spUniforms);
    graph->AddNode(context.m_spStatics);
    graph->AddNode(context.m_spInputs);
    NiMaterialNode* inputs = context.m_spInputs;
    inputs->AddOutputResource(SwName("float4"), SwName("Position"), SwName("World"), SwName("PosProjected"));
    // The point program declares the projected position too, though its write fragment does not
    // read it: interpolated sets pair by their place among the TEXCOORD members, so without it
    // the view vector would read the vertex program's projected position.
    NiMaterialResource* projected = inputs->AddOutputResource(SwName("float4"), SwName("TexCoord"),
                                                              SwName("World"), SwName("WorldPosProjected"));
    NiMaterialResource* view = inputs->AddOutputResource(SwName("float3"), SwName("TexCoord"),
                                                         SwName("World"), SwName("WorldViewVector"));
    NiMaterialResource* sets[NiStandardPixelProgramDescriptor::kMaxMapUVs] = {};
    const uint32_t setCount =
        std::min<uint32_t>(p.GetInputUVCount(), NiStandardPixelProgramDescriptor::kMaxMapUVs);
    for (uint32_t i = 0; i < setCount; ++i)
    {
        sets[i] =
            inputs->AddOutputResource(SwName("float2"), SwName("TexCoord"), SwName(""), GetUVSetName(i));
    }

    if (p.GetALPHATEST() != 0 && p.GetBASEMAPCOUNT() != 0)
    {
        const int32_t set = p.GetUVSetForMap(0);
        NiMaterialResource* coordinate =
            set >= 0 && static_cast<uint32_t>(set) < setCount ? sets[set] : nullptr;
        NiMaterialResource* color = nullptr;
        NiMaterialResource* opacity = nullptr;
        if (coordinate == nullptr || !AddBaseMapFragments(context, coordinate, color, opacity, false))
        {
            return nullptr;
        }
        NiMaterialNodePtr test = GetFragmentNode(SwName("ApplyAlphaTest"));
        if (test == nullptr)
        {
            return nullptr;
        }
        graph->AddNode(test);
        SwBind(graph, test, "AlphaTestFunction",
               AddPredefinedConstant(context.m_spUniforms, kSwAlphaTestFunction, 1, 1, 0));
        SwBind(graph, test, "AlphaTestRef",
               AddPredefinedConstant(context.m_spUniforms, kSwAlphaTestRef, 1, 1, 0));
        SwBind(graph, test, "AlphaTestValue", opacity);
    }

    context.m_spOutputs = new NiMaterialResourceConsumerNode(SwName("PixelOut"), SwName("Pixel"));
    NiMaterialResource* colorOut =
        context.m_spOutputs->AddInputResource(SwName("float4"), SwName("Color"), SwName(""), SwName("Color"));
    graph->AddNode(context.m_spOutputs);

    // The technique named by the descriptor must be known and held in an active slot.
    const NiShadowTechnique* technique =
        NiShadowManager::GetShadowManager() != nullptr
            ? NiShadowManager::GetKnownShadowTechnique(static_cast<uint16_t>(p.GetSHADOWTECHNIQUE()))
            : nullptr;
    if (technique == nullptr || technique->GetActiveTechniqueSlot() >= kSwActiveSlots)
    {
        return nullptr;
    }
    const NiFixedString& writeName = technique->GetWriteFragmentName(m_uiLightIndex);
    NiMaterialNodePtr write = writeName.Exists() ? GetFragmentNode(writeName) : nullptr;
    if (write == nullptr)
    {
        return nullptr;
    }
    graph->AddNode(write);
    if (write->GetInputResource(SwName("WorldViewVector")) != nullptr)
    {
        graph->ConnectToInputByName(write, SwName("WorldViewVector"), view);
    }
    if (m_uiLightIndex != kSwLightPoint && write->GetInputResource(SwName("WorldPosProjected")) != nullptr)
    {
        graph->ConnectToInputByName(write, SwName("WorldPosProjected"), projected);
    }
    graph->ConnectOutputByName(write, SwName("OutputColor"), colorOut);
    return graph->WriteProgram(name, PROGRAM_PIXEL, uniforms);
}
