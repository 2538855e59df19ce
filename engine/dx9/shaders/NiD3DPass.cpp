// Passes: pooled, counted by their shader, and set up per draw through the render-state manager.
#include "engine/dx9/shaders/NiD3DPass.h"

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DObjectPool.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"

namespace d3d = plat::d3d9;

NiD3DObjectPool<NiD3DPass>* NiD3DPass::ms_pkPool = nullptr;
d3d::Device* NiD3DPass::ms_pkD3DDevice = nullptr;
NiDX9Renderer* NiD3DPass::ms_pkRenderer = nullptr;
NiDX9RenderState* NiD3DPass::ms_pkRenderState = nullptr;

namespace
{
NiCriticalSection& PassPoolLock()
{
    static NiCriticalSection lock;
    return lock;
}
} // namespace

NiD3DPass::NiD3DPass() = default;

NiD3DPass::~NiD3DPass()
{
    Clear();
}

void NiD3DPass::CreatePool()
{
    NiCriticalSectionGuard guard(PassPoolLock());
    if (ms_pkPool == nullptr)
    {
        ms_pkPool = new NiD3DObjectPool<NiD3DPass>(8);
    }
}

void NiD3DPass::DestroyPool()
{
    NiCriticalSectionGuard guard(PassPoolLock());
    delete ms_pkPool;
    ms_pkPool = nullptr;
}

void NiD3DPass::SetRenderer(NiDX9Renderer* renderer)
{
    d3d::Device* device = renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
    if (device != nullptr)
    {
        device->AddRef();
    }
    if (ms_pkD3DDevice != nullptr)
    {
        ms_pkD3DDevice->Release();
    }
    ms_pkD3DDevice = device;
    ms_pkRenderer = renderer;
    ms_pkRenderState = renderer != nullptr ? renderer->GetRenderState() : nullptr;
}

NiD3DPass* NiD3DPass::CreateNewPass()
{
    NiD3DPass* pass = nullptr;
    {
        NiCriticalSectionGuard guard(PassPoolLock());
        if (ms_pkPool == nullptr)
        {
            return nullptr;
        }
        pass = ms_pkPool->Take();
    }
    pass->m_iRefCount = 1;
    pass->m_bPooled = true;
    return pass;
}

void NiD3DPass::DecRefCount()
{
    if (--m_iRefCount <= 0)
    {
        m_iRefCount = 0;
        ReturnPassToPool(this);
    }
}

void NiD3DPass::Clear()
{
    m_spPixelConstantMap = nullptr;
    m_spPixelShader = nullptr;
    m_spVertexConstantMap = nullptr;
    m_spVertexShader = nullptr;
    NiD3DRenderStateGroup::ReleaseRenderStateGroup(m_pkRenderStateGroup);
    m_pkRenderStateGroup = nullptr;
    // Fixed-function passes never name programs: most passes have no text to let go.
    for (uint32_t i = 0; i < 3; ++i)
    {
        if (m_akPixelText[i].Exists())
        {
            m_akPixelText[i] = NiFixedString();
        }
        if (m_akVertexText[i].Exists())
        {
            m_akVertexText[i] = NiFixedString();
        }
    }
    for (NiD3DTextureStage*& stage : m_apkStages)
    {
        if (stage != nullptr)
        {
            NiD3DTextureStage* old = stage;
            stage = nullptr;
            old->DecRefCount();
        }
    }
    m_uiArraySize = 0;
    m_uiCurrentStage = 0;
    m_uiStageCount = 0;
    m_uiTexturedStageCount = 0;
    m_bSoftwareVP = false;
}

void NiD3DPass::ReturnPassToPool(NiD3DPass* pass)
{
    if (pass == nullptr)
    {
        return;
    }
    if (!pass->m_bPooled)
    {
        delete pass;
        return;
    }
    pass->Clear();
    NiCriticalSectionGuard guard(PassPoolLock());
    if (ms_pkPool != nullptr)
    {
        ms_pkPool->Return(pass);
    }
}

