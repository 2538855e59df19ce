// What a mobile does when asked: idle, walk, die, the server's animations and poses, sitting on
// a seat and facing the way it allows, the overhead anchor, overlays and frame stepping; and the
// corpse that plays its death once, from the start or already at its end.
#include "core/static/ServiceSlot.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "files/assets/AssetCache.h"
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "render/components/QMObjectComponentAnimationCorpse.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/BlobBytes.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tools/datalib/MobFrameTableWriter.h"
#include "world/definitions/AnimationSettings.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/definitions/SittingData.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentMobileStatus.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using ActorMob = QMObjectComponentAnimationMob;

constexpr uint32_t kActorSequence = 81;
constexpr uint32_t kActorType = 10000420;
constexpr uint32_t kActorAnimation = 420;
constexpr uint32_t kBladeType = 6100;
constexpr uint32_t kBladeAnimation = 14;
constexpr uint32_t kStoolType = 7100;
constexpr uint64_t kActorId = 1;
constexpr uint64_t kBladeId = 30;
constexpr uint64_t kStoolId = 40;

// Actions of the test body: stand, walk, run, two deaths, a cast, attacks, a strike and the
// seated idle. At 10 frames a second each frame lasts 0.1 s.
constexpr int32_t kActStand = 0;
constexpr int32_t kActWalk = 1;
constexpr int32_t kActRun = 2;
constexpr int32_t kActFallForward = 3;
constexpr int32_t kActFallBack = 4;
constexpr int32_t kActCast = 7;
constexpr int32_t kActSwingLow = 10;
constexpr int32_t kActSwingHigh = 12;
constexpr int32_t kActStrike = 20;
constexpr int32_t kActSeatedIdle = 22;

DirectionOffsets ActorActionOffsets()
{
    DirectionOffsets offsets;
    offsets.smallX.fill(-128);
    offsets.smallY.fill(-128);
    offsets.largeX.fill(-32768);
    offsets.largeY.fill(-32768);
    return offsets;
}

void PutActorAsset(uint32_t number, uint32_t type, std::shared_ptr<IAsset> asset)
{
    GetAssetManager()->GetCache().Insert(AssetKey::Make(number, type), std::move(asset));
}

void PutActorFrames(uint32_t animation, uint16_t key, uint16_t count)
{
    MobFrameTableRecord table;
    table.extents = {-20, -60, 20, 0};
    table.palette = {{0, 0, 0, 255}, {0, 0, 200, 255}};
    for (uint16_t n = 1; n <= count; ++n)
    {
        MobFrameImageRecord frame;
        frame.key = key;
        frame.number = n;
        frame.left = 0;
        frame.top = -10;
        frame.right = 4;
        frame.bottom = 0;
        frame.runs = EncodeMobFrameRuns(4, 10, std::vector<uint8_t>(40, 1));
        table.frames.push_back(frame);
    }
    PutActorAsset(animation * 256u + key, kResourceAnimationFrameSet,
                  std::make_shared<QMMobFrameSet>(MakeBlobFromBytes(WriteMobFrameTable(table))));
}

class ActionSettingsScope
{
public:
    explicit ActionSettingsScope(uint32_t restriction) : m_saved(GetAnimationSettings())
    {
        AnimationSettings settings = m_saved;
        settings.frameSetRestriction = restriction;
        SetAnimationSettings(settings);
    }
    ~ActionSettingsScope() { SetAnimationSettings(m_saved); }

private:
    AnimationSettings m_saved;
};

// The cells' contents as the world data would list them.
class SeatWorld final : public IWorldViewerWorld
{
public:
    bool GetTileContents(int32_t x, int32_t y, std::vector<std::shared_ptr<IQMObject>>& list) override
    {
        auto found = cells.find({x, y});
        if (found == cells.end())
            return false;
        list = found->second;
        return true;
    }
    std::map<std::pair<int32_t, int32_t>, std::vector<std::shared_ptr<IQMObject>>> cells;
};

class MobActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        SetSpriteArtCamera(
            NiMatrix3(NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f)),
            NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, -1.0f, 0.0f));
        m_ownsAssets = CreateAssetManager();
        GetAssetManager()->GetCache().Clear();
        ActorMob::ClearAnimationDefinitions();
        MobAnimTextureCache::SetBudgetBytes(8u << 20);
        MobAnimTextureCache::Create();

        auto sequence = std::make_shared<QMAnimationSequence>(kActorSequence, DirectionOffsets());
        bool ok = true;
        const std::pair<int32_t, uint32_t> actions[] = {
            {kActStand, 4},      {kActWalk, 5}, {kActRun, 5},      {kActFallForward, 3}, {kActFallBack, 6},
            {kActCast, 2},       {9, 2},        {kActSwingLow, 2}, {kActSwingHigh, 2},   {kActStrike, 4},
            {kActSeatedIdle, 1},
        };
        for (const auto& [action, frames] : actions)
            sequence->DefineAction(static_cast<uint32_t>(action), frames, ActorActionOffsets(), 10.0f, ok);
        FrameSetLookup& peace = sequence->GetOrCreateLookup(FrameSetLookup::kStancePeace, kActStand, nullptr);
        peace.SetMovementActions(FrameSetLookup::kMovementStand, kActStand, kActStand);
        peace.SetMovementActions(FrameSetLookup::kMovementWalk, kActWalk, kActWalk);
        peace.SetMovementActions(FrameSetLookup::kMovementRun, kActRun, kActRun);
        peace.SetActionAlternatives(3, FrameSetLookup::kAnyVariant, {kActFallForward, kActFallBack});
        peace.SetActionAlternatives(0, FrameSetLookup::kAnyVariant, {kActStrike});
        peace.SetActionAlternatives(9, FrameSetLookup::kAnyVariant, {9});
        peace.SetActionAlternatives(6, 2, {kActCast});
        peace.SetStanceAction(5, kActCast);
        sequence->GetOrCreateLookup(FrameSetLookup::kStanceCombat, kActStand, &peace);
        FrameSetLookup& seated = sequence->GetOrCreateLookup(6, kActStand, &peace);
        seated.SetMovementActions(FrameSetLookup::kMovementStand, kActSeatedIdle, kActSeatedIdle);
        ASSERT_TRUE(ok);
        m_sequence = sequence;
        PutActorAsset(kActorSequence, kResourceAnimationSequence, sequence);
        PutActorFrames(kActorAnimation, 0, 20);
        PutActorFrames(kActorAnimation, kActSeatedIdle, 5);

        auto body = m_fake.world.AddDefinition(kActorType);
        body->properties[kPropertyAppearance] = kActorAnimation;
        body->SetSequenceId(kActorSequence);
        auto blade = m_fake.world.AddDefinition(kBladeType);
        blade->properties[kPropertyAppearance] = kBladeAnimation;
        m_fake.world.AddDefinition(10000000 + kBladeAnimation)->SetSequenceId(kActorSequence);
        PutActorFrames(kBladeAnimation, 0, 20);
        PutActorFrames(kBladeAnimation, kActSwingLow, 10);
        PutActorFrames(kBladeAnimation, kActSwingHigh, 10);

        m_mobile = MakeObject(kActorId, kActorType);
        m_mobile->SetDirection(4);
        m_mobile->SetPosition(QMCellPosition{100, 200, 5});
        m_mobile->SetWorldPosition(NiPoint3(3.0f, 0.5f, -7.0f));
        m_equipment = std::make_shared<QMObjectComponentEquipment>();
        m_equipment->Attach(m_mobile, nullptr);
        m_mobile->AddComponent(kComponentEquipment, m_equipment);
        m_component = std::make_shared<ActorMob>();
        m_mobile->AddComponent(kComponentGraphics, m_component);
    }
    void TearDown() override
    {
        m_component->Detach();
        m_mobile->RemoveComponent(kComponentGraphics);
        m_component.reset();
        MobAnimTextureCache::Destroy();
        MobAnimTextureCache::SetBudgetBytes(0);
        ActorMob::ClearAnimationDefinitions();
        GetAssetManager()->GetCache().Clear();
        if (m_ownsAssets)
            DestroyAssetManager();
        NiShutdown();
    }

    std::shared_ptr<QMObject> MakeObject(uint64_t id, uint32_t type)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        object->SetSequenceId(static_cast<int32_t>(kActorSequence));
        m_fake.world.objects[id] = object;
        return object;
    }

    void AttachAndBuild()
    {
        ASSERT_TRUE(m_component->Attach(m_mobile, nullptr));
        m_component->BuildNode();
        ASSERT_NE(nullptr, m_component->GetSpriteNode());
    }

    void GiveStatus(int32_t fighting, int32_t flying)
    {
        auto status = std::make_shared<QMObjectComponentMobileStatus>();
        status->GetStatusBlock().warMode = fighting;
        status->GetStatusBlock().flying = flying;
        m_mobile->AddComponent(kComponentStatus, status);
    }

    void WieldBlade()
    {
        auto blade = MakeObject(kBladeId, kBladeType);
        blade->SetFlags(0x2);
        m_equipment->SetLayerItem(kBladeId, 1);
    }

    // A stool at the cell at height z whose mask allows the given directions.
    void PutStool(int32_t z, uint32_t mask)
    {
        auto definition = m_fake.world.AddDefinition(kStoolType);
        definition->hasSitting = true;
        definition->sittingValue1 = 1;
        auto data = std::make_shared<SittingData>();
        data->values = {1, mask, 3, static_cast<uint32_t>(-4), 0, 0};
        definition->SetSittingData(data);
        auto stool = MakeObject(kStoolId, kStoolType);
        stool->SetPosition(QMCellPosition{100, 200, z});
        m_seats.cells[{100, 200}] = {m_mobile, stool};
    }

    bool m_ownsAssets = false;
    ScopedFakeObjectWorld m_fake;
    SeatWorld m_seats;
    ScopedService<IWorldViewerWorld> m_seatSlot{&m_seats};
    std::shared_ptr<QMAnimationSequence> m_sequence;
    std::shared_ptr<QMObject> m_mobile;
    std::shared_ptr<QMObjectComponentEquipment> m_equipment;
    std::shared_ptr<ActorMob> m_component;
};
void ExpectNearActorPoint(const NiPoint3& expected, const NiPoint3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}
} // namespace

