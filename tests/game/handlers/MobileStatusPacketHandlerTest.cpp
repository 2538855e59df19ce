// Mobile status messages against a world of fake services.
#include "game/handlers/MobileStatusPacketHandler.h"

#include "game/handlers/HandlerServices.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "script/LuaScriptHost.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"
#include "world/objects/StatusAccessors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

constexpr uint32_t kStatusPlayer = 0x1001;
constexpr uint32_t kMobile = 0x2002;
constexpr uint32_t kItem = 0x4003;
constexpr uint32_t kUnknown = 0x5005;

// The head of 0x11 with a version; the groups are appended by the test.
Writer StatusHead(uint32_t serial, const std::string& name, uint16_t health, uint16_t maxHealth,
                  uint8_t version)
{
    Writer w;
    w.U32(serial).Text(name, 30).U16(health).U16(maxHealth).U8(1).U8(version);
    return w;
}

class MobileStatusPacketHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        player = AddObject(kStatusPlayer, 10000400, std::make_shared<QMObjectComponentPlayerStatus>());
        fake.world.player = player;
        mobile = AddObject(kMobile, 10000400, std::make_shared<QMObjectComponentMobileStatus>());
        AddObject(kItem, 0x0EED, nullptr);
        fake.world.log.clear();
    }

    std::shared_ptr<QMObject> AddObject(uint32_t serial, uint32_t type, QMObjectComponentPtr status)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(serial);
        object->SetType(type);
        if (status != nullptr)
        {
            status->Attach(object, nullptr);
            object->AddComponent(kComponentStatus, status);
        }
        fake.world.objects[serial] = object;
        return object;
    }
    QMMobileStatusBlock& Block(const std::shared_ptr<QMObject>& object)
    {
        return GetMobileStatus(object) != nullptr ? *GetMobileStatus(object) : empty;
    }
    QMPlayerCharacterSheet& Sheet()
    {
        return std::static_pointer_cast<QMObjectComponentPlayerStatus>(player->GetComponent(kComponentStatus))
            ->GetCharacterSheet();
    }
    // The mini-models' log, then the interface's.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log = fake.world.log;
        log.insert(log.end(), handlerWorld.log.begin(), handlerWorld.log.end());
        fake.world.log.clear();
        handlerWorld.log.clear();
        return log;
    }

    ScopedFakeObjectWorld fake;
    FakeHandlerServices handlerWorld;
    MobileStatusPacketHandler handler;
    std::shared_ptr<QMObject> player;
    std::shared_ptr<QMObject> mobile;
    QMMobileStatusBlock empty;
};

TEST_F(MobileStatusPacketHandlerTest, AVersion0StatusChangesHealthNameAndPetOnly)
{
    Block(mobile).Race = 2;
    handler.HandleStatus(Received(0x11, StatusHead(kMobile, "bob smith-jones", 40, 50, 0).bytes, true));

    const QMMobileStatusBlock& block = Block(mobile);
    EXPECT_EQ(block.CurrentHealth, 40u);
    EXPECT_EQ(block.MaxHealth, 50u);
    EXPECT_EQ(block.MyPet, 1);
    EXPECT_EQ(block.Race, 2);
    EXPECT_EQ(std::u16string(block.MobName), u"Bob Smith-Jones");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mini-model 1 8194", "mini-model 2 8194"}));

    // The same name again publishes the status but not the name.
    handler.HandleStatus(Received(0x11, StatusHead(kMobile, "bob smith-jones", 41, 50, 0).bytes, true));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mini-model 1 8194"}));
}

TEST_F(MobileStatusPacketHandlerTest, AVersion0StatusResetsThePlayersSheetToItsDefaults)
{
    Sheet().Strength = 90;
    Sheet().FireResist = 20;
    handler.HandleStatus(Received(0x11, StatusHead(kStatusPlayer, "me", 1, 2, 0).bytes, true));
    EXPECT_EQ(Sheet().Strength, 0);
    EXPECT_EQ(Sheet().FireResist, 0);
    EXPECT_EQ(Sheet().StatCap, 225);
    EXPECT_EQ(Sheet().MaxFollowers, 5);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"mini-model 0 0", "mini-model 1 4097", "mini-model 2 4097"}));
}

