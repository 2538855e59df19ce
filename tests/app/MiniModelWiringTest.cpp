// The shell's routes into the mini-models: the object model's and the object manager's pushes,
// the mobile-status query, the world centre's location push and the settings' empty current
// target.
#include "app/settings/SettingsServices.h"
#include "app/shell/AppInterfaceShell.h"
#include "app/shell/AppMiniModelServices.h"
#include "app/shell/AppWorldDataServices.h"
#include "game/handlers/HandlerServices.h"
#include "game/handlers/PaperdollTextureSource.h"
#include "game/handlers/QMCharacterSystemEvent.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "game_ui/scenes/LWPaperdollTexture.h"
#include "game_ui/scenes/PaperdollTextures.h"
#include "net/login/CharacterCreationData.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tests/support/game_ui/MiniModelSlots.h"
#include "world/data/WorldDataServices.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"

#include <gtest/gtest.h>

namespace
{
class CountingTargeting final : public qm_minimodels::IMiniModelTargeting
{
public:
    void GetCurrentTarget(uint64_t& id, uint8_t& kind) override
    {
        ++asked;
        id = 0;
        kind = 0;
    }
    void UpdateHealthBarOverlays(uint64_t, uint32_t, uint32_t, int32_t) override {}
    int asked = 0;
};

class MiniModelWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.OpenState());
        SetScriptVarHost(&host);
        ClearMiniModelServices();
        ServiceSlot<qm_minimodels::IMiniModelTargeting>::Install(&targeting);
        qm_minimodels::CreateMiniModels();
        InstallAppMiniModelServices();
        InstallAppWorldDataServices();
        InstallAppInterfaceShell();
    }
    void TearDown() override
    {
        RemoveAppInterfaceShell();
        RemoveAppWorldDataServices();
        RemoveAppMiniModelServices();
        qm_minimodels::DestroyMiniModels();
        ClearMiniModelServices();
        SetScriptVarHost(nullptr);
    }
    qm_minimodels::MiniModelTable& Table() { return *qm_minimodels::FindMiniModelTable(); }
    double Number(const char* name)
    {
        LuaVariablePath path;
        LuaData value;
        EXPECT_TRUE(host.MakeVariablePath(0, path, name));
        EXPECT_TRUE(host.ReadAtPath(path, LuaData::kNumber, value)) << name;
        return value.GetNumber();
    }

    LuaScriptHost host;
    CountingTargeting targeting;
};

TEST_F(MiniModelWiring, TheObjectModelsPushesAndQueriesReachTheTable)
{
    ASSERT_NE(ServiceSlot<IGameInterfaceAccess>::GetInstalled(), nullptr);
    ServiceSlot<IGameInterfaceAccess>::GetInstalled()->QueueMiniModelUpdate(1, 0x1'00002002ull);
    EXPECT_EQ(Table().GetPending(1), (std::set<uint32_t>{0x2002}));

    qm_minimodels::Register(*Table().GetModel(1), 0x2002);
    EXPECT_TRUE(GetService<IObjectManagerInterface>().IsMobileStatusRegistered(0x2002));
    EXPECT_FALSE(GetService<IObjectManagerInterface>().IsMobileStatusRegistered(0x2003));

    qm_minimodels::Register(*Table().GetModel(3), 0);
    const int before = targeting.asked;
    ServiceSlot<IGameInterfaceAccess>::GetInstalled()->UpdateMiniModel(0, 3);
    GetService<IObjectManagerInterface>().UpdateMiniModel(0, 3);
    EXPECT_EQ(targeting.asked, before + 2);
}

TEST_F(MiniModelWiring, TheEmptyCurrentTargetAndTheWorldCentreArePublished)
{
    qm_minimodels::Register(*Table().GetModel(3), 0);
    const int before = targeting.asked;
    GetService<ISettingsInterface>().PublishEmptyCurrentTarget();
    EXPECT_EQ(targeting.asked, before + 1);
    EXPECT_EQ(Number("WindowData.CurrentTarget.TargetType"), 0.0);

    qm_minimodels::Register(*Table().GetModel(26), 0);
    LuaVariablePath x;
    ASSERT_TRUE(host.MakeVariablePath(0, x, "WindowData.PlayerLocation.x"));
    ASSERT_TRUE(host.SetNumber(x, 99.0));
    GetService<WorldDataServices>().UpdatePlayerLocationMiniModel();
    EXPECT_EQ(Number("WindowData.PlayerLocation.x"), 0.0) << "rewritten: no player, no world";
}

TEST_F(MiniModelWiring, TheCreationModelReadsTheCharacterSystemsRecordAndRedrawsItsPicture)
{
    CharacterCreationData& record = GetCharacterCreationData();
    record.SetName("Brannoc");
    record.SetRace(2);
    record.equipSlots[11] = {0x2044, 0x0455};
    const qm_minimodels::CharacterCreationState& state =
        qm_minimodels::GetMiniModelCharacterSystem().GetCreationState();
    EXPECT_EQ(state.name, "Brannoc");
    EXPECT_EQ(state.race, 2);
    ASSERT_EQ(state.equipment.count(11), 1u);
    EXPECT_EQ(state.equipment.at(11).type, 0x2044u);

    PaperdollTextures::InstallPaperdollTextures();
    QMCharacterSystemEvent::Initialize(nullptr);
    auto* picture = dynamic_cast<PaperdollTextures::LWPaperdollTexture*>(
        QMCharacterSystemEvent::GetPaperdollTexture().get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture, qm_minimodels::GetMiniModelPaperdolls().GetCharacterCreationTexture().get())
        << "the mini-models and the character system share the one picture";
    qm_minimodels::GetMiniModelCharacterSystem().RefreshCreationPaperdoll(0x31);
    EXPECT_EQ(picture->GetBodyId(), 605u);
    EXPECT_EQ(picture->GetEquipmentMap(), &record.equipSlots);
    QMCharacterSystemEvent::Shutdown();
    PaperdollTextures::RemovePaperdollTextures();
    record.Reset();
}
} // namespace
