// The standard material: construction, the descriptor of a geometry, its vertex needs and
// declaration, the pass split with texture-coordinate sharing, shader creation and the
// texture-transform constants.
#include "engine/materials/NiStandardMaterial.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShaderConstantMap.h"
#include "engine/core/NiShaderConstantNames.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowTechnique.h"
#include "engine/scene/NiSpecularProperty.h"

const NiRTTI NiStandardMaterial::ms_RTTI("NiStandardMaterial", &NiFragmentMaterial::ms_RTTI);

namespace
{
// Stream codes of the geometry's vertex data.
constexpr uint32_t kStreamNormal = 3;
constexpr uint32_t kStreamColor = 4;
constexpr uint32_t kStreamTexCoord0 = 5;
constexpr uint32_t kStreamTangent = 13;
constexpr uint32_t kStreamBinormal = 14;
constexpr uint32_t kMaxTexCoordSets = 8;
// INPUTUVCOUNT has three bits: a geometry with all eight sets is described with seven.
constexpr uint32_t kMaxInputUVCount = 7;

// Declaration data types.
constexpr uint32_t kTypeFloat2 = 1;
constexpr uint32_t kTypeFloat3 = 2;
constexpr uint32_t kTypeColor = 4;
constexpr uint32_t kTypeBlendIndices = 5;

bool Has(NiGeometry* geometry, uint32_t stream)
{
    return geometry != nullptr && geometry->ContainsVertexData(stream);
}

bool StoresNBT(NiGeometry* geometry)
{
    return geometry != nullptr && geometry->GetNormalBinormalTangentMethod() != 0 &&
           Has(geometry, kStreamNormal) && Has(geometry, kStreamBinormal) && Has(geometry, kStreamTangent);
}

bool IsPresent(const NiTexturingProperty::Map* map)
{
    return map != nullptr && map->GetTexture() != nullptr;
}

const NiTextureEffect* AsTextureEffect(const NiDynamicEffect* effect)
{
    return effect != nullptr && effect->GetEffectType() == NiDynamicEffect::TEXTURE_EFFECT
               ? static_cast<const NiTextureEffect*>(effect)
               : nullptr;
}

bool ShadowManagerActive()
{
    return NiShadowManager::GetShadowManager() != nullptr && NiShadowManager::GetActive();
}
} // namespace

NiStandardMaterial::NiStandardMaterial(NiFragmentNodeLibrary* library)
    : NiFragmentMaterial(NiFixedString("NiStandardMaterial"), library, kVertexVersion, kGeometryVersion,
                         kPixelVersion, false),
      m_kDescriptorIdentifier("NiStandardMaterialDescriptor"),
      m_kVertexIdentifier("NiStandardVertexProgramDescriptor"),
      m_kPixelIdentifier("NiStandardPixelProgramDescriptor")
{
}

NiStandardMaterial::NiStandardMaterial(const NiFixedString& name, NiFragmentNodeLibrary* library,
                                       uint16_t vertexVersion, uint16_t geometryVersion,
                                       uint16_t pixelVersion)
    : NiFragmentMaterial(name, library, vertexVersion, geometryVersion, pixelVersion, false),
      m_kDescriptorIdentifier("NiStandardMaterialDescriptor"),
      m_kVertexIdentifier("NiStandardVertexProgramDescriptor"),
      m_kPixelIdentifier("NiStandardPixelProgramDescriptor")
{
}

NiStandardMaterial::~NiStandardMaterial() = default;

