// The sprite component: where an object's sprite goes in the draw lists (chunk, texture key,
// kind) for statics, server items, always-shown objects, render modes, lowered and low surface
// statics and multi parts; its removal; alpha and hue rules; its pick node, corners and texel
// hit test; its picture in a container's freeform view.
#include "render/components/QMObjectComponentSprite.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "render/components/HueManager.h"
#include "render/components/SpriteFreeformEntry.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/QMDrawListMap.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentMovementProjectile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace spritecomponent
{
constexpr uint32_t kArt = 1200;
constexpr uint16_t kHue = 9;
constexpr const char* kHoleTexture = "Data\\SpriteArt\\hole.tga";

// A player at a height, so that the normal-list test has someone to compare with.
class SpriteWorld final : public IWorldViewerWorld
{
public:
    std::shared_ptr<IQMObject> GetPlayer() override { return player; }
    bool HasObjectManager() override { return true; }

    std::shared_ptr<IQMObject> player;
};

// Heights lift along y, as the test camera sees them.
class SpriteViewerAccess final : public IWorldViewerAccess
{
public:
    NiPoint3 GetHeightAxis() const override { return NiPoint3(0.0f, -1.0f, 0.0f); }
};

class SpriteComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServiceSlot<IWorldViewerAccess>::Install(&m_viewerAccess);
        // 8 x 8 texels: transparent left half, opaque right half.
        ArtImage hole = MakeCheckerArt(8, 8, 8, 0xFFFFFFFFu, 0xFFFFFFFFu);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                hole.pixels[size_t{y} * 8 + x] = 0;
        m_archive.Add("Data/SpriteArt/hole.tga", WriteTga32(hole));
        m_archive.AddTexture("Data/SystemTextures/missing.tga", 8, 8);
        HueBitmap hue = MakeDemoHue(kHue);
        hue.representative = 0xFFFF3300u;
        m_archive.Add(qm::test::HueImageName(kHue), WriteHueBitmap(hue))
            .AddText("data/definitions/hues/huenames.csv", std::to_string(kHue) + "\n");
        ASSERT_TRUE(m_archive.Mount());
        ASSERT_TRUE(HueManager::Load(false));
        QMSceneGraph::CreateLayers();
        auto player = std::make_shared<QMObject>();
        player->SetPosition({0, 0, 0});
        m_world.player = player;
        m_definition = MakeDefinition(kArt, 0);
    }
    void TearDown() override
    {
        HueManager::Clear();
        SetSpriteShaderMode(1);
        ServiceSlot<IWorldViewerAccess>::Install(nullptr);
        QMSceneGraph::DestroyLayers();
    }

    static std::shared_ptr<QMObjectDefinition> MakeDefinition(uint32_t art, uint64_t flags)
    {
        auto definition = std::make_shared<QMObjectDefinition>();
        definition->SetArtId(art);
        // 8 x 8 texels anchored at their bottom middle.
        definition->SetBlockA({0, 0, 8, 8, static_cast<uint32_t>(-4), 0});
        definition->SetShader0(MakeQMShaderFilename(kHoleTexture));
        definition->SetTileFlags(flags);
        return definition;
    }

    // An object at (100, 70, 5) on facet 1 with a client id unless said otherwise.
    static std::shared_ptr<QMObject> MakeObject(uint64_t id = 0x0000000100000007ull)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(kArt);
        object->SetDisplayGraphic(kArt);
        object->SetFacet(1);
        object->SetPosition({100, 70, 5});
        return object;
    }

    std::shared_ptr<QMObjectComponentSprite> Attach(const std::shared_ptr<QMObject>& object)
    {
        auto sprite = std::make_shared<QMObjectComponentSprite>();
        EXPECT_TRUE(sprite->Attach(object, m_definition));
        object->AddComponent(kComponentGraphics, sprite);
        return sprite;
    }

    static bool ListHolds(uint32_t chunk, uint32_t key, int32_t kind, const SpriteArtInfo* art)
    {
        const auto array = QMSceneGraph::FindChunkDrawListArray(chunk, key);
        if (array == nullptr)
            return false;
        const auto& sprites = array->lists[static_cast<size_t>(kind)].sprites;
        return std::find(sprites.begin(), sprites.end(), art) != sprites.end();
    }

    SpriteViewerAccess m_viewerAccess;
    qm::test::SpriteArtEngine m_engine;
    qm::test::ArtArchive m_archive;
    SpriteWorld m_world;
    ScopedService<IWorldViewerWorld> m_worldSlot{&m_world};
    std::shared_ptr<QMObjectDefinition> m_definition;
};

