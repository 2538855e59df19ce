// A mobile in the world: attached to a body with real frame tables, it composes the frame of its
// action, direction and time (mirrored directions drawn mirrored, worn items over the body with
// their hue), advances in time (wrapping to the next action, holding the last frame, standing on a
// set without duration, never looping over a huge step, stepping over skipped frames, keeping its
// time when frame events refuse, a vendor holding still in idle), refuses direction 8, builds its sprite
// and pick nodes and draws its quad where the composed texture says; and many are built by jobs
// while the main thread draws them.
#include "core/static/ServiceSlot.h"
#include "engine/collision/NiPick.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "files/assets/AssetCache.h"
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "render/components/MobAnimTriShape.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/AnimatedComponentList.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/BlobBytes.h"
#include "tests/support/world/EffectRecorder.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tools/datalib/MobFrameTableWriter.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentMobileStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Mob = QMObjectComponentAnimationMob;

constexpr uint32_t kRangerSequence = 80;
constexpr uint32_t kRangerType = 10000410;
constexpr uint32_t kRangerAnimation = 410;
constexpr uint32_t kTunicType = 6000;
constexpr uint32_t kTunicAnimation = 12;
constexpr int32_t kRangerIdle = 0;
constexpr int32_t kRangerWalk = 1;
constexpr int32_t kRangerFrozen = 7; // no frames, no duration
// The two actions a vendor holds still in, like idle; each 4 frames at 10 a second.
constexpr int32_t kRangerBow = 5;
constexpr int32_t kRangerWave = 6;

// Per-action offsets that leave the sequence's own in force.
DirectionOffsets NoActionOffsets()
{
    DirectionOffsets offsets;
    offsets.smallX.fill(-128);
    offsets.smallY.fill(-128);
    offsets.largeX.fill(-32768);
    offsets.largeY.fill(-32768);
    return offsets;
}

void PutAsset(uint32_t number, uint32_t type, std::shared_ptr<IAsset> asset)
{
    GetAssetManager()->GetCache().Insert(AssetKey::Make(number, type), std::move(asset));
}

// A frame table for one action key: numbers 1..count, frame n is n texels wide and 10 high, solid
// in palette index 1 (red, or the hue's ramp when hueable).
void PutFrameTable(uint32_t animation, uint16_t key, uint16_t count, bool hueable)
{
    MobFrameTableRecord table;
    table.extents = {-20, -60, 20, 0};
    table.palette = {{0, 0, 0, 255}, {200, 0, 0, static_cast<uint8_t>(hueable ? 0 : 255)}};
    for (uint16_t n = 1; n <= count; ++n)
    {
        MobFrameImageRecord frame;
        frame.key = key;
        frame.number = n;
        frame.left = 0;
        frame.top = -10;
        frame.right = static_cast<int16_t>(n);
        frame.bottom = 0;
        frame.runs = EncodeMobFrameRuns(n, 10, std::vector<uint8_t>(static_cast<size_t>(n) * 10, 1));
        table.frames.push_back(frame);
    }
    PutAsset(animation * 256u + key, kResourceAnimationFrameSet,
             std::make_shared<QMMobFrameSet>(MakeBlobFromBytes(WriteMobFrameTable(table))));
}

// The surface under every cell is at one height, the test's to choose.
class FlatGroundWorld final : public IWorldViewerWorld
{
public:
    int32_t GetStandingHeight(int32_t, int32_t, int32_t) override { return ground; }
    int32_t ground = 0;
};