TEST(MobSeatDirectionTest, TheNearestAllowedEvenDirectionIsChosen)
{
    const struct
    {
        int32_t direction;
        uint32_t mask;
        int32_t expected;
    } cases[] = {
        // From 5 the tries run 5, 6, 4, 7, 3, 0, 2.
        {5, 2, 2},
        {5, 12, 6},
        {5, 0, 1},
        {5, 15, 6},
        {5, 5, 4},
        {5, 1, 0},
        {0, 1, 0},
        {7, 1, 0},
        {2, 8, 6},
        // Odd directions are never allowed, whatever the mask's higher bits say.
        {3, 0xF0, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ActorMob::ChooseAllowedDirection(c.direction, c.mask))
            << c.direction << " mask " << c.mask;
}

TEST_F(MobActionTest, MovementAndIdlePickTheModesActions)
{
    AttachAndBuild();
    m_component->PlayMovement(true);
    EXPECT_EQ(kActWalk, m_component->GetCurrentAction());
    EXPECT_EQ(kActWalk, m_component->GetNextAction());
    m_component->PlayMovement(false);
    EXPECT_EQ(kActRun, m_component->GetCurrentAction());
    // Running is a listed movement: idle takes over at once, and a second call has nothing to do.
    EXPECT_TRUE(m_component->ReturnToStand());
    EXPECT_EQ(kActStand, m_component->GetCurrentAction());
    EXPECT_FALSE(m_component->ReturnToStand());

    // A strike plays out first: idle only becomes the next action.
    m_component->PlayServerAnimation(0, 0, 0);
    ASSERT_EQ(kActStrike, m_component->GetCurrentAction());
    EXPECT_TRUE(m_component->ReturnToIdle());
    EXPECT_EQ(kActStrike, m_component->GetCurrentAction());
    EXPECT_EQ(kActStand, m_component->GetNextAction());

    // A frozen pose is not walked out of.
    m_component->SetHoldPose(true);
    m_component->PlayMovement(true);
    EXPECT_EQ(kActStrike, m_component->GetCurrentAction());
}

TEST_F(MobActionTest, TheServerAnimationIsPickedThroughTheModesLookup)
{
    const ActionSettingsScope picks(2);
    const struct
    {
        const char* name;
        bool fighting;
        bool blade;
        uint16_t animation;
        uint16_t variant;
        uint8_t index;
        int32_t expected;
    } cases[] = {
        {"the first death", false, false, 3, 0, 0, kActFallForward},
        {"the second death", false, false, 3, 0, 1, kActFallBack},
        {"an index wraps over the list", false, false, 3, 0, 5, kActFallBack},
        {"a variant of its own", false, false, 6, 2, 0, kActCast},
        {"a number without entries gives the default", false, false, 44, 0, 0, kActStand},
        {"a number no lookup key can hold plays nothing", false, false, 300, 0, 0, kActWalk},
        {"a swing while fighting takes the smallest weapon attack", true, true, 0, 5, 0, kActSwingLow},
        {"the highest swing variant", true, true, 0, 8, 0, kActSwingLow},
        {"variant 2 is no swing", true, true, 0, 2, 0, kActStrike},
        {"variant 9 is no swing", true, true, 0, 9, 0, kActStrike},
        {"at peace the pick stands", false, true, 0, 5, 0, kActStrike},
        {"without a weapon the pick stands", true, false, 0, 5, 0, kActStrike},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.fighting)
            GiveStatus(1, 0);
        if (c.blade)
            WieldBlade();
        AttachAndBuild();
        m_component->GetDrawRecords();
        ASSERT_EQ(c.blade, !m_component->GetAttackActions().empty());
        m_component->PlayMovement(true);
        m_component->PlayServerAnimation(c.animation, c.variant, c.index);
        EXPECT_EQ(c.expected, m_component->GetCurrentAction());
    }
}

