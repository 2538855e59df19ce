// The foliage component: its own node of one FoliageTriShape in the foliage layer, moved by the
// depth offset; the world art modes' always-built types; the fade towards 30 % while its quad
// overlaps the player's, tested again only when the player's cell changes; no click while
// faded; hue changes, moves and rebuilds; the segment and quad overlap tests.
#include "render/components/QMObjectComponentFoliage.h"

#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "net/core/QMNetMessage.h"
#include "net/login/LoginManager.h"
#include "render/components/HueManager.h"
#include "render/components/SpriteBatch.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMDrawPass.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/TestRenderer.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/render/RoofTestWorld.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace foliagecomponent
{
constexpr uint32_t kBush = 30150;
constexpr uint32_t kRestrictedBush = 30200;
constexpr uint16_t kHue = 9;
constexpr const char* kLeavesTexture = "Data\\SpriteArt\\leaves.tga";
constexpr uint32_t kLeavesWidth = 48;
constexpr uint32_t kLeavesHeight = 56;

// The fade's frame time.
class FrameShell final : public IWorldViewerShell
{
public:
    float GetLastFrameSeconds() override { return frameSeconds; }
    float frameSeconds = 0.05f;
};

// The player's mobile as the fade sees it: a pick quad about its feet in its own frame
// (bottom-left, bottom-right, top-left, top-right), moved by the player's world position.
class PlayerQuad final : public QMObjectComponentSprite
{
public:
    bool GetPickCorners(NiPoint3 (&corners)[4]) override
    {
        for (int i = 0; i < 4; ++i)
            corners[i] = local[i];
        return true;
    }
    NiPoint3 local[4] = {NiPoint3(-0.5f, 0.0f, 0.0f), NiPoint3(0.5f, 0.0f, 0.0f), NiPoint3(-0.5f, 0.0f, 1.8f),
                         NiPoint3(0.5f, 0.0f, 1.8f)};
};

std::shared_ptr<QMNetMessageReceive> ArtModeMessage(uint8_t mode)
{
    return std::make_shared<QMNetMessageReceive>(MakeBuffer({kWorldArtModeMessageId, mode, 0}), 1,
                                                 kWorldArtModeMessageId);
}

class FoliageComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Looking along y as the world camera nearly does: quads stand in x (right) and z (up).
        SetSpriteArtCamera(
            NiMatrix3(NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f), NiPoint3(1.0f, 0.0f, 0.0f)),
            NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, -1.0f));
        m_archive.Add("Data/SpriteArt/leaves.tga",
                      WriteTga32(MakeCheckerArt(kLeavesWidth, kLeavesHeight, 8, 0xFF30A030u, 0xFF50C050u)));
        m_archive.AddTexture("Data/SystemTextures/missing.tga", 8, 8);
        HueBitmap hue = MakeDemoHue(kHue);
        hue.representative = 0xFFFF3300u;
        m_archive.Add(qm::test::HueImageName(kHue), WriteHueBitmap(hue))
            .AddText("data/definitions/hues/huenames.csv", std::to_string(kHue) + "\n");
        ASSERT_TRUE(m_archive.Mount());
        ASSERT_TRUE(HueManager::Load(false));
        QMSceneGraph::CreateLayers();
        // The player at (100, 70, 0), standing on the cell's point.
        m_player = std::make_shared<QMObject>();
        m_player->SetPosition({100, 70, 0});
        m_player->SetWorldPosition(NiPoint3(100.5f, 0.0f, -71.5f));
        m_playerQuad = std::make_shared<PlayerQuad>();
        m_player->AddComponent(kComponentGraphics, m_playerQuad);
        m_roof.world.player = m_player;
    }
    void TearDown() override
    {
        // Moved objects wait in the upkeep's queue, which would keep them past the engine.
        QMSceneGraph::ProcessGraphicsRefreshQueue();
        HueManager::Clear();
        SetSpriteShaderMode(1);
        QMSceneGraph::ProcessPendingPickDetaches();
        QMSceneGraph::DestroyLayers();
    }

    static std::shared_ptr<QMObjectDefinition> MakeDefinition(uint32_t type, uint64_t flags)
    {
        auto definition = std::make_shared<QMObjectDefinition>();
        definition->SetArtId(type);
        // Anchored at the texture's bottom middle.
        definition->SetBlockA({0, 0, kLeavesWidth, kLeavesHeight, static_cast<uint32_t>(-24), 0});
        definition->SetShader0(MakeQMShaderFilename(kLeavesTexture));
        definition->SetTileFlags(flags);
        return definition;
    }

    // A bush of the type at the cell, attached (not built); its owner lives in m_objects and,
    // unless told otherwise, holds it as its graphics.
    std::shared_ptr<QMObjectComponentFoliage> MakeBush(uint32_t type, QMCellPosition cell, uint64_t flags = 0,
                                                       bool held = true)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(0x0000000100000000ull + m_objects.size());
        object->SetType(type);
        object->SetDisplayGraphic(type);
        object->SetFacet(1);
        object->SetPosition(cell);
        object->SetFlags(kArtFlagFoliage | flags);
        auto foliage = std::make_shared<QMObjectComponentFoliage>();
        EXPECT_TRUE(foliage->Attach(object, MakeDefinition(type, kArtFlagFoliage)));
        if (held)
            object->AddComponent(kComponentGraphics, foliage);
        m_objects.push_back(object);
        return foliage;
    }

    // Built with its pick node, as an object build job leaves it.
    std::shared_ptr<QMObjectComponentFoliage> BuildBush(QMCellPosition cell, uint64_t flags = 0)
    {
        auto foliage = MakeBush(kBush, cell, flags);
        foliage->Build();
        EXPECT_TRUE(foliage->IsBuilt());
        foliage->AttachToNode(m_pickParent, false);
        return foliage;
    }

    static float VertexAlpha(const QMObjectComponentFoliage& foliage, int vertex)
    {
        return foliage.GetGeometry()->GetModelData()->GetColors()[vertex].a;
    }

    bool Draw(const QMObjectComponentFoliage& foliage)
    {
        return QMObjectComponentFoliage::PrepareDraw(*foliage.GetGeometry());
    }

    qm::test::SpriteArtEngine m_engine;
    qm::test::ArtArchive m_archive;
    ScopedRoofTestWorld m_roof;
    FrameShell m_shell;
    ScopedService<IWorldViewerShell> m_shellSlot{&m_shell};
    NiPointer<NiNode> m_pickParent = new NiNode;
    std::shared_ptr<QMObject> m_player;
    std::shared_ptr<PlayerQuad> m_playerQuad;
    std::vector<std::shared_ptr<QMObject>> m_objects;
};