bool NiStandardMaterial::GenerateDescriptor(NiGeometry* geometry, NiSkinInstance* skin,
                                            NiPropertyState* propertyState, NiDynamicEffectState* effectState,
                                            NiFragmentDescriptor& record)
{
    if (propertyState == nullptr)
    {
        return false;
    }
    NiStandardMaterialDescriptor& desc = NiStandardMaterialDescriptor::Of(record);
    desc.m_kIdentifier = m_kDescriptorIdentifier;

    NiSkinPartition* partition = skin != nullptr ? skin->GetSkinPartition() : nullptr;
    if (partition != nullptr)
    {
        const bool indexed = partition->GetPartitionCount() > 0 && partition->GetPartitions() != nullptr &&
                             partition->GetPartitions()[0].m_pucBonePalette != nullptr;
        desc.SetTRANSFORM(indexed ? 1 : 2);
    }

    const bool hasNBT = StoresNBT(geometry);
    desc.SetNORMAL(hasNBT ? 2 : (Has(geometry, kStreamNormal) ? 1 : 0));
    const bool hasColors = Has(geometry, kStreamColor);
    desc.SetVERTEXCOLORS(hasColors ? 1 : 0);

    if (auto* vertexColor =
            static_cast<NiVertexColorProperty*>(propertyState->GetProperty(NiProperty::VERTEX_COLOR)))
    {
        const uint32_t flags = vertexColor->GetFlags();
        const uint32_t source = (flags >> 4) & 0x3u;
        if (hasColors && (source == 1 || source == 2))
        {
            desc.SetAMBDIFFEMISSIVE(source);
        }
        desc.SetLIGHTINGMODE((flags >> 3) & 0x1u);
    }
    bool specular = false;
    if (auto* specularProperty =
            static_cast<NiSpecularProperty*>(propertyState->GetProperty(NiProperty::SPECULAR)))
    {
        specular = specularProperty->GetSpecular();
        desc.SetSPECULAR(specular ? 1 : 0);
    }
    if (auto* fog = static_cast<NiFogProperty*>(propertyState->GetProperty(NiProperty::FOG)))
    {
        if (fog->GetFog())
        {
            const uint32_t function = fog->GetFogFunction();
            desc.SetFOGTYPE(function == 0 ? 1 : (function == 1 ? 2 : 0));
        }
    }
    if (auto* alpha = static_cast<NiAlphaProperty*>(propertyState->GetProperty(NiProperty::ALPHA)))
    {
        const uint32_t flags = alpha->GetFlags();
        desc.SetALPHATEST(((flags >> 9) & 1u) != 0 && ((flags >> 10) & 0x7u) != 0 ? 1 : 0);
    }

    const bool hasEnvironmentMap = effectState != nullptr && effectState->GetEnvironmentMap() != nullptr;
    if (auto* texturing =
            static_cast<NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING)))
    {
        uint32_t uvCount = 0;
        for (uint32_t set = 0; set < kMaxTexCoordSets; ++set)
        {
            uvCount += Has(geometry, kStreamTexCoord0 + set) ? 1 : 0;
        }
        if (uvCount > kMaxInputUVCount)
        {
            uvCount = kMaxInputUVCount;
        }
        desc.SetAPPLYMODE(texturing->GetApplyMode() != NiTexturingProperty::APPLY_REPLACE ? 1 : 0);
        if (uvCount != 0)
        {
            const NiTexturingProperty::Map* maps[MAP_KIND_COUNT] = {};
            const auto take = [&](uint32_t kind, const NiTexturingProperty::Map* map)
            {
                if (IsPresent(map))
                {
                    maps[kind] = map;
                }
            };
            take(MAP_PARALLAX, texturing->GetMap(NiTexturingProperty::PARALLAX_INDEX));
            take(MAP_BASE, texturing->GetMap(NiTexturingProperty::BASE_INDEX));
            // A normal map needs binormals and tangents; without them the program would read
            // streams the geometry lacks, so the map is left out.
            if (hasNBT)
            {
                take(MAP_NORMAL, texturing->GetMap(NiTexturingProperty::NORMAL_INDEX));
            }
            take(MAP_DARK, texturing->GetMap(NiTexturingProperty::DARK_INDEX));
            take(MAP_DETAIL, texturing->GetMap(NiTexturingProperty::DETAIL_INDEX));
            if (hasEnvironmentMap)
            {
                take(MAP_BUMP, texturing->GetMap(NiTexturingProperty::BUMP_INDEX));
            }
            if (specular || hasEnvironmentMap)
            {
                take(MAP_GLOSS, texturing->GetMap(NiTexturingProperty::GLOSS_INDEX));
            }
            take(MAP_GLOW, texturing->GetMap(NiTexturingProperty::GLOW_INDEX));

            // Present decals go to consecutive decal kinds, at most three.
            const uint32_t slotCount = texturing->GetMaps().GetSize();
            const uint32_t decalSlots = texturing->GetDecalMapCount();
            uint32_t decals = 0;
            for (uint32_t i = 0; i < decalSlots && decals < 3; ++i)
            {
                const uint32_t slot = NiTexturingProperty::DECAL_BASE + i;
                if (slot >= slotCount)
                {
                    break;
                }
                const NiTexturingProperty::Map* decal = texturing->GetMap(slot);
                if (IsPresent(decal))
                {
                    maps[MAP_DECAL0 + decals++] = decal;
                }
            }
            const uint32_t shaderMaps = texturing->GetShaderMapCount();
            for (uint32_t j = 0; j < shaderMaps && j < 5; ++j)
            {
                take(MAP_CUSTOM0 + j, texturing->GetShaderMap(j));
            }

            // The n-th present map gets its coordinates; maps past the twelfth have no fields
            // and are left out.
            uint32_t n = 0;
            for (uint32_t kind = 0; kind < MAP_KIND_COUNT; ++kind)
            {
                if (maps[kind] == nullptr)
                {
                    continue;
                }
                if (n >= NiStandardMaterialDescriptor::kMaxTextureUsages)
                {
                    maps[kind] = nullptr;
                    continue;
                }
                uint32_t set = maps[kind]->GetTextureIndex();
                if (set >= uvCount)
                {
                    set = uvCount - 1;
                }
                desc.SetTextureUsage(maps[kind]->GetTextureTransform() != nullptr ? 1 : 0, set, n);
                ++n;
            }
            desc.SetPARALLAXMAPCOUNT(maps[MAP_PARALLAX] != nullptr);
            desc.SetBASEMAPCOUNT(maps[MAP_BASE] != nullptr);
            if (maps[MAP_NORMAL] != nullptr)
            {
                desc.SetNORMALMAPCOUNT(1);
                desc.SetNORMALMAPTYPE(0);
                desc.SetNORMAL(2);
            }
            desc.SetDARKMAPCOUNT(maps[MAP_DARK] != nullptr);
            desc.SetDETAILMAPCOUNT(maps[MAP_DETAIL] != nullptr);
            desc.SetBUMPMAPCOUNT(maps[MAP_BUMP] != nullptr);
            desc.SetGLOSSMAPCOUNT(maps[MAP_GLOSS] != nullptr);
            desc.SetGLOWMAPCOUNT(maps[MAP_GLOW] != nullptr);
            desc.SetCUSTOMMAP00COUNT(maps[MAP_CUSTOM0] != nullptr);
            desc.SetCUSTOMMAP01COUNT(maps[MAP_CUSTOM0 + 1] != nullptr);
            desc.SetCUSTOMMAP02COUNT(maps[MAP_CUSTOM0 + 2] != nullptr);
            desc.SetCUSTOMMAP03COUNT(maps[MAP_CUSTOM0 + 3] != nullptr);
            desc.SetCUSTOMMAP04COUNT(maps[MAP_CUSTOM0 + 4] != nullptr);
            uint32_t recordedDecals = 0;
            for (uint32_t i = 0; i < 3; ++i)
            {
                recordedDecals += maps[MAP_DECAL0 + i] != nullptr ? 1 : 0;
            }
            desc.SetDECALMAPCOUNT(recordedDecals);
        }
        desc.SetINPUTUVCOUNT(uvCount);
    }

    if (effectState != nullptr)
    {
        if (desc.GetAPPLYMODE() == 1)
        {
            // One walk sorts the lights by kind (point, directional, spot), each in list order;
            // past the eighth light nothing is counted, so eight of each kind are enough.
            NiDynamicEffect* byKind[3][NiStandardMaterialDescriptor::kMaxLights];
            uint32_t counts[3] = {};
            for (const NiDynamicEffectState::ListItem* item = effectState->GetLights(); item != nullptr;
                 item = item->m_pNext)
            {
                NiDynamicEffect* light = item->m_pkEffect;
                if (light == nullptr)
                {
                    continue;
                }
                uint32_t kind = 3;
                switch (light->GetEffectType())
                {
                case NiDynamicEffect::POINT_LIGHT:
                case NiDynamicEffect::SHADOWPOINT_LIGHT:
                    kind = 0;
                    break;
                case NiDynamicEffect::DIR_LIGHT:
                case NiDynamicEffect::SHADOWDIR_LIGHT:
                    kind = 1;
                    break;
                case NiDynamicEffect::SPOT_LIGHT:
                case NiDynamicEffect::SHADOWSPOT_LIGHT:
                    kind = 2;
                    break;
                default:
                    break;
                }
                if (kind < 3 && counts[kind] < NiStandardMaterialDescriptor::kMaxLights)
                {
                    byKind[kind][counts[kind]++] = light;
                }
            }
            uint32_t index = 0;
            for (uint32_t kind = 0; kind < 3; ++kind)
            {
                for (uint32_t i = 0; i < counts[kind]; ++i)
                {
                    AddLight(byKind[kind][i], desc, index++, geometry);
                }
            }
        }

        const NiTextureEffect* environment = AsTextureEffect(effectState->GetEnvironmentMap());
        if (environment != nullptr && environment->GetSwitch() &&
            environment->GetTextureType() == NiTextureEffect::ENVIRONMENT_MAP)
        {
            switch (environment->GetTextureCoordGen())
            {
            case NiTextureEffect::WORLD_PARALLEL:
                desc.SetENVMAPTYPE(1);
                break;
            case NiTextureEffect::WORLD_PERSPECTIVE:
                desc.SetENVMAPTYPE(2);
                break;
            case NiTextureEffect::SPHERE_MAP:
                desc.SetENVMAPTYPE(3);
                break;
            case NiTextureEffect::SPECULAR_CUBE_MAP:
                desc.SetENVMAPTYPE(5);
                break;
            case NiTextureEffect::DIFFUSE_CUBE_MAP:
                desc.SetENVMAPTYPE(4);
                break;
            default:
                break;
            }
        }

        // Projected lights, then projected shadows: up to three each, parallel or perspective.
        const auto collect = [](const NiDynamicEffectState::ListItem* list, uint32_t mode, uint32_t& count,
                                uint32_t& types, uint32_t& clipped)
        {
            count = 0;
            types = 0;
            clipped = 0;
            for (const NiDynamicEffectState::ListItem* item = list; item != nullptr && count < 3;
                 item = item->m_pNext)
            {
                const NiTextureEffect* effect = AsTextureEffect(item->m_pkEffect);
                if (effect == nullptr || !effect->GetSwitch() || effect->GetTextureType() != mode)
                {
                    continue;
                }
                const uint32_t coords = effect->GetTextureCoordGen();
                if (coords != NiTextureEffect::WORLD_PARALLEL && coords != NiTextureEffect::WORLD_PERSPECTIVE)
                {
                    continue;
                }
                if (coords == NiTextureEffect::WORLD_PERSPECTIVE)
                {
                    types |= 1u << count;
                }
                if (effect->GetClippingPlaneEnable())
                {
                    clipped |= 1u << count;
                }
                ++count;
            }
        };
        uint32_t count = 0;
        uint32_t types = 0;
        uint32_t clipped = 0;
        collect(effectState->GetProjectedLights(), NiTextureEffect::PROJECTED_LIGHT, count, types, clipped);
        desc.SetPROJLIGHTMAPCOUNT(count);
        desc.SetPROJLIGHTMAPTYPES(types);
        desc.SetPROJLIGHTMAPCLIPPED(clipped);
        collect(effectState->GetProjectedShadows(), NiTextureEffect::PROJECTED_SHADOW, count, types, clipped);
        desc.SetPROJSHADOWMAPCOUNT(count);
        desc.SetPROJSHADOWMAPTYPES(types);
        desc.SetPROJSHADOWMAPCLIPPED(clipped);
    }

    const uint32_t lights = desc.GetPOINTLIGHTCOUNT() + desc.GetSPOTLIGHTCOUNT() + desc.GetDIRLIGHTCOUNT();
    const bool perPixel = desc.GetSHADOWMAPFORLIGHT() != 0 || m_bForcePerPixelLighting ||
                          (lights != 0 && (desc.GetNORMALMAPCOUNT() != 0 || desc.GetPARALLAXMAPCOUNT() != 0));
    desc.SetPERVERTEXFORLIGHTS(perPixel ? 0 : 1);

    if (desc.GetNORMAL() == 0)
    {
        desc.SetPOINTLIGHTCOUNT(0);
        desc.SetSPOTLIGHTCOUNT(0);
        desc.SetDIRLIGHTCOUNT(0);
        const uint32_t environment = desc.GetENVMAPTYPE();
        if (environment >= 3 && environment <= 5)
        {
            desc.SetENVMAPTYPE(0);
        }
    }
    return true;
}