TEST_F(MobileStatusPacketHandlerTest, AVersion3StatusReadsGroupsOneTwoAndThree)
{
    Writer w = StatusHead(kStatusPlayer, "me", 1, 2, 3);
    w.U8(0x01).U16(100).U16(90).U16(80).U16(70).U16(75).U16(60).U16(65).U32(123456).U16(12).U16(
        300);      // group 1
    w.U16(240);    // group 2
    w.U8(3).U8(6); // group 3
    handler.HandleStatus(Received(0x11, w.bytes, true));

    const QMPlayerCharacterSheet& s = Sheet();
    EXPECT_EQ(s.Strength, 100);
    EXPECT_EQ(s.Intelligence, 80);
    EXPECT_EQ(s.Gold, 123456u);
    EXPECT_EQ(s.PhysicalResist, 12);
    EXPECT_EQ(s.Weight, 300);
    EXPECT_EQ(s.StatCap, 240);
    EXPECT_EQ(s.Followers, 3);
    EXPECT_EQ(s.MaxFollowers, 6);
    EXPECT_EQ(s.FireResist, 0);
    EXPECT_EQ(Block(player).CurrentStamina, 70u);
    EXPECT_EQ(Block(player).MaxMana, 65u);
    EXPECT_EQ(Block(player).Race, 0); // the race byte comes only from version 5 on
}

TEST_F(MobileStatusPacketHandlerTest, AVersion6StatusIs149BytesAndFillsTheWholeSheet)
{
    Writer w = StatusHead(kStatusPlayer, "me", 1, 2, 7); // versions above 6 read like 6
    w.U8(0).U16(1).U16(2).U16(3).U16(4).U16(5).U16(6).U16(7).U32(8).U16(9).U16(10); // 1
    w.U16(11).U8(2);                                                                // 5
    w.U16(12);                                                                      // 2
    w.U8(13).U8(14);                                                                // 3
    for (uint16_t v = 15; v < 22; ++v)
        w.U16(v); // fire .. max damage
    w.U32(22);
    for (uint16_t v = 23; v < 38; ++v)
        w.U16(v); // 4: fifteen more
    for (uint16_t v = 38; v < 52; ++v)
        w.U16(v); // 6
    ASSERT_EQ(w.bytes.size() + 3, 149u);
    handler.HandleStatus(Received(0x11, w.bytes, true));

    const QMPlayerCharacterSheet& s = Sheet();
    EXPECT_EQ(s.MaxWeight, 11);
    EXPECT_EQ(Block(player).Race, 2);
    EXPECT_EQ(s.StatCap, 12);
    EXPECT_EQ(s.MaxFollowers, 14);
    EXPECT_EQ(s.FireResist, 15);
    EXPECT_EQ(s.MaxDamage, 21);
    EXPECT_EQ(s.TithingPoints, 22u);
    EXPECT_EQ(s.MaxPhysicalResist, 23);
    EXPECT_EQ(s.LowerManaCost, 37);
    EXPECT_EQ(s.HitPointRegen, 38);
    EXPECT_EQ(s.IncreaseManaMax, 51);
}

TEST_F(MobileStatusPacketHandlerTest, ALongNameKeepsItsFirst29Characters)
{
    handler.HandleStatus(Received(0x11, StatusHead(kMobile, std::string(30, 'x'), 1, 1, 0).bytes, true));
    EXPECT_EQ(std::u16string(Block(mobile).MobName), u"X" + std::u16string(28, u'x'));
}

