// The fragment material's find-or-build flow, its shader and failure tables, program lookups by
// name, constant registration by resource source, and the fallback protocol.
#include "engine/materials/NiFragmentMaterial.h"

#include "engine/core/NiGPUProgram.h"
#include "engine/core/NiGlobalConstantEntry.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShaderAttributeEntry.h"
#include "engine/core/NiShaderConstantMap.h"
#include "engine/core/NiShaderConstantNames.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/materials/NiMaterialNode.h"
#include "engine/materials/NiMaterialProgramGraph.h"

#include <cstdio>
#include <cstring>
#include <memory>

const NiRTTI NiFragmentMaterial::ms_RTTI("NiFragmentMaterial", &NiMaterial::ms_RTTI);

namespace
{
// Uniform names are formatted into buffers of this size.
constexpr size_t kNameBufferSize = 256;

const char* TextOf(const NiFixedString& text)
{
    const char* characters = text;
    return characters != nullptr ? characters : "";
}

NiFixedString ProgramNameOf(const NiFragmentDescriptor& descriptor)
{
    char name[NiFragmentDescriptor::kProgramNameSize];
    descriptor.GetProgramName(name);
    return NiFixedString(name);
}
} // namespace

NiFragmentMaterial::NiFragmentMaterial(const NiFixedString& name, NiFragmentNodeLibrary* library,
                                       uint16_t vertexVersion, uint16_t geometryVersion,
                                       uint16_t pixelVersion, bool createCaches)
    : NiMaterial(name), m_usVertexVersion(vertexVersion), m_usGeometryVersion(geometryVersion),
      m_usPixelVersion(pixelVersion)
{
    m_kLibraries.Add(library);
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (createCaches && renderer != nullptr)
    {
        NiGPUProgramCache* vertexCache = nullptr;
        NiGPUProgramCache* pixelCache = nullptr;
        // The material's name and version words name its cache files and stamp their programs.
        renderer->CreateMaterialGPUProgramCaches(GetName(), GetProgramVersion(PROGRAM_VERTEX),
                                                 GetProgramVersion(PROGRAM_PIXEL), vertexCache, pixelCache);
        if (vertexCache != nullptr)
        {
            SetProgramCache(vertexCache, PROGRAM_VERTEX);
        }
        if (pixelCache != nullptr)
        {
            SetProgramCache(pixelCache, PROGRAM_PIXEL);
        }
    }
}

NiFragmentMaterial::~NiFragmentMaterial()
{
    RemoveAllFallbacks();
    for (uint32_t i = 0; i < kBucketCount; ++i)
    {
        m_akShaders[i].RemoveAll();
        m_akFailures[i].RemoveAll();
    }
    for (NiGPUProgramCachePtr& cache : m_aspProgramCache)
    {
        cache = nullptr;
    }
    m_kLibraries.RemoveAll();
}

bool NiFragmentMaterial::IsShaderCurrent(NiShader* shader, NiGeometry* geometry, NiSkinInstance* skin,
                                         NiPropertyState* propertyState, NiDynamicEffectState* effectState,
                                         uint32_t)
{
    if (shader == nullptr)
    {
        return false;
    }
    const NiFragmentDescriptor* current =
        NiFragmentShaderInstanceDescriptor::GetDescriptorOf(shader->GetShaderInstanceDesc());
    if (current == nullptr)
    {
        return false;
    }
    // The check runs for every geometry drawn: the scratch record keeps the identifier of the
    // last check, so that describing a geometry of the same kind counts no string reference.
    for (uint32_t& word : m_kScratch.m_auiWords)
    {
        word = 0;
    }
    if (GenerateDescriptor(geometry, skin, propertyState, effectState, m_kScratch))
    {
        return *current == m_kScratch;
    }
    // A refused description may have left the record as it was: judge a fresh one instead.
    NiFragmentDescriptor descriptor;
    GenerateDescriptor(geometry, skin, propertyState, effectState, descriptor);
    return *current == descriptor;
}

NiShader* NiFragmentMaterial::GetCurrentShader(NiGeometry* geometry, NiSkinInstance* skin,
                                               NiPropertyState* propertyState,
                                               NiDynamicEffectState* effectState, uint32_t)
{
    NiFragmentDescriptor descriptor;
    if (!GenerateDescriptor(geometry, skin, propertyState, effectState, descriptor))
    {
        return nullptr;
    }
    return GetShaderForDescriptor(descriptor);
}

