// The vertex-colour alpha blend shader's passes, rebuilt for every geometry: two passes on
// devices with fewer than four stages, else one (two when the vertex colours are the emissive
// colour), then projected lights and shadows and the fog passes.
#include "render/shaderlib/VCAlphaTextureBlendShader.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiDX9LightManager.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/CorvelShaderDescriptions.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(VCAlphaTextureBlendShader, CorvelBaseShader);

namespace
{

constexpr uint32_t kBlendDiffuseAlpha = 12; // D3DTOP_BLENDDIFFUSEALPHA
constexpr uint32_t kArgConstant = 6;        // D3DTA_CONSTANT
constexpr uint32_t kMaterialColor1 = 1;     // D3DMCS_COLOR1
constexpr uint32_t kBlack = 0xFF000000u;

enum MapSlot : uint32_t
{
    kTexture1,
    kTexture2,
    kDetail,
    kDark
};

NiTexturingProperty::Map* UsableShaderMap(const NiTexturingProperty* texturing, uint32_t slot)
{
    if (texturing == nullptr || slot >= texturing->GetShaderMapCount())
    {
        return nullptr;
    }
    NiTexturingProperty::Map* map = texturing->GetShaderMap(slot);
    return map != nullptr && map->GetTexture() != nullptr ? map : nullptr;
}

// Stage states with the arguments; a stage whose map is missing reads the current colour
// instead of a texture it does not have.
void SetOps(NiD3DTextureStage* stage, bool hasTexture, uint32_t colorOp, uint32_t colorArg1,
            uint32_t colorArg2, uint32_t alphaOp, uint32_t alphaArg1, uint32_t alphaArg2)
{
    if (stage == nullptr)
    {
        return;
    }
    const auto arg = [hasTexture](uint32_t value)
    { return !hasTexture && value == d3d::TA_TEXTURE ? d3d::TA_CURRENT : value; };
    stage->SetStageState(d3d::TSS_COLOROP, colorOp);
    stage->SetStageState(d3d::TSS_COLORARG1, arg(colorArg1));
    stage->SetStageState(d3d::TSS_COLORARG2, arg(colorArg2));
    stage->SetStageState(d3d::TSS_ALPHAOP, alphaOp);
    stage->SetStageState(d3d::TSS_ALPHAARG1, arg(alphaArg1));
    stage->SetStageState(d3d::TSS_ALPHAARG2, arg(alphaArg2));
    stage->SetUseTextureTransformation(false);
    stage->SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_DISABLE);
}

} // namespace

VCAlphaTextureBlendShader::VCAlphaTextureBlendShader()
{
    SetName(NiFixedString(kName));
}

VCAlphaTextureBlendShader::~VCAlphaTextureBlendShader() = default;

bool VCAlphaTextureBlendShader::Initialize()
{
    return NiD3DDefaultShader::Initialize();
}

uint32_t VCAlphaTextureBlendShader::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                                       NiGeometryBufferData* bufferData,
                                                       const NiPropertyState* propertyState,
                                                       const NiDynamicEffectState* effectState,
                                                       const NiTransform& world, const NiBound& worldBound)
{
    return NiD3DDefaultShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                  world, worldBound);
}

uint32_t VCAlphaTextureBlendShader::PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                                        NiGeometryBufferData* bufferData,
                                                        const NiPropertyState* propertyState,
                                                        const NiDynamicEffectState* effectState,
                                                        const NiTransform& world, const NiBound& worldBound)
{
    return NiD3DDefaultShader::PostProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                   world, worldBound);
}

uint32_t VCAlphaTextureBlendShader::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance*,
                                                   NiGeometryBufferData* bufferData,
                                                   const NiPropertyState* propertyState,
                                                   const NiDynamicEffectState* effectState,
                                                   const NiTransform&, const NiBound&)
{
    ResetPasses();
    if (geometry != nullptr)
    {
        SetDecalsInSamePass(true);
    }
    BuildPipeline(bufferData, geometry, propertyState, effectState);
    return 0;
}