uint32_t NiD3DPass::SetStage(uint32_t index, NiD3DTextureStage* stage)
{
    if (index >= NiDX9RenderState::GetMaxSamplers() || index >= kMaxStages)
    {
        return 1;
    }
    NiD3DTextureStage* old = m_apkStages[index];
    if (stage != nullptr)
    {
        stage->IncRefCount();
    }
    m_apkStages[index] = stage;
    if (old != nullptr)
    {
        old->DecRefCount();
    }
    if (stage != nullptr)
    {
        if (index + 1 > m_uiArraySize)
        {
            m_uiArraySize = index + 1;
        }
        stage->SetStage(index);
        if (index == m_uiCurrentStage)
        {
            ++m_uiCurrentStage;
        }
        ++m_uiStageCount;
        if (stage->GetTexture() != nullptr)
        {
            ++m_uiTexturedStageCount;
        }
    }
    else
    {
        if (m_uiCurrentStage != 0 && index == m_uiCurrentStage - 1)
        {
            --m_uiCurrentStage;
        }
        while (m_uiArraySize > 0 && m_apkStages[m_uiArraySize - 1] == nullptr)
        {
            --m_uiArraySize;
        }
    }
    return 0;
}

bool NiD3DPass::HasRoomForStages(uint32_t count) const
{
    const uint32_t textures = NiDX9RenderState::GetMaxSimultaneousTextures();
    return textures >= count + m_uiTexturedStageCount && textures >= count + m_uiCurrentStage;
}

NiD3DRenderStateGroup* NiD3DPass::GetOrCreateRenderStateGroup()
{
    if (m_pkRenderStateGroup == nullptr)
    {
        m_pkRenderStateGroup = NiD3DRenderStateGroup::GetFreeRenderStateGroup();
    }
    return m_pkRenderStateGroup;
}

NiD3DPixelShader* NiD3DPass::GetPixelShader() const
{
    return m_spPixelShader;
}
void NiD3DPass::SetPixelShader(NiD3DPixelShader* program)
{
    m_spPixelShader = program;
}
NiD3DVertexShader* NiD3DPass::GetVertexShader() const
{
    return m_spVertexShader;
}
void NiD3DPass::SetVertexShader(NiD3DVertexShader* program)
{
    m_spVertexShader = program;
}
NiD3DShaderConstantMap* NiD3DPass::GetPixelConstantMap() const
{
    return m_spPixelConstantMap;
}
void NiD3DPass::SetPixelConstantMap(NiD3DShaderConstantMap* map)
{
    m_spPixelConstantMap = map;
}
NiD3DShaderConstantMap* NiD3DPass::GetVertexConstantMap() const
{
    return m_spVertexConstantMap;
}
void NiD3DPass::SetVertexConstantMap(NiD3DShaderConstantMap* map)
{
    m_spVertexConstantMap = map;
}

uint32_t NiD3DPass::SetupRenderingPass(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                       const NiPropertyState*, const NiDynamicEffectState*,
                                       const NiTransform&, const NiBound&)
{
    NiDX9RenderState* renderState = ms_pkRenderState;
    if (renderState == nullptr)
    {
        return 0;
    }
    if (renderState->GetRenderState(d3d::RS_SRGBWRITEENABLE) != 0)
    {
        renderState->SetRenderState(d3d::RS_SRGBWRITEENABLE, 0);
    }
    renderState->SetSoftwareVertexProcessing(
        m_spVertexShader != nullptr ? m_spVertexShader->GetSoftwareVertexProcessing() : m_bSoftwareVP);
    if (m_pkRenderStateGroup != nullptr)
    {
        m_pkRenderStateGroup->SetRenderStates();
    }
    uint32_t stage = 0;
    for (; stage < m_uiArraySize; ++stage)
    {
        NiD3DTextureStage* textureStage = m_apkStages[stage];
        if (textureStage == nullptr)
        {
            break;
        }
        textureStage->ApplyStage(stage);
    }
    if (stage < NiDX9RenderState::GetMaxSamplers())
    {
        NiD3DTextureStage::DisableStagesFrom(stage);
    }
    return stage > 0 ? 1 : 0;
}

