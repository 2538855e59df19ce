#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMShaderBinaryFactory.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/definitions/QMShaderTexture.h"

#include <gtest/gtest.h>

namespace
{
TEST(QMShaderDefinitionTest, PlainDefinitionHoldsItsFieldsAndBoundsItsIndexes)
{
    QMShaderDefinition shader;
    EXPECT_EQ(shader.GetTechniqueCount(), 4u);
    EXPECT_EQ(shader.GetTweakCount(), 4u);
    shader.SetImplementation(7);
    shader.SetShaderName("QMTerrainShader");
    auto texture = std::make_shared<QMShaderTexture>();
    texture->path = "a.dds";
    shader.AddTexture(texture);
    shader.SetTechniqueValue(3, -5);
    shader.SetTechniqueValue(4, 99); // past the parameters: ignored
    shader.SetTweakValue(0, 2.5f);
    EXPECT_EQ(shader.GetImplementation(), 7u);
    EXPECT_EQ(shader.GetShaderName(), "QMTerrainShader");
    EXPECT_EQ(shader.GetTextureCount(), 1u);
    EXPECT_EQ(shader.GetTexture(0), texture);
    EXPECT_EQ(shader.GetTexture(1), nullptr);
    EXPECT_EQ(shader.GetTechniqueValues()[3], -5);
    EXPECT_FLOAT_EQ(shader.GetTweakValues()[0], 2.5f);
}

TEST(QMShaderDefinitionTest, SpriteShaderPairsTheFileWithTheNoiseTexture)
{
    std::shared_ptr<IQMShaderDefinition> shader = MakeQMShaderFilename("Data\\WorldArt\\x.tga");
    EXPECT_EQ(shader->GetShaderName(), "QMSpriteShader");
    EXPECT_EQ(shader->GetImplementation(), 0u);
    EXPECT_EQ(shader->GetTextureCount(), 2u);
    EXPECT_EQ(shader->GetTexture(0)->path, "Data\\WorldArt\\x.tga");
    EXPECT_FLOAT_EQ(shader->GetTexture(0)->tilingSize, 1.0f);
    const std::shared_ptr<QMShaderTexture> noise = shader->GetTexture(1);
    EXPECT_EQ(noise->path, "Data\\WorldArt\\01000045_noise.tga");
    EXPECT_FLOAT_EQ(noise->tilingSize, 16.0f);
    EXPECT_EQ(noise->further, 1u);
    EXPECT_EQ(noise->coordinateSet, 1u);
    EXPECT_EQ(shader->GetTexture(5), noise);
    shader->SetShaderName("other");
    EXPECT_EQ(shader->GetShaderName(), "QMSpriteShader");
    EXPECT_EQ(shader->GetTechniqueCount(), 0u);
    EXPECT_EQ(shader->GetTechniqueValues(), nullptr);
    EXPECT_EQ(shader->GetTweakValues(), nullptr);
}

TEST(QMShaderDefinitionTest, LegacySpriteShaderHasAThirdTextureOnlyWithAFurtherSource)
{
    std::shared_ptr<IQMShaderDefinition> two = MakeQMShaderFilenameLegacy("x.tga", "");
    EXPECT_EQ(two->GetTextureCount(), 2u);
    EXPECT_EQ(two->GetTexture(2), nullptr);
    std::shared_ptr<IQMShaderDefinition> three = MakeQMShaderFilenameLegacy("x.tga", "y.tga");
    EXPECT_EQ(three->GetTextureCount(), 3u);
    EXPECT_EQ(three->GetTexture(0)->path, "x.tga");
    EXPECT_EQ(three->GetTexture(1)->path, "Data\\WorldArt\\01000045_noise.tga");
    EXPECT_EQ(three->GetTexture(2)->path, "y.tga");
    EXPECT_EQ(three->GetTexture(9)->path, "y.tga");
}

TEST(QMShaderDefinitionTest, OnlyTheFullFactoryMakesDefinitions)
{
    EXPECT_EQ(QMShaderBinaryBaseFactory().Create(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QMShaderDefinition>(QMShaderBinaryFactory().Create()), nullptr);
}
TEST(QMShaderDefinitionTest, LightDefinitionAnswersItsOneTextureForEveryIndex)
{
    QMShaderFilenameLight light("Data\\Textures\\00000500_glow.tga");
    EXPECT_EQ(light.GetTextureCount(), 1u);
    EXPECT_EQ(light.GetShaderName(), "QMSpriteShader");
    EXPECT_EQ(light.GetImplementation(), 0u);
    const std::shared_ptr<QMShaderTexture> first = light.GetTexture(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path, "Data\\Textures\\00000500_glow.tga");
    EXPECT_EQ(first->kind, 0u);
    EXPECT_FLOAT_EQ(first->tilingSize, 1.0f);
    EXPECT_EQ(first->further, 0u);
    EXPECT_EQ(first->coordinateSet, 0u);
    for (const uint32_t index : {1u, 7u, 0xFFFFFFFFu})
        EXPECT_EQ(light.GetTexture(index), first);
    light.AddTexture(std::make_shared<QMShaderTexture>("other.tga", 2));
    light.SetShaderName("other");
    light.SetImplementation(4);
    light.SetTechniqueValue(0, 3);
    EXPECT_EQ(light.GetTextureCount(), 1u);
    EXPECT_EQ(light.GetShaderName(), "QMSpriteShader");
    EXPECT_EQ(light.GetImplementation(), 0u);
    EXPECT_EQ(light.GetTechniqueCount(), 0u);
    EXPECT_EQ(light.GetTweakCount(), 0u);
    EXPECT_EQ(light.GetTechniqueValues(), nullptr);
}
} // namespace