TEST_F(FoliageComponentTest, ABushGetsOneFoliageShapeOfItsOwnInTheFoliageLayerMovedByTheDepthOffset)
{
    auto foliage = MakeBush(kBush, {100, 71, 0});
    EXPECT_EQ(foliage->GetKind(), kGraphicsFoliage);
    foliage->Build();
    ASSERT_TRUE(foliage->IsBuilt());
    const NiPointer<NiNode> layer = QMSceneGraph::GetLayer(QMSceneGraph::kLayerFoliage);
    ASSERT_EQ(layer->GetChildCount(), 1u);
    EXPECT_EQ(layer->GetAt(0), foliage->GetNode());
    FoliageTriShape* const geometry = foliage->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_STREQ(geometry->GetRTTI()->GetName(), "FoliageTriShape");
    EXPECT_EQ(geometry->GetOwner(), foliage.get());
    EXPECT_EQ(geometry->GetParent(), foliage->GetNode());
    // Not in a draw list.
    EXPECT_EQ(QMSceneGraph::FindChunkDrawListArray(static_cast<uint32_t>(foliage->GetChunkKey()), kBush),
              nullptr);

    // The node carries the depth offset; the vertices lie at the art's place without it.
    const IQMObject& owner = *foliage->GetOwner();
    const NiPoint3 depth(
        0.0f, QMObjectComponentSprite::DepthOffsetFactor(owner.GetDrawOrderKey(), owner.GetStackIndex()),
        0.0f);
    EXPECT_EQ(foliage->GetNode()->GetTranslate(), depth);
    const SpriteArtInfo& art = *foliage->GetArt();
    EXPECT_EQ(art.offset, depth);
    const NiPoint3* const vertices = geometry->GetModelData()->GetVertices();
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(vertices[k], art.worldPosition + art.mainQuad.corners[static_cast<size_t>(k)]) << k;
    }
    EXPECT_FLOAT_EQ(art.worldPosition.x, 100.5f);
    EXPECT_FLOAT_EQ(art.worldPosition.z, -72.5f);

    foliage->Unbuild();
    EXPECT_FALSE(foliage->IsBuilt());
    EXPECT_EQ(layer->GetChildCount(), 0u);
    EXPECT_EQ(foliage->GetNode(), nullptr);
    EXPECT_EQ(foliage->GetGeometry(), nullptr);
}

TEST_F(FoliageComponentTest, RestrictedWorldArtModesBuildOnlyTheAlwaysBuiltTypes)
{
    struct Case
    {
        uint8_t mode;
        uint32_t type;
        bool built;
    };
    // Not connected to a TQ server: mode 5 builds everything, mode 3 and 4 only the fixed types.
    const Case cases[] = {
        {1, kRestrictedBush, true}, {2, kRestrictedBush, true}, {4, kBush, true}, {4, kRestrictedBush, false},
        {4, 32882, true},           {4, 32883, false},          {3, kBush, true}, {3, kRestrictedBush, false},
        {5, kRestrictedBush, true}, {5, kBush, true},
    };
    ASSERT_FALSE(IsConnectedToTQServer());
    // Without a world viewer every type is built.
    {
        auto foliage = MakeBush(kRestrictedBush, {10, 10, 0});
        foliage->Build();
        EXPECT_TRUE(foliage->IsBuilt());
        foliage->Unbuild();
    }
    QMWorldViewer viewer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.type));
        viewer.OnWorldArtModeMessage(ArtModeMessage(c.mode));
        ASSERT_EQ(GetWorldArtMode(), c.mode);
        auto foliage = MakeBush(c.type, {10, 10, 0});
        foliage->Build();
        EXPECT_EQ(foliage->IsBuilt(), c.built);
        EXPECT_EQ(foliage->GetNode() != nullptr, c.built);
        foliage->Unbuild();
    }
    viewer.OnWorldArtModeMessage(ArtModeMessage(1));
}

TEST_F(FoliageComponentTest, TheAlwaysBuiltTypesAreTheirRangesInclusive)
{
    const std::pair<uint32_t, bool> cases[] = {
        {0, false},     {1, true},      {2, false},     {12577, false}, {12578, true},
        {12580, true},  {12581, false}, {30149, false}, {30150, true},  {30193, true},
        {30194, false}, {32840, true},  {32882, true},  {32883, false}, {39211, true},
        {39212, false}, {42499, false}, {42500, true},  {42501, true},  {42502, false},
    };
    for (const auto& [type, expected] : cases)
    {
        EXPECT_EQ(QMObjectComponentFoliage::IsAlwaysBuiltType(type), expected) << type;
    }
}

