// The shader of a generated material: its passes and programs, and the samplers that find their textures at
// draw time.
#include "engine/dx9/shaders/NiDX9FragmentShader.h"

#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9VertexDeclaration.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiShadowMap.h"
#include "platform/d3d9/D3D9States.h"

#include <cstring>

namespace d3d = plat::d3d9;

NiImplementRTTI(NiDX9FragmentShader, NiD3DShader);

namespace
{
// What a stage reads: a texture with its clamp and filter modes.
struct Source
{
    NiTexture* m_pkTexture = nullptr;
    uint32_t m_uiClamp = 0;
    uint32_t m_uiFilter = 0;
};

Source FromMap(const NiTexturingProperty::Map* map)
{
    Source source;
    if (map != nullptr)
    {
        source.m_pkTexture = map->GetTexture();
        source.m_uiClamp = (map->GetFlags() >> 12) & 0x3u;
        source.m_uiFilter = (map->GetFlags() >> 8) & 0xFu;
    }
    return source;
}

bool TakesTexCoords(const NiD3DTextureStage* stage)
{
    return (stage->GetMapID() & NiDX9FragmentShader::kTexCoordSourceMask) ==
           NiDX9FragmentShader::kTexCoordSourceBits;
}

// The map's texture-coordinate set, and its transform when the stage asks for one.
void TakeMapTexCoords(NiD3DTextureStage* stage, const NiTexturingProperty::Map* map)
{
    stage->SetStageState(d3d::TSS_TEXCOORDINDEX, map->GetTextureIndex());
    NiTextureTransform* transform = map->GetTextureTransform();
    if (!stage->GetUseTextureTransformation() || transform == nullptr)
    {
        return;
    }
    const float* matrix = transform->GetMatrix();
    d3d::Matrix& out = stage->GetTextureTransformation();
    out = d3d::Matrix{};
    for (uint32_t r = 0; r < 3; ++r)
    {
        for (uint32_t c = 0; c < 3; ++c)
        {
            out.m[r][c] = matrix[c * 3 + r];
        }
    }
    out.m[3][3] = 1.0f;
}

const NiTexturingProperty::Map* FindMap(const NiTexturingProperty* texturing, uint32_t mapID)
{
    if (texturing == nullptr)
    {
        return nullptr;
    }
    const uint32_t index = mapID & NiDX9FragmentShader::kMapIndexMask;
    if ((mapID & NiDX9FragmentShader::kDecalMapFlag) != 0)
    {
        const uint32_t count = texturing->GetMaps().GetSize();
        return count > NiTexturingProperty::DECAL_BASE && index < count - NiTexturingProperty::DECAL_BASE
                   ? texturing->GetDecalMap(index)
                   : nullptr;
    }
    if ((mapID & NiDX9FragmentShader::kShaderMapFlag) != 0)
    {
        return index < texturing->GetShaderMapCount() ? texturing->GetShaderMap(index) : nullptr;
    }
    const uint32_t standard = mapID & NiDX9FragmentShader::kStandardMapMask;
    if (standard < NiDX9FragmentShader::kStandardMapBase)
    {
        return nullptr;
    }
    const uint32_t slot =
        (standard - NiDX9FragmentShader::kStandardMapBase) / NiDX9FragmentShader::kStandardMapStep;
    return slot < NiTexturingProperty::DECAL_BASE ? texturing->GetMap(slot) : nullptr;
}

// The n-th switched-on effect of a list.
NiDynamicEffect* NthActive(const NiDynamicEffectState::ListItem* item, uint32_t n)
{
    for (; item != nullptr; item = item->m_pNext)
    {
        if (item->m_pkEffect != nullptr && item->m_pkEffect->GetSwitch())
        {
            if (n == 0)
            {
                return item->m_pkEffect;
            }
            --n;
        }
    }
    return nullptr;
}

NiTextureEffect* FindTextureEffect(const NiDynamicEffectState* effects, uint32_t kind, uint32_t index)
{
    NiDynamicEffect* effect = nullptr;
    switch (kind)
    {
    case NiDX9FragmentShader::OBJ_ENVIRONMENT_MAP:
        effect = effects->GetEnvironmentMap();
        break;
    case NiDX9FragmentShader::OBJ_FOG_MAP:
        effect = effects->GetFogMap();
        break;
    case NiDX9FragmentShader::OBJ_PROJECTED_SHADOW:
        effect = NthActive(effects->GetProjectedShadows(), index);
        break;
    case NiDX9FragmentShader::OBJ_PROJECTED_LIGHT:
        effect = NthActive(effects->GetProjectedLights(), index);
        break;
    default:
        break;
    }
    if (effect == nullptr || !effect->GetSwitch())
    {
        return nullptr;
    }
    return NiDynamicCast(NiTextureEffect, effect);
}

// The shadow map of the n-th switched-on light of the kind's type (5 point, 6 directional, 7 spot).
NiShadowMap* FindShadowMap(const NiDynamicEffectState* effects, uint32_t kind, uint32_t index)
{
    const uint8_t type = kind == NiDX9FragmentShader::OBJ_POINT_SHADOW         ? 5
                         : kind == NiDX9FragmentShader::OBJ_DIRECTIONAL_SHADOW ? 6
                                                                               : 7;
    for (const NiDynamicEffectState::ListItem* item = effects->GetLights(); item != nullptr;
         item = item->m_pNext)
    {
        NiDynamicEffect* light = item->m_pkEffect;
        if (light == nullptr || !light->GetSwitch() || light->GetEffectType() != type)
        {
            continue;
        }
        if (index-- != 0)
        {
            continue;
        }
        NiShadowGenerator* generator = light->GetShadowGenerator();
        return generator != nullptr ? generator->GetShadowMap(0, NiShadowGenerator::kAnyMapIndex) : nullptr;
    }
    return nullptr;
}

uint32_t ObjectKindForName(const NiFixedString& name, bool& found)
{
    uint32_t type = 0;
    found = NiTextureEffect::GetTextureTypeFromName(name, type);
    switch (type)
    {
    case NiTextureEffect::PROJECTED_LIGHT:
        return NiDX9FragmentShader::OBJ_PROJECTED_LIGHT;
    case NiTextureEffect::PROJECTED_SHADOW:
        return NiDX9FragmentShader::OBJ_PROJECTED_SHADOW;
    case NiTextureEffect::ENVIRONMENT_MAP:
        return NiDX9FragmentShader::OBJ_ENVIRONMENT_MAP;
    case NiTextureEffect::FOG_MAP:
        return NiDX9FragmentShader::OBJ_FOG_MAP;
    default:
        found = false;
        return 0;
    }
}

uint32_t ShadowKindForName(const NiFixedString& name)
{
    if (!name.Exists())
    {
        return 0;
    }
    if (std::strcmp(name, "DirShadow") == 0)
    {
        return NiDX9FragmentShader::OBJ_DIRECTIONAL_SHADOW;
    }
    if (std::strcmp(name, "PointShadow") == 0)
    {
        return NiDX9FragmentShader::OBJ_POINT_SHADOW;
    }
    if (std::strcmp(name, "SpotShadow") == 0)
    {
        return NiDX9FragmentShader::OBJ_SPOT_SHADOW;
    }
    return 0;
}
} // namespace

