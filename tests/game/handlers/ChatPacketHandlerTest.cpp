// The chat unit: speech channels and colours, the filters and the bad-word mask, conference
// commands and the recent speakers, the global-chat roster, the chat strings and the requests.
#include "game/handlers/ChatPacketHandler.h"

#include "game/handlers/HandlerInstance.h"
#include "net/core/GameServerConnection.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "tests/game/handlers/ChatTestSupport.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

constexpr uint32_t kPlayer = 0x100;
constexpr uint32_t kSpeaker = 0x200;

class ChatPacketHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        handler.RegisterHandlers(nullptr, folder.Path());
        AddObject(kPlayer, 10000400);
        world.world.player = world.world.objects[kPlayer];
    }

    void AddObject(uint32_t serial, uint32_t type)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(serial);
        object->SetType(type);
        world.world.objects[serial] = object;
    }

    std::vector<std::u16string> ChatTexts() const
    {
        std::vector<std::u16string> texts;
        for (const auto& line : services.chat)
            texts.push_back(line.text);
        return texts;
    }

    ScopedTempFolder folder;
    ScopedFakeObjectWorld world;
    FakeHandlerServices services;
    ScopedLanguageTable language{
        {{1078966, u"You joined %1."}, {1078933, u"Left %1."}, {1078960, u"Bye %2."}}};
    ChatPacketHandler handler;
};

struct SpeechCase
{
    uint8_t type;
    int32_t channel;
    uint32_t colour;
};

class SpeechChannelTest : public ChatPacketHandlerTest, public ::testing::WithParamInterface<SpeechCase>
{
};

TEST_P(SpeechChannelTest, TypeChoosesChannelAndColour)
{
    const SpeechCase& c = GetParam();
    handler.OnSpeech(SpeechMessage(kSpeaker, c.type, 0x0035, "Bob", u"hello"));
    ASSERT_EQ(services.chat.size(), 1u);
    const auto& line = services.chat[0];
    EXPECT_EQ(line.channel, c.channel);
    EXPECT_EQ(line.colour, c.colour);
    EXPECT_EQ(line.name, u"Bob");
    EXPECT_EQ(line.text, u"hello");
    EXPECT_EQ(line.sourceId, static_cast<int32_t>(kSpeaker));
    EXPECT_FALSE(line.alwaysShow);
    EXPECT_EQ(line.textId, 0u);
}

INSTANTIATE_TEST_SUITE_P(Types, SpeechChannelTest,
                         ::testing::Values(SpeechCase{0, 2, 0x35}, SpeechCase{1, 1, 0}, SpeechCase{2, 5, 0},
                                           SpeechCase{3, 3, 0}, SpeechCase{4, 2, 0}, SpeechCase{5, 1, 0},
                                           SpeechCase{6, 1, 0}, SpeechCase{7, 1, 0}, SpeechCase{8, 7, 0},
                                           SpeechCase{9, 8, 0}, SpeechCase{10, 2, 0}, SpeechCase{11, 9, 0},
                                           SpeechCase{12, 6, 0}, SpeechCase{13, 10, 0}, SpeechCase{14, 11, 0},
                                           SpeechCase{15, 13, 0}, SpeechCase{16, 13, 0},
                                           SpeechCase{17, 12, 0}, SpeechCase{18, 4, 0},
                                           SpeechCase{19, 2, 0x35}, SpeechCase{200, 2, 0x35}));

TEST_F(ChatPacketHandlerTest, IgnoredSpeakerIsDroppedOnlyWithTheFilterAndNeverWhenUnfiltered)
{
    handler.ignoreList[kSpeaker] = u"Bob";
    handler.OnSpeech(SpeechMessage(kSpeaker, 0, 0, "Bob", u"one"));
    EXPECT_TRUE(services.chat.empty());

    services.chatFilters.ignoreListFilter = false;
    handler.OnSpeech(SpeechMessage(kSpeaker, 0, 0, "Bob", u"two"));
    ASSERT_EQ(services.chat.size(), 1u);

    services.chatFilters.ignoreListFilter = true;
    AddObject(kSpeaker, ChatPacketHandler::kUnfilteredSpeakerType);
    handler.OnSpeech(SpeechMessage(kSpeaker, 0, 0, "Bob", u"three"));
    ASSERT_EQ(services.chat.size(), 2u);
    EXPECT_EQ(services.chat[1].text, u"three");
    EXPECT_TRUE(services.chat[1].alwaysShow);
}