void NiFragmentMaterial::UnloadShaders()
{
    for (NiTObjectSet<NiShaderPtr>& bucket : m_akShaders)
    {
        bucket.RemoveAll();
    }
    for (NiGPUProgramCache* cache : m_aspProgramCache)
    {
        if (cache != nullptr)
        {
            cache->Clear();
        }
    }
}

void NiFragmentMaterial::SetWorkingDirectory(const char* path)
{
    const NiFixedString directory(path);
    for (NiGPUProgramCache* cache : m_aspProgramCache)
    {
        if (cache != nullptr)
        {
            cache->SetWorkingDirectory(directory);
        }
    }
}

bool NiFragmentMaterial::PrecacheShaderForDescriptor(const NiFragmentDescriptor& descriptor)
{
    return GetShaderForDescriptor(descriptor) != nullptr;
}

bool NiFragmentMaterial::PrecacheShaderForGeometry(NiGeometry* geometry, NiSkinInstance* skin,
                                                   NiPropertyState* propertyState,
                                                   NiDynamicEffectState* effectState, uint32_t)
{
    NiFragmentDescriptor descriptor;
    if (!GenerateDescriptor(geometry, skin, propertyState, effectState, descriptor))
    {
        return false;
    }
    return PrecacheShaderForDescriptor(descriptor);
}

void NiFragmentMaterial::SetProgramCache(NiGPUProgramCache* cache, uint32_t programKind)
{
    if (programKind >= PROGRAM_KIND_COUNT)
    {
        return;
    }
    if (m_aspProgramCache[programKind] != cache)
    {
        // Shaders made with the old cache's programs are dropped.
        for (NiTObjectSet<NiShaderPtr>& bucket : m_akShaders)
        {
            bucket.RemoveAll();
        }
    }
    m_aspProgramCache[programKind] = cache;
}

NiGPUProgramCache* NiFragmentMaterial::GetProgramCache(uint32_t programKind) const
{
    return programKind < PROGRAM_KIND_COUNT ? static_cast<NiGPUProgramCache*>(m_aspProgramCache[programKind])
                                            : nullptr;
}

void NiFragmentMaterial::LoadProgramCaches()
{
    for (NiGPUProgramCache* cache : m_aspProgramCache)
    {
        if (cache != nullptr)
        {
            cache->Load();
        }
    }
}

uint32_t NiFragmentMaterial::HashDescriptor(const NiFragmentDescriptor& descriptor) const
{
    return descriptor.GetHash() % kBucketCount;
}

uint32_t NiFragmentMaterial::GetShaderBucket(const NiFragmentDescriptor& descriptor) const
{
    return descriptor.GetHash() % kBucketCount;
}

uint32_t NiFragmentMaterial::GetHLSLTypeID(const char* typeName) const
{
    struct Row
    {
        const char* text;
        uint32_t type;
    };
    static constexpr Row kRows[] = {
        {"bool", HLSL_BOOL},       {"int", HLSL_INT},          {"uint", HLSL_INT},
        {"float", HLSL_FLOAT},     {"float2", HLSL_FLOAT2},    {"float3", HLSL_FLOAT3},
        {"float4", HLSL_FLOAT4},   {"float3x3", HLSL_MATRIX3}, {"float4x4", HLSL_MATRIX4},
        {"sampler", HLSL_SAMPLER},
    };
    if (typeName == nullptr)
    {
        return HLSL_NONE;
    }
    for (const Row& row : kRows)
    {
        if (std::strcmp(row.text, typeName) == 0)
        {
            return row.type;
        }
    }
    return HLSL_NONE;
}

NiFixedString NiFragmentMaterial::GetHLSLTypeName(uint32_t type) const
{
    switch (type)
    {
    case HLSL_BOOL:
        return NiFixedString("bool");
    case HLSL_INT:
        return NiFixedString("int");
    case HLSL_FLOAT:
        return NiFixedString("float");
    case HLSL_FLOAT2:
        return NiFixedString("float2");
    case HLSL_FLOAT3:
        return NiFixedString("float3");
    case HLSL_FLOAT4:
    case HLSL_COLOR:
        return NiFixedString("float4");
    case HLSL_MATRIX3:
        return NiFixedString("float4x3");
    case HLSL_MATRIX4:
        return NiFixedString("float4x4");
    case HLSL_SAMPLER:
        return NiFixedString("sampler");
    default:
        return NiFixedString();
    }
}

