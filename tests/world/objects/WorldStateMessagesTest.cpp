// The object manager's world-state messages: server effects read into their requests, mobile
// animations, deaths with their corpse owners, the player's death, light, night sight and weather.
#include "world/objects/WorldStateMessages.h"

#include "net/core/GameServerConnection.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "tests/support/world/WorldStateRecorders.h"
#include "tools/shardlib/WorldStateMessageBuilders.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/objects/QMContainerManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace world_state_messages_test
{
constexpr uint32_t kHuman = kMobileTypeBase + 400;
constexpr uint32_t kItemType = 0x0EED;
constexpr uint32_t kBackpackGraphic = 0x0E75;
constexpr uint64_t kPlayer = 0x00000ABC;
constexpr uint64_t kBackpack = 0x40000100;

QMEffectRequest SampleEffect()
{
    QMEffectRequest e;
    e.type = 0;
    e.sourceId = 0x00002000;
    e.targetId = 0x00002001;
    e.graphic = 0x36D4;
    e.sourceX = 1001;
    e.sourceY = 2002;
    e.sourceZ = -7;
    e.targetX = 1005;
    e.targetY = 2009;
    e.targetZ = 12;
    e.speed = 7;
    e.duration = 30;
    e.unused[0] = 1;
    e.unused[1] = 2;
    e.unused[2] = 3;
    e.flags = 3;
    return e;
}

class WorldStateMessagesTest : public ::testing::Test
{
protected:
    WorldStateMessagesTest()
    {
        for (uint32_t type : {kHuman, kItemType})
        {
            scope.world.services.AddDefinition(type);
        }
        scope.world.services.AddDefinition(kBackpackGraphic)->tileFlags = 0x200000;
        scope.world.services.definitions[kHuman]->tileFlags = 0x1000000;
        scope.world.manager->SetGridCenter(1000, 2000);
        manager = scope.world.manager;
    }
    ~WorldStateMessagesTest() override
    {
        DestroyObjectManager();
        DestroyContainerManager();
    }

    QMObjectPtr MakeMobile(uint32_t serial, bool countsAsMobile, bool withSequence)
    {
        QMObjectCreateInfo info(serial, 0, kHuman, true, 0, 1001, 2000, 0, 2, false, countsAsMobile);
        const QMObjectPtr mobile = manager->CreateAndPlace(info);
        mobile->RemoveComponent(kComponentGraphics);
        auto animation = std::make_shared<RecordingMobileAnimation>(
            recorders.log,
            withSequence ? std::make_shared<QMAnimationSequence>(400, DirectionOffsets{}) : nullptr);
        animation->Attach(mobile, nullptr);
        mobile->AddComponent(kComponentGraphics, animation);
        return mobile;
    }
    static QMNetMessageReceivePtr Message(const MessageBytes& bytes) { return ReceiveBuilt(bytes, false); }
    std::vector<std::string> Lines() { return recorders.log.Lines(); }

    ScopedObjectMessageWorld scope;
    ScopedWorldStateRecorders recorders;
    QMObjectManager* manager = nullptr;
};

TEST_F(WorldStateMessagesTest, RegistrationBindsTheWorldStateMessagesAndTheContainerManagerItsTwo)
{
    ASSERT_TRUE(CreateGameServerConnection());
    manager->RegisterHandlers();
    CreateContainerManager()->RegisterHandlers();
    const MessageHandlerMap& map = GetGameServerConnection()->GetHandlerMap();
    for (int id : {0x70, 0xC0, 0xC7, 0x6E, 0xE2, 0xAF, 0x2C, 0x4F, 0x4E, 0x65, 0x25, 0x3C})
    {
        EXPECT_NE(map.handlers[id], nullptr) << id;
    }
    // A bound message reaches the manager.
    map.handlers[0x4F]->Invoke(Message(BuildGlobalLightMessage(30)));
    EXPECT_EQ(recorders.state.lightLevels.size(), 1u);
    DestroyGameServerConnection();
}

TEST_F(WorldStateMessagesTest, TheThreeEffectMessagesCarryTheirFieldsIntoTheRequest)
{
    QMEffectRequest hued = SampleEffect();
    hued.hue = 0x481;
    hued.renderMode = 4;
    QMEffectRequest particle = hued;
    particle.effectNumber = 9502;
    particle.explosionEffect = 0x2345;
    particle.explosionSound = 0x1E3;
    particle.trailingValue = 0xDEADBEEF;
    particle.trailing[0] = 9;
    particle.trailing[2] = 8;

    manager->HandleGraphicalEffect(Message(BuildGraphicalEffectMessage(hued)));
    manager->HandleHuedEffect(Message(BuildHuedEffectMessage(hued)));
    manager->HandleParticleEffect(Message(BuildParticleEffectMessage(particle)));
    const std::vector<QMEffectRequest> effects = recorders.state.Effects();
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0], SampleEffect()); // 0x70 has no hue fields
    EXPECT_EQ(effects[1], hued);
    EXPECT_EQ(effects[2], particle);
    EXPECT_EQ(BuildGraphicalEffectMessage(hued).size(), 28u);
    EXPECT_EQ(BuildHuedEffectMessage(hued).size(), 36u);
    EXPECT_EQ(BuildParticleEffectMessage(particle).size(), 49u);
}