bool NiStandardMaterial::AddLight(NiDynamicEffect* light, NiStandardMaterialDescriptor& desc, uint32_t index,
                                  NiGeometry* geometry) const
{
    if (index >= NiStandardMaterialDescriptor::kMaxLights || light == nullptr)
    {
        return false;
    }
    // The class decides: a spot light (which is also a point light) first, then a point light,
    // then a directional light. Walking up the type chain, the first of the three met is the
    // answer, as a spot light's chain meets the spot record before the point record.
    bool spot = false;
    bool point = false;
    bool directional = false;
    for (const NiRTTI* rtti = light->GetRTTI(); rtti != nullptr && !spot && !point && !directional;
         rtti = rtti->GetBaseRTTI())
    {
        spot = rtti == &NiSpotLight::ms_RTTI;
        point = rtti == &NiPointLight::ms_RTTI;
        directional = rtti == &NiDirectionalLight::ms_RTTI;
    }
    if (spot)
    {
        desc.SetSPOTLIGHTCOUNT(desc.GetSPOTLIGHTCOUNT() + 1);
    }
    else if (point)
    {
        desc.SetPOINTLIGHTCOUNT(desc.GetPOINTLIGHTCOUNT() + 1);
    }
    else if (directional)
    {
        desc.SetDIRLIGHTCOUNT(desc.GetDIRLIGHTCOUNT() + 1);
    }
    else
    {
        return false;
    }

    NiShadowGenerator* generator = light->GetShadowGenerator();
    if (generator == nullptr || !ShadowManagerActive() || !generator->GetActive() ||
        generator->IsUnaffectedReceiverGeometry(geometry))
    {
        return true;
    }
    NiShadowGenerator::GetShadowMapByIndexFunction test = generator->GetGetShadowMapByIndexFunction();
    if (test == nullptr)
    {
        return true;
    }
    const uint32_t maps = generator->GetShadowMapCount();
    for (uint32_t map = 0; map < maps; ++map)
    {
        if (test(generator, map) == nullptr)
        {
            continue;
        }
        if (const NiShadowTechnique* technique = generator->GetShadowTechnique())
        {
            desc.SetShadowMapForLight(index);
            const uint32_t slot = technique->GetActiveTechniqueSlot();
            if (slot < NiShadowManager::MAX_ACTIVE_SHADOWTECHNIQUE_SLOTS && slot > desc.GetSHADOWTECHNIQUE())
            {
                desc.SetSHADOWTECHNIQUE(slot);
            }
        }
        break;
    }
    return true;
}