NiShader* NiFragmentMaterial::FindCachedShader(const NiFragmentDescriptor& descriptor) const
{
    const NiTObjectSet<NiShaderPtr>& bucket = m_akShaders[GetShaderBucket(descriptor)];
    for (uint32_t i = 0; i < bucket.GetSize(); ++i)
    {
        NiShader* shader = bucket.GetAt(i);
        const NiFragmentDescriptor* own =
            NiFragmentShaderInstanceDescriptor::GetDescriptorOf(shader->GetShaderInstanceDesc());
        if (own != nullptr && *own == descriptor)
        {
            return shader;
        }
    }
    return nullptr;
}

bool NiFragmentMaterial::IsFailedDescriptor(const NiFragmentDescriptor& descriptor) const
{
    const NiTObjectSet<NiFragmentDescriptor>& bucket = m_akFailures[GetShaderBucket(descriptor)];
    for (uint32_t i = 0; i < bucket.GetSize(); ++i)
    {
        if (bucket.GetAt(i) == descriptor)
        {
            return true;
        }
    }
    return false;
}

NiShader* NiFragmentMaterial::GetShaderForDescriptor(const NiFragmentDescriptor& descriptor)
{
    if (NiShader* found = FindCachedShader(descriptor))
    {
        return found;
    }
    if (IsFailedDescriptor(descriptor))
    {
        return nullptr;
    }

    const uint32_t maxPasses = m_uiMaxPassCount;
    std::unique_ptr<NiFragmentPassDescriptor[]> passes(new NiFragmentPassDescriptor[maxPasses]);
    const auto recordFailure = [&]() -> NiShader*
    {
        AddFailedDescriptor(descriptor);
        return nullptr;
    };

    uint32_t fallbackPosition = 0;
    NiFragmentFallbackFunc fallback = nullptr;
    uint32_t userWord = 0;
    uint32_t passCount = 0;
    bool setUp = true;
    bool failedBefore = false;
    // A fallback that keeps asking for builds is cut off: no fallback can add more passes than
    // the array holds, so more rebuilds than that mean it is not converging.
    uint32_t rebuildsByFallback = 0;

    for (;;)
    {
        if (setUp)
        {
            fallback = nullptr;
            while (fallbackPosition < m_kFallbacks.size() && fallback == nullptr)
            {
                fallback = m_kFallbacks[fallbackPosition++];
            }
            setUp = false;
            userWord = 0;
            rebuildsByFallback = 0;
            for (uint32_t i = 0; i < maxPasses; ++i)
            {
                NiFragmentPassDescriptor& pass = passes[i];
                pass.m_bSetsModelTransform = 0;
                pass.m_bAlphaOverride = 0;
                pass.m_bAlphaBlend = 0;
                pass.m_bStartsPassGroup = 0;
                pass.m_uiSrcBlend = NiFragmentPassDescriptor::kBlendSrcAlpha;
                pass.m_uiDestBlend = NiFragmentPassDescriptor::kBlendInvSrcAlpha;
            }
            if (GenerateRenderPasses(descriptor, passes.get(), maxPasses, passCount) != 0)
            {
                return recordFailure();
            }
        }
        if (failedBefore && fallback == nullptr)
        {
            return recordFailure();
        }
        if (passCount == 0 || passCount > maxPasses)
        {
            return recordFailure();
        }
        NiShaderPtr shader = CreateShader(descriptor);
        if (shader == nullptr)
        {
            return recordFailure();
        }
        if (!SetupShaderDeclaration(shader, descriptor, passes.get(), passCount))
        {
            return recordFailure();
        }
        shader->SetApplyPropertyState(passes[0].m_bSetsModelTransform != 0);

        uint32_t error = 0;
        uint32_t failedIndex = 0;
        for (uint32_t i = 0; i < passCount; ++i)
        {
            const NiFragmentPassDescriptor& pass = passes[i];
            uint32_t index = 0;
            if (!shader->AppendRenderPass(index))
            {
                continue;
            }
            if (pass.m_bAlphaOverride &&
                !shader->SetAlphaOverride(index, pass.m_bAlphaBlend != 0, pass.m_bKeepSrcBlend != 0,
                                          pass.m_uiSrcBlend, pass.m_bKeepDestBlend != 0, pass.m_uiDestBlend))
            {
                return recordFailure();
            }
            error = SetupPassPrograms(pass.m_kVertexDesc, pass.m_kGeometryDesc, pass.m_kPixelDesc,
                                      pass.m_kObjectOffsets, shader, index);
            if (error != 0)
            {
                failedIndex = index;
                break;
            }
        }

        if (error == 0)
        {
            if (!shader->IsInitialized())
            {
                shader->Initialize();
            }
            AddCachedShader(shader);
            return shader;
        }

        failedBefore = true;
        shader = nullptr;
        if (fallback == nullptr)
        {
            continue; // records the failure at the top
        }
        if (fallback(descriptor, error, failedIndex, passes.get(), maxPasses, passCount, userWord))
        {
            if (++rebuildsByFallback > maxPasses)
            {
                return recordFailure();
            }
        }
        else
        {
            setUp = true;
        }
    }
}

