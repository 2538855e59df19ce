// The D3D shader: pass bookkeeping and the per-geometry pipeline.
#include "engine/dx9/shaders/NiD3DShader.h"

#include "engine/core/NiExtraData.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiD3DVertexDeclarationBase.h"
#include "engine/dx9/resources/NiDX9IndexBufferManager.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiDX9LightManager.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiShaderConstantMapEntry.h"
#include "engine/scene/NiSCMExtraData.h"
#include "platform/d3d9/D3D9Interfaces.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(NiD3DShader, NiD3DShaderInterface);

namespace
{

uint32_t CountObjectEntries(const NiD3DShaderConstantMap* map)
{
    if (map == nullptr)
    {
        return 0;
    }
    uint32_t count = 0;
    for (uint32_t i = 0; i < map->GetEntryCount(); ++i)
    {
        const NiShaderConstantMapEntry* entry = map->GetEntryAtIndex(i);
        if (entry != nullptr && entry->IsAttribute())
        {
            ++count;
        }
    }
    return count;
}

// Fills the record's list from the map's per-object entries whose extra data the geometry has.
void FillObjectEntries(const NiD3DShaderConstantMap* map, NiGeometry* geometry, bool shaderWide,
                       NiSCMExtraData::Entry* table, uint32_t capacity, uint32_t& used)
{
    if (map == nullptr || table == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < map->GetEntryCount() && used < capacity; ++i)
    {
        const NiShaderConstantMapEntry* entry = map->GetEntryAtIndex(i);
        if (entry == nullptr || !entry->IsAttribute())
        {
            continue;
        }
        NiExtraData* extra = geometry->GetExtraData(entry->GetKey());
        if (extra == nullptr)
        {
            continue;
        }
        table[used].m_uiFirst = (entry->GetShaderRegister() & 0xFFFFu) | (shaderWide ? 0xFF0000u : 0u);
        table[used].m_pkExtraData = extra;
        ++used;
    }
}

d3d::Matrix WorldMatrix(const NiTransform& world)
{
    d3d::Matrix matrix;
    for (uint32_t r = 0; r < 3; ++r)
    {
        for (uint32_t c = 0; c < 3; ++c)
        {
            matrix.m[r][c] = world.m_Rotate.GetEntry(c, r) * world.m_fScale;
        }
    }
    matrix.m[3][0] = world.m_Translate.x;
    matrix.m[3][1] = world.m_Translate.y;
    matrix.m[3][2] = world.m_Translate.z;
    matrix.m[3][3] = 1.0f;
    return matrix;
}
} // namespace

NiD3DShader::NiD3DShader()
{
    m_kPasses.reserve(2);
}

NiD3DShader::~NiD3DShader()
{
    // The factory keeps plain pointers to the shaders it hands out: a shader that goes leaves it,
    // under its own implementation and, as the default one, under -1.
    NiShaderFactory* const factory = NiShaderFactory::GetInstance();
    if (factory != nullptr && GetName().Exists() && GetName().GetLength() != 0)
    {
        const char* const name = GetName();
        if (factory->FindShader(name, GetImplementation()) == this)
        {
            factory->RemoveShader(name, GetImplementation());
        }
        if (IsDefaultImplementation() && factory->FindShader(name, static_cast<uint32_t>(-1)) == this)
        {
            factory->RemoveShader(name, static_cast<uint32_t>(-1));
        }
    }
    if (m_pkD3DRenderer != nullptr)
    {
        m_pkD3DRenderer->ReleaseD3DShader(this);
    }
    NiD3DRenderStateGroup::ReleaseRenderStateGroup(m_pkRenderStateGroup);
    m_pkRenderStateGroup = nullptr;
    ResetPasses();
    m_spPixelConstantMap = nullptr;
    m_spVertexConstantMap = nullptr;
    m_spShaderDecl = nullptr;
}

NiD3DPass* NiD3DShader::GetPass(uint32_t index) const
{
    return index < m_kPasses.size() ? m_kPasses[index] : nullptr;
}

void NiD3DShader::SetPass(uint32_t index, NiD3DPass* pass)
{
    if (index >= m_kPasses.size())
    {
        m_kPasses.resize(index + 1, nullptr);
    }
    NiD3DPass* old = m_kPasses[index];
    if (pass != nullptr)
    {
        pass->IncRefCount();
    }
    m_kPasses[index] = pass;
    if (old != nullptr)
    {
        old->DecRefCount();
    }
    if (pass != nullptr && index + 1 > m_uiPassCount)
    {
        m_uiPassCount = index + 1;
    }
}

