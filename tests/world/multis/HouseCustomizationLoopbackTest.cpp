// A house customised over loopback, behind the whole login road: the test shard places the house,
// answers its design, sends the owner's house information and opens the house for customisation.
// The client's housing system loads the design into its grid; a piece removed and one placed
// through the mouse entry points reach the shard as design commands, and a stop request has the
// shard end the customisation, after which the client rebuilds the house.
#include "game/handlers/HousingMessageHandlers.h"
#include "game/handlers/HousingSystemServices.h"
#include "game/handlers/MultiPreview.h"
#include "game/systems/HousingSystem.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/MultiTestWorld.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "tests/world/multis/MultiLoopbackFixture.h"
#include "tools/shardlib/ScriptedWorldMultis.h"
#include "tools/shardlib/TestShard.h"
#include "world/multis/MultiDesignMessages.h"
#include "world/multis/MultiManagerServices.h"
#include "world/multis/QMMultiManager.h"
#include "world/objects/IQMObject.h"

#include <gtest/gtest.h>

namespace
{
// The world objects and the multi manager reach the housing system as the shell connects them.
class LoopbackHousingAccess final : public IHousingAccess
{
public:
    bool IsCustomizing() override
    {
        return GetHousingSystem() != nullptr && GetHousingSystem()->IsCustomizing();
    }
    uint64_t GetCustomizedHouseId() override
    {
        return IsCustomizing() ? GetHousingSystem()->GetHouseSerial() : 0;
    }
    void OnCustomizeMessage(uint32_t serial, uint8_t action, uint16_t id, int16_t x, int16_t y,
                            int8_t z) override
    {
        if (HousingSystem* housing = GetHousingSystem())
        {
            housing->HandleTemplateEdit(serial, action, id, x, y, z);
        }
    }
    void ReloadHouseDesignEditor() override
    {
        if (HousingSystem* housing = GetHousingSystem())
        {
            housing->LoadHouseFromMultiData();
        }
    }
};

class HouseCustomizationLoopbackTest : public MultiLoopbackFixture
{
protected:
    void SetUp() override
    {
        using namespace scripted_world;
        AddDefinitions({uint32_t{kHouseWallGraphic}, uint32_t{kHouseFloorGraphic}, kFoundation});
        AddCollection(kHouseCollection, kFoundation, 3, 3);
        InstallMultiWorld(access);
        // The catalogue as the custom-housing pieces would give it: walls and boards.
        housing.SetTileTableEntry(kHouseWallGraphic, 4, 0);
        housing.SetTileTableEntry(kHouseFloorGraphic, 5, 0);
        InstallHousingSystemServices();
        SetHousingSystem(&housing);
        infoHandler.RegisterHandlers();
        templateHandler.RegisterHandlers();
        // The multi manager binds the template edit after the start-up handlers, replacing them.
        GetService<IObjectManagerMultis>().StartMultiManager();
    }
    void TearDown() override
    {
        housing.Shutdown();
        SetHousingSystem(nullptr);
        RemoveHousingSystemServices();
        ClearMultiPreview();
        RemoveMultiWorld();
    }

    // The sub-commands of the design commands the shard received, in order.
    std::vector<int32_t> DesignCommands() const
    {
        std::vector<int32_t> commands;
        for (const ShardRecord& record : m_client.GetShard()->GetTranscript())
        {
            const int32_t sub = HouseDesignSubCommand(record.bytes);
            if (record.game && sub >= 0)
            {
                commands.push_back(sub);
            }
        }
        return commands;
    }

    // The pick of a piece's world object, as the world viewer would list it.
    static HousePickCandidate PickOf(const HouseComponentSlot& slot)
    {
        const auto* object = static_cast<const IQMObject*>(slot.object->GetIdentity());
        const QMCellPosition at = object->GetPosition();
        return HousePickCandidate{object, true, at.x, at.y, at.z, static_cast<int32_t>(object->GetType())};
    }

    static constexpr uint32_t kFoundation = 1171;

