// Cube shadow map: six face clicks that share the generator and the render-needed marking.
#include "engine/scene/NiShadowCubeMap.h"

#include "engine/scene/NiShadowRenderClick.h"

const NiRTTI NiShadowCubeMap::ms_RTTI("NiShadowCubeMap", &NiShadowMap::ms_RTTI);

NiShadowCubeMap::NiShadowCubeMap()
{
    SetMapType(TYPE_SHADOWMAP_CUBE);
}

NiShadowCubeMap::~NiShadowCubeMap()
{
    ReleaseFaceClicks();
}

void NiShadowCubeMap::ReleaseFaceClicks()
{
    for (uint32_t face = kFaceCount; face-- > 0;)
    {
        m_aspFaceClicks[face] = nullptr;
    }
}

NiShadowRenderClick* NiShadowCubeMap::GetFaceRenderClick(uint32_t face) const
{
    return face < kFaceCount ? m_aspFaceClicks[face] : nullptr;
}

void NiShadowCubeMap::SetFaceRenderClick(uint32_t face, NiShadowRenderClick* click)
{
    if (face < kFaceCount)
    {
        m_aspFaceClicks[face] = click;
    }
}

void NiShadowCubeMap::MarkRenderNeeded()
{
    for (const auto& click : m_aspFaceClicks)
    {
        if (click != nullptr)
        {
            click->SetRenderNeeded(true);
        }
    }
}

bool NiShadowCubeMap::IsRenderNeeded() const
{
    for (const auto& click : m_aspFaceClicks)
    {
        if (click != nullptr && click->GetRenderNeeded())
        {
            return true;
        }
    }
    return false;
}

void NiShadowCubeMap::SetClickGenerator(NiShadowGenerator* generator)
{
    for (const auto& click : m_aspFaceClicks)
    {
        if (click != nullptr)
        {
            click->SetGenerator(generator);
        }
    }
}

void NiShadowCubeMap::Release()
{
    for (uint32_t face = 0; face < kFaceCount; ++face)
    {
        m_aspFaceClicks[face] = nullptr;
    }
    NiShadowMap::Release();
}

uint32_t NiShadowCubeMap::GetTextureSizeEstimate() const
{
    if (m_spTexture == nullptr)
    {
        return 0;
    }
    // Cube maps are reckoned from their edge length.
    return EstimateTextureSize(m_spTexture->GetWidth(), m_spTexture->GetWidth(),
                               m_spTexture->GetFormatPreferences(), kFaceCount);
}

NiShadowGenerator* NiShadowCubeMap::GetClickGenerator() const
{
    for (const auto& click : m_aspFaceClicks)
    {
        if (click != nullptr && click->GetGenerator() != nullptr)
        {
            return click->GetGenerator();
        }
    }
    return nullptr;
}