class MobDrawTest : public ::testing::Test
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
        Mob::ClearAnimationDefinitions();
        MobAnimTextureCache::SetBudgetBytes(8u << 20);
        MobAnimTextureCache::Create();

        // Idle: 4 frames a direction at 10 a second (0.4 s); walk: 5 at 10 (0.5 s); a frameless one.
        // The feet stand 25 texels up the picture in every direction.
        DirectionOffsets base;
        base.largeY.fill(25);
        auto sequence = std::make_shared<QMAnimationSequence>(kRangerSequence, base);
        bool ok = true;
        sequence->DefineAction(kRangerIdle, 4, NoActionOffsets(), 10.0f, ok);
        sequence->DefineAction(kRangerWalk, 5, NoActionOffsets(), 10.0f, ok);
        sequence->DefineAction(kRangerFrozen, 0, NoActionOffsets(), 10.0f, ok);
        sequence->DefineAction(kRangerBow, 4, NoActionOffsets(), 10.0f, ok);
        sequence->DefineAction(kRangerWave, 4, NoActionOffsets(), 10.0f, ok);
        FrameSetLookup& peace = sequence->GetOrCreateLookup(1, 0, nullptr);
        peace.SetMovementActions(0, kRangerIdle, kRangerIdle);
        peace.SetMovementActions(1, kRangerWalk, kRangerWalk);
        ASSERT_TRUE(ok);
        PutAsset(kRangerSequence, kResourceAnimationSequence, sequence);
        m_sequence = sequence;
        // Idle frames are numbered 1-20 over the five stored directions, the walk 21-45.
        PutFrameTable(kRangerAnimation, kRangerIdle, 20, false);
        PutFrameTable(kRangerAnimation, kRangerWalk, 25, false);
        PutFrameTable(kTunicAnimation, kRangerIdle, 20, true);

        auto body = m_fake.world.AddDefinition(kRangerType);
        body->properties[kPropertyAppearance] = kRangerAnimation;
        body->SetSequenceId(kRangerSequence);
        auto tunic = m_fake.world.AddDefinition(kTunicType);
        tunic->properties[kPropertyAppearance] = 10000000 + kTunicAnimation;
        m_fake.world.AddDefinition(10000000 + kTunicAnimation)->SetSequenceId(kRangerSequence);

        m_mobile = MakeObject(1, kRangerType);
        m_mobile->SetDirection(4);
        m_mobile->SetWorldPosition(NiPoint3(3.0f, 0.5f, -7.0f));
        m_equipment = std::make_shared<QMObjectComponentEquipment>();
        m_equipment->Attach(m_mobile, nullptr);
        m_mobile->AddComponent(kComponentEquipment, m_equipment);
        m_component = std::make_shared<Mob>();
    }
    void TearDown() override
    {
        m_component->Detach();
        m_component.reset();
        MobAnimTextureCache::Destroy();
        MobAnimTextureCache::SetBudgetBytes(0);
        Mob::ClearAnimationDefinitions();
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
        object->SetSequenceId(static_cast<int32_t>(kRangerSequence));
        m_fake.world.objects[id] = object;
        return object;
    }

    // Attached and built, its sprite node in no layer.
    void AttachAndBuild()
    {
        ASSERT_TRUE(m_component->Attach(m_mobile, nullptr));
        m_component->BuildNode();
        ASSERT_NE(nullptr, m_component->GetSpriteNode());
    }

    bool m_ownsAssets = false;
    ScopedFakeObjectWorld m_fake;
    // Frame events and skipped frames added before the first attach reach the definition.
    std::shared_ptr<QMAnimationSequence> m_sequence;
    std::shared_ptr<QMObject> m_mobile;
    std::shared_ptr<QMObjectComponentEquipment> m_equipment;
    std::shared_ptr<Mob> m_component;
};
} // namespace

TEST_F(MobDrawTest, AttachRefusesBodyZeroAndStartsAtTheDisplayFacing)
{
    auto nobody = MakeObject(7, Mob::kNoBodyType);
    Mob refused;
    EXPECT_FALSE(refused.Attach(nobody, nullptr));
    EXPECT_FALSE(refused.Attach(nullptr, nullptr));

    ASSERT_TRUE(m_component->Attach(m_mobile, nullptr));
    EXPECT_EQ(4, m_component->GetDisplayFacing());
    EXPECT_EQ(4, m_component->GetDisplayDirection());
    ASSERT_EQ(1u, m_component->GetLayers().size());
    EXPECT_NE(nullptr, m_component->GetFrameSource());
}

TEST_F(MobDrawTest, TheFrameOfActionDirectionAndTimeIsComposed)
{
    m_equipment->SetLayerItem(20, 5);
    auto tunic = MakeObject(20, kTunicType);
    ASSERT_TRUE(m_component->Attach(m_mobile, nullptr));
    const struct
    {
        std::string name;
        int32_t direction;
        float time;
        uint16_t number; // frame number within the idle range; its width
        bool mirrored;
    } cases[] = {
        {"south-east, first frame", 4, 0.0f, 5, false},
        {"south-east, third frame", 4, 0.25f, 7, false},
        {"south (stored), first frame", 3, 0.0f, 1, false},
        {"north-east drawn as the mirrored stored west", 1, 0.0f, 9, true},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(m_component->SetDirection(c.direction)) << c.name;
        m_component->SetCurrentTime(c.time);
        m_component->ComposeFrame();
        const MobDrawRecords& records = m_component->GetDrawRecords();
        ASSERT_EQ(2u, records.size()) << c.name << ": body and tunic";
        for (const MobDrawRecord& record : records)
        {
            EXPECT_EQ(c.number, record.frame.number) << c.name;
            EXPECT_EQ(c.number, record.frame.right) << c.name;
            EXPECT_EQ(c.mirrored, record.mirrored) << c.name;
            EXPECT_EQ(0, record.x) << c.name;
            EXPECT_EQ(10, record.y) << c.name;
        }
    }
}