TEST_F(FoliageComponentTest, ACoveringBushFadesByThreeTimesTheFrameTimeToThirtyPercentAndBackUp)
{
    auto foliage = BuildBush({100, 71, 0});
    const float down[] = {0.85f, 0.7f, 0.55f, 0.4f, 0.3f, 0.3f};
    for (const float expected : down)
    {
        ASSERT_TRUE(Draw(*foliage));
        EXPECT_TRUE(foliage->CoversPlayer());
        EXPECT_NEAR(foliage->GetFadeAlpha(), expected, 1e-5f);
        EXPECT_NEAR(foliage->GetGeometry()->m_fLastAlpha, expected, 1e-5f);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(VertexAlpha(*foliage, k), expected, 1e-5f) << k;
        }
    }
    // The player walks away: the bush comes back by 0.15 a frame.
    m_player->SetPosition({100, 60, 0});
    m_player->SetWorldPosition(NiPoint3(100.5f, 0.0f, -61.5f));
    const float up[] = {0.45f, 0.6f, 0.75f, 0.9f, 1.0f, 1.0f};
    for (const float expected : up)
    {
        ASSERT_TRUE(Draw(*foliage));
        EXPECT_FALSE(foliage->CoversPlayer());
        EXPECT_NEAR(foliage->GetFadeAlpha(), expected, 1e-5f);
        EXPECT_NEAR(VertexAlpha(*foliage, 0), expected, 1e-5f);
    }
    EXPECT_EQ(foliage->GetFadeAlpha(), 1.0f);
}

TEST_F(FoliageComponentTest, TheFadeStepIsClampedToThirtyPercentAndOne)
{
    EXPECT_NEAR(QMObjectComponentFoliage::StepFade(1.0f, true, 0.05f), 0.85f, 1e-6f);
    EXPECT_NEAR(QMObjectComponentFoliage::StepFade(0.85f, false, 0.05f), 1.0f, 1e-6f);
    EXPECT_EQ(QMObjectComponentFoliage::StepFade(1.0f, false, 0.05f), 1.0f);
    EXPECT_EQ(QMObjectComponentFoliage::StepFade(1.0f, true, 2.0f), 0.3f);
    EXPECT_EQ(QMObjectComponentFoliage::StepFade(0.3f, false, 5.0f), 1.0f);
    EXPECT_EQ(QMObjectComponentFoliage::StepFade(0.5f, true, 0.0f), 0.5f);
}

TEST_F(FoliageComponentTest, TheOverlapIsTestedAgainOnlyWhenThePlayersCellChanges)
{
    auto foliage = BuildBush({100, 71, 0});
    ASSERT_TRUE(Draw(*foliage));
    ASSERT_TRUE(foliage->CoversPlayer());
    EXPECT_EQ(foliage->GetCachedPlayerCell(), (QMCellPosition{100, 70, 0}));
    // The player's quad moves away within the same cell: the last result stands.
    m_player->SetWorldPosition(NiPoint3(100.5f, 0.0f, -50.0f));
    ASSERT_TRUE(Draw(*foliage));
    EXPECT_TRUE(foliage->CoversPlayer());
    // A new cell (only z changed) tests again and finds no overlap.
    m_player->SetPosition({100, 70, 1});
    ASSERT_TRUE(Draw(*foliage));
    EXPECT_FALSE(foliage->CoversPlayer());
    EXPECT_EQ(foliage->GetCachedPlayerCell(), (QMCellPosition{100, 70, 1}));
}

TEST_F(FoliageComponentTest, WhileTheAlphaRestsTheVertexColoursAreNotWrittenAgain)
{
    auto foliage = BuildBush({100, 71, 0});
    NiGeometryData* const data = foliage->GetGeometry()->GetModelData();
    ASSERT_TRUE(Draw(*foliage));
    EXPECT_NE(data->GetDirtyFlags() & NiGeometryData::COLOR_MASK, 0);
    for (int frame = 0; frame < 8; ++frame)
    {
        ASSERT_TRUE(Draw(*foliage));
    }
    ASSERT_EQ(foliage->GetFadeAlpha(), QMObjectComponentFoliage::kFadedAlpha);
    data->ClearDirtyFlags();
    ASSERT_TRUE(Draw(*foliage));
    EXPECT_EQ(data->GetDirtyFlags(), 0);
    // Nor with no frame time at all.
    m_shell.frameSeconds = 0.0f;
    m_player->SetPosition({100, 60, 0});
    m_player->SetWorldPosition(NiPoint3(100.5f, 0.0f, -61.5f));
    ASSERT_TRUE(Draw(*foliage));
    EXPECT_EQ(data->GetDirtyFlags(), 0);
    EXPECT_EQ(foliage->GetFadeAlpha(), QMObjectComponentFoliage::kFadedAlpha);
}

TEST_F(FoliageComponentTest, ABushNotCoveringThePlayerStaysOpaqueAndWithoutAPlayerNothingIsCovered)
{
    auto aside = BuildBush({110, 71, 0});
    for (int frame = 0; frame < 3; ++frame)
    {
        ASSERT_TRUE(Draw(*aside));
    }
    EXPECT_FALSE(aside->CoversPlayer());
    EXPECT_EQ(aside->GetFadeAlpha(), 1.0f);
    EXPECT_EQ(aside->GetGeometry()->m_fLastAlpha, 1.0f);

    // A player without graphics has no quad.
    auto over = BuildBush({100, 71, 0});
    m_player->RemoveComponent(kComponentGraphics);
    ASSERT_TRUE(Draw(*over));
    EXPECT_FALSE(over->CoversPlayer());
    // No player: the cell counts as (0, 0, 0).
    m_roof.world.player = nullptr;
    auto third = BuildBush({100, 71, 0});
    ASSERT_TRUE(Draw(*third));
    EXPECT_EQ(third->GetCachedPlayerCell(), (QMCellPosition{0, 0, 0}));
    EXPECT_FALSE(third->CoversPlayer());
}

