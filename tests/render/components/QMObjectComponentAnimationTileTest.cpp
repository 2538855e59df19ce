// Animated tiles: the sheet layout and its texture coordinates, attaching to a type-11
// definition, the frame advance over time (wraps, zero and tiny durations, holding the last frame,
// the roof cut-off), the quad's and pick node's coordinates following the frame, the tile and
// effect layers, the upkeep's refresh after a move, the pick corners, the animation controls, the
// animation base's alpha and hue, and the object model's fallback to a sprite.
#include "render/components/QMObjectComponentAnimationTile.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "render/components/HueManager.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/AnimatedComponentList.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/support/render/RoofTestWorld.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/BareGraphics.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/IQMEffectDefinition.h"
#include "world/definitions/QMAnimationChoreography.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using Tile = QMObjectComponentAnimationTile;
using qm::test::ArtArchive;

// The item type, its animation and the art of its sheet share one id.
constexpr uint32_t kFire = 9000;
// A type whose frames and art have no size.
constexpr uint32_t kEmpty = 9200;
constexpr uint32_t kEmptyFrame = 9201;
// A type drawn mirrored in directions 0-2, over a sheet opaque on its left half only.
constexpr uint32_t kHalf = 9400;
// Three frame images, 33 x 40 pixels each.
constexpr uint32_t kTileFrameArt[3] = {9101, 9102, 9103};
constexpr int32_t kBurn = 2;
constexpr int32_t kSmoulder = 5;
constexpr uint32_t kTileFrames = 8;
constexpr float kTileDelay = 0.1f;
constexpr float kDuration = kTileFrames * kTileDelay;
constexpr int32_t kCellX = 10;
constexpr int32_t kCellY = 20;

IQMObjectDefinition::Block Extents(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ax,
                                   int32_t ay)
{
    return {static_cast<uint32_t>(left),   static_cast<uint32_t>(top), static_cast<uint32_t>(right),
            static_cast<uint32_t>(bottom), static_cast<uint32_t>(ax),  static_cast<uint32_t>(ay)};
}

void AddTileArt(uint32_t id, const char* texture, const IQMObjectDefinition::Block& extents)
{
    auto definition = std::make_shared<QMObjectDefinition>();
    definition->SetArtId(id);
    definition->SetBlockA(extents);
    definition->SetShader0(MakeQMShaderFilename(texture));
    GetAssetManager()->GetCache().Insert(AssetKey::Make(id, kResourceStaticDataResource), definition);
}

// Eight frames cycling through the three images, at a uniform delay (a set's duration is the sum).
std::shared_ptr<QMAnimationFrameSet> CyclingSet(int32_t id, float delay)
{
    auto set = std::make_shared<QMAnimationFrameSet>(static_cast<uint32_t>(id), 0, kTileFrames, "burn");
    set->UseUniformTiming(kTileFrames, delay);
    for (uint32_t i = 0; i < kTileFrames; ++i)
        set->SetFrame(i, kTileFrameArt[i % 3], nullptr);
    return set;
}

void AddAnimation(uint32_t id, const std::vector<std::shared_ptr<QMAnimationFrameSet>>& sets,
                  float startTime = 0.0f)
{
    auto definition = std::make_shared<QMAnimationDefinition>(id);
    for (const auto& set : sets)
        definition->AddFrameSet(0, set);
    ASSERT_TRUE(definition->SetDefaultFrameSets(sets.front()->GetFrameSetId(), sets.back()->GetFrameSetId(),
                                                startTime));
    GetAssetManager()->GetCache().Insert(AssetKey::Make(id, kResourceAnimationDefinition), definition);
}

NiPoint2* QuadCoordinates(NiNode* node)
{
    auto* geometry = node != nullptr ? dynamic_cast<NiGeometry*>(node->GetAt(0)) : nullptr;
    return geometry != nullptr ? geometry->GetModelData()->GetTextureSet(0) : nullptr;
}

void ExpectCoordinates(const NiPoint2* coordinates, const Tile::FrameCoordinates& expected)
{
    ASSERT_NE(coordinates, nullptr);
    for (size_t corner = 0; corner < 4; ++corner)
    {
        EXPECT_FLOAT_EQ(coordinates[corner].x, expected[corner * 2]) << corner;
        EXPECT_FLOAT_EQ(coordinates[corner].y, expected[corner * 2 + 1]) << corner;
    }
}

class AnimationTileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_archive.AddTexture("Data/SpriteArt/sheet.tga", 128, 128);
        m_archive.AddTexture("Data/SpriteArt/frame.tga", 64, 64);
        m_archive.AddTexture("Data/SystemTextures/missing.tga", 8, 8);
        // Opaque on the left half, clear on the right.
        ArtImage half;
        half.width = 64;
        half.height = 64;
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                half.pixels.push_back(x < 32 ? 0xFFFFFFFFu : 0x00000000u);
        m_archive.Add("Data/SpriteArt/half.tga", WriteTga32(half));
        ASSERT_TRUE(m_archive.Mount());
        QMSceneGraph::CreateLayers();
        InstallSpriteArtSources();
        AddTileArt(kFire, "Data\\SpriteArt\\sheet.tga", Extents(0, 0, 20, 30, -10, 0));
        for (uint32_t id : kTileFrameArt)
            AddTileArt(id, "Data\\SpriteArt\\frame.tga", Extents(0, 0, 33, 40, -16, 2));
        AddTileArt(kEmpty, "Data\\SpriteArt\\sheet.tga", Extents(0, 0, 0, 0, 0, 0));
        AddTileArt(kEmptyFrame, "Data\\SpriteArt\\frame.tga", Extents(0, 0, 0, 0, 0, 0));
        AddTileArt(kHalf, "Data\\SpriteArt\\half.tga", Extents(0, 0, 64, 64, -32, 0));
    }
    void TearDown() override
    {
        m_owners.clear();
        QMSceneGraph::ProcessGraphicsRefreshQueue();
        QMSceneGraph::ProcessPendingPickDetaches();
        QMSceneGraph::DestroyLayers();
        ServiceSlot<IFrameArtSource>::Install(nullptr);
    }

    std::shared_ptr<QMObject> MakeOwner(uint32_t type = kFire, uint64_t flags = 0, int32_t z = 0)
    {
        auto owner = std::make_shared<QMObject>();
        owner->SetType(type);
        owner->SetFlags(flags);
        owner->SetPosition({kCellX, kCellY, z});
        // Kept for the test: an object let go takes its components out of the scene.
        m_owners.push_back(owner);
        return owner;
    }

    // Attached to the owner as its graphics component, built into the scene.
    std::shared_ptr<Tile> BuiltTile(const std::shared_ptr<QMObject>& owner)
    {
        auto tile = std::make_shared<Tile>();
        EXPECT_TRUE(tile->Attach(owner, nullptr));
        owner->AddComponent(kComponentGraphics, tile);
        tile->BuildNode();
        EXPECT_TRUE(tile->IsInScene());
        return tile;
    }

    qm::test::SpriteArtEngine m_engine;
    ArtArchive m_archive;
    ScopedRoofTestWorld m_roof;
    std::vector<std::shared_ptr<QMObject>> m_owners;
};

// Records of the given sizes for the layout, kept alive by the test.
struct FrameRecords
{
    explicit FrameRecords(const std::vector<std::pair<int32_t, int32_t>>& sizes)
    {
        for (const auto& [width, height] : sizes)
        {
            if (width < 0)
            {
                pointers.push_back(nullptr);
                continue;
            }
            auto record = std::make_unique<SpriteArtInfo>();
            record->extents = {5, 7, 5 + width, 7 + height, -3 - static_cast<int32_t>(records.size()), 1};
            pointers.push_back(record.get());
            records.push_back(std::move(record));
        }
    }
    std::vector<std::unique_ptr<SpriteArtInfo>> records;
    std::vector<SpriteArtInfo*> pointers;
};

void ExpectCell(const SpriteArtInfo* frame, int32_t left, int32_t top, int32_t width, int32_t height)
{
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->extents.left, left);
    EXPECT_EQ(frame->extents.top, top);
    EXPECT_EQ(frame->extents.right, left + width);
    EXPECT_EQ(frame->extents.bottom, top + height);
}

TEST(AnimationTileSheetTest, CellsOfTheLargestFrameFillRowsWithGapsToAMultipleOfFour)
{
    // The largest frame is 33 x 40: gaps of 3 across and none down.
    FrameRecords frames({{33, 40}, {20, 12}, {33, 31}, {1, 40}});
    int32_t width = 0;
    int32_t height = 0;
    Tile::LayoutFrameCells(frames.pointers, {1, 2, 3, 4}, 128, width, height);
    EXPECT_EQ(width, 33);
    EXPECT_EQ(height, 40);
    ExpectCell(frames.pointers[0], 0, 0, 33, 40);
    ExpectCell(frames.pointers[1], 36, 0, 33, 40);
    ExpectCell(frames.pointers[2], 72, 0, 33, 40);
    ExpectCell(frames.pointers[3], 0, 40, 33, 40);
    // Each cell keeps the drawing offsets of its own frame.
    EXPECT_EQ(frames.pointers[1]->extents.anchorX, -4);
    EXPECT_EQ(frames.pointers[3]->extents.anchorX, -6);
}

TEST(AnimationTileSheetTest, FramesShowingOneImageShareItsCell)
{
    FrameRecords frames({{16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}});
    int32_t width = 0;
    int32_t height = 0;
    Tile::LayoutFrameCells(frames.pointers, {70, 71, 70, 71, 70, 71, 70, 71}, 64, width, height);
    for (size_t i = 0; i < frames.pointers.size(); ++i)
    {
        SCOPED_TRACE(i);
        ExpectCell(frames.pointers[i], i % 2 == 0 ? 0 : 16, 0, 16, 16);
        // The offsets are those of the frame that placed the cell.
        EXPECT_EQ(frames.pointers[i]->extents.anchorX, i % 2 == 0 ? -3 : -4);
    }
}

