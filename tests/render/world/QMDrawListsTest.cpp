// Draw lists: chunk and array look-ups, the accounting of additions and removals, rebuilds into
// layer nodes, idle release, the static discard, and the roof, reposition and colour passes
// that rewrite vertices in place.
#include "render/world/QMDrawLists.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/math/NiColor.h"
#include "render/components/HueManager.h"
#include "render/components/SpriteBatch.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/support/render/RoofTestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<SpriteArtInfo> MakeDrawListRecord(size_t extraQuads, float x = 0.0f)
{
    auto record = std::make_unique<SpriteArtInfo>();
    for (size_t k = 0; k < 4; ++k)
    {
        record->mainQuad.corners[k] = NiPoint3(static_cast<float>(k), 0.0f, 0.0f);
    }
    for (size_t i = 0; i < extraQuads; ++i)
    {
        SpriteQuad quad;
        for (size_t k = 0; k < 4; ++k)
        {
            quad.corners[k] = NiPoint3(0.0f, static_cast<float>(i + 1), static_cast<float>(k));
        }
        record->extraQuads.push_back(quad);
    }
    record->worldPosition = NiPoint3(x, 0.0f, 0.0f);
    return record;
}

bool LayerHolds(int32_t layer, NiNode* node)
{
    const NiPointer<NiNode> root = QMSceneGraph::GetLayer(layer);
    for (uint32_t i = 0; i < root->GetArrayCount(); ++i)
    {
        if (root->GetAt(i) == node)
        {
            return true;
        }
    }
    return false;
}

NiGeometryData* DataOf(const QMSceneGraph::tObjectDrawList& list)
{
    const std::vector<NiGeometry*> geometries = QMSceneGraph::GetMatchingBatchGeometries(list);
    return geometries.size() == 1 ? geometries[0]->GetModelData() : nullptr;
}

class DrawListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        QMSceneGraph::CreateLayers();
    }
    void TearDown() override
    {
        QMSceneGraph::DestroyLayers();
        // The shared sprite properties are engine objects.
        ReleaseSpriteArt();
        NiShutdown();
    }
    ScopedRoofTestWorld roof;
};

TEST_F(DrawListsTest, ChunkIdsAndTextureKeys)
{
    EXPECT_EQ(QMSceneGraph::MakeDrawListChunkId(100, 70, 2), (2u << 20) | (3u << 10) | 2u);
    EXPECT_EQ(QMSceneGraph::MakeDrawListChunkId(31, 31, 0), 0u);
    EXPECT_EQ(QMSceneGraph::MakeDrawListChunkId(32, 0, 17), (1u << 20) | (1u << 10));
    const std::pair<uint32_t, uint32_t> categories[] = {{0, 0}, {1, 100000}, {2, 200000}, {3, 0},
                                                        {5, 0}, {6, 300000}, {7, 400000}};
    for (const auto& [category, step] : categories)
    {
        EXPECT_EQ(QMSceneGraph::MakeDrawListTextureKey(1234, category), 1234u + step) << category;
    }
}

TEST_F(DrawListsTest, FirstLookupCreatesANeverRebuiltChunkThatIdleReleaseLeaves)
{
    const auto chunk = QMSceneGraph::GetDrawListChunk(77);
    EXPECT_EQ(chunk->id, 77u);
    EXPECT_EQ(chunk->nonEmptyArrays, -1);
    EXPECT_FALSE(chunk->releaseRequested);
    EXPECT_EQ(QMSceneGraph::GetDrawListChunk(77), chunk);
    QMSceneGraph::ReleaseIdleChunks();
    EXPECT_EQ(QMSceneGraph::FindDrawListChunk(77), chunk);

    const auto array = QMSceneGraph::GetDrawListArray(chunk, 5);
    EXPECT_EQ(array->owner, chunk.get());
    EXPECT_EQ(QMSceneGraph::GetChunkDrawListArray(77, 5), array);
    EXPECT_EQ(QMSceneGraph::GetDrawListArray(nullptr, 5), nullptr);
    // Only the chunks' table holds the chunk: its arrays do not, so no cycle keeps either alive.
    const std::weak_ptr<QMSceneGraph::DrawListChunk> held = chunk;
    const std::weak_ptr<QMSceneGraph::tObjectDrawListArray> heldArray = array;
    EXPECT_EQ(held.use_count(), 2) << "the table and this test";
    QMSceneGraph::ClearDrawListChunks();
    EXPECT_EQ(held.use_count(), 1) << "this test only";
    EXPECT_EQ(heldArray.use_count(), 1) << "this test only";
}

