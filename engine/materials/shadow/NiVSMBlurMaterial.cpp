// Variance-shadow blur material: descriptors, the one pass and the two blur programs.
#include "engine/materials/shadow/NiVSMBlurMaterial.h"

#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"
#include "engine/materials/shadow/NiVSMBlurDescriptors.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowTechnique.h"
#include "engine/scene/NiVSMShadowTechnique.h"

#include <algorithm>
#include <cstdio>

const NiRTTI NiVSMBlurMaterial::ms_RTTI("NiVSMBlurMaterial", &NiFragmentMaterial::ms_RTTI);

namespace
{
constexpr uint32_t kBlurProj = 1;
constexpr uint32_t kBlurView = 3;
constexpr uint32_t kBlurWorld = 5;
constexpr uint32_t kBlurViewProj = 9;
constexpr uint32_t kBlurBoneMatrix3 = 33;
constexpr uint32_t kBlurTexTransformBase = 37;
constexpr uint32_t kBlurSkinWorld = 96;
constexpr uint32_t kBlurTexSizeBase = 106;

constexpr uint32_t kBlurTexCoord0 = 5;
constexpr uint32_t kBlurTypeFloat2 = 1;
constexpr uint32_t kBlurTypeFloat3 = 2;
constexpr uint32_t kBlurTypeBlendIndices = 5;

NiFixedString BlurName(const char* text)
{
    return NiFixedString(text);
}

NiMaterialResource* BlurOutput(NiMaterialNode* node, const char* variable)
{
    return node != nullptr ? node->GetOutputResource(BlurName(variable)) : nullptr;
}

bool BlurBind(NiMaterialProgramGraph* graph, NiMaterialNode* node, const char* input,
              NiMaterialResource* output)
{
    return node != nullptr && output != nullptr && graph->ConnectToInputByName(node, BlurName(input), output);
}

uint32_t BlurSkinningMode(NiSkinInstance* skin)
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

// Word and first bit of a four-bit slot field.
void MaterialSlot(uint32_t slot, uint32_t& word, uint32_t& shift)
{
    word = slot < 6 ? 2 : 3;
    shift = slot < 6 ? 8 + 4 * slot : 4 * (slot - 6);
}

void OutputSlot(uint32_t slot, uint32_t& word, uint32_t& shift)
{
    if (slot == 0)
    {
        word = 0;
        shift = 28;
    }
    else if (slot <= 8)
    {
        word = 1;
        shift = 4 * (slot - 1);
    }
    else
    {
        word = 2;
        shift = 4 * (slot - 9);
    }
}

void PixelSlot(uint32_t slot, uint32_t& word, uint32_t& shift)
{
    word = slot < 5 ? 1 : 2;
    shift = slot < 5 ? 12 + 4 * slot : 4 * (slot - 5);
}

void WriteSlot(uint32_t* words, uint32_t word, uint32_t shift, uint32_t value)
{
    words[word] = (words[word] & ~(0xFu << shift)) | ((value & 0xFu) << shift);
}
} // namespace

void NiVSMBlurMaterialDescriptor::SetMapTexCoord(uint32_t transformed, uint32_t set, uint32_t slot)
{
    if (slot >= kSlots)
    {
        return;
    }
    uint32_t word = 0;
    uint32_t shift = 0;
    MaterialSlot(slot, word, shift);
    WriteSlot(m_auiWords, word, shift, (set & 0x7u) | ((transformed & 1u) << 3));
}

void NiVSMBlurMaterialDescriptor::GetMapTexCoord(uint32_t slot, uint32_t& transformed, uint32_t& set) const
{
    transformed = 0;
    set = 0;
    if (slot >= kSlots)
    {
        return;
    }
    uint32_t word = 0;
    uint32_t shift = 0;
    MaterialSlot(slot, word, shift);
    const uint32_t value = (m_auiWords[word] >> shift) & 0xFu;
    set = value & 0x7u;
    transformed = value >> 3;
}

void NiVSMBlurVertexProgramDescriptor::SetOutputUV(uint32_t transformed, uint32_t set, uint32_t slot)
{
    if (slot >= NiVSMBlurMaterialDescriptor::kSlots)
    {
        return;
    }
    uint32_t word = 0;
    uint32_t shift = 0;
    OutputSlot(slot, word, shift);
    WriteSlot(m_auiWords, word, shift, (set & 0x7u) | ((transformed & 1u) << 3));
}

