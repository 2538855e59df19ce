// The shell's start-up list joins the world objects, the settings, the world viewer, the input
// routing and the housing system to their owners: the login manager's feature flags, the mounted
// mobile's script variable, the asset cache's budget, the saved chat channel, the graphics push,
// the global chat and the house customisation's window and lighting.
#include "ShellTestFixture.h"

#include "app/settings/UserSettings.h"
#include "app/shell/AppHousing.h"
#include "files/assets/AssetManager.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/systems/HousingServices.h"
#include "game/systems/HousingSystem.h"
#include "game/systems/PartyList.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "net/login/LoginManager.h"
#include "render/world/QMWorldPostProcess.h"
#include "render/world/WorldViewerServices.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tests/game/handlers/ChatTestSupport.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/StatusAccessors.h"

#include <gtest/gtest.h>

namespace
{
class GameSystemJoinsWiring : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(host.OpenState());
        SetScriptVarHost(&host);
        InstallProcessServices();
    }
    void TearDown() override
    {
        HandlerInstance<ChatPacketHandler>::Destroy();
        DestroyLoginManager();
        DestroyAssetManager();
        SetScriptVarHost(nullptr);
        ShellTest::TearDown();
    }
    bool ReadNumber(const char* name, double& number)
    {
        LuaVariablePath path;
        LuaData value;
        if (!host.MakeVariablePath(0, path, name) || !host.ReadAtPath(path, LuaData::kNumber, value))
            return false;
        number = value.GetNumber();
        return true;
    }

    LuaScriptHost host;
};

// 0xA9 with no characters and no cities, then the feature flags.
QMNetMessageReceivePtr CharacterListWithFlags(uint32_t flags)
{
    Writer body;
    body.U8(0).U8(0).U32(flags).U16(0);
    return Received(0xA9, body.bytes, true);
}

TEST_F(GameSystemJoinsWiring, TheCharacterListsFeatureFlagsDecideTheNotorietyRules)
{
    EXPECT_FALSE(NotorietyRulesActive()) << "no login manager, no player";
    ASSERT_TRUE(CreateLoginManager());
    GetLoginManager()->SetUiLogin(true);
    struct Row
    {
        uint32_t flags;
        bool active;
    };
    for (const Row row : {Row{0x0, false}, Row{0x4, true}, Row{0x13, false}, Row{0x10004, true}})
    {
        GetLoginManager()->Receive_CITIES_AND_CHARS(CharacterListWithFlags(row.flags));
        EXPECT_EQ(NotorietyRulesActive(), row.active) << std::hex << row.flags;
    }
}

TEST_F(GameSystemJoinsWiring, TheMountedMobilesIdIsSetForTheScripts)
{
    GetService<IObjectManagerInterface>().SetMountedObjIdVariable(0x80001234u);
    double number = -1;
    ASSERT_TRUE(ReadNumber("WindowData.MountedObjId", number));
    EXPECT_EQ(number, 2147488308.0) << "an id with the top bit set is not negative";
    GetService<IObjectManagerInterface>().SetMountedObjIdVariable(0);
    ASSERT_TRUE(ReadNumber("WindowData.MountedObjId", number));
    EXPECT_EQ(number, 0.0);
}

TEST_F(GameSystemJoinsWiring, TheCacheSizeGivesTheAssetCacheNineTenths)
{
    ASSERT_TRUE(CreateAssetManager());
    for (const uint32_t megabytes : {256u, 100u})
    {
        GetGraphicsSettings().cacheSize = megabytes;
        ApplyCacheSize();
        const auto expected = static_cast<uint32_t>(static_cast<float>(megabytes * 1048576u) * 0.9f);
        EXPECT_EQ(GetAssetManager()->GetCache().GetByteBudget(), expected) << megabytes;
    }
}