int32_t VCAlphaTextureBlendShader::BuildPipeline(NiGeometryBufferData* bufferData, NiGeometry* geometry,
                                                 const NiPropertyState* propertyState,
                                                 const NiDynamicEffectState* effectState)
{
    if (bufferData == nullptr || (geometry == nullptr && !bufferData->IsComplete()))
    {
        return -1;
    }
    SetEffectState(effectState);
    const auto* texturing = NiGetPropertyOrDefault<NiTexturingProperty>(propertyState, NiProperty::TEXTURING);
    const auto* vertexColors =
        NiGetPropertyOrDefault<NiVertexColorProperty>(propertyState, NiProperty::VERTEX_COLOR);
    const auto* fog = NiGetPropertyOrDefault<NiFogProperty>(propertyState, NiProperty::FOG);
    NiTexturingProperty::Map* texture1 = UsableShaderMap(texturing, kTexture1);
    NiTexturingProperty::Map* texture2 = UsableShaderMap(texturing, kTexture2);
    NiTexturingProperty::Map* detail = UsableShaderMap(texturing, kDetail);
    NiTexturingProperty::Map* dark = UsableShaderMap(texturing, kDark);

    const auto addTexture1 = [&](uint32_t colorArg2, uint32_t alphaArg1)
    {
        SetOps(AddMapStage(0, texture1), texture1 != nullptr, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE, colorArg2,
               d3d::TOP_SELECTARG2, alphaArg1, d3d::TA_TEXTURE);
    };
    const auto addTexture2 = [&]
    {
        SetOps(AddMapStage(0, texture2), texture2 != nullptr, kBlendDiffuseAlpha, d3d::TA_CURRENT,
               d3d::TA_TEXTURE, d3d::TOP_SELECTARG1, d3d::TA_CURRENT, d3d::TA_TEXTURE);
    };
    const auto addDetailOrDark = [&]
    {
        if (detail != nullptr)
        {
            SetOps(AddMapStage(0, detail), true, d3d::TOP_MODULATE2X, d3d::TA_CURRENT, d3d::TA_TEXTURE,
                   d3d::TOP_SELECTARG1, d3d::TA_CURRENT, d3d::TA_TEXTURE);
        }
        else if (dark != nullptr)
        {
            SetOps(AddMapStage(0, dark), true, d3d::TOP_MODULATE, d3d::TA_CURRENT, d3d::TA_TEXTURE,
                   d3d::TOP_SELECTARG1, d3d::TA_CURRENT, d3d::TA_TEXTURE);
        }
    };

    if (NiDX9RenderState::GetMaxTextureStages() < 4)
    {
        StartPass(d3d::BLEND_ONE, d3d::BLEND_ZERO, false, false);
        if (NiD3DPass* pass = GetCurrentPass())
        {
            NiD3DRenderStateGroup* group = pass->GetOrCreateRenderStateGroup();
            group->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0, true);
            group->SetRenderState(d3d::RS_DIFFUSEMATERIALSOURCE, kMaterialColor1, true);
            group->SetRenderState(d3d::RS_LIGHTING, 0, true);
        }
        addTexture1(d3d::TA_TEXTURE, d3d::TA_TEXTURE);
        addTexture2();
        FinishPass(nullptr);

        StartPass(detail != nullptr ? d3d::BLEND_DESTCOLOR : d3d::BLEND_ZERO, d3d::BLEND_SRCCOLOR, false,
                  false);
        if (m_pkD3DRenderer != nullptr && m_pkD3DRenderer->GetLightManager() != nullptr)
        {
            m_pkD3DRenderer->GetLightManager()->SetState(texturing, effectState, vertexColors);
        }
        NiTexturingProperty::Map* second = detail != nullptr ? detail : dark;
        if (second != nullptr)
        {
            SetOps(AddMapStage(0, second), true, d3d::TOP_MODULATE, d3d::TA_DIFFUSE, d3d::TA_TEXTURE,
                   d3d::TOP_SELECTARG1, d3d::TA_DIFFUSE, d3d::TA_TEXTURE);
        }
        else
        {
            SetOps(AddMapStage(0, nullptr), false, d3d::TOP_SELECTARG1, d3d::TA_DIFFUSE, d3d::TA_DIFFUSE,
                   d3d::TOP_SELECTARG2, d3d::TA_CURRENT, d3d::TA_CURRENT);
        }
    }
    else
    {
        StartPass(d3d::BLEND_ONE, d3d::BLEND_ZERO, false, false);
        if (vertexColors != nullptr && vertexColors->GetSourceMode() == 1)
        {
            SetOps(AddMapStage(0, nullptr), false, d3d::TOP_SELECTARG1, d3d::TA_DIFFUSE, d3d::TA_DIFFUSE,
                   d3d::TOP_SELECTARG2, d3d::TA_CURRENT, d3d::TA_CURRENT);
            FinishPass(nullptr);
            StartPass(d3d::BLEND_ONE, d3d::BLEND_ZERO, false, false);
            if (NiD3DPass* pass = GetCurrentPass())
            {
                NiD3DRenderStateGroup* group = pass->GetOrCreateRenderStateGroup();
                group->SetRenderState(d3d::RS_DIFFUSEMATERIALSOURCE, kMaterialColor1, true);
                group->SetRenderState(d3d::RS_LIGHTING, 0, true);
                group->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1, true);
                group->SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_ZERO, true);
                group->SetRenderState(d3d::RS_DESTBLEND, d3d::BLEND_SRCCOLOR, true);
            }
            addTexture1(d3d::TA_DIFFUSE, d3d::TA_CURRENT);
            addTexture2();
            addDetailOrDark();
        }
        else
        {
            addTexture1(d3d::TA_DIFFUSE, d3d::TA_CURRENT);
            addTexture2();
            SetOps(AddMapStage(0, nullptr), false, d3d::TOP_MODULATE, d3d::TA_CURRENT, d3d::TA_DIFFUSE,
                   d3d::TOP_SELECTARG1, d3d::TA_CURRENT, d3d::TA_DIFFUSE);
            addDetailOrDark();
        }
    }

    // Projected lights add, projected shadows darken, each in passes of their own.
    for (const EffectList list : {LIGHTS_CLIPPED, LIGHTS, SHADOWS_CLIPPED, SHADOWS})
    {
        const bool lights = list == LIGHTS_CLIPPED || list == LIGHTS;
        const bool clipped = list == LIGHTS_CLIPPED || list == SHADOWS_CLIPPED;
        const uint32_t source = lights ? d3d::BLEND_ONE : d3d::BLEND_ZERO;
        const uint32_t destination = lights ? d3d::BLEND_ONE : d3d::BLEND_SRCCOLOR;
        for (NiTextureEffect* effect : m_akEffects[list])
        {
            if (!CurrentPassBlendIs(source, destination) || !HasRoom(clipped ? 2 : 1, clipped ? 2 : 1))
            {
                FinishPass(nullptr);
            }
            StartPass(source, destination, false, false);
            AddTextureEffectStage(effect);
            if (clipped)
            {
                AddClipStage(effect);
            }
        }
    }
    FinishPass(nullptr);

    if (fog != nullptr && fog->GetFog() && m_uiPassCount >= 2)
    {
        const uint32_t colour = m_pkD3DRenderState != nullptr ? m_pkD3DRenderState->GetFogColor() : kBlack;
        for (uint32_t i = 1; i + 1 < m_uiPassCount; ++i)
        {
            if (NiD3DPass* pass = GetPass(i))
            {
                pass->GetOrCreateRenderStateGroup()->SetRenderState(d3d::RS_FOGENABLE, 0, true);
            }
        }
        if (NiD3DPass* last = GetPass(m_uiPassCount - 1))
        {
            last->GetOrCreateRenderStateGroup()->SetRenderState(d3d::RS_FOGCOLOR, kBlack, true);
        }
        if (colour != kBlack)
        {
            StartPass(d3d::BLEND_ONE, d3d::BLEND_ONE, false, false);
            if (NiD3DTextureStage* stage = AddMapStage(0, nullptr))
            {
                SetOps(stage, false, d3d::TOP_SELECTARG1, kArgConstant, kArgConstant, d3d::TOP_SELECTARG2,
                       kArgConstant, kArgConstant);
                stage->SetStageState(d3d::TSS_CONSTANT, kBlack);
            }
            if (NiD3DPass* pass = GetCurrentPass())
            {
                NiD3DRenderStateGroup* group = pass->GetOrCreateRenderStateGroup();
                group->SetRenderState(d3d::RS_FOGENABLE, 1, false);
                group->SetRenderState(d3d::RS_FOGCOLOR, colour, false);
            }
            FinishPass(nullptr);
        }
    }
    return 0;
}