void NiVSMBlurVertexProgramDescriptor::GetOutputUV(uint32_t slot, uint32_t& transformed, uint32_t& set) const
{
    transformed = 0;
    set = 0;
    if (slot >= NiVSMBlurMaterialDescriptor::kSlots)
    {
        return;
    }
    uint32_t word = 0;
    uint32_t shift = 0;
    OutputSlot(slot, word, shift);
    const uint32_t value = (m_auiWords[word] >> shift) & 0xFu;
    set = value & 0x7u;
    transformed = value >> 3;
}

int32_t NiVSMBlurPixelProgramDescriptor::GetUVSetForMap(uint32_t slot) const
{
    if (slot >= NiVSMBlurMaterialDescriptor::kSlots)
    {
        return -1;
    }
    uint32_t word = 0;
    uint32_t shift = 0;
    PixelSlot(slot, word, shift);
    return static_cast<int32_t>((m_auiWords[word] >> shift) & 0xFu);
}

void NiVSMBlurPixelProgramDescriptor::ClearUVSetForMap(uint32_t slot)
{
    if (slot >= NiVSMBlurMaterialDescriptor::kSlots)
    {
        return;
    }
    uint32_t word = 0;
    uint32_t shift = 0;
    PixelSlot(slot, word, shift);
    WriteSlot(m_auiWords, word, shift, 0);
}

NiVSMBlurMaterial::NiVSMBlurMaterial(NiFragmentNodeLibrary* library)
    : NiFragmentMaterial(BlurName("NiVSMBlurMaterial"), library, kBlurVertexVersion, 0, kBlurPixelVersion,
                         false),
      m_kDescriptorIdentifier("NiVSMBlurMaterialDescriptor")
{
}

bool NiVSMBlurMaterial::GetVertexInputSemantics(NiGeometry* geometry, uint32_t,
                                                NiShaderDeclaration::SemanticDesc* semantics)
{
    uint32_t count = 0;
    const auto add = [&](uint32_t source, uint32_t type, uint32_t usage)
    {
        NiShaderDeclaration::SemanticDesc& entry = semantics[count++];
        entry.m_uiStreamIndex = 0;
        entry.m_eInput = static_cast<int32_t>(source);
        entry.m_eType = type;
        entry.m_kUsage = NiShaderDeclaration::GetSemanticName(usage);
        entry.m_uiUsageIndex = 0;
        entry.m_uiExtraData = 0;
    };
    add(NiShaderDeclaration::SHADERPARAM_POSITION, kBlurTypeFloat3, NiShaderDeclaration::USAGE_POSITION);
    NiSkinInstance* skin = geometry != nullptr ? geometry->GetSkinInstance() : nullptr;
    const uint32_t mode = BlurSkinningMode(skin);
    if (mode != 0)
    {
        add(NiShaderDeclaration::SHADERPARAM_BLENDWEIGHT, kBlurTypeFloat3,
            NiShaderDeclaration::USAGE_BLENDWEIGHT);
    }
    if (mode == 1)
    {
        add(NiShaderDeclaration::SHADERPARAM_BLENDINDICES, kBlurTypeBlendIndices,
            NiShaderDeclaration::USAGE_BLENDINDICES);
    }
    if ((geometry != nullptr && geometry->ContainsVertexData(kBlurTexCoord0)) ||
        (skin != nullptr && skin->QueryFeature(kBlurTexCoord0)))
    {
        add(kBlurTexCoord0, kBlurTypeFloat2, NiShaderDeclaration::USAGE_TEXCOORD);
    }
    semantics[count].m_uiUsageIndex = NiShaderDeclaration::kEndOfList;
    return true;
}

bool NiVSMBlurMaterial::GenerateDescriptor(NiGeometry*, NiSkinInstance* skin, NiPropertyState* propertyState,
                                           NiDynamicEffectState*, NiFragmentDescriptor& record)
{
    if (propertyState == nullptr)
    {
        return false;
    }
    NiVSMBlurMaterialDescriptor& desc = NiVSMBlurMaterialDescriptor::Of(record);
    desc.m_kIdentifier = m_kDescriptorIdentifier;
    desc.SetTRANSFORM(BlurSkinningMode(skin));
    if (auto* texturing =
            static_cast<NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING)))
    {
        desc.SetAPPLYMODE(texturing->GetApplyMode() != 0 ? 1 : 0);
        const NiTexturingProperty::Map* base = texturing->GetMap(NiTexturingProperty::BASE_INDEX);
        desc.SetMapTexCoord(base != nullptr && base->GetTextureTransform() != nullptr ? 1 : 0, 0, 0);
    }
    int32_t kernel = NiVSMShadowTechnique::kDefaultBlurKernelSize;
    const NiShadowTechnique* technique =
        NiShadowManager::GetShadowManager() != nullptr
            ? NiShadowManager::GetKnownShadowTechnique(BlurName("NiVSMShadowTechnique"))
            : nullptr;
    if (technique != nullptr)
    {
        kernel = static_cast<const NiVSMShadowTechnique*>(technique)->GetBlurKernelSize();
    }
    // The field holds sizes 1 to 16; a larger kernel would spill into the next field.
    kernel = std::clamp(kernel, kMinKernelSize, kMaxKernelSize);
    desc.SetBLURKERNELSIZE(static_cast<uint32_t>(kernel - 1));
    return true;
}