TEST_F(DrawListsTest, AdditionsAndRemovalsCountQuads)
{
    const auto array = QMSceneGraph::GetChunkDrawListArray(1, 1);
    auto plain = MakeDrawListRecord(0);
    auto one = MakeDrawListRecord(1);
    auto two = MakeDrawListRecord(2);
    QMSceneGraph::tObjectDrawList& list = array->lists[2];
    QMSceneGraph::AddToDrawList(2, plain.get(), array.get());
    EXPECT_EQ(list.vertexCount, 4u);
    EXPECT_EQ(list.triangleCount, 2u);
    QMSceneGraph::AddToDrawList(2, one.get(), array.get());
    QMSceneGraph::AddToDrawList(2, two.get(), array.get());
    EXPECT_EQ(list.spriteCount, 3u);
    EXPECT_EQ(list.vertexCount, 4u + 8u + 12u);
    EXPECT_EQ(list.triangleCount, 2u + 4u + 6u);
    EXPECT_TRUE(list.dirty);

    list.dirty = false;
    QMSceneGraph::RemoveFromDrawList(2, two.get(), array.get());
    EXPECT_EQ(list.vertexCount, 12u);
    EXPECT_TRUE(list.dirty);
    list.dirty = false;
    QMSceneGraph::RemoveFromDrawList(2, two.get(), array.get());
    EXPECT_EQ(list.vertexCount, 12u) << "removed once";
    EXPECT_EQ(list.spriteCount, 2u);
    EXPECT_TRUE(list.dirty) << "marked both times";

    QMSceneGraph::AddToDrawList(6, plain.get(), array.get());
    QMSceneGraph::AddToDrawList(-1, plain.get(), array.get());
    QMSceneGraph::AddToDrawList(0, plain.get(), nullptr);
    QMSceneGraph::RemoveFromDrawList(6, plain.get(), array.get());
    for (size_t kind = 0; kind < 6; ++kind)
    {
        EXPECT_EQ(array->lists[kind].spriteCount, kind == 2 ? 2u : 0u) << kind;
    }
}

TEST_F(DrawListsTest, RebuildsAttachBatchesToTheKindsLayersAndDropEmptiedArrays)
{
    const auto chunk = QMSceneGraph::GetDrawListChunk(3);
    const auto array = QMSceneGraph::GetDrawListArray(chunk, 10);
    auto a = MakeDrawListRecord(0);
    auto b = MakeDrawListRecord(2);
    QMSceneGraph::AddToDrawList(0, a.get(), array.get());
    QMSceneGraph::AddToDrawList(0, b.get(), array.get());
    QMSceneGraph::AddToDrawList(3, a.get(), array.get());
    EXPECT_EQ(QMSceneGraph::RebuildDrawListChunk(*chunk), 1);
    EXPECT_EQ(chunk->nonEmptyArrays, 1);
    const NiPointer<NiNode> normal = array->lists[0].node;
    const NiPointer<NiNode> shadow = array->lists[3].node;
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(LayerHolds(QMSceneGraph::kLayerDrawKind0, normal));
    EXPECT_TRUE(LayerHolds(QMSceneGraph::kLayerShadows, shadow));
    ASSERT_NE(DataOf(array->lists[0]), nullptr);
    EXPECT_EQ(DataOf(array->lists[0])->GetVertexCount(), 16u);
    EXPECT_FALSE(array->lists[0].dirty);

    // A clean list is not rebuilt.
    EXPECT_EQ(QMSceneGraph::RebuildDrawListArray(*array), 2);
    EXPECT_EQ(array->lists[0].node, normal);

    QMSceneGraph::RemoveFromDrawList(0, b.get(), array.get());
    QMSceneGraph::RebuildDrawListChunk(*chunk);
    EXPECT_FALSE(LayerHolds(QMSceneGraph::kLayerDrawKind0, normal)) << "replaced";
    EXPECT_TRUE(LayerHolds(QMSceneGraph::kLayerDrawKind0, array->lists[0].node));

    QMSceneGraph::RemoveFromDrawList(0, a.get(), array.get());
    QMSceneGraph::RemoveFromDrawList(3, a.get(), array.get());
    const NiPointer<NiNode> last = array->lists[0].node;
    EXPECT_EQ(QMSceneGraph::RebuildDrawListChunk(*chunk), 0);
    EXPECT_TRUE(chunk->arrays.empty());
    EXPECT_FALSE(LayerHolds(QMSceneGraph::kLayerDrawKind0, last));
    EXPECT_FALSE(LayerHolds(QMSceneGraph::kLayerShadows, shadow));
    EXPECT_EQ(array->lists[0].node, nullptr);
}

