// Texture assets.
#include "world/definitions/QMTextureFactory.h"

#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"

namespace
{
constexpr uint32_t kBareSize = 8;
constexpr uint32_t kTextureSize = 76;
} // namespace

QMTextureData::QMTextureData(NiSourceTexture* texture) : m_texture(texture) {}

QMTextureData::~QMTextureData() = default;

NiSourceTexture* QMTextureData::GetTexture() const
{
    return m_texture;
}

uint32_t QMTextureData::GetMemorySize() const
{
    if (m_texture == nullptr)
    {
        return kBareSize;
    }
    const NiPixelData* pixels = m_texture->GetSourcePixelData();
    if (pixels == nullptr)
    {
        return kTextureSize;
    }
    return kTextureSize + pixels->GetSizeInBytes(0) * pixels->GetNumFaces();
}

bool QMTextureData::CanRelease() const
{
    return m_texture == nullptr || m_texture->GetRefCount() == 1;
}

std::shared_ptr<IAsset> QMTextureFactory::CreateAsset(uint8_t, uint32_t, uint32_t, const FileMapping& mapping)
{
    // The texture is made whether or not its file lies in the package archives; the engine
    // finds loose files through its own search path.
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::PIX_DEFAULT;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::ALPHA_DEFAULT;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    NiPointer<NiSourceTexture> texture = NiSourceTexture::Create(mapping.fileName.c_str(), prefs);
    if (texture != nullptr)
    {
        texture->LoadPixelDataFromFile();
    }
    return std::make_shared<QMTextureData>(texture);
}