uint32_t NiVSMBlurMaterial::GenerateRenderPasses(const NiFragmentDescriptor& record,
                                                 NiFragmentPassDescriptor* passes, uint32_t maxPasses,
                                                 uint32_t& passCount)
{
    passCount = 0;
    if (!(record.m_kIdentifier == m_kDescriptorIdentifier) || maxPasses == 0)
    {
        return kErrorForeignDescriptor;
    }
    const NiVSMBlurMaterialDescriptor& m = NiVSMBlurMaterialDescriptor::Of(record);
    NiFragmentPassDescriptor& pass = passes[0];
    StartFirstPass(pass);
    pass.m_bAlphaOverride = 1;
    pass.m_bAlphaBlend = 0;
    auto& v = NiVSMBlurVertexProgramDescriptor::Of(pass.m_kVertexDesc);
    auto& p = NiVSMBlurPixelProgramDescriptor::Of(pass.m_kPixelDesc);
    v.m_kIdentifier = BlurName("NiVSMBlurVertexProgramDescriptor");
    p.m_kIdentifier = BlurName("NiVSMBlurPixelProgramDescriptor");
    v.SetTRANSFORM(m.GetTRANSFORM());
    uint32_t transformed = 0;
    uint32_t set = 0;
    m.GetMapTexCoord(0, transformed, set);
    v.SetOutputUV(transformed, set, 0);
    p.SetAPPLYMODE(m.GetAPPLYMODE());
    p.SetBLURKERNELSIZE(m.GetBLURKERNELSIZE());
    p.ClearUVSetForMap(0);
    // An empty active slot reads as technique 0.
    const NiShadowTechnique* technique =
        NiShadowManager::GetShadowManager() != nullptr
            ? NiShadowManager::GetActiveShadowTechnique(static_cast<uint16_t>(m.GetSHADOWTECHNIQUE()))
            : nullptr;
    p.SetSHADOWTECHNIQUE(technique != nullptr ? technique->GetTechniqueID() & 0xFu : 0);
    passCount = 1;
    return 0;
}

uint32_t NiVSMBlurMaterial::ValidatePrograms(NiGPUProgram* vertexProgram, NiGPUProgram*,
                                             NiGPUProgram* pixelProgram)
{
    return (vertexProgram == nullptr ? 4u : 0u) + (pixelProgram == nullptr ? 1u : 0u);
}

NiShader* NiVSMBlurMaterial::CreateShader(const NiFragmentDescriptor& descriptor)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    NiFragmentDescriptor copy = descriptor;
    return renderer != nullptr ? renderer->CreateShadowWriteShader(&copy) : nullptr;
}

bool NiVSMBlurMaterial::SetupShaderDeclaration(NiShader* shader, const NiFragmentDescriptor& record,
                                               const NiFragmentPassDescriptor*, uint32_t)
{
    NiShaderDeclarationPtr declaration = shader->CreateShaderDeclaration(15, 1);
    if (declaration == nullptr)
    {
        return false;
    }
    uint32_t entry =
        DeclarePositionEntries(declaration, NiVSMBlurMaterialDescriptor::Of(record).GetTRANSFORM());
    declaration->SetEntry(entry++, static_cast<int32_t>(kBlurTexCoord0), kBlurTypeFloat2, 0);
    return true;
}