void NiD3DShader::SetCurrentPass(NiD3DPass* pass)
{
    if (pass != nullptr)
    {
        pass->IncRefCount();
    }
    NiD3DPass* old = m_pkCurrentPass;
    m_pkCurrentPass = pass;
    if (old != nullptr)
    {
        old->DecRefCount();
    }
}

NiD3DShaderConstantMap* NiD3DShader::GetPixelConstantMap() const
{
    return m_spPixelConstantMap;
}
void NiD3DShader::SetPixelConstantMap(NiD3DShaderConstantMap* map)
{
    m_spPixelConstantMap = map;
}
NiD3DShaderConstantMap* NiD3DShader::GetVertexConstantMap() const
{
    return m_spVertexConstantMap;
}
void NiD3DShader::SetVertexConstantMap(NiD3DShaderConstantMap* map)
{
    m_spVertexConstantMap = map;
}

NiShaderDeclaration* NiD3DShader::GetShaderDecl() const
{
    return m_spShaderDecl;
}

void NiD3DShader::SetShaderDecl(NiShaderDeclaration* declaration)
{
    m_spShaderDecl = declaration;
}

bool NiD3DShader::SetApplyPropertyState(bool apply)
{
    m_bUsePropertyState = apply;
    return true;
}

void NiD3DShader::ResetPasses()
{
    for (uint32_t i = 0; i < m_kPasses.size(); ++i)
    {
        NiD3DPass* pass = m_kPasses[i];
        m_kPasses[i] = nullptr;
        if (pass != nullptr)
        {
            pass->DecRefCount();
        }
    }
    SetCurrentPass(nullptr);
    m_uiPassCount = 0;
    m_uiCurrentPass = 0;
}

uint32_t NiD3DShader::FirstPass()
{
    m_uiCurrentPass = 0;
    SetCurrentPass(GetPass(0));
    return m_uiPassCount;
}

uint32_t NiD3DShader::NextPass()
{
    if (m_pkCurrentPass != nullptr)
    {
        m_pkCurrentPass->PostProcessRenderingPass(m_uiCurrentPass);
    }
    ++m_uiCurrentPass;
    if (m_uiCurrentPass >= m_uiPassCount)
    {
        m_uiCurrentPass = m_uiPassCount;
        return 0;
    }
    SetCurrentPass(GetPass(m_uiCurrentPass));
    return m_uiPassCount - m_uiCurrentPass;
}

bool NiD3DShader::SetupGeometry(NiGeometry* geometry)
{
    if (geometry == nullptr)
    {
        return true;
    }
    const NiFixedString& name = GetSCMDataName();
    if (name.Exists())
    {
        geometry->RemoveExtraData(name);
    }
    uint32_t pixelCount = CountObjectEntries(m_spPixelConstantMap) * m_uiPassCount;
    uint32_t vertexCount = CountObjectEntries(m_spVertexConstantMap) * m_uiPassCount;
    for (uint32_t i = 0; i < m_uiPassCount; ++i)
    {
        const NiD3DPass* pass = GetPass(i);
        if (pass != nullptr)
        {
            pixelCount += CountObjectEntries(pass->GetPixelConstantMap());
            vertexCount += CountObjectEntries(pass->GetVertexConstantMap());
        }
    }
    if ((pixelCount == 0 && vertexCount == 0) || !name.Exists())
    {
        return true;
    }
    auto* record = new NiSCMExtraData(name, pixelCount, vertexCount);
    uint32_t pixelUsed = 0;
    uint32_t vertexUsed = 0;
    for (uint32_t i = 0; i < m_uiPassCount; ++i)
    {
        FillObjectEntries(m_spPixelConstantMap, geometry, true, record->GetTable(0), pixelCount, pixelUsed);
        FillObjectEntries(m_spVertexConstantMap, geometry, true, record->GetTable(1), vertexCount,
                          vertexUsed);
        const NiD3DPass* pass = GetPass(i);
        if (pass != nullptr)
        {
            FillObjectEntries(pass->GetPixelConstantMap(), geometry, false, record->GetTable(0), pixelCount,
                              pixelUsed);
            FillObjectEntries(pass->GetVertexConstantMap(), geometry, false, record->GetTable(1), vertexCount,
                              vertexUsed);
        }
    }
    geometry->AddExtraData(name, record);
    return true;
}

