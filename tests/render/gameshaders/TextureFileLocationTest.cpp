// Sprite texture locations (categories by folder, by path or by id, art ids) and the texture
// manager's loads by path through the asset cache, keyed by the FNV-1a hash of the lower-cased path.
#include "render/gameshaders/TextureFileLocation.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "engine/scene/NiSceneLibrary.h"
#include "files/assets/AssetManager.h"
#include "files/assets/FileMapping.h"
#include "files/fs/FileSystem.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/gameshaders/TextureManager.h"
#include "tests/render/gameshaders/GameShaderTestScope.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/render/HueTextureFiles.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/WorldDataWriter.h"
#include "world/definitions/QMTextureFactory.h"

#include <gtest/gtest.h>

namespace
{
TEST(TextureFileLocationTest, TheArtFolderNamedInThePathGivesTheCategory)
{
    struct Case
    {
        const char* path;
        uint32_t category;
    };
    for (const Case c :
         {Case{"Build\\Hues\\Hues.dds", 1}, Case{"Data\\Textures\\00000020_daymap.tga", 8},
          Case{"Build\\TileArtLegacy\\00000123.dds", 22}, Case{"Build\\TileArtEnhanced\\00000123.dds", 26},
          Case{"Build\\GumpArtMask\\01000005.dds", 27},
          Case{"Build\\textures\\00000001.dds", 1}, // the test keeps letter case
          Case{"Textures/00000001.dds", 1}, Case{"", 1}})
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SpriteTextureFileLocation(c.path).GetCategory(), c.category);
    }
    const SimpleTextureFileLocation simple("Data\\Textures\\a.dds");
    EXPECT_EQ(simple.GetCategory(), 1u);
    EXPECT_TRUE(simple.UsesPath());
    EXPECT_EQ(simple.GetArtId(), 0);
    const SpriteTextureFileLocation copy(simple);
    EXPECT_EQ(copy.GetCategory(), 8u);
    EXPECT_EQ(copy.GetPathString(), "Data\\Textures\\a.dds");
}

TEST(TextureFileLocationTest, TheArtIdIsTheNumberTheFileNameStartsWith)
{
    EXPECT_EQ(SpriteTextureFileLocation("Build\\GumpArtMask\\01000005.dds").GetArtId(), 1000005);
    EXPECT_EQ(SpriteTextureFileLocation("Data\\Textures\\00000020_daymap.tga").GetArtId(), 20);
    EXPECT_EQ(SpriteTextureFileLocation("Data\\Textures\\daymap.tga").GetArtId(), 0);
    EXPECT_EQ(SpriteTextureFileLocation("42.dds").GetArtId(), 42);
    EXPECT_EQ(SpriteTextureFileLocation("Build\\7\\x.dds").GetArtId(), 0);
}

class TextureManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        NiFile::SetFileCreateFunc(&CreateEngineFile);
        NiFile::SetFileAccessFunc(&EngineFileExists);
        ASSERT_TRUE(CreateAssetManager());
    }
    void TearDown() override
    {
        DestroyAssetManager();
        FileSystem::UnmountAllArchives();
        NiFile::SetFileCreateFunc(nullptr);
        NiFile::SetFileAccessFunc(nullptr);
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }

    ScopedTempFolder m_kFolder;
};

TEST_F(TextureManagerTest, ByIdOnlyWhenTheAssetManagerLoadsTheCategoryById)
{
    AssetManager* assets = GetAssetManager();
    const SpriteTextureFileLocation textures("Data\\Textures\\00000020_daymap.tga");
    const SpriteTextureFileLocation worldArt("Build\\TileArtLegacy\\WorldArt\\00000003.dds");
    const SpriteTextureFileLocation reference("Build\\TileArtLegacy\\WorldArt\\ref\\00000003.dds");
    const SpriteTextureFileLocation hues("Build\\Hues\\Hues.dds");
    EXPECT_TRUE(textures.UsesPath());
    EXPECT_TRUE(worldArt.UsesPath());
    assets->SetPackedPreference(8, kFormatPacked);
    assets->SetPackedPreference(22, kFormatPacked);
    EXPECT_FALSE(textures.UsesPath());
    EXPECT_FALSE(worldArt.UsesPath());
    EXPECT_TRUE(reference.UsesPath());
    EXPECT_TRUE(hues.UsesPath());
    // A category loaded by id, but a path outside the art folders.
    assets->SetPackedPreference(1, kFormatPacked);
    EXPECT_TRUE(hues.UsesPath());

    // Nothing answers the request: failure and no texture.
    TextureManager manager;
    bool success = true;
    std::shared_ptr<QMTextureData> texture = std::make_shared<QMTextureData>(nullptr);
    EXPECT_FALSE(manager.Load(success, textures, texture, 0, 4));
    EXPECT_FALSE(success);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureManagerTest, APathLoadsOnceAndLetterCaseVariantsShareTheEntry)
{
    EXPECT_EQ(TextureManager::HashPath("build\\hues\\hues.dds"), 0xEBF190A2u);
    const std::string archive = m_kFolder.Path() + "/art.qmp";
    ASSERT_TRUE(qm::test::WriteHueArchive(archive, {MakeHueRamp(5, 0xFF, 0, 0)}));
    ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));

    TextureManager manager;
    bool success = false;
    std::shared_ptr<QMTextureData> first;
    ASSERT_TRUE(manager.Load(success, SpriteTextureFileLocation("Build\\Hues\\Hues.dds"), first, 0, 4));
    EXPECT_TRUE(success);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetTexture(), nullptr);
    EXPECT_EQ(first->GetTexture()->GetWidth(), 1024u);
    const size_t entries = GetAssetManager()->GetCache().GetEntryCount();

    // The archive is gone: the second load, in other letter case, opens no file.
    FileSystem::UnmountAllArchives();
    std::shared_ptr<QMTextureData> second;
    ASSERT_TRUE(manager.Load(success, SpriteTextureFileLocation("BUILD\\hues\\HUES.dds"), second, 0, 4));
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetAssetManager()->GetCache().GetEntryCount(), entries);
}