NiDX9FragmentShader::NiDX9FragmentShader(const NiFragmentShaderInstanceDescriptor& descriptor)
    : m_kDescriptor(descriptor.m_kDescriptor)
{
}

NiDX9FragmentShader::~NiDX9FragmentShader() = default;

bool NiDX9FragmentShader::InitializeIfNeeded()
{
    if (IsInitialized())
    {
        return true;
    }
    if (!NiD3DShaderInterface::Initialize())
    {
        return false;
    }
    // Told of device loss and reset like the factory's shaders.
    GetD3DRenderer()->RegisterD3DShader(this);
    return true;
}

void NiDX9FragmentShader::ResolveStageSource(NiD3DTextureStage* stage, const NiPropertyState* propertyState,
                                             const NiDynamicEffectState* effectState, NiDX9Renderer* renderer)
{
    if (stage == nullptr)
    {
        return;
    }
    Source source;
    const uint16_t objectWord = stage->GetObjTextureFlags();
    if (objectWord == 0)
    {
        const auto* texturing =
            propertyState != nullptr
                ? static_cast<const NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING))
                : nullptr;
        const NiTexturingProperty::Map* map = FindMap(texturing, stage->GetMapID());
        source = FromMap(map);
        if (map != nullptr && TakesTexCoords(stage))
        {
            TakeMapTexCoords(stage, map);
        }
    }
    else if (effectState != nullptr)
    {
        const uint32_t kind = objectWord >> 8;
        const uint32_t index = objectWord & 0xFFu;
        if (kind >= OBJ_ENVIRONMENT_MAP && kind <= OBJ_FOG_MAP)
        {
            if (NiTextureEffect* effect = FindTextureEffect(effectState, kind, index))
            {
                source.m_pkTexture = effect->GetEffectTexture();
                source.m_uiFilter = effect->GetTextureFilter();
                source.m_uiClamp = effect->GetTextureClamp();
                if (TakesTexCoords(stage))
                {
                    NiD3DTextureStage::TexCoordCallback callback =
                        NiD3DTextureStage::GetTexCoordCallback(effect->GetTextureCoordGen());
                    if (callback != nullptr && stage->GetUseTextureTransformation())
                    {
                        callback(effect->GetWorldProjectionMatrix(), effect->GetWorldProjectionTranslation(),
                                 stage, false, renderer);
                    }
                }
            }
        }
        else if (kind >= OBJ_POINT_SHADOW && kind <= OBJ_SPOT_SHADOW)
        {
            if (NiShadowMap* map = FindShadowMap(effectState, kind, index))
            {
                source.m_pkTexture = map->GetTexture();
                source.m_uiClamp = (map->GetFlags() >> 12) & 0x3u;
                source.m_uiFilter = (map->GetFlags() >> 8) & 0xFu;
            }
        }
    }
    stage->SetTexture(source.m_pkTexture);
    stage->SetClampMode(source.m_uiClamp);
    stage->SetFilterMode(source.m_uiFilter);
}