TEST_F(FoliageComponentTest, AFadedBushIsNotClickableAndFlagFortyHexAlwaysHits)
{
    auto foliage = BuildBush({100, 71, 0});
    EXPECT_TRUE(foliage->HitTest(0.5f, 0.5f, 0));
    ASSERT_TRUE(Draw(*foliage));
    ASSERT_LT(foliage->GetFadeAlpha(), 1.0f);
    EXPECT_FALSE(foliage->HitTest(0.5f, 0.5f, 0));
    for (int frame = 0; frame < 3; ++frame)
        Draw(*foliage);
    ASSERT_NEAR(foliage->GetFadeAlpha(), 0.4f, 1e-5f);
    EXPECT_FALSE(foliage->HitTest(0.5f, 0.5f, 0));

    // Flag 0x40: hit everywhere, even off its texels and faded.
    auto solid = BuildBush({100, 71, 0}, QMObjectComponentFoliage::kAlwaysHitFlag);
    Draw(*solid);
    ASSERT_LT(solid->GetFadeAlpha(), 1.0f);
    EXPECT_TRUE(solid->HitTest(0.5f, 0.5f, 0));
    EXPECT_TRUE(solid->HitTest(5.0f, 5.0f, 0));
    // An opaque bush without the flag is tested on its texels.
    auto aside = BuildBush({110, 71, 0});
    Draw(*aside);
    EXPECT_TRUE(aside->HitTest(0.5f, 0.5f, 0));
    EXPECT_FALSE(aside->HitTest(5.0f, 5.0f, 0));
}

TEST_F(FoliageComponentTest, NothingIsDrawnWithoutAnOwnerOrWhenTheRoofCutsTheBush)
{
    auto foliage = BuildBush({100, 71, 20});
    ASSERT_TRUE(Draw(*foliage));
    // A ceiling at 15 over the player: the bush at 20 is cut and not faded.
    m_player->SetPosition({100, 70, 0});
    m_roof.world.Put(100, 70, 15, 0);
    ASSERT_TRUE(QMSceneGraph::ComputeRoofCutoff());
    const float before = foliage->GetFadeAlpha();
    EXPECT_FALSE(Draw(*foliage));
    EXPECT_EQ(foliage->GetFadeAlpha(), before);
    QMSceneGraph::ResetRoofCutoff();
    EXPECT_TRUE(Draw(*foliage));

    // A shape without an owner is not drawn.
    FoliageTriShape* const geometry = foliage->GetGeometry();
    const NiPointer<NiNode> keep = foliage->GetNode();
    foliage->Detach();
    EXPECT_EQ(geometry->GetOwner(), nullptr);
    EXPECT_FALSE(QMObjectComponentFoliage::PrepareDraw(*geometry));
}

TEST_F(FoliageComponentTest, AHueChangeRecoloursTheVerticesAndKeepsTheFadedAlpha)
{
    auto foliage = BuildBush({100, 71, 0});
    Draw(*foliage);
    const float faded = foliage->GetFadeAlpha();
    NiGeometryData* const data = foliage->GetGeometry()->GetModelData();
    data->ClearDirtyFlags();
    IQMObject& owner = *foliage->GetOwner();
    owner.SetHue(kHue);
    foliage->OnObjectChanged(kChangeHue);
    float u = 0.0f;
    float v = 0.0f;
    GetHueTextureCoordinates(kHue, u, v);
    for (int k = 0; k < 4; ++k)
    {
        const NiColorA& colour = data->GetColors()[k];
        EXPECT_FLOAT_EQ(colour.r, 0.0f) << k;
        EXPECT_FLOAT_EQ(colour.g, 0x33 / 255.0f) << k;
        EXPECT_FLOAT_EQ(colour.b, 1.0f) << k;
        EXPECT_FLOAT_EQ(colour.a, faded) << k;
        EXPECT_EQ(data->GetTextureSet(2)[k], NiPoint2(u, v)) << k;
    }
    EXPECT_EQ(data->GetDirtyFlags(), NiGeometryData::COLOR_MASK | NiGeometryData::TEXTURE_MASK);

    // The HLSL sprite shader hues itself: the vertices turn white.
    SetSpriteShaderMode(2);
    foliage->OnObjectChanged(kChangeHue);
    EXPECT_FLOAT_EQ(data->GetColors()[0].g, 1.0f);
    EXPECT_FLOAT_EQ(data->GetColors()[0].a, faded);
}

TEST_F(FoliageComponentTest, AMovedBushGetsTheDepthOffsetOnceThroughItsNode)
{
    auto foliage = BuildBush({100, 71, 0});
    QMSceneGraph::ProcessGraphicsRefreshQueue();
    const NiPoint3 nodeOffset = foliage->GetNode()->GetTranslate();
    IQMObject& owner = *foliage->GetOwner();
    // The object tells its components.
    owner.SetWorldPosition(NiPoint3(103.0f, 0.0f, -70.0f));
    EXPECT_EQ(QMSceneGraph::GetGraphicsRefreshCount(), 1u);
    const SpriteArtInfo& art = *foliage->GetArt();
    EXPECT_FLOAT_EQ(art.worldPosition.x, 103.5f);
    EXPECT_FLOAT_EQ(art.worldPosition.z, -71.5f);
    // The pick node follows the art with the offset.
    EXPECT_EQ(foliage->GetPickNode()->GetTranslate(), art.worldPosition + art.offset);

    QMSceneGraph::ProcessGraphicsRefreshQueue();
    NiGeometryData* const data = foliage->GetGeometry()->GetModelData();
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(data->GetVertices()[k], art.worldPosition + art.mainQuad.corners[static_cast<size_t>(k)])
            << k;
    }
    EXPECT_NE(data->GetDirtyFlags() & NiGeometryData::VERTEX_MASK, 0);
    EXPECT_EQ(foliage->GetNode()->GetTranslate(), nodeOffset);
    // The bound was computed again from the moved vertices.
    EXPECT_NEAR(data->GetBound().GetCenter().x, 103.5f, 1e-4f);

    // A cell change places the art and the pick node; only the world position's change that
    // follows it asks for the refresh.
    owner.SetPosition({90, 71, 0});
    EXPECT_EQ(QMSceneGraph::GetGraphicsRefreshCount(), 1u);
    QMSceneGraph::ProcessGraphicsRefreshQueue();
    foliage->OnObjectChanged(kChangePosition);
    EXPECT_EQ(art.cellX, 90);
    EXPECT_EQ(QMSceneGraph::GetGraphicsRefreshCount(), 0u);
    EXPECT_EQ(foliage->GetPickNode()->GetTranslate(), art.worldPosition + art.offset);
}