TEST_F(TextureManagerTest, AMissingFileOrEmptyPathFailsWithNoTexture)
{
    TextureManager manager;
    bool success = true;
    std::shared_ptr<QMTextureData> texture;
    EXPECT_FALSE(manager.Load(success, SimpleTextureFileLocation("Build\\Hues\\Missing.dds"), texture));
    EXPECT_FALSE(success);
    EXPECT_EQ(texture, nullptr);
    EXPECT_FALSE(manager.Load(success, SimpleTextureFileLocation(""), texture));
    EXPECT_EQ(GetAssetManager()->GetCache().GetEntryCount(), 0u);
}

// The archive holds both files; only one is an image the engine reads.
TEST_F(TextureManagerTest, AFileTheEngineReadsNoImageFromFailsAndIsNotKept)
{
    WorldDataSet data;
    data.SetFile("Data/WorldArt/meadow.tga", WriteTga32(MakeCheckerArt(8, 8, 4, 0xFF3C8C32u, 0xFF327828u)));
    data.SetFile("Data/WorldArt/scribble.tga", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    const std::string archive = m_kFolder.Path() + "/worldart.qmp";
    ASSERT_TRUE(data.WriteArchive(archive));
    ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));

    TextureManager manager;
    bool success = false;
    std::shared_ptr<QMTextureData> meadow;
    ASSERT_TRUE(manager.Load(success, SimpleTextureFileLocation("Data\\WorldArt\\meadow.tga"), meadow));
    ASSERT_NE(meadow, nullptr);
    auto* source = NiDynamicCast(NiSourceTexture, meadow->GetTexture());
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->GetSourcePixelData(), nullptr);
    EXPECT_EQ(source->GetSourcePixelData()->GetWidth(), 8u);
    const size_t entries = GetAssetManager()->GetCache().GetEntryCount();

    std::shared_ptr<QMTextureData> scribble;
    EXPECT_FALSE(manager.Load(success, SimpleTextureFileLocation("Data\\WorldArt\\scribble.tga"), scribble));
    EXPECT_FALSE(success);
    EXPECT_EQ(scribble, nullptr);
    EXPECT_EQ(GetAssetManager()->GetCache().GetEntryCount(), entries);
}

// Without the engine's files served from the game's archives, the archive's image cannot be read:
// the load fails instead of handing out a texture with no picture.
TEST_F(TextureManagerTest, AnArchiveImageTheEngineCannotOpenFails)
{
    WorldDataSet data;
    data.SetFile("Data/WorldArt/meadow.tga", WriteTga32(MakeCheckerArt(8, 8, 4, 0xFF3C8C32u, 0xFF327828u)));
    const std::string archive = m_kFolder.Path() + "/worldart.qmp";
    ASSERT_TRUE(data.WriteArchive(archive));
    ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));
    NiFile::SetFileCreateFunc(nullptr);
    NiFile::SetFileAccessFunc(nullptr);

    TextureManager manager;
    bool success = true;
    std::shared_ptr<QMTextureData> meadow;
    EXPECT_FALSE(manager.Load(success, SimpleTextureFileLocation("Data\\WorldArt\\meadow.tga"), meadow));
    EXPECT_FALSE(success);
    EXPECT_EQ(meadow, nullptr);
    EXPECT_EQ(GetAssetManager()->GetCache().GetEntryCount(), 0u);
}
// A loose file is found only while a UI load asks for loose files first.
TEST_F(TextureManagerTest, ALooseImageLoadsOnlyWithLooseFilesFirst)
{
    ScopedWorkingFolder working;
    ASSERT_TRUE(working.Folder().WriteFile("Data/Interface/Crest.tga",
                                           WriteTga32(MakeCheckerArt(8, 4, 2, 0xFFFFFFFFu, 0xFF000000u))));
    TextureManager manager;
    bool success = true;
    std::shared_ptr<QMTextureData> crest;
    EXPECT_FALSE(manager.Load(success, SimpleTextureFileLocation("Data\\Interface\\Crest.tga"), crest));
    EXPECT_EQ(crest, nullptr);
    {
        ScopedLooseFilesFirst looseFirst;
        ASSERT_TRUE(manager.Load(success, SimpleTextureFileLocation("Data\\Interface\\Crest.tga"), crest));
    }
    EXPECT_FALSE(UseLooseFilesFirst::Get());
    ASSERT_NE(crest, nullptr);
    ASSERT_NE(crest->GetTexture(), nullptr);
    EXPECT_EQ(crest->GetTexture()->GetWidth(), 8u);
    EXPECT_EQ(crest->GetTexture()->GetHeight(), 4u);
}