TEST_F(DrawListsTest, AfterARebuildEachLayersBoundHoldsItsBatches)
{
    // Batches far apart in two lists of two layers, rebuilt together, then one of them again.
    const auto chunk = QMSceneGraph::GetDrawListChunk(4);
    const auto near = QMSceneGraph::GetDrawListArray(chunk, 10);
    const auto far = QMSceneGraph::GetDrawListArray(chunk, 11);
    auto a = MakeDrawListRecord(0, 0.0f);
    auto b = MakeDrawListRecord(0, 500.0f);
    auto c = MakeDrawListRecord(1, -300.0f);
    QMSceneGraph::AddToDrawList(0, a.get(), near.get());
    QMSceneGraph::AddToDrawList(0, b.get(), far.get());
    QMSceneGraph::AddToDrawList(2, c.get(), far.get());
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        QMSceneGraph::RebuildDrawListChunk(*chunk);
        for (const int32_t kind : {0, 2})
        {
            const NiPointer<NiNode> root = QMSceneGraph::GetLayer(QMSceneGraph::GetDrawKindLayer(kind));
            const NiBound bound = root->GetWorldBound();
            ASSERT_GT(bound.GetRadius(), 0.0f);
            for (const auto& array : {near, far})
            {
                const NiNode* const node = array->lists[static_cast<size_t>(kind)].node;
                if (node == nullptr)
                    continue;
                const NiBound& own = node->GetWorldBound();
                EXPECT_LE((own.GetCenter() - bound.GetCenter()).Length() + own.GetRadius(),
                          bound.GetRadius() * 1.0001f);
            }
            // Nothing left to merge: the root's bound is what merging its children gives.
            root->UpdateWorldBound();
            EXPECT_EQ(root->GetWorldBound().GetCenter(), bound.GetCenter());
            EXPECT_EQ(root->GetWorldBound().GetRadius(), bound.GetRadius());
        }
        QMSceneGraph::RemoveFromDrawList(0, a.get(), near.get());
        b->worldPosition = NiPoint3(900.0f, 0.0f, 0.0f);
        far->lists[0].dirty = true;
    }
}

TEST_F(DrawListsTest, IdleReleaseErasesChunksLeftEmptyWithTheirNodes)
{
    const auto chunk = QMSceneGraph::GetDrawListChunk(9);
    const auto array = QMSceneGraph::GetDrawListArray(chunk, 1);
    auto record = MakeDrawListRecord(0);
    QMSceneGraph::AddToDrawList(5, record.get(), array.get());
    QMSceneGraph::RebuildDrawListChunk(*chunk);
    const NiPointer<NiNode> node = array->lists[5].node;
    EXPECT_TRUE(LayerHolds(QMSceneGraph::kLayerDrawKind5, node));
    QMSceneGraph::ReleaseIdleChunks();
    EXPECT_NE(QMSceneGraph::FindDrawListChunk(9), nullptr) << "not empty, not marked";

    QMSceneGraph::RemoveFromDrawList(5, record.get(), array.get());
    chunk->nonEmptyArrays = 0;
    QMSceneGraph::ReleaseIdleChunks();
    EXPECT_EQ(QMSceneGraph::FindDrawListChunk(9), nullptr);
    EXPECT_FALSE(LayerHolds(QMSceneGraph::kLayerDrawKind5, node));
}