TEST_F(WorldStateMessagesTest, AnEffectWithoutItsLastBytesPlaysWithThoseFieldsZero)
{
    MessageBytes bytes = BuildGraphicalEffectMessage(SampleEffect());
    bytes.resize(22); // up to the target z
    manager->HandleGraphicalEffect(Message(bytes));
    QMEffectRequest expected = SampleEffect();
    expected.speed = 0;
    expected.duration = 0;
    expected.unused[0] = expected.unused[1] = expected.unused[2] = 0;
    expected.flags = 0;
    ASSERT_EQ(recorders.state.Effects().size(), 1u);
    EXPECT_EQ(recorders.state.Effects()[0], expected);

    // A 32-bit field cut in the middle stays 0 and the byte after it is still read.
    MessageBytes hued = BuildHuedEffectMessage(SampleEffect());
    hued.resize(31);
    const QMEffectRequest cut = ReadHuedEffect(*Message(hued));
    EXPECT_EQ(cut.hue, 0u);
    EXPECT_EQ(cut.renderMode, 0u);
}

TEST_F(WorldStateMessagesTest, AnAnimationPlaysTheSpellMappedActionOnAMobileWithASequence)
{
    MakeMobile(0x2000, false, true);
    MakeMobile(0x2001, false, false);
    QMObjectCreateInfo item(0x40000001, 0, kItemType, true, 0, 1002, 2000, 0, 0, false, false);
    manager->CreateAndPlace(item);
    recorders.log.Clear(); // what placing published
    manager->HandleAnimation(Message(BuildAnimationMessage(0x2000, 205)));
    manager->HandleAnimation(Message(BuildAnimationMessage(0x2000, 230)));
    manager->HandleAnimation(Message(BuildAnimationMessage(0x2000, 12)));
    // The bytes after the action change nothing.
    MessageBytes other = BuildAnimationMessage(0x2000, 12);
    for (size_t i = 7; i < other.size(); ++i)
    {
        other[i] = 0xFF;
    }
    manager->HandleAnimation(Message(other));
    manager->HandleAnimation(Message(BuildAnimationMessage(0x2001, 12)));     // no sequence
    manager->HandleAnimation(Message(BuildAnimationMessage(0x40000001, 12))); // an item
    manager->HandleAnimation(Message(BuildAnimationMessage(0x2FFF, 12)));     // nobody
    EXPECT_EQ(Lines(), (std::vector<std::string>{"action 16", "action 17", "action 12", "action 12"}));
}

TEST_F(WorldStateMessagesTest, ANewAnimationReachesMobilesButNotThoseThatOnlyCountAsMobiles)
{
    MakeMobile(0x2000, false, false);
    MakeMobile(0x2002, true, false);
    recorders.log.Clear();
    manager->HandleNewAnimation(Message(BuildNewAnimationMessage(0x2000, 9, 3, 1)));
    manager->HandleNewAnimation(Message(BuildNewAnimationMessage(0x2002, 9, 3, 1)));
    manager->HandleNewAnimation(Message(BuildNewAnimationMessage(0x2FFF, 9, 3, 1)));
    EXPECT_EQ(Lines(), std::vector<std::string>{"new animation 9 3 1"});
}

