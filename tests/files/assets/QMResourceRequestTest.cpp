// The game's resource request: one key per adder with the type in the top byte, and the
// terrain-definition lookup through the asset manager.
#include "files/assets/QMResourceRequest.h"

#include "files/assets/AssetManager.h"
#include "files/assets/BinaryAsset.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

namespace
{
TEST(QMResourceRequestTest, EachAdderAppendsItsTypeShiftedIntoTheTypeWord)
{
    QMResourceRequest request;
    request.AddTexture(10);
    request.AddTerrainChunk(11);
    request.AddTerrainDefinition(12);
    request.AddShader(13);
    request.AddStaticData(14);
    request.AddVisualDefinition(15);
    request.AddTerrainTexture(16);
    request.AddLegacyTerrainDefinition(17);
    request.AddAnimationDefinition(18);
    request.AddAnimationSequence(19);
    request.AddEffectDefinition(20);
    request.AddLocalizedString(2);
    request.AddMultiCollection(21);
    request.AddCustomHousingPieces();
    request.AddWaypointInitData();
    request.AddFacetDefinition(22);
    request.AddBrushMulti(23);
    const std::vector<AssetKey> expected = {
        {10, 1u << 24},  {11, 2u << 24},  {12, 3u << 24},  {13, 4u << 24},  {14, 6u << 24},  {15, 7u << 24},
        {16, 8u << 24},  {17, 10u << 24}, {18, 11u << 24}, {19, 12u << 24}, {20, 13u << 24}, {2, 15u << 24},
        {21, 19u << 24}, {0, 20u << 24},  {0, 21u << 24},  {22, 23u << 24}, {23, 24u << 24},
    };
    EXPECT_EQ(request.GetKeys(), expected);
}

TEST(QMResourceRequestTest, TerrainDefinitionIsFetchedAtOnceOrEmpty)
{
    EXPECT_EQ(QMResourceRequest::GetTerrainDefinition(4), nullptr) << "no asset manager";

    ScopedWorkingFolder working;
    QmpWriter writer;
    writer.Add("Data/assetmap.xml",
               TextBytes(R"(<m><patternmap resourcetype="3" directory="terrain/" suffix=".bin"/></m>)"), 1);
    writer.Add("terrain/4.bin", TextBytes("grass"), 1);
    ASSERT_TRUE(writer.WriteFile(working.Folder() / "MainMisc.qmp"));
    ASSERT_TRUE(CreateAssetManager());
    GetAssetManager()->MountPackages();

    const auto asset = QMResourceRequest::GetTerrainDefinition(4);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetMemorySize(), 5u) << "no factory yet: the file's bytes";
    EXPECT_EQ(QMResourceRequest::GetTerrainDefinition(5), nullptr) << "no such file";
}
} // namespace