TEST_F(MobDrawTest, ALayerIsDrawnThroughItsHuedPaletteAndAHueChangeRebuildsIt)
{
    m_equipment->SetLayerItem(20, 5);
    auto tunic = MakeObject(20, kTunicType);
    ASSERT_TRUE(m_component->Attach(m_mobile, nullptr));
    m_component->ComposeFrame();
    const std::shared_ptr<PaletteData> plain = m_component->GetDrawRecords().at(1).palette;
    ASSERT_NE(nullptr, plain);
    tunic->SetHue(33);
    m_component->OnObjectChanged(3);
    EXPECT_TRUE(m_component->IsAppearanceDirty());
    m_component->ComposeFrame();
    const MobDrawRecords& records = m_component->GetDrawRecords();
    ASSERT_EQ(2u, records.size());
    EXPECT_NE(plain, records[1].palette);
    EXPECT_EQ(33, m_component->GetLayers().at(1).paletteHue);
    EXPECT_EQ(0, m_component->GetLayers().at(0).paletteHue);
}

TEST_F(MobDrawTest, DirectionEightIsRefusedAndTheSameActionKeepsItsTime)
{
    ASSERT_TRUE(m_component->Attach(m_mobile, nullptr));
    EXPECT_FALSE(m_component->SetDirection(8));
    EXPECT_FALSE(m_component->SetDirection(-1));
    EXPECT_EQ(4, m_component->GetDisplayDirection());
    m_component->ComposeFrame();
    EXPECT_TRUE(m_component->SetDirection(4));
    EXPECT_FALSE(m_component->AreFramesDirty());

    m_component->SetCurrentTime(0.3f);
    EXPECT_TRUE(m_component->SetAction(kRangerIdle));
    EXPECT_FLOAT_EQ(0.3f, m_component->GetCurrentTime());
    EXPECT_TRUE(m_component->SetAction(kRangerWalk));
    EXPECT_FLOAT_EQ(0.0f, m_component->GetCurrentTime());
    // An action without a frame set in this direction is refused; the walk plays on.
    EXPECT_FALSE(m_component->SetAction(44));
    EXPECT_EQ(kRangerWalk, m_component->GetCurrentAction());
}