TEST_F(WorldStateMessagesTest, ADeathRecordsTheCorpseOwnerAndPlaysTheDeath)
{
    MakeMobile(0x2000, false, false);
    recorders.log.Clear();
    manager->HandleDeath(Message(BuildDeathMessage(0x2000, 0x40000900, 1)));
    manager->HandleDeath(Message(BuildDeathMessage(0x2FFF, 0x40000901, 0)));
    EXPECT_EQ(Lines(), std::vector<std::string>{"death 1"});
    EXPECT_EQ(manager->GetCorpseOwner(0x40000900), 0x2000u);
    EXPECT_TRUE(manager->IsCorpseKnown(0x40000901));
    EXPECT_EQ(manager->GetCorpseOwner(0x40000901), 0x2FFFu);
    EXPECT_NE(manager->FindObject(0x2000), nullptr); // nothing is deleted
    manager->HandleDeath(Message(BuildDeathMessage(0x2001, 0x40000900, 0)));
    EXPECT_EQ(manager->GetCorpseOwner(0x40000900), 0x2001u);
}

TEST_F(WorldStateMessagesTest, ThePlayersDeathRunsForEveryActionButOne)
{
    CreateContainerManager();
    QMObjectCreateInfo info(ObjectIdLow(kPlayer), 0, kHuman, true, 0, 1000, 2000, 0, 2, false, false);
    manager->CreatePlayer(info);
    scope.equipment->EquipItem(kBackpack, kBackpackGraphic, 0, 21, kPlayer);
    const std::vector<std::string> death = {"destroy window ContainerWindow_" + std::to_string(kBackpack),
                                            "close gumps", "fade to death", "music 42"};
    for (const uint8_t action : {0, 2, 1})
    {
        recorders.log.Clear();
        manager->HandleDeathScreen(Message(BuildDeathScreenMessage(action)));
        EXPECT_EQ(Lines(), action == 1 ? std::vector<std::string>{} : death) << int{action};
    }
}

TEST_F(WorldStateMessagesTest, ThePlayersDeathWithoutPlayerOrBackpackSkipsTheWindow)
{
    CreateContainerManager();
    manager->HandleDeathScreen(Message(BuildDeathScreenMessage(0)));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"close gumps", "fade to death without player", "music 42"}));
    QMObjectCreateInfo info(ObjectIdLow(kPlayer), 0, kHuman, true, 0, 1000, 2000, 0, 2, false, false);
    manager->CreatePlayer(info);
    recorders.log.Clear();
    manager->HandleDeathScreen(Message(BuildDeathScreenMessage(0)));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"close gumps", "fade to death", "music 42"}));
}

TEST_F(WorldStateMessagesTest, GlobalLightLevelsBecomeBrightnessUpToThirty)
{
    struct Case
    {
        uint8_t level;
        float brightness;
    };
    for (const Case c : {Case{0, 1.0f}, Case{30, 0.03225808f}, Case{15, 0.51612904f}})
    {
        manager->HandleGlobalLight(Message(BuildGlobalLightMessage(c.level)));
        ASSERT_FALSE(recorders.state.lightLevels.empty());
        const float ulp = std::nextafter(c.brightness, 2.0f) - c.brightness;
        EXPECT_NEAR(recorders.state.lightLevels.back(), c.brightness, 4 * ulp) << int{c.level};
        EXPECT_EQ(manager->GetGlobalLight(), recorders.state.lightLevels.back());
    }
    const size_t calls = recorders.state.lightLevels.size();
    const float last = manager->GetGlobalLight();
    for (const uint8_t level : {31, 200, 255})
    {
        manager->HandleGlobalLight(Message(BuildGlobalLightMessage(level)));
    }
    EXPECT_EQ(recorders.state.lightLevels.size(), calls);
    EXPECT_EQ(manager->GetGlobalLight(), last);
}

TEST_F(WorldStateMessagesTest, AnyNonZeroPersonalLightIsFullNightSight)
{
    for (const uint8_t level : {1, 255, 0})
    {
        manager->HandlePersonalLight(Message(BuildPersonalLightMessage(0x12345678, level)));
    }
    EXPECT_EQ(recorders.state.nightSight, (std::vector<float>{1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(manager->GetNightSight(), 0.0f);
}

TEST_F(WorldStateMessagesTest, WeatherTypesFromMinusOneUpReachTheSetter)
{
    for (const int8_t type : {-1, -2, 2, 0, 4, -128})
    {
        manager->HandleWeather(Message(BuildWeatherMessage(type, 40, 10)));
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"weather -1", "weather 2", "weather 0", "weather 4"}));
}

} // namespace world_state_messages_test
