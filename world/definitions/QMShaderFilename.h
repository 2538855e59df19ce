// The two fixed shader definitions of the sprite shader: a named texture with the noise texture,
// and the legacy form with an optional third texture.
#pragma once

#include "world/definitions/IQMShaderDefinition.h"

constexpr const char* kSpriteShaderName = "QMSpriteShader";
constexpr const char* kSpriteNoiseTexture = "Data\\WorldArt\\01000045_noise.tga";

class QMShaderFilename : public IQMShaderDefinition
{
public:
    explicit QMShaderFilename(const std::string& fileName);

    uint32_t GetTextureCount() const override { return 2; }
    // Index 0 the named file, any other the noise texture.
    std::shared_ptr<QMTextureReference> GetTexture(uint32_t index) const override;
    uint32_t GetId() const override { return 0; }
    const std::string& GetName() const override;
    void AddTexture(std::shared_ptr<QMTextureReference>) override {}
    void SetId(uint32_t) override {}
    void SetName(const std::string&) override {}
    uint32_t GetIntParamCount() const override { return 0; }
    uint32_t GetFloatParamCount() const override { return 0; }
    const int32_t* GetIntParams() const override { return nullptr; }
    const float* GetFloatParams() const override { return nullptr; }
    void SetIntParam(uint32_t, int32_t) override {}
    void SetFloatParam(uint32_t, float) override {}

protected:
    std::shared_ptr<QMTextureReference> m_file;
    std::shared_ptr<QMTextureReference> m_noise;
};

class QMShaderFilenameLegacy final : public QMShaderFilename
{
public:
    // `furtherSource` may be empty: then there is no third texture.
    QMShaderFilenameLegacy(const std::string& fileName, const std::string& furtherSource);

    uint32_t GetTextureCount() const override { return m_third ? 3 : 2; }
    // 0 the named file, 1 the noise texture, any other the third (empty without one).
    std::shared_ptr<QMTextureReference> GetTexture(uint32_t index) const override;

private:
    std::shared_ptr<QMTextureReference> m_third;
};

std::shared_ptr<IQMShaderDefinition> MakeQMShaderFilename(const std::string& fileName);
std::shared_ptr<IQMShaderDefinition> MakeQMShaderFilenameLegacy(const std::string& fileName,
                                                                const std::string& furtherSource);
