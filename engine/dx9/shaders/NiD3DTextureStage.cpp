// Texture stages: pooled stages with their stage-state groups, texture set-up with the sampler
// fixes for textures without mipmaps or with non-power-of-two sizes, texture-coordinate transforms
// and the five texture-coordinate callbacks of texture effects.
#include "engine/dx9/shaders/NiD3DTextureStage.h"

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiGlobalConstantEntry.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9TextureManager.h"
#include "engine/dx9/shaders/NiD3DObjectPool.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"

namespace d3d = plat::d3d9;

NiD3DObjectPool<NiD3DTextureStage>* NiD3DTextureStage::ms_pkPool = nullptr;
d3d::Device* NiD3DTextureStage::ms_pkD3DDevice = nullptr;
NiDX9Renderer* NiD3DTextureStage::ms_pkRenderer = nullptr;
NiDX9RenderState* NiD3DTextureStage::ms_pkRenderState = nullptr;
NiD3DTextureStage::TexCoordCallback NiD3DTextureStage::ms_apfnTexCoord[kTexCoordCallbacks] = {};
uint32_t NiD3DTextureStage::ms_auiClamp[4][2] = {};
uint32_t NiD3DTextureStage::ms_auiFilter[6][3] = {};
uint32_t NiD3DTextureStage::ms_uiProjectedFlags = d3d::TTFF_COUNT2;

namespace
{
NiCriticalSection& StagePoolLock()
{
    static NiCriticalSection lock;
    return lock;
}

// One process-wide matrix for computed transforms: no heap, rendering thread only.
d3d::Matrix s_kComputedTransform;

const d3d::Matrix& CameraToWorld(NiDX9Renderer* renderer)
{
    static const d3d::Matrix identity = []
    {
        d3d::Matrix m;
        for (int i = 0; i < 4; ++i)
        {
            m.m[i][i] = 1.0f;
        }
        return m;
    }();
    return renderer != nullptr ? renderer->GetInverseViewMatrix() : identity;
}

// Rows 0-2 of V times the 3x3 part of M; the fourth column stays 0.
void MultiplyRotation(const d3d::Matrix& v, const float* m, d3d::Matrix& out)
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            out.m[r][c] = v.m[r][0] * m[0 * 4 + c] + v.m[r][1] * m[1 * 4 + c] + v.m[r][2] * m[2 * 4 + c];
        }
        out.m[r][3] = 0.0f;
    }
}

void EffectCallback(uint32_t kind, const NiMatrix3& rotation, const NiPoint3& translation,
                    NiD3DTextureStage* stage, bool save, NiDX9Renderer* renderer)
{
    static constexpr uint32_t kCoordinates[NiD3DTextureStage::kTexCoordCallbacks] = {
        d3d::TSS_TCI_CAMERASPACEPOSITION, d3d::TSS_TCI_CAMERASPACEPOSITION,
        d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR, d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR,
        d3d::TSS_TCI_CAMERASPACENORMAL};
    if (stage == nullptr)
    {
        return;
    }
    uint32_t flags = d3d::TTFF_COUNT2;
    bool use = true;
    if (kind == 1)
    {
        flags = NiD3DTextureStage::GetProjectedTextureFlags();
        use = flags != 0 && flags != d3d::TTFF_PROJECTED;
    }
    else if (kind >= 3)
    {
        flags = d3d::TTFF_COUNT3;
    }
    stage->SetStageState(d3d::TSS_TEXCOORDINDEX, kCoordinates[kind], save);
    stage->SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, flags, save);
    stage->SetUseTextureTransformation(use);

    const d3d::Matrix& v = CameraToWorld(renderer);
    d3d::Matrix& out = stage->GetTextureTransformation();
    for (uint32_t r = 0; r < 3; ++r)
    {
        for (uint32_t c = 0; c < 3; ++c)
        {
            out.m[r][c] = v.m[r][0] * rotation.GetEntry(c, 0) + v.m[r][1] * rotation.GetEntry(c, 1) +
                          v.m[r][2] * rotation.GetEntry(c, 2);
        }
        out.m[r][3] = 0.0f;
    }
    const float t[3] = {translation.x, translation.y, translation.z};
    for (uint32_t c = 0; c < 3; ++c)
    {
        float value = t[c];
        if (kind <= 1)
        {
            value += v.m[3][0] * rotation.GetEntry(c, 0) + v.m[3][1] * rotation.GetEntry(c, 1) +
                     v.m[3][2] * rotation.GetEntry(c, 2);
        }
        out.m[3][c] = value;
    }
    out.m[3][3] = 0.0f;
}