uint32_t NiFragmentMaterial::SetupPassPrograms(
    const NiFragmentDescriptor& vertexDesc, const NiFragmentDescriptor& geometryDesc,
    const NiFragmentDescriptor& pixelDesc, const std::vector<NiFragmentPassDescriptor::ObjectOffset>& offsets,
    NiShader* shader, uint32_t passIndex)
{
    if (!shader->SupportsGenericConfiguration())
    {
        return kErrorGenericConfiguration;
    }
    NiMaterialResourceArray uniforms[3];
    NiGPUProgramPtr vertexProgram = GetVertexProgram(vertexDesc, uniforms[0]);
    NiGPUProgramPtr geometryProgram = GetGeometryProgram(geometryDesc, uniforms[1]);
    NiGPUProgramPtr pixelProgram = GetPixelProgram(pixelDesc, uniforms[2]);

    const uint32_t result = ValidatePrograms(vertexProgram, geometryProgram, pixelProgram);
    if (result != 0)
    {
        return result;
    }

    struct Step
    {
        NiGPUProgram* program;
        uint32_t kind;
        NiMaterialResourceArray* uniforms;
    };
    const Step steps[3] = {{vertexProgram, PROGRAM_VERTEX, &uniforms[0]},
                           {geometryProgram, PROGRAM_GEOMETRY, &uniforms[1]},
                           {pixelProgram, PROGRAM_PIXEL, &uniforms[2]}};
    for (const Step& step : steps)
    {
        if (step.program == nullptr)
        {
            continue;
        }
        uint32_t kind = step.kind;
        if (!shader->SetGPUProgram(passIndex, step.program, kind))
        {
            return kErrorGenericConfiguration;
        }
        NiShaderConstantMapPtr map = shader->CreateShaderConstantMap(passIndex, kind, 0);
        if (map == nullptr)
        {
            return kErrorConstantMap;
        }
        for (uint32_t i = 0; i < step.uniforms->GetSize(); ++i)
        {
            NiMaterialResource* resource = step.uniforms->GetAt(i);
            if (resource == nullptr)
            {
                continue;
            }
            if (!AddResourceToConstantMap(shader, map, resource, vertexDesc, geometryDesc, pixelDesc, offsets,
                                          passIndex, kind))
            {
                return kErrorConstantMap;
            }
        }
    }
    return 0;
}

NiGPUProgram* NiFragmentMaterial::FindProgram(const NiFragmentDescriptor& descriptor, uint32_t programKind,
                                              NiMaterialResourceArray& uniforms, bool& failed) const
{
    failed = false;
    NiGPUProgramCache* cache = GetProgramCache(programKind);
    if (cache == nullptr)
    {
        return nullptr;
    }
    return cache->FindCachedProgram(ProgramNameOf(descriptor), uniforms, failed);
}

NiGPUProgramCache* NiFragmentMaterial::BeginProgramBuild(const NiFragmentDescriptor& descriptor,
                                                         uint32_t programKind,
                                                         NiMaterialResourceArray& uniforms,
                                                         char (&name)[NiFragmentDescriptor::kProgramNameSize],
                                                         NiGPUProgram*& cached)
{
    cached = nullptr;
    NiGPUProgramCache* cache = GetProgramCache(programKind);
    if (cache == nullptr)
    {
        return nullptr;
    }
    descriptor.GetProgramName(name);
    bool failed = false;
    cached = cache->FindCachedProgram(NiFixedString(name), uniforms, failed);
    if (cached != nullptr || failed)
    {
        return nullptr;
    }
    return cache;
}

