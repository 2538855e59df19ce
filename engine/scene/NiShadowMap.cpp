// Shadow-map record: type and sampling flags, texture and click, and the memory reckoning the
// shadow manager's budget uses.
#include "engine/scene/NiShadowMap.h"

#include "engine/scene/NiSceneLibrary.h"
#include "engine/scene/NiShadowRenderClick.h"

const NiRTTI NiShadowMap::ms_RTTI("NiShadowMap", nullptr);

NiShadowMap::NiShadowMap()
{
    NiSceneLibrary::InstallServices();
}

NiShadowMap::~NiShadowMap()
{
    m_spRenderClick = nullptr;
    m_spTexture = nullptr;
}

void NiShadowMap::SetMapType(MapType type)
{
    m_usFlags = static_cast<uint16_t>((m_usFlags & ~kTypeMask) | (type & kTypeMask));
}

NiTexturingProperty::FilterMode NiShadowMap::GetFilterMode() const
{
    return static_cast<NiTexturingProperty::FilterMode>((m_usFlags & kFilterMask) >> kFilterShift);
}

void NiShadowMap::SetFilterMode(NiTexturingProperty::FilterMode mode)
{
    m_usFlags = static_cast<uint16_t>((m_usFlags & ~kFilterMask) | ((mode << kFilterShift) & kFilterMask));
}

NiTexturingProperty::ClampMode NiShadowMap::GetClampMode() const
{
    return static_cast<NiTexturingProperty::ClampMode>((m_usFlags & kClampMask) >> kClampShift);
}

void NiShadowMap::SetClampMode(NiTexturingProperty::ClampMode mode)
{
    m_usFlags = static_cast<uint16_t>((m_usFlags & ~kClampMask) | ((mode << kClampShift) & kClampMask));
}

void NiShadowMap::SetTexture(NiTexture* texture)
{
    m_spTexture = texture;
}

NiShadowRenderClick* NiShadowMap::GetRenderClick() const
{
    return m_spRenderClick;
}

void NiShadowMap::SetRenderClick(NiShadowRenderClick* click)
{
    m_spRenderClick = click;
}

void NiShadowMap::MarkRenderNeeded()
{
    if (m_spRenderClick != nullptr)
    {
        m_spRenderClick->SetRenderNeeded(true);
    }
}

bool NiShadowMap::IsRenderNeeded() const
{
    return m_spRenderClick != nullptr && m_spRenderClick->GetRenderNeeded();
}

void NiShadowMap::SetClickGenerator(NiShadowGenerator* generator)
{
    if (m_spRenderClick != nullptr)
    {
        m_spRenderClick->SetGenerator(generator);
    }
}

void NiShadowMap::Release()
{
    m_spRenderClick = nullptr;
    m_spTexture = nullptr;
    m_usFlags = 0;
}

uint32_t NiShadowMap::EstimateTextureSize(uint32_t width, uint32_t height,
                                          const NiTexture::FormatPrefs& prefs, uint32_t faces)
{
    // Bytes per texel, in eighths, so that a half-byte layout stays exact.
    uint64_t eighths = 32;
    switch (prefs.m_ePixelLayout)
    {
    case NiTexture::FormatPrefs::PALETTIZED_8:
    case NiTexture::FormatPrefs::SINGLE_COLOR_8:
        eighths = 8;
        break;
    case NiTexture::FormatPrefs::HIGH_COLOR_16:
    case NiTexture::FormatPrefs::SINGLE_COLOR_16:
        eighths = 16;
        break;
    case NiTexture::FormatPrefs::PALETTIZED_4:
        eighths = 4;
        break;
    case NiTexture::FormatPrefs::DOUBLE_COLOR_64:
    case NiTexture::FormatPrefs::FLOAT_COLOR_64:
        eighths = 64;
        break;
    case NiTexture::FormatPrefs::FLOAT_COLOR_128:
        eighths = 128;
        break;
    default:
        break;
    }
    uint64_t bytes = static_cast<uint64_t>(width) * height * faces * eighths / 8;
    if (prefs.m_eMipMapped != NiTexture::FormatPrefs::NO)
    {
        bytes = bytes * 4 / 3;
    }
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

uint32_t NiShadowMap::GetTextureSizeEstimate() const
{
    if (m_spTexture == nullptr)
    {
        return 0;
    }
    return EstimateTextureSize(m_spTexture->GetWidth(), m_spTexture->GetHeight(),
                               m_spTexture->GetFormatPreferences());
}

NiShadowGenerator* NiShadowMap::GetClickGenerator() const
{
    return m_spRenderClick != nullptr ? m_spRenderClick->GetGenerator() : nullptr;
}
