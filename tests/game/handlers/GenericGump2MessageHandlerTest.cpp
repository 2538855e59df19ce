// The gump messages: script-drawn gumps published for their Lua windows, other gumps opened,
// updated in place or dropped, the close request and the web links.
#include "game/handlers/GenericGump2MessageHandler.h"

#include "game/handlers/GGCoreData.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/game/handlers/RecordingGumps.h"
#include "tools/shardlib/GumpMessageBuilders.h"

#include <gtest/gtest.h>

namespace
{

class GenericGump2MessageHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGGCoreData(host);
        handler.RegisterHandlers(&host);
        services.allowedHosts = {"www.example.org", "example.org"};
    }
    void TearDown() override { ShutdownGGCoreData(); }

    void Deliver(const MessageBytes& message)
    {
        const bool general = message[0] == 0xBF;
        QMNetMessageReceivePtr received = ReceiveBuilt(message, true, general);
        if (message[0] == 0xDD)
            handler.OnCompressedGump(received);
        else if (message[0] == 0xA5)
            handler.OnOpenWebLink(received);
        else
            handler.OnCloseGump(received);
    }

    double Number(const char* name)
    {
        LuaVariablePath path;
        double value = -1.0;
        EXPECT_TRUE(host.MakeVariablePath(0, path, name));
        EXPECT_TRUE(host.ReadNumber(path, value)) << name;
        return value;
    }
    std::vector<double> Numbers(const char* name)
    {
        std::vector<double> values;
        ReadNumberTableByName(host, name, values);
        return values;
    }

    FakeHandlerServices services;
    RecordingGumps gumps;
    LuaScriptHost host;
    GenericGump2MessageHandler handler;
};

TEST_F(GenericGump2MessageHandlerTest, AScriptDrawnGumpIsPublishedAndNotOpened)
{
    Deliver(BuildCompressedGumpMessage(0x40000100, 686, 5, 6,
                                       "{page 0}{button 0 0 1 2 1 0 3}{page 1}{button 0 0 1 2 1 0 4}",
                                       {u"one", u"two"}));
    EXPECT_TRUE(gumps.open.empty());
    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x30006}));
    EXPECT_EQ(Number("WindowData.GG_Core.GumpId"), 686.0);
    EXPECT_EQ(Number("WindowData.GG_Core.ObjectId"), static_cast<double>(0x40000100));
    EXPECT_EQ(Numbers("WindowData.GG_Core.buttonIdData"), (std::vector<double>{3, 4}));
    EXPECT_EQ(Numbers("WindowData.GG_Core.buttonPageIndex"), (std::vector<double>{1, 2}));
    EXPECT_EQ(Number("WindowData.GG_Core.stringDataCount"), 2.0);
}

TEST_F(GenericGump2MessageHandlerTest, AScriptDrawnGumpWithNoLayoutPublishesEmptyPageIndexes)
{
    Deliver(BuildRawCompressedGumpMessage(1, 89, 0, 0, {}, 0, {}));
    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x30006}));
    EXPECT_TRUE(Numbers("WindowData.GG_Core.descPageIndex").empty());
    EXPECT_TRUE(Numbers("WindowData.GG_Core.toolTipPageIndex").empty());
    EXPECT_EQ(Number("WindowData.GG_Core.GumpId"), 89.0);
}

TEST_F(GenericGump2MessageHandlerTest, AScriptDrawnGumpWhoseLayoutFailsCountsAsEmpty)
{
    Deliver(BuildRawCompressedGumpMessage(1, 999044, 0, 0, {0, 0, 0, 9, 1, 2, 3, 4, 5}, 3,
                                          {0, 0, 0, 9, 1, 2, 3, 4, 5}));
    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x30006}));
    EXPECT_EQ(Numbers("WindowData.GG_Core.descPageIndex"), (std::vector<double>{1}));
    EXPECT_EQ(Number("WindowData.GG_Core.stringDataCount"), 0.0);
}