// A component fetches its array, then adds its record: a rebuild in between (a static build, the
// roof pass, the idle release) must not drop the array it holds, or the sprite is never drawn.
TEST_F(DrawListsTest, ARebuildKeepsAnArrayFetchedForARecordNotYetAdded)
{
    const auto chunk = QMSceneGraph::GetDrawListChunk(12);
    auto first = MakeDrawListRecord(0);
    QMSceneGraph::AddToDrawList(0, first.get(), QMSceneGraph::GetDrawListArray(chunk, 1).get());
    QMSceneGraph::RebuildDrawListChunk(*chunk);

    const auto fetched = QMSceneGraph::GetDrawListArray(chunk, 2);
    EXPECT_EQ(QMSceneGraph::RebuildDrawListChunk(*chunk), 1);
    auto second = MakeDrawListRecord(1);
    QMSceneGraph::AddToDrawList(0, second.get(), fetched.get());
    EXPECT_EQ(QMSceneGraph::RebuildDrawListChunk(*chunk), 2);
    EXPECT_EQ(QMSceneGraph::GetDrawListArray(chunk, 2), fetched);
    ASSERT_NE(DataOf(fetched->lists[0]), nullptr);
    EXPECT_EQ(DataOf(fetched->lists[0])->GetVertexCount(), 8u);
    EXPECT_TRUE(LayerHolds(QMSceneGraph::kLayerDrawKind0, fetched->lists[0].node));

    // An array whose record came and went is dropped at once; one fetched and never filled goes
    // at the rebuild after the one that kept it.
    auto passing = MakeDrawListRecord(0);
    const auto emptied = QMSceneGraph::GetDrawListArray(chunk, 4);
    QMSceneGraph::AddToDrawList(1, passing.get(), emptied.get());
    QMSceneGraph::RemoveFromDrawList(1, passing.get(), emptied.get());
    QMSceneGraph::RebuildDrawListChunk(*chunk);
    EXPECT_EQ(chunk->arrays.count(4), 0u);
    const auto unused = QMSceneGraph::GetDrawListArray(chunk, 3);
    QMSceneGraph::RebuildDrawListChunk(*chunk);
    EXPECT_EQ(chunk->arrays.count(3), 1u);
    QMSceneGraph::RebuildDrawListChunk(*chunk);
    EXPECT_EQ(chunk->arrays.count(3), 0u);
}

TEST_F(DrawListsTest, IdleReleaseKeepsAnEmptyChunkWhoseFetchedArrayAwaitsItsRecord)
{
    const auto chunk = QMSceneGraph::GetDrawListChunk(13);
    QMSceneGraph::RebuildDrawListChunk(*chunk);
    EXPECT_EQ(chunk->nonEmptyArrays, 0);

    const auto array = QMSceneGraph::GetDrawListArray(chunk, 1);
    QMSceneGraph::ReleaseIdleChunks();
    EXPECT_EQ(QMSceneGraph::FindDrawListChunk(13), chunk);
    auto record = MakeDrawListRecord(0);
    QMSceneGraph::AddToDrawList(0, record.get(), array.get());
    QMSceneGraph::ReleaseIdleChunks();
    EXPECT_EQ(QMSceneGraph::FindDrawListChunk(13), chunk);
    EXPECT_EQ(chunk->nonEmptyArrays, 1);
    EXPECT_TRUE(LayerHolds(QMSceneGraph::kLayerDrawKind0, array->lists[0].node));
}

