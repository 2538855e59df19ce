// Fixed-function lighting of a draw: device lights from the engine's lights, the ambient sum and the material
// colour sources.
#include "engine/dx9/shaders/NiDX9LightManager.h"

#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"

#include <cfloat>
#include <cmath>

namespace d3d = plat::d3d9;

namespace
{
constexpr float kMinDimmer = 0.01f;

d3d::Vector ToVector(const NiPoint3& point)
{
    return {point.x, point.y, point.z};
}

d3d::ColorValue Scaled(const NiColor& color, float dimmer)
{
    return {color.r * dimmer, color.g * dimmer, color.b * dimmer, 1.0f};
}

// A channel of the ambient sum as a byte: truncated, at most 255; negative sums give 0.
uint32_t AmbientChannel(float value)
{
    const float product = value * 255.0f;
    if (!(product > 0.0f))
    {
        return 0;
    }
    return product >= 255.0f ? 255 : static_cast<uint32_t>(product);
}
} // namespace

NiDX9LightManager::NiDX9LightManager(d3d::Device* device, NiDX9RenderState* renderState)
    : m_pkD3DDevice(device), m_pkRenderState(renderState)
{
    if (m_pkD3DDevice != nullptr)
    {
        m_pkD3DDevice->AddRef();
    }
    ResetStates();
}

NiDX9LightManager::~NiDX9LightManager()
{
    for (LightRecord*& head : m_apkBuckets)
    {
        while (head != nullptr)
        {
            LightRecord* record = head;
            head = record->m_pkNextInBucket;
            if (record->m_pkEngineLight != nullptr)
            {
                record->m_pkEngineLight->SetRendererData(nullptr);
            }
            FreeLightIndex(record->m_uiIndex);
            delete record;
        }
    }
    m_uiLightCount = 0;
    m_pkEnabledHead = nullptr;
    if (m_pkD3DDevice != nullptr)
    {
        m_pkD3DDevice->Release();
    }
}

// Per draw

void NiDX9LightManager::SetState(const NiTexturingProperty* texturing, const NiDynamicEffectState* effects,
                                 const NiVertexColorProperty* vertexColors)
{
    if (m_pkRenderState == nullptr)
    {
        return;
    }
    if (texturing == nullptr)
    {
        texturing =
            NiDynamicCast(NiTexturingProperty, NiPropertyState::GetDefaultProperty(NiProperty::TEXTURING));
    }
    if (vertexColors == nullptr)
    {
        vertexColors = NiDynamicCast(NiVertexColorProperty,
                                     NiPropertyState::GetDefaultProperty(NiProperty::VERTEX_COLOR));
    }

    m_uiApplyMode = texturing != nullptr ? texturing->GetApplyMode() : 0;
    const NiTexturingProperty::Map* base = texturing != nullptr ? texturing->GetBaseMap() : nullptr;
    if (base != nullptr && base->GetTexture() != nullptr && m_uiApplyMode == 0)
    {
        // The texture replaces the lit colour.
        m_pkRenderState->SetRenderState(d3d::RS_LIGHTING, 0);
        return;
    }

    const uint32_t flags = vertexColors != nullptr ? vertexColors->GetFlags() : 0;
    const bool lit = (flags & 0x8) != 0;
    const uint32_t source = (flags >> 4) & 0x3;
    if (lit)
    {
        if (source != m_uiLastSourceMode)
        {
            SetMaterialSources(source);
            m_uiLastSourceMode = source;
        }
        m_bLit = true;
    }
    else
    {
        if (source == 1 || source == 3)
        {
            m_pkRenderState->SetRenderState(d3d::RS_LIGHTING, 0);
            return;
        }
        m_bLit = false;
        if (m_uiLastSourceMode == 1)
        {
            SetMaterialSources(0);
            m_uiLastSourceMode = 0;
        }
    }
    m_pkRenderState->SetRenderState(d3d::RS_LIGHTING, 1);

    const auto state = reinterpret_cast<uintptr_t>(effects);
    if (m_uiLastEffectState != kNoState && m_uiLastEffectState == state && m_bLastLit == m_bLit)
    {
        return;
    }
    UpdateLights(effects);
    m_uiLastEffectState = state;
    m_bLastLit = m_bLit;
}