    LoopbackHousingAccess access;
    HousingSystem housing;
    GC_HouseInfoChangeMessageHandler infoHandler;
    GC_MultiTemplateEditMessageHandler templateHandler;
    LoginTestHost m_host;
    ScopedLoopbackClient m_client;
};
} // namespace

TEST_F(HouseCustomizationLoopbackTest, TheHouseIsEditedPieceByPieceAndRebuiltWhenCustomisingEnds)
{
    using namespace scripted_world;
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    config.scriptedWorld = true;
    config.houseStep = true;
    config.customizeStep = true;
    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<TestShard>(config), error)) << error;
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return m_host.playersCreated == 1; }));
    QMObjectCreateInfo info = AnnouncedPlayerInfo(m_host.player);
    ASSERT_NE(scope.world.manager->CreatePlayer(info), nullptr);

    // The house 7 x 7 tiles; its west wall stands on the grid's first column, on floor 0.
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil(
        [&]
        { return housing.IsCustomizing() && !housing.GetTile(0, 3, 0).slots[kHouseSlotFloor].IsEmpty(); }))
        << ::testing::PrintToString(shell.Lines());
    EXPECT_EQ(housing.GetHouseSerial(), kHouse);
    EXPECT_EQ(housing.GetWidth(), 7);
    EXPECT_EQ(housing.GetNumberOfStories(), 3);
    EXPECT_EQ(housing.GetHouseInfo().houseId, kHouse);
    EXPECT_EQ(housing.GetHouseInfo().value, 7u);
    const HouseComponentSlot& wall = housing.GetTile(0, 3, 0).slots[kHouseSlotFloor];
    EXPECT_EQ(wall.id, kHouseWallGraphic);
    // A wall on the grid's edge is never supported: the commit is refused.
    EXPECT_TRUE(housing.HasUnsupportedComponent());

    // Copying the wall with the mouse selects it and sends nothing.
    const HousePickCandidate picked = PickOf(wall);
    housing.RefreshVisibility(0);
    housing.SetMode(3);
    EXPECT_TRUE(housing.OnButtonDown({picked}));
    EXPECT_TRUE(housing.OnButtonUp({picked}));
    EXPECT_EQ(housing.GetSelection().id, kHouseWallGraphic);
    EXPECT_FALSE(housing.GetSelection().isMulti);

    // Removing it.
    housing.SetMode(2);
    EXPECT_TRUE(housing.OnButtonDown({picked}));
    EXPECT_FALSE(housing.OnButtonUp({}));
    EXPECT_TRUE(housing.GetTile(0, 3, 0).slots[kHouseSlotFloor].IsEmpty());

    // Placing a wall on a board of the first floor.
    ASSERT_TRUE(housing.SelectTile(4, kHouseWallGraphic, 0));
    EXPECT_TRUE(housing.PlaceSelection(housing.GetAnchorX() + 2, housing.GetAnchorY() + 2, 0));

    // The shard has both; a stop request ends the customisation there and here.
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return DesignCommands().size() >= 2; }));
    EXPECT_TRUE(housing.SendHousingSystemMsg(6));
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return !housing.IsCustomizing(); }));
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return DesignCommands().size() >= 4; }));
    EXPECT_EQ(DesignCommands(), (std::vector<int32_t>{0x05, 0x06, 0x0C, 0x0C}));
    const std::vector<ShardRecord> transcript = m_client.GetShard()->GetTranscript();
    for (const ShardRecord& record : transcript)
    {
        if (HouseDesignSubCommand(record.bytes) == 0x05)
        {
            // The wall's graphic and its place relative to the house: 3 west of it, on floor 0.
            ASSERT_GE(record.bytes.size(), 29u);
            EXPECT_EQ(record.bytes[10] << 8 | record.bytes[11], 0);
            EXPECT_EQ(record.bytes[12] << 8 | record.bytes[13], kHouseWallGraphic);
        }
    }
    EXPECT_TRUE(housing.GetTile(2, 2, 0).slots[kHouseSlotFloor].IsEmpty());
}
