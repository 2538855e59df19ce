// World object: position to world position, change notifications, component order and the
// queries derived from type, flags and definition.
#include "world/objects/QMObject.h"
#include "tests/support/world/FakeObjectWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

class QMObjectTest : public ::testing::Test
{
protected:
    std::shared_ptr<QMObject> MakeObject(uint64_t id, uint32_t type)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        fake.world.objects[id] = object;
        return object;
    }

    void Record(const std::shared_ptr<QMObject>& object, int32_t type)
    {
        auto component = std::make_shared<RecordingComponent>(type, log);
        component->Attach(object, nullptr);
        ASSERT_TRUE(object->AddComponent(type, component));
    }

    // Declared before the fake world, whose objects write into it while they die.
    std::vector<std::string> log;
    ScopedFakeObjectWorld fake;
};

TEST_F(QMObjectTest, SetPositionDerivesWorldPositionAlongTheHeightAxis)
{
    fake.world.heightAxis = NiPoint3(0.5f, 2.0f, -0.25f);
    auto object = MakeObject(1, 100);
    object->SetPosition({100, 200, 10});

    const float h = -(10.0f * 0.12856454f);
    EXPECT_EQ((QMCellPosition{100, 200, 10}), object->GetPosition());
    EXPECT_FLOAT_EQ(100.0f + 0.5f * h, object->GetWorldPosition().x);
    EXPECT_FLOAT_EQ(2.0f * h, object->GetWorldPosition().y);
    EXPECT_FLOAT_EQ(-200.0f - 0.25f * h, object->GetWorldPosition().z);
}

TEST_F(QMObjectTest, SetPositionAtHeightZeroIgnoresTheHeightAxis)
{
    fake.world.heightAxis = NiPoint3(3.0f, 7.0f, -5.0f);
    auto object = MakeObject(1, 100);
    object->SetPosition({12, 34, 0});
    EXPECT_EQ(NiPoint3(12.0f, 0.0f, -34.0f), object->GetWorldPosition());
}

TEST_F(QMObjectTest, SetPositionNotifiesCellThenWorldChangeOnlyWhenItChanges)
{
    auto object = MakeObject(1, 100);
    Record(object, 0);
    Record(object, 11);

    object->SetPosition({5, 6, 0});
    EXPECT_EQ(
        (std::vector<std::string>{"change 0 to 0", "change 0 to 11", "change 1 to 0", "change 1 to 11"}),
        log);

    log.clear();
    object->SetPosition({5, 6, 0});
    EXPECT_TRUE(log.empty());

    // Only the height moves: the world position still changes along the axis.
    object->SetPosition({5, 6, 4});
    EXPECT_EQ(
        (std::vector<std::string>{"change 0 to 0", "change 0 to 11", "change 1 to 0", "change 1 to 11"}),
        log);
}

TEST_F(QMObjectTest, CellChangeIsRaisedBeforeTheWorldPositionIsDerived)
{
    auto object = MakeObject(1, 100);
    NiPoint3 seen(-1.0f, -1.0f, -1.0f);
    struct Probe : RecordingComponent
    {
        Probe(std::vector<std::string>& log, NiPoint3& seen, IQMObject& owner)
            : RecordingComponent(3, log), m_seen(seen), m_object(owner)
        {
        }
        void OnObjectChanged(int32_t change) override
        {
            if (change == kChangePosition)
            {
                m_seen = m_object.GetWorldPosition();
            }
        }
        NiPoint3& m_seen;
        IQMObject& m_object;
    };
    object->AddComponent(3, std::make_shared<Probe>(log, seen, *object));
    object->SetPosition({9, 9, 0});
    EXPECT_EQ(NiPoint3(0.0f, 0.0f, 0.0f), seen);
    EXPECT_EQ(NiPoint3(9.0f, 0.0f, -9.0f), object->GetWorldPosition());
}

TEST_F(QMObjectTest, SetPositionWithoutWorldViewerDoesNothing)
{
    ServiceSlot<IWorldViewerAccess>::Install(nullptr);
    auto object = MakeObject(1, 100);
    Record(object, 0);
    object->SetPosition({5, 6, 7});
    EXPECT_EQ((QMCellPosition{0, 0, 0}), object->GetPosition());
    EXPECT_EQ(NiPoint3(0.0f, 0.0f, 0.0f), object->GetWorldPosition());
    EXPECT_TRUE(log.empty());
}

