// The terrain shaders.
#include "render/gameshaders/QMTerrainShaders.h"

#include "engine/core/NiPropertyState.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "platform/d3d9/D3D9States.h"
#include "render/gameshaders/QMStageValues.h"
#include "render/gameshaders/QMTerrainLayers.h"

#include <memory>
#include <new>

namespace d3d = plat::d3d9;

NiImplementRTTI(QMTerrainShader, QMBaseShader);
NiImplementRTTI(QMStaticTerrainShader, QMBaseShader);

namespace
{
QMTerrainTexturingProperty* TerrainTexturing(const NiPropertyState* propertyState)
{
    NiProperty* property =
        propertyState != nullptr ? propertyState->GetProperty(NiProperty::TEXTURING) : nullptr;
    return property != nullptr && NiIsKindOf(&QMTerrainTexturingProperty::ms_RTTI, property)
               ? static_cast<QMTerrainTexturingProperty*>(property)
               : nullptr;
}
} // namespace

// ---- QMTerrainShader

QMTerrainShader::QMTerrainShader()
{
    m_bUsePropertyState = true;
    m_bUseLightManager = false;
    SetName(NiFixedString("QMTerrainShader"));
    m_kPasses.reserve(kPassCount);
    for (uint32_t index = 0; index < kPassCount; ++index)
    {
        NiD3DPass* pass = NiD3DPass::CreateNewPass();
        if (pass == nullptr)
        {
            throw std::bad_alloc();
        }
        SetPass(index, pass);
        for (uint32_t s = 0; s < kStagesPerPass; ++s)
        {
            NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
            if (stage == nullptr)
            {
                throw std::bad_alloc();
            }
            stage->SetStageState(d3d::TSS_RESULTARG, d3d::TA_CURRENT, true);
            NiD3DTextureStage::DisableStagesFrom(stage->GetStage());
            pass->SetStage(pass->GetCurrentStage(), stage);
            stage->DecRefCount();
        }
        pass->DecRefCount();
    }
    // No pass runs before the first terrain geometry gives its layers.
    SetPassCount(0);
}

QMTerrainShader::~QMTerrainShader() = default;

uint32_t QMTerrainShader::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                         const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                         const NiTransform&, const NiBound&)
{
    if (const QMTerrainTexturingProperty* texturing = TerrainTexturing(propertyState))
    {
        const size_t layers = texturing->GetLayers().size();
        // Kept as it has always been: 50 layers or more draw 49 passes.
        SetPassCount(layers < kPassCount ? static_cast<uint32_t>(layers) : kPassCount - 1);
    }
    return 0;
}

uint32_t QMTerrainShader::SetupPassStates(NiGeometry* geometry, const NiSkinInstance* skin,
                                          NiGeometryBufferData* bufferData,
                                          const NiPropertyState* propertyState,
                                          const NiDynamicEffectState* effectState, const NiTransform& world,
                                          const NiBound& worldBound)
{
    const QMTerrainTexturingProperty* texturing = TerrainTexturing(propertyState);
    const uint32_t index = GetCurrentPassIndex();
    if (texturing == nullptr || index >= texturing->GetLayers().size() || m_pkD3DRenderer == nullptr)
    {
        return 0;
    }
    const std::shared_ptr<IQMTerrainLayer> layer = texturing->GetLayers()[index];
    if (layer != nullptr)
    {
        layer->SetupPass(GetCurrentPass(), index, geometry, skin, bufferData, propertyState, effectState,
                         world, worldBound, m_pkD3DRenderer->GetDeviceCaps());
    }
    return 0;
}

// ---- QMStaticTerrainShader

QMStaticTerrainShader::QMStaticTerrainShader()
{
    BuildFixedFunctionPass("QMStaticTerrainShader", 4, m_apkStages);
}

QMStaticTerrainShader::~QMStaticTerrainShader() = default;

uint32_t QMStaticTerrainShader::SetupPassStates(NiGeometry* geometry, const NiSkinInstance*,
                                                NiGeometryBufferData*, const NiPropertyState* propertyState,
                                                const NiDynamicEffectState*, const NiTransform&,
                                                const NiBound&)
{
    const NiTexturingProperty* texturing = GetTexturing(propertyState);
    if (geometry == nullptr || texturing == nullptr)
    {
        return 0;
    }
    const NiTexturingProperty::Map* m[4] = {texturing->GetShaderMap(0), texturing->GetShaderMap(1),
                                            texturing->GetShaderMap(2), texturing->GetShaderMap(3)};
    if (!qmstage::Usable(m[0]) || !qmstage::Usable(m[1]) || !qmstage::Usable(m[2]))
    {
        return 0;
    }
    if (!SetupCommonPassStates(propertyState))
    {
        return 0;
    }
    NiD3DTextureStage* const* s = m_apkStages;
    if (s[0] == nullptr || s[1] == nullptr || s[2] == nullptr || s[3] == nullptr)
    {
        return 0;
    }
    const auto bind = [](const NiTexturingProperty::Map* map, NiD3DTextureStage* stage)
    { SetStageFromMap(map, map->GetTextureIndex(), stage); };
    const bool mask = qmstage::Usable(m[3]);
    if (m_uiMaxSimultaneousTextures < 4)
    {
        bind(m[0], s[0]);
        s[0]->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE, true);
        s[0]->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE, true);
        s[0]->SetStageState(d3d::TSS_COLORARG2, d3d::TA_DIFFUSE, true);
        s[0]->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1, true);
        s[0]->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_DIFFUSE, true);
        if (mask)
        {
            bind(m[3], s[1]);
            s[1]->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1, true);
            s[1]->SetStageState(d3d::TSS_COLORARG1, d3d::TA_CURRENT, true);
            s[1]->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_MODULATE, true);
            s[1]->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_DIFFUSE, true);
            s[1]->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_TEXTURE, true);
        }
        else
        {
            qmstage::Clear(s[1], true);
        }
        qmstage::Clear(s[2], true);
        qmstage::Clear(s[3], true);
        return 0;
    }
    bind(m[1], s[0]);
    s[0]->SetStageState(d3d::TSS_RESULTARG, qmstage::TA_TEMP, true);
    s[0]->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1, true);
    s[0]->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE, true);
    bind(m[2], s[1]);
    s[1]->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1, true);
    s[1]->SetStageState(d3d::TSS_COLORARG1, d3d::TA_CURRENT, true);
    s[1]->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1, true);
    s[1]->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE, true);
    bind(m[0], s[2]);
    s[2]->SetStageState(d3d::TSS_COLOROP, qmstage::TOP_BLENDCURRENTALPHA, true);
    s[2]->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE, true);
    s[2]->SetStageState(d3d::TSS_COLORARG2, qmstage::TA_TEMP, true);
    s[2]->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1, true);
    s[2]->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE, true);
    if (mask)
    {
        bind(m[3], s[3]);
        s[3]->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_MODULATE, true);
        s[3]->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_DIFFUSE, true);
        s[3]->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_TEXTURE, true);
    }
    else
    {
        s[3]->SetTexture(nullptr);
        s[3]->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1, true);
        s[3]->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_DIFFUSE, true);
    }
    s[3]->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE, true);
    s[3]->SetStageState(d3d::TSS_COLORARG1, d3d::TA_CURRENT, true);
    s[3]->SetStageState(d3d::TSS_COLORARG2, d3d::TA_DIFFUSE, true);
    return 0;
}