// The chunk itself, fetched before an idle release and filled after it, stays in the map.
TEST_F(DrawListsTest, IdleReleaseKeepsAChunkFetchedSinceThePreviousPass)
{
    const auto idle = QMSceneGraph::GetDrawListChunk(14);
    QMSceneGraph::RebuildDrawListChunk(*idle);
    QMSceneGraph::ReleaseIdleChunks();
    EXPECT_EQ(QMSceneGraph::FindDrawListChunk(14), idle) << "fetched since the previous pass";
    QMSceneGraph::ReleaseIdleChunks();
    EXPECT_EQ(QMSceneGraph::FindDrawListChunk(14), nullptr) << "empty and not fetched again";

    const auto chunk = QMSceneGraph::GetDrawListChunk(15);
    QMSceneGraph::RebuildDrawListChunk(*chunk);
    QMSceneGraph::ReleaseIdleChunks();
    const auto fetched = QMSceneGraph::GetDrawListChunk(15);
    EXPECT_EQ(fetched, chunk);
    QMSceneGraph::ReleaseIdleChunks();
    ASSERT_EQ(QMSceneGraph::FindDrawListChunk(15), fetched);
    auto record = MakeDrawListRecord(0);
    QMSceneGraph::AddToDrawList(2, record.get(), QMSceneGraph::GetDrawListArray(fetched, 4).get());
    QMSceneGraph::ReleaseIdleChunks();
    EXPECT_EQ(QMSceneGraph::FindDrawListChunk(15), fetched);
    EXPECT_TRUE(LayerHolds(QMSceneGraph::kLayerDrawKind2, fetched->arrays.at(4)->lists[2].node));
    QMSceneGraph::ReleaseIdleChunks();
    EXPECT_EQ(QMSceneGraph::FindDrawListChunk(15), fetched) << "not empty";
}

TEST_F(DrawListsTest, DiscardingStaticsEmptiesListsZeroOneAndThree)
{
    const auto chunk = QMSceneGraph::GetDrawListChunk(4);
    const auto array = QMSceneGraph::GetDrawListArray(chunk, 1);
    std::vector<std::unique_ptr<SpriteArtInfo>> records;
    for (int32_t kind = 0; kind < 6; ++kind)
    {
        records.push_back(MakeDrawListRecord(1));
        QMSceneGraph::AddToDrawList(kind, records.back().get(), array.get());
    }
    QMSceneGraph::RebuildDrawListChunk(*chunk);
    QMSceneGraph::DiscardStaticDrawLists(4);
    EXPECT_TRUE(chunk->releaseRequested);
    for (size_t kind = 0; kind < 6; ++kind)
    {
        const bool emptied = kind == 0 || kind == 1 || kind == 3;
        EXPECT_EQ(array->lists[kind].spriteCount, emptied ? 0u : 1u) << kind;
        EXPECT_EQ(array->lists[kind].vertexCount, emptied ? 0u : 8u) << kind;
        EXPECT_EQ(array->lists[kind].dirty, emptied) << kind;
    }
    QMSceneGraph::ReleaseIdleChunks();
    EXPECT_EQ(QMSceneGraph::FindDrawListChunk(4), chunk) << "lists 2, 4 and 5 keep it";
    EXPECT_FALSE(chunk->releaseRequested);
    EXPECT_EQ(array->lists[0].node, nullptr);
    EXPECT_NE(array->lists[2].node, nullptr);

    QMSceneGraph::DiscardStaticDrawLists(4);
    QMSceneGraph::ClearDrawListReleaseMark(4);
    EXPECT_FALSE(chunk->releaseRequested);
}