uint32_t NiD3DPass::SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,
                                        const NiSkinPartition::Partition* partition,
                                        NiGeometryBufferData* bufferData,
                                        const NiPropertyState* propertyState,
                                        const NiDynamicEffectState* effectState, const NiTransform& world,
                                        const NiBound& worldBound, uint32_t pass)
{
    NiDX9RenderState* renderState = ms_pkRenderState;
    if (renderState == nullptr)
    {
        return 0;
    }
    auto* skinInstance = const_cast<NiSkinInstance*>(skin);
    if (m_spPixelShader != nullptr)
    {
        if (renderState->GetPixelShader() != m_spPixelShader->GetShaderHandle())
        {
            renderState->SetPixelShader(m_spPixelShader->GetShaderHandle());
        }
        if (m_spPixelConstantMap != nullptr)
        {
            m_spPixelConstantMap->SetShaderConstants(m_spPixelShader, geometry, skinInstance, partition,
                                                     bufferData, propertyState, effectState, world,
                                                     worldBound, pass);
        }
    }
    else if (renderState->GetPixelShader() != nullptr)
    {
        renderState->SetPixelShader(nullptr);
    }

    if (m_spVertexShader == nullptr)
    {
        if (renderState->GetVertexShader() != nullptr)
        {
            renderState->SetVertexShader(nullptr);
        }
        NiGeometryBufferData* data = bufferData;
        if (data == nullptr && partition != nullptr)
        {
            data = static_cast<NiGeometryBufferData*>(partition->m_pvRendererData);
        }
        if (data == nullptr && geometry != nullptr && geometry->GetModelData() != nullptr)
        {
            data = static_cast<NiGeometryBufferData*>(geometry->GetModelData()->GetRendererData());
        }
        if (data != nullptr)
        {
            if (data->GetFVF() != 0)
            {
                renderState->SetFVF(data->GetFVF());
            }
            else
            {
                renderState->SetDeclaration(data->GetVertexDeclaration());
            }
        }
        return 0;
    }

    if (renderState->GetVertexShader() != m_spVertexShader->GetShaderHandle())
    {
        renderState->SetVertexShader(m_spVertexShader->GetShaderHandle());
    }
    if (m_spVertexConstantMap != nullptr)
    {
        m_spVertexConstantMap->SetShaderConstants(m_spVertexShader, geometry, skinInstance, partition,
                                                  bufferData, propertyState, effectState, world, worldBound,
                                                  pass);
    }
    const uint32_t stages = NiDX9RenderState::GetMaxTextureStages();
    for (uint32_t stage = 0; stage < stages; ++stage)
    {
        renderState->SetTextureStageState(stage, d3d::TSS_TEXCOORDINDEX, stage);
        uint32_t flags = 0;
        NiD3DTextureStage* textureStage = stage < kMaxStages ? m_apkStages[stage] : nullptr;
        if (textureStage != nullptr && textureStage->GetTextureStageGroup() != nullptr)
        {
            uint32_t value = 0;
            bool saved = false;
            if (textureStage->GetTextureStageGroup()->GetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, value,
                                                                    saved) &&
                (value & d3d::TTFF_PROJECTED) != 0)
            {
                flags = d3d::TTFF_PROJECTED;
            }
        }
        renderState->SetTextureStageState(stage, d3d::TSS_TEXTURETRANSFORMFLAGS, flags);
    }
    return 0;
}

uint32_t NiD3DPass::PostProcessRenderingPass(uint32_t)
{
    if (m_pkRenderStateGroup != nullptr)
    {
        m_pkRenderStateGroup->RestoreRenderStates();
    }
    return 0;
}