TEST_F(MobActionTest, AFlyingBodysTakeOffIsTheObjectModelsToHandle)
{
    m_sequence->GetOrCreateLookup(FrameSetLookup::kStanceFly, kActStand, nullptr);
    GiveStatus(0, 0);
    AttachAndBuild();
    auto status =
        std::dynamic_pointer_cast<QMObjectComponentMobileStatus>(m_mobile->GetComponent(kComponentStatus));
    m_component->PlayServerAnimation(9, 0, 0);
    EXPECT_EQ(1, status->GetStatusBlock().flying);
    EXPECT_NE(9, m_component->GetCurrentAction());
    m_component->PlayServerAnimation(10, 0, 0);
    EXPECT_EQ(0, status->GetStatusBlock().flying);
    EXPECT_NE(kActSwingLow, m_component->GetCurrentAction());

    // Without a status nobody takes it, and the attack plays.
    m_mobile->RemoveComponent(kComponentStatus);
    m_component->PlayServerAnimation(9, 0, 0);
    EXPECT_EQ(9, m_component->GetCurrentAction());
}

TEST_F(MobActionTest, AnAttackOfAGroundBodyIsNeverHandedOn)
{
    GiveStatus(0, 0);
    AttachAndBuild();
    m_component->PlayServerAnimation(9, 0, 0);
    EXPECT_EQ(9, m_component->GetCurrentAction());
    auto status =
        std::dynamic_pointer_cast<QMObjectComponentMobileStatus>(m_mobile->GetComponent(kComponentStatus));
    EXPECT_EQ(0, status->GetStatusBlock().flying);
}