TEST_F(DrawListsTest, RoofPassRewritesAlphasAndSkipsKindFour)
{
    roof.world.PlacePlayer(0, 0, 0);
    const auto array = QMSceneGraph::GetChunkDrawListArray(2, 1);
    auto below = MakeDrawListRecord(0);
    below->cellZ = 10;
    below->alpha = 0.5f;
    auto above = MakeDrawListRecord(2);
    above->cellZ = 35;
    auto kept = MakeDrawListRecord(0);
    kept->cellZ = 35;
    QMSceneGraph::AddToDrawList(0, below.get(), array.get());
    QMSceneGraph::AddToDrawList(0, above.get(), array.get());
    QMSceneGraph::AddToDrawList(4, kept.get(), array.get());
    QMSceneGraph::RebuildDrawListChunk(*array->owner);
    NiGeometryData* const normal = DataOf(array->lists[0]);
    NiGeometryData* const shown = DataOf(array->lists[4]);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(normal->GetColors()[8].a, 1.0f);
    normal->ClearDirtyFlags();

    roof.world.Put(0, 0, 30, 0);
    ASSERT_TRUE(QMSceneGraph::ComputeRoofCutoff());
    QMSceneGraph::RefreshRoofVisibility();
    EXPECT_EQ(QMSceneGraph::GetRoofChanged(), 0);
    EXPECT_EQ(DataOf(array->lists[0]), normal) << "rewritten in place";
    EXPECT_EQ(normal->GetColors()[0].a, 0.5f) << "a visible record keeps its own alpha";
    for (uint32_t v = 4; v < 16; ++v)
    {
        EXPECT_EQ(normal->GetColors()[v].a, 0.0f) << v;
    }
    EXPECT_NE(normal->GetDirtyFlags() & NiGeometryData::COLOR_MASK, 0u);
    EXPECT_EQ(shown->GetColors()[0].a, 1.0f) << "kind 4 is never re-alphaed";

    roof.world.cells.clear();
    ASSERT_TRUE(QMSceneGraph::ComputeRoofCutoff());
    QMSceneGraph::RefreshRoofVisibility();
    EXPECT_EQ(normal->GetColors()[15].a, 1.0f);
}

TEST_F(DrawListsTest, RoofPassMovesSurfaceSpritesBetweenListsZeroAndOne)
{
    roof.world.PlacePlayer(0, 0, 10);
    const auto array = QMSceneGraph::GetChunkDrawListArray(2, 1);
    auto bridge = MakeDrawListRecord(0);
    bridge->artFlags = 0x400;
    bridge->cellZ = 18;
    auto other = MakeDrawListRecord(0);
    other->cellZ = 0;
    QMSceneGraph::AddToDrawList(0, bridge.get(), array.get());
    QMSceneGraph::AddToDrawList(0, other.get(), array.get());
    QMSceneGraph::RebuildDrawListChunk(*array->owner);
    QMSceneGraph::RefreshRoofVisibility();
    EXPECT_EQ(array->lists[0].spriteCount, 2u) << "z + 8 stays in the normal list";

    roof.world.PlacePlayer(0, 0, 11);
    QMSceneGraph::RefreshRoofVisibility();
    EXPECT_EQ(array->lists[0].sprites, std::vector<SpriteArtInfo*>{other.get()});
    EXPECT_EQ(array->lists[1].sprites, std::vector<SpriteArtInfo*>{bridge.get()});
    EXPECT_EQ(bridge->inNormalList, 0u);
    EXPECT_NE(bridge->listState & kListStateInList1, 0u);
    EXPECT_NE(DataOf(array->lists[1]), nullptr) << "the chunk was rebuilt";
    EXPECT_TRUE(LayerHolds(QMSceneGraph::kLayerDrawKind1, array->lists[1].node));
    EXPECT_EQ(DataOf(array->lists[0])->GetVertexCount(), 4u);

    roof.world.PlacePlayer(0, 0, 10);
    QMSceneGraph::RefreshRoofVisibility();
    EXPECT_EQ(array->lists[0].spriteCount, 2u);
    EXPECT_EQ(array->lists[1].spriteCount, 0u);
    EXPECT_EQ(bridge->inNormalList, 1u);
    EXPECT_EQ(bridge->listState & kListStateInList1, 0u);
}

