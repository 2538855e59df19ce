// Texture assets: built from the file name, loaded at once, released only when unshared.
#include "world/definitions/QMTextureFactory.h"

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/scene/NiSceneLibrary.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/ImageWriter.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

namespace
{
using namespace imagetest;

class QMTextureFactoryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The image-file readers come with the scene library.
        NiSceneLibrary::StaticSetup();
        EngineTest::SetUp();
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
    }
    void TearDown() override
    {
        NiImageConverterBase::SetImageConverter(nullptr);
        EngineTest::TearDown();
    }
    FileMapping Mapping(const std::string& path) const
    {
        FileMapping mapping;
        mapping.fileName = path;
        mapping.resourceTypeId = 1;
        return mapping;
    }

    ScopedTempFolder folder;
    QMTextureFactory factory;
};

TEST_F(QMTextureFactoryTest, TheTextureIsBuiltFromTheFileNameAndLoadedAtOnce)
{
    const Image image = MakePattern(8, 4, 3);
    ASSERT_TRUE(WriteFile(folder / "stone.tga", WriteTgaTrueColor(image, TgaOptions{})));

    const auto asset = std::dynamic_pointer_cast<QMTextureData>(
        factory.CreateAsset(1, 7, 1u << 24, Mapping(folder / "stone.tga")));
    ASSERT_NE(asset, nullptr);
    ASSERT_NE(asset->GetTexture(), nullptr);
    const NiPixelData* pixels = asset->GetTexture()->GetSourcePixelData();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetWidth(), 8u);
    EXPECT_EQ(asset->GetMemorySize(), 76u + pixels->GetSizeInBytes(0));
    EXPECT_EQ(asset->GetTexture()->GetFormatPreferences().m_eMipMapped, NiTexture::FormatPrefs::NO);

    // Shared with a scene, the asset must stay.
    EXPECT_TRUE(asset->CanRelease());
    NiSourceTexturePtr held = asset->GetTexture();
    EXPECT_FALSE(asset->CanRelease());
    held = nullptr;
    EXPECT_TRUE(asset->CanRelease());
}

TEST_F(QMTextureFactoryTest, AMissingFileStillGivesAnAssetWithoutPixels)
{
    const auto asset = std::dynamic_pointer_cast<QMTextureData>(
        factory.CreateAsset(1, 7, 1u << 24, Mapping(folder / "none.dds")));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetMemorySize(), 76u);
    EXPECT_EQ(QMTextureData(nullptr).GetMemorySize(), 8u);
}

TEST_F(QMTextureFactoryTest, TexturesAreNeverReadFromRecords)
{
    EXPECT_FALSE(factory.ReadsRecord());
    EXPECT_EQ(factory.GetFormat(), kFormatPacked);
    EXPECT_EQ(factory.CreateAssetFromRecord(1, 7, 1u << 24, nullptr), nullptr);
}

} // namespace