TEST_F(MobActionTest, APoseHoldsItsFrame)
{
    AttachAndBuild();
    m_component->HoldPose(kActFallBack, 2);
    EXPECT_TRUE(m_component->IsServerPose());
    EXPECT_EQ(kActFallBack, m_component->GetCurrentAction());
    EXPECT_EQ(kActFallBack, m_component->GetNextAction());
    EXPECT_EQ(kActFallBack, m_component->GetPoseAction());
    EXPECT_EQ(2, m_component->GetPoseFrame());
    // delay x (f + 1)
    EXPECT_NEAR(0.3f, m_component->GetCurrentTime(), 1e-5f);
    m_component->Update(0.1f);
    EXPECT_NEAR(0.3f, m_component->GetCurrentTime(), 1e-5f);

    // A frame past the action's frames keeps the action's start.
    m_component->SetHoldPose(false);
    m_component->ShowPose(kActFallForward, 3);
    EXPECT_EQ(kActFallForward, m_component->GetCurrentAction());
    EXPECT_FLOAT_EQ(0.0f, m_component->GetCurrentTime());
    // An animation the body does not have changes nothing.
    m_component->SetHoldPose(false);
    m_component->ShowPose(45, 0);
    EXPECT_FALSE(m_component->IsServerPose());
    EXPECT_EQ(kActFallForward, m_component->GetCurrentAction());
}

TEST_F(MobActionTest, ADyingMobileStopsOnItsLastFrameAndStaysThere)
{
    const ActionSettingsScope picks(2);
    AttachAndBuild();
    m_component->PlayDying(true);
    EXPECT_TRUE(m_component->IsHoldingLastFrame());
    ASSERT_EQ(kActFallBack, m_component->GetCurrentAction());
    for (int i = 0; i < 4; ++i)
        m_component->Update(0.25f);
    EXPECT_TRUE(m_component->IsStopped());
    EXPECT_NEAR(0.5f, m_component->GetCurrentTime(), 1e-5f);
    EXPECT_EQ(5u, m_component->GetFrameSource()->GetFrameIndexAt(
                      static_cast<uint32_t>(m_component->GetDisplayDirection()), kActFallBack,
                      m_component->GetCurrentTime(), 0));
    // Standing up again changes the action but nothing plays until the object model lets go.
    m_component->ReturnToIdle();
    m_component->Update(0.25f);
    EXPECT_TRUE(m_component->IsStopped());

    m_component->Detach();
    m_component = std::make_shared<ActorMob>();
    m_mobile->AddComponent(kComponentGraphics, m_component);
    AttachAndBuild();
    m_component->PlayDeath(uint32_t{0});
    EXPECT_EQ(kActFallForward, m_component->GetCurrentAction());
}

TEST_F(MobActionTest, StepFrameWrapsBothWays)
{
    AttachAndBuild();
    ASSERT_EQ(kActStand, m_component->GetCurrentAction());
    const struct
    {
        float from;
        bool backward;
        float expected;
    } cases[] = {
        {0.1f, false, 0.2f},
        {0.35f, false, 0.0f},
        {0.2f, true, 0.1f},
        {0.05f, true, 0.4f},
    };
    for (const auto& c : cases)
    {
        m_component->SetCurrentTime(c.from);
        m_component->ComposeFrame();
        m_component->StepFrame(c.backward);
        EXPECT_NEAR(c.expected, m_component->GetCurrentTime(), 1e-5f)
            << c.from << (c.backward ? " back" : "");
        EXPECT_TRUE(m_component->AreFramesDirty());
    }
}

TEST_F(MobActionTest, TheOverheadAnchorKeepsItsHighestPoint)
{
    AttachAndBuild();
    EXPECT_EQ(m_mobile->GetWorldPosition(), m_component->GetOverheadAnchor());
    NiPointer<NiNode> pickParent = new NiNode;
    m_component->CreatePickNode(pickParent, false);
    NiPoint3* const corners = m_component->GetPickNode()->GetModelData()->GetVertices();
    const auto setTop = [corners](float z)
    {
        corners[0] = NiPoint3(0.0f, 2.0f, z);
        corners[1] = NiPoint3(0.0f, 2.0f, z + 2.0f);
        corners[2] = NiPoint3(0.0f, 0.0f, z);
        corners[3] = NiPoint3(0.0f, 0.0f, z + 2.0f);
    };
    const NiPoint3 at = m_mobile->GetWorldPosition();
    setTop(3.0f);
    ExpectNearActorPoint(at + NiPoint3(0.0f, 2.0f, 4.0f), m_component->GetOverheadAnchor());
    setTop(1.0f);
    ExpectNearActorPoint(at + NiPoint3(0.0f, 2.0f, 4.0f), m_component->GetOverheadAnchor());
    setTop(5.0f);
    ExpectNearActorPoint(at + NiPoint3(0.0f, 2.0f, 6.0f), m_component->GetOverheadAnchor());
    m_component->ClearOverheadAnchor();
    setTop(1.0f);
    ExpectNearActorPoint(at + NiPoint3(0.0f, 2.0f, 2.0f), m_component->GetOverheadAnchor());
}

