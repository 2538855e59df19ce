// The asset manager's place in the states: the client start-up state brings it up with the
// archives, dictionary and loader configuration; the shutdown state tears it down.
#include "app/login/AppLoginHost.h"
#include "app/memory/MemoryRouting.h"
#include "app/shell/ClientStartUpState.h"
#include "app/shell/ShutdownState.h"
#include "files/assets/AssetManager.h"
#include "files/assets/IAsset.h"
#include "files/assets/ResourceTypeRegistry.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/AssetFileWriter.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
TEST(AssetManagerWiringTest, StartUpCreatesAndMountsAndShutdownDestroys)
{
    ScopedWorkingFolder working;
    QmpWriter writer;
    writer.Add("Build/StringDictionary/string_dictionary.bin", MakeStringDictionary({"alpha", "beta"}, 5), 1);
    writer.Add("Data/assetmap.xml",
               TextBytes(R"(<m><patternmap resourcetype="25" prefix="f" suffix=".bin"/></m>)"), 1);
    writer.Add("AssetLoaderConfig.xml",
               TextBytes(R"(<config><client><loader resourcetype="all" format="raw"/></client></config>)"),
               1);
    writer.Add("f3.bin", MakeTestBytes(2000, 3), 1);
    ASSERT_TRUE(writer.WriteFile(working.Folder() / "MainMisc.qmp"));

    ClientStartUpState startUp;
    startUp.CreateAssetManager();
    AssetManager* assets = GetAssetManager();
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(FileSystem::GetMountedArchiveCount(), 1u);
    EXPECT_EQ(assets->GetDictionaryString(1), "beta");
    EXPECT_EQ(assets->GetPackedPreference(1), 0u); // the configuration file was read
    // The load is charged through the allocators' own per-thread counter.
    const auto asset = assets->AcquireAsset(AssetKey::Make(3, 25), false);
    ASSERT_NE(asset, nullptr);
    EXPECT_GE(assets->GetCache().GetTotalBytes(), 2000u);
    EXPECT_EQ(GetThreadAllocationCounter(), nullptr);
    // Every resource type with a factory gets its own factory object; the others none.
    const ResourceTypeRegistry& registry = assets->GetRegistry();
    const std::set<uint32_t> withFactory = {
        kResourceStaticDataResource,  kResourceTerrainDefinition,      kResourceEffectDefinition,
        kResourceAnimationDefinition, kResourceAnimationSequence,      kResourceAnimationFrameSet,
        kResourcePaperdollFrameSet,   kResourceMultiCollections,       kResourceLocalizedString,
        kResourceTextureResource,     kResourceTerrainTextureResource, kResourceLegacyTextureData,
        kResourceEnhancedTextureData, kResourceSectorTerrainStatic,    kResourceFacetDefinition,
        kResourceCustomHousingPieces, kResourceWaypointInitData};
    const std::set<uint32_t> textures = {kResourceTextureResource, kResourceTerrainTextureResource,
                                         kResourceLegacyTextureData, kResourceEnhancedTextureData};
    for (uint32_t type = 0; type < kResourceTypeCount; ++type)
    {
        const bool expected = withFactory.count(type) != 0;
        EXPECT_EQ(registry.HandlerCount(static_cast<uint8_t>(type)), expected ? 1u : 0u) << type;
        if (expected)
        {
            EXPECT_EQ(registry.ReadsRecord(static_cast<uint8_t>(type)), textures.count(type) == 0) << type;
            EXPECT_EQ(registry.GetFormat(static_cast<uint8_t>(type)),
                      type == kResourceLocalizedString ? 0u : 1u)
                << type;
        }
    }
    EXPECT_NE(registry.Get(kResourceAnimationFrameSet), registry.Get(kResourcePaperdollFrameSet));
    EXPECT_NE(registry.Get(kResourceTextureResource), registry.Get(kResourceLegacyTextureData));

    ShutdownState shutdown;
    shutdown.Enter(nullptr);
    EXPECT_FALSE(AssetManagerExists());
    EXPECT_EQ(FileSystem::GetMountedArchiveCount(), 0u);
}

// The login manager swaps the facet packages through the application's login host, which hands
// the swap to the asset manager when there is one.
TEST(AssetManagerWiringTest, TheLoginHostSwapsTheFacetPackagesOfTheAssetManager)
{
    ScopedWorkingFolder working;
    AppLoginHost host;
    EXPECT_FALSE(host.HasAssetManager());
    host.SelectFacetVariants(true); // nothing to swap, and no crash

    for (const char* name : {"MainMisc.qmp", "facet0.qmp", "facet0x.qmp"})
    {
        QmpWriter writer;
        writer.Add(std::string(name) == "MainMisc.qmp" ? "misc.bin" : "shared.bin", TextBytes(name), 1);
        ASSERT_TRUE(writer.WriteFile(working.Folder() / name));
    }
    ClientStartUpState startUp;
    startUp.CreateAssetManager();
    AssetManager* assets = GetAssetManager();
    ASSERT_NE(assets, nullptr);
    EXPECT_TRUE(host.HasAssetManager());
    EXPECT_EQ(ReadArchivedText("shared.bin"), "facet0.qmp");

    host.SelectFacetVariants(true);
    EXPECT_TRUE(assets->AreFacetVariantsSelected());
    EXPECT_EQ(ReadArchivedText("shared.bin"), "facet0x.qmp");
    host.SelectFacetVariants(false);
    EXPECT_FALSE(assets->AreFacetVariantsSelected());
    EXPECT_EQ(ReadArchivedText("shared.bin"), "facet0.qmp");

    ShutdownState shutdown;
    shutdown.Enter(nullptr);
    EXPECT_FALSE(host.HasAssetManager());
}
} // namespace
