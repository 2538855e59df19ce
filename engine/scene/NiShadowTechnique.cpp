// Shadow technique base: fragment names, default depth biases and format preferences; maps it
// prepares are sampled nearest and get no post-processing.
#include "engine/scene/NiShadowTechnique.h"

#include "engine/scene/NiSceneLibrary.h"
#include "engine/scene/NiShadowMap.h"

const NiRTTI NiShadowTechnique::ms_RTTI("NiShadowTechnique", nullptr);

namespace
{
const NiFixedString& NullName()
{
    static const NiFixedString kNull;
    return kNull;
}
} // namespace

NiShadowTechnique::NiShadowTechnique(const NiFixedString& name, const NiFixedString& directionalReadFragment,
                                     const NiFixedString& pointReadFragment,
                                     const NiFixedString& spotReadFragment,
                                     const NiFixedString& directionalWriteFragment,
                                     const NiFixedString& pointWriteFragment,
                                     const NiFixedString& spotWriteFragment, bool useDescription)
    : m_kName(name), m_akReadFragmentName{directionalReadFragment, pointReadFragment, spotReadFragment},
      m_akWriteFragmentName{directionalWriteFragment, pointWriteFragment, spotWriteFragment},
      m_bUseDescription(useDescription)
{
    NiSceneLibrary::InstallServices();
    m_kFormatPrefs.m_ePixelLayout = NiTexture::FormatPrefs::SINGLE_COLOR_32;
    m_kFormatPrefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    m_kFormatPrefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
}

NiShadowTechnique::~NiShadowTechnique() = default;

void NiShadowTechnique::AppendPostProcessRenderClicks(NiShadowMap*, NiShadowClickGenerator*) {}

void NiShadowTechnique::PrepareShadowMap(NiShadowMap* map)
{
    if (map != nullptr)
    {
        map->SetFilterMode(NiTexturingProperty::FILTER_NEAREST);
    }
}

const NiFixedString& NiShadowTechnique::GetReadFragmentName(uint32_t lightIndex) const
{
    return lightIndex < kLightTypeCount ? m_akReadFragmentName[lightIndex] : NullName();
}

const NiFixedString& NiShadowTechnique::GetWriteFragmentName(uint32_t lightIndex) const
{
    return lightIndex < kLightTypeCount ? m_akWriteFragmentName[lightIndex] : NullName();
}

void NiShadowTechnique::SetReadFragmentName(uint32_t lightIndex, const NiFixedString& name)
{
    if (lightIndex < kLightTypeCount)
    {
        m_akReadFragmentName[lightIndex] = name;
    }
}

void NiShadowTechnique::SetWriteFragmentName(uint32_t lightIndex, const NiFixedString& name)
{
    if (lightIndex < kLightTypeCount)
    {
        m_akWriteFragmentName[lightIndex] = name;
    }
}

float NiShadowTechnique::GetDefaultDepthBias(uint32_t lightIndex, bool renderBackfaces) const
{
    if (lightIndex >= kLightTypeCount)
    {
        return 0.0f;
    }
    return m_afDefaultDepthBias[(renderBackfaces ? 0 : kLightTypeCount) + lightIndex];
}

void NiShadowTechnique::SetDefaultDepthBias(uint32_t lightIndex, bool renderBackfaces, float bias)
{
    if (lightIndex < kLightTypeCount)
    {
        m_afDefaultDepthBias[(renderBackfaces ? 0 : kLightTypeCount) + lightIndex] = bias;
    }
}