TEST_F(FoliageComponentTest, ARebuildKeepsTheFadeAndWritesItIntoTheNewShape)
{
    auto foliage = BuildBush({100, 71, 0});
    for (int frame = 0; frame < 6; ++frame)
        Draw(*foliage);
    ASSERT_EQ(foliage->GetFadeAlpha(), QMObjectComponentFoliage::kFadedAlpha);
    FoliageTriShape* const old = foliage->GetGeometry();
    const NiPointer<NiNode> oldNode = foliage->GetNode();
    foliage->Build();
    ASSERT_NE(foliage->GetGeometry(), old);
    EXPECT_EQ(old->GetOwner(), nullptr);
    EXPECT_EQ(QMSceneGraph::GetLayer(QMSceneGraph::kLayerFoliage)->GetChildCount(), 1u);
    EXPECT_EQ(foliage->GetFadeAlpha(), QMObjectComponentFoliage::kFadedAlpha);
    EXPECT_EQ(foliage->GetGeometry()->m_fLastAlpha, 1.0f);
    EXPECT_EQ(VertexAlpha(*foliage, 0), 1.0f);
    Draw(*foliage);
    EXPECT_EQ(VertexAlpha(*foliage, 0), QMObjectComponentFoliage::kFadedAlpha);
}

TEST_F(FoliageComponentTest, ABushDroppedInTheSceneLeavesNoShapeThatPointsAtIt)
{
    // Taken off its object: detached.
    auto foliage = BuildBush({100, 71, 0});
    const NiPointer<NiNode> node = foliage->GetNode();
    FoliageTriShape* const geometry = foliage->GetGeometry();
    m_objects.back()->RemoveComponent(kComponentGraphics);
    EXPECT_EQ(geometry->GetOwner(), nullptr);
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_FALSE(foliage->IsBuilt());

    // Let go of while still built, without a detach: the layer does not keep its shape.
    auto dropped = MakeBush(kBush, {100, 71, 0}, 0, false);
    dropped->Build();
    ASSERT_TRUE(dropped->IsBuilt());
    const NiPointer<NiNode> droppedNode = dropped->GetNode();
    FoliageTriShape* const droppedGeometry = dropped->GetGeometry();
    ASSERT_EQ(droppedGeometry->GetOwner(), dropped.get());
    dropped.reset();
    EXPECT_EQ(droppedGeometry->GetOwner(), nullptr);
    EXPECT_EQ(droppedNode->GetParent(), nullptr);
    EXPECT_EQ(QMSceneGraph::GetLayer(QMSceneGraph::kLayerFoliage)->GetChildCount(), 0u);
}

TEST_F(FoliageComponentTest, InAFoliagePassTheDrawsFadeWithThePlayerAndFrameTimeTakenWhenThePassBegan)
{
    auto foliage = BuildBush({100, 71, 0});
    // One pass a frame: the same steps as the draws outside a pass.
    const float down[] = {0.85f, 0.7f, 0.55f, 0.4f, 0.3f, 0.3f};
    for (const float expected : down)
    {
        const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
        ASSERT_EQ(QMSceneGraph::DrawPass::GetCurrent(), &pass);
        ASSERT_TRUE(Draw(*foliage));
        EXPECT_TRUE(foliage->CoversPlayer());
        EXPECT_NEAR(foliage->GetFadeAlpha(), expected, 1e-5f);
        EXPECT_NEAR(VertexAlpha(*foliage, 3), expected, 1e-5f);
    }
    EXPECT_EQ(QMSceneGraph::DrawPass::GetCurrent(), nullptr);
    {
        // Changes during a pass wait for the next one: the player's step and the frame time.
        const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
        m_player->SetPosition({100, 60, 0});
        m_player->SetWorldPosition(NiPoint3(100.5f, 0.0f, -61.5f));
        m_shell.frameSeconds = 0.1f;
        ASSERT_TRUE(Draw(*foliage));
        EXPECT_TRUE(foliage->CoversPlayer());
        EXPECT_EQ(foliage->GetFadeAlpha(), QMObjectComponentFoliage::kFadedAlpha);
    }
    {
        const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
        ASSERT_TRUE(Draw(*foliage));
        EXPECT_FALSE(foliage->CoversPlayer());
        EXPECT_EQ(foliage->GetCachedPlayerCell(), (QMCellPosition{100, 60, 0}));
        EXPECT_NEAR(foliage->GetFadeAlpha(), 0.6f, 1e-5f);
        // Another pass on the thread (a second layer's) reads its own inputs.
        m_shell.frameSeconds = 0.05f;
        {
            const QMSceneGraph::DrawPass inner(QMSceneGraph::kLayerFoliage);
            ASSERT_TRUE(Draw(*foliage));
            EXPECT_NEAR(foliage->GetFadeAlpha(), 0.75f, 1e-5f);
        }
        EXPECT_EQ(QMSceneGraph::DrawPass::GetCurrent(), &pass);
    }
    // Without a player the pass covers nothing.
    m_player->SetPosition({100, 70, 0});
    m_player->SetWorldPosition(NiPoint3(100.5f, 0.0f, -71.5f));
    m_roof.world.player = nullptr;
    {
        const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
        EXPECT_EQ(pass.GetPlayer(), nullptr);
        ASSERT_TRUE(Draw(*foliage));
        EXPECT_FALSE(foliage->CoversPlayer());
    }
}

