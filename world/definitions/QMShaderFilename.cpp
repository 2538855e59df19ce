// The sprite shader's fixed definitions.
#include "world/definitions/QMShaderFilename.h"

#include "world/definitions/QMShaderTexture.h"

const std::string& QMShaderFixedDefinition::GetShaderName() const
{
    static const std::string kName = kSpriteShaderName;
    return kName;
}

QMShaderFilename::QMShaderFilename(const std::string& fileName)
    : m_file(std::make_shared<QMShaderTexture>(fileName, 0, 1.0f, 0, 0)),
      m_noise(std::make_shared<QMShaderTexture>(kSpriteNoiseTexture, 0, 16.0f, 1, 1))
{
}

std::shared_ptr<QMShaderTexture> QMShaderFilename::GetTexture(uint32_t index) const
{
    return index == 0 ? m_file : m_noise;
}

QMShaderFilenameLegacy::QMShaderFilenameLegacy(const std::string& fileName, const std::string& furtherSource)
    : QMShaderFilename(fileName)
{
    if (!furtherSource.empty())
        m_third = std::make_shared<QMShaderTexture>(furtherSource, 0, 1.0f, 0, 0);
}

std::shared_ptr<QMShaderTexture> QMShaderFilenameLegacy::GetTexture(uint32_t index) const
{
    if (index < 2)
        return QMShaderFilename::GetTexture(index);
    return m_third;
}

QMShaderFilenameLight::QMShaderFilenameLight(const std::string& fileName)
    : m_file(std::make_shared<QMShaderTexture>(fileName, 0, 1.0f, 0, 0))
{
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