bool NiVSMBlurMaterial::HandleBlurSample(const ProgramContext& context, NiMaterialResource* coordinate,
                                         NiMaterialResource*& color, NiMaterialNodePtr& fragment,
                                         const char* fragmentName, uint32_t kernelSize)
{
    color = nullptr;
    fragment = GetFragmentNode(BlurName(fragmentName));
    if (fragment == nullptr)
    {
        return false;
    }
    NiMaterialResource* sampler = AddTextureSampler(context, BlurName("Base"), 0, 0, 0);
    if (sampler == nullptr)
    {
        return false;
    }
    NiMaterialProgramGraph* graph = context.m_spGraph;
    graph->AddNode(fragment);
    // Both bindings are made even when the first fails.
    const bool coordinateBound = BlurBind(graph, fragment, "TexCoord", coordinate);
    const bool samplerBound = BlurBind(graph, fragment, "Sampler", sampler);
    const bool bound = coordinateBound && samplerBound;
    BlurBind(graph, fragment, "Saturate",
             context.m_spStatics->AddOutputConstant(BlurName("bool"), BlurName("(false)")));
    BlurBind(graph, fragment, "MapSize",
             NiFragmentMaterial::AddPredefinedConstant(context.m_spUniforms, kBlurTexSizeBase, 1, 1, 0));
    char kernel[16];
    std::snprintf(kernel, sizeof(kernel), "(%u.0)", kernelSize);
    BlurBind(graph, fragment, "KernelSize",
             context.m_spStatics->AddOutputConstant(BlurName("float"), BlurName(kernel)));
    if (!bound)
    {
        return false;
    }
    color = BlurOutput(fragment, "ColorOut");
    return true;
}

bool NiVSMBlurMaterial::HandleTextureTransform(const ProgramContext& context, NiMaterialResource* coordinate,
                                               NiMaterialResource*& coordinateOut, const char*,
                                               bool transformed)
{
    coordinateOut = coordinate;
    if (coordinate == nullptr)
    {
        return false;
    }
    if (transformed)
    {
        NiMaterialNodePtr apply = GetFragmentNode(BlurName("TexTransformApply"));
        if (apply == nullptr)
        {
            return false;
        }
        NiMaterialProgramGraph* graph = context.m_spGraph;
        graph->AddNode(apply);
        BlurBind(graph, apply, "TexCoord", coordinate);
        BlurBind(
            graph, apply, "TexTransform",
            NiFragmentMaterial::AddPredefinedConstant(context.m_spUniforms, kBlurTexTransformBase, 1, 1, 0));
        coordinateOut = BlurOutput(apply, "TexCoordOut");
    }
    return true;
}

bool NiVSMBlurMaterial::HandlePositionTransform(const ProgramContext& context, uint32_t transform,
                                                NiMaterialResource*& worldPosition,
                                                NiMaterialResource*& worldMatrix)
{
    worldPosition = nullptr;
    worldMatrix = nullptr;
    NiMaterialProgramGraph* graph = context.m_spGraph;
    NiMaterialNode* inputs = context.m_spInputs;
    NiMaterialNode* uniforms = context.m_spUniforms;
    if (transform == 0)
    {
        NiMaterialNodePtr fragment = GetFragmentNode(BlurName("TransformPosition"));
        if (fragment == nullptr)
        {
            return false;
        }
        graph->AddNode(fragment);
        BlurBind(graph, fragment, "Position",
                 inputs->AddOutputResource(BlurName("float3"), BlurName("Position"), BlurName("Local"),
                                           BlurName("Position")));
        worldMatrix = NiFragmentMaterial::AddPredefinedConstant(uniforms, kBlurWorld, 4, 1, 0);
        BlurBind(graph, fragment, "World", worldMatrix);
        worldPosition = BlurOutput(fragment, "WorldPos");
        return true;
    }
    const bool indexed = transform == 1;
    NiMaterialNodePtr fragment =
        GetFragmentNode(BlurName(indexed ? "TransformSkinnedPosition" : "TransformSkinnedPositionNoIndices"));
    if (fragment == nullptr)
    {
        return false;
    }
    graph->AddNode(fragment);
    BlurBind(graph, fragment, "Position",
             inputs->AddOutputResource(BlurName("float3"), BlurName("Position"), BlurName("Local"),
                                       BlurName("Position")));
    BlurBind(graph, fragment, "BlendWeights",
             inputs->AddOutputResource(BlurName("float4"), BlurName("BlendWeight"), BlurName("Local"),
                                       BlurName("BlendWeights")));
    if (indexed)
    {
        BlurBind(graph, fragment, "BlendIndices",
                 inputs->AddOutputResource(BlurName("int4"), BlurName("BlendIndices"), BlurName("Local"),
                                           BlurName("BlendIndices")));
    }
    BlurBind(graph, fragment, "Bones",
             NiFragmentMaterial::AddPredefinedConstant(uniforms, kBlurBoneMatrix3, 3, indexed ? 30 : 4, 0));
    BlurBind(graph, fragment, "SkinToWorldTransform",
             NiFragmentMaterial::AddPredefinedConstant(uniforms, kBlurSkinWorld, 4, 1, 0));
    worldPosition = BlurOutput(fragment, "WorldPos");
    worldMatrix = BlurOutput(fragment, "SkinBoneTransform");
    return true;
}