TEST(AnimationTileSheetTest, ACellWiderThanTheSheetStartsANewRowEvenFirst)
{
    FrameRecords frames({{130, 41}, {130, 41}});
    int32_t width = 0;
    int32_t height = 0;
    Tile::LayoutFrameCells(frames.pointers, {1, 2}, 128, width, height);
    // Height 41 gives a gap of 3 below each row.
    ExpectCell(frames.pointers[0], 0, 3, 130, 41);
    ExpectCell(frames.pointers[1], 0, 47, 130, 41);
}

TEST(AnimationTileSheetTest, AMissingFrameIsSkippedAndKeepsZeroCoordinates)
{
    FrameRecords frames({{32, 32}, {-1, -1}, {32, 32}});
    int32_t width = 0;
    int32_t height = 0;
    Tile::LayoutFrameCells(frames.pointers, {1, 2, 3}, 128, width, height);
    ExpectCell(frames.pointers[0], 0, 0, 32, 32);
    ExpectCell(frames.pointers[2], 32, 0, 32, 32);
    EXPECT_EQ(Tile::FrameCoordinatesOf(frames.pointers[1], 128, 128), Tile::FrameCoordinates{});
}

TEST(AnimationTileSheetTest, CoordinatesOfACellOnTheSheet)
{
    SpriteArtInfo cell;
    cell.extents = {0, 0, 64, 64, 0, 0};
    EXPECT_EQ(Tile::FrameCoordinatesOf(&cell, 128, 128),
              (Tile::FrameCoordinates{0.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f}));
    cell.extents = {32, 64, 96, 128, 0, 0};
    EXPECT_EQ(Tile::FrameCoordinatesOf(&cell, 128, 256),
              (Tile::FrameCoordinates{0.25f, 0.75f, 0.75f, 0.75f, 0.25f, 0.5f, 0.75f, 0.5f}));
    // An unmeasured sheet yields no coordinates.
    EXPECT_EQ(Tile::FrameCoordinatesOf(&cell, 0, 128), Tile::FrameCoordinates{});
}

TEST_F(AnimationTileTest, AttachTakesTheDefinitionsDefaultsAndMeasuresTheSheet)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay), CyclingSet(kSmoulder, kTileDelay)}, 0.25f);
    const auto owner = MakeOwner(kFire, Tile::kHoldLastFrameFlag);
    Tile tile;
    ASSERT_TRUE(tile.Attach(owner, nullptr));
    EXPECT_EQ(tile.GetOwner(), owner);
    EXPECT_EQ(tile.GetAction(), kBurn);
    EXPECT_EQ(tile.GetNextAction(), kSmoulder);
    EXPECT_FLOAT_EQ(tile.GetAnimationTime(), 0.25f);
    EXPECT_EQ(tile.GetDirection(), 0);
    EXPECT_TRUE(tile.GetHoldLastFrame());
    EXPECT_EQ(tile.GetSheetWidth(), 128u);
    EXPECT_EQ(tile.GetSheetHeight(), 128u);
    EXPECT_EQ(tile.GetGraphicsKind(), kGraphicsAnimatedTile);
    EXPECT_FALSE(tile.IsInScene());
    EXPECT_TRUE(IsAnimatedComponentRegistered(&tile));
    EXPECT_TRUE(tile.Detach());
    EXPECT_FALSE(IsAnimatedComponentRegistered(&tile));
}

TEST_F(AnimationTileTest, AttachFailsWithoutAnAnimationDefinition)
{
    Tile tile;
    EXPECT_FALSE(tile.Attach(MakeOwner(4242), nullptr));
    EXPECT_FALSE(IsAnimatedComponentRegistered(&tile));
    std::shared_ptr<QMAnimationDefinition> definition;
    EXPECT_FALSE(Tile::FindAnimationDefinition(4242, definition));
    EXPECT_EQ(definition, nullptr);
}

TEST_F(AnimationTileTest, BuildLaysOutTheSheetAndShowsFrameZero)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto tile = BuiltTile(MakeOwner());
    EXPECT_EQ(tile->GetFrameCount(), kTileFrames);
    ASSERT_NE(tile->GetSceneNode(), nullptr);
    EXPECT_EQ(tile->GetLayer(), Tile::kTileLayer);
    EXPECT_EQ(tile->GetSceneNode()->GetParent(), QMSceneGraph::GetLayer(Tile::kTileLayer));
    const auto& uv = tile->GetFrameCoordinates();
    ASSERT_EQ(uv.size(), kTileFrames);
    // Three images of 33 x 40 in one row of the 128-pixel sheet; frames 3-7 repeat them.
    for (uint32_t i = 0; i < kTileFrames; ++i)
    {
        const float left = static_cast<float>((i % 3) * 36) / 128.0f;
        EXPECT_EQ(uv[i], (Tile::FrameCoordinates{left, 1.0f, left + 33.0f / 128.0f, 1.0f, left,
                                                 1.0f - 40.0f / 128.0f, left + 33.0f / 128.0f,
                                                 1.0f - 40.0f / 128.0f}))
            << i;
    }
    ExpectCoordinates(QuadCoordinates(tile->GetSceneNode()), uv[0]);
}