uint32_t NiD3DShader::PreProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                         const NiPropertyState* propertyState,
                                         const NiDynamicEffectState* effectState, const NiTransform&,
                                         const NiBound&)
{
    if (!IsInitialized())
    {
        return static_cast<uint32_t>(-1);
    }
    if (m_bUsePropertyState && m_pkD3DRenderState != nullptr)
    {
        m_pkD3DRenderState->SetProperties(propertyState);
    }
    if (m_bUseLightManager && m_pkD3DRenderer != nullptr && m_pkD3DRenderer->GetLightManager() != nullptr)
    {
        const auto* texturing =
            propertyState != nullptr
                ? static_cast<const NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING))
                : nullptr;
        const auto* vertexColors = propertyState != nullptr
                                       ? static_cast<const NiVertexColorProperty*>(
                                             propertyState->GetProperty(NiProperty::VERTEX_COLOR))
                                       : nullptr;
        m_pkD3DRenderer->GetLightManager()->SetState(texturing, effectState, vertexColors);
    }
    if (m_pkRenderStateGroup != nullptr)
    {
        m_pkRenderStateGroup->SetRenderStates();
    }
    return 0;
}

uint32_t NiD3DShader::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                     const NiPropertyState*, const NiDynamicEffectState*, const NiTransform&,
                                     const NiBound&)
{
    return 0;
}

uint32_t NiD3DShader::SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                         NiGeometryBufferData* bufferData,
                                         const NiPropertyState* propertyState,
                                         const NiDynamicEffectState* effectState, const NiTransform& world,
                                         const NiBound& worldBound)
{
    if (m_pkCurrentPass == nullptr)
    {
        return 0;
    }
    return m_pkCurrentPass->SetupRenderingPass(geometry, skin, bufferData, propertyState, effectState, world,
                                               worldBound);
}

uint32_t NiD3DShader::SetupTransformations(NiGeometry*, const NiSkinInstance* skin,
                                           const NiSkinPartition::Partition* partition, NiGeometryBufferData*,
                                           const NiPropertyState*, const NiDynamicEffectState*,
                                           const NiTransform& world, const NiBound&)
{
    if (m_pkD3DRenderState == nullptr)
    {
        return 0;
    }
    if (partition != nullptr)
    {
        if (m_uiCurrentPass == 0 && m_pkD3DRenderer != nullptr)
        {
            m_pkD3DRenderer->CalculateBoneMatrices(skin, world, false, 4, false);
        }
        m_pkD3DRenderState->SetBoneCount(partition->m_usBonesPerVertex);
        if (m_pkD3DRenderer != nullptr)
        {
            m_pkD3DRenderer->SetSkinnedModelTransforms(world, skin, partition);
        }
        return 0;
    }
    if (m_uiCurrentPass == 0)
    {
        m_pkD3DRenderState->SetBoneCount(0);
        if (m_pkD3DRenderer != nullptr)
        {
            m_pkD3DRenderer->SetModelTransform(world, true);
        }
        else if (m_pkD3DDevice != nullptr)
        {
            m_pkD3DDevice->SetTransform(d3d::TransformWorldMatrix(0), WorldMatrix(world));
            m_pkD3DRenderState->UpdateNormalizeNormals(world);
        }
    }
    return 0;
}

uint32_t NiD3DShader::SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,
                                          const NiSkinPartition::Partition* partition,
                                          NiGeometryBufferData* bufferData,
                                          const NiPropertyState* propertyState,
                                          const NiDynamicEffectState* effectState, const NiTransform& world,
                                          const NiBound& worldBound)
{
    if (geometry != nullptr && GetSCMDataName().Exists())
    {
        auto* record = static_cast<NiSCMExtraData*>(geometry->GetExtraData(GetSCMDataName()));
        if (record != nullptr)
        {
            record->ResetCursors();
        }
    }
    if (m_pkCurrentPass == nullptr)
    {
        return 0;
    }
    const uint32_t result =
        m_pkCurrentPass->SetupShaderPrograms(geometry, skin, partition, bufferData, propertyState,
                                             effectState, world, worldBound, m_uiCurrentPass);
    auto* skinInstance = const_cast<NiSkinInstance*>(skin);
    if (m_spPixelConstantMap != nullptr && m_pkCurrentPass->GetPixelShader() != nullptr)
    {
        m_spPixelConstantMap->SetShaderConstants(m_pkCurrentPass->GetPixelShader(), geometry, skinInstance,
                                                 partition, bufferData, propertyState, effectState, world,
                                                 worldBound, m_uiCurrentPass, true);
    }
    if (m_spVertexConstantMap != nullptr && m_pkCurrentPass->GetVertexShader() != nullptr)
    {
        m_spVertexConstantMap->SetShaderConstants(m_pkCurrentPass->GetVertexShader(), geometry, skinInstance,
                                                  partition, bufferData, propertyState, effectState, world,
                                                  worldBound, m_uiCurrentPass, true);
    }
    if (m_uiCurrentPass == 0 && geometry != nullptr && m_pkD3DRenderState != nullptr)
    {
        auto* declaration = NiDynamicCast(NiD3DVertexDeclarationBase, geometry->GetShaderDeclaration());
        if (declaration != nullptr)
        {
            m_pkD3DRenderState->SetDeclaration(declaration->GetD3DDeclaration());
        }
    }
    return result;
}