TEST_F(ChatPacketHandlerTest, BuiltinWordsDropOtherPlayersLinesButNotThePlayersOwn)
{
    handler.OnSpeech(SpeechMessage(kSpeaker, 0, 0, "Bob", u"visit www now"));
    handler.OnSpeech(SpeechMessage(kSpeaker, 0, 0, "Bob", u"visit wwwx now"));
    handler.OnSpeech(SpeechMessage(kPlayer, 0, 0, "Me", u"visit www now"));
    EXPECT_EQ(ChatTexts(), (std::vector<std::u16string>{u"visit wwwx now", u"visit www now"}));
}

TEST_F(ChatPacketHandlerTest, BadWordsAreMaskedAsWholeWordsCharacterByCharacter)
{
    handler.badWords = {u"darn", u"@"};
    handler.OnSpeech(SpeechMessage(kSpeaker, 0, 0, "Bob", u"oh darn it darn darned @"));
    // d=100%7=2 '#', a=97%7=6 '*', r=114%7=2 '#', n=110%7=5 '&'; '@' masks to itself.
    EXPECT_EQ(ChatTexts(), std::vector<std::u16string>{u"oh #*#& it #*#& darned @"});

    services.chat.clear();
    services.chatFilters.badWordFilter = false;
    handler.OnSpeech(SpeechMessage(kSpeaker, 0, 0, "Bob", u"darn"));
    EXPECT_EQ(ChatTexts(), std::vector<std::u16string>{u"darn"});
}

TEST_F(ChatPacketHandlerTest, GeneralPrefixIsHiddenOnlyInItsOwnCase)
{
    handler.OnSpeech(SpeechMessage(kSpeaker, 0, 0, "Bob", u"{General-1}hi"));
    handler.OnSpeech(SpeechMessage(kSpeaker, 0, 0, "Bob", u"{general-1}hi"));
    EXPECT_EQ(ChatTexts(), std::vector<std::u16string>{u"{general-1}hi"});
}

TEST_F(ChatPacketHandlerTest, ClosedNoticeShowsOnceUntilTypeSixteen)
{
    for (uint8_t type : {15, 15, 16, 15})
        handler.OnSpeech(SpeechMessage(kSpeaker, type, 0, "Bob", u"x"));
    EXPECT_EQ(services.log, (std::vector<std::string>{"chat tid 1074834 on 13", "chat tid 1074834 on 13"}));
    EXPECT_EQ(services.chat.size(), 4u);
}

TEST_F(ChatPacketHandlerTest, ShortSpeechKeepsDefaultsAndDoesNotCrash)
{
    handler.OnSpeech(Received(0xAE, {0, 0}, true));
    ASSERT_EQ(services.chat.size(), 1u);
    EXPECT_EQ(services.chat[0].sourceId, 0);
    EXPECT_TRUE(services.chat[0].name.empty());
    EXPECT_TRUE(services.chat[0].text.empty());
}

struct CommandCase
{
    uint16_t command;
    std::u16string shown;
    bool clearsChannel;
};