TEST_F(SpriteComponentTest, EachKindOfOwnerLandsInItsChunkKeyAndList)
{
    struct Case
    {
        const char* name;
        uint64_t id;
        uint32_t renderMode;
        bool alwaysShown;
        uint64_t multi;
        int32_t kind;
        uint32_t keyStep;
        bool movable;
    };
    const Case cases[] = {
        {"static", 0x0000000100000007ull, 0, false, 0, 0, 0, false},
        {"server item", 0x40000007ull, 0, false, 0, 2, 0, false},
        {"always shown", 0x0000000100000007ull, 0, true, 0, 4, 0, false},
        {"render mode 6", 0x40000007ull, 6, false, 0, 5, 300000, false},
        {"render mode 3", 0x40000007ull, 3, false, 0, 5, 0, false},
        {"render mode 4", 0x40000007ull, 4, false, 0, 5, 0, false},
        {"render mode 5", 0x40000007ull, 5, false, 0, 5, 0, false},
        {"render mode 1", 0x40000007ull, 1, false, 0, 5, 100000, false},
        {"multi part without an id", ~uint64_t{0}, 0, false, 0x40000100ull, 0, 0, true},
        {"server part of a multi", 0x40000009ull, 0, false, 0x40000100ull, 2, 0, true},
        {"client static of a multi", 0x0000000100000007ull, 0, false, 0x40000100ull, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto object = MakeObject(c.id);
        object->SetEffectMode(c.renderMode);
        object->SetPreviewFlag(c.alwaysShown ? 1 : 0);
        object->SetMultiId(c.multi);
        auto sprite = Attach(object);
        ASSERT_TRUE(sprite->HasArt());
        sprite->Build();
        EXPECT_TRUE(sprite->IsBuilt());
        const uint32_t chunk =
            c.movable ? QMSceneGraph::kMovableChunkId : QMSceneGraph::MakeDrawListChunkId(100, 70, 1);
        EXPECT_EQ(static_cast<uint32_t>(sprite->GetChunkKey()), chunk);
        EXPECT_EQ(sprite->GetTextureKey(), kArt + c.keyStep);
        EXPECT_TRUE(ListHolds(chunk, kArt + c.keyStep, c.kind, sprite->GetArt()));
        if (c.multi != 0)
        {
            EXPECT_EQ(sprite->GetArt()->objectId, c.multi);
        }
        EXPECT_EQ(sprite->GetArt()->roofExempt, c.id == ~uint64_t{0} ? 1 : 0);

        sprite->Unbuild();
        EXPECT_FALSE(sprite->IsBuilt());
        EXPECT_FALSE(ListHolds(chunk, kArt + c.keyStep, c.kind, sprite->GetArt()));
        sprite->Detach();
    }
}

TEST_F(SpriteComponentTest, AFlyingEffectObjectIsDrawnAtEachStepAndLeavesTheListsOnArrival)
{
    // An effect's private object: id 0, drawn as a server item.
    auto object = MakeObject(0);
    object->SetPosition({100, 70, 0});
    auto sprite = Attach(object);
    auto flight = std::make_shared<QMObjectComponentMovementProjectile>();
    ASSERT_TRUE(flight->Attach(object, m_definition));
    object->AddComponent(kComponentMovement, flight);
    flight->SetFlightPath(
        {NiPoint3(100.0f, 0.0f, -70.0f), NiPoint3(102.0f, 0.0f, -70.0f), NiPoint3(104.0f, 0.0f, -70.0f)});
    flight->SetFlightTime(0.2f);
    const uint32_t chunk = QMSceneGraph::MakeDrawListChunkId(100, 70, 1);

    flight->Update(0.1f);
    EXPECT_TRUE(sprite->IsBuilt());
    EXPECT_EQ(sprite->GetArt()->cellX, 102);
    EXPECT_TRUE(ListHolds(chunk, kArt, kSpriteDrawServer, sprite->GetArt()));
    flight->Update(0.1f);
    EXPECT_TRUE(flight->HasArrived());
    EXPECT_FALSE(sprite->IsBuilt());
    EXPECT_FALSE(ListHolds(chunk, kArt, kSpriteDrawServer, sprite->GetArt()));
    flight->Detach();
    sprite->Detach();
}

TEST_F(SpriteComponentTest, TheChunkKeyIsTheObjectsAreaOfItsFacet)
{
    auto object = MakeObject();
    object->SetFacet(2);
    object->SetPosition({65, 33, 0});
    auto sprite = Attach(object);
    sprite->Build();
    EXPECT_EQ(sprite->GetChunkKey(), (2 << 10) | 1 | (2 << 20));
    // A build asks the chunk to be rebuilt at the next upkeep.
    EXPECT_TRUE(
        QMSceneGraph::FindDrawListChunk(static_cast<uint32_t>(sprite->GetChunkKey()))->releaseRequested);
}

TEST_F(SpriteComponentTest, ALowSurfaceStaticGoesToListOneAndIsTakenOutOfListOne)
{
    // A surface below the player's height fails the normal-list test.
    m_definition = MakeDefinition(kArt, kArtFlagTileArt | QMSceneGraph::kRoofFlagSurface);
    m_world.player->SetPosition({100, 70, 40});
    auto object = MakeObject();
    auto sprite = Attach(object);
    sprite->Build();
    const auto chunk = static_cast<uint32_t>(sprite->GetChunkKey());
    EXPECT_EQ(sprite->GetDrawKind(), 0); // the stored kind stays
    EXPECT_TRUE(ListHolds(chunk, kArt, 1, sprite->GetArt()));
    EXPECT_FALSE(ListHolds(chunk, kArt, 0, sprite->GetArt()));
    EXPECT_EQ(sprite->GetArt()->inNormalList, 0);
    EXPECT_NE(sprite->GetArt()->listState & kListStateInList1, 0u);

    sprite->Unbuild();
    EXPECT_FALSE(ListHolds(chunk, kArt, 1, sprite->GetArt()));
}

TEST_F(SpriteComponentTest, AnOwnerOfTheLoweredListGoesToListOne)
{
    auto object = MakeObject();
    object->SetAuxFlag(1);
    auto sprite = Attach(object);
    sprite->Build();
    const auto chunk = static_cast<uint32_t>(sprite->GetChunkKey());
    EXPECT_TRUE(ListHolds(chunk, kArt, 1, sprite->GetArt()));
    sprite->Unbuild();
    EXPECT_FALSE(ListHolds(chunk, kArt, 1, sprite->GetArt()));
}

TEST_F(SpriteComponentTest, AStaticBuiltAgainInTheNormalListIsRemovedFromThere)
{
    m_definition = MakeDefinition(kArt, QMSceneGraph::kRoofFlagSurface);
    m_world.player->SetPosition({100, 70, 40});
    auto object = MakeObject();
    auto sprite = Attach(object);
    sprite->Build();
    const auto chunk = static_cast<uint32_t>(sprite->GetChunkKey());
    ASSERT_TRUE(ListHolds(chunk, kArt, 1, sprite->GetArt()));
    // The player went down: the next build puts the surface into the normal list.
    m_world.player->SetPosition({100, 70, -40});
    sprite->Build();
    EXPECT_TRUE(ListHolds(chunk, kArt, 0, sprite->GetArt()));
    EXPECT_FALSE(ListHolds(chunk, kArt, 1, sprite->GetArt()));
    sprite->Unbuild();
    EXPECT_FALSE(ListHolds(chunk, kArt, 0, sprite->GetArt()));
}

TEST_F(SpriteComponentTest, ADisplayTypeOtherThanTheTypeTakesItsOwnDefinition)
{
    // Without a definition of the display type there is no art: attached, but never listed.
    auto object = MakeObject();
    object->SetDisplayGraphic(kArt + 1);
    auto sprite = Attach(object);
    EXPECT_FALSE(sprite->HasArt());
    sprite->Build();
    EXPECT_EQ(QMSceneGraph::FindChunkDrawListArray(static_cast<uint32_t>(sprite->GetChunkKey()), kArt),
              nullptr);
}

TEST_F(SpriteComponentTest, AlphaIsClampedAndMultipliesTheBuiltColour)
{
    const std::pair<float, float> cases[] = {{1.7f, 1.0f},
                                             {-0.2f, 0.0f},
                                             {0.0f, 0.0f},
                                             {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                             {0.25f, 0.25f}};
    auto object = MakeObject();
    auto sprite = Attach(object);
    for (const auto& [given, stored] : cases)
    {
        sprite->SetAlpha(given);
        EXPECT_FLOAT_EQ(sprite->GetAlpha(), stored) << given;
    }
    sprite->Build();
    EXPECT_FLOAT_EQ(sprite->GetArt()->alpha, 0.25f);
    EXPECT_FLOAT_EQ(sprite->GetBaseColour().a, 1.0f);
}

TEST_F(SpriteComponentTest, HuesColourTheSpriteUnlessTheShaderHuesIt)
{
    for (const int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        SetSpriteShaderMode(mode);
        auto object = MakeObject();
        object->SetHue(kHue);
        auto sprite = Attach(object);
        sprite->Build();
        const SpriteArtInfo& art = *sprite->GetArt();
        if (mode == 2)
        {
            EXPECT_EQ(art.red, 1.0f);
            EXPECT_EQ(art.green, 1.0f);
            EXPECT_EQ(art.blue, 1.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(art.red, 0.0f);
            EXPECT_FLOAT_EQ(art.green, 0x33 / 255.0f);
            EXPECT_FLOAT_EQ(art.blue, 1.0f);
        }
        EXPECT_EQ(art.hue, kHue);
        // A hue change reaches the description the same way.
        object->SetHue(0);
        sprite->OnObjectChanged(kChangeHue);
        EXPECT_EQ(art.hue, 0);
        EXPECT_EQ(art.red, 1.0f);
        sprite->Detach();
    }
}

TEST_F(SpriteComponentTest, ColoursAreAppliedAndTheBaseColourKeptOnlyWhenAsked)
{
    auto object = MakeObject(0x40000007ull);
    auto sprite = Attach(object);
    sprite->Build();
    const NiColorA red(1.0f, 0.0f, 0.0f, 0.5f);
    sprite->ApplyColour(red, false);
    EXPECT_EQ(sprite->GetArt()->green, 0.0f);
    EXPECT_EQ(sprite->GetBaseColour().g, 1.0f);
    sprite->SetColour(false, NiColorA(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(sprite->GetArt()->green, 1.0f); // back to the base colour
    sprite->ApplyColour(red, true);
    EXPECT_EQ(sprite->GetBaseColour().g, 0.0f);
    const auto array =
        QMSceneGraph::FindChunkDrawListArray(static_cast<uint32_t>(sprite->GetChunkKey()), kArt);
    ASSERT_NE(array, nullptr);
    EXPECT_TRUE(array->lists[2].dirty);
}

TEST_F(SpriteComponentTest, ThePickNodeSitsOnTheSpriteAndItsCornersComeInOrderTwoThreeZeroOne)
{
    auto object = MakeObject();
    auto sprite = Attach(object);
    sprite->Build();
    NiPointer<NiNode> parent = new NiNode;
    sprite->AttachToNode(parent, true); // told to skip
    EXPECT_EQ(sprite->GetPickNode(), nullptr);
    sprite->AttachToNode(parent, false);
    QMObjectCollisionNode* const node = sprite->GetPickNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetParent(), parent);
    EXPECT_EQ(node->GetObject(), object);
    const SpriteArtInfo& art = *sprite->GetArt();
    const NiPoint3 base = art.worldPosition + art.offset;
    EXPECT_EQ(node->GetTranslate(), base);

    NiPoint3 corners[4];
    ASSERT_TRUE(sprite->GetPickCorners(corners));
    const int order[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i)
    {
        const NiPoint3 expected = base + art.mainQuad.corners[static_cast<size_t>(order[i])];
        EXPECT_NEAR(corners[i].x, expected.x, 1e-5f) << i;
        EXPECT_NEAR(corners[i].y, expected.y, 1e-5f) << i;
        EXPECT_NEAR(corners[i].z, expected.z, 1e-5f) << i;
    }

    // A move of the owner moves the pick node with the sprite.
    object->SetPosition({101, 70, 5});
    sprite->OnObjectChanged(kChangePosition);
    EXPECT_EQ(node->GetTranslate(), sprite->GetArt()->worldPosition + sprite->GetArt()->offset);
    EXPECT_EQ(sprite->GetArt()->cellX, 101);
}

TEST_F(SpriteComponentTest, APickNodeWithoutAreaHasNoCorners)
{
    m_definition->SetBlockA({0, 0, 0, 0, 0, 0});
    auto object = MakeObject();
    auto sprite = Attach(object);
    sprite->Build();
    NiPointer<NiNode> parent = new NiNode;
    sprite->AttachToNode(parent, false);
    ASSERT_NE(sprite->GetPickNode(), nullptr);
    NiPoint3 corners[4];
    EXPECT_FALSE(sprite->GetPickCorners(corners));
    // Nor without a pick node.
    sprite->Unbuild();
    EXPECT_FALSE(sprite->GetPickCorners(corners));
}

TEST_F(SpriteComponentTest, TheHitTestReadsTheArtsTexels)
{
    auto object = MakeObject();
    auto sprite = Attach(object);
    // The quad's v runs upward; the test turns it to texture rows.
    EXPECT_FALSE(sprite->HitTest(0.2f, 0.5f, 0));
    EXPECT_TRUE(sprite->HitTest(0.8f, 0.5f, 0));
    EXPECT_FALSE(sprite->HitTest(1.5f, 0.5f, 0));

    // Ground art counts as solid everywhere.
    m_definition = MakeDefinition(kArt + 2, kArtFlagTileArt | kArtFlagGround);
    m_definition->SetShader1(MakeQMShaderFilename(kHoleTexture));
    auto ground = MakeObject();
    ground->SetType(kArt + 2);
    ground->SetDisplayGraphic(kArt + 2);
    auto groundSprite = Attach(ground);
    EXPECT_TRUE(groundSprite->HitTest(0.2f, 0.5f, 0));

    // No art, no hit.
    QMObjectComponentSprite bare;
    EXPECT_FALSE(bare.HitTest(0.8f, 0.5f, 0));
}

TEST_F(SpriteComponentTest, APrivateSceneListsTheSpriteInItsOwnArrayWithAPickNode)
{
    auto object = MakeObject(0x40000007ull);
    object->SetContainerId(0x40000001ull);
    object->SetPosition({20, 40, 0});
    auto sprite = Attach(object);
    QMDrawListMap lists;
    NiPointer<NiNode> pick = new NiNode;
    sprite->AddToDrawList(nullptr, pick, &lists, NiPoint3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(sprite->IsInScene());
    const auto array = lists.Find(kArt);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->lists[2].spriteCount, 1u);
    EXPECT_TRUE(array->lists[2].dirty);
    EXPECT_EQ(sprite->GetArt()->cellX, 50);
    EXPECT_EQ(sprite->GetArt()->cellY, 55);
    EXPECT_FLOAT_EQ(sprite->GetArt()->screenPlacement, kSpriteScreenPlacement);
    ASSERT_NE(sprite->GetPickNode(), nullptr);
    EXPECT_EQ(sprite->GetPickNode()->GetParent(), pick);

    array->lists[2].dirty = false;
    sprite->RemoveFromDrawList(nullptr, pick, &lists);
    EXPECT_FALSE(sprite->IsInScene());
    EXPECT_EQ(array->lists[2].spriteCount, 0u);
    EXPECT_TRUE(array->lists[2].dirty);
    EXPECT_EQ(pick->GetChildCount(), 0u);
}
// An item in a chest, shown in a chest's freeform view.
class SpriteFreeformTest : public SpriteComponentTest
{
protected:
    void SetUp() override
    {
        SpriteComponentTest::SetUp();
        item = MakeObject(0x40000009ull);
        item->SetContainerId(0x40000001ull);
        item->SetPosition({20, 40, 0});
        sprite = Attach(item);
    }
    void TearDown() override
    {
        items.clear();
        sprite.reset();
        item.reset();
        SpriteComponentTest::TearDown();
    }
    bool Show() { return sprite->AddToFreeformView(scene, pickRoot, items, NiPoint3(1.0f, 0.0f, 0.0f)); }
    // The colour of the picture's first vertex.
    static NiColorA PictureColour(NiAVObject* picture)
    {
        auto* const node = NiDynamicCast(NiNode, picture);
        auto* const geometry = node != nullptr ? NiDynamicCast(NiGeometry, node->GetAt(0)) : nullptr;
        NiGeometryData* const data = geometry != nullptr ? geometry->GetModelData() : nullptr;
        return data != nullptr && data->GetColors() != nullptr ? data->GetColors()[0]
                                                               : NiColorA(-1.0f, -1.0f, -1.0f, -1.0f);
    }

    std::shared_ptr<QMObject> item;
    std::shared_ptr<QMObjectComponentSprite> sprite;
    NiPointer<NiNode> scene = new NiNode;
    NiPointer<NiNode> pickRoot = new NiNode;
    FreeformViewItems items;
};

TEST_F(SpriteFreeformTest, AnItemGetsOneEntryWhosePictureIsItsBatch)
{
    EXPECT_FALSE(sprite->IsInFreeformView());
    ASSERT_TRUE(Show());
    EXPECT_TRUE(sprite->IsInFreeformView());
    ASSERT_EQ(items.size(), 1u);
    const std::shared_ptr<IFreeformViewEntry> entry = items.at(item->GetId());
    EXPECT_EQ(entry, sprite->GetFreeformEntry());
    ASSERT_NE(sprite->GetPickNode(), nullptr);
    EXPECT_EQ(sprite->GetPickNode()->GetParent(), pickRoot);
    // The scene root gets only what the view hangs there.
    EXPECT_EQ(scene->GetChildCount(), 0u);

    // Shown already: no second entry, no second pick node.
    EXPECT_FALSE(Show());
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(items.at(item->GetId()), entry);
    EXPECT_EQ(pickRoot->GetChildCount(), 1u);

    // A new picture is wanted until the view takes it.
    EXPECT_TRUE(entry->NeedsRebuild());
    entry->ClearRebuild();
    EXPECT_FALSE(entry->NeedsRebuild());
    NiAVObject* const picture = entry->BuildDisplayNode();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetRefCount(), 1u);
    auto* const node = NiDynamicCast(NiNode, picture);
    ASSERT_NE(node, nullptr);
    auto* const geometry = NiDynamicCast(NiGeometry, node->GetAt(0));
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetModelData()->GetVertexCount(), 4u);
    picture->DecRefCount();
}

TEST_F(SpriteFreeformTest, AColourChangeAsksForANewPictureInThatColour)
{
    ASSERT_TRUE(Show());
    const std::shared_ptr<IFreeformViewEntry> entry = sprite->GetFreeformEntry();
    entry->ClearRebuild();
    sprite->ApplyColour(NiColorA(1.0f, 0.0f, 0.0f, 1.0f), false);
    EXPECT_TRUE(entry->NeedsRebuild());
    // The world's lists are not touched for an item in a container.
    EXPECT_EQ(QMSceneGraph::FindChunkDrawListArray(static_cast<uint32_t>(sprite->GetChunkKey()), kArt),
              nullptr);
    entry->ClearRebuild();
    const NiPointer<NiAVObject> red = entry->BuildDisplayNode();
    red->DecRefCount();
    const NiColorA colour = PictureColour(red);
    EXPECT_EQ(colour.r, 1.0f);
    EXPECT_EQ(colour.g, 0.0f);
    EXPECT_EQ(colour.b, 0.0f);

    // Back to the base colour: asked again.
    sprite->SetColour(false, NiColorA());
    EXPECT_TRUE(entry->NeedsRebuild());
}

TEST_F(SpriteFreeformTest, RemovalTakesTheEntryAndReleasesThePickNode)
{
    ASSERT_TRUE(Show());
    const NiPointer<NiAVObject> pick = sprite->GetPickNode();
    ASSERT_NE(pick, nullptr);
    sprite->RemoveFromFreeformView(scene, pickRoot, items);
    EXPECT_FALSE(sprite->IsInFreeformView());
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(pickRoot->GetChildCount(), 0u);
    EXPECT_EQ(sprite->GetPickNode(), nullptr);
    // Ours alone.
    EXPECT_EQ(pick->GetRefCount(), 1u);
    // Shown again: a fresh entry.
    ASSERT_TRUE(Show());
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(pickRoot->GetChildCount(), 1u);
}

TEST_F(SpriteFreeformTest, ADetachedSpriteLeavesAnEmptyPictureBehind)
{
    ASSERT_TRUE(Show());
    const std::shared_ptr<IFreeformViewEntry> entry = items.at(item->GetId());
    entry->ClearRebuild();
    sprite->Detach();
    EXPECT_FALSE(sprite->IsInFreeformView());
    EXPECT_EQ(pickRoot->GetChildCount(), 0u);
    // The view still holds the entry: its next picture is empty.
    EXPECT_TRUE(entry->NeedsRebuild());
    EXPECT_EQ(entry->BuildDisplayNode(), nullptr);
}

TEST_F(SpriteFreeformTest, TheRectangleIsTheArtsExtentsAndTheHitTestItsTexels)
{
    int32_t left = -1;
    int32_t top = -1;
    int32_t right = -1;
    int32_t bottom = -1;
    ASSERT_TRUE(sprite->GetSpriteRect(left, top, right, bottom));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(right, 8);
    EXPECT_EQ(bottom, 8);
    EXPECT_FALSE(sprite->HitTestFreeform(0.2f, 0.5f));
    EXPECT_TRUE(sprite->HitTestFreeform(0.8f, 0.5f));
    QMObjectComponentSprite bare;
    EXPECT_FALSE(bare.GetSpriteRect(left, top, right, bottom));
    EXPECT_FALSE(bare.HitTestFreeform(0.8f, 0.5f));
    EXPECT_FALSE(bare.AddToFreeformView(scene, pickRoot, items, NiPoint3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(items.empty());
}
} // namespace spritecomponent