void NiDX9LightManager::SetMaterialSources(uint32_t source)
{
    // Source 3 leaves the sources as they are.
    static constexpr uint32_t kSources[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    if (source > 2)
    {
        return;
    }
    m_pkRenderState->SetRenderState(d3d::RS_EMISSIVEMATERIALSOURCE, kSources[source][0]);
    m_pkRenderState->SetRenderState(d3d::RS_AMBIENTMATERIALSOURCE, kSources[source][1]);
    m_pkRenderState->SetRenderState(d3d::RS_DIFFUSEMATERIALSOURCE, kSources[source][2]);
}

void NiDX9LightManager::UpdateLights(const NiDynamicEffectState* effects)
{
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    for (LightRecord* record = m_pkEnabledHead; record != nullptr; record = record->m_pkNextEnabled)
    {
        record->m_bNotPlaced = true;
    }

    if (m_bLit && effects != nullptr)
    {
        uint32_t placed = 0;
        for (const NiDynamicEffectState::ListItem* item = effects->GetLights();
             item != nullptr && placed < kMaxActiveLights; item = item->m_pNext)
        {
            auto* light = NiDynamicCast(NiLight, item->m_pkEffect);
            if (light == nullptr || !light->GetSwitch() || light->GetDimmer() < kMinDimmer)
            {
                continue;
            }
            if (light->GetEffectType() == NiDynamicEffect::AMBIENT_LIGHT)
            {
                const NiColor& color = light->GetAmbientColor();
                ambient[0] += color.r * light->GetDimmer();
                ambient[1] += color.g * light->GetDimmer();
                ambient[2] += color.b * light->GetDimmer();
                continue;
            }
            auto* record = static_cast<LightRecord*>(light->GetRendererData());
            if (record != nullptr)
            {
                if (ConvertLight(*record, *light))
                {
                    m_pkD3DDevice->SetLight(record->m_uiIndex, record->m_kLight);
                }
            }
            else
            {
                const int32_t index = AllocateLightIndex();
                if (index < 0)
                {
                    continue;
                }
                record = new LightRecord;
                record->m_uiIndex = static_cast<uint32_t>(index);
                record->m_pkEngineLight = light;
                ConvertLight(*record, *light);
                InsertRecord(record);
                light->SetRendererData(record);
                m_pkD3DDevice->SetLight(record->m_uiIndex, record->m_kLight);
            }
            if (!record->m_bEnabled && !record->m_bInEnabledList)
            {
                PushEnabled(record);
            }
            record->m_bNotPlaced = false;
            ++placed;
        }
    }

    LightRecord* record = m_pkEnabledHead;
    while (record != nullptr)
    {
        LightRecord* next = record->m_pkNextEnabled;
        if (record->m_bNotPlaced)
        {
            if (record->m_bEnabled)
            {
                m_pkD3DDevice->LightEnable(record->m_uiIndex, false);
                record->m_bEnabled = false;
            }
            UnlinkEnabled(record);
        }
        record = next;
    }
    for (record = m_pkEnabledHead; record != nullptr; record = record->m_pkNextEnabled)
    {
        if (!record->m_bEnabled)
        {
            m_pkD3DDevice->LightEnable(record->m_uiIndex, true);
            record->m_bEnabled = true;
        }
    }

    const uint32_t color = 0xFF000000u | AmbientChannel(ambient[0]) << 16 | AmbientChannel(ambient[1]) << 8 |
                           AmbientChannel(ambient[2]);
    m_pkRenderState->SetRenderState(d3d::RS_AMBIENT, color);
}

bool NiDX9LightManager::ConvertLight(LightRecord& record, const NiLight& light)
{
    if (record.m_uiRevID == light.GetRevisionID())
    {
        return false;
    }
    record.m_kLight = d3d::Light{};
    record.m_kLight.type = static_cast<d3d::LightType>(0);
    record.m_uiRevID = light.GetRevisionID();
    const float range = std::sqrt(FLT_MAX);
    switch (light.GetEffectType())
    {
    case NiDynamicEffect::POINT_LIGHT:
    case NiDynamicEffect::SHADOWPOINT_LIGHT:
        if (const auto* point = NiDynamicCast(NiPointLight, const_cast<NiLight*>(&light)))
        {
            record.m_kLight.type = d3d::LIGHT_POINT;
            record.m_kLight.position = ToVector(point->GetWorldTranslate());
            record.m_kLight.attenuation0 = point->GetConstantAttenuation();
            record.m_kLight.attenuation1 = point->GetLinearAttenuation();
            record.m_kLight.attenuation2 = point->GetQuadraticAttenuation();
            record.m_kLight.range = range;
        }
        break;
    case NiDynamicEffect::DIR_LIGHT:
    case NiDynamicEffect::SHADOWDIR_LIGHT:
        if (const auto* directional = NiDynamicCast(NiDirectionalLight, const_cast<NiLight*>(&light)))
        {
            record.m_kLight.type = d3d::LIGHT_DIRECTIONAL;
            record.m_kLight.direction = ToVector(directional->GetWorldDirection());
        }
        break;
    case NiDynamicEffect::SPOT_LIGHT:
    case NiDynamicEffect::SHADOWSPOT_LIGHT:
        if (const auto* spot = NiDynamicCast(NiSpotLight, const_cast<NiLight*>(&light)))
        {
            record.m_kLight.type = d3d::LIGHT_SPOT;
            record.m_kLight.position = ToVector(spot->GetWorldTranslate());
            record.m_kLight.direction = ToVector(spot->GetWorldDirection());
            record.m_kLight.theta = 0.0f;
            // Twice the outer angle, in radians.
            record.m_kLight.phi = spot->GetOuterSpotAngle() * 0.034906585f;
            record.m_kLight.falloff = spot->GetSpotExponent();
            record.m_kLight.attenuation0 = spot->GetConstantAttenuation();
            record.m_kLight.attenuation1 = spot->GetLinearAttenuation();
            record.m_kLight.attenuation2 = spot->GetQuadraticAttenuation();
            record.m_kLight.range = range;
        }
        break;
    default:
        break;
    }
    const float dimmer = light.GetDimmer();
    record.m_kLight.diffuse = Scaled(light.GetDiffuseColor(), dimmer);
    record.m_kLight.specular = Scaled(light.GetSpecularColor(), dimmer);
    record.m_kLight.ambient = Scaled(light.GetAmbientColor(), dimmer);
    return true;
}

// Frames and resets

void NiDX9LightManager::DisableAllLights()
{
    while (m_pkEnabledHead != nullptr)
    {
        LightRecord* record = m_pkEnabledHead;
        if (record->m_bEnabled && m_pkD3DDevice != nullptr)
        {
            m_pkD3DDevice->LightEnable(record->m_uiIndex, false);
        }
        record->m_bEnabled = false;
        UnlinkEnabled(record);
    }
    m_uiLastEffectState = kNoState;
}

void NiDX9LightManager::ResetStates()
{
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->SetRenderState(d3d::RS_AMBIENT, 0);
        m_pkRenderState->SetRenderState(d3d::RS_LIGHTING, 0);
    }
    m_bLit = false;
    m_uiApplyMode = 0;
    m_uiLastSourceMode = 0;
    if (m_pkRenderState != nullptr)
    {
        SetMaterialSources(0);
    }
    m_bLastLit = false;
    m_uiLastEffectState = kNoState;
}