TEST_F(FoliageComponentTest, InAFoliagePassNothingIsDrawnForAGoneObjectOrWhenTheRoofCutsTheBush)
{
    auto foliage = BuildBush({100, 71, 20});
    // The roof: a ceiling at 15 over the player cuts the bush at 20.
    m_roof.world.Put(100, 70, 15, 0);
    ASSERT_TRUE(QMSceneGraph::ComputeRoofCutoff());
    {
        const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
        EXPECT_FALSE(Draw(*foliage));
        EXPECT_EQ(foliage->GetFadeAlpha(), 1.0f);
    }
    QMSceneGraph::ResetRoofCutoff();
    {
        const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
        EXPECT_TRUE(Draw(*foliage));
    }

    // A bush whose object went without detaching it.
    auto orphan = MakeBush(kBush, {100, 71, 0}, 0, false);
    orphan->Build();
    ASSERT_TRUE(orphan->IsBuilt());
    m_objects.pop_back();
    {
        const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
        EXPECT_FALSE(Draw(*orphan));
    }
    // Detached: the shape names no owner.
    FoliageTriShape* const geometry = foliage->GetGeometry();
    const NiPointer<NiNode> keep = foliage->GetNode();
    foliage->Detach();
    const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
    EXPECT_FALSE(QMObjectComponentFoliage::PrepareDraw(*geometry));
}

TEST_F(FoliageComponentTest, ABushLeftAtRestInAFoliagePassIsSettledUntilItOrItsObjectChanges)
{
    const auto RunPasses = [](const std::vector<QMObjectComponentFoliage*>& bushes, int count)
    {
        uint64_t stamp = 0;
        for (int frame = 0; frame < count; ++frame)
        {
            const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
            for (QMObjectComponentFoliage* bush : bushes)
                QMObjectComponentFoliage::PrepareDraw(*bush->GetGeometry());
            stamp = pass.GetSteadyStamp();
        }
        return stamp;
    };
    const auto Settled = [](const QMObjectComponentFoliage& bush, uint64_t stamp)
    { return bush.GetGeometry()->GetSteadyStamp() == stamp; };

    auto over = BuildBush({100, 71, 0});
    auto aside = BuildBush({110, 71, 0});
    // Two steps of five: still fading, so not settled.
    uint64_t stamp = RunPasses({over.get(), aside.get()}, 2);
    ASSERT_NE(stamp, 0u);
    EXPECT_FALSE(Settled(*over, stamp));
    EXPECT_TRUE(Settled(*aside, stamp));
    stamp = RunPasses({over.get(), aside.get()}, 3);
    ASSERT_EQ(over->GetFadeAlpha(), QMObjectComponentFoliage::kFadedAlpha);
    EXPECT_TRUE(Settled(*over, stamp));

    // A pass whose frame time would move a resting fade settles nothing, and the next pass's
    // stamp is new: the bushes take their step again.
    m_shell.frameSeconds = -0.1f;
    EXPECT_EQ(RunPasses({over.get(), aside.get()}, 1), 0u);
    EXPECT_NEAR(over->GetFadeAlpha(), 0.6f, 1e-5f);
    EXPECT_NEAR(aside->GetFadeAlpha(), 0.7f, 1e-5f);
    m_shell.frameSeconds = 0.05f;
    stamp = RunPasses({over.get(), aside.get()}, 1);
    EXPECT_FALSE(Settled(*over, stamp));
    EXPECT_FALSE(Settled(*aside, stamp));
    stamp = RunPasses({over.get(), aside.get()}, 1);
    EXPECT_TRUE(Settled(*over, stamp));
    EXPECT_TRUE(Settled(*aside, stamp));

    // Every change of the bush or of its object unsettles it.
    struct Change
    {
        const char* name;
        std::function<void(QMObjectComponentFoliage&)> apply;
    };
    const Change changes[] = {
        {"its object's cell",
         [](QMObjectComponentFoliage& bush) {
             bush.GetOwner()->SetPosition({100, 71, 1});
         }},
        {"its object's place", [](QMObjectComponentFoliage& bush)
         { bush.GetOwner()->SetWorldPosition(NiPoint3(100.6f, 0.0f, -72.0f)); }},
        {"its object's hue", [](QMObjectComponentFoliage& bush) { bush.OnObjectChanged(kChangeHue); }},
        {"attached again", [](QMObjectComponentFoliage& bush)
         { bush.Attach(bush.GetOwner(), MakeDefinition(kBush, kArtFlagFoliage)); }},
        {"a step outside a pass",
         [](QMObjectComponentFoliage& bush) { QMObjectComponentFoliage::PrepareDraw(*bush.GetGeometry()); }},
    };
    for (const Change& change : changes)
    {
        stamp = RunPasses({aside.get()}, 1);
        ASSERT_TRUE(Settled(*aside, stamp)) << change.name;
        change.apply(*aside);
        const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
        ASSERT_EQ(pass.GetSteadyStamp(), stamp) << change.name;
        EXPECT_FALSE(Settled(*aside, stamp)) << change.name;
    }
    // A bush built again gets a new shape, which starts unsettled; a detached one's shape is unsettled too.
    stamp = RunPasses({aside.get()}, 1);
    FoliageTriShape* const old = aside->GetGeometry();
    const NiPointer<NiNode> oldNode = aside->GetNode();
    aside->Build();
    ASSERT_NE(aside->GetGeometry(), old);
    EXPECT_NE(old->GetSteadyStamp(), stamp);
    EXPECT_NE(aside->GetGeometry()->GetSteadyStamp(), stamp);
    stamp = RunPasses({aside.get()}, 1);
    ASSERT_TRUE(Settled(*aside, stamp));
    FoliageTriShape* const shape = aside->GetGeometry();
    const NiPointer<NiNode> node = aside->GetNode();
    aside->Detach();
    EXPECT_NE(shape->GetSteadyStamp(), stamp);

    // A bush its object does not hold is never settled: the object could go without a detach.
    auto loose = MakeBush(kBush, {110, 71, 0}, 0, false);
    loose->Build();
    stamp = RunPasses({loose.get()}, 3);
    ASSERT_EQ(loose->GetFadeAlpha(), 1.0f);
    EXPECT_FALSE(Settled(*loose, stamp));
}