struct ChangeCase
{
    const char* name;
    int32_t code;
    std::function<void(QMObject&)> change;
    std::function<void(QMObject&)> repeat;
};

TEST_F(QMObjectTest, EverySetterRaisesItsChangeCodeOnlyOnARealChange)
{
    const ChangeCase cases[] = {
        {"world position", kChangeWorldPosition,
         [](QMObject& o) { o.SetWorldPosition(NiPoint3(1.0f, 2.0f, 3.0f)); },
         [](QMObject& o) { o.SetWorldPosition(NiPoint3(1.0f, 2.0f, 3.0f)); }},
        {"direction", kChangeDirection, [](QMObject& o) { o.SetDirection(3); },
         [](QMObject& o) { o.SetDirection(3); }},
        {"hue", kChangeHue, [](QMObject& o) { o.SetHue(0x44); }, [](QMObject& o) { o.SetHue(0x44); }},
        {"amount", kChangeAmount, [](QMObject& o) { o.SetAmount(20); }, [](QMObject& o) { o.SetAmount(20); }},
        {"container", kChangeContainer, [](QMObject& o) { o.SetContainerId(77); },
         [](QMObject& o) { o.SetContainerId(77); }},
        {"status flags", kChangeStatusFlags, [](QMObject& o) { o.SetStatusFlags(0x24); },
         [](QMObject& o) { o.SetStatusFlags(0x24); }},
    };
    uint64_t id = 1;
    for (const ChangeCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto object = MakeObject(id++, 100);
        log.clear();
        Record(object, 4);
        test.change(*object);
        EXPECT_EQ((std::vector<std::string>{"change " + std::to_string(test.code) + " to 4"}), log);
        log.clear();
        test.repeat(*object);
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(QMObjectTest, StoredValuesOfTheConstructionRaiseNoChange)
{
    auto object = MakeObject(1, 100);
    Record(object, 4);
    object->SetHue(0);
    object->SetAmount(1);
    object->SetContainerId(0);
    object->SetStatusFlags(0);
    object->SetDirection(kDirectionNone);
    object->SetWorldPosition(NiPoint3(0.0f, 0.0f, 0.0f));
    // Setters without a change code store silently.
    object->SetType(5);
    object->SetWearerId(9);
    object->SetGridIndex(3);
    object->SetStackIndex(10);
    EXPECT_TRUE(log.empty());
}

TEST_F(QMObjectTest, NotifyChangedVisitsComponentsInAscendingTypeOrder)
{
    auto object = MakeObject(1, 100);
    for (int32_t type : {11, 5, 0, 2})
    {
        Record(object, type);
    }
    object->NotifyChanged(kChangeAnimation);
    EXPECT_EQ((std::vector<std::string>{"change 6 to 0", "change 6 to 2", "change 6 to 5", "change 6 to 11"}),
              log);
}

TEST_F(QMObjectTest, NotifyChangedSurvivesAComponentRemovingAnother)
{
    auto object = MakeObject(1, 100);
    struct Remover : RecordingComponent
    {
        Remover(std::vector<std::string>& log, IQMObject& owner) : RecordingComponent(1, log), m_object(owner)
        {
        }
        void OnObjectChanged(int32_t change) override
        {
            RecordingComponent::OnObjectChanged(change);
            m_object.RemoveComponent(1);
            m_object.RemoveComponent(2);
        }
        IQMObject& m_object;
    };
    object->AddComponent(1, std::make_shared<Remover>(log, *object));
    Record(object, 2);
    Record(object, 5);
    object->NotifyChanged(kChangeHue);
    EXPECT_EQ((std::vector<std::string>{"change 3 to 1", "detach 1", "detach 2 listed", "change 3 to 5"}),
              log);
}

TEST_F(QMObjectTest, DestroyDetachesLowestTypeFirstAfterTakingEachOutOfTheMap)
{
    auto object = MakeObject(1, 100);
    for (int32_t type : {11, 5, 0, 9, 2})
    {
        Record(object, type);
    }
    EXPECT_TRUE(object->Destroy());
    EXPECT_EQ((std::vector<std::string>{"detach 0", "detach 2", "detach 5", "detach 9", "detach 11"}), log);
    EXPECT_FALSE(object->HasComponent(0));
    EXPECT_EQ(nullptr, object->GetComponent(11));
}

TEST_F(QMObjectTest, DestructionDetachesTheComponents)
{
    {
        auto object = std::make_shared<QMObject>();
        Record(object, 6);
        Record(object, 1);
    }
    EXPECT_EQ((std::vector<std::string>{"detach 1", "detach 6"}), log);
}

TEST_F(QMObjectTest, SecondComponentOfATypeIsRefusedAndTheFirstStays)
{
    auto object = MakeObject(1, 100);
    auto first = std::make_shared<RecordingComponent>(5, log);
    auto second = std::make_shared<RecordingComponent>(5, log);
    EXPECT_TRUE(object->AddComponent(5, first));
    EXPECT_FALSE(object->AddComponent(5, second));
    EXPECT_EQ(first, object->GetComponent(5));
}

TEST_F(QMObjectTest, RemoveComponentDetachesWhileListedThenErases)
{
    auto object = MakeObject(1, 100);
    Record(object, 2);
    EXPECT_TRUE(object->RemoveComponent(2));
    EXPECT_EQ((std::vector<std::string>{"detach 2 listed"}), log);
    EXPECT_FALSE(object->HasComponent(2));
    EXPECT_TRUE(object->RemoveComponent(2));
    EXPECT_EQ(1u, log.size());
}

TEST_F(QMObjectTest, TheComponentsVersionChangesWithEveryAdditionAndRemovalOnly)
{
    auto object = MakeObject(1, 100);
    uint64_t version = object->GetComponentsVersion();
    const auto changed = [&]
    {
        const bool different = object->GetComponentsVersion() != version;
        version = object->GetComponentsVersion();
        return different;
    };
    Record(object, 2);
    EXPECT_TRUE(changed()) << "added";
    EXPECT_FALSE(object->AddComponent(2, std::make_shared<RecordingComponent>(2, log)));
    object->GetComponent(2);
    object->NotifyChanged(kChangeWorldPosition);
    EXPECT_FALSE(changed()) << "a refused addition, a lookup and a notification";
    EXPECT_TRUE(object->RemoveComponent(2));
    EXPECT_TRUE(changed()) << "removed";
    EXPECT_TRUE(object->RemoveComponent(2));
    EXPECT_FALSE(changed()) << "nothing to remove";
    Record(object, 4);
    changed();
    EXPECT_TRUE(object->Destroy());
    EXPECT_TRUE(changed()) << "destroyed";
}

TEST_F(QMObjectTest, NearestSupportedDirectionTriesNeighboursAlternately)
{
    struct Case
    {
        int32_t direction;
        uint32_t mask;
        int32_t expected;
    };
    const Case cases[] = {
        {3, 0xFF, 3}, {0, 0xF8, 7}, {2, 0xF8, 3}, {1, 0x01, 0}, {1, 0x04, 2},  {0, 0x20, 5},
        {0, 0x10, 4}, {6, 0x02, 1}, {0, 0x00, 4}, {8, 0xFF, 0}, {-1, 0x80, 7},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.expected, QMObject::NearestSupportedDirection(test.direction, test.mask))
            << test.direction << " mask " << test.mask;
    }
}

TEST_F(QMObjectTest, SetDirectionShowsTheNearestDirectionTheBodySupports)
{
    auto mobile = MakeObject(7, kMobileTypeBase + 200);
    auto body = fake.world.AddDefinition(kMobileTypeBase + 200);
    body->hasSitting = true;
    body->sittingValue1 = 0xF8; // directions 3-7
    auto animation = std::make_shared<FakeMobileAnimation>();
    mobile->AddComponent(kComponentGraphics, animation);

    mobile->SetDirection(1);
    EXPECT_EQ(1, mobile->GetDirection());
    EXPECT_EQ(3, animation->shownDirection);
    EXPECT_EQ(3, mobile->GetDisplayDirection());

    mobile->SetDirection(0);
    EXPECT_EQ(7, animation->shownDirection);
}

TEST_F(QMObjectTest, SetDirectionOfABodyWithoutDirectionMaskShowsTheDirectionItself)
{
    auto mobile = MakeObject(7, kMobileTypeBase + 400);
    fake.world.AddDefinition(kMobileTypeBase + 400);
    auto animation = std::make_shared<FakeMobileAnimation>();
    mobile->AddComponent(kComponentGraphics, animation);
    mobile->SetDirection(2);
    EXPECT_EQ(2, animation->shownDirection);
}

TEST_F(QMObjectTest, DisplayDirectionFollowsTheAnimationOnlyForServerMobiles)
{
    auto clientMobile = MakeObject(MakeObjectId(5, 1), kMobileTypeBase + 400);
    auto animation = std::make_shared<FakeMobileAnimation>();
    animation->shownDirection = 6;
    clientMobile->AddComponent(kComponentGraphics, animation);
    clientMobile->SetDirection(2);
    EXPECT_EQ(2, clientMobile->GetDisplayDirection());
    EXPECT_EQ(nullptr, clientMobile->GetMobileAnimation());
    EXPECT_EQ(6, animation->shownDirection);

    auto sprite = MakeObject(9, kMobileTypeBase + 400);
    sprite->AddComponent(kComponentGraphics, std::make_shared<FakeMobileAnimation>(kGraphicsSprite));
    EXPECT_EQ(nullptr, sprite->GetMobileAnimation());
}

TEST_F(QMObjectTest, DrawOrderKeyCountsMobileFlagBit0AndHeight)
{
    auto mobile = MakeObject(1, kMobileTypeBase + 400);
    mobile->SetPosition({0, 0, -5});
    EXPECT_EQ(124, mobile->GetDrawOrderKey());

    auto item = MakeObject(2, 100);
    item->SetFlags(kObjectFlagBit0);
    EXPECT_EQ(127, item->GetDrawOrderKey());
    item->SetHeight(4);
    EXPECT_EQ(128, item->GetDrawOrderKey());
    item->SetFlags(0);
    EXPECT_EQ(129, item->GetDrawOrderKey());
}

TEST_F(QMObjectTest, MobileTestUsesTypeRangeCountsAsMobileAndCorpseFlag)
{
    auto corpse = MakeObject(1, kMobileTypeBase + 400);
    corpse->SetCorpse(true);
    EXPECT_EQ(10000400u, corpse->GetType());
    EXPECT_FALSE(corpse->IsMobile());

    auto bandage = MakeObject(2, kBandageType);
    EXPECT_FALSE(bandage->IsMobile());
    EXPECT_TRUE(bandage->IsBandage());
    bandage->SetCountsAsMobile(true);
    EXPECT_TRUE(bandage->IsMobile());

    EXPECT_TRUE(MakeObject(3, kMobileTypeBase)->IsMobile());
    EXPECT_FALSE(MakeObject(4, kMobileTypeBase - 1)->IsMobile());
}

TEST_F(QMObjectTest, StackAmountCountsOnlyForStackableObjects)
{
    auto item = MakeObject(1, 100);
    item->SetAmount(50);
    EXPECT_EQ(1, item->GetStackAmount());
    EXPECT_EQ(50, item->GetAmount());
    item->SetFlags(kObjectFlagStackable);
    EXPECT_EQ(50, item->GetStackAmount());
}

TEST_F(QMObjectTest, IdKinds)
{
    auto object = MakeObject(MakeObjectId(0x12345678u, 0), 100);
    EXPECT_TRUE(object->IsServerObject());
    EXPECT_FALSE(object->HasUnassignedId());
    object->SetId(MakeObjectId(0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_FALSE(object->IsServerObject());
    EXPECT_TRUE(object->HasUnassignedId());
    object->SetId(MakeObjectId(0xFFFFFFFEu, 0xFFFFFFFFu));
    EXPECT_FALSE(object->HasUnassignedId());
}

TEST_F(QMObjectTest, FlagBit38IsTheOnlyFlagChangedAtRunTime)
{
    auto object = MakeObject(1, 100);
    object->SetFlags(kObjectFlagContainer | kObjectFlagBit40);
    object->SetFlagBit38(true);
    EXPECT_TRUE(object->HasFlagBit38());
    EXPECT_EQ(kObjectFlagContainer | kObjectFlagBit40 | kObjectFlagBit38, object->GetFlags());
    object->SetFlagBit38(false);
    EXPECT_EQ(kObjectFlagContainer | kObjectFlagBit40, object->GetFlags());
    EXPECT_TRUE(object->IsContainer());
    EXPECT_TRUE(object->HasFlagBit40());
}

TEST_F(QMObjectTest, MovableRules)
{
    fake.world.AddDefinition(100)->properties[kPropertyWeight] = 91;
    fake.world.AddDefinition(101)->properties[kPropertyWeight] = 90;

    auto heavy = MakeObject(1, 100);
    EXPECT_FALSE(heavy->IsMovable());
    heavy->SetStatusFlags(kStatusFlagMovable);
    EXPECT_TRUE(heavy->IsMovable());

    EXPECT_TRUE(MakeObject(2, 101)->IsMovable());
    EXPECT_TRUE(MakeObject(3, 555)->IsMovable()); // no definition: weight 0

    auto contained = MakeObject(4, 100);
    contained->SetContainerId(50);
    EXPECT_TRUE(contained->IsMovable());

    auto corpse = MakeObject(5, kMobileTypeBase + 400);
    corpse->SetCorpse(true);
    corpse->SetContainerId(50);
    EXPECT_FALSE(corpse->IsMovable());
    corpse->SetContainerId(0);
    EXPECT_FALSE(corpse->IsMovable());
}

TEST_F(QMObjectTest, InRangeOfAnItemInAWornBackpackMeasuresFromTheWearer)
{
    auto mobile = MakeObject(10, kMobileTypeBase + 400);
    mobile->SetPosition({100, 100, 0});
    auto backpack = MakeObject(11, 3701);
    backpack->SetWearerId(10);
    auto item = MakeObject(12, 3617);
    item->SetContainerId(11);
    item->SetPosition({40, 50, 0}); // the slot inside the window, not a world cell

    auto near = MakeObject(20, 100);
    near->SetPosition({102, 98, 40});
    auto far = MakeObject(21, 100);
    far->SetPosition({103, 100, 0});

    EXPECT_TRUE(item->IsInRange(2, near));
    EXPECT_FALSE(item->IsInRange(2, far));
    EXPECT_FALSE(item->IsInRange(2, nullptr));

    // A topmost container the object manager does not know gives false.
    item->SetContainerId(99);
    EXPECT_FALSE(item->IsInRange(1000, near));
}

TEST_F(QMObjectTest, FlyingNeedsTheFlagAndTheSettingUnlessForced)
{
    auto mobile = MakeObject(1, kMobileTypeBase + 666);
    EXPECT_FALSE(mobile->IsFlying(true));
    mobile->SetStatusFlags(kStatusFlagFlying);
    EXPECT_TRUE(mobile->IsFlying(false));
    fake.world.flyingAnimation = false;
    EXPECT_FALSE(mobile->IsFlying(false));
    EXPECT_TRUE(mobile->IsFlying(true));
}

TEST_F(QMObjectTest, SetMultiIdReachesOnlyAStaticSprite)
{
    auto sprite = MakeObject(1, 100);
    auto spriteGraphics = std::make_shared<FakeMobileAnimation>(kGraphicsSprite);
    sprite->AddComponent(kComponentGraphics, spriteGraphics);
    sprite->SetMultiId(0x4000);
    EXPECT_EQ(0x4000u, spriteGraphics->multiId);
    EXPECT_TRUE(sprite->HasMultiId());

    auto foliage = MakeObject(2, 100);
    auto foliageGraphics = std::make_shared<FakeMobileAnimation>(kGraphicsFoliage);
    foliage->AddComponent(kComponentGraphics, foliageGraphics);
    foliage->SetMultiId(0x4000);
    EXPECT_EQ(0u, foliageGraphics->multiId);
    EXPECT_EQ(0x4000u, foliage->GetMultiId());
}

TEST_F(QMObjectTest, SequenceAction6Rules)
{
    fake.world.sequencesWithAction6.insert(400);
    auto mobile = MakeObject(1, kMobileTypeBase + 400);
    EXPECT_TRUE(mobile->HasSequenceAction6());

    mobile->SetSequenceId(401);
    EXPECT_FALSE(mobile->HasSequenceAction6());
    mobile->SetSequenceId(400);

    fake.world.mounted.insert(1);
    EXPECT_FALSE(mobile->HasSequenceAction6());
    fake.world.mounted.clear();

    auto ghost = MakeObject(2, kMobileTypeBase + 402);
    EXPECT_TRUE(ghost->HasSequenceAction6());
    fake.world.player = ghost;
    EXPECT_FALSE(ghost->HasSequenceAction6());

    const int requests = fake.world.sequenceRequests;
    EXPECT_FALSE(MakeObject(3, 100)->HasSequenceAction6());
    EXPECT_FALSE(MakeObject(MakeObjectId(4, 1), kMobileTypeBase + 400)->HasSequenceAction6());
    EXPECT_EQ(requests, fake.world.sequenceRequests);
}

} // namespace