TEST_F(GenericGump2MessageHandlerTest, AnotherGumpOpensAWindowWithItsLayoutAndLines)
{
    Deliver(BuildCompressedGumpMessage(0x40000101, 5000, 120, 80, "{page 0}{text 0 0 0 0}", {u"hello"}));
    ASSERT_EQ(gumps.open.size(), 1u);
    EXPECT_EQ(gumps.Layout(0), "{page 0}{text 0 0 0 0}");
    EXPECT_EQ(gumps.open[0]->lines, (std::vector<std::u16string>{u"hello"}));
    EXPECT_EQ(gumps.open[0]->lineCount, 1u);
    EXPECT_EQ(gumps.open[0]->serial, 0x40000101u);
    EXPECT_EQ(gumps.open[0]->gumpId, 5000u);
    EXPECT_EQ(gumps.open[0]->x, 120u);
    EXPECT_EQ(gumps.open[0]->y, 80u);
    EXPECT_TRUE(services.events.empty());
}

TEST_F(GenericGump2MessageHandlerTest, InPlaceGumpsUpdateTheirOpenWindowOthersOpenASecond)
{
    for (const uint32_t id : {9232u, 9266u, 999116u, 999117u, 5000u})
    {
        SCOPED_TRACE(id);
        gumps.open.clear();
        Deliver(BuildCompressedGumpMessage(1, id, 0, 0, "{page 0}", {u"a"}));
        Deliver(BuildCompressedGumpMessage(1, id, 0, 0, "{page 1}", {u"b"}));
        if (id == 5000u)
        {
            ASSERT_EQ(gumps.open.size(), 2u);
            EXPECT_EQ(gumps.open[0]->updates, 0);
            continue;
        }
        ASSERT_EQ(gumps.open.size(), 1u);
        EXPECT_EQ(gumps.open[0]->updates, 1);
        EXPECT_EQ(gumps.Layout(0), "{page 1}");
        EXPECT_EQ(gumps.open[0]->lines, (std::vector<std::u16string>{u"b"}));
    }
}

TEST_F(GenericGump2MessageHandlerTest, AGumpWithoutAUsableLayoutIsDropped)
{
    struct Case
    {
        const char* name;
        MessageBytes message;
    };
    MessageBytes lying = BuildCompressedGumpMessage(1, 5000, 0, 0, "{page 0}", {u"a"});
    lying[19] = 0x00;
    lying[20] = 0x10; // layout length far beyond the message
    const Case cases[] = {
        {"no layout block", BuildRawCompressedGumpMessage(1, 5000, 0, 0, {}, 0, {})},
        {"broken layout block", BuildRawCompressedGumpMessage(1, 5000, 0, 0, {0, 0, 0, 9, 1, 2, 3}, 0, {})},
        {"layout length beyond the message", lying},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Deliver(c.message);
        EXPECT_TRUE(gumps.open.empty());
    }
}

TEST_F(GenericGump2MessageHandlerTest, ABrokenTextBlockGivesAGumpWithNoLines)
{
    const std::string layout = "{page 0}";
    Deliver(BuildRawCompressedGumpMessage(1, 5000, 0, 0,
                                          CompressGumpBlock(MessageBytes(layout.begin(), layout.end())), 4,
                                          {0, 0, 0, 9, 1, 2, 3, 4, 5}));
    ASSERT_EQ(gumps.open.size(), 1u);
    EXPECT_TRUE(gumps.open[0]->lines.empty());
    EXPECT_EQ(gumps.open[0]->lineCount, 4u);
}

TEST_F(GenericGump2MessageHandlerTest, ClosingAScriptDrawnGumpSetsBothVariablesAndRaisesClose)
{
    Deliver(BuildCompressedGumpMessage(1, 686, 0, 0, "{page 0}", {}));
    services.events.clear();
    Deliver(BuildCloseGumpMessage(686, 7));
    EXPECT_EQ(Number("WindowData.CloseGG.RetId"), 686.0);
    EXPECT_EQ(Number("WindowData.CloseGG.ButtonId"), 7.0);
    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x30007}));
    EXPECT_TRUE(gumps.closed.empty());
}