uint32_t NiDX9FragmentShader::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                             const NiPropertyState* propertyState,
                                             const NiDynamicEffectState* effectState, const NiTransform&,
                                             const NiBound&)
{
    for (uint32_t p = 0; p < m_uiPassCount; ++p)
    {
        NiD3DPass* pass = GetPass(p);
        if (pass == nullptr)
        {
            continue;
        }
        for (uint32_t s = 0; s < pass->GetStageArraySize(); ++s)
        {
            ResolveStageSource(pass->GetStage(s), propertyState, effectState, m_pkD3DRenderer);
        }
    }
    return 0;
}

uint32_t NiDX9FragmentShader::SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                                   const NiSkinPartition::Partition* partition,
                                                   NiGeometryBufferData* bufferData,
                                                   const NiPropertyState* propertyState,
                                                   const NiDynamicEffectState* effectState,
                                                   const NiTransform& world, const NiBound& worldBound)
{
    if (partition == nullptr)
    {
        return NiD3DShader::SetupTransformations(geometry, skin, partition, bufferData, propertyState,
                                                 effectState, world, worldBound);
    }
    if (m_pkD3DRenderer == nullptr || m_pkD3DRenderState == nullptr)
    {
        return 0;
    }
    if (m_uiCurrentPass == 0)
    {
        m_pkD3DRenderer->CalculateBoneMatrices(skin, world, true, 3, true);
    }
    // Through the cache, so that it keeps telling the device's value.
    m_pkD3DRenderState->SetRenderState(d3d::RS_VERTEXBLEND,
                                       m_pkD3DRenderState->GetVertexBlendMode(partition->m_usBonesPerVertex));
    m_pkD3DRenderer->SetModelTransform(world, false);
    return 0;
}

uint32_t NiDX9FragmentShader::PostRender(NiGeometry*, const NiSkinInstance*,
                                         const NiSkinPartition::Partition*, NiGeometryBufferData*,
                                         const NiPropertyState*, const NiDynamicEffectState*,
                                         const NiTransform&, const NiBound&)
{
    return 0;
}

uint32_t NiDX9FragmentShader::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                                  const NiPropertyState*, const NiDynamicEffectState*,
                                                  const NiTransform&, const NiBound&)
{
    if (m_pkRenderStateGroup != nullptr)
    {
        m_pkRenderStateGroup->RestoreRenderStates();
    }
    return 0;
}

uint32_t NiDX9FragmentShader::FirstPass()
{
    m_uiCurrentPass = 0;
    SetCurrentPass(GetPass(0));
    return m_uiPassCount;
}

NiShaderDeclaration* NiDX9FragmentShader::CreateShaderDeclaration(uint32_t entriesPerStream,
                                                                  uint32_t streamCount)
{
    NiBeginLongLivedAllocation();
    NiShaderDeclaration* declaration =
        NiDX9VertexDeclaration::Create(streamCount, NiDX9Renderer::GetDX9Renderer(), entriesPerStream);
    NiEndLongLivedAllocation();
    SetShaderDecl(declaration);
    return declaration;
}

bool NiDX9FragmentShader::AppendRenderPass(uint32_t& passIndex)
{
    NiD3DPass* pass = NiD3DPass::CreateNewPass();
    if (pass == nullptr)
    {
        return false;
    }
    passIndex = m_uiPassCount;
    SetPass(passIndex, pass);
    return true;
}

bool NiDX9FragmentShader::SetAlphaOverride(uint32_t passIndex, bool alphaBlend, bool keepSource,
                                           uint32_t sourceBlend, bool keepDestination,
                                           uint32_t destinationBlend)
{
    NiD3DPass* pass = passIndex < m_uiPassCount ? GetPass(passIndex) : nullptr;
    NiD3DRenderStateGroup* group = pass != nullptr ? pass->GetOrCreateRenderStateGroup() : nullptr;
    if (group == nullptr)
    {
        return false;
    }
    if (!alphaBlend)
    {
        group->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0, false);
        return true;
    }
    group->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1, false);
    NiDX9RenderState* renderState = m_pkD3DRenderState;
    if (renderState == nullptr && NiDX9Renderer::GetDX9Renderer() != nullptr)
    {
        renderState = NiDX9Renderer::GetDX9Renderer()->GetRenderState();
    }
    const auto blend = [&](uint32_t function)
    { return renderState != nullptr ? renderState->GetD3DBlendMode(function) : 0u; };
    if (keepSource)
    {
        group->RemoveRenderState(d3d::RS_SRCBLEND);
    }
    else
    {
        group->SetRenderState(d3d::RS_SRCBLEND, blend(sourceBlend), false);
    }
    if (keepDestination)
    {
        group->RemoveRenderState(d3d::RS_DESTBLEND);
    }
    else
    {
        group->SetRenderState(d3d::RS_DESTBLEND, blend(destinationBlend), false);
    }
    return true;
}