TEST_F(MobileStatusPacketHandlerTest, OutsideThePlayStateStatusMessagesAreDropped)
{
    handlerWorld.inPlay = false;
    handler.HandleStatus(Received(0x11, StatusHead(kMobile, "a", 5, 5, 0).bytes, true));
    handler.HandleHealthUpdate(Received(0xA1, Writer().U32(kUnknown).U16(1).U16(1).bytes, false));
    handler.HandleMobileName(Received(0x98, Writer().U32(kMobile).Text("b", 30).bytes, true));
    EXPECT_EQ(Block(mobile).CurrentHealth, 0u);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MobileStatusPacketHandlerTest, AttributeAndVitalUpdatesWriteTheirPairs)
{
    handler.HandleMobileAttributes(Received(
        0x2D, Writer().U32(kStatusPlayer).U16(100).U16(90).U16(80).U16(70).U16(60).U16(50).bytes, false));
    EXPECT_EQ(Block(player).MaxHealth, 100u);
    EXPECT_EQ(Block(player).CurrentStamina, 50u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mini-model 0 0", "mini-model 1 4097"}));

    handler.HandleManaUpdate(Received(0xA2, Writer().U32(kMobile).U16(30).U16(20).bytes, false));
    handler.HandleStaminaUpdate(Received(0xA3, Writer().U32(kMobile).U16(40).U16(35).bytes, false));
    EXPECT_EQ(Block(mobile).MaxMana, 30u);
    EXPECT_EQ(Block(mobile).CurrentMana, 20u);
    EXPECT_EQ(Block(mobile).CurrentStamina, 35u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mini-model 1 8194", "mini-model 1 8194"}));

    // An item's status is not a mobile's: nothing is written into it.
    handler.HandleMobileAttributes(
        Received(0x2D, Writer().U32(kItem).U16(1).U16(1).U16(1).U16(1).U16(1).U16(1).bytes, false));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MobileStatusPacketHandlerTest, HealthOfAnUnknownMobileClosesItsPaperdollAndHealthBar)
{
    handler.HandleHealthUpdate(Received(0xA1, Writer().U32(kUnknown).U16(1).U16(1).bytes, false));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"health bar gone 20485", "close paperdoll 20485"}));
    handler.HandleManaUpdate(Received(0xA2, Writer().U32(kUnknown).U16(1).U16(1).bytes, false));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MobileStatusPacketHandlerTest, HealthBarStatusClearsFirstAndUpdateDoesNot)
{
    Block(mobile).healthBarFlags[0] = 1;
    Block(mobile).healthBarFlags[2] = 1;
    const Bytes entries = Writer().U32(kMobile).U16(2).U16(1).U8(1).U16(3).U8(1).bytes;

    handler.HandleHealthBarUpdate(Received(0x17, entries, true));
    EXPECT_EQ(Block(mobile).healthBarFlags[0], 1);
    EXPECT_EQ(Block(mobile).healthBarFlags[1], 1);
    EXPECT_EQ(Block(mobile).healthBarFlags[2], 1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mini-model 27 8194"}));

    handler.HandleHealthBarStatus(Received(0x16, entries, true));
    EXPECT_EQ(Block(mobile).healthBarFlags[0], 0);
    EXPECT_EQ(Block(mobile).healthBarFlags[1], 1);
    EXPECT_EQ(Block(mobile).healthBarFlags[2], 0);

    // More entries announced than present: the ones there are read, nothing more.
    handler.HandleHealthBarStatus(Received(0x16, Writer().U32(kMobile).U16(500).U16(2).U8(1).bytes, true));
    EXPECT_EQ(Block(mobile).healthBarFlags[2], 1);
}

TEST_F(MobileStatusPacketHandlerTest, ExtendedStatusSetsLocksPoseAndTheDeadHue)
{
    auto animation = std::make_shared<FakeMobileAnimation>();
    mobile->AddComponent(kComponentGraphics, animation);
    const Bytes body = Writer().U8(0).U32(kMobile).U8(1).U8(0x24).U8(1).U16(12).U16(7).U16(3).bytes;

    handler.HandleExtendedStatus(Received(0xBF, body, true, 0x19));
    const QMMobileStatusBlock& block = Block(mobile);
    EXPECT_EQ(block.StatLock[0], 2);
    EXPECT_EQ(block.StatLock[1], 1);
    EXPECT_EQ(block.StatLock[2], 0);
    EXPECT_EQ(block.Dead, 1);
    EXPECT_EQ(mobile->GetHue(), 0x4001u);
    auto status =
        std::static_pointer_cast<QMObjectComponentMobileStatus>(mobile->GetComponent(kComponentStatus));
    EXPECT_TRUE(status->IsPoseFrozen());
    EXPECT_EQ(status->GetPoseAnimation(), 12);
    EXPECT_EQ(status->GetPoseWord(), 7);
    EXPECT_TRUE(animation->holdPose);
    EXPECT_EQ(animation->heldPoses, (std::vector<std::pair<uint16_t, uint16_t>>{{12, 3}}));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mini-model 1 8194", "close overhead 8194"}));

    // Alive again: the flag clears and the hue is left as it is.
    mobile->SetHue(0x0005);
    handler.HandleExtendedStatus(
        Received(0xBF, Writer().U8(0).U32(kMobile).U8(0).U8(0).U8(0).U16(0).U16(0).U16(0).bytes, true, 0x19));
    EXPECT_EQ(Block(mobile).Dead, 0);
    EXPECT_EQ(mobile->GetHue(), 0x0005u);
    EXPECT_FALSE(animation->holdPose);
}

TEST_F(MobileStatusPacketHandlerTest, TheStatusByteIsStoredBehindItsText)
{
    handler.HandleStatusByte(
        Received(0xBF, Writer().U32(kMobile).U8('h').U8('i').U8(0).U8(9).U32(1).bytes, true, 0x27));
    auto status =
        std::static_pointer_cast<QMObjectComponentMobileStatus>(mobile->GetComponent(kComponentStatus));
    EXPECT_EQ(status->GetStatusByte(), 9);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MobileStatusPacketHandlerTest, ShortMessagesLeaveTheirFieldsAtDefaults)
{
    handler.HandleStatus(Received(0x11, Writer().U32(kMobile).bytes, true));
    handler.HandleMobileAttributes(Received(0x2D, Writer().U32(kMobile).U16(9).bytes, false));
    handler.HandleExtendedStatus(Received(0xBF, {}, true, 0x19));
    EXPECT_EQ(Block(mobile).MaxHealth, 9u);
    EXPECT_EQ(Block(mobile).CurrentHealth, 0u);
}

TEST_F(MobileStatusPacketHandlerTest, RegistrationBindsMessagesSubCommandsAndTheLuaFunction)
{
    ASSERT_TRUE(CreateGameServerConnection());
    GenericCommandDispatcher* dispatcher = CreateGenericCommandDispatcher();
    LuaScriptHost host;
    handler.RegisterHandlers(&host);
    ASSERT_TRUE(host.OpenState());

    const MessageHandlerMap& map = GetGameServerConnection()->GetHandlerMap();
    for (int id : {0x11, 0x2D, 0xA1, 0xA2, 0xA3, 0x16, 0x17, 0x98})
    {
        EXPECT_NE(map.handlers[id], nullptr) << id;
    }
    EXPECT_TRUE(dispatcher->HasHandler(0x19));
    EXPECT_TRUE(dispatcher->HasHandler(0x27));

    // "UpdateStatLock" sends the lock the interface stored for the stat.
    const char* script = "WindowData = { PlayerStatus = { StatLock = { [1] = 2 } } }\nUpdateStatLock(1)";
    EXPECT_TRUE(host.RunString(script, std::strlen(script), "test"));
    EXPECT_EQ(ContainerBytes(GetGameServerConnection()->GetSendQueue()), (Bytes{0xBF, 0, 7, 0, 0x1A, 1, 2}));
    // A stat number or a stored lock beyond 32 bits sends nothing.
    const char* far = "UpdateStatLock(1e30) UpdateStatLock(-1/0) UpdateStatLock(0/0) "
                      "WindowData.PlayerStatus.StatLock[1] = 1e30 UpdateStatLock(1)";
    EXPECT_TRUE(host.RunString(far, std::strlen(far), "test"));
    EXPECT_EQ(ContainerBytes(GetGameServerConnection()->GetSendQueue()), (Bytes{0xBF, 0, 7, 0, 0x1A, 1, 2}));

    DestroyGenericCommandDispatcher();
    DestroyGameServerConnection();
}

} // namespace
