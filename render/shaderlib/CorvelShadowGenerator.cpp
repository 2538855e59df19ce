// Filing a shadow generator on its light and finding it there.
#include "render/shaderlib/CorvelShadowGenerator.h"

#include "engine/core/NiLight.h"

#include <algorithm>

NiImplementRTTI(CorvelShadowGenerator, NiExtraData);

CorvelShadowGenerator::CorvelShadowGenerator() = default;

CorvelShadowGenerator::~CorvelShadowGenerator()
{
    m_pkLight = nullptr;
}

void CorvelShadowGenerator::AttachToLight(CorvelShadowGenerator* generator, NiLight* light)
{
    if (light == nullptr || generator == nullptr)
        return;
    const NiFixedString name(kExtraDataName);
    NiExtraData* present = light->GetExtraData(name);
    if (present == generator)
        return;
    if (present != nullptr)
        light->RemoveExtraData(name);
    generator->SetName(name);
    generator->m_pkLight = light;
    light->AddExtraData(name, generator);
}

CorvelShadowGenerator* CorvelShadowGenerator::FindOnLight(const NiLight* light)
{
    if (light == nullptr)
        return nullptr;
    return NiDynamicCast(CorvelShadowGenerator, light->GetExtraData(NiFixedString(kExtraDataName)));
}

void CorvelShadowGenerator::SetWorldToLightMatrix(const float* matrix16)
{
    std::copy(matrix16, matrix16 + 16, m_afWorldToLight);
}

bool CorvelShadowGenerator::IsUsableShadowMap() const
{
    return m_iKind == kKindShadowMap && !m_bSwitchedOff && m_spShadowMap != nullptr;
}
