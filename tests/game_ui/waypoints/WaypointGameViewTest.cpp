// A shown waypoint's game-view effect made through the game's effects by its definition id: on the
// object it follows (given an effects component when it has none), moved to the object that
// replaces it, and stopped when the waypoint is hidden; a fixed place waits for its chunk.
#include "WaypointTestSupport.h"

#include "game_ui/waypoints/WaypointGameView.h"
#include "render/components/QMObjectComponentEffects.h"
#include "tests/effects/game/GameEffectsTestKit.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObject.h"

namespace qm_waypoints
{
namespace
{
constexpr uint32_t kEffectDefinition = 7001;

// The manager over the game's own effect start, the rest recorded.
class GameViewServices final : public RecordedWaypointServices
{
public:
    std::shared_ptr<IQMEffect> StartGameViewEffect(const QMWaypoint& waypoint, uint32_t effectId) override
    {
        return StartWaypointGameViewEffect(waypoint, effectId);
    }
    void StopGameViewEffect(const std::shared_ptr<IQMEffect>& effect) override
    {
        StopWaypointGameViewEffect(effect);
    }
};

class WaypointGameViewTest : public effectkit::GameEffectsTest
{
protected:
    void SetUp() override
    {
        GameEffectsTest::SetUp();
        AddCollection(kEffectDefinition, {m_definition});
        m_manager.Initialize(&m_initData);
    }
    void TearDown() override
    {
        m_manager.Clear();
        for (const auto& [id, object] : m_objects.objects)
            if (const auto effects = object->GetComponent(kComponentEffects))
                effects->Detach();
        GameEffectsTest::TearDown();
    }

    std::shared_ptr<QMObject> AddMobile(uint32_t serial, int32_t x, int32_t y)
    {
        auto mobile = std::make_shared<QMObject>();
        mobile->SetId(serial);
        mobile->SetPosition({x, y, 0});
        m_objects.objects[serial] = mobile;
        return mobile;
    }
    static const std::vector<std::shared_ptr<IQMEffect>>& EffectsOn(const std::shared_ptr<QMObject>& object)
    {
        static const std::vector<std::shared_ptr<IQMEffect>> kNone;
        const auto component =
            std::dynamic_pointer_cast<QMObjectComponentEffects>(object->GetComponent(kComponentEffects));
        return component != nullptr ? component->GetEffects() : kNone;
    }

    std::shared_ptr<effectkit::TaggedDefinition> m_definition = Tagged("mark");
    FakeObjectWorld m_objects;
    ScopedService<IObjectDirectory> m_objectSlot{&m_objects};
    GameViewServices m_services;
    ScopedService<IWaypointServices> m_servicesSlot{&m_services};
    QMWaypointInitData m_initData = MakeInitData();
    QMWaypointManager m_manager;
};

TEST_F(WaypointGameViewTest, TheEffectStartsOnTheFollowedMobileAndMovesToItsNewObject)
{
    const std::shared_ptr<QMObject> first = AddMobile(0x2000, 40, 50);
    ASSERT_FALSE(first->HasComponent(kComponentEffects));
    // Type 0 shows effect index 1 in the game view: definition 7002 is missing, so nothing plays.
    m_manager.OnAddWaypoint(ServerRecord(0x2000, 40, 50, 0, kShownType, 0, 9400));
    EXPECT_FALSE(m_manager.FindServerWaypoint(0x2000)->HasGameViewEffect());
    EXPECT_EQ(world.requested, (std::vector<uint32_t>{7002, 0}));

    // The user type shows index 0, definition 7001.
    m_manager.OnAddWaypoint(ServerRecord(0x2000, 40, 50, 0, kUserType, 0, 9400));
    const QMWaypointPtr waypoint = m_manager.FindServerWaypoint(0x2000);
    ASSERT_TRUE(waypoint->HasGameViewEffect());
    ASSERT_EQ(m_definition->instances.size(), 1u);
    EXPECT_EQ(m_definition->objects.back(), first.get());
    EXPECT_EQ(m_definition->instances[0]->starts, 1);
    ASSERT_EQ(EffectsOn(first).size(), 1u) << "an effects component was made for it";
    EXPECT_EQ(EffectsOn(first)[0], m_definition->instances[0]);

    // The mobile comes again as a new object: the effect moves onto it.
    const std::shared_ptr<QMObject> second = AddMobile(0x2000, 41, 50);
    m_manager.OnObjectPlaced(0x2000);
    ASSERT_EQ(m_definition->instances.size(), 2u);
    EXPECT_EQ(m_definition->objects.back(), second.get());
    EXPECT_EQ(m_definition->instances[1]->starts, 1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "mark stop"), journal.end());
    EXPECT_EQ(EffectsOn(second).size(), 1u);

    // Hidden: the effect stops and the waypoint lets it go.
    EXPECT_TRUE(m_manager.SetTypeDisplayInfo(kUserType, "GAMEVIEW", 0, false));
    EXPECT_FALSE(waypoint->HasGameViewEffect());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "mark stop"), 2);
}

TEST_F(WaypointGameViewTest, WithoutItsObjectOrItsChunkNothingIsShown)
{
    // Following an object that is not there.
    m_manager.OnAddWaypoint(ServerRecord(0x2100, 60, 60, 0, kUserType, 0, 9400));
    EXPECT_FALSE(m_manager.FindServerWaypoint(0x2100)->HasGameViewEffect());
    // A fixed place without a world has no chunk to stand in.
    m_manager.OnAddWaypoint(ServerRecord(0x2101, 60, 60, 0, kUserType, QMWaypoint::kFixedPositionFlag, 9400));
    EXPECT_FALSE(m_manager.FindServerWaypoint(0x2101)->HasGameViewEffect());
    EXPECT_TRUE(m_definition->instances.empty());
    // Listed for the game view all the same, after the predefined one.
    EXPECT_EQ(m_manager.GetGameViewWaypointCount(), 3u);
}
} // namespace
} // namespace qm_waypoints
