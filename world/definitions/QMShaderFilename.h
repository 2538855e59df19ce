// The fixed shader definitions of the sprite shader: a named texture with the noise texture,
// the legacy form with an optional third texture, and the light sprite's one texture.
#pragma once

#include "world/definitions/IQMShaderDefinition.h"

constexpr const char* kSpriteShaderName = "QMSpriteShader";
constexpr const char* kSpriteNoiseTexture = "Data\\WorldArt\\01000045_noise.tga";

// The shared parts of the fixed definitions: implementation 0, the sprite shader's name, no
// technique or tweak values, and setters that change nothing.
class QMShaderFixedDefinition : public IQMShaderDefinition
{
public:
    uint32_t GetImplementation() const override { return 0; }
    const std::string& GetShaderName() const override;
    void AddTexture(std::shared_ptr<QMShaderTexture>) override {}
    void SetImplementation(uint32_t) override {}
    void SetShaderName(const std::string&) override {}
    uint32_t GetTechniqueCount() const override { return 0; }
    uint32_t GetTweakCount() const override { return 0; }
    const int32_t* GetTechniqueValues() const override { return nullptr; }
    const float* GetTweakValues() const override { return nullptr; }
    void SetTechniqueValue(uint32_t, int32_t) override {}
    void SetTweakValue(uint32_t, float) override {}
};

class QMShaderFilename : public QMShaderFixedDefinition
{
public:
    explicit QMShaderFilename(const std::string& fileName);

    uint32_t GetTextureCount() const override { return 2; }
    // Index 0 the named file, any other the noise texture.
    std::shared_ptr<QMShaderTexture> GetTexture(uint32_t index) const override;

protected:
    std::shared_ptr<QMShaderTexture> m_file;
    std::shared_ptr<QMShaderTexture> m_noise;
};

class QMShaderFilenameLegacy final : public QMShaderFilename
{
public:
    // `furtherSource` may be empty: then there is no third texture.
    QMShaderFilenameLegacy(const std::string& fileName, const std::string& furtherSource);

    uint32_t GetTextureCount() const override { return m_third ? 3 : 2; }
    // 0 the named file, 1 the noise texture, any other the third (empty without one).
    std::shared_ptr<QMShaderTexture> GetTexture(uint32_t index) const override;

private:
    std::shared_ptr<QMShaderTexture> m_third;
};

// The light sprite's definition: one texture (kind 0, tiling 1.0) answered for every index.
class QMShaderFilenameLight final : public QMShaderFixedDefinition
{
public:
    explicit QMShaderFilenameLight(const std::string& fileName);

    uint32_t GetTextureCount() const override { return 1; }
    std::shared_ptr<QMShaderTexture> GetTexture(uint32_t) const override { return m_file; }

private:
    std::shared_ptr<QMShaderTexture> m_file;
};

std::shared_ptr<IQMShaderDefinition> MakeQMShaderFilename(const std::string& fileName);
std::shared_ptr<IQMShaderDefinition> MakeQMShaderFilenameLegacy(const std::string& fileName,
                                                                const std::string& furtherSource);