TEST_F(MobActionTest, OverlaysHangOnTheSpriteNode)
{
    AttachAndBuild();
    NiPointer<NiNode> ring = new NiNode;
    m_component->AttachOverlay(ring);
    EXPECT_EQ(m_component->GetSpriteNode(), ring->GetParent());
    m_component->DetachOverlay(ring);
    EXPECT_EQ(nullptr, ring->GetParent());

    m_component->RemoveNode();
    m_component->AttachOverlay(ring);
    EXPECT_EQ(nullptr, ring->GetParent());
}

TEST_F(MobActionTest, AMobileOnAStoolSitsFacingTheWayItAllows)
{
    // Only direction 2; the mobile faces 4.
    PutStool(6, 2);
    AttachAndBuild();
    m_component->PlayMovement(true);
    EXPECT_EQ(6, m_component->ChooseMode());
    EXPECT_TRUE(m_component->ReturnToIdle());
    EXPECT_EQ(kActSeatedIdle, m_component->GetCurrentAction());
    ASSERT_NE(nullptr, m_component->GetSeat());
    EXPECT_EQ(kStoolId, m_component->GetSeat()->GetId());
    EXPECT_EQ(2, m_component->GetDisplayDirection());
    EXPECT_EQ(2, m_mobile->GetDisplayDirection());
    // Seated, the picture stands at the seat's offsets.
    const MobDrawRecords& records = m_component->GetDrawRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(-3, records[0].x);
    EXPECT_EQ(4, records[0].y);

    // Turning while seated keeps to the seat's directions.
    m_mobile->SetDirection(5);
    EXPECT_EQ(2, m_mobile->GetDisplayDirection());
    m_mobile->SetDirection(0);
    EXPECT_EQ(2, m_mobile->GetDisplayDirection());

    // Walking off lets go of the seat and shows the mobile's own facing again.
    m_component->PlayMovement(true);
    EXPECT_EQ(nullptr, m_component->GetSeat());
    EXPECT_EQ(0, m_mobile->GetDisplayDirection());
    m_mobile->SetDirection(5);
    EXPECT_EQ(5, m_mobile->GetDisplayDirection());
}

TEST_F(MobActionTest, AStoolOutOfReachIsNoSeat)
{
    PutStool(7, 2);
    AttachAndBuild();
    EXPECT_EQ(FrameSetLookup::kStancePeace, m_component->ChooseMode());
    m_seats.cells.clear();
    PutStool(4, 2);
    EXPECT_EQ(6, m_component->ChooseMode());
}

TEST_F(MobActionTest, NamedAndMappedAnimations)
{
    AttachAndBuild();
    EXPECT_TRUE(m_component->PlayNamedAnimation(5));
    EXPECT_EQ(kActCast, m_component->GetCurrentAction());
    EXPECT_FALSE(m_component->PlayNamedAnimation(7));
    m_component->PlayMappedAnimation(kActSwingHigh);
    EXPECT_EQ(kActSwingHigh, m_component->GetCurrentAction());
    m_component->PlayAction(kActSwingLow);
    EXPECT_EQ(kActSwingLow, m_component->GetCurrentAction());
}