NiGPUProgram* NiFragmentMaterial::FinishProgramBuild(NiMaterialProgramGraph* graph, bool built,
                                                     const char* name, const NiFragmentDescriptor& descriptor,
                                                     uint32_t programKind, NiMaterialResourceArray& uniforms)
{
    if (built)
    {
        if (NiGPUProgram* program = graph->WriteProgram(name, programKind, uniforms))
        {
            return program;
        }
    }
    MarkProgramFailed(descriptor, programKind);
    return nullptr;
}

uint32_t NiFragmentMaterial::DeclarePositionEntries(NiShaderDeclaration* declaration, uint32_t transform)
{
    // The type the skinned programs read blend weights as; the declaration names no such type.
    constexpr uint32_t kBlendWeightsType = 3;
    uint32_t entry = 0;
    declaration->SetEntry(entry++, NiShaderDeclaration::SHADERPARAM_POSITION,
                          NiShaderDeclaration::PARAMTYPE_FLOAT3, 0);
    if (transform == 1 || transform == 2)
    {
        declaration->SetEntry(entry++, NiShaderDeclaration::SHADERPARAM_BLENDWEIGHT, kBlendWeightsType, 0);
    }
    if (transform == 1)
    {
        declaration->SetEntry(entry++, NiShaderDeclaration::SHADERPARAM_BLENDINDICES,
                              NiShaderDeclaration::PARAMTYPE_UBYTE4, 0);
    }
    return entry;
}

void NiFragmentMaterial::StartFirstPass(NiFragmentPassDescriptor& pass)
{
    pass.m_bSetsModelTransform = 1;
    pass.m_bStartsPassGroup = 1;
    pass.m_kObjectOffsets.clear();
    pass.m_kGeometryDesc.Clear();
    pass.m_kVertexDesc.Clear();
    pass.m_kPixelDesc.Clear();
}

NiGPUProgram* NiFragmentMaterial::GetVertexProgram(const NiFragmentDescriptor& descriptor,
                                                   NiMaterialResourceArray& uniforms)
{
    bool failed = false;
    return FindProgram(descriptor, PROGRAM_VERTEX, uniforms, failed);
}

NiGPUProgram* NiFragmentMaterial::GetGeometryProgram(const NiFragmentDescriptor& descriptor,
                                                     NiMaterialResourceArray& uniforms)
{
    bool failed = false;
    return FindProgram(descriptor, PROGRAM_GEOMETRY, uniforms, failed);
}

NiGPUProgram* NiFragmentMaterial::GetPixelProgram(const NiFragmentDescriptor& descriptor,
                                                  NiMaterialResourceArray& uniforms)
{
    bool failed = false;
    return FindProgram(descriptor, PROGRAM_PIXEL, uniforms, failed);
}