bool NiStandardMaterial::GetVertexInputSemantics(NiGeometry* geometry, uint32_t,
                                                 NiShaderDeclaration::SemanticDesc* semantics)
{
    uint32_t count = 0;
    const auto add = [&](uint32_t source, uint32_t type, uint32_t usage, uint32_t usageIndex)
    {
        NiShaderDeclaration::SemanticDesc& entry = semantics[count++];
        entry.m_uiStreamIndex = 0;
        entry.m_eInput = static_cast<int32_t>(source);
        entry.m_eType = type;
        entry.m_kUsage = NiShaderDeclaration::GetSemanticName(usage);
        entry.m_uiUsageIndex = usageIndex;
        entry.m_uiExtraData = 0;
    };
    add(NiShaderDeclaration::SHADERPARAM_POSITION, kTypeFloat3, NiShaderDeclaration::USAGE_POSITION, 0);
    NiSkinInstance* skin = geometry != nullptr ? geometry->GetSkinInstance() : nullptr;
    NiSkinPartition* partition = skin != nullptr ? skin->GetSkinPartition() : nullptr;
    if (partition != nullptr)
    {
        add(NiShaderDeclaration::SHADERPARAM_BLENDWEIGHT, kTypeFloat3, NiShaderDeclaration::USAGE_BLENDWEIGHT,
            0);
        if (partition->GetPartitionCount() > 0 && partition->GetPartitions() != nullptr &&
            partition->GetPartitions()[0].m_pucBonePalette != nullptr)
        {
            add(NiShaderDeclaration::SHADERPARAM_BLENDINDICES, kTypeBlendIndices,
                NiShaderDeclaration::USAGE_BLENDINDICES, 0);
        }
    }
    if (Has(geometry, kStreamNormal))
    {
        add(kStreamNormal, kTypeFloat3, NiShaderDeclaration::USAGE_NORMAL, 0);
    }
    if (Has(geometry, kStreamColor))
    {
        add(kStreamColor, kTypeColor, NiShaderDeclaration::USAGE_COLOR, 0);
    }
    for (uint32_t set = 0; set < kMaxTexCoordSets; ++set)
    {
        if (Has(geometry, kStreamTexCoord0 + set))
        {
            add(kStreamTexCoord0 + set, kTypeFloat2, NiShaderDeclaration::USAGE_TEXCOORD, set);
        }
    }
    if (StoresNBT(geometry))
    {
        add(kStreamBinormal, kTypeFloat3, NiShaderDeclaration::USAGE_BINORMAL, 0);
        add(kStreamTangent, kTypeFloat3, NiShaderDeclaration::USAGE_TANGENT, 0);
    }
    semantics[count].m_uiUsageIndex = NiShaderDeclaration::kEndOfList;
    return true;
}