class ChatCommandTest : public ChatPacketHandlerTest, public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(ChatCommandTest, CommandShowsItsStringOnTheConferenceChannel)
{
    const CommandCase& c = GetParam();
    handler.OnChatCommand(CommandMessage(1009, u"Help", u""));
    services.chat.clear();
    services.events.clear();
    handler.OnChatCommand(CommandMessage(c.command, u"Help", u"x"));
    if (c.shown.empty())
    {
        EXPECT_TRUE(services.chat.empty());
    }
    else
    {
        ASSERT_EQ(services.chat.size(), 1u);
        EXPECT_EQ(services.chat[0].text, c.shown);
        EXPECT_EQ(services.chat[0].channel, 4);
        EXPECT_EQ(services.chat[0].sourceId, -1);
    }
    EXPECT_EQ(handler.GetCurrentChannel().empty(), c.clearsChannel);
    EXPECT_EQ(services.events, c.clearsChannel ? std::vector<uint32_t>{0x20018} : std::vector<uint32_t>{});
}

INSTANTIATE_TEST_SUITE_P(Commands, ChatCommandTest,
                         ::testing::Values(CommandCase{7, u"Left Help.", true}, CommandCase{13, u"", true},
                                           CommandCase{16, u"", false}, CommandCase{34, u"Bye x.", false},
                                           CommandCase{1002, u"", false}, CommandCase{1012, u"", true},
                                           CommandCase{1013, u"", false}, CommandCase{999, u"", false}));

TEST_F(ChatPacketHandlerTest, JoiningSetsTheCurrentChannelAndShowsTheNotice)
{
    handler.OnChatCommand(CommandMessage(1009, u"Help", u""));
    EXPECT_EQ(handler.GetCurrentChannel(), u"Help");
    EXPECT_EQ(ChatTexts(), std::vector<std::u16string>{u"You joined Help."});
    EXPECT_EQ(services.events, std::vector<uint32_t>{0x20018});
}

TEST_F(ChatPacketHandlerTest, ChannelListAddsOnceAndRemovesKnownNames)
{
    handler.OnChatCommand(CommandMessage(1000, u"Help", u""));
    handler.OnChatCommand(CommandMessage(1000, u"Help", u""));
    handler.OnChatCommand(CommandMessage(1000, u"Trade", u""));
    handler.OnChatCommand(CommandMessage(1001, u"Nowhere", u""));
    EXPECT_EQ(handler.GetChannelList(), (std::vector<std::u16string>{u"Help", u"Trade"}));
    handler.OnChatCommand(CommandMessage(1001, u"Help", u""));
    EXPECT_EQ(handler.GetChannelList(), std::vector<std::u16string>{u"Trade"});
}

struct ConferenceCase
{
    std::u16string s1;
    std::u16string s2;
    std::u16string name;
    std::u16string text;
    bool recorded;
};

class ConferenceLineTest : public ChatPacketHandlerTest, public ::testing::WithParamInterface<ConferenceCase>
{
};