TEST_F(GenericGump2MessageHandlerTest, ClosingAnotherGumpClosesItsWindowsAndTheVendorSearch)
{
    Deliver(BuildCompressedGumpMessage(1, 999112, 0, 0, "{page 0}", {}));
    Deliver(BuildCompressedGumpMessage(2, 999112, 0, 0, "{page 0}", {}));
    Deliver(BuildCompressedGumpMessage(3, 5000, 0, 0, "{page 0}", {}));
    Deliver(BuildCloseGumpMessage(999112, 1));
    ASSERT_EQ(gumps.open.size(), 1u);
    EXPECT_EQ(gumps.open[0]->gumpId, 5000u);
    EXPECT_EQ(services.log, (std::vector<std::string>{"destroy window VendorSearch"}));

    Deliver(BuildCloseGumpMessage(5000, 1));
    EXPECT_TRUE(gumps.open.empty());
    EXPECT_EQ(services.log.size(), 1u);
    EXPECT_EQ(gumps.closed, (std::vector<uint32_t>{999112, 5000}));
    EXPECT_EQ(Number("WindowData.CloseGG.RetId"), 0.0);
    EXPECT_TRUE(services.events.empty());
}

TEST_F(GenericGump2MessageHandlerTest, OnlyAllowedSafeLinksReachTheOpener)
{
    struct Case
    {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://www.example.org/guide", true},
        {"http://example.org", true},
        {"https://example.org/", true},
        {"https://example.org.evil.net/", false},
        {"https://example.organ/", false},
        {"https://EXAMPLE.org/", false},
        {"ftp://example.org/", false},
        {"https://example.org/a b", false},
        {"https://example.org/\ttab", false},
        {"https://example.org/\x1b[0m", false},
        {"https://example.org/\x7f", false},
        {"", false},
        {"https://elsewhere.example.net/", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        services.openedLinks.clear();
        Deliver(BuildOpenWebLinkMessage(c.url));
        EXPECT_EQ(services.openedLinks,
                  c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
}

TEST_F(GenericGump2MessageHandlerTest, WithoutTheGameInterfaceNoLinkIsOpened)
{
    const ScopedService<IHandlerInterface> none(nullptr);
    Deliver(BuildOpenWebLinkMessage("https://www.example.org/guide"));
    EXPECT_TRUE(services.openedLinks.empty());
}

TEST_F(GenericGump2MessageHandlerTest, RegistrationBindsTheMessagesAndTheCloseSubCommand)
{
    ASSERT_TRUE(CreateGameServerConnection());
    GenericCommandDispatcher* dispatcher = CreateGenericCommandDispatcher();
    GenericGump2MessageHandler bound;
    bound.RegisterHandlers(nullptr);
    const MessageHandlerMap& map = GetGameServerConnection()->GetHandlerMap();
    EXPECT_TRUE(DispatchMessage(
        map, 0xDD, ReceiveBuilt(BuildCompressedGumpMessage(1, 5000, 0, 0, "{page 0}", {}), true)));
    EXPECT_EQ(gumps.open.size(), 1u);
    EXPECT_TRUE(
        DispatchMessage(map, 0xA5, ReceiveBuilt(BuildOpenWebLinkMessage("http://example.org"), true)));
    EXPECT_EQ(services.openedLinks, (std::vector<std::string>{"http://example.org"}));
    dispatcher->DispatchCommand(ReceiveBuilt(BuildCloseGumpMessage(5000, 0), true));
    EXPECT_TRUE(gumps.open.empty());
    DestroyGenericCommandDispatcher();
    DestroyGameServerConnection();
}

} // namespace
