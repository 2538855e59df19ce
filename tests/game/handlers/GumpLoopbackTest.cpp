// The gump step of the test shard over loopback: a script-drawn gump reaches the script tables, a
// generic gump and an in-place gump reach the gump windows, the closes and the links act, and a
// button pressed in the Lua window reaches the shard as the exact gump reply.
#include "core/events/Event.h"
#include "game/handlers/GGCoreData.h"
#include "game/handlers/GenericGump2MessageHandler.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/game/handlers/RecordingGumps.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/net/LoopbackClient.h"
#include "tools/shardlib/GumpMessageBuilders.h"
#include "tools/shardlib/TestShard.h"

#include <gtest/gtest.h>

namespace
{

class GumpLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGGCoreData(m_host);
        ASSERT_TRUE(m_host.OpenState());
        m_handler.RegisterHandlers(&m_host);
        m_services.allowedHosts = {scripted_gumps::kAllowedHost};
    }
    void TearDown() override { ShutdownGGCoreData(); }

    std::vector<double> Numbers(const char* key)
    {
        std::vector<double> values;
        ReadNumberTableByName(m_host, std::string("WindowData.GG_Core.") + key, values);
        return values;
    }
    double Number(const char* name)
    {
        LuaVariablePath path;
        double value = -1.0;
        EXPECT_TRUE(m_host.MakeVariablePath(0, path, name));
        EXPECT_TRUE(m_host.ReadNumber(path, value)) << name;
        return value;
    }

    ShardConfig m_config = ScopedLoopbackClient::LoopbackConfig();
    LoginTestHost m_login;
    ScopedLoopbackClient m_client;
    FakeHandlerServices m_services;
    RecordingGumps m_gumps;
    LuaScriptHost m_host;
    GenericGump2MessageHandler m_handler;
};

TEST_F(GumpLoopbackTest, TheGumpStepIsPublishedShownClosedAndAnswered)
{
    using namespace scripted_gumps;
    m_config.scriptedWorld = true;
    m_config.gumpStep = true;
    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<TestShard>(m_config), error)) << error;

    // The allowed link is the step's last message.
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return !m_services.openedLinks.empty(); }));
    EXPECT_EQ(m_services.openedLinks, (std::vector<std::string>{kAllowedLink}));

    EXPECT_EQ(Number("WindowData.GG_Core.GumpId"), kCoreGump);
    EXPECT_EQ(Number("WindowData.GG_Core.ObjectId"), kCoreSerial);
    EXPECT_EQ(Numbers("desc"), (std::vector<double>{1044000, 1044001}));
    EXPECT_EQ(Numbers("buttonIdData"), (std::vector<double>{11, 12, 13, 15}));
    EXPECT_EQ(Numbers("gumppicNumData"), (std::vector<double>{3954, 4020}));
    EXPECT_EQ(Numbers("portImgData"), (std::vector<double>{210, 211, 5100, 2624}));
    EXPECT_EQ(Numbers("textHueData"), (std::vector<double>{33, 33, 52}));
    EXPECT_EQ(Numbers("toolTipData"), (std::vector<double>{1011000}));
    EXPECT_EQ(Numbers("descPageIndex"), (std::vector<double>{1, 3}));
    EXPECT_EQ(Numbers("buttonPageIndex"), (std::vector<double>{1, 2}));
    EXPECT_EQ(Number("WindowData.GG_Core.localizedDataCount"), 1.0);
    std::vector<std::u16string> lines;
    ReadWStringTableByName(m_host, "WindowData.GG_Core.stringData", lines);
    EXPECT_EQ(lines, kCoreLines);

    // GG_ARRIVED for the script-drawn gump, GG_CLOSE for its close.
    EXPECT_EQ(m_services.events, (std::vector<uint32_t>{0x30006, 0x30007}));
    EXPECT_EQ(Number("WindowData.CloseGG.RetId"), kCoreGump);
    EXPECT_EQ(Number("WindowData.CloseGG.ButtonId"), kCloseButton);

    // The generic gump and the in-place gump stay open; the vendor search gump was closed.
    ASSERT_EQ(m_gumps.open.size(), 2u);
    EXPECT_EQ(m_gumps.open[0]->gumpId, kGenericGump);
    EXPECT_EQ(m_gumps.open[0]->x, 120u);
    EXPECT_EQ(m_gumps.Layout(0), kGenericLayout);
    EXPECT_EQ(m_gumps.open[1]->gumpId, kInPlaceGump);
    EXPECT_EQ(m_gumps.open[1]->updates, 1);
    EXPECT_EQ(m_gumps.open[1]->lines, (std::vector<std::u16string>{u"two"}));
    EXPECT_EQ(m_gumps.closed, (std::vector<uint32_t>{kVendorSearchGump}));
    EXPECT_EQ(m_services.log, (std::vector<std::string>{"destroy window VendorSearch"}));

    // The Lua window answers with button 11, switch 13 and the text entry 15.
    const std::string answer =
        "local r = ReturnWindowData.GG_Core\n"
        "r.GumpId = WindowData.GG_Core.GumpId r.ObjectId = WindowData.GG_Core.ObjectId\n"
        "r.ButtonId = 11 r.NumCountSelections = 1 r.CountSelections = {13}\n"
        "r.NumCountEntries = 1 r.CountEntries.Id = {15} r.CountEntries.Length = {0}\n"
        "r.CountEntries.Text = {towstring('Orin')}\n";
    ASSERT_TRUE(m_host.RunString(answer.c_str(), answer.size(), "answer"));
    Event pressed(kEventGenericGumpAction);
    qm_generic_gump_system::GetGenericGumpEventProcessor().HandleEvent(pressed);

    const std::vector<uint8_t> expected = {0xB1, 0x00, 0x27, 0x40, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,
                                           0xAE, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x00,
                                           0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0F, 0x00,
                                           0x04, 0x00, 'O',  0x00, 'r',  0x00, 'i',  0x00, 'n'};
    std::vector<uint8_t> reply;
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil(
        [&]
        {
            const auto replies = SentGameMessages(*m_client.GetShard(), 0xB1);
            if (!replies.empty())
                reply = replies.front();
            return !replies.empty();
        }));
    EXPECT_EQ(reply, expected);
}

TEST(GumpStepConfigTest, TheGumpsKeyTurnsTheStepOnAndOff)
{
    ShardConfig config;
    std::string error;
    const char* on[] = {"testshard", "--gumps", "1"};
    ASSERT_TRUE(ParseShardArguments(3, on, config, error)) << error;
    EXPECT_TRUE(config.gumpStep);
    const char* off[] = {"testshard", "--gumps", "0"};
    ASSERT_TRUE(ParseShardArguments(3, off, config, error)) << error;
    EXPECT_FALSE(config.gumpStep);
    const char* bad[] = {"testshard", "--gumps", "2"};
    EXPECT_FALSE(ParseShardArguments(3, bad, config, error));
}

} // namespace