TEST_P(ConferenceLineTest, LineShowsTextAfterTheTagAndRecordsTheSender)
{
    const ConferenceCase& c = GetParam();
    handler.OnChatCommand(CommandMessage(37, c.s1, c.s2));
    ASSERT_EQ(services.chat.size(), 1u);
    EXPECT_EQ(services.chat[0].name, c.name);
    EXPECT_EQ(services.chat[0].text, c.text);
    EXPECT_EQ(services.chat[0].channel, 4);
    EXPECT_EQ(handler.GetRecentPlayers().size(), c.recorded ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConferenceLineTest,
    ::testing::Values(ConferenceCase{u"0<512>Bob", u"{tag} word", u"<512>Bob", u"word", true},
                      ConferenceCase{u"0<512>Bob", u"xhello", u"<512>Bob", u"hello", true},
                      ConferenceCase{u"0<1234567890123456>Bob", u"{t} hi", u"<1234567890123456>Bob", u"hi",
                                     false},
                      ConferenceCase{u"0Bob", u"{t} hi", u"Bob", u"hi", false}));

TEST_F(ChatPacketHandlerTest, ConferenceLinesFromIgnoredSendersAreDropped)
{
    handler.confIgnoreList[512] = u"Bob";
    handler.OnChatCommand(CommandMessage(37, u"0<512>Bob", u"{t} hi"));
    EXPECT_TRUE(services.chat.empty());
    services.chatFilters.ignoreChannelListFilter = false;
    handler.OnChatCommand(CommandMessage(37, u"0<512>Bob", u"{t} hi"));
    EXPECT_EQ(services.chat.size(), 1u);
}

TEST_F(ChatPacketHandlerTest, RecentPlayersKeepTheLatestTwentyFiveMostRecentFirst)
{
    for (uint64_t id = 1; id <= 26; ++id)
        handler.AddRecentChatPlayer(id, u"p");
    ASSERT_EQ(handler.GetRecentPlayers().size(), 25u);
    EXPECT_EQ(handler.GetRecentPlayers().front().first, 26u);
    EXPECT_EQ(handler.GetRecentPlayers().back().first, 2u);

    handler.AddRecentChatPlayer(10, u"again");
    EXPECT_EQ(handler.GetRecentPlayers().size(), 25u);
    EXPECT_EQ(handler.GetRecentPlayers().front(), (std::pair<uint64_t, std::u16string>{10, u"again"}));

    handler.AddRecentChatPlayer(kPlayer, u"me");
    handler.AddRecentChatPlayer(0, u"none");
    EXPECT_EQ(handler.GetRecentPlayers().front().first, 10u);
}

TEST_F(ChatPacketHandlerTest, LongConferenceStringsAreCutWithoutSpillingIntoTheSecond)
{
    const std::u16string longName(5000, u'a');
    handler.OnChatCommand(CommandMessage(1000, longName, u"second"));
    ASSERT_EQ(handler.GetChannelList().size(), 1u);
    EXPECT_EQ(handler.GetChannelList()[0], longName.substr(0, ChatPacketHandler::kMaxCommandString1));
}

struct ChatStringCase
{
    int32_t index;
    std::u16string text;
};

class ChatStringTest : public ChatPacketHandlerTest, public ::testing::WithParamInterface<ChatStringCase>
{
};

TEST_P(ChatStringTest, IndexGivesItsText)
{
    EXPECT_EQ(ChatPacketHandler::GetChatString(GetParam().index), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, ChatStringTest,
    ::testing::Values(ChatStringCase{2, u"Commands"}, ChatStringCase{7, u"No Receive"},
                      ChatStringCase{9, u"Grant Voice"}, ChatStringCase{14, u"Kick Out"},
                      ChatStringCase{15, u"UNKNOWN STRING"}, ChatStringCase{27, u"Left %1."},
                      ChatStringCase{54, u"Bye %2."}, ChatStringCase{55, u""}, ChatStringCase{57, u"%1: %2"},
                      ChatStringCase{59, u"[%1]: %2"}, ChatStringCase{62, u"UNKNOWN STRING"},
                      ChatStringCase{75, u""}, ChatStringCase{82, u"You joined %1."},
                      ChatStringCase{85, u"/conf "}, ChatStringCase{100, u"/receive$"},
                      ChatStringCase{108, u"/defaultvoice$"}, ChatStringCase{110, u"/pw "},
                      ChatStringCase{111, u"UNKNOWN STRING"}, ChatStringCase{112, u"/em "},
                      ChatStringCase{113, u": "}, ChatStringCase{115, u"You joined %1."},
                      ChatStringCase{127, u"UNKNOWN STRING"}, ChatStringCase{-1, u"UNKNOWN STRING"}));

TEST(ChatStringFormatTest, PercentOneTakesTheFirstStringAndAnyOtherTheSecond)
{
    EXPECT_EQ(ChatPacketHandler::FormatChatString(57, u"Bob", u"hi"), u"Bob: hi");
    EXPECT_EQ(ChatPacketHandler::FormatChatString(58, u"Bob", u"waves"), u"*Bob waves*");
}

TEST_F(ChatPacketHandlerTest, RosterFromIqTypeThreeIsCappedAtFifty)
{
    std::string stanza = "<s><iq type='3'><query>";
    for (int i = 0; i < 60; ++i)
        stanza += "<item jid='j" + std::to_string(i) + "' name='n" + std::to_string(i) + "'/>";
    stanza += "</query></iq></s>";
    handler.OnGlobalChat(GlobalChatMessage(2, stanza));
    ASSERT_EQ(handler.gchatJids.size(), 50u);
    EXPECT_EQ(handler.gchatJids.back(), "j49");
    EXPECT_EQ(handler.gchatNames.size(), 50u);
}

TEST_F(ChatPacketHandlerTest, RosterAdditionsAreDeduplicatedCappedAndRemovable)
{
    handler.OnGlobalChat(GlobalChatMessage(0, "<s><presence show='1'/></s>"));
    ASSERT_EQ(handler.GetMyPresence(), 1);
    std::string stanza = "<s><iq type='2'><query>";
    for (int i = 0; i < 60; ++i)
        stanza += "<item subscription='3' jid='j" + std::to_string(i % 55) + "' name='n'/>";
    stanza += "</query></iq></s>";
    handler.OnGlobalChat(GlobalChatMessage(2, stanza));
    ASSERT_EQ(handler.gchatJids.size(), 50u);
    EXPECT_EQ(handler.gchatPresence[0], 1.0);

    handler.OnGlobalChat(
        GlobalChatMessage(2, "<s><iq type='2'><query><item subscription='4' jid='j3'/></query></iq></s>"));
    EXPECT_EQ(handler.gchatJids.size(), 49u);
    EXPECT_EQ(handler.gchatJids[3], "j4");
}

TEST_F(ChatPacketHandlerTest, PresenceUpdatesEntriesAndUnavailableClearsThemAll)
{
    handler.OnGlobalChat(GlobalChatMessage(0, "<s><presence show='1'/></s>"));
    handler.OnGlobalChat(GlobalChatMessage(
        2, "<s><iq type='3'><query><item jid='a' name='A'/><item jid='b' name='B'/></query></iq></s>"));
    handler.OnGlobalChat(GlobalChatMessage(0, "<s><presence from='b' to='me' show='3'/></s>"));
    EXPECT_EQ(handler.gchatPresence, (std::vector<double>{0.0, 3.0}));
    handler.OnGlobalChat(GlobalChatMessage(0, "<s><presence show='0'/></s>"));
    EXPECT_EQ(handler.gchatPresence, (std::vector<double>{0.0, 0.0}));
}

TEST_F(ChatPacketHandlerTest, GlobalMessageFromAKnownAddressReachesChannelFourteen)
{
    handler.OnGlobalChat(
        GlobalChatMessage(2, "<s><iq type='3'><query><item jid='a@x' name='Anna'/></query></iq></s>"));
    handler.OnGlobalChat(
        GlobalChatMessage(1, "<s><message from='a@x'><body>h\xC3\xA9llo</body></message></s>"));
    handler.OnGlobalChat(GlobalChatMessage(1, "<s><message from='z@x'><body>who</body></message></s>"));
    ASSERT_EQ(services.chat.size(), 1u);
    EXPECT_EQ(services.chat[0].name, u"Anna");
    EXPECT_EQ(services.chat[0].text, u"h\u00e9llo");
    EXPECT_EQ(services.chat[0].channel, 14);
    EXPECT_EQ(services.chat[0].sourceId, -1);
}

TEST_F(ChatPacketHandlerTest, IqTypeSixSetsTheOwnAddressAndForeignIqIsIgnored)
{
    handler.OnGlobalChat(GlobalChatMessage(2, "<s><iq type='6' jid='me@x'/></s>"));
    EXPECT_EQ(handler.myJid, "me@x");
    handler.OnGlobalChat(
        GlobalChatMessage(2, "<s><iq from='evil' type='3'><query><item jid='a'/></query></iq></s>"));
    EXPECT_TRUE(handler.gchatJids.empty());
}

TEST_F(ChatPacketHandlerTest, MalformedStanzasChangeNothing)
{
    // "<aaaa>" then a cut three-byte character once made TinyXML read past the message's block.
    for (const char* stanza :
         {"", "<s><iq type='3'>", "not xml", "<<>>", "<aaaa>\xE3", "<s><iq type='3'>\xF0\x90"})
        handler.OnGlobalChat(GlobalChatMessage(2, stanza));
    EXPECT_TRUE(handler.gchatJids.empty());
    EXPECT_TRUE(services.chat.empty());
}

TEST_F(ChatPacketHandlerTest, ChannelRequestsCarryTheCommandTexts)
{
    ASSERT_TRUE(CreateGameServerConnection());
    handler.SendJoinChannel(u"");
    handler.SendJoinChannel(u"Help");
    handler.SendLeaveChannel();
    handler.SendCreateChannel(u"");
    Writer expected;
    for (const std::u16string& text :
         {std::u16string(u"b\"Help\""), std::u16string(u"C\"\""), std::u16string(u"c")})
    {
        const uint16_t length = static_cast<uint16_t>(3 + 4 + text.size() * 2 + 4 + 2);
        expected.U8(0xB3).U16(length).Text("ENU", 4);
        WideText(expected, text, false).U32(0).U16(0);
    }
    EXPECT_EQ(ContainerBytes(GetGameServerConnection()->GetSendQueue()), expected.bytes);
    DestroyGameServerConnection();
}

TEST_F(ChatPacketHandlerTest, ResetsEmptyChannelsRecentPlayersAndRoster)
{
    handler.OnChatCommand(CommandMessage(1000, u"Help", u""));
    handler.OnChatCommand(CommandMessage(1009, u"Help", u""));
    handler.AddRecentChatPlayer(5, u"e");
    handler.OnGlobalChat(GlobalChatMessage(2, "<s><iq type='3'><query><item jid='a'/></query></iq></s>"));
    handler.ResetChannels();
    handler.ClearRecentChatPlayers();
    handler.ResetGlobalChat();
    EXPECT_TRUE(handler.GetCurrentChannel().empty());
    EXPECT_TRUE(handler.GetChannelList().empty());
    EXPECT_TRUE(handler.GetRecentPlayers().empty());
    EXPECT_TRUE(handler.gchatJids.empty());
}

TEST_F(ChatPacketHandlerTest, LuaFunctionsJoinAndAddToTheIgnoreLists)
{
    ASSERT_TRUE(CreateGameServerConnection());
    HandlerInstance<ChatPacketHandler>::Create();
    ChatPacketHandler& instance = *HandlerInstance<ChatPacketHandler>::Get();
    LuaScriptHost host;
    instance.RegisterHandlers(&host, folder.Path());
    ASSERT_TRUE(host.OpenState());

    const char* script = "AddPlayerToIgnoreList(4096, towstring(\"Bob\"), 0)\n"
                         "AddPlayerToIgnoreList(7, towstring(\"Eve\"), 1)\n"
                         "AddPlayerToIgnoreList(9, towstring(\"Nobody\"), 2)";
    ASSERT_TRUE(host.RunString(script, std::strlen(script), "test"));
    EXPECT_EQ(instance.ignoreList, (ChatIgnoreMap{{4096, u"Bob"}}));
    EXPECT_EQ(instance.confIgnoreList, (ChatIgnoreMap{{7, u"Eve"}}));
    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x30011, 0x30011, 0x30011}));

    LuaVariablePath path;
    ASSERT_TRUE(host.MakeVariablePath(0, path, "WindowData.IgnoreListCount"));
    double count = 0;
    ASSERT_TRUE(host.ReadNumber(path, count));
    EXPECT_EQ(count, 1.0);

    const char* join = "ChatJoinChannel(towstring(\"Help\"))";
    ASSERT_TRUE(host.RunString(join, std::strlen(join), "test"));
    EXPECT_FALSE(ContainerBytes(GetGameServerConnection()->GetSendQueue()).empty());

    HandlerInstance<ChatPacketHandler>::Destroy();
    DestroyGameServerConnection();
}

} // namespace