bool NiVSMBlurMaterial::HandleProjection(const ProgramContext& context, uint32_t choice,
                                         NiMaterialResource* worldPosition,
                                         NiMaterialResource*& projectedPosition,
                                         NiMaterialResource*& projectionExtra)
{
    projectedPosition = nullptr;
    projectionExtra = nullptr;
    NiMaterialProgramGraph* graph = context.m_spGraph;
    NiMaterialNode* uniforms = context.m_spUniforms;
    if (choice == 0)
    {
        NiMaterialNodePtr project = GetFragmentNode(BlurName("ProjectPositionWorldToProj"));
        if (project == nullptr)
        {
            return false;
        }
        graph->AddNode(project);
        BlurBind(graph, project, "ViewProjection",
                 NiFragmentMaterial::AddPredefinedConstant(uniforms, kBlurViewProj, 4, 1, 0));
        BlurBind(graph, project, "WorldPosition", worldPosition);
        projectedPosition = BlurOutput(project, "ProjPos");
        return true;
    }
    NiMaterialNodePtr project = GetFragmentNode(BlurName("ProjectPositionWorldToViewToProj"));
    if (project == nullptr)
    {
        return false;
    }
    graph->AddNode(project);
    BlurBind(graph, project, "ViewTransform",
             NiFragmentMaterial::AddPredefinedConstant(uniforms, kBlurView, 4, 1, 0));
    BlurBind(graph, project, "ProjTransform",
             NiFragmentMaterial::AddPredefinedConstant(uniforms, kBlurProj, 4, 1, 0));
    BlurBind(graph, project, "WorldPosition", worldPosition);
    projectionExtra = BlurOutput(project, "ViewPos");
    projectedPosition = BlurOutput(project, "ProjPos");
    return true;
}

bool NiVSMBlurMaterial::HandlePositionFragments(const ProgramContext& context,
                                                NiMaterialResource* projectedInput,
                                                const NiFragmentDescriptor& vertexDescriptor, uint32_t choice,
                                                NiMaterialResource*& worldPosition,
                                                NiMaterialResource*& projectionExtra)
{
    worldPosition = nullptr;
    projectionExtra = nullptr;
    const auto& v = NiVSMBlurVertexProgramDescriptor::Of(vertexDescriptor);
    NiMaterialResource* worldMatrix = nullptr;
    if (!HandlePositionTransform(context, v.GetTRANSFORM(), worldPosition, worldMatrix))
    {
        return false;
    }
    NiMaterialResource* projected = nullptr;
    if (!HandleProjection(context, choice, worldPosition, projected, projectionExtra) ||
        projected == nullptr || projectedInput == nullptr)
    {
        return false;
    }
    context.m_spGraph->Connect(projectedInput, projected);
    if (v.GetOUTPUTWORLDPOS() == 1)
    {
        NiMaterialResource* output = context.m_spOutputs->AddInputResource(
            BlurName("float4"), BlurName("TexCoord"), BlurName(""), BlurName("WorldPos"));
        context.m_spOutputs->AddOutputResource(BlurName("float4"), BlurName("TexCoord"), BlurName(""),
                                               BlurName("WorldPos"));
        context.m_spGraph->Connect(output, worldPosition);
    }
    return true;
}