bool NiFragmentMaterial::AddResourceToConstantMap(
    NiShader* shader, NiShaderConstantMap* map, NiMaterialResource* resource, const NiFragmentDescriptor&,
    const NiFragmentDescriptor&, const NiFragmentDescriptor&,
    const std::vector<NiFragmentPassDescriptor::ObjectOffset>& offsets, uint32_t passIndex,
    uint32_t programKind)
{
    const uint32_t packed =
        (resource->GetCount() > 1 ? resource->GetCount() << 16 : 0u) + resource->GetObjectIndex();
    const auto offsetOf = [&](uint32_t type) -> uint32_t
    {
        for (const NiFragmentPassDescriptor::ObjectOffset& offset : offsets)
        {
            if (offset.m_uiProgramKind == programKind && offset.m_uiObjectType == type)
            {
                return offset.m_uiFirstIndex;
            }
        }
        return 0;
    };
    const NiFixedString& type = resource->GetType();
    const char* semantic = resource->GetSemantic();
    const char* variable = resource->GetVariable();

    // Object types 1-11 name scene objects; resources read back from a cache file may carry any
    // number, and an unknown type registers nothing.
    const uint32_t objectType = resource->GetObjectType();
    if (objectType > NiMaterialResource::OT_FOGMAP)
    {
        return false;
    }
    switch (resource->GetSource())
    {
    case NiMaterialResource::SOURCE_OBJECT:
        if (objectType == NiMaterialResource::OT_NONE)
        {
            return false;
        }
        return map->AddObjectEntry(semantic, 0, variable, resource->GetObjectIndex() + offsetOf(objectType),
                                   objectType) == NiShaderConstantMap::kOk;
    case NiMaterialResource::SOURCE_PREDEFINED:
        if (type == "sampler2D" || type == "samplerCUBE")
        {
            uint32_t sampler = 0xFFFFFFFFu;
            const uint32_t index = resource->GetObjectIndex() + (objectType != 0 ? offsetOf(objectType) : 0u);
            return shader->AppendTextureSampler(passIndex, sampler, resource->GetSemantic(),
                                                resource->GetVariable(), index);
        }
        return map->AddPredefinedEntry(semantic, packed, 0, variable) == NiShaderConstantMap::kOk;
    case NiMaterialResource::SOURCE_ATTRIBUTE:
    {
        if (type == "sampler")
        {
            return false;
        }
        const uint32_t kind = GetHLSLTypeID(type);
        const uint32_t size = NiShaderAttributeEntry::GetValueSize(kind);
        return map->AddAttributeEntry(variable, kind, packed, 0, 0, variable, size, size, nullptr, false) ==
               NiShaderConstantMap::kOk;
    }
    case NiMaterialResource::SOURCE_GLOBAL:
    {
        if (type == "sampler")
        {
            return false;
        }
        const uint32_t kind = GetHLSLTypeID(type);
        const uint32_t size = NiShaderAttributeEntry::GetValueSize(kind);
        const NiFixedString& name = resource->GetVariable();
        NiShaderFactory::RegisterGlobalShaderConstant(name, kind, size, nullptr);
        NiPointer<NiGlobalConstantEntry> entry = NiShaderFactory::GetGlobalShaderConstantEntry(name);
        const bool added = entry != nullptr &&
                           map->AddGlobalEntry(variable, kind, packed, 0, 0, variable, size, size,
                                               entry->GetDataSource(), false) == NiShaderConstantMap::kOk;
        NiShaderFactory::ReleaseGlobalShaderConstant(name);
        return added;
    }
    default:
        // Literals need no registration and are not expected among uniforms; sources 0 and
        // above 5 (possible from a damaged cache file) register nothing.
        return false;
    }
}

NiFixedString NiFragmentMaterial::GetUVSetName(uint32_t set) const
{
    char name[32];
    std::snprintf(name, sizeof(name), "UVSet%u", set);
    return NiFixedString(name);
}

NiMaterialResource* NiFragmentMaterial::AddTextureSampler(const ProgramContext& context,
                                                          const NiFixedString& name, uint32_t samplerKind,
                                                          uint32_t objectIndex, uint32_t objectType)
{
    if (context.m_spUniforms == nullptr)
    {
        return nullptr;
    }
    char variable[kNameBufferSize];
    if (objectIndex != 0)
    {
        std::snprintf(variable, sizeof(variable), "%s%u", TextOf(name), objectIndex);
    }
    else
    {
        std::snprintf(variable, sizeof(variable), "%s", TextOf(name));
    }
    return context.m_spUniforms->AddOutputResource(
        NiFixedString(samplerKind == 1 ? "samplerCUBE" : "sampler2D"), name, NiFixedString(),
        NiFixedString(variable), 1, NiMaterialResource::SOURCE_PREDEFINED, objectType, objectIndex);
}

NiMaterialResource* NiFragmentMaterial::AddPredefinedConstant(NiMaterialNode* node, uint32_t mapping,
                                                              uint32_t rows, uint32_t count, uint32_t extra)
{
    NiFixedString mappingName;
    NiShaderConstantNames::GetPredefinedName(mapping, mappingName);
    char variable[kNameBufferSize];
    std::snprintf(variable, sizeof(variable), "g_%s", TextOf(mappingName));
    return node->AddOutputResource(GetHLSLTypeName(NiShaderConstantNames::GetPredefinedType(mapping, rows)),
                                   mappingName, NiFixedString(), NiFixedString(variable), count,
                                   NiMaterialResource::SOURCE_PREDEFINED, 0, extra);
}

