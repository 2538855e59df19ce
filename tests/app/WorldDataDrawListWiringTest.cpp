// The world data's draw-list entries reach the world viewer's draw lists: the discard of an
// area's statics, the removal mark of a rebuilt area and its revalidation.
#include "app/shell/AppWorldDataServices.h"
#include "render/world/QMDrawLists.h"
#include "render/world/SpriteArtInfo.h"
#include "world/data/WorldCoordinates.h"
#include "world/data/WorldDataServices.h"

#include <gtest/gtest.h>

namespace
{
TEST(WorldDataDrawListWiringTest, AreaEntriesActOnTheChunkOfTheWorldsKey)
{
    InstallAppWorldDataServices();
    const uint32_t key = MakeChunkKey(70, 40, 1);
    const auto array = QMSceneGraph::GetChunkDrawListArray(key, 200);
    const auto chunk = QMSceneGraph::FindDrawListChunk(key);
    ASSERT_NE(chunk, nullptr);
    SpriteArtInfo floor;
    SpriteArtInfo item;
    QMSceneGraph::AddToDrawList(0, &floor, array.get());
    QMSceneGraph::AddToDrawList(2, &item, array.get());

    GetService<WorldDataServices>().DiscardStaticDrawList(key);
    EXPECT_TRUE(chunk->releaseRequested);
    EXPECT_EQ(array->lists[0].spriteCount, 0u);
    EXPECT_EQ(array->lists[2].spriteCount, 1u);

    GetService<WorldDataServices>().ClearDrawListRemovalMark(key);
    EXPECT_FALSE(chunk->releaseRequested);

    QMSceneGraph::RemoveFromDrawList(2, &item, array.get());
    GetService<WorldDataServices>().RevalidateDrawList(key);
    EXPECT_EQ(chunk->nonEmptyArrays, 0);
    EXPECT_TRUE(chunk->arrays.empty());

    QMSceneGraph::ClearDrawListChunks();
    RemoveAppWorldDataServices();
}
} // namespace