TEST_F(GameSystemJoinsWiring, TheSavedChatChannelIsTheHandlersChannelCutToLowBytes)
{
    std::string channel = "kept";
    EXPECT_FALSE(GetService<ISettingsGameSystems>().GetCurrentChatChannel(channel)) << "no chat handler";
    ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Create();
    std::u16string name = u"Caf\u00e9\u4e2d";
    name.append(200, u'x');
    chat->OnChatCommand(CommandMessage(1009, name, u""));
    ASSERT_EQ(chat->GetCurrentChannel(), name);
    ASSERT_TRUE(GetService<ISettingsGameSystems>().GetCurrentChatChannel(channel));
    ASSERT_EQ(channel.size(), 127u);
    EXPECT_EQ(channel.substr(0, 6), "Caf\xE9-x");

    chat->OnChatCommand(CommandMessage(1012, u"", u""));
    ASSERT_TRUE(GetService<ISettingsGameSystems>().GetCurrentChatChannel(channel));
    EXPECT_EQ(channel, "") << "left: no channel";
}

TEST_F(GameSystemJoinsWiring, TheViewerPushesTheGraphicsTableOnly)
{
    GetUserSettings().graphics.fullScreen.width = 1600;
    GetService<IWorldViewerShell>().PushGraphicsSettingsToScript();
    double width = 0;
    ASSERT_TRUE(ReadNumber("SystemData.Settings.Resolution.fullScreen.width", width));
    EXPECT_EQ(width, 1600.0);
    double cacheSize = 0;
    EXPECT_FALSE(ReadNumber("SystemData.Settings.Optimization.cacheSize", cacheSize))
        << "the other tables are not pushed";
}

TEST_F(GameSystemJoinsWiring, TheGlobalChatIsTheChatHandlersAndConnectedOnceItsOwnAddressIsKnown)
{
    qm_interface::IInterfaceInputGlobalChat& globalChat =
        GetService<qm_interface::IInterfaceInputGlobalChat>();
    EXPECT_FALSE(globalChat.GlobalChatExists());
    ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Create();
    ASSERT_TRUE(globalChat.GlobalChatExists());
    EXPECT_FALSE(globalChat.IsGlobalChatConnected());

    chat->OnGlobalChat(GlobalChatMessage(2, "<s><iq type='6' jid='me@x'/></s>"));
    EXPECT_TRUE(globalChat.IsGlobalChatConnected());
    EXPECT_EQ(globalChat.GetGlobalChatOwnId(), "me@x");
    chat->OnGlobalChat(GlobalChatMessage(2, "<s><iq type='3'><query><item jid='a@x' name='Anna'/><item "
                                            "jid='b@x' name='Bert'/></query></iq></s>"));
    const std::vector<qm_interface::GlobalChatRosterEntry> roster = globalChat.GetGlobalChatRoster();
    ASSERT_EQ(roster.size(), 2u);
    EXPECT_EQ(roster[1].jid, "b@x");
    EXPECT_EQ(roster[1].name, "Bert");
    chat->OnGlobalChat(GlobalChatMessage(0, "<s><presence show='1'/></s>"));
    EXPECT_EQ(globalChat.GetGlobalChatPresence(), 1);
    globalChat.SetGlobalChatPresence(0);
    EXPECT_EQ(chat->GetMyPresence(), 0);
    globalChat.SetGlobalChatPresence(1);

    globalChat.DisconnectGlobalChat();
    EXPECT_FALSE(globalChat.IsGlobalChatConnected());
    EXPECT_EQ(globalChat.GetGlobalChatPresence(), 0);
    chat->OnGlobalChat(GlobalChatMessage(2, "<s><iq type='6' jid='me@x'/></s>"));
    EXPECT_TRUE(globalChat.IsGlobalChatConnected());
    chat->ResetGlobalChat();
    EXPECT_FALSE(globalChat.IsGlobalChatConnected()) << "the reset forgets the own address";
    chat->OnGlobalChat(GlobalChatMessage(2, "<s><iq type='6' jid=''/></s>"));
    EXPECT_FALSE(globalChat.IsGlobalChatConnected()) << "an empty address connects nothing";
}