template <uint32_t Kind>
void EffectCallbackOf(const NiMatrix3& rotation, const NiPoint3& translation, NiD3DTextureStage* stage,
                      bool save, NiDX9Renderer* renderer)
{
    EffectCallback(Kind, rotation, translation, stage, save, renderer);
}
} // namespace

NiD3DTextureStage::NiD3DTextureStage()
{
    m_pkGroup = NiD3DTextureStageGroup::GetFreeStageGroup();
    if (m_pkGroup == nullptr)
    {
        m_pkGroup = new NiD3DTextureStageGroup;
    }
}

NiD3DTextureStage::~NiD3DTextureStage()
{
    NiD3DTextureStageGroup::ReleaseStageGroup(m_pkGroup);
    m_pkGroup = nullptr;
}

void NiD3DTextureStage::CreatePool()
{
    NiCriticalSectionGuard guard(StagePoolLock());
    if (ms_pkPool == nullptr)
    {
        ms_pkPool = new NiD3DObjectPool<NiD3DTextureStage>(8);
    }
}

void NiD3DTextureStage::DestroyPool()
{
    NiCriticalSectionGuard guard(StagePoolLock());
    delete ms_pkPool;
    ms_pkPool = nullptr;
}

NiD3DTextureStage* NiD3DTextureStage::CreateNewStage()
{
    NiD3DTextureStage* stage = nullptr;
    {
        NiCriticalSectionGuard guard(StagePoolLock());
        if (ms_pkPool == nullptr)
        {
            return nullptr;
        }
        stage = ms_pkPool->Take();
    }
    stage->m_iRefCount = 1;
    stage->m_bPooled = true;
    return stage;
}

void NiD3DTextureStage::DecRefCount()
{
    if (--m_iRefCount <= 0)
    {
        m_iRefCount = 0;
        ReturnStageToPool(this);
    }
}

void NiD3DTextureStage::Clear()
{
    m_pkTexture = nullptr;
    if (m_pkGroup != nullptr)
    {
        m_pkGroup->ClearStageStates();
        m_pkGroup->ClearSamplerStates();
    }
    m_spGlobalConstant = nullptr;
    m_uiStage = 0;
    m_uiTransformMode = 0;
    m_uiReserved = 0;
    m_uiMapID = 0;
    m_usObjTextureFlags = 0;
    m_bUseTextureTransform = false;
    m_kTextureTransform = d3d::Matrix{};
}

void NiD3DTextureStage::ReturnStageToPool(NiD3DTextureStage* stage)
{
    if (stage == nullptr)
    {
        return;
    }
    if (!stage->m_bPooled)
    {
        delete stage;
        return;
    }
    stage->Clear();
    stage->m_bPooled = false;
    NiCriticalSectionGuard guard(StagePoolLock());
    if (ms_pkPool != nullptr)
    {
        stage->m_bPooled = true;
        ms_pkPool->Return(stage);
    }
}

NiGlobalConstantEntry* NiD3DTextureStage::GetGlobalConstant() const
{
    return m_spGlobalConstant;
}

void NiD3DTextureStage::SetTransformMode(uint32_t mode, const NiFixedString& globalName)
{
    m_uiTransformMode = mode;
    if (mode != 0)
    {
        m_bUseTextureTransform = true;
    }
    if ((mode >> kSourceShift) == SOURCE_GLOBAL && globalName.Exists())
    {
        m_spGlobalConstant = NiShaderFactory::GetGlobalShaderConstantEntry(globalName);
    }
    else
    {
        m_spGlobalConstant = nullptr;
    }
}

void NiD3DTextureStage::SetStageState(uint32_t state, uint32_t value, bool save)
{
    m_pkGroup->SetStageState(state, value, save);
}

void NiD3DTextureStage::SetSamplerState(uint32_t index, uint32_t value)
{
    m_pkGroup->SetSamplerState(index, value);
}

