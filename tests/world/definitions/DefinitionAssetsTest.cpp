#include "files/assets/AssetManager.h"
#include "files/assets/AssetRequest.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/DefinitionRecordWriter.h"
#include "tools/datalib/QmpWriter.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/EffectFactoryRegistry.h"
#include "world/definitions/QMEffectDefinitionCollectionBinaryFactory.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMObjectDefinitionBinaryFactory.h"
#include "world/definitions/QMTerrainDefinitionBase.h"
#include "world/definitions/QMTerrainDefinitionBinaryFactory.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* kDefinitionAssetMap = R"(<assetmap>
  <patternmap resourcetype="6" fileFormat="packed" directory="objects/" padding="8" suffix=".bin"/>
  <patternmap resourcetype="3" fileFormat="packed" directory="terrain/" padding="4" suffix=".bin"/>
  <patternmap resourcetype="13" fileFormat="packed" directory="effects/" padding="4" suffix=".bin"/>
</assetmap>)";

// A small data set in MainMisc.qmp, loaded through the asset manager with the definition
// factories registered for their types, the way the client reads them.
class DefinitionAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEffectFactories();
        DefinitionStrings strings;
        ObjectDefinitionRecord fallback;
        fallback.nameId = strings.Id("fallback");
        fallback.artId = 1;
        ObjectDefinitionRecord chair;
        chair.nameId = strings.Id("chair");
        chair.artId = 3000;
        chair.tileFlags = 0x200;
        chair.sittingPresent = 1;
        chair.sitting = {0x55, 0, 0, 0, 0, 0};
        chair.effects = {WriteSoundEffect(0x55)};
        TerrainDefinitionRecord grass;
        grass.nameId = strings.Id("grass");
        grass.variants = {{0, 0, 0}, {1, 0, 0x40}};

        QmpWriter writer;
        writer.Add("Data/assetmap.xml", TextBytes(kDefinitionAssetMap), 1);
        writer.Add("Build/StringDictionary/string_dictionary.bin", strings.DictionaryBytes(), 1);
        writer.Add("objects/99999999.bin", WriteObjectDefinition(fallback), 1);
        writer.Add("objects/00003000.bin", WriteObjectDefinition(chair), 1);
        writer.Add("terrain/0002.bin", WriteTerrainDefinition(grass), 1);
        writer.Add("effects/0010.bin", WriteEffectCollection({WriteSoundEffect(1), WriteBareEffectKind(13)}),
                   1);
        ASSERT_TRUE(writer.WriteFile(m_working.Folder() / "MainMisc.qmp"));

        ASSERT_TRUE(CreateAssetManager());
        AssetManager& manager = *GetAssetManager();
        manager.MountPackages();
        manager.LoadStringDictionary();
        manager.GetRegistry().Register(6, std::make_shared<QMObjectDefinitionBinaryFactory>());
        manager.GetRegistry().Register(3, std::make_shared<QMTerrainDefinitionBinaryFactory>());
        manager.GetRegistry().Register(13, std::make_shared<QMEffectDefinitionCollectionBinaryFactory>());
    }
    void TearDown() override
    {
        if (AssetManager* manager = GetAssetManager())
            manager->Shutdown();
        DestroyAssetManager();
    }

    ScopedWorkingFolder m_working;
};

TEST_F(DefinitionAssetsTest, ObjectDefinitionsComeFromTheirRecords)
{
    std::shared_ptr<IQMObjectDefinition> chair = LoadObjectDefinitionNow(3000);
    ASSERT_NE(chair, nullptr);
    EXPECT_STREQ(chair->GetName(), "chair");
    EXPECT_TRUE(chair->HasTileFlags(0x200));
    EXPECT_EQ(chair->GetSittingValue1(), 0x55u);
    EXPECT_EQ(chair->GetEffectCount(), 1u);
    // The same definition is handed out again from the cache.
    EXPECT_EQ(LoadObjectDefinitionNow(3000), chair);
    EXPECT_EQ(chair->FindLinkedDefinition(99999999), LoadObjectDefinitionNow(99999999));
}

TEST_F(DefinitionAssetsTest, ATypeWithoutADefinitionFallsBackTo99999999)
{
    EXPECT_EQ(LoadObjectDefinitionNow(4000), nullptr);
    std::shared_ptr<IQMObjectDefinition> fallback = LoadObjectDefinitionOrFallback(4000);
    ASSERT_NE(fallback, nullptr);
    EXPECT_STREQ(fallback->GetName(), "fallback");
    EXPECT_STREQ(LoadObjectDefinitionOrFallback(3000)->GetName(), "chair");
}

TEST_F(DefinitionAssetsTest, TerrainAndEffectAssetsAreBuiltByTheirFactories)
{
    AssetManager& manager = *GetAssetManager();
    auto grass = std::dynamic_pointer_cast<QMTerrainDataResourceAsset>(
        manager.AcquireAsset(AssetKey::Make(2, kResourceTerrainDefinition), false));
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(grass->GetName(), "grass");
    EXPECT_EQ(grass->FindVariant(1)->tileFlags, 0x40u);

    auto effects = std::dynamic_pointer_cast<BinaryQMEffectDefinitionCollection>(
        manager.AcquireAsset(AssetKey::Make(10, kResourceEffectDefinition), false));
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->GetDefinitionCount(), 2u);
    EXPECT_EQ(effects->GetDefinition(0)->GetType(), kEffectKindSound);
    EXPECT_EQ(effects->GetDefinition(1), nullptr); // rain has no stored form
}
} // namespace
