// The generic gump windows' stand-in keeps the open gumps as records: opened in order, found and
// updated by gump id, closed by gump id, and installed as the handlers' gump windows.
#include "game_ui/gumps/StandInGenericGumps.h"

#include <gtest/gtest.h>

namespace
{

TEST(StandInGenericGumpsTest, GumpsAreKeptFoundUpdatedAndClosedById)
{
    qm_gumps::StandInGenericGumps gumps;
    gumps.CreateGenericGump({'{', '}'}, {u"a"}, 1, 10, 5000, 3, 4);
    gumps.CreateGenericGump({'{', '}'}, {u"b"}, 1, 11, 9232, 0, 0);
    gumps.CreateGenericGump({}, {}, 0, 12, 5000, 0, 0);
    ASSERT_EQ(gumps.GetOpenGumps().size(), 3u);
    EXPECT_EQ(gumps.GetOpenGumps()[0]->x, 3u);
    EXPECT_EQ(gumps.GetOpenGumps()[0]->serial, 10u);

    IGenericGumpWindow* found = gumps.FindGenericGump(9232);
    ASSERT_EQ(found, gumps.GetOpenGumps()[1].get());
    found->Update({'x'}, {u"c", u"d"}, 2);
    EXPECT_EQ(gumps.GetOpenGumps()[1]->lines, (std::vector<std::u16string>{u"c", u"d"}));
    EXPECT_EQ(gumps.GetOpenGumps()[1]->updates, 1u);
    EXPECT_EQ(gumps.FindGenericGump(1), nullptr);

    gumps.CloseGenericGumps(5000);
    ASSERT_EQ(gumps.GetOpenGumps().size(), 1u);
    EXPECT_EQ(gumps.GetOpenGumps()[0]->gumpId, 9232u);
}

TEST(StandInGenericGumpsTest, InstallingMakesItTheHandlersGumpWindows)
{
    qm_gumps::InstallStandInGenericGumps();
    EXPECT_EQ(ServiceSlot<IHandlerGumps>::GetInstalled(), &qm_gumps::GetStandInGenericGumps());
    ServiceSlot<IHandlerGumps>::GetInstalled()->CreateGenericGump({}, {}, 0, 1, 2, 0, 0);
    qm_gumps::RemoveStandInGenericGumps();
    EXPECT_EQ(ServiceSlot<IHandlerGumps>::GetInstalled(), nullptr);
    EXPECT_TRUE(qm_gumps::GetStandInGenericGumps().GetOpenGumps().empty());
}

} // namespace