// Preparing a texture by path before its first draw: made with its renderer data on the calling
// thread, then shared through the cache that later loads of the path answer from.
class TexturePreparationTest : public GameShaderTest
{
protected:
    void SetUp() override
    {
        // The image readers the client registers at start-up, before the converter is made.
        NiSceneLibrary::StaticSetup();
        GameShaderTest::SetUp();
        NiFile::SetFileCreateFunc(&CreateEngineFile);
        NiFile::SetFileAccessFunc(&EngineFileExists);
        ASSERT_TRUE(CreateAssetManager());
        const std::string archive = m_kFolder.Path() + "/art.qmp";
        ASSERT_TRUE(qm::test::WriteHueArchive(archive, {MakeHueRamp(5, 0xFF, 0x20, 0x40)}));
        ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));
    }
    void TearDown() override
    {
        DestroyAssetManager();
        FileSystem::UnmountAllArchives();
        NiFile::SetFileCreateFunc(nullptr);
        NiFile::SetFileAccessFunc(nullptr);
        GameShaderTest::TearDown();
    }

    static std::vector<uint8_t> FirstLevel(NiTexture* texture)
    {
        NiDX9TextureData* data = texture != nullptr ? NiDX9TextureData::GetFrom(texture) : nullptr;
        auto* d3dTexture = data != nullptr ? static_cast<d3d::Texture*>(data->GetD3DTexture()) : nullptr;
        d3d::SurfaceDesc desc;
        d3d::LockedRect locked;
        if (d3dTexture == nullptr || d3dTexture->GetLevelDesc(0, desc) != d3d::kOk ||
            d3dTexture->LockRect(0, locked, nullptr, d3d::LOCK_READONLY) != d3d::kOk)
        {
            return {};
        }
        const auto* bytes = static_cast<const uint8_t*>(locked.bits);
        std::vector<uint8_t> level(bytes, bytes + static_cast<size_t>(locked.pitch) * desc.height);
        d3dTexture->UnlockRect(0);
        return level;
    }

    ScopedTempFolder m_kFolder;
    const SpriteTextureFileLocation m_kHues{"Build\\Hues\\Hues.dds"};
};

TEST_F(TexturePreparationTest, APreparedTextureIsCachedWithTheDataADrawWouldMake)
{
    NiDX9Renderer* renderer = Start();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(TextureManager::PrepareFromPath(m_kHues));
    const size_t entries = GetAssetManager()->GetCache().GetEntryCount();

    TextureManager manager;
    bool success = false;
    std::shared_ptr<QMTextureData> prepared;
    ASSERT_TRUE(manager.Load(success, m_kHues, prepared, 0, 4));
    ASSERT_NE(prepared->GetTexture(), nullptr);
    ASSERT_NE(prepared->GetTexture()->GetRendererData(), nullptr);
    EXPECT_EQ(GetAssetManager()->GetCache().GetEntryCount(), entries);

    // The same file made ready as a draw makes it, on a texture of its own.
    NiTexture::FormatPrefs prefs;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    NiPointer<NiSourceTexture> drawn = NiSourceTexture::Create(m_kHues.GetPath(), prefs);
    ASSERT_NE(drawn, nullptr);
    drawn->LoadPixelDataFromFile();
    ASSERT_TRUE(renderer->CreateSourceTextureRendererData(drawn));
    const std::vector<uint8_t> expected = FirstLevel(drawn);
    ASSERT_EQ(expected.size(), size_t{1024} * 1024 * 4);
    EXPECT_EQ(FirstLevel(prepared->GetTexture()), expected);

    // Once cached, a texture is not prepared again: the cached one stays.
    EXPECT_FALSE(TextureManager::PrepareFromPath(m_kHues));
    std::shared_ptr<QMTextureData> again;
    ASSERT_TRUE(manager.Load(success, m_kHues, again, 0, 4));
    EXPECT_EQ(again, prepared);
}

TEST_F(TexturePreparationTest, NothingIsCachedWithoutTheFileOrARenderer)
{
    // No renderer yet.
    EXPECT_FALSE(TextureManager::PrepareFromPath(m_kHues));
    EXPECT_EQ(GetAssetManager()->GetCache().GetEntryCount(), 0u);
    ASSERT_NE(Start(), nullptr);
    EXPECT_FALSE(TextureManager::PrepareFromPath(SpriteTextureFileLocation("Build\\Hues\\Absent.dds")));
    EXPECT_EQ(GetAssetManager()->GetCache().GetEntryCount(), 0u);
}
} // namespace