bool NiStandardMaterial::SetupShaderDeclaration(NiShader* shader, const NiFragmentDescriptor& record,
                                                const NiFragmentPassDescriptor*, uint32_t)
{
    NiShaderDeclarationPtr declaration = shader->CreateShaderDeclaration(kDeclarationEntries, 1);
    if (declaration == nullptr)
    {
        return false;
    }
    const NiStandardMaterialDescriptor& desc = NiStandardMaterialDescriptor::Of(record);
    uint32_t entry = DeclarePositionEntries(declaration, desc.GetTRANSFORM());
    if (desc.GetNORMAL() != 0)
    {
        declaration->SetEntry(entry++, NiShaderDeclaration::SHADERPARAM_NORMAL, kTypeFloat3, 0);
    }
    if (desc.GetVERTEXCOLORS() != 0)
    {
        declaration->SetEntry(entry++, NiShaderDeclaration::SHADERPARAM_COLOR, kTypeColor, 0);
    }
    for (uint32_t i = 0; i < desc.GetINPUTUVCOUNT() && i < kMaxTexCoordSets; ++i)
    {
        declaration->SetEntry(entry++, static_cast<int32_t>(kStreamTexCoord0 + i), kTypeFloat2, 0);
    }
    if (desc.GetNORMAL() == 2)
    {
        declaration->SetEntry(entry++, NiShaderDeclaration::SHADERPARAM_BINORMAL, kTypeFloat3, 0);
        declaration->SetEntry(entry++, NiShaderDeclaration::SHADERPARAM_TANGENT, kTypeFloat3, 0);
    }
    return true;
}