TEST_F(DrawListsTest, PassesSkipListsWhoseGeometryDoesNotMatch)
{
    roof.world.PlacePlayer(0, 0, 11);
    const auto array = QMSceneGraph::GetChunkDrawListArray(2, 1);
    auto bridge = MakeDrawListRecord(0);
    bridge->artFlags = 0x400;
    bridge->cellZ = 18;
    QMSceneGraph::AddToDrawList(0, bridge.get(), array.get());
    QMSceneGraph::RefreshRoofVisibility();
    EXPECT_EQ(array->lists[0].spriteCount, 1u) << "never built: not walked";
}

TEST_F(DrawListsTest, RepositionRewritesOnlyMovedSpritesAfterOnesWithExtraQuads)
{
    const auto array = QMSceneGraph::GetChunkDrawListArray(QMSceneGraph::kMovableChunkId, 1);
    auto first = MakeDrawListRecord(2, 1.0f);
    first->objectId = 1;
    auto second = MakeDrawListRecord(0, 2.0f);
    second->objectId = 2;
    for (SpriteArtInfo* record : {first.get(), second.get()})
    {
        QMSceneGraph::AddToDrawList(1, record, array.get());
    }
    QMSceneGraph::RebuildDrawListChunk(*array->owner);
    NiGeometryData* const data = DataOf(array->lists[1]);
    ASSERT_NE(data, nullptr);
    data->ClearDirtyFlags();

    first->worldPosition = NiPoint3(50.0f, 0.0f, 0.0f);
    second->worldPosition = NiPoint3(60.0f, 0.0f, 0.0f);
    QMSceneGraph::RepositionMovedSprites();
    EXPECT_EQ(data->GetVertices()[12].x, 2.0f) << "nothing marked, nothing moved";

    QMSceneGraph::MarkSpriteMoved(2);
    EXPECT_EQ(QMSceneGraph::GetMovedSpriteCount(), 1u);
    QMSceneGraph::RepositionMovedSprites();
    EXPECT_EQ(QMSceneGraph::GetMovedSpriteCount(), 0u);
    EXPECT_EQ(data->GetVertices()[0].x, 1.0f) << "not marked";
    for (uint32_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(data->GetVertices()[12 + k].x, 60.0f + static_cast<float>(k));
    }
    EXPECT_NE(data->GetDirtyFlags() & NiGeometryData::VERTEX_MASK, 0u);
    EXPECT_GT(data->GetBound().GetRadius(), 25.0f) << "the bound follows";
}

TEST_F(DrawListsTest, ColourUpdateRewritesColourAndHueInPlace)
{
    const uint32_t chunkId = 12;
    const auto array = QMSceneGraph::GetChunkDrawListArray(chunkId, 1);
    auto first = MakeDrawListRecord(2);
    auto second = MakeDrawListRecord(1);
    second->alpha = 0.5f;
    QMSceneGraph::AddToDrawList(0, first.get(), array.get());
    QMSceneGraph::AddToDrawList(0, second.get(), array.get());
    QMSceneGraph::RebuildDrawListChunk(*array->owner);
    NiGeometryData* const data = DataOf(array->lists[0]);
    ASSERT_NE(data, nullptr);

    second->red = 0.2f;
    second->green = 0.4f;
    second->blue = 0.6f;
    second->hue = 1500;
    QMSceneGraph::UpdateSpriteColours(chunkId, second.get());
    float u = 0.0f;
    float v = 0.0f;
    GetHueTextureCoordinates(1500, u, v);
    for (uint32_t i = 12; i < 20; ++i)
    {
        EXPECT_EQ(data->GetColors()[i].r, 0.2f) << i;
        EXPECT_EQ(data->GetColors()[i].b, 0.6f) << i;
        EXPECT_EQ(data->GetColors()[i].a, 0.5f) << "alpha untouched";
        EXPECT_EQ(data->GetTextureSet(2)[i].x, u);
        EXPECT_EQ(data->GetTextureSet(2)[i].y, v);
    }
    EXPECT_EQ(data->GetColors()[11].r, 1.0f) << "the record before keeps its colour";
    EXPECT_EQ(data->GetTextureSet(2)[11].x, 0.0f);
}
} // namespace