void NiDX9LightManager::RemoveLight(NiLight* light)
{
    if (light == nullptr)
    {
        return;
    }
    auto* record = static_cast<LightRecord*>(light->GetRendererData());
    if (record == nullptr)
    {
        // A light whose field was cleared elsewhere may still be in the map.
        record = FindRecord(light);
        if (record == nullptr)
        {
            return;
        }
    }
    if (record->m_bEnabled && m_pkD3DDevice != nullptr)
    {
        m_pkD3DDevice->LightEnable(record->m_uiIndex, false);
    }
    record->m_bEnabled = false;
    RemoveFromMap(record);
    UnlinkEnabled(record);
    light->SetRendererData(nullptr);
    FreeLightIndex(record->m_uiIndex);
    delete record;
}

void NiDX9LightManager::RemoveAllLights()
{
    for (LightRecord* head : m_apkBuckets)
    {
        // RemoveLight unlinks from this chain, so walk a copy of the next link.
        while (head != nullptr)
        {
            LightRecord* next = head->m_pkNextInBucket;
            RemoveLight(head->m_pkEngineLight);
            head = next;
        }
    }
    m_uiLastEffectState = kNoState;
}

// Indices

int32_t NiDX9LightManager::AllocateLightIndex()
{
    for (uint32_t step = 0; step < kLightIndices; ++step)
    {
        const uint32_t index = (m_uiCursor + step) % kLightIndices;
        uint32_t& word = m_auiIndexBits[index / 32];
        const uint32_t bit = 1u << (index % 32);
        if ((word & bit) == 0)
        {
            word |= bit;
            m_uiCursor = (index + 1) % kLightIndices;
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

void NiDX9LightManager::FreeLightIndex(uint32_t index)
{
    if (index < kLightIndices)
    {
        m_auiIndexBits[index / 32] &= ~(1u << (index % 32));
    }
}

bool NiDX9LightManager::IsIndexInUse(uint32_t index) const
{
    return index < kLightIndices && (m_auiIndexBits[index / 32] & (1u << (index % 32))) != 0;
}

uint32_t NiDX9LightManager::GetEnabledCount() const
{
    uint32_t count = 0;
    for (const LightRecord* record = m_pkEnabledHead; record != nullptr; record = record->m_pkNextEnabled)
    {
        count += record->m_bEnabled ? 1 : 0;
    }
    return count;
}

// The map and the enabled list

uint32_t NiDX9LightManager::Bucket(const NiLight* light)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(light) % kBuckets);
}

NiDX9LightManager::LightRecord* NiDX9LightManager::FindRecord(const NiLight* light) const
{
    for (LightRecord* record = m_apkBuckets[Bucket(light)]; record != nullptr;
         record = record->m_pkNextInBucket)
    {
        if (record->m_pkEngineLight == light)
        {
            return record;
        }
    }
    return nullptr;
}

void NiDX9LightManager::InsertRecord(LightRecord* record)
{
    LightRecord*& head = m_apkBuckets[Bucket(record->m_pkEngineLight)];
    record->m_pkNextInBucket = head;
    head = record;
    ++m_uiLightCount;
}

void NiDX9LightManager::RemoveFromMap(LightRecord* record)
{
    for (LightRecord** link = &m_apkBuckets[Bucket(record->m_pkEngineLight)]; *link != nullptr;
         link = &(*link)->m_pkNextInBucket)
    {
        if (*link == record)
        {
            *link = record->m_pkNextInBucket;
            record->m_pkNextInBucket = nullptr;
            --m_uiLightCount;
            return;
        }
    }
}

void NiDX9LightManager::PushEnabled(LightRecord* record)
{
    record->m_pkPrevEnabled = nullptr;
    record->m_pkNextEnabled = m_pkEnabledHead;
    if (m_pkEnabledHead != nullptr)
    {
        m_pkEnabledHead->m_pkPrevEnabled = record;
    }
    m_pkEnabledHead = record;
    record->m_bInEnabledList = true;
}

void NiDX9LightManager::UnlinkEnabled(LightRecord* record)
{
    if (!record->m_bInEnabledList)
    {
        return;
    }
    if (record->m_pkPrevEnabled != nullptr)
    {
        record->m_pkPrevEnabled->m_pkNextEnabled = record->m_pkNextEnabled;
    }
    else
    {
        m_pkEnabledHead = record->m_pkNextEnabled;
    }
    if (record->m_pkNextEnabled != nullptr)
    {
        record->m_pkNextEnabled->m_pkPrevEnabled = record->m_pkPrevEnabled;
    }
    record->m_pkPrevEnabled = nullptr;
    record->m_pkNextEnabled = nullptr;
    record->m_bInEnabledList = false;
}