void NiD3DTextureStage::SetClampTable(uint32_t mode, uint32_t addressU, uint32_t addressV)
{
    if (mode < 4)
    {
        ms_auiClamp[mode][0] = addressU;
        ms_auiClamp[mode][1] = addressV;
    }
}

void NiD3DTextureStage::SetFilterTable(uint32_t mode, uint32_t minFilter, uint32_t magFilter,
                                       uint32_t mipFilter)
{
    if (mode < 6)
    {
        ms_auiFilter[mode][0] = minFilter;
        ms_auiFilter[mode][1] = magFilter;
        ms_auiFilter[mode][2] = mipFilter;
    }
}

void NiD3DTextureStage::SetClampMode(uint32_t mode)
{
    if (mode >= 4)
    {
        return;
    }
    m_pkGroup->SetSamplerState(d3d::SAMP_ADDRESSU - 1, ms_auiClamp[mode][0]);
    m_pkGroup->SetSamplerState(d3d::SAMP_ADDRESSV - 1, ms_auiClamp[mode][1]);
}

void NiD3DTextureStage::SetFilterMode(uint32_t mode)
{
    if (mode >= 6)
    {
        return;
    }
    m_pkGroup->SetSamplerState(d3d::SAMP_MINFILTER - 1, ms_auiFilter[mode][0]);
    m_pkGroup->SetSamplerState(d3d::SAMP_MAGFILTER - 1, ms_auiFilter[mode][1]);
    m_pkGroup->SetSamplerState(d3d::SAMP_MIPFILTER - 1, ms_auiFilter[mode][2]);
}

void NiD3DTextureStage::SetRenderer(NiDX9Renderer* renderer)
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

void NiD3DTextureStage::InstallTexCoordCallbacks()
{
    ms_apfnTexCoord[0] = &EffectCallbackOf<0>;
    ms_apfnTexCoord[1] = &EffectCallbackOf<1>;
    ms_apfnTexCoord[2] = &EffectCallbackOf<2>;
    ms_apfnTexCoord[3] = &EffectCallbackOf<3>;
    ms_apfnTexCoord[4] = &EffectCallbackOf<4>;
}

void NiD3DTextureStage::RemoveTexCoordCallbacks()
{
    for (TexCoordCallback& callback : ms_apfnTexCoord)
    {
        callback = nullptr;
    }
}

bool NiD3DTextureStage::ApplyStage(uint32_t stage)
{
    if (stage < NiDX9RenderState::GetMaxTextureStages())
    {
        m_pkGroup->SetStageStates(stage);
    }
    m_pkGroup->SetSamplerStates(stage);
    SetupTexture(stage);
    return true;
}

bool NiD3DTextureStage::SetupTexture(uint32_t stage)
{
    NiDX9RenderState* renderState = ms_pkRenderState;
    if (renderState == nullptr)
    {
        return false;
    }
    if (stage < NiDX9RenderState::GetMaxTextureStages())
    {
        uint32_t index = stage;
        bool saved = false;
        m_pkGroup->GetStageState(d3d::TSS_TEXCOORDINDEX, index, saved);
        renderState->SetTextureStageState(stage, d3d::TSS_TEXCOORDINDEX, index);
    }

    d3d::BaseTexture* texture = nullptr;
    bool hasMipmaps = false;
    bool notPowerOfTwo = false;
    if (m_pkTexture != nullptr && ms_pkRenderer != nullptr && ms_pkRenderer->GetTextureManager() != nullptr)
    {
        bool created = false;
        texture = ms_pkRenderer->GetTextureManager()->PrepareTextureForRendering(m_pkTexture, created,
                                                                                 hasMipmaps, notPowerOfTwo);
    }
    renderState->SetTexture(stage, texture);
    if (texture == nullptr)
    {
        return true;
    }

    if (!hasMipmaps)
    {
        renderState->SetSamplerState(stage, d3d::SAMP_MIPFILTER, d3d::TEXF_NONE);
    }
    const uint32_t flags = ms_pkRenderer->GetFlags();
    if (notPowerOfTwo && (flags & NiRenderer::CAPS_NONPOW2_TEXT) == 0 &&
        (flags & NiRenderer::CAPS_NONPOW2_CONDITIONAL_TEXT) != 0)
    {
        renderState->SetSamplerState(stage, d3d::SAMP_ADDRESSU, d3d::TADDRESS_CLAMP);
        renderState->SetSamplerState(stage, d3d::SAMP_ADDRESSV, d3d::TADDRESS_CLAMP);
        for (uint32_t wrap = 0; wrap < 8; ++wrap)
        {
            for (const uint32_t state : {d3d::RS_WRAP0 + wrap, d3d::RS_WRAP8 + wrap})
            {
                if (renderState->GetRenderState(state) != 0)
                {
                    renderState->SetRenderState(state, 0);
                }
            }
        }
    }
    SendTransform(stage);
    renderState->SetSamplerState(stage, d3d::SAMP_SRGBTEXTURE, 0);
    return true;
}