TEST_F(MobDrawTest, TimeAdvancesWrapsAndHolds)
{
    const struct
    {
        std::string name;
        int32_t action;
        int32_t next;
        bool hold;
        float step;
        int32_t expectedAction;
        float expectedTime;
        bool expectedStopped;
    } cases[] = {
        {"within the action", kRangerIdle, kRangerIdle, false, 0.1f, kRangerIdle, 0.1f, false},
        {"two and a half passes wrap twice", kRangerIdle, kRangerIdle, false, 1.0f, kRangerIdle, 0.2f, false},
        {"the end goes on to the next action", kRangerIdle, kRangerWalk, false, 0.5f, kRangerWalk, 0.1f,
         false},
        {"holding the last frame stops", kRangerIdle, kRangerIdle, true, 0.5f, kRangerIdle, 0.0f, true},
        {"no duration stands still", kRangerFrozen, kRangerIdle, false, 0.3f, kRangerFrozen, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        AttachAndBuild();
        m_component->SetAction(c.action);
        m_component->SetCurrentTime(0.0f);
        ASSERT_TRUE(m_component->SetNextAction(c.next)) << c.name;
        m_component->SetHoldLastFrame(c.hold);
        m_component->Update(c.step);
        EXPECT_EQ(c.expectedAction, m_component->GetCurrentAction()) << c.name;
        EXPECT_NEAR(c.expectedTime, m_component->GetCurrentTime(), 1e-5f) << c.name;
        EXPECT_EQ(c.expectedStopped, m_component->IsStopped()) << c.name;
        if (c.expectedStopped)
        {
            // Stopped, it does not advance again.
            m_component->Update(0.1f);
            EXPECT_NEAR(c.expectedTime, m_component->GetCurrentTime(), 1e-5f) << c.name;
        }
        m_component->Detach();
        m_component = std::make_shared<Mob>();
    }
}

TEST_F(MobDrawTest, AHugeStepEndsWithinOnePassOfTheAction)
{
    AttachAndBuild();
    m_component->Update(1.0e7f);
    EXPECT_GE(m_component->GetCurrentTime(), 0.0f);
    EXPECT_LT(m_component->GetCurrentTime(), 0.4f);
}

TEST_F(MobDrawTest, AVendorHoldsStillInIdleAndInItsTwoStillActions)
{
    constexpr uint64_t kGoodsId = 0x77;
    const struct
    {
        std::string name;
        uint8_t notoriety;
        bool goods; // something on the vendor layer 26
        int32_t action;
        bool moves;
    } cases[] = {
        {"a vendor in idle", 7, true, kRangerIdle, false},
        {"a vendor in action 5", 7, true, kRangerBow, false},
        {"a vendor in action 6", 7, true, kRangerWave, false},
        {"a vendor walking", 7, true, kRangerWalk, true},
        {"a plain npc without goods in idle", 7, false, kRangerIdle, true},
        {"a murderer with goods in idle", 6, true, kRangerIdle, true},
        {"a plain npc without goods in action 6", 7, false, kRangerWave, true},
    };
    auto status = std::make_shared<QMObjectComponentMobileStatus>();
    m_mobile->AddComponent(kComponentStatus, status);
    for (const auto& c : cases)
    {
        status->GetStatusBlock().Notoriety = c.notoriety;
        m_equipment->SetLayerItem(c.goods ? kGoodsId : 0, 26);
        AttachAndBuild();
        ASSERT_TRUE(m_component->SetAction(c.action)) << c.name;
        m_component->ComposeFrame();
        m_component->Update(0.05f);
        EXPECT_NEAR(c.moves ? 0.05f : 0.0f, m_component->GetCurrentTime(), 1e-6f) << c.name;
        EXPECT_EQ(c.moves, m_component->AreFramesDirty()) << c.name;
        m_component->Detach();
        m_component = std::make_shared<Mob>();
    }

    // A vendor walking to its stall stops moving as soon as it wraps into idle.
    status->GetStatusBlock().Notoriety = 7;
    m_equipment->SetLayerItem(kGoodsId, 26);
    AttachAndBuild();
    ASSERT_TRUE(m_component->SetAction(kRangerWalk));
    ASSERT_TRUE(m_component->SetNextAction(kRangerIdle));
    m_component->Update(0.55f);
    ASSERT_EQ(kRangerIdle, m_component->GetCurrentAction());
    EXPECT_NEAR(0.05f, m_component->GetCurrentTime(), 1e-5f);
    m_component->Update(0.1f);
    EXPECT_NEAR(0.05f, m_component->GetCurrentTime(), 1e-5f);
}

TEST_F(MobDrawTest, RefusedFrameEventsKeepTheTimeWhereItWas)
{
    // Idle plays an event on its frame 1 and refuses on frame 2; the walk refuses on frame 1 and
    // skips its last two frames; the wave skips frames 1 and 2 and refuses on frame 3.
    auto log = std::make_shared<std::vector<std::string>>();
    m_sequence->AddFrameEffects(kRangerIdle, 1, MakeRecordingEffects(log, {"idle 1"}));
    m_sequence->AddFrameEffects(kRangerIdle, 2, MakeRecordingEffects(log, {"idle 2"}, true));
    m_sequence->AddFrameEffects(kRangerWalk, 1, MakeRecordingEffects(log, {"walk 1"}, true));
    m_sequence->FlagFrame(kRangerWalk, 3);
    m_sequence->FlagFrame(kRangerWalk, 4);
    m_sequence->AddFrameEffects(kRangerWave, 2, MakeRecordingEffects(log, {"wave 2"}));
    m_sequence->AddFrameEffects(kRangerWave, 3, MakeRecordingEffects(log, {"wave 3"}, true));
    m_sequence->FlagFrame(kRangerWave, 1);
    m_sequence->FlagFrame(kRangerWave, 2);
    const struct
    {
        std::string name;
        int32_t action;
        int32_t next;
        float start;
        float step;
        int32_t expectedAction;
        float expectedTime;
        std::vector<std::string> played;
    } cases[] = {
        {"events that allow let the time advance",
         kRangerIdle,
         kRangerIdle,
         0.0f,
         0.15f,
         kRangerIdle,
         0.15f,
         {"idle 1"}},
        {"a refusal within the action keeps the time",
         kRangerIdle,
         kRangerIdle,
         0.15f,
         0.1f,
         kRangerIdle,
         0.15f,
         {"idle 2"}},
        // The wrap has already made the walk current when its event refuses.
        {"a refusal after the wrap keeps the old time in the next action",
         kRangerIdle,
         kRangerWalk,
         0.35f,
         0.2f,
         kRangerWalk,
         0.35f,
         {"walk 1"}},
        {"skipped frames are stepped over and wrap at the end",
         kRangerWalk,
         kRangerWalk,
         0.25f,
         0.1f,
         kRangerWalk,
         0.05f,
         {}},
        {"a refusal in a skipped frame keeps the last step taken",
         kRangerWave,
         kRangerWave,
         0.0f,
         0.15f,
         kRangerWave,
         0.25f,
         {"wave 2", "wave 3"}},
    };
    for (const auto& c : cases)
    {
        AttachAndBuild();
        ASSERT_TRUE(m_component->SetAction(c.action)) << c.name;
        ASSERT_TRUE(m_component->SetNextAction(c.next)) << c.name;
        m_component->SetCurrentTime(c.start);
        log->clear();
        m_component->Update(c.step);
        EXPECT_EQ(c.expectedAction, m_component->GetCurrentAction()) << c.name;
        EXPECT_NEAR(c.expectedTime, m_component->GetCurrentTime(), 1e-5f) << c.name;
        EXPECT_EQ(c.played, *log) << c.name;
        m_component->Detach();
        m_component = std::make_shared<Mob>();
    }
}

TEST_F(MobDrawTest, AfterAWrapSkippedFramesWrapOnTheNewActionsLength)
{
    // The walk (0.5 s) skips its frame 3 only. Wrapped from idle (0.4 s) onto walk frame 3, the
    // skip lands on the walk's frame 4 at 0.45 s: past idle's length but inside the walk's, so the
    // walk's last frame is shown rather than a jump back to its first.
    m_sequence->FlagFrame(kRangerWalk, 3);
    AttachAndBuild();
    ASSERT_TRUE(m_component->SetAction(kRangerIdle));
    ASSERT_TRUE(m_component->SetNextAction(kRangerWalk));
    m_component->SetCurrentTime(0.35f);
    m_component->Update(0.4f);
    EXPECT_EQ(kRangerWalk, m_component->GetCurrentAction());
    EXPECT_NEAR(0.45f, m_component->GetCurrentTime(), 1e-5f);
}

TEST_F(MobDrawTest, TheSpriteQuadSpansTheComposedBoxFromTheDrawOffset)
{
    AttachAndBuild();
    MobAnimTriShape* const shape = m_component->GetSpriteShape();
    ASSERT_NE(nullptr, shape);
    ASSERT_TRUE(shape->PrepareDraw());
    ASSERT_NE(nullptr, shape->GetTexture());
    // The idle frame 5 (5 x 10) at y = 10: box left -1, top -21, right 6, bottom -9; texture 8 x 16.
    EXPECT_EQ(8u, shape->GetTexture()->GetWidth());
    EXPECT_EQ(16u, shape->GetTexture()->GetHeight());
    const float s = MobAnimTriShape::kTexelSize;
    const NiPoint3 base = m_component->GetDrawOffset();
    const NiPoint3* const v = shape->GetModelData()->GetVertices();
    // Camera up is y and right is z here.
    EXPECT_NEAR(base.y + 0.71f + 21.0f * s, v[0].y, 1e-5f);
    EXPECT_NEAR(base.z + 0.71f - 1.0f * s, v[0].z, 1e-5f);
    EXPECT_NEAR(base.z + 0.71f + 6.0f * s, v[1].z, 1e-5f);
    EXPECT_NEAR(base.y + 0.71f + 9.0f * s, v[2].y, 1e-5f);
    // The first slice is shifted one unit along x and back along z.
    EXPECT_NEAR(base.x + 1.0f, v[4].x, 1e-5f);
    EXPECT_NEAR(base.z + 0.71f - 1.0f * s - 1.0f, v[4].z, 1e-5f);
    const NiPoint2* const uv = shape->GetModelData()->GetTextureSet(0);
    EXPECT_FLOAT_EQ(7.0f / 8.0f, uv[3].x);
    EXPECT_FLOAT_EQ(12.0f / 16.0f, uv[3].y);
}

TEST_F(MobDrawTest, ThePickNodeFollowsTheQuadAndIsDroppedWithTheNodes)
{
    AttachAndBuild();
    NiPointer<NiNode> pickParent = new NiNode;
    m_component->CreatePickNode(pickParent, false);
    ASSERT_NE(nullptr, m_component->GetPickNode());
    EXPECT_EQ(pickParent, m_component->GetPickNode()->GetParent());
    NiPoint3 corners[4];
    EXPECT_FALSE(m_component->GetPickCorners(corners));
    ASSERT_TRUE(m_component->GetSpriteShape()->PrepareDraw());
    ASSERT_TRUE(m_component->GetPickCorners(corners));
    // Relative to the mobile: the foliage fade and the overhead anchor add its world position.
    EXPECT_EQ(m_component->GetSpriteShape()->GetModelData()->GetVertices()[0], corners[0]);
    EXPECT_NE(NiPoint3(0.0f, 0.0f, 0.0f), m_component->GetPickNode()->GetTranslate());
    NiPointer<QMObjectCollisionNode> pick = m_component->GetPickNode();
    m_component->RemoveNode();
    EXPECT_EQ(nullptr, m_component->GetPickNode());
    EXPECT_EQ(nullptr, m_component->GetSpriteNode());
    EXPECT_FALSE(m_component->IsInScene());
}

TEST_F(MobDrawTest, ShadowsAreBuiltOnlyWhileTheSwitchIsOn)
{
    for (const bool on : {false, true})
    {
        SetMobileShadowsOn(on);
        AttachAndBuild();
        EXPECT_EQ(on, m_component->GetShadowNode() != nullptr);
        if (on)
        {
            MobAnimTriShape* const shadow = m_component->GetShadowShape();
            ASSERT_TRUE(shadow->PrepareDraw());
            const NiPoint3* const v = shadow->GetModelData()->GetVertices();
            // The lower corners stand where the sprite's would; the upper ones lean to the right
            // (right' = cos a x right - sin a x up with a < 0 and up > 0).
            const float s = MobAnimTriShape::kTexelSize;
            const float lowerRight = 0.71f - 1.0f * s;
            const float upperUp = 0.71f + 21.0f * s;
            const float a = MobAnimTriShape::kShadowSkew;
            EXPECT_NEAR(std::cos(a) * lowerRight - std::sin(a) * upperUp, v[0].z - v[2].z + lowerRight,
                        1e-4f);
            EXPECT_GT(v[0].z, v[2].z);
        }
        m_component->Detach();
        m_component = std::make_shared<Mob>();
    }
    SetMobileShadowsOn(false);
}

TEST_F(MobDrawTest, JobsBuildMobilesWhileTheMainThreadDrawsThemAndChangesFacingsAndHues)
{
    QMSceneGraph::CreateLayers();
    SetMobileShadowsOn(true);
    constexpr int kWorkers = 4;
    constexpr int kMobilesPerWorker = 50;
    constexpr uint32_t kBudget = 64u << 10;
    MobAnimTextureCache::SetBudgetBytes(kBudget);
    std::vector<std::shared_ptr<Mob>> mobiles;
    std::vector<std::shared_ptr<QMObject>> owners;
    for (int i = 0; i < kWorkers * kMobilesPerWorker; ++i)
    {
        const auto id = static_cast<uint64_t>(100 + i * 2);
        auto owner = MakeObject(id, kRangerType);
        owner->SetDirection(i % 8);
        auto equipment = std::make_shared<QMObjectComponentEquipment>();
        equipment->Attach(owner, nullptr);
        owner->AddComponent(kComponentEquipment, equipment);
        auto tunic = MakeObject(id + 1, kTunicType);
        tunic->SetHue(static_cast<uint32_t>(i % 5));
        equipment->SetLayerItem(id + 1, 5);
        auto mobile = std::make_shared<Mob>();
        ASSERT_TRUE(mobile->Attach(owner, nullptr));
        owners.push_back(owner);
        mobiles.push_back(mobile);
    }
    std::atomic<int> built{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
    {
        workers.emplace_back(
            [&, w]
            {
                for (int i = 0; i < kMobilesPerWorker; ++i)
                {
                    mobiles[static_cast<size_t>(w * kMobilesPerWorker + i)]->BuildNode();
                    ++built;
                }
            });
    }
    uint32_t largest = 0;
    int frame = 0;
    const auto drawLayer = [&]
    {
        QMSceneGraph::LayerLock lock(Mob::kMobileLayer, false);
        const NiPointer<NiNode> root = QMSceneGraph::GetLayer(Mob::kMobileLayer);
        for (uint32_t c = 0; root != nullptr && c < root->GetArrayCount(); ++c)
        {
            auto* const node = dynamic_cast<NiNode*>(root->GetAt(c));
            auto* const shape = node != nullptr && node->GetArrayCount() > 0
                                    ? dynamic_cast<MobAnimTriShape*>(node->GetAt(0))
                                    : nullptr;
            if (shape == nullptr || shape->GetOwner() == nullptr)
                continue;
            // Only what is in the layer is touched: its build is over.
            QMObjectComponentAnimationMob* const owner = shape->GetOwner();
            if (frame % 3 == 0)
                owner->SetDirection((owner->GetDisplayDirection() + 1) % 8);
            if (frame % 5 == 0)
                owner->OnObjectChanged(3);
            shape->PrepareDraw();
            if (shape->GetTexture() != nullptr)
                largest = std::max(largest, shape->GetTexture()->GetByteSize());
        }
    };
    while (built.load() < kWorkers * kMobilesPerWorker)
    {
        drawLayer();
        ++frame;
        EXPECT_LE(MobAnimTextureCache::GetInstance()->GetBytesUsed(), uint64_t{kBudget} + largest);
        // Frames come apart in time, as the client's do: the layer lock lets a waiting writer in
        // only between readers, and a loop without a gap can keep the builders out for ever.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& worker : workers)
        worker.join();
    drawLayer();
    EXPECT_LE(MobAnimTextureCache::GetInstance()->GetBytesUsed(), uint64_t{kBudget} + largest);

    size_t inLayer = 0;
    {
        QMSceneGraph::LayerLock lock(Mob::kMobileLayer, false);
        const NiPointer<NiNode> root = QMSceneGraph::GetLayer(Mob::kMobileLayer);
        for (uint32_t c = 0; c < root->GetArrayCount(); ++c)
            inLayer += root->GetAt(c) != nullptr ? 1 : 0;
    }
    // A sprite and a shadow node each.
    EXPECT_EQ(mobiles.size() * 2, inLayer);
    for (const auto& mobile : mobiles)
    {
        EXPECT_FALSE(mobile->GetDrawRecords().empty());
        mobile->Detach();
    }
    SetMobileShadowsOn(false);
    QMSceneGraph::DestroyLayers();
}

TEST_F(MobDrawTest, TheScaleComesFromTheBodysDefinitionAndSizesTheQuad)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        bool withDefinition;
        float value;
        float expected;
    } cases[] = {
        {"no definition", false, 0.0f, 1.0f},
        {"plain", true, 1.0f, 1.0f},
        {"double", true, 2.0f, 2.0f},
        {"small", true, 0.5f, 0.5f},
        // The quad's slices divide by the scale: values that cannot size a picture fall back.
        {"zero", true, 0.0f, 1.0f},
        {"negative", true, -1.5f, 1.0f},
        {"infinite", true, inf, 1.0f},
        {"not a number", true, std::numeric_limits<float>::quiet_NaN(), 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto definition = m_fake.world.AddDefinition(kRangerType);
        definition->properties[kPropertyAppearance] = kRangerAnimation;
        definition->SetSequenceId(kRangerSequence);
        definition->SetFirstValue(c.value);
        ASSERT_TRUE(m_component->Attach(m_mobile, c.withDefinition ? definition : nullptr));
        EXPECT_FLOAT_EQ(c.expected, m_component->GetScale());
        m_component->BuildNode();
        MobAnimTriShape* const shape = m_component->GetSpriteShape();
        ASSERT_NE(nullptr, shape);
        ASSERT_TRUE(shape->PrepareDraw());
        // The idle frame's box is 7 texels wide (left -1, right 6) and 12 high (top -21, bottom -9).
        const float s = c.expected * MobAnimTriShape::kTexelSize;
        const NiPoint3* const v = shape->GetModelData()->GetVertices();
        EXPECT_NEAR(7.0f * s, v[1].z - v[0].z, 1e-5f);
        EXPECT_NEAR(12.0f * s, v[0].y - v[2].y, 1e-5f);
        m_component->Detach();
        m_component = std::make_shared<Mob>();
    }
}

TEST_F(MobDrawTest, TheStandingHeightFollowsTheSurfaceAndLowersTheShadow)
{
    FlatGroundWorld ground;
    const ScopedService<IWorldViewerWorld> groundSlot(&ground);
    SetMobileShadowsOn(true);
    m_mobile->SetPosition(QMCellPosition{100, 200, 12});
    ground.ground = 3;
    AttachAndBuild();
    // Attaching takes the mobile's own height, whatever the surface below.
    EXPECT_EQ(12, m_component->GetStandingHeight());
    MobAnimTriShape* const shadow = m_component->GetShadowShape();
    ASSERT_NE(nullptr, shadow);
    ASSERT_TRUE(shadow->PrepareDraw());
    // Camera up is y here: a shadow standing where the mobile stands is the reference.
    const float standingUp = shadow->GetModelData()->GetVertices()[2].y;
    const float k = MobAnimTriShape::kCellHeight;
    const struct
    {
        const char* name;
        int32_t z;
        int32_t ground;
        int32_t standing;
    } cases[] = {
        {"on the ground", 12, 12, 12},
        {"above a lower surface", 12, 3, 3},
        {"on a raised surface", 0, 8, 8},
        {"deep below zero", -40, -60, -60},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_mobile->SetPosition(QMCellPosition{100, 200, c.z});
        ground.ground = c.ground;
        m_component->OnObjectChanged(0);
        EXPECT_EQ(c.standing, m_component->GetStandingHeight());
        ASSERT_TRUE(shadow->PrepareDraw());
        const float d = static_cast<float>(c.z - c.standing) * k * k;
        EXPECT_NEAR(standingUp - d, shadow->GetModelData()->GetVertices()[2].y, 1e-4f);
    }
    SetMobileShadowsOn(false);
}

TEST(MobStandingHeightTest, WithoutAWorldAPointStandsAtItsOwnHeight)
{
    IWorldViewerWorld world;
    for (const int32_t z : {-128, -5, 0, 40, 127})
        EXPECT_EQ(z, world.GetStandingHeight(10, 20, z));
}

TEST_F(MobDrawTest, ThePickNodeCarriesItsFlagsAndIsFoundByAPickThatSkipsCulledObjects)
{
    AttachAndBuild();
    NiPointer<NiNode> pickParent = new NiNode;
    m_component->CreatePickNode(pickParent, false);
    QMObjectCollisionNode* const node = m_component->GetPickNode();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(Mob::kPickFlags, node->GetFlags());
    EXPECT_FALSE(node->GetAppCulled());
    ASSERT_TRUE(m_component->GetSpriteShape()->PrepareDraw());
    pickParent->Update(0.0f);

    NiPoint3 corners[4];
    ASSERT_TRUE(m_component->GetPickCorners(corners));
    const NiPoint3 centre = node->GetTranslate() + (corners[0] + corners[3]) * 0.5f;
    NiPick pick;
    pick.SetPickRoot(pickParent);
    pick.SetGather(NiPick::GATHER_ALL);
    pick.SetOrder(NiPick::ORDER_BY_DISTANCE);
    pick.SetTest(NiPick::TEST_TRIANGLES);
    pick.SetSpace(NiPick::SPACE_WORLD);
    pick.SetFrontFacesOnly(true);
    pick.SetSkipAppCulled(true);
    pick.SetWantTexCoord(true);
    // The world viewer's pick options; the ray runs along the camera's view through the quad.
    const NiPoint3 direction(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(pick.PickObjects(centre - direction * 10.0f, direction));
    ASSERT_EQ(1u, pick.GetHitArray().GetUsed());
    EXPECT_EQ(node, pick.GetHitArray().GetHit(0)->m_spHitObject);

    // Culled, the same node is passed over: the pick does observe the cull bit.
    node->SetAppCulled(true);
    EXPECT_FALSE(pick.PickObjects(centre - direction * 10.0f, direction));
}

TEST_F(MobDrawTest, APositionOffsetOnTheMountsFramePlacesTheRider)
{
    constexpr uint32_t kPonySequence = 82;
    constexpr uint32_t kPonyAnimation = 412;
    constexpr uint32_t kPonyType = 16031;
    constexpr uint64_t kPonyId = 50;
    // The pony's own rider offsets: 3 right, 4 up in every direction.
    DirectionOffsets ponyBase;
    ponyBase.smallX.fill(3);
    ponyBase.smallY.fill(4);
    auto pony = std::make_shared<QMAnimationSequence>(kPonySequence, ponyBase);
    bool ok = true;
    pony->DefineAction(kRangerIdle, 4, NoActionOffsets(), 10.0f, ok);
    pony->GetOrCreateLookup(1, 0, nullptr).SetMovementActions(0, kRangerIdle, kRangerIdle);
    ASSERT_TRUE(ok);
    // Only the first idle frame carries a rider place (after an effect of another kind).
    auto place = std::make_shared<QMPositionOffsetDefinition>();
    for (uint32_t d = 0; d < 8; ++d)
        place->SetEntry(d, 10 + static_cast<int32_t>(d), -20 - static_cast<int32_t>(d));
    auto effects = std::make_shared<BinaryQMEffectDefinitionCollection>();
    effects->Append(std::make_shared<QMWaitCollectionDefinition>());
    effects->Append(place);
    pony->AddFrameEffects(kRangerIdle, 0, effects);
    PutAsset(kPonySequence, kResourceAnimationSequence, pony);
    PutFrameTable(kPonyAnimation, kRangerIdle, 20, false);
    m_fake.world.AddDefinition(kPonyType)->properties[kPropertyAppearance] = 10000000 + kPonyAnimation;
    m_fake.world.AddDefinition(10000000 + kPonyAnimation)->SetSequenceId(kPonySequence);
    auto mount = MakeObject(kPonyId, kPonyType);
    mount->SetSequenceId(static_cast<int32_t>(kPonySequence));
    m_equipment->SetLayerItem(kPonyId, Mob::kMountLayer);
    m_fake.world.mounted.insert(1);
    ASSERT_TRUE(m_component->Attach(m_mobile, nullptr));
    ASSERT_TRUE(m_component->HasMount());

    const struct
    {
        const char* name;
        int32_t direction;
        float time;
        int32_t rx;
        int32_t ry;
    } cases[] = {
        {"first frame, facing 4", 4, 0.05f, 14, -24},
        {"first frame, facing 1", 1, 0.05f, 11, -21},
        {"first frame, facing 7", 7, 0.0f, 17, -27},
        {"second frame keeps the pony's offsets", 4, 0.15f, 3, 4},
        {"last frame keeps the pony's offsets", 2, 0.35f, 3, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_component->SetDirection(c.direction));
        m_component->SetCurrentTime(c.time);
        m_component->ComposeFrame();
        const MobDrawRecords& records = m_component->GetDrawRecords();
        // The rider's body, then the pony: the pony stands at the base, the rider at base + offset.
        ASSERT_EQ(2u, records.size());
        EXPECT_EQ(c.rx, records[0].x - records[1].x);
        EXPECT_EQ(c.ry, records[0].y - records[1].y);
    }
}