bool NiDX9FragmentShader::SetGPUProgram(uint32_t passIndex, NiGPUProgram* program, uint32_t& programKind)
{
    NiD3DPass* pass = passIndex < m_uiPassCount ? GetPass(passIndex) : nullptr;
    auto* d3dProgram = dynamic_cast<NiD3DShaderProgram*>(program);
    if (pass == nullptr || d3dProgram == nullptr)
    {
        return false;
    }
    if (d3dProgram->GetProgramType() == NiD3DShaderProgram::PROGRAM_VERTEX)
    {
        pass->SetVertexShader(static_cast<NiD3DVertexShader*>(d3dProgram));
        programKind = NiD3DShaderProgram::PROGRAM_VERTEX;
        return true;
    }
    if (d3dProgram->GetProgramType() == NiD3DShaderProgram::PROGRAM_PIXEL)
    {
        pass->SetPixelShader(static_cast<NiD3DPixelShader*>(d3dProgram));
        programKind = NiD3DShaderProgram::PROGRAM_PIXEL;
        return true;
    }
    return false;
}

NiShaderConstantMap* NiDX9FragmentShader::CreateShaderConstantMap(uint32_t passIndex, uint32_t programKind,
                                                                  uint32_t)
{
    NiD3DPass* pass = passIndex < m_uiPassCount ? GetPass(passIndex) : nullptr;
    if (pass == nullptr)
    {
        return nullptr;
    }
    if (programKind == NiD3DShaderProgram::PROGRAM_VERTEX)
    {
        if (pass->GetVertexConstantMap() == nullptr)
        {
            pass->SetVertexConstantMap(new NiD3DShaderConstantMap(NiD3DShaderProgram::PROGRAM_VERTEX));
        }
        return pass->GetVertexConstantMap();
    }
    if (programKind == NiD3DShaderProgram::PROGRAM_PIXEL)
    {
        if (pass->GetPixelConstantMap() == nullptr)
        {
            pass->SetPixelConstantMap(new NiD3DShaderConstantMap(NiD3DShaderProgram::PROGRAM_PIXEL));
        }
        return pass->GetPixelConstantMap();
    }
    return nullptr;
}

bool NiDX9FragmentShader::AppendTextureSampler(uint32_t passIndex, uint32_t& stageIndex,
                                               const NiFixedString& samplerName,
                                               const NiFixedString& sharedName, uint32_t objectIndex)
{
    NiD3DPass* pass = passIndex < m_uiPassCount ? GetPass(passIndex) : nullptr;
    if (pass == nullptr)
    {
        return false;
    }
    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    if (stage == nullptr)
    {
        return false;
    }
    const uint32_t index = pass->GetStageCount();
    if (pass->SetStage(index, stage) != 0 || pass->GetStage(index) != stage)
    {
        NiD3DTextureStage::ReturnStageToPool(stage);
        return false;
    }
    stageIndex = pass->GetStageCount() - 1;

    uint32_t mapIndex = 0;
    bool effectName = false;
    if (NiTexturingProperty::GetMapIDFromName(samplerName, mapIndex))
    {
        if (mapIndex < NiTexturingProperty::DECAL_BASE)
        {
            stage->SetMapID(kStandardMapBase + mapIndex * kStandardMapStep);
        }
        else if (mapIndex == NiTexturingProperty::DECAL_BASE)
        {
            stage->SetMapID(kDecalMapFlag | (objectIndex & kMapIndexMask));
        }
        else
        {
            stage->SetMapID(kShaderMapFlag | (objectIndex & kMapIndexMask));
        }
    }
    else if (const uint32_t kind = ObjectKindForName(samplerName, effectName); effectName)
    {
        stage->SetObjTextureFlags(static_cast<uint16_t>((kind << 8) | (objectIndex & 0xFFu)));
    }
    else if (const uint32_t shadowKind = ShadowKindForName(sharedName); shadowKind != 0)
    {
        stage->SetObjTextureFlags(static_cast<uint16_t>((shadowKind << 8) | (objectIndex & 0xFFu)));
    }
    return true;
}