TEST_F(AnimationTileTest, FramesAdvanceWithTimeAndWrapPastTheDuration)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto tile = BuiltTile(MakeOwner());
    NiNode* const pickParent = QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick);
    tile->CreatePickNode(pickParent, false);
    ASSERT_NE(tile->GetPickNode(), nullptr);
    struct Step
    {
        float dt;
        float time;
        int32_t frame;
    };
    const Step steps[] = {
        {0.05f, 0.05f, 0}, {0.2f, 0.25f, 2}, {0.5f, 0.75f, 7}, {0.1f, 0.05f, 0}, {0.31f, 0.36f, 3}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        tile->Update(step.dt);
        EXPECT_NEAR(tile->GetAnimationTime(), step.time, 1e-5f);
        EXPECT_EQ(tile->GetShownFrame(), step.frame);
        ExpectCoordinates(QuadCoordinates(tile->GetSceneNode()),
                          tile->GetFrameCoordinates()[static_cast<size_t>(step.frame)]);
        ExpectCoordinates(tile->GetPickNode()->GetModelData()->GetTextureSet(0),
                          tile->GetFrameCoordinates()[static_cast<size_t>(step.frame)]);
    }
}

TEST_F(AnimationTileTest, TwoAndAHalfDurationsWrapTwiceToTheMiddleFrame)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto tile = BuiltTile(MakeOwner());
    tile->SetAnimationTime(2.5f * kDuration - 0.05f);
    tile->Update(0.05f);
    EXPECT_NEAR(tile->GetAnimationTime(), 0.5f * kDuration, 1e-5f);
    EXPECT_EQ(tile->GetShownFrame(), 4);
}

TEST_F(AnimationTileTest, AZeroDurationSetWrapsEverySecond)
{
    AddAnimation(kFire, {CyclingSet(kBurn, 0.0f)});
    const auto tile = BuiltTile(MakeOwner());
    tile->SetAnimationTime(0.95f);
    tile->Update(0.1f);
    EXPECT_NEAR(tile->GetAnimationTime(), 0.05f, 1e-5f);
}

TEST_F(AnimationTileTest, ATinyDurationCannotHoldUpAnUpdate)
{
    AddAnimation(kFire, {CyclingSet(kBurn, 1e-9f)});
    const auto tile = BuiltTile(MakeOwner());
    tile->Update(0.1f);
    const float duration = kTileFrames * 1e-9f;
    EXPECT_GE(tile->GetAnimationTime(), 0.0f);
    EXPECT_LE(tile->GetAnimationTime(), duration * 1.01f);
}

// A frame's effect: counts its plays and succeeds or refuses.
class CountingEffect final : public IQMEffectDefinition
{
public:
    bool Apply(IQMObject*) override
    {
        ++plays;
        return succeed;
    }
    bool CreateInstance(IQMObject*, std::shared_ptr<IQMEffect>& effect) override
    {
        effect.reset();
        return false;
    }
    int32_t GetType() const override { return 0; }

    int plays = 0;
    bool succeed = true;
};

class OneEffect final : public IQMEffectDefinitionCollection
{
public:
    explicit OneEffect(std::shared_ptr<IQMEffectDefinition> effect) : m_effect(std::move(effect)) {}
    uint32_t GetMemorySize() const override { return 0; }
    uint32_t GetDefinitionCount() const override { return 1; }
    std::shared_ptr<IQMEffectDefinition> GetDefinition(uint32_t index) const override
    {
        return index == 0 ? m_effect : nullptr;
    }

private:
    std::shared_ptr<IQMEffectDefinition> m_effect;
};

TEST_F(AnimationTileTest, FrameEventsPlayOncePerPassAndARefusalKeepsTheTime)
{
    auto effect = std::make_shared<CountingEffect>();
    auto set = CyclingSet(kBurn, kTileDelay);
    set->SetFrame(2, kTileFrameArt[2], std::make_shared<OneEffect>(effect));
    AddAnimation(kFire, {set});
    const auto tile = BuiltTile(MakeOwner());
    EXPECT_TRUE(tile->HasLoadedFrameSet());
    tile->Update(0.25f);
    EXPECT_EQ(effect->plays, 1);
    // Past the end and round to frame 0: frame 2 is not reached again.
    tile->Update(0.6f);
    EXPECT_EQ(effect->plays, 1);
    EXPECT_NEAR(tile->GetAnimationTime(), 0.05f, 1e-5f);
    tile->Update(0.2f);
    EXPECT_EQ(effect->plays, 2);

    effect->succeed = false;
    tile->SetAnimationTime(0.1f);
    tile->Update(0.05f);
    EXPECT_NEAR(tile->GetAnimationTime(), 0.15f, 1e-5f);
    EXPECT_EQ(tile->GetShownFrame(), 1);
    tile->Update(0.1f);
    EXPECT_EQ(effect->plays, 3);
    EXPECT_NEAR(tile->GetAnimationTime(), 0.15f, 1e-5f);
    EXPECT_EQ(tile->GetShownFrame(), 1);
}