TEST_F(GameSystemJoinsWiring, TheLogOutsPartyClearEmptiesTheListAndItsModel)
{
    ASSERT_NE(CreatePartyList(), nullptr);
    qm_minimodels::CreateMiniModels();
    // As the party window registers it.
    qm_minimodels::Register(*qm_minimodels::FindMiniModelTable()->GetModel(20), 0);
    GetPartyList()->AddMember(0x1001);
    GetPartyList()->AddMember(0x1002);
    qm_interface::IInterfaceInputParty& party = GetService<qm_interface::IInterfaceInputParty>();
    party.PublishMiniModel(20, 0);
    double members = -1;
    ASSERT_TRUE(ReadNumber("WindowData.PartyMember.NUM_PARTY_MEMBERS", members));
    EXPECT_EQ(members, 2.0);

    party.ClearPartyMembers();
    EXPECT_EQ(GetPartyList()->GetMemberCount(), 0u);
    party.PublishMiniModel(20, 0);
    ASSERT_TRUE(ReadNumber("WindowData.PartyMember.NUM_PARTY_MEMBERS", members));
    EXPECT_EQ(members, 0.0);
    qm_minimodels::DestroyMiniModels();
    DestroyPartyList();
}

class HouseCustomizationWiring : public GameSystemJoinsWiring
{
protected:
    void SetUp() override
    {
        GameSystemJoinsWiring::SetUp();
        folder = m_root / "interface";
        factory.templates["CustomizeHouseWindow"] = [](const std::string& made)
        { return WindowTest::MakeDef(made); };
        ASSERT_TRUE(qm_interface::CreateInterfaceHost(folder));
        CorvUi::InterfaceServices services;
        services.events = &bus;
        services.windowFactory = &factory;
        ASSERT_TRUE(qm_interface::GetInterfaceHost()->Initialize(services));
        EnterHousingSystem(nullptr);
    }
    void TearDown() override
    {
        ExitHousingSystem();
        qm_interface::DestroyInterfaceHost();
        SetWorldLightLevel(0.75f);
        SetWorldNightSightLevel(0.0f);
        GameSystemJoinsWiring::TearDown();
    }
    static bool WindowOpen()
    {
        return qm_interface::GetInterfaceHost()->FindWindow("CustomizeHouseWindow") != nullptr;
    }

    std::filesystem::path folder;
    InterfaceTest::TestBus bus;
    InterfaceTest::TestFactory factory;
};

TEST_F(HouseCustomizationWiring, CustomisingOpensItsWindowInFullLightAndLeavingRestoresBoth)
{
    constexpr uint64_t kHouse = 0x40000010;
    qm_interface::IInterfaceInputHousing& input = GetService<qm_interface::IInterfaceInputHousing>();
    SetWorldLightLevel(0.3f);
    SetWorldNightSightLevel(0.2f);
    EXPECT_FALSE(input.IsHouseCustomizing());

    ASSERT_TRUE(GetHousingSystem()->SetCustomizing(true, kHouse));
    EXPECT_TRUE(input.IsHouseCustomizing());
    EXPECT_TRUE(WindowOpen());
    EXPECT_EQ(GetWorldPostProcessSettings().lightLevel, 1.0f);
    EXPECT_EQ(GetWorldPostProcessSettings().nightSightLevel, 1.0f);
    EXPECT_FALSE(input.HouseMouseUp(10, 10)) << "no world viewer: nothing under the mouse";

    ASSERT_TRUE(GetHousingSystem()->HandleTemplateEdit(kHouse, 5, 0, 0, 0, 0));
    EXPECT_FALSE(input.IsHouseCustomizing());
    EXPECT_FALSE(WindowOpen());
    EXPECT_EQ(GetWorldPostProcessSettings().lightLevel, 0.3f);
    EXPECT_EQ(GetWorldPostProcessSettings().nightSightLevel, 0.2f);
}
} // namespace