// Twin bushes, one drawn through its shape in a foliage pass a frame as the world drawing draws
// it, the other given the whole step outside any pass: through every change, both are drawn or
// not alike and fade alike, while the resting ones in the passes skip the step.
class FoliageTwinTest : public FoliageComponentTest
{
protected:
    struct Twin
    {
        std::shared_ptr<QMObjectComponentFoliage> passed;
        std::shared_ptr<QMObjectComponentFoliage> stepped;
        // Kept past a detach, which makes the components forget them.
        FoliageTriShape* passedShape = nullptr;
        FoliageTriShape* steppedShape = nullptr;
        NiPointer<NiNode> passedNode;
        NiPointer<NiNode> steppedNode;
        std::shared_ptr<QMObject> passedObject;
        std::shared_ptr<QMObject> steppedObject;
        bool inView = true;

        void KeepShapes()
        {
            passedShape = passed->GetGeometry();
            steppedShape = stepped->GetGeometry();
            passedNode = passed->GetNode();
            steppedNode = stepped->GetNode();
        }
        template <typename F> void Both(F&& f)
        {
            f(*passed, *passedObject);
            f(*stepped, *steppedObject);
        }
    };

    Twin& AddTwin(QMCellPosition cell, bool held = true)
    {
        Twin twin;
        twin.passed = held ? BuildBush(cell) : MakeBush(kBush, cell, 0, false);
        twin.passedObject = m_objects.back();
        twin.stepped = held ? BuildBush(cell) : MakeBush(kBush, cell, 0, false);
        twin.steppedObject = m_objects.back();
        if (!held)
        {
            twin.passed->Build();
            twin.stepped->Build();
        }
        twin.KeepShapes();
        m_twins.push_back(std::move(twin));
        return m_twins.back();
    }

    // One frame of each; the passed shapes that were settled before their draw are counted.
    void Frame(const char* when)
    {
        m_renderer->ClearDraws();
        {
            const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
            for (Twin& twin : m_twins)
            {
                if (!twin.inView)
                    continue;
                if (pass.GetSteadyStamp() != 0 && twin.passedShape->GetSteadyStamp() == pass.GetSteadyStamp())
                    ++m_skipped;
                twin.passedShape->RenderImmediate(m_renderer);
            }
        }
        const auto& draws = m_renderer->GetDraws();
        for (size_t i = 0; i < m_twins.size(); ++i)
        {
            Twin& twin = m_twins[i];
            if (!twin.inView)
                continue;
            const bool stepped = QMObjectComponentFoliage::PrepareDraw(*twin.steppedShape);
            const bool passed = std::any_of(draws.begin(), draws.end(),
                                            [&](const TestRenderer::DrawRecord& draw)
                                            { return draw.object == twin.passedShape; });
            EXPECT_EQ(passed, stepped) << when << ", bush " << i;
            EXPECT_EQ(twin.passed->GetFadeAlpha(), twin.stepped->GetFadeAlpha()) << when << ", bush " << i;
            EXPECT_EQ(twin.passed->CoversPlayer(), twin.stepped->CoversPlayer()) << when << ", bush " << i;
            EXPECT_EQ(twin.passedShape->m_fLastAlpha, twin.steppedShape->m_fLastAlpha)
                << when << ", bush " << i;
            EXPECT_EQ(twin.passedShape->GetModelData()->GetColors()[0].a,
                      twin.steppedShape->GetModelData()->GetColors()[0].a)
                << when << ", bush " << i;
        }
    }
    void Frames(int count, const char* when)
    {
        for (int frame = 0; frame < count; ++frame)
            Frame(when);
    }
    void MovePlayer(QMCellPosition cell)
    {
        m_player->SetPosition(cell);
        m_player->SetWorldPosition(
            NiPoint3(static_cast<float>(cell.x) + 0.5f, 0.0f, -static_cast<float>(cell.y) - 1.5f));
    }

    NiPointer<TestRenderer> m_renderer = new TestRenderer;
    std::vector<Twin> m_twins;
    int m_skipped = 0;
};