void NiD3DTextureStage::SendTransform(uint32_t stage)
{
    if (stage >= NiDX9RenderState::GetMaxTextureStages() || ms_pkD3DDevice == nullptr)
    {
        return;
    }
    if (!m_bUseTextureTransform)
    {
        ms_pkRenderState->SetTextureStageState(stage, d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_DISABLE);
        return;
    }
    const uint32_t transformState = d3d::TS_TEXTURE0 + stage;
    const uint32_t source = m_uiTransformMode >> kSourceShift;
    const float* matrix = nullptr;
    if (source == SOURCE_DIRECT)
    {
        ms_pkD3DDevice->SetTransform(transformState, m_kTextureTransform);
        return;
    }
    if (source == SOURCE_GLOBAL)
    {
        if (m_spGlobalConstant == nullptr || m_spGlobalConstant->GetDataSource() == nullptr ||
            m_spGlobalConstant->GetDataSize() < sizeof(float) * 16)
        {
            return;
        }
        matrix = static_cast<const float*>(m_spGlobalConstant->GetDataSource());
    }
    else if (source == SOURCE_STAGE)
    {
        matrix = &m_kTextureTransform.m[0][0];
    }
    else
    {
        return;
    }

    const uint32_t kind = m_uiTransformMode & kKindMask;
    if (kind == 0)
    {
        d3d::Matrix direct;
        for (int i = 0; i < 16; ++i)
        {
            direct.m[i / 4][i % 4] = matrix[i];
        }
        ms_pkD3DDevice->SetTransform(transformState, direct);
        return;
    }
    if (kind > 6)
    {
        return;
    }
    const d3d::Matrix& v = CameraToWorld(ms_pkRenderer);
    d3d::Matrix& out = s_kComputedTransform;
    out = d3d::Matrix{};
    switch (kind - 1)
    {
    case 0:
    case 1:
        MultiplyRotation(v, matrix, out);
        for (int c = 0; c < 3; ++c)
        {
            out.m[3][c] = v.m[3][0] * matrix[0 * 4 + c] + v.m[3][1] * matrix[1 * 4 + c] +
                          v.m[3][2] * matrix[2 * 4 + c] + matrix[3 * 4 + c];
        }
        break;
    case 3:
        out.m[1][1] = 0.5f;
        out.m[2][0] = 0.5f;
        out.m[3][0] = 0.5f;
        out.m[3][1] = 0.5f;
        break;
    default:
        MultiplyRotation(v, matrix, out);
        for (int c = 0; c < 3; ++c)
        {
            out.m[3][c] = matrix[3 * 4 + c];
        }
        break;
    }
    ms_pkD3DDevice->SetTransform(transformState, out);
}

void NiD3DTextureStage::DisableStagesFrom(uint32_t firstStage)
{
    NiDX9RenderState* renderState = ms_pkRenderState;
    if (renderState == nullptr)
    {
        return;
    }
    const uint32_t stages = NiDX9RenderState::GetMaxTextureStages();
    const uint32_t samplers = NiDX9RenderState::GetMaxSamplers();
    for (uint32_t stage = firstStage; stage < stages; ++stage)
    {
        renderState->SetTexture(stage, nullptr);
        renderState->SetTextureStageState(stage, d3d::TSS_COLOROP, d3d::TOP_DISABLE);
        renderState->SetTextureStageState(stage, d3d::TSS_ALPHAOP, d3d::TOP_DISABLE);
        renderState->SetTextureStageState(stage, d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_DISABLE);
    }
    for (uint32_t sampler = firstStage > stages ? firstStage : stages; sampler < samplers; ++sampler)
    {
        renderState->SetTexture(sampler, nullptr);
    }
}