NiGeometryBufferData* NiD3DShader::PrepareGeometryForRendering(NiGeometry* geometry,
                                                               const NiSkinPartition::Partition* partition,
                                                               NiGeometryBufferData* bufferData,
                                                               const NiPropertyState*)
{
    NiGeometryBufferData* buffer = bufferData;
    NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    const bool isVolatile = data != nullptr && data->GetConsistency() == NiGeometryData::VOLATILE;
    if (data != nullptr && (m_uiCurrentPass == 0 || (isVolatile && partition != nullptr)))
    {
        buffer = static_cast<NiGeometryBufferData*>(partition != nullptr ? partition->m_pvRendererData
                                                                         : data->GetRendererData());
        if (buffer == nullptr)
        {
            return nullptr;
        }
        if (geometry->GetShaderDeclaration() == nullptr)
        {
            NiShaderDeclaration::CreateDeclarationForGeometry(geometry);
        }
        const bool packed = buffer->IsComplete();
        if (!(packed && data->GetConsistency() == NiGeometryData::STATIC))
        {
            auto* declaration = NiDynamicCast(NiD3DVertexDeclarationBase, geometry->GetShaderDeclaration());
            uint16_t dirty = data->GetDirtyFlags();
            const uint32_t streams = declaration != nullptr ? declaration->GetStreamCount() : 1;
            if (isVolatile || !packed || buffer->GetStreamCount() != streams)
            {
                dirty = NiGeometryData::DIRTY_MASK;
                if (buffer->GetStreamCount() != streams)
                {
                    buffer->SetStreamCount(streams);
                }
            }
            auto* skin = geometry->GetSkinInstance();
            NiDX9VertexBufferManager* vertexBuffers =
                m_pkD3DRenderer != nullptr ? m_pkD3DRenderer->GetVBManager() : nullptr;
            // Skinned vertices move with their bones: a new frame repacks positions and normals.
            if (skin != nullptr && vertexBuffers != nullptr &&
                m_pkD3DRenderer->UpdateSkinPackCounter(skin, vertexBuffers->GetFrameCounter()))
            {
                dirty |= NiGeometryData::VERTEX_MASK | NiGeometryData::NORMAL_MASK;
            }
            auto* writablePartition = const_cast<NiSkinPartition::Partition*>(partition);
            if ((dirty & ~0x10u) != 0)
            {
                for (uint32_t stream = 0; stream < streams; ++stream)
                {
                    NiVBChip* chip = declaration != nullptr
                                         ? declaration->PackStream(data, skin, writablePartition, dirty,
                                                                   buffer->GetVBChip(stream), stream, nullptr)
                                         : nullptr;
                    if (chip == nullptr && streams == 1 && vertexBuffers != nullptr)
                    {
                        chip = partition != nullptr
                                   ? vertexBuffers->PackSkinnedVertices(data, writablePartition, dirty,
                                                                        buffer->GetVBChip(stream), nullptr)
                                   : vertexBuffers->PackVertices(data, partition == nullptr ? skin : nullptr,
                                                                 dirty, buffer->GetVBChip(stream), nullptr);
                    }
                    if (chip == nullptr)
                    {
                        break;
                    }
                    buffer->SetVBChip(stream, chip);
                }
            }
            if (m_pkD3DRenderer != nullptr)
            {
                m_pkD3DRenderer->PackIndices(buffer, data, partition, !packed || (dirty & 0x30u) != 0);
            }
            data->ClearDirtyFlags();
        }
    }
    if (buffer == nullptr || m_pkD3DDevice == nullptr)
    {
        return buffer;
    }
    for (uint32_t stream = 0; stream < buffer->GetStreamCount(); ++stream)
    {
        const NiVBChip* chip = buffer->GetVBChip(stream);
        m_pkD3DDevice->SetStreamSource(stream, chip != nullptr ? chip->m_pkVB : nullptr, 0,
                                       buffer->GetVertexStride(stream));
    }
    m_pkD3DDevice->SetIndices(buffer->GetIndexBuffer());
    return buffer;
}