NiMaterialResource* NiFragmentMaterial::AddObjectConstant(NiMaterialNode* node, uint32_t mapping,
                                                          uint32_t objectType, uint32_t objectIndex,
                                                          const char* prefix, uint32_t count)
{
    NiFixedString mappingName;
    const NiShaderConstantNames::ObjectMappingInfo* info =
        NiShaderConstantNames::GetObjectMappingInfo(mapping);
    if (!NiShaderConstantNames::GetObjectName(mapping, mappingName) || !mappingName.Exists() ||
        info == nullptr)
    {
        return nullptr;
    }
    char variable[kNameBufferSize];
    if (objectIndex == 1)
    {
        std::snprintf(variable, sizeof(variable), "g_%s%s", prefix != nullptr ? prefix : "",
                      TextOf(mappingName));
    }
    else
    {
        std::snprintf(variable, sizeof(variable), "g_%s%s%u", prefix != nullptr ? prefix : "",
                      TextOf(mappingName), objectIndex);
    }
    return node->AddOutputResource(GetHLSLTypeName(info->m_type), mappingName, NiFixedString(),
                                   NiFixedString(variable), count, NiMaterialResource::SOURCE_OBJECT,
                                   objectType, objectIndex);
}

NiMaterialResource* NiFragmentMaterial::AddAttributeConstant(NiMaterialNode* node, const NiFixedString& name,
                                                             uint32_t type, uint32_t count)
{
    return node->AddOutputResource(GetHLSLTypeName(type), name, NiFixedString(), name, count,
                                   NiMaterialResource::SOURCE_ATTRIBUTE, 0, 0);
}

NiMaterialResource* NiFragmentMaterial::AddGlobalConstant(NiMaterialNode* node, const NiFixedString& name,
                                                          uint32_t type, uint32_t count)
{
    return node->AddOutputResource(GetHLSLTypeName(type), name, NiFixedString(), name, count,
                                   NiMaterialResource::SOURCE_GLOBAL, 0, 0);
}

NiMaterialNodePtr NiFragmentMaterial::GetFragmentNode(const NiFixedString& name) const
{
    for (uint32_t i = 0; i < m_kLibraries.GetSize(); ++i)
    {
        NiFragmentNodeLibrary* library = m_kLibraries.GetAt(i);
        if (library == nullptr)
        {
            continue;
        }
        if (NiMaterialNodePtr node = library->GetFragmentNode(name))
        {
            return node;
        }
    }
    return nullptr;
}

uint32_t NiFragmentMaterial::GetProgramVersion(uint32_t programKind) const
{
    uint32_t version = 0;
    switch (programKind)
    {
    case PROGRAM_VERTEX:
        version = uint32_t{m_usVertexVersion} << 16;
        break;
    case PROGRAM_PIXEL:
        version = uint32_t{m_usPixelVersion} << 16;
        break;
    case PROGRAM_GEOMETRY:
        version = uint32_t{m_usGeometryVersion} << 16;
        break;
    default:
        break;
    }
    for (uint32_t i = 0; i < m_kLibraries.GetSize(); ++i)
    {
        if (NiFragmentNodeLibrary* library = m_kLibraries.GetAt(i))
        {
            version += library->GetVersion();
        }
    }
    return version;
}

void NiFragmentMaterial::MarkProgramFailed(const NiFragmentDescriptor& programDesc, uint32_t programKind)
{
    NiGPUProgramCache* cache = GetProgramCache(programKind);
    if (cache == nullptr || cache->IsLocked())
    {
        return;
    }
    cache->AddFailedProgram(ProgramNameOf(programDesc));
}

uint32_t NiFragmentMaterial::GetHighestObjectOffset(const NiFragmentPassDescriptor* passes,
                                                    uint32_t passCount, uint32_t objectType)
{
    uint32_t highest = 0;
    for (uint32_t i = passCount; i-- > 0;)
    {
        for (const NiFragmentPassDescriptor::ObjectOffset& offset : passes[i].m_kObjectOffsets)
        {
            if (offset.m_uiObjectType == objectType && offset.m_uiFirstIndex > highest)
            {
                highest = offset.m_uiFirstIndex;
            }
        }
        if (passes[i].m_bStartsPassGroup)
        {
            break;
        }
    }
    return highest;
}

uint32_t NiFragmentMaterial::AddFallback(NiFragmentFallbackFunc function)
{
    m_kFallbacks.push_back(function);
    if (function != nullptr)
    {
        ++m_uiFallbackCount;
    }
    return static_cast<uint32_t>(m_kFallbacks.size() - 1);
}

bool NiFragmentMaterial::RemoveFallback(NiFragmentFallbackFunc function)
{
    const int32_t slot = FindFallback(function);
    return slot >= 0 && RemoveFallbackAt(static_cast<uint32_t>(slot));
}

