#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMShaderBinaryFactory.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/definitions/QMTextureReference.h"

#include <gtest/gtest.h>

namespace
{
TEST(QMShaderDefinitionTest, PlainDefinitionHoldsItsFieldsAndBoundsItsIndexes)
{
    QMShaderDefinition shader;
    EXPECT_EQ(shader.GetIntParamCount(), 4u);
    EXPECT_EQ(shader.GetFloatParamCount(), 4u);
    shader.SetId(7);
    shader.SetName("QMTerrainShader");
    auto texture = std::make_shared<QMTextureReference>();
    texture->fileName = "a.dds";
    shader.AddTexture(texture);
    shader.SetIntParam(3, -5);
    shader.SetIntParam(4, 99); // past the parameters: ignored
    shader.SetFloatParam(0, 2.5f);
    EXPECT_EQ(shader.GetId(), 7u);
    EXPECT_EQ(shader.GetName(), "QMTerrainShader");
    EXPECT_EQ(shader.GetTextureCount(), 1u);
    EXPECT_EQ(shader.GetTexture(0), texture);
    EXPECT_EQ(shader.GetTexture(1), nullptr);
    EXPECT_EQ(shader.GetIntParams()[3], -5);
    EXPECT_FLOAT_EQ(shader.GetFloatParams()[0], 2.5f);
}

TEST(QMShaderDefinitionTest, SpriteShaderPairsTheFileWithTheNoiseTexture)
{
    std::shared_ptr<IQMShaderDefinition> shader = MakeQMShaderFilename("Data\\WorldArt\\x.tga");
    EXPECT_EQ(shader->GetName(), "QMSpriteShader");
    EXPECT_EQ(shader->GetId(), 0u);
    EXPECT_EQ(shader->GetTextureCount(), 2u);
    EXPECT_EQ(shader->GetTexture(0)->fileName, "Data\\WorldArt\\x.tga");
    EXPECT_FLOAT_EQ(shader->GetTexture(0)->scale, 1.0f);
    const std::shared_ptr<QMTextureReference> noise = shader->GetTexture(1);
    EXPECT_EQ(noise->fileName, "Data\\WorldArt\\01000045_noise.tga");
    EXPECT_FLOAT_EQ(noise->scale, 16.0f);
    EXPECT_EQ(noise->second, 1u);
    EXPECT_EQ(noise->third, 1u);
    EXPECT_EQ(shader->GetTexture(5), noise);
    shader->SetName("other");
    EXPECT_EQ(shader->GetName(), "QMSpriteShader");
    EXPECT_EQ(shader->GetIntParamCount(), 0u);
    EXPECT_EQ(shader->GetIntParams(), nullptr);
    EXPECT_EQ(shader->GetFloatParams(), nullptr);
}

TEST(QMShaderDefinitionTest, LegacySpriteShaderHasAThirdTextureOnlyWithAFurtherSource)
{
    std::shared_ptr<IQMShaderDefinition> two = MakeQMShaderFilenameLegacy("x.tga", "");
    EXPECT_EQ(two->GetTextureCount(), 2u);
    EXPECT_EQ(two->GetTexture(2), nullptr);
    std::shared_ptr<IQMShaderDefinition> three = MakeQMShaderFilenameLegacy("x.tga", "y.tga");
    EXPECT_EQ(three->GetTextureCount(), 3u);
    EXPECT_EQ(three->GetTexture(0)->fileName, "x.tga");
    EXPECT_EQ(three->GetTexture(1)->fileName, "Data\\WorldArt\\01000045_noise.tga");
    EXPECT_EQ(three->GetTexture(2)->fileName, "y.tga");
    EXPECT_EQ(three->GetTexture(9)->fileName, "y.tga");
}

TEST(QMShaderDefinitionTest, OnlyTheFullFactoryMakesDefinitions)
{
    EXPECT_EQ(QMShaderBinaryBaseFactory().Create(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QMShaderDefinition>(QMShaderBinaryFactory().Create()), nullptr);
}
} // namespace