NiGPUProgram* NiStandardMaterial::GetGeometryProgram(const NiFragmentDescriptor&, NiMaterialResourceArray&)
{
    return nullptr;
}

uint32_t NiStandardMaterial::ValidatePrograms(NiGPUProgram* vertexProgram, NiGPUProgram*,
                                              NiGPUProgram* pixelProgram)
{
    return (vertexProgram == nullptr ? kErrorVertexProgram : 0u) |
           (pixelProgram == nullptr ? kErrorPixelProgram : 0u);
}

NiShader* NiStandardMaterial::CreateShader(const NiFragmentDescriptor& descriptor)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return nullptr;
    }
    // The renderer copies the descriptor into the shader's instance descriptor.
    return renderer->CreateFragmentShader(const_cast<NiFragmentDescriptor*>(&descriptor));
}

uint32_t NiStandardMaterial::GenerateRenderPasses(const NiFragmentDescriptor& record,
                                                  NiFragmentPassDescriptor* passes, uint32_t maxPasses,
                                                  uint32_t& passCount)
{
    passCount = 0;
    if (!(record.m_kIdentifier == m_kDescriptorIdentifier) || maxPasses == 0)
    {
        return kErrorForeignDescriptor;
    }
    const NiStandardMaterialDescriptor& m = NiStandardMaterialDescriptor::Of(record);
    NiFragmentPassDescriptor& pass = passes[0];
    StartFirstPass(pass);
    NiStandardVertexProgramDescriptor& v = NiStandardVertexProgramDescriptor::Of(pass.m_kVertexDesc);
    NiStandardPixelProgramDescriptor& p = NiStandardPixelProgramDescriptor::Of(pass.m_kPixelDesc);
    v.m_kIdentifier = m_kVertexIdentifier;
    p.m_kIdentifier = m_kPixelIdentifier;

    p.SetAPPLYMODE(m.GetAPPLYMODE());
    p.SetNORMALMAPTYPE(m.GetNORMALMAPTYPE());
    p.SetPARALLAXMAPCOUNT(m.GetPARALLAXMAPCOUNT());
    p.SetBASEMAPCOUNT(m.GetBASEMAPCOUNT());
    p.SetNORMALMAPCOUNT(m.GetNORMALMAPCOUNT());
    p.SetDARKMAPCOUNT(m.GetDARKMAPCOUNT());
    p.SetDETAILMAPCOUNT(m.GetDETAILMAPCOUNT());
    p.SetBUMPMAPCOUNT(m.GetBUMPMAPCOUNT());
    p.SetGLOSSMAPCOUNT(m.GetGLOSSMAPCOUNT());
    p.SetGLOWMAPCOUNT(m.GetGLOWMAPCOUNT());
    p.SetCUSTOMMAP00COUNT(m.GetCUSTOMMAP00COUNT());
    p.SetCUSTOMMAP01COUNT(m.GetCUSTOMMAP01COUNT());
    p.SetCUSTOMMAP02COUNT(m.GetCUSTOMMAP02COUNT());
    p.SetCUSTOMMAP03COUNT(m.GetCUSTOMMAP03COUNT());
    p.SetCUSTOMMAP04COUNT(m.GetCUSTOMMAP04COUNT());
    p.SetDECALMAPCOUNT(m.GetDECALMAPCOUNT());
    p.SetPROJLIGHTMAPCOUNT(m.GetPROJLIGHTMAPCOUNT());
    p.SetPROJLIGHTMAPTYPES(m.GetPROJLIGHTMAPTYPES());
    p.SetPROJLIGHTMAPCLIPPED(m.GetPROJLIGHTMAPCLIPPED());
    p.SetPROJSHADOWMAPCOUNT(m.GetPROJSHADOWMAPCOUNT());
    p.SetPROJSHADOWMAPTYPES(m.GetPROJSHADOWMAPTYPES());
    p.SetPROJSHADOWMAPCLIPPED(m.GetPROJSHADOWMAPCLIPPED());
    p.SetSPECULAR(m.GetSPECULAR());
    p.SetAMBDIFFEMISSIVE(m.GetAMBDIFFEMISSIVE());
    p.SetLIGHTINGMODE(m.GetLIGHTINGMODE());
    p.SetPERVERTEXLIGHTING(m.GetPERVERTEXFORLIGHTS());
    p.SetALPHATEST(m.GetALPHATEST());
    p.SetFOGENABLED(m.GetFOGTYPE() != 0 ? 1 : 0);

    if (ShadowManagerActive())
    {
        p.SetSHADOWMAPFORLIGHT(m.GetSHADOWMAPFORLIGHT());
        const NiShadowTechnique* technique =
            NiShadowManager::GetActiveShadowTechnique(static_cast<uint16_t>(m.GetSHADOWTECHNIQUE()));
        p.SetSHADOWTECHNIQUE(technique != nullptr ? technique->GetTechniqueID() : 0);
    }

    const uint32_t pt = m.GetPOINTLIGHTCOUNT();
    const uint32_t sp = m.GetSPOTLIGHTCOUNT();
    const uint32_t dr = m.GetDIRLIGHTCOUNT();
    const uint32_t specular = m.GetSPECULAR();
    if (m.GetAPPLYMODE() == 0)
    {
        v.SetVERTEXLIGHTSONLY(1);
    }
    else if (m.GetPERVERTEXFORLIGHTS() == 1)
    {
        v.SetPOINTLIGHTCOUNT(pt);
        v.SetSPOTLIGHTCOUNT(sp);
        v.SetDIRLIGHTCOUNT(dr);
        v.SetSPECULAR(specular);
        v.SetVERTEXLIGHTSONLY(1);
    }
    else
    {
        p.SetPOINTLIGHTCOUNT(pt);
        p.SetSPOTLIGHTCOUNT(sp);
        p.SetDIRLIGHTCOUNT(dr);
        p.SetAPPLYAMBIENT(1);
        p.SetAPPLYEMISSIVE(1);
        if (specular != 0)
        {
            v.SetOUTPUTWORLDVIEW(1);
            p.SetWORLDVIEW(1);
        }
        if (pt + sp + dr != 0)
        {
            v.SetOUTPUTWORLDPOS(1);
            v.SetOUTPUTWORLDNBT(1);
            p.SetWORLDPOSITION(1);
            p.SetWORLDNORMAL(1);
        }
        // The pixel program evaluates the material colours itself, so the vertex program only
        // passes vertex colours on: a vertex-lit colour it does not read would shift the
        // interpolated sets that follow it.
        v.SetVERTEXLIGHTSONLY(0);
    }

    v.SetTRANSFORM(m.GetTRANSFORM());
    v.SetNORMAL(m.GetNORMAL());
    v.SetFOGTYPE(m.GetFOGTYPE());
    v.SetVERTEXCOLORS(m.GetVERTEXCOLORS());
    v.SetPROJLIGHTMAPCOUNT(m.GetPROJLIGHTMAPCOUNT());
    v.SetPROJSHADOWMAPCOUNT(m.GetPROJSHADOWMAPCOUNT());

    if (m.GetNORMALMAPCOUNT() != 0)
    {
        v.SetOUTPUTWORLDNBT(1);
        p.SetWORLDNBT(1);
        v.SetENVMAPTYPE(0);
        p.SetENVMAPTYPE(m.GetENVMAPTYPE());
        if (m.GetENVMAPTYPE() == 3 || m.GetENVMAPTYPE() == 5)
        {
            v.SetOUTPUTWORLDVIEW(1);
            p.SetWORLDVIEW(1);
        }
    }
    else
    {
        v.SetENVMAPTYPE(m.GetENVMAPTYPE());
        p.SetENVMAPTYPE(m.GetENVMAPTYPE());
    }
    if (m.GetPARALLAXMAPCOUNT() != 0)
    {
        v.SetOUTPUTTANGENTVIEW(1);
        v.SetOUTPUTWORLDNBT(1);
        p.SetWORLDNBT(1);
    }
    if (p.GetPROJLIGHTMAPCLIPPED() != 0 || p.GetPROJSHADOWMAPCLIPPED() != 0)
    {
        v.SetOUTPUTWORLDPOS(1);
        p.SetWORLDPOSITION(1);
    }

    int32_t uvSets[MAP_KIND_COUNT];
    uint32_t transformed[MAP_KIND_COUNT];
    uint32_t mapCount = m.GetTextureMapCount();
    if (mapCount > MAP_KIND_COUNT)
    {
        mapCount = MAP_KIND_COUNT;
    }
    for (uint32_t i = 0; i < mapCount; ++i)
    {
        uint32_t set = 0xFFFFFFFFu;
        uint32_t flag = 0;
        m.GetTextureUsage(flag, i, set);
        uvSets[i] = static_cast<int32_t>(set);
        transformed[i] = flag;
    }
    AssignTextureCoordinates(uvSets, transformed, mapCount, v, p);

    v.SetAMBDIFFEMISSIVE(m.GetAMBDIFFEMISSIVE());
    v.SetLIGHTINGMODE(m.GetLIGHTINGMODE());
    v.SetAPPLYMODE(m.GetAPPLYMODE());
    passCount = 1;
    return 0;
}

