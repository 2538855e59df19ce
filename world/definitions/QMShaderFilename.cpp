// The sprite shader's fixed definitions.
#include "world/definitions/QMShaderFilename.h"

#include "world/definitions/QMTextureReference.h"

namespace
{
std::shared_ptr<QMTextureReference> MakeTexture(const std::string& name, float scale, uint32_t second,
                                                uint32_t third)
{
    auto texture = std::make_shared<QMTextureReference>();
    texture->fileName = name;
    texture->value = 0;
    texture->scale = scale;
    texture->second = second;
    texture->third = third;
    return texture;
}
} // namespace

QMShaderFilename::QMShaderFilename(const std::string& fileName)
    : m_file(MakeTexture(fileName, 1.0f, 0, 0)), m_noise(MakeTexture(kSpriteNoiseTexture, 16.0f, 1, 1))
{
}

std::shared_ptr<QMTextureReference> QMShaderFilename::GetTexture(uint32_t index) const
{
    return index == 0 ? m_file : m_noise;
}

const std::string& QMShaderFilename::GetName() const
{
    static const std::string kName = kSpriteShaderName;
    return kName;
}

QMShaderFilenameLegacy::QMShaderFilenameLegacy(const std::string& fileName, const std::string& furtherSource)
    : QMShaderFilename(fileName)
{
    if (!furtherSource.empty())
        m_third = MakeTexture(furtherSource, 1.0f, 0, 0);
}

std::shared_ptr<QMTextureReference> QMShaderFilenameLegacy::GetTexture(uint32_t index) const
{
    if (index < 2)
        return QMShaderFilename::GetTexture(index);
    return m_third;
}

std::shared_ptr<IQMShaderDefinition> MakeQMShaderFilename(const std::string& fileName)
{
    return std::make_shared<QMShaderFilename>(fileName);
}

std::shared_ptr<IQMShaderDefinition> MakeQMShaderFilenameLegacy(const std::string& fileName,
                                                                const std::string& furtherSource)
{
    return std::make_shared<QMShaderFilenameLegacy>(fileName, furtherSource);
}
