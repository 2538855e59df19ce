// The shell's side of the containers: the two script functions on a script host, and the
// character settings' view of the player, the backpack and the open containers.
#include "app/settings/SettingsServices.h"
#include "app/shell/AppContainerServices.h"
#include "app/shell/AppInterfaceShell.h"
#include "game_ui/interface/GameInterface.h"
#include "script/LuaScriptHost.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "tests/support/world/WorldStateRecorders.h"
#include "world/objects/QMContainerManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace container_services_test
{
constexpr uint32_t kHuman = kMobileTypeBase + 400;
constexpr uint32_t kBackpackGraphic = 0x0E75;
constexpr uint32_t kCoinGraphic = 0x0EED;
constexpr uint64_t kPlayer = 0x00000ABC;
constexpr uint64_t kBackpack = 0x40000100;
constexpr uint64_t kPouch = 0x40000101;
constexpr uint64_t kCoins = 0x40000200;
constexpr uint64_t kGround = 0x40000300;

class ContainerServicesTest : public ::testing::Test
{
protected:
    ContainerServicesTest()
    {
        scope.world.services.AddDefinition(kHuman);
        scope.world.services.AddDefinition(kCoinGraphic);
        scope.world.services.AddDefinition(kBackpackGraphic)->tileFlags = 0x200000;
        scope.world.manager->SetGridCenter(1000, 2000);
        containers = CreateContainerManager();
        QMObjectCreateInfo player(ObjectIdLow(kPlayer), 0, kHuman, true, 0, 1000, 2000, 0, 2, false, false);
        scope.world.manager->CreatePlayer(player);
        scope.equipment->EquipItem(kBackpack, kBackpackGraphic, 0, 21, kPlayer);
        containers->AddItemToContainer(kPouch, kBackpack, kBackpackGraphic, 0, 1, 1, 0, 0, 1);
        containers->AddItemToContainer(kCoins, kPouch, kCoinGraphic, 0, 1, 1, 0, 0, 10);
        QMObjectCreateInfo ground(ObjectIdLow(kGround), 0, kCoinGraphic, true, 0, 1001, 2000, 0, 0, false,
                                  false);
        scope.world.manager->CreateAndPlace(ground);
    }
    ~ContainerServicesTest() override
    {
        DestroyObjectManager();
        DestroyContainerManager();
    }

    bool Run(const std::string& script) { return host.RunString(script.c_str(), script.size(), "test"); }
    LuaData Global(const char* name, LuaData::Type type)
    {
        LuaVariablePath path;
        LuaData value(type);
        EXPECT_TRUE(host.MakeVariablePath(0, path, name));
        EXPECT_TRUE(host.ReadAtPath(path, type, value)) << name;
        return value;
    }

    ScopedObjectMessageWorld scope;
    ScopedWorldStateRecorders recorders;
    QMContainerManager* containers = nullptr;
    LuaScriptHost host;
};

TEST_F(ContainerServicesTest, TheScriptFunctionsAnswerForTheBackpackAndTheParentContainer)
{
    std::vector<std::string> messages;
    host.SetMessageSink([&](int, std::string_view text) { messages.emplace_back(text); });
    RegisterContainerScriptFunctions(&host);
    ASSERT_TRUE(host.OpenState());
    ASSERT_TRUE(Run("inPack = IsInPlayerBackPack(" + std::to_string(kCoins) + ".6)\n" +
                    "onGround = IsInPlayerBackPack(" + std::to_string(kGround) + ")\n" +
                    "parent = GetParentContainer(" + std::to_string(kCoins) + ")\n" +
                    "groundParent = GetParentContainer(" + std::to_string(kGround) + ")\n" +
                    "nobodyParent = GetParentContainer(-7)"));
    EXPECT_TRUE(Global("inPack", LuaData::kBoolean).GetBoolean());
    EXPECT_FALSE(Global("onGround", LuaData::kBoolean).GetBoolean());
    EXPECT_EQ(Global("parent", LuaData::kNumber).GetNumber(), static_cast<double>(kPouch));
    EXPECT_EQ(Global("groundParent", LuaData::kNumber).GetNumber(), 0.0);
    EXPECT_EQ(Global("nobodyParent", LuaData::kNumber).GetNumber(), 0.0);

    // Anything but one number is refused with the script host's report and no result.
    for (const char* bad :
         {"x = IsInPlayerBackPack()", "x = GetParentContainer(1, 2)", "x = GetParentContainer('a')"})
    {
        messages.clear();
        EXPECT_FALSE(Run(bad)) << bad;
        ASSERT_FALSE(messages.empty()) << bad;
        EXPECT_NE(messages.back().find("Invalid Parameters to:"), std::string::npos) << messages.back();
    }
}

TEST_F(ContainerServicesTest, TheCharacterSettingsSeeThePlayerTheBackpackAndTheOpenContainers)
{
    InstallAppContainerServices();
    ISettingsWorldObjects& settings = GetService<ISettingsWorldObjects>();
    EXPECT_EQ(settings.GetPlayerObjectId(), ObjectIdLow(kPlayer));
    EXPECT_TRUE(settings.IsInPlayerBackpack(kCoins));
    EXPECT_FALSE(settings.IsInPlayerBackpack(kGround));
    containers->OpenContainer(kPouch, 60, 10);
    containers->OpenContainer(kBackpack, 60, 10);
    EXPECT_EQ(settings.GetOpenContainers(), (std::vector<uint64_t>{kBackpack, kPouch}));
    settings.ReopenContainers({kPouch});
    EXPECT_EQ(containers->GetReopenList(), std::vector<uint64_t>{kPouch});
    RemoveAppContainerServices();
    EXPECT_EQ(ServiceSlot<ISettingsWorldObjects>::GetInstalled(), nullptr);
}

TEST_F(ContainerServicesTest, EachInterfaceFrameRunsTheContainerStep)
{
    containers->RegisterHandlers(); // arms the reopen timer
    containers->AddToReopenList({0x4FFFFFFF, kPouch});
    InstallAppInterfaceShell();
    qm_interface::UpdateInterface(0.016f); // the unknown container leaves the list
    RemoveAppInterfaceShell();
    EXPECT_EQ(containers->GetReopenList(), std::vector<uint64_t>{kPouch});
}

} // namespace container_services_test