void NiStandardMaterial::AssignTextureCoordinates(const int32_t* uvSets, const uint32_t* transformed,
                                                  uint32_t mapCount, NiStandardVertexProgramDescriptor& v,
                                                  NiStandardPixelProgramDescriptor& p)
{
    // Earlier assignments of these descriptors are cleared first, so that one set of maps always
    // gives the same words.
    for (uint32_t i = 0; i < NiStandardVertexProgramDescriptor::kMaxOutputUVs; ++i)
    {
        v.SetOutputUVUsage(0, 0, i);
        p.SetUVSetForMap(0, i);
    }
    constexpr uint32_t kNoOutput = 0xFFFFFFFFu;
    uint32_t outputOfSet[kMaxTexCoordSets];
    bool used[kMaxTexCoordSets] = {};
    const auto setOf = [&](uint32_t i) -> uint32_t
    {
        // A map without a usage field reads set 0.
        return uvSets[i] >= 0 && static_cast<uint32_t>(uvSets[i]) < kMaxTexCoordSets
                   ? static_cast<uint32_t>(uvSets[i])
                   : 0u;
    };
    for (uint32_t i = 0; i < mapCount; ++i)
    {
        if (transformed[i] == 0)
        {
            used[setOf(i)] = true;
        }
    }
    int32_t last = -1;
    for (uint32_t set = 0; set < kMaxTexCoordSets; ++set)
    {
        outputOfSet[set] = used[set] ? static_cast<uint32_t>(++last) : kNoOutput;
    }
    for (uint32_t i = 0; i < mapCount; ++i)
    {
        const uint32_t set = setOf(i);
        const uint32_t output = transformed[i] != 0 ? static_cast<uint32_t>(++last) : outputOfSet[set];
        p.SetUVSetForMap(output, i);
        v.SetOutputUVUsage(transformed[i] != 0 ? 1 : 0, set, output);
    }
    v.SetOUTPUTUVCOUNT(static_cast<uint32_t>(last + 1));
}