TEST_F(MobActionTest, ACorpseTheClientSawDiePlaysFromTheStart)
{
    const ActionSettingsScope picks(2);
    const struct
    {
        const char* name;
        bool sawDie;
        int32_t index;
        int32_t expectedAction;
        float expectedTime;
    } cases[] = {
        {"seen dying", true, 0, kActFallForward, 0.0f},
        {"entering view", false, 0, kActFallForward, 0.3f},
        {"entering view, the second death", false, 1, kActFallBack, 0.6f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_fake.world.justDied.clear();
        if (c.sawDie)
            m_fake.world.justDied.insert(kActorId);
        auto corpse = std::make_shared<QMObjectComponentAnimationCorpse>(c.index);
        ASSERT_TRUE(corpse->Attach(m_mobile, nullptr));
        EXPECT_EQ(kGraphicsCorpseAnimation, corpse->GetKind());
        EXPECT_EQ(c.expectedAction, corpse->GetCurrentAction());
        EXPECT_NEAR(c.expectedTime, corpse->GetCurrentTime(), 1e-5f);
        // The id is taken: a second corpse of it starts at the end.
        EXPECT_TRUE(m_fake.world.justDied.empty());
        corpse->BuildNode();
        corpse->Update(0.25f);
        corpse->Update(0.25f);
        // Once through, never wrapping: it rests at the death's duration.
        EXPECT_NEAR(c.expectedAction == kActFallBack ? 0.6f : 0.3f, corpse->GetCurrentTime(), 1e-5f);
        EXPECT_EQ(c.expectedAction, corpse->GetCurrentAction());
        corpse->Detach();
    }
}

TEST_F(MobActionTest, ACorpseWithoutDeathTimeNeverAdvancesAndAStillFrameStaysClean)
{
    // The body's deaths have no frames at all here.
    m_sequence->GetOrCreateLookup(FrameSetLookup::kStancePeace, kActStand, nullptr)
        .SetActionAlternatives(3, FrameSetLookup::kAnyVariant, {kActSeatedIdle + 1});
    bool ok = true;
    m_sequence->DefineAction(kActSeatedIdle + 1, 0, ActorActionOffsets(), 10.0f, ok);
    ASSERT_TRUE(ok);
    ActorMob::ClearAnimationDefinitions();
    m_fake.world.justDied.insert(kActorId);
    auto corpse = std::make_shared<QMObjectComponentAnimationCorpse>(0);
    ASSERT_TRUE(corpse->Attach(m_mobile, nullptr));
    ASSERT_EQ(kActSeatedIdle + 1, corpse->GetCurrentAction());
    corpse->BuildNode();
    corpse->Update(0.5f);
    EXPECT_FLOAT_EQ(0.0f, corpse->GetCurrentTime());
    corpse->ComposeFrame();
    ASSERT_FALSE(corpse->AreFramesDirty());
    corpse->Update(0.0f);
    EXPECT_FALSE(corpse->AreFramesDirty());
    corpse->Update(0.1f);
    EXPECT_TRUE(corpse->AreFramesDirty());
    corpse->Detach();
}

TEST_F(MobActionTest, TheObjectModelsCallsReachTheRequests)
{
    const ActionSettingsScope picks(2);
    AttachAndBuild();
    const std::shared_ptr<IQMMobileAnimation> animation = m_mobile->GetMobileAnimation();
    ASSERT_EQ(m_component, std::dynamic_pointer_cast<ActorMob>(animation));
    EXPECT_EQ(m_sequence, animation->GetAnimationSequence());
    animation->PlayMoveAnimation(false);
    EXPECT_EQ(kActRun, m_component->GetCurrentAction());
    EXPECT_TRUE(animation->ReturnToStand());
    EXPECT_EQ(kActStand, m_component->GetCurrentAction());
    animation->PlayNewAnimation(3, 0, 1);
    EXPECT_EQ(kActFallBack, m_component->GetCurrentAction());
    animation->PlayAction(kActCast);
    EXPECT_EQ(kActCast, m_component->GetCurrentAction());
    animation->PlayDeath(uint32_t{1});
    EXPECT_EQ(kActFallBack, m_component->GetCurrentAction());
    EXPECT_TRUE(m_component->IsHoldingLastFrame());
    animation->SetHoldPose(true);
    animation->HoldPose(kActWalk, 1);
    EXPECT_EQ(kActWalk, m_component->GetCurrentAction());
    EXPECT_NEAR(0.2f, m_component->GetCurrentTime(), 1e-5f);
}