NiGPUProgram* NiVSMBlurMaterial::GetVertexProgram(const NiFragmentDescriptor& descriptor,
                                                  NiMaterialResourceArray& uniforms)
{
    char name[NiFragmentDescriptor::kProgramNameSize];
    NiGPUProgram* cached = nullptr;
    NiGPUProgramCache* cache = BeginProgramBuild(descriptor, PROGRAM_VERTEX, uniforms, name, cached);
    if (cache == nullptr)
    {
        return cached;
    }
    ProgramContext context;
    context.m_spGraph = new NiMaterialProgramGraph(cache);
    context.m_spInputs = new NiMaterialResourceProducerNode(BlurName("VertexIn"), BlurName("Vertex"));
    context.m_spUniforms = new NiMaterialResourceProducerNode(BlurName("Uniforms"), BlurName("Uniform"));
    context.m_spStatics = new NiMaterialResourceProducerNode(BlurName("Statics"), BlurName("Static"));
    context.m_spOutputs = new NiMaterialResourceConsumerNode(BlurName("VertexOut"), BlurName("Vertex"));
    NiMaterialProgramGraph* graph = context.m_spGraph;
    graph->AddNode(context.m_spInputs);
    graph->AddNode(context.m_spUniforms);
    graph->AddNode(context.m_spStatics);
    graph->AddNode(context.m_spOutputs);
    NiMaterialResource* projectedInput = context.m_spOutputs->AddInputResource(
        BlurName("float4"), BlurName("Position"), BlurName("World"), BlurName("PosProjected"));
    NiMaterialResource* uvIn = context.m_spInputs->AddOutputResource(BlurName("float2"), BlurName("TexCoord"),
                                                                     BlurName(""), BlurName("UVSet0"));
    NiMaterialResource* uvOut = context.m_spOutputs->AddInputResource(
        BlurName("float2"), BlurName("TexCoord"), BlurName(""), BlurName("UVSet0"));

    uint32_t transformed = 0;
    uint32_t set = 0;
    NiVSMBlurVertexProgramDescriptor::Of(descriptor).GetOutputUV(0, transformed, set);
    NiMaterialResource* coordinate = nullptr;
    bool built = HandleTextureTransform(context, uvIn, coordinate, "Base", transformed != 0);
    if (built && coordinate != nullptr)
    {
        graph->Connect(uvOut, coordinate);
    }
    NiMaterialResource* worldPosition = nullptr;
    NiMaterialResource* projectionExtra = nullptr;
    built = built &&
            HandlePositionFragments(context, projectedInput, descriptor, 0, worldPosition, projectionExtra);
    return FinishProgramBuild(graph, built, name, descriptor, PROGRAM_VERTEX, uniforms);
}

NiGPUProgram* NiVSMBlurMaterial::GetPixelProgram(const NiFragmentDescriptor& descriptor,
                                                 NiMaterialResourceArray& uniforms)
{
    char name[NiFragmentDescriptor::kProgramNameSize];
    NiGPUProgram* cached = nullptr;
    NiGPUProgramCache* cache = BeginProgramBuild(descriptor, PROGRAM_PIXEL, uniforms, name, cached);
    if (cache == nullptr)
    {
        return cached;
    }
    const auto& p = NiVSMBlurPixelProgramDescriptor::Of(descriptor);
    ProgramContext context;
    context.m_spGraph = new NiMaterialProgramGraph(cache);
    context.m_spUniforms = new NiMaterialResourceProducerNode(BlurName("Uniforms"), BlurName("Uniform"));
    context.m_spStatics = new NiMaterialResourceProducerNode(BlurName("Statics"), BlurName("Static"));
    context.m_spInputs = new NiMaterialResourceProducerNode(BlurName("VertexOut"), BlurName("Vertex"));
    context.m_spOutputs = new NiMaterialResourceConsumerNode(BlurName("PixelOut"), BlurName("Pixel"));
    NiMaterialProgramGraph* graph = context.m_spGraph;
    graph->AddNode(context.m_spUniforms);
    graph->AddNode(context.m_spStatics);
    graph->AddNode(context.m_spInputs);
    graph->AddNode(context.m_spOutputs);
    context.m_spInputs->AddOutputResource(BlurName("float4"), BlurName("Position"), BlurName("World"),
                                          BlurName("PosProjected"));
    NiMaterialResource* colorIn = context.m_spOutputs->AddInputResource(BlurName("float4"), BlurName("Color"),
                                                                        BlurName(""), BlurName("Color"));
    NiMaterialResource* uv = context.m_spInputs->AddOutputResource(BlurName("float2"), BlurName("TexCoord"),
                                                                   BlurName(""), BlurName("UVSet0"));

    const char* fragmentName = p.GetAPPLYMODE() == 1 ? "VertBlurSample" : "HorzBlurSample";
    NiMaterialResource* color = nullptr;
    NiMaterialNodePtr fragment;
    if (!HandleBlurSample(context, uv, color, fragment, fragmentName, p.GetBLURKERNELSIZE() + 1))
    {
        return nullptr;
    }
    graph->ConnectOutputByName(fragment, BlurName("ColorOut"), colorIn);
    return graph->WriteProgram(name, PROGRAM_PIXEL, uniforms);
}