CorvelShaderDesc* VCAlphaTextureBlendShader::CreateDescription()
{
    auto* description = new CorvelShaderDesc;
    description->SetName(kName);
    description->SetDescription("This blends Texture1 and Texture2 by the alpha of vertex colors, with an "
                                "additional detail OR dark map. "
                                "All texture coordinates wrap. The alpha values represent the fraction of "
                                "Texture2 used. Hence, a value of "
                                "1.0 is equivalent to using Texture2 as the base map.");
    auto* implementation = new CorvelImplementationDesc;
    implementation->SetName(kName);
    implementation->SetDescription(
        "This implementation is intended for any hardware capable of 4 stages per pass");
    implementation->ClearFlags(0x8);
    implementation->SetFlags(0x2);
    implementation->AddVersion(kShaderRangeVertex, 0xFFFE0000u);
    implementation->AddVersion(kShaderRangePixel, 0xFFFF0000u);
    implementation->AddVersion(kShaderRangeUser, 0xFFFE0000u);
    implementation->SetFirstValue(0);
    implementation->SetSecondValue(0);
    description->AddImplementation(implementation);
    description->AddTextureAttribute("Texture1", "First Texture", kTexture1, "");
    description->AddTextureAttribute("Texture2", "2nd Texture", kTexture2, "");
    description->AddTextureAttribute("Detail", "Detail Texture", kDetail, "");
    description->AddTextureAttribute("Dark", "Dark Texture", kDark, "");
    return description;
}
