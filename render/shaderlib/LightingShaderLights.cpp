// Light gathering, eviction and pass assignment of the lighting shader.
#include "render/shaderlib/LightingShaderLights.h"

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiVertexColorProperty.h"
#include "render/shaderlib/CorvelLights.h"
#include "render/shaderlib/CorvelShadowGenerator.h"

#include <algorithm>

namespace
{
LightRgb Rgb(const NiColor& c)
{
    return {c.r, c.g, c.b};
}

LightRgb Mul(const LightRgb& a, const LightRgb& b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

LightRgb Scale(const LightRgb& a, float s)
{
    return {a.r * s, a.g * s, a.b * s};
}

float Sum(const LightRgb& c)
{
    return c.r + c.g + c.b;
}
} // namespace

float LightLuminance(const LightRgb& colour)
{
    return 0.3f * colour.r + 0.55f * colour.g + 0.15f * colour.b;
}

int32_t LightingShaderLightState::ClampMaxPasses(int32_t passes)
{
    return passes <= 0 ? 1 : std::min(passes, kMaxPasses);
}

void LightingShaderLightState::ResetLightPasses()
{
    m_passCount = 1;
    m_passes[0] = LightPass{};
    UpdateFirstPassSlots();
    ReleaseLightMaps();
}

void LightingShaderLightState::ClearLightPasses()
{
    m_passCount = 0;
    UpdateFirstPassSlots();
}

void LightingShaderLightState::UpdateFirstPassSlots()
{
    std::fill(m_firstPassSlots, m_firstPassSlots + kFirstPassSlots, -1);
    const int32_t count =
        m_passCount > 0 ? std::min({m_passes[0].lightCount, kMaxLightsPerPass, kFirstPassSlots}) : 0;
    for (int32_t slot = 0; slot < count; ++slot)
    {
        const int32_t index = m_passes[0].records[slot];
        if (index < 0 || index >= kMaxRecords)
            continue;
        for (int32_t i = 0; i < m_recordCount; ++i)
        {
            if (m_sorted[i] == index)
            {
                m_firstPassSlots[slot] = index;
                break;
            }
        }
    }

    int32_t kinds[kFirstPassSlots] = {};
    bool inTable = true;
    for (int32_t slot = 0; slot < kFirstPassSlots; ++slot)
    {
        const int32_t index = m_firstPassSlots[slot];
        kinds[slot] = index >= 0 ? m_records[index].kind : LightKind::None;
        inTable = inTable && kinds[slot] >= LightKind::None && kinds[slot] <= LightKind::DirectionalShadowed;
    }
    m_firstPassStateBase = inTable ? LightingStateIndex(m_rim, 0, kinds[0], kinds[1], kinds[2]) : -1;
    // The ambient light count only changes during a gathering, which ends here.
    const auto withSky = [&](int32_t currentAmbientType)
    {
        return inTable ? m_firstPassStateBase +
                             LightingStateIndex(
                                 false, LightingSkyMode(m_ambientLightCount, currentAmbientType), 0, 0, 0)
                       : kNoLightingStateEntry;
    };
    m_firstPassStateEntry[0] = withSky(0);
    m_firstPassStateEntry[1] = withSky(1);
}

void LightingShaderLightState::ReleaseLightMaps()
{
    m_spAmbientTexture = nullptr;
    for (KeptLightMap& map : m_lightMaps)
        map.texture = nullptr;
    m_lightMapCount = 0;
}

void LightingShaderLightState::TakeLightMaps(const ILightMapProvider& provider, int32_t slots)
{
    m_spAmbientTexture = provider.GetAmbientTexture();
    m_ambientClampMode = provider.GetClampMode();
    slots = std::clamp(slots, 0, kMaxLightMaps);
    for (uint32_t i = 0; i < provider.GetLightMapCount(); ++i)
    {
        ILightMapProvider::LightMap map = provider.GetLightMap(i);
        if (map.texture == nullptr)
            continue;
        LightRgb colour = Rgb(map.colour);
        if (map.modulation != nullptr)
            colour = Mul(colour, Rgb(*map.modulation));
        float luminance = LightLuminance(colour);
        if (!(luminance > 0.0f))
            continue;
        KeptLightMap* slot = nullptr;
        if (m_lightMapCount < slots)
        {
            slot = &m_lightMaps[m_lightMapCount++];
        }
        else
        {
            for (int32_t kept = 0; kept < m_lightMapCount && slot == nullptr; ++kept)
            {
                if (m_lightMaps[kept].luminance < luminance)
                    slot = &m_lightMaps[kept];
            }
        }
        if (slot != nullptr)
        {
            slot->texture = map.texture;
            slot->colour = colour;
            slot->luminance = luminance;
        }
    }
}

void LightingShaderLightState::AddAmbientLight(const NiLight* light, const LightRgb& materialAmbient)
{
    ++m_ambientLightCount;
    m_lastAmbientLight = light;
    float dimmer = light->GetDimmer();
    if (!(dimmer > 0.0f))
        return;
    LightRgb add = Scale(Mul(materialAmbient, Rgb(light->GetAmbientColor())), dimmer);
    m_ambient[0] += add.r;
    m_ambient[1] += add.g;
    m_ambient[2] += add.b;

    auto* studio = NiDynamicCast(CorvelAmbientLight, const_cast<NiLight*>(light));
    if (!studio)
        return;
    if (studio->HasSkyLight())
    {
        LightRgb sky = Scale(Rgb(studio->GetSkyLightColour()), dimmer);
        m_skyColour = {m_skyColour.r + sky.r, m_skyColour.g + sky.g, m_skyColour.b + sky.b};
        m_sky = true;
    }
    if (studio->HasRimLight())
    {
        // The rim strength is its colour over its falloff distance; the stronger rim wins.
        LightRgb colour = Rgb(studio->GetRimLightColour());
        float reciprocal = studio->GetRimLightFalloffReciprocal();
        if (!m_rim)
        {
            m_rim = true;
            m_rimColour = colour;
            m_rimFalloff = reciprocal;
        }
        else if (Sum(colour) * reciprocal * dimmer > Sum(m_rimColour) * m_rimFalloff)
        {
            m_rimColour = Scale(colour, dimmer);
            m_rimFalloff = reciprocal;
        }
    }
}

bool LightingShaderLightState::FillRecord(const NiLight* light, const LightGatherInput& input,
                                          const LightRgb& materialDiffuse, LightRecord& record) const
{
    // Field by field: the shadow matrix and coefficients only matter for kind 4, which sets them.
    record.kind = LightKind::None;
    record.position = NiPoint3(0.0f, 0.0f, 0.0f);
    record.falloffA = 1.0f;
    record.falloffB = 0.0f;
    record.attenuation = 1.0f;
    record.viewFactor = 0.0f;
    record.shadowMap = nullptr;
    record.source = light;
    float dimmer = light->GetDimmer();
    record.diffuse = Mul(Scale(Rgb(light->GetDiffuseColor()), dimmer), materialDiffuse);
    record.specular = Mul(Scale(Rgb(light->GetSpecularColor()), dimmer), materialDiffuse);
    record.luminance = LightLuminance(record.diffuse);
    if (!(record.luminance > 0.0f))
        return false;

    auto* mutableLight = const_cast<NiLight*>(light);
    if (auto* directional = NiDynamicCast(NiDirectionalLight, mutableLight))
    {
        record.kind = LightKind::Directional;
        if (input.shadowsEnabled && light->GetRTTI() == &CorvelDirectionalLight::ms_RTTI)
        {
            const auto* caster = static_cast<const CorvelDirectionalLight*>(light);
            const CorvelShadowGenerator* generator =
                caster->GetCastShadows() ? CorvelShadowGenerator::FindOnLight(light) : nullptr;
            if (generator != nullptr && generator->IsUsableShadowMap())
            {
                record.kind = LightKind::DirectionalShadowed;
                record.shadowMap = generator->GetShadowMap();
                std::copy(generator->GetWorldToLightMatrix(), generator->GetWorldToLightMatrix() + 16,
                          record.shadowMatrix);
                std::copy(caster->GetShadowParameters(), caster->GetShadowParameters() + 3,
                          record.lightMapShadowCoefficients);
            }
        }
        record.direction = -directional->GetWorldDirection();
        record.weight = (m_bias + 0.5f) * record.luminance;
        return true;
    }
    auto* point = NiDynamicCast(NiPointLight, mutableLight);
    if (!point)
        return false;

    record.kind = LightKind::PointFast;
    record.position = point->GetWorldTranslate();
    NiPoint3 toLight = record.position - input.boundCentre;
    float distance = toLight.Length();
    record.direction = distance > 0.0f ? toLight / distance : NiPoint3(0.0f, 0.0f, 0.0f);
    if (auto* studio = NiDynamicCast(CorvelPointLight, mutableLight))
    {
        if (distance > studio->GetRange() + input.boundRadius)
            return false;
        record.kind = studio->GetFalloffMode() == 1 ? LightKind::PointSlow : LightKind::PointFast;
        record.falloffA = studio->GetFalloffA();
        record.falloffB = studio->GetFalloffB();
        if (CorvelLightColourFilter* filter = studio->GetColourScale())
        {
            record.diffuse = Mul(record.diffuse, Rgb(filter->m_kDiffuse));
            record.specular = Mul(record.specular, Rgb(filter->m_kSpecular));
            record.luminance = LightLuminance(record.diffuse);
            if (!(record.luminance > 0.0f))
                return false;
        }
    }
    float attenuation = 1.0f;
    if (distance > 1.0f)
    {
        attenuation = record.kind == LightKind::PointSlow ? record.falloffA * distance * distance + 1.0f
                                                          : record.falloffA / distance + record.falloffB;
        attenuation = std::max(attenuation, 0.0f);
    }
    record.attenuation = attenuation;
    float weight = record.luminance * attenuation;
    if (distance > input.boundRadius)
        weight *= input.boundRadius / distance;
    record.weight = weight * 2.0f;
    return true;
}

void LightingShaderLightState::InsertSorted(int32_t index)
{
    // After every heavier or equal record, so equals keep their gathering order.
    float weight = m_records[index].weight;
    int32_t position = m_recordCount;
    while (position > 0 && m_records[m_sorted[position - 1]].weight < weight)
    {
        m_sorted[position] = m_sorted[position - 1];
        --position;
    }
    m_sorted[position] = index;
    ++m_recordCount;
}

void LightingShaderLightState::RemoveSorted(int32_t position)
{
    for (int32_t i = position; i + 1 < m_recordCount; ++i)
        m_sorted[i] = m_sorted[i + 1];
    --m_recordCount;
}

void LightingShaderLightState::EvictLightest()
{
    if (m_recordCount == 0)
        return;
    int32_t index = m_sorted[m_recordCount - 1];
    LightRecord& record = m_records[index];
    RemoveSorted(m_recordCount - 1);
    if (record.kind == LightKind::PointFast || record.kind == LightKind::PointSlow)
    {
        // A distant point light still lights the geometry, as a directional one.
        record.kind = LightKind::Directional;
        record.diffuse = Scale(record.diffuse, record.attenuation);
        record.specular = Scale(record.specular, record.attenuation);
        record.luminance *= record.attenuation;
        record.attenuation = 1.0f;
        record.weight = (m_bias + 0.5f) * record.luminance;
        InsertSorted(index);
        return;
    }
    LightRgb folded = Scale(record.diffuse, record.viewFactor);
    m_ambient[0] += folded.r;
    m_ambient[1] += folded.g;
    m_ambient[2] += folded.b;
    if (m_supportsCoefficients)
    {
        if (!m_coefficientAmbient)
        {
            m_coefficientAmbient = true;
            for (auto& coefficient : m_coefficients)
                std::fill(coefficient, coefficient + 4, 0.0f);
            std::copy(m_ambient, m_ambient + 4, m_coefficients[0]);
        }
        else
        {
            m_coefficients[0][0] += folded.r;
            m_coefficients[0][1] += folded.g;
            m_coefficients[0][2] += folded.b;
        }
    }
    m_freeList[m_freeCount++] = index;
}

int32_t LightingShaderLightState::GetFirstPassAmbientType() const
{
    if (m_coefficientAmbient)
        return 2;
    if (m_spAmbientTexture != nullptr)
        return 0;
    return m_sky ? 1 : 0;
}

LightPassQuery LightingShaderLightState::FirstPassQuery() const
{
    LightPassQuery query;
    query.ambientType = GetFirstPassAmbientType();
    const bool ambientTexture = m_spAmbientTexture != nullptr;
    query.ambientFromVertexShader = (m_coefficientAmbient || (!ambientTexture && m_sky)) ? 1 : 0;
    query.useAmbientTexture = ambientTexture ? 1 : 0;
    query.useRimLight = m_rim ? 1 : 0;
    query.diffuseLightmapCount = m_lightMapCount;
    return query;
}

bool LightingShaderLightState::AssignPasses(ILightPassProgramTest& programs)
{
    int32_t slots = std::min(programs.GetLightSlotCount(), 3);
    // Kinds 1 to 4: records of each kind, heaviest first; placed from the light end.
    int32_t buckets[5][kMaxRecords];
    int32_t bucketSize[5] = {};
    for (int32_t i = 0; i < m_recordCount; ++i)
    {
        int32_t kind = m_records[m_sorted[i]].kind;
        buckets[kind][bucketSize[kind]++] = m_sorted[i];
    }
    int32_t remaining = m_recordCount;

    m_passCount = 0;
    for (;;)
    {
        LightPass& pass = m_passes[m_passCount];
        pass = LightPass{};
        LightPassQuery query = m_passCount == 0 ? FirstPassQuery() : LightPassQuery{};
        query.passIndex = m_passCount;
        ++m_passCount;

        for (int32_t kind = LightKind::DirectionalShadowed;
             kind >= LightKind::Directional && pass.lightCount < slots; --kind)
        {
            while (bucketSize[kind] > 0 && pass.lightCount < slots)
            {
                int32_t slot = pass.lightCount;
                query.lightKinds[slot] = kind;
                if (!programs.IsUsable(query))
                {
                    query.lightKinds[slot] = LightKind::None;
                    if (m_passCount >= m_maxPasses)
                        return false;
                    break;
                }
                pass.records[pass.lightCount++] = buckets[kind][--bucketSize[kind]];
                --remaining;
            }
        }
        if (remaining == 0)
            return true;
        if (m_passCount >= m_maxPasses)
            return false;
    }
}

bool LightingShaderLightState::Fit(ILightPassProgramTest& programs)
{
    const bool fitted = FitPasses(programs);
    UpdateFirstPassSlots();
    return fitted;
}

bool LightingShaderLightState::FitPasses(ILightPassProgramTest& programs)
{
    int32_t slots = std::min(programs.GetLightSlotCount(), 3);
    for (;;)
    {
        if (m_maxPasses * slots >= m_recordCount && AssignPasses(programs))
            return true;
        if (m_recordCount == 0)
        {
            // No program even for an unlit pass: leave one empty pass.
            ResetPassList();
            return false;
        }
        EvictLightest();
    }
}

void LightingShaderLightState::ResetPassList()
{
    m_passCount = 1;
    m_passes[0] = LightPass{};
}

bool LightingShaderLightState::SetMaxPasses(int32_t passes, ILightPassProgramTest& programs)
{
    m_maxPasses = ClampMaxPasses(passes);
    return Fit(programs);
}

bool LightingShaderLightState::SetupUnlit(const NiVertexColorProperty* vertexColours, const float ambient[4],
                                          ILightPassProgramTest& programs)
{
    m_recordCount = 0;
    // No ambient light reaches an unlit object: the count must not be the last object's, which
    // would pick a sky state for it.
    m_ambientLightCount = 0;
    m_sky = false;
    m_rim = false;
    m_coefficientAmbient = false;
    if (vertexColours && vertexColours->GetSourceMode() == NiVertexColorProperty::SOURCE_EMISSIVE)
    {
        m_vertexColourMode = 1;
        std::fill(m_ambient, m_ambient + 4, 0.0f);
    }
    else
    {
        m_vertexColourMode = 0;
        std::copy(ambient, ambient + 3, m_ambient);
        m_ambient[3] = 0.0f;
    }
    m_maxPasses = 1;
    ReleaseLightMaps();
    return Fit(programs);
}

void LightingShaderLightState::GatherLight(const NiLight* light, const LightGatherInput& input,
                                           const LightRgb& ambient, const LightRgb& diffuse,
                                           const NiPoint3& view)
{
    if (!light || !light->GetSwitch())
        return;
    if (NiIsKindOfClass(NiAmbientLight, light))
    {
        AddAmbientLight(light, ambient);
        return;
    }
    if (!NiIsKindOfClass(NiDirectionalLight, light) && !NiIsKindOfClass(NiPointLight, light))
        return;
    // Records freed by eviction first, then ones never used in this gathering.
    while (m_freeCount == 0 && m_nextFresh == kMaxRecords)
        EvictLightest();
    const bool reuse = m_freeCount > 0;
    int32_t index = reuse ? m_freeList[m_freeCount - 1] : m_nextFresh;
    LightRecord& record = m_records[index];
    if (!FillRecord(light, input, diffuse, record))
        return;
    if (reuse)
        --m_freeCount;
    else
        ++m_nextFresh;
    record.viewFactor = (record.direction * view + 1.0f) * 0.5f;
    InsertSorted(index);
}

bool LightingShaderLightState::GatherLights(const LightGatherInput& input, ILightPassProgramTest& programs)
{
    m_diffuseOnly = input.diffuseLightingOnly;
    ResetPassList();
    m_lastAmbientLight = nullptr;
    m_supportsCoefficients = programs.HasSevenCoefficients();

    LightRgb ambient = input.colourMultiplier;
    LightRgb diffuse = input.colourMultiplier;
    LightRgb emissive;
    if (input.material)
    {
        ambient = Mul(Rgb(input.material->GetAmbientColor()), input.colourMultiplier);
        diffuse = Mul(Rgb(input.material->GetDiffuseColor()), input.colourMultiplier);
        emissive = Mul(Rgb(input.material->GetEmittance()), input.colourMultiplier);
    }
    m_ambient[0] = emissive.r;
    m_ambient[1] = emissive.g;
    m_ambient[2] = emissive.b;
    m_ambient[3] = 0.0f;
    std::fill(m_emissive, m_emissive + 4, 0.0f);

    m_vertexColourMode = 0;
    if (const NiVertexColorProperty* vc = input.vertexColours)
    {
        if (vc->GetLightingMode() == NiVertexColorProperty::LIGHTING_E)
        {
            float unlit[4] = {m_ambient[0], m_ambient[1], m_ambient[2], m_ambient[3]};
            m_bias = std::max(input.directionalBias, 0.0f);
            return SetupUnlit(vc, unlit, programs);
        }
        if (vc->GetSourceMode() == NiVertexColorProperty::SOURCE_EMISSIVE)
        {
            m_vertexColourMode = 1;
            std::fill(m_ambient, m_ambient + 4, 0.0f);
        }
        else if (vc->GetSourceMode() == NiVertexColorProperty::SOURCE_AMB_DIFF)
        {
            if (m_ambient[0] + m_ambient[1] + m_ambient[2] > 0.0f)
            {
                m_vertexColourMode = 3;
                std::copy(m_ambient, m_ambient + 4, m_emissive);
                std::fill(m_ambient, m_ambient + 4, 0.0f);
            }
            else
            {
                m_vertexColourMode = 2;
            }
            ambient = input.colourMultiplier;
            diffuse = input.colourMultiplier;
        }
    }

    m_sky = false;
    m_skyColour = {};
    m_rim = false;
    m_rimColour = {};
    m_rimFalloff = 0.0f;
    m_coefficientAmbient = false;
    m_recordCount = 0;
    m_ambientLightCount = 0;
    m_bias = std::max(input.directionalBias, 0.0f);
    m_freeCount = 0;
    m_nextFresh = 0;

    NiPoint3 view = input.boundCentre - input.cameraPosition;
    float viewLength = view.Length();
    if (viewLength > 0.0f)
        view = view / viewLength;

    for (uint32_t i = 0; i < input.lightCount; ++i)
        GatherLight(input.lights[i], input, ambient, diffuse, view);
    for (const NiDynamicEffectState::ListItem* item = input.lightList; item != nullptr; item = item->m_pNext)
        GatherLight(NiDynamicCast(NiLight, item->m_pkEffect), input, ambient, diffuse, view);

    ReleaseLightMaps();
    if (input.lightMaps != nullptr && input.useLightMaps)
        TakeLightMaps(*input.lightMaps, programs.GetLightMapSlotCount());

    m_maxPasses = ClampMaxPasses(input.maxPasses);
    return Fit(programs);
}
