// The light sprite's texture location: the definition's light texture, or a path that loads
// nothing so that the missing texture stands in.
#include "render/components/LightingTextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMTextureFactory.h"

#include <gtest/gtest.h>

namespace
{
uint32_t LoadedWidth(const TextureFileLocation& location)
{
    TextureManager manager;
    bool success = false;
    std::shared_ptr<QMTextureData> texture;
    manager.Load(success, location, texture, 0, 4);
    return success && texture != nullptr && texture->GetTexture() != nullptr
               ? texture->GetTexture()->GetWidth()
               : 0;
}

TEST(LightingTextureFileLocationTest, WithoutALightTextureTheMissingTextureIsShown)
{
    qm::test::SpriteArtEngine engine;
    qm::test::ArtArchive archive;
    archive.AddTexture("Data/Textures/00000500_glow.tga", 32, 32)
        .AddTexture("Data/SystemTextures/missing.tga", 8, 8);
    ASSERT_TRUE(archive.Mount());

    QMObjectDefinition dark;
    const LightingTextureFileLocation none(nullptr, dark);
    EXPECT_EQ(none.GetPathString(), "missing_lighting_texture");
    EXPECT_TRUE(none.UsesPath());
    EXPECT_EQ(none.GetCategory(), 1u);
    EXPECT_EQ(none.GetArtId(), 0);
    EXPECT_EQ(LoadedWidth(none), 0u);
    EXPECT_EQ(LoadedWidth(GetMissingTextureLocation()), 8u);
    EXPECT_STREQ(GetMissingTextureLocation().GetPath(), "Data\\SystemTextures\\missing.tga");

    QMObjectDefinition lit;
    auto light = std::make_shared<QMShaderDefinition>();
    light->SetShaderName("Data\\Textures\\00000500_glow.tga");
    lit.SetLightShader(light);
    const LightingTextureFileLocation glow(nullptr, lit);
    EXPECT_EQ(glow.GetPathString(), "Data\\Textures\\00000500_glow.tga");
    EXPECT_EQ(LoadedWidth(glow), 32u);
}
} // namespace