TEST_F(FoliageTwinTest, DrawsInFoliagePassesMatchTheWholeFadeStepThroughEveryChange)
{
    m_twins.reserve(6);
    Twin& over = AddTwin({100, 71, 0});
    Twin& aside = AddTwin({110, 71, 0});
    Twin& tall = AddTwin({100, 71, 20});
    Twin& culled = AddTwin({100, 71, 0});
    Twin& loose = AddTwin({110, 71, 0}, false);
    Twin& dropped = AddTwin({100, 71, 0});

    Frames(8, "standing");
    const int restingSkips = m_skipped;
    EXPECT_GE(restingSkips, 6 * 2);

    // The player steps out and back; one bush is out of view in the middle of its fade.
    MovePlayer({100, 60, 0});
    Frames(2, "out");
    culled.inView = false;
    Frames(2, "out, one out of view");
    MovePlayer({100, 70, 0});
    Frames(3, "back, one out of view");
    culled.inView = true;
    Frames(6, "back");

    // Frame times that move a resting fade.
    m_shell.frameSeconds = -0.05f;
    Frame("negative frame time");
    m_shell.frameSeconds = std::numeric_limits<float>::quiet_NaN();
    Frame("frame time not a number");
    m_shell.frameSeconds = 0.05f;
    Frames(7, "after the odd frame times");

    // A roof over the player cuts the tall bush; under it the covering one is raised above the cut.
    m_roof.world.Put(100, 70, 15, 0);
    ASSERT_TRUE(QMSceneGraph::ComputeRoofCutoff());
    Frames(3, "under a roof");
    over.Both([](QMObjectComponentFoliage&, QMObject& object) { object.SetPosition({100, 71, 20}); });
    Frames(2, "raised above the cut");
    over.Both([](QMObjectComponentFoliage&, QMObject& object) { object.SetPosition({100, 71, 0}); });
    Frames(2, "lowered again");
    QMSceneGraph::ResetRoofCutoff();
    Frames(2, "the roof gone");

    // Steps outside any pass with the player elsewhere, then back before the next pass.
    MovePlayer({100, 60, 0});
    for (Twin& twin : m_twins)
    {
        QMObjectComponentFoliage::PrepareDraw(*twin.passedShape);
        QMObjectComponentFoliage::PrepareDraw(*twin.steppedShape);
    }
    MovePlayer({100, 70, 0});
    Frames(6, "after steps outside a pass");

    // The object of a bush it does not hold goes; another bush is detached; one is built again and
    // one recoloured.
    loose.passedObject.reset();
    loose.steppedObject.reset();
    std::erase_if(m_objects, [](const std::shared_ptr<QMObject>& object) { return object.use_count() == 1; });
    dropped.Both([](QMObjectComponentFoliage& bush, QMObject&) { bush.Detach(); });
    aside.Both([](QMObjectComponentFoliage& bush, QMObject&) { bush.Build(); });
    aside.KeepShapes();
    tall.Both(
        [](QMObjectComponentFoliage& bush, QMObject& object)
        {
            object.SetHue(kHue);
            bush.OnObjectChanged(kChangeHue);
        });
    Frames(4, "after the objects changed");
    EXPECT_GT(m_skipped, restingSkips + 20);
}

TEST_F(FoliageComponentTest, SegmentsCrossOnlyWithinBothAndNeverWhenParallel)
{
    struct Case
    {
        const char* name;
        NiPoint3 p1, p2, q1, q2;
        bool cross;
    };
    const auto P = [](float x, float z) { return NiPoint3(x, 7.0f, z); };
    const Case cases[] = {
        {"an x", P(0, 0), P(2, 2), P(0, 2), P(2, 0), true},
        {"y is ignored", NiPoint3(0, -50, 0), NiPoint3(2, 90, 2), P(0, 2), P(2, 0), true},
        {"apart", P(0, 0), P(1, 1), P(3, 0), P(4, 1), false},
        {"would cross beyond the first", P(0, 0), P(1, 1), P(0, 4), P(4, 0), false},
        {"touching at an end", P(0, 0), P(1, 1), P(1, 1), P(2, 0), false},
        {"a T, ending on the other", P(0, 0), P(2, 0), P(1, 0), P(1, 2), false},
        {"parallel apart", P(0, 0), P(2, 0), P(0, 1), P(2, 1), false},
        {"parallel on one line, overlapping", P(0, 0), P(2, 0), P(1, 0), P(3, 0), false},
        {"nearly parallel", P(0, 0), P(10, 0), P(0, 0.00005f), P(10, -0.00004f), false},
        {"a point", P(1, 1), P(1, 1), P(0, 2), P(2, 0), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(QMObjectComponentFoliage::SegmentsCross(c.p1, c.p2, c.q1, c.q2), c.cross) << c.name;
        EXPECT_EQ(QMObjectComponentFoliage::SegmentsCross(c.q1, c.q2, c.p1, c.p2), c.cross) << c.name;
    }
}

TEST_F(FoliageComponentTest, QuadsOverlapWhenAnEdgeOrADiagonalCrosses)
{
    // Corners bottom-left, bottom-right, top-left, top-right of a square of side s at (x, z).
    const auto Square = [](float x, float z, float s, NiPoint3(&out)[4])
    {
        out[0] = NiPoint3(x, 0.0f, z);
        out[1] = NiPoint3(x + s, 0.0f, z);
        out[2] = NiPoint3(x, 0.0f, z + s);
        out[3] = NiPoint3(x + s, 0.0f, z + s);
    };
    NiPoint3 a[4];
    NiPoint3 b[4];
    Square(0, 0, 2, a);
    Square(1, 1, 2, b);
    EXPECT_TRUE(QMObjectComponentFoliage::QuadsOverlap(a, b));
    Square(5, 5, 2, b);
    EXPECT_FALSE(QMObjectComponentFoliage::QuadsOverlap(a, b));
    // Wholly inside: no edges cross, but the large quad's diagonals run through the small one.
    Square(0, 0, 4, a);
    Square(1.5f, 1.5f, 1, b);
    EXPECT_TRUE(QMObjectComponentFoliage::QuadsOverlap(a, b));
    EXPECT_TRUE(QMObjectComponentFoliage::QuadsOverlap(b, a));
    // All corners at one point: nothing crosses it.
    NiPoint3 point[4] = {};
    EXPECT_FALSE(QMObjectComponentFoliage::QuadsOverlap(point, a));
}
} // namespace foliagecomponent