TEST_F(AnimationTileTest, APrivateSceneHoldsOneStillQuadAtTheGivenPlace)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    Tile tile;
    ASSERT_TRUE(tile.Attach(MakeOwner(), nullptr));
    NiPointer<NiNode> root = new NiNode;
    NiPointer<NiNode> pick = new NiNode;
    tile.AddToDrawList(root, pick, nullptr, NiPoint3(2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(tile.IsInScene());
    ASSERT_NE(tile.GetPrivateSceneNode(), nullptr);
    EXPECT_EQ(tile.GetPrivateSceneNode()->GetParent(), root);
    // Without a scene node there is no pick node to make.
    EXPECT_EQ(tile.GetPickNode(), nullptr);
    auto* geometry = dynamic_cast<NiGeometry*>(tile.GetPrivateSceneNode()->GetAt(0));
    ASSERT_NE(geometry, nullptr);
    const NiPoint3* const vertices = geometry->GetModelData()->GetVertices();
    // Frame 0's own art, 33 x 40 texels, around the given place.
    const NiPoint3 centre = (vertices[0] + vertices[3]) * 0.5f;
    EXPECT_NEAR(centre.x, 2.0f, 1e-4f);
    EXPECT_NEAR((vertices[1] - vertices[0]).Length(), 33 * kSpritePixelSize, 1e-5f);
    tile.RemoveFromDrawList(root, pick, nullptr);
    EXPECT_FALSE(tile.IsInScene());
    EXPECT_EQ(root->GetChildCount(), 0u);
    EXPECT_EQ(tile.GetPrivateSceneNode(), nullptr);
}

TEST_F(AnimationTileTest, HoldingTheLastFrameStaysOnIt)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto tile = BuiltTile(MakeOwner(kFire, Tile::kHoldLastFrameFlag));
    tile->Update(0.75f);
    EXPECT_EQ(tile->GetShownFrame(), 7);
    tile->Update(0.5f);
    tile->Update(2.0f);
    EXPECT_NEAR(tile->GetAnimationTime(), 3.25f, 1e-5f);
    EXPECT_EQ(tile->GetShownFrame(), 7);
}

TEST_F(AnimationTileTest, ARoofHiddenTileStopsAndResumesWhereItWas)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto tile = BuiltTile(MakeOwner(kFire, 0, 40));
    tile->Update(0.15f);
    EXPECT_NEAR(tile->GetAnimationTime(), 0.15f, 1e-5f);
    // A ceiling at 30 over the player cuts everything from 30 up.
    m_roof.world.PlacePlayer(0, 0, 0);
    m_roof.world.Put(0, 0, 30, 0);
    ASSERT_TRUE(QMSceneGraph::ComputeRoofCutoff());
    tile->UpdateCulling();
    EXPECT_TRUE(tile->GetSceneNode()->GetAppCulled());
    tile->Update(0.3f);
    EXPECT_NEAR(tile->GetAnimationTime(), 0.15f, 1e-5f);
    EXPECT_EQ(tile->GetShownFrame(), 1);
    QMSceneGraph::ResetRoofCutoff();
    tile->UpdateCulling();
    EXPECT_FALSE(tile->GetSceneNode()->GetAppCulled());
    tile->Update(0.1f);
    EXPECT_NEAR(tile->GetAnimationTime(), 0.25f, 1e-5f);
    EXPECT_EQ(tile->GetShownFrame(), 2);
}

TEST_F(AnimationTileTest, TheAnimatedPassAdvancesAtMostATenthOfASecond)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto tile = BuiltTile(MakeOwner());
    UpdateAnimatedComponents(0.5f);
    EXPECT_NEAR(tile->GetAnimationTime(), 0.1f, 1e-5f);
    EXPECT_EQ(tile->GetShownFrame(), 1);
}

TEST_F(AnimationTileTest, OutOfTheSceneNothingAdvances)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    Tile tile;
    ASSERT_TRUE(tile.Attach(MakeOwner(), nullptr));
    tile.Update(0.3f);
    EXPECT_FLOAT_EQ(tile.GetAnimationTime(), 0.0f);
}

