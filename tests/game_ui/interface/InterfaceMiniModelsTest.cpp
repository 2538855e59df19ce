// The interface's side of the mini-models: made before the scripts run, flushed once a frame in
// the play state only, kept by a reload and gone with the shutdown.
#include "InterfaceTestShell.h"

#include "game_ui/minimodels/MiniModelTable.h"

namespace InterfaceLifeTest
{
namespace
{
TEST_F(InterfaceLife, QueuedPushesWaitForTheFirstFrameOfThePlayState)
{
    qm_interface::InitializeInterface();
    ASSERT_TRUE(Run("Heard = 0 function OnLocation() Heard = Heard + 1 end"));
    // The root window holds the handler.
    ASSERT_TRUE(Run("WindowRegisterEventHandler('Root', WindowData.PlayerLocation.Event, 'OnLocation') "
                    "RegisterWindowData(WindowData.PlayerLocation.Type, 0)"));
    qm_minimodels::QueueMiniModelUpdate(qm_minimodels::FindMiniModelTable(), 26, 0);
    qm_interface::UpdateInterface(0.02f);
    EXPECT_EQ(Read("Heard", LuaData::kNumber).GetNumber(), 0.0) << "not in the play state";
    EXPECT_EQ(qm_minimodels::FindMiniModelTable()->GetPending(26).size(), 1u);

    shell.playing = true;
    qm_interface::UpdateInterface(0.02f);
    EXPECT_EQ(Read("Heard", LuaData::kNumber).GetNumber(), 1.0);
    qm_interface::UpdateInterface(0.02f);
    EXPECT_EQ(Read("Heard", LuaData::kNumber).GetNumber(), 1.0) << "flushed once";
}

TEST_F(InterfaceLife, AReloadKeepsTheModelsAndTheirRegistrations)
{
    qm_interface::InitializeInterface();
    qm_minimodels::MiniModelTable* table = qm_minimodels::FindMiniModelTable();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(Run("RegisterWindowData(26, 0)"));
    qm_interface::ReloadGameInterface();
    EXPECT_EQ(qm_minimodels::FindMiniModelTable(), table);
    EXPECT_TRUE(table->GetModel(26)->IsRegistered(0));
    qm_interface::ShutdownInterface();
    EXPECT_EQ(qm_minimodels::FindMiniModelTable(), nullptr);
}
} // namespace
} // namespace InterfaceLifeTest