bool NiFragmentMaterial::RemoveFallbackAt(uint32_t slot)
{
    if (slot >= m_kFallbacks.size() || m_kFallbacks[slot] == nullptr)
    {
        return false;
    }
    m_kFallbacks[slot] = nullptr;
    --m_uiFallbackCount;
    if (slot + 1 == m_kFallbacks.size())
    {
        m_kFallbacks.pop_back();
    }
    return true;
}

void NiFragmentMaterial::RemoveAllFallbacks()
{
    m_kFallbacks.clear();
    m_uiFallbackCount = 0;
}

int32_t NiFragmentMaterial::FindFallback(NiFragmentFallbackFunc function) const
{
    if (function == nullptr)
    {
        return -1;
    }
    for (size_t i = 0; i < m_kFallbacks.size(); ++i)
    {
        if (m_kFallbacks[i] == function)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

NiFragmentFallbackFunc NiFragmentMaterial::GetFallbackAt(uint32_t slot) const
{
    return slot < m_kFallbacks.size() ? m_kFallbacks[slot] : nullptr;
}

NiFragmentNodeLibrary* NiFragmentMaterial::GetLibraryAt(uint32_t index) const
{
    return index < m_kLibraries.GetSize() ? static_cast<NiFragmentNodeLibrary*>(m_kLibraries.GetAt(index))
                                          : nullptr;
}

void NiFragmentMaterial::AddCachedShader(NiShader* shader)
{
    const NiFragmentDescriptor* own =
        NiFragmentShaderInstanceDescriptor::GetDescriptorOf(shader->GetShaderInstanceDesc());
    m_akShaders[own != nullptr ? GetShaderBucket(*own) : 0].Add(shader);
}

bool NiFragmentMaterial::RemoveCachedShader(NiShader* shader)
{
    for (NiTObjectSet<NiShaderPtr>& bucket : m_akShaders)
    {
        const uint32_t index = bucket.Find(shader);
        if (index != NiTObjectSet<NiShaderPtr>::kNotFound)
        {
            bucket.RemoveAt(index);
            return true;
        }
    }
    return false;
}

void NiFragmentMaterial::AddFailedDescriptor(const NiFragmentDescriptor& descriptor)
{
    m_akFailures[GetShaderBucket(descriptor)].Add(descriptor);
}

uint32_t NiFragmentMaterial::GetCachedShaderCount() const
{
    uint32_t count = 0;
    for (const NiTObjectSet<NiShaderPtr>& bucket : m_akShaders)
    {
        count += bucket.GetSize();
    }
    return count;
}

uint32_t NiFragmentMaterial::GetFailedDescriptorCount() const
{
    uint32_t count = 0;
    for (const NiTObjectSet<NiFragmentDescriptor>& bucket : m_akFailures)
    {
        count += bucket.GetSize();
    }
    return count;
}

void NiFragmentMaterial::SetAutoSaveProgramCaches(bool on)
{
    NiRenderer::GetProgramCacheSettings().m_autoSave = on;
}

bool NiFragmentMaterial::GetAutoSaveProgramCaches()
{
    return NiRenderer::GetProgramCacheSettings().m_autoSave;
}

void NiFragmentMaterial::SetWriteProgramSources(bool on)
{
    NiRenderer::GetProgramCacheSettings().m_writeDebugFile = on;
}

bool NiFragmentMaterial::GetWriteProgramSources()
{
    return NiRenderer::GetProgramCacheSettings().m_writeDebugFile;
}

void NiFragmentMaterial::SetLoadProgramCaches(bool on)
{
    NiRenderer::GetProgramCacheSettings().m_loadOnDemand = on;
}

bool NiFragmentMaterial::GetLoadProgramCaches()
{
    return NiRenderer::GetProgramCacheSettings().m_loadOnDemand;
}

void NiFragmentMaterial::SetLockProgramCaches(bool on)
{
    NiRenderer::GetProgramCacheSettings().m_locked = on;
}

bool NiFragmentMaterial::GetLockProgramCaches()
{
    return NiRenderer::GetProgramCacheSettings().m_locked;
}

bool NiFragmentMaterial::IsFragmentMaterial(const NiMaterial* material)
{
    return material != nullptr && NiRTTI::Derives(material->GetRTTI(), &ms_RTTI);
}