TEST_F(AnimationTileTest, EffectTilesLiveInLayerSevenAndTheirRemovalTakesItsLock)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto owner = MakeOwner();
    auto tile = std::make_shared<Tile>();
    ASSERT_TRUE(tile->Attach(owner, nullptr));
    tile->SetEffectFlag(true);
    tile->BuildNode();
    ASSERT_EQ(tile->GetLayer(), Tile::kEffectLayer);
    const NiPointer<NiNode> effects = QMSceneGraph::GetLayer(Tile::kEffectLayer);
    EXPECT_EQ(tile->GetSceneNode()->GetParent(), effects);
    EXPECT_EQ(QMSceneGraph::GetLayer(Tile::kTileLayer)->GetChildCount(), 0u);

    QMSceneGraph::LockLayerExclusive(Tile::kEffectLayer);
    std::atomic<bool> removed{false};
    std::thread remover(
        [&]
        {
            tile->RemoveNode();
            removed = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed.load());
    QMSceneGraph::UnlockLayer(Tile::kEffectLayer);
    remover.join();
    EXPECT_TRUE(removed.load());
    EXPECT_EQ(effects->GetChildCount(), 0u);
    EXPECT_FALSE(tile->IsInScene());

    // A render mode of the owner sends a plain tile there too.
    Tile moded;
    owner->SetEffectMode(2);
    ASSERT_TRUE(moded.Attach(owner, nullptr));
    moded.BuildNode();
    EXPECT_EQ(moded.GetLayer(), Tile::kEffectLayer);
    EXPECT_EQ(moded.GetSceneNode()->GetParent(), effects);
}

TEST_F(AnimationTileTest, AMoveIsFollowedAtTheNextUpkeep)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto owner = MakeOwner();
    const auto tile = BuiltTile(owner);
    tile->CreatePickNode(QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick), false);
    const NiPoint3 placed = tile->GetSceneNode()->GetTranslate();
    const NiPoint3 picked = tile->GetPickNode()->GetTranslate();
    owner->SetWorldPosition(owner->GetWorldPosition() + NiPoint3(3.0f, 0.0f, -2.0f));
    EXPECT_EQ(QMSceneGraph::GetGraphicsRefreshCount(), 1u);
    QMSceneGraph::ProcessGraphicsRefreshQueue();
    const NiPoint3 moved = tile->GetSceneNode()->GetTranslate() - placed;
    EXPECT_NEAR(moved.x, 3.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-5f);
    EXPECT_NEAR(moved.z, -2.0f, 1e-5f);
    const NiPoint3 pickMoved = tile->GetPickNode()->GetTranslate() - picked;
    EXPECT_NEAR(pickMoved.x, 3.0f, 1e-5f);
    EXPECT_NEAR(pickMoved.z, -2.0f, 1e-5f);
}

TEST_F(AnimationTileTest, FacingChangesTurnTheTile)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto owner = MakeOwner();
    const auto tile = BuiltTile(owner);
    owner->SetDirection(5);
    tile->OnObjectChanged(2);
    EXPECT_EQ(tile->GetDirection(), 5);
}

TEST_F(AnimationTileTest, PickCornersComeThirdFourthFirstSecond)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto tile = BuiltTile(MakeOwner());
    NiPoint3 corners[4];
    EXPECT_FALSE(tile->GetPickCorners(corners));
    tile->CreatePickNode(QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick), false);
    ASSERT_TRUE(tile->GetPickCorners(corners));
    const NiPoint3* const vertices = tile->GetPickNode()->GetModelData()->GetVertices();
    const NiPoint3& place = tile->GetPickNode()->GetTranslate();
    const size_t order[4] = {2, 3, 0, 1};
    for (size_t i = 0; i < 4; ++i)
    {
        const NiPoint3 expected = vertices[order[i]] + place;
        EXPECT_FLOAT_EQ(corners[i].x, expected.x) << i;
        EXPECT_FLOAT_EQ(corners[i].y, expected.y) << i;
        EXPECT_FLOAT_EQ(corners[i].z, expected.z) << i;
    }
    // The quad is one 33 x 40 cell wide and high.
    EXPECT_NEAR((corners[3] - corners[2]).Length(), 33 * kSpritePixelSize, 1e-5f);
    EXPECT_NEAR((corners[2] - corners[0]).Length(), 40 * kSpritePixelSize, 1e-5f);
}

TEST_F(AnimationTileTest, PickCornersAllAtTheOriginAreRefused)
{
    auto set = std::make_shared<QMAnimationFrameSet>(kBurn, 0, 1, "still");
    set->UseUniformTiming(1, kTileDelay);
    set->SetFrame(0, kEmptyFrame, nullptr);
    AddAnimation(kEmpty, {set});
    const auto tile = BuiltTile(MakeOwner(kEmpty));
    tile->CreatePickNode(QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick), false);
    ASSERT_NE(tile->GetPickNode(), nullptr);
    NiPoint3 corners[4];
    EXPECT_FALSE(tile->GetPickCorners(corners));
}

TEST_F(AnimationTileTest, ControlsRefuseWhatTheDefinitionCannotShow)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay), CyclingSet(kSmoulder, kTileDelay)});
    Tile tile;
    ASSERT_TRUE(tile.Attach(MakeOwner(), nullptr));
    EXPECT_TRUE(tile.SetDirection(3));
    EXPECT_FALSE(tile.SetDirection(8));
    EXPECT_FALSE(tile.SetDirection(-1));
    EXPECT_EQ(tile.GetDirection(), 3);
    EXPECT_TRUE(tile.SetAction(kSmoulder));
    EXPECT_FALSE(tile.SetAction(77));
    EXPECT_EQ(tile.GetAction(), kSmoulder);
    EXPECT_TRUE(tile.SetNextAction(kBurn));
    EXPECT_FALSE(tile.SetNextAction(77));
    EXPECT_EQ(tile.GetNextAction(), kBurn);
    tile.SetSpeedVariant(9);
    EXPECT_EQ(tile.GetSpeedVariant(), 9);
    EXPECT_TRUE(tile.ReturnToIdle());
}