uint32_t NiD3DShader::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                          const NiPropertyState*, const NiDynamicEffectState*,
                                          const NiTransform&, const NiBound&)
{
    if (m_pkRenderStateGroup != nullptr)
    {
        m_pkRenderStateGroup->RestoreRenderStates();
    }
    return 0;
}

bool NiD3DShader::GetVertexInputSemantics(NiShaderDeclaration::SemanticDesc* semantics)
{
    if (m_spShaderDecl == nullptr)
    {
        semantics[0].m_uiUsageIndex = NiShaderDeclaration::kUseDefaults;
        return false;
    }
    uint32_t used = 0;
    for (uint32_t stream = 0; stream < m_spShaderDecl->GetStreamCount() && used < kMaxDeclarationEntries;
         ++stream)
    {
        const uint32_t entries = m_spShaderDecl->GetEntriesInUse(stream);
        for (uint32_t i = 0; i < entries && used < kMaxDeclarationEntries; ++i)
        {
            const NiShaderDeclaration::Entry* entry = m_spShaderDecl->GetEntry(i, stream);
            if (entry == nullptr)
            {
                continue;
            }
            NiShaderDeclaration::SemanticDesc& out = semantics[used++];
            out.m_uiStreamIndex = stream;
            out.m_eInput = entry->m_eInput;
            out.m_eType = entry->m_eType;
            out.m_kUsage = entry->m_kUsage;
            out.m_uiUsageIndex = entry->m_uiUsageIndex;
            out.m_uiExtraData = entry->m_uiExtraData;
        }
    }
    semantics[used].m_uiUsageIndex = NiShaderDeclaration::kEndOfList;
    return true;
}

void NiD3DShader::DestroyRendererData()
{
    for (uint32_t i = 0; i < m_uiPassCount; ++i)
    {
        NiD3DPass* pass = GetPass(i);
        if (pass == nullptr)
        {
            continue;
        }
        if (pass->GetPixelShader() != nullptr)
        {
            pass->GetPixelShader()->DestroyRendererData();
        }
        if (pass->GetVertexShader() != nullptr)
        {
            pass->GetVertexShader()->DestroyRendererData();
        }
    }
    SetInitialized(false);
}

void NiD3DShader::RecreateRendererData()
{
    if (m_pkD3DRenderer == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < m_uiPassCount; ++i)
    {
        NiD3DPass* pass = GetPass(i);
        if (pass == nullptr)
        {
            continue;
        }
        if (pass->GetPixelShader() != nullptr)
        {
            pass->GetPixelShader()->RecreateRendererData();
        }
        if (pass->GetVertexShader() != nullptr)
        {
            pass->GetVertexShader()->RecreateRendererData();
        }
    }
    SetInitialized(true);
}

bool NiD3DShader::GetVSPresentAllPasses() const
{
    for (uint32_t i = 0; i < m_uiPassCount; ++i)
    {
        const NiD3DPass* pass = GetPass(i);
        if (pass == nullptr || pass->GetVertexShader() == nullptr)
        {
            return false;
        }
    }
    return true;
}

bool NiD3DShader::GetVSPresentAnyPass() const
{
    for (uint32_t i = 0; i < m_uiPassCount; ++i)
    {
        const NiD3DPass* pass = GetPass(i);
        if (pass != nullptr && pass->GetVertexShader() != nullptr)
        {
            return true;
        }
    }
    return false;
}

bool NiD3DShader::GetPSPresentAllPasses() const
{
    for (uint32_t i = 0; i < m_uiPassCount; ++i)
    {
        const NiD3DPass* pass = GetPass(i);
        if (pass == nullptr || pass->GetPixelShader() == nullptr)
        {
            return false;
        }
    }
    return true;
}

bool NiD3DShader::GetPSPresentAnyPass() const
{
    for (uint32_t i = 0; i < m_uiPassCount; ++i)
    {
        const NiD3DPass* pass = GetPass(i);
        if (pass != nullptr && pass->GetPixelShader() != nullptr)
        {
            return true;
        }
    }
    return false;
}
