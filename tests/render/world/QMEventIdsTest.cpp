// The named event ids: the table's shape and its publication to the scripts.
#include "render/world/QMEventIds.h"
#include "script/LuaScriptHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
TEST(QMEventIdsTest, EveryNameAndEveryIdIsUniqueAndTheTableIsSortedById)
{
    std::set<std::string> names;
    std::set<uint32_t> ids;
    std::map<uint32_t, int> perCategory;
    uint32_t previous = 0;
    for (const QMEventIds::NamedEvent& event : QMEventIds::GetNamedEvents())
    {
        EXPECT_TRUE(names.insert(event.name).second) << event.name;
        EXPECT_TRUE(ids.insert(event.id).second) << event.name;
        EXPECT_GT(event.id, previous) << event.name;
        previous = event.id;
        ++perCategory[event.id >> 16];
    }
    EXPECT_EQ(perCategory, (std::map<uint32_t, int>{{1, 69}, {2, 28}, {3, 23}, {4, 1}}));
}

struct KnownId
{
    const char* name;
    uint32_t id;
};

class QMEventIdsRowTest : public ::testing::TestWithParam<KnownId>
{
};

TEST_P(QMEventIdsRowTest, TheNameFindsItsId)
{
    EXPECT_EQ(QMEventIds::FindEventId(GetParam().name), GetParam().id);
}

// The first and last row of each category and the ids the login screens and the interface's own
// processors hear.
INSTANTIATE_TEST_SUITE_P(
    Rows, QMEventIdsRowTest,
    ::testing::Values(KnownId{"CUSTOM_UI_SCALE_CHANGED", 0x10002}, KnownId{"LOG_OUT", 0x10004},
                      KnownId{"CHAT_ENTER_START", 0x1000D}, KnownId{"TOGGLE_BACKPACK_WINDOW", 0x1000F},
                      KnownId{"CHARACTER_CREATION_RETREIVE_PLAYER", 0x1001E},
                      KnownId{"REMOVE_GLOBAL_CHAT_FRIEND", 0x10047}, KnownId{"LOGIN_FAILED", 0x20002},
                      KnownId{"UPDATE_SHARDLIST", 0x20004}, KnownId{"UPDATE_CHARLIST", 0x20005},
                      KnownId{"RESOLUTION_CHANGED", 0x2001D}, KnownId{"VIEWPORT_CHANGED", 0x20021},
                      KnownId{"GAMESERVER_CONNECT_LOST", 0x20027}, KnownId{"LOGIN_DELAY", 0x2002F},
                      KnownId{"TEXT_ARRIVED", 0x30005}, KnownId{"GHAT_MY_PRESENCE_UPDATE", 0x3001E},
                      KnownId{"RELOAD_INTERFACE", 0x40003}, KnownId{"NO_SUCH_EVENT", 0u}));

TEST(QMEventIdsTest, InterfaceIdsAreOfCategoryFour)
{
    EXPECT_EQ(QMEventIds::MakeInterfaceEventId(3), 0x40003u);
    EXPECT_EQ(QMEventIds::MakeInterfaceEventId(24), 0x40018u);
    EXPECT_EQ(QMEventIds::MakeEventId(2, 0x21), 0x20021u);
}

TEST(QMEventIdsTest, PublishingSetsEachScriptNumberAndMakesEachIdValid)
{
    LuaScriptHost host;
    ASSERT_TRUE(host.OpenState());
    std::vector<uint32_t> valid;
    QMEventIds::PublishEventIds(host, [&valid](uint32_t id) { valid.push_back(id); });
    ASSERT_EQ(valid.size(), QMEventIds::GetNamedEvents().size());
    for (const QMEventIds::NamedEvent& event : QMEventIds::GetNamedEvents())
    {
        LuaVariablePath path;
        const std::string name = std::string("SystemData.Events.") + event.name;
        ASSERT_TRUE(host.MakeVariablePath(0, path, name.c_str()));
        double value = -1.0;
        ASSERT_TRUE(host.ReadNumber(path, value)) << name;
        EXPECT_EQ(value, static_cast<double>(event.id)) << name;
    }
    EXPECT_EQ(valid.front(), 0x10002u);
    EXPECT_EQ(valid.back(), 0x40003u);

    // A second publication (a reloaded interface) keeps the same values and tells the ids again.
    QMEventIds::PublishEventIds(host, nullptr);
    // The values reach the scripts as plain numbers.
    const char script[] = "assert(SystemData.Events.UPDATE_CHARLIST == 0x20005) "
                          "assert(SystemData.Events.LOG_OUT + 1 == 0x10005)";
    EXPECT_TRUE(host.RunString(script, std::strlen(script), "check"));
    const char wrong[] = "assert(SystemData.Events.LOG_OUT == 0x10005)";
    EXPECT_FALSE(host.RunString(wrong, std::strlen(wrong), "check")) << "the check itself can fail";
}
} // namespace