TEST_F(AnimationTileTest, ColourReachesEveryVertexAndAlphaIsClamped)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto tile = BuiltTile(MakeOwner());
    const NiColorA red(1.0f, 0.0f, 0.0f, 1.0f);
    tile->SetColour(true, red);
    auto* geometry = dynamic_cast<NiGeometry*>(tile->GetSceneNode()->GetAt(0));
    ASSERT_NE(geometry, nullptr);
    const NiGeometryData* const data = geometry->GetModelData();
    for (uint16_t i = 0; i < data->GetVertexCount(); ++i)
        EXPECT_EQ(data->GetColors()[i].g, 0.0f);
    // SetColour never stores: the base colour comes back.
    tile->SetColour(false, red);
    EXPECT_EQ(data->GetColors()[0].g, tile->GetBaseColour().g);
    tile->ApplyColour(red, true);
    EXPECT_EQ(tile->GetBaseColour().g, 0.0f);

    tile->SetAlpha(std::nanf(""));
    EXPECT_EQ(tile->GetAlpha(), 0.0f);
    tile->SetAlpha(2.0f);
    EXPECT_EQ(tile->GetAlpha(), 1.0f);
    tile->SetAlpha(0.25f);
    EXPECT_EQ(tile->GetAlpha(), 0.25f);
}

TEST_F(AnimationTileTest, HueFillsTheHueCoordinatesAndTheArt)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    const auto tile = BuiltTile(MakeOwner());
    tile->SetHue(1030);
    auto* geometry = dynamic_cast<NiGeometry*>(tile->GetSceneNode()->GetAt(0));
    ASSERT_NE(geometry, nullptr);
    const NiPoint2* const hue = geometry->GetModelData()->GetTextureSet(2);
    ASSERT_NE(hue, nullptr);
    float u = 0.0f;
    float v = 0.0f;
    GetHueTextureCoordinates(1030, u, v);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(hue[i].x, u);
        EXPECT_FLOAT_EQ(hue[i].y, v);
    }
    EXPECT_EQ(tile->GetSpriteArtInfo()->hue, 1030);
}

TEST_F(AnimationTileTest, TheHitTestReadsTheSheetMirroredInMirroredDirections)
{
    auto set = std::make_shared<QMAnimationFrameSet>(kBurn, 0, 1, "still");
    set->UseUniformTiming(1, kTileDelay);
    set->SetFrame(0, kTileFrameArt[0], nullptr);
    auto definition = std::make_shared<QMAnimationDefinition>(kHalf);
    definition->EnableDirectionMirroring();
    ASSERT_TRUE(definition->AddFrameSet(6, set));
    ASSERT_TRUE(definition->SetDefaultFrameSets(kBurn, kBurn, 0.0f));
    GetAssetManager()->GetCache().Insert(AssetKey::Make(kHalf, kResourceAnimationDefinition), definition);
    Tile tile;
    EXPECT_FALSE(tile.HitTest(0.25f, 0.5f, 0));
    ASSERT_TRUE(tile.Attach(MakeOwner(kHalf), nullptr));
    // Direction 0 shows direction 6's frames mirrored: the opaque half is on the right.
    ASSERT_EQ(tile.GetDirection(), 0);
    EXPECT_FALSE(tile.HitTest(0.25f, 0.5f, 0));
    EXPECT_TRUE(tile.HitTest(0.75f, 0.5f, 0));
    ASSERT_TRUE(tile.SetDirection(6));
    EXPECT_TRUE(tile.HitTest(0.25f, 0.5f, 0));
    EXPECT_FALSE(tile.HitTest(0.75f, 0.5f, 0));
    // Art hit anywhere on its quad.
    tile.GetSpriteArtInfo()->artFlags |= 0x4;
    EXPECT_TRUE(tile.HitTest(0.75f, 0.5f, 0));
}