bool NiStandardMaterial::AddResourceToConstantMap(
    NiShader* shader, NiShaderConstantMap* map, NiMaterialResource* resource,
    const NiFragmentDescriptor& vertexDesc, const NiFragmentDescriptor& geometryDesc,
    const NiFragmentDescriptor& pixelDesc, const std::vector<NiFragmentPassDescriptor::ObjectOffset>& offsets,
    uint32_t passIndex, uint32_t programKind)
{
    if (resource->GetSource() != NiMaterialResource::SOURCE_PREDEFINED ||
        !(resource->GetSemantic() == "TexTransform"))
    {
        return NiFragmentMaterial::AddResourceToConstantMap(shader, map, resource, vertexDesc, geometryDesc,
                                                            pixelDesc, offsets, passIndex, programKind);
    }
    if (!(pixelDesc.m_kIdentifier == m_kPixelIdentifier))
    {
        return false;
    }
    const NiStandardPixelProgramDescriptor& p = NiStandardPixelProgramDescriptor::Of(pixelDesc);
    const int32_t wanted = static_cast<int32_t>(resource->GetObjectIndex());
    for (uint32_t kind = 0; kind < MAP_KIND_COUNT; ++kind)
    {
        if (!p.HasMap(kind))
        {
            continue;
        }
        const int32_t position = p.GetMapSamplerIndex(-1, kind);
        if (position < 0 || p.GetUVSetForMap(static_cast<uint32_t>(position)) != wanted)
        {
            continue;
        }
        uint32_t index = 0;
        uint32_t mapping = 0;
        NiFixedString name;
        if (!NiStandardMaps::GetTextureTransformMapping(kind, index, mapping) ||
            !NiShaderConstantNames::GetPredefinedName(mapping, name))
        {
            return false;
        }
        return map->AddPredefinedEntry(name, index, 0, resource->GetVariable()) == NiShaderConstantMap::kOk;
    }
    return false;
}

void NiStandardMaterial::AddDefaultFallbacks()
{
    AddFallback(&SplitPixelLights);
    AddFallback(&DropShadowMaps);
    AddFallback(&DropShadowMapsThenSplitPixelLights);
    AddFallback(&SplitVertexLights);
    AddFallback(&MoveMapsToExtraPass);
    AddFallback(&DropShadowMapsThenMoveMaps);
    AddFallback(&DropParallaxMap);
    AddFallback(&DropParallaxThenSplitPixelLights);
    AddFallback(&DropShadowsParallaxThenSplitPixelLights);
}