// The animation base's hue: the representative colour of a hue past the ramp's 256 entries.
class RecordingAnimation final : public QMObjectComponentAnimation
{
public:
    bool Attach(const std::shared_ptr<IQMObject>&, const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        return true;
    }
    bool Detach() override { return true; }
    std::shared_ptr<IQMObject> GetOwner() const override { return nullptr; }
    void OnObjectChanged(int32_t) override {}
    bool IsReady() const override { return true; }
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t) override {}
    void Update(float) override {}
    int32_t GetGraphicsKind() const override { return kGraphicsMobileAnimation; }
    void BuildNode() override {}
    void RemoveNode() override {}
    void AddToDrawList(NiPointer<NiNode>, NiPointer<NiNode>, QMDrawListMap*, const NiPoint3&) override {}
    void RemoveFromDrawList(NiPointer<NiNode>, NiPointer<NiNode>, QMDrawListMap*) override {}
    void CreatePickNode(NiNode*, bool) override {}
    void RemovePickNode(NiNode*, bool) override {}
    NiAVObject* GetAttachedPickNode() const override { return nullptr; }
    bool HitTest(float, float, uint8_t) override { return false; }
    void ApplyColour(const NiColorA& colour, bool store) override
    {
        applied = colour;
        stored = store;
        if (store)
            m_baseColour = colour;
    }
    bool GetPickCorners(NiPoint3 (&)[4]) override { return false; }
    void SetSpeedVariant(int32_t) override {}
    bool SetAction(int32_t) override { return false; }
    bool SetDirection(int32_t) override { return false; }
    bool SetNextAction(int32_t) override { return false; }
    bool ReturnToIdle() override { return false; }
    void PlayMovement(bool) override {}
    void PlayDeath(int32_t) override {}

    NiColorA applied;
    bool stored = false;
};

TEST(AnimationBaseTest, HueAppliesTheRepresentativeColourAndStoresIt)
{
    ArtArchive archive;
    HueBitmap hue;
    hue.number = 300;
    hue.representative = 0xFF336699u;
    for (uint32_t i = 0; i < 256; ++i)
        hue.ramp[i] = 0xFF000000u | i;
    archive.Add(qm::test::HueImageName(300), WriteHueBitmap(hue));
    archive.AddText("data/definitions/hues/huenames.csv", "300\n");
    ASSERT_TRUE(archive.Mount());
    ASSERT_TRUE(HueManager::Load(false));
    RecordingAnimation animation;
    animation.SetHue(300);
    HueManager::Clear();
    EXPECT_TRUE(animation.stored);
    EXPECT_FLOAT_EQ(animation.applied.r, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(animation.applied.g, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(animation.applied.b, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(animation.GetBaseColour().r, 0x99 / 255.0f);
    // SetColour without a given colour applies the stored one without storing.
    animation.SetColour(false, NiColorA(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(animation.stored);
    EXPECT_FLOAT_EQ(animation.applied.r, 0x99 / 255.0f);
}

// The object model's rendering choice with real tiles: the sprite stands in for a tile that
// cannot attach.
class TileRendering final : public IQMRenderingServices
{
public:
    std::shared_ptr<IQMObjectGraphics> CreateSprite() override
    {
        return std::make_shared<BareGraphics>(kGraphicsSprite);
    }
    std::shared_ptr<IQMObjectGraphics> CreateFoliage() override
    {
        return std::make_shared<BareGraphics>(kGraphicsFoliage);
    }
    std::shared_ptr<IQMObjectGraphics> CreateAnimationTile() override { return std::make_shared<Tile>(); }
    std::shared_ptr<IQMObjectGraphics> CreateAnimationMob() override { return nullptr; }
    std::shared_ptr<IQMObjectGraphics> CreateAnimationCorpse(uint32_t) override { return nullptr; }
    std::shared_ptr<IQMObjectLighting> CreateLighting() override { return nullptr; }
    std::shared_ptr<IQMObjectEffects> CreateEffects() override { return nullptr; }
    void LockLayerExclusive(int32_t) override {}
    void UnlockLayer(int32_t) override {}
    NiNode* GetLayerRoot(int32_t) override { return nullptr; }
    void StartDeathEffects() override {}
    void StopDeathEffects() override {}
    void AttachStencilEffect(const std::shared_ptr<IQMObject>&) override {}
    bool GetShowHidden() const override { return false; }
};

TEST_F(AnimationTileTest, AnAnimatedItemWithoutAnAnimationGetsAStaticSprite)
{
    AddAnimation(kFire, {CyclingSet(kBurn, kTileDelay)});
    TileRendering rendering;
    ScopedService<IQMRenderingServices> installedRendering(&rendering);
    QMObjectManager* const manager = CreateObjectManager();
    constexpr uint64_t kAnimatedFlag = 0x1000000ull;
    const auto animated = MakeOwner(kFire, kAnimatedFlag);
    const PreparedRenderingComponents withAnimation =
        manager->PrepareRenderingComponents(0, 0, animated, nullptr, 1);
    ASSERT_NE(withAnimation.graphics, nullptr);
    EXPECT_EQ(withAnimation.graphics->GetKind(), kGraphicsAnimatedTile);
    EXPECT_NE(std::dynamic_pointer_cast<Tile>(withAnimation.graphics), nullptr);
    withAnimation.graphics->Detach();

    const auto plain = MakeOwner(4242, kAnimatedFlag);
    const PreparedRenderingComponents without = manager->PrepareRenderingComponents(0, 0, plain, nullptr, 1);
    ASSERT_NE(without.graphics, nullptr);
    EXPECT_EQ(without.graphics->GetKind(), kGraphicsSprite);
    DestroyObjectManager();
}
} // namespace
