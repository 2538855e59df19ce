// The speech actions as the server sees them: the message each kind sends (plain speech, keyword
// speech, conference, party, global chat), the settings read at each send, the local user
// commands, saving and loading, and the pet and boat commands.
#include "SpeechActionsFixture.h"

#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/systems/PartyList.h"
#include "game_ui/actions/QMUserActionPetBoatCommands.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/QMUserActionSpeech.h"
#include "game_ui/actions/SpeechActionFamily.h"
#include "net/login/LoginManager.h"
#include "ui/widgets/TextEditBox.h"

#include <tinyxml.h>

#include <cstring>

namespace
{
using namespace speechtest;
using qm_actions::CreateSpeechAction;

// A speech request as the wire carries it: the plain form with hue 52, font 3 and "ENU".
Bytes PlainSpeech(uint8_t mode, std::u16string_view text, uint16_t hue = 52, const char* language = "ENU")
{
    Bytes body = {mode, static_cast<uint8_t>(hue >> 8), static_cast<uint8_t>(hue), 0, 3};
    for (size_t i = 0; i < 4; ++i)
        body.push_back(i < std::strlen(language) ? static_cast<uint8_t>(language[i]) : 0);
    if (!text.empty())
    {
        const Bytes units = Units(text);
        body.insert(body.end(), units.begin(), units.end());
        body.insert(body.end(), 4, 0);
    }
    const size_t length = body.size() + 3;
    Bytes message = {0xAD, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

class SpeechExecute : public SpeechActions
{
protected:
    // Runs a fresh action of the type with the text; its result.
    int32_t Say(int32_t type, std::u16string_view text)
    {
        // Faction is no speech type to the scripts and the chat line, but its factory makes one.
        std::shared_ptr<qm_actions::QMUserActionSpeech> action = CreateSpeechAction(type);
        for (const qm_actions::UserActionFactoryRow& row :
             qm_actions::GetSpeechActionFamily().MakeFactories())
        {
            if (action == nullptr && row.first == type)
                action = std::dynamic_pointer_cast<qm_actions::QMUserActionSpeech>(row.second->Create());
        }
        if (action == nullptr)
        {
            ADD_FAILURE() << "no speech action of type " << type;
            return -1;
        }
        action->SetText(std::u16string(text));
        return action->Execute(0.0f, false);
    }
};

TEST_F(SpeechExecute, SayWithoutAKeywordIsPlainSpeechAndAnEmptySayEndsAfterTheLanguage)
{
    LoadKeywords(u"42,*bank*\n");
    ASSERT_EQ(Say(52, u"hi"), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(), (std::vector<Bytes>{{0xAD, 0x00, 0x14, 0x00, 0x00, 0x34, 0x00, 0x03, 0x45, 0x4E,
                                               0x55, 0x00, 0x00, 0x68, 0x00, 0x69, 0x00, 0x00, 0x00, 0x00}}));
    ASSERT_EQ(Say(52, u""), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(),
              (std::vector<Bytes>{{0xAD, 0x00, 0x0C, 0x00, 0x00, 0x34, 0x00, 0x03, 0x45, 0x4E, 0x55, 0x00}}));
}

TEST_F(SpeechExecute, SayMatchingAKeywordCarriesTheBlockTheUtf8TextAPadByteAndFourZeroBytes)
{
    LoadKeywords(u"42,bank\n");
    ASSERT_EQ(Say(52, u"bank"), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(),
              (std::vector<Bytes>{{0xAD, 0x00, 0x18, 0xC0, 0x00, 0x34, 0x00, 0x03, 0x45, 0x4E, 0x55, 0x00,
                                   0x00, 0x10, 0x2A, 0x62, 0x61, 0x6E, 0x6B, 0x00, 0x00, 0x00, 0x00, 0x00}}));
}

struct SpeechKindCase
{
    int32_t type;
    const char16_t* text;
    // The plain request's mode, or -1 for the keyword form (checked on its mode byte only).
    int32_t mode;
    const char16_t* sent;
    uint8_t keywordMode = 0;
};

TEST_F(SpeechExecute, EachKindSendsItsModeAndOnlySayWhisperAndTheCommandsCarryKeywords)
{
    LoadKeywords(u"7,*bank*\n");
    const SpeechKindCase cases[] = {
        {52, u"the bank", -1, nullptr, 0xC0},
        {54, u"my bank", -1, nullptr, 0xC8},
        {71, u"bank", -1, nullptr, 0xC0},
        {95, u"bank", -1, nullptr, 0xC0},
        {55, u"bank", 9, u"bank"},
        {53, u"waves", 2, u"*waves*"},
        {53, u"bank", 2, u"*bank*"},
        {56, u"all", 1, u"all"},
        {59, u"talk", 4, u"talk"},
        {60, u"gm", 15, u"gm"},
        {62, u"echo", 6, u"echo"},
        {63, u"bark", 7, u"bark"},
        {64, u"req", 10, u"req"},
        {66, u"bow", 12, u"bow"},
        {67, u"guild", 13, u"guild"},
        {68, u"ally", 14, u"ally"},
        {69, u"faction", 17, u"faction"},
        {78, u"forward left", 0, u"forward left"},
    };
    for (const SpeechKindCase& c : cases)
    {
        ASSERT_EQ(Say(c.type, c.text), qm_actions::kExecuteFinished) << c.type;
        const std::vector<Bytes> sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u) << c.type;
        if (c.mode < 0)
        {
            ASSERT_GT(sent[0].size(), 3u);
            EXPECT_EQ(sent[0][3], c.keywordMode) << c.type;
        }
        else
        {
            EXPECT_EQ(sent[0], PlainSpeech(static_cast<uint8_t>(c.mode), c.sent)) << c.type;
        }
    }
}

TEST_F(SpeechExecute, TheSpeechHueAndTheLanguageAreReadAtEachSend)
{
    ASSERT_EQ(Say(55, u"a"), qm_actions::kExecuteFinished);
    shell.speechHue = 0x0481;
    GetLanguageSettings()->SetLanguageId(4);
    ASSERT_EQ(Say(55, u"b"), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(), (std::vector<Bytes>{PlainSpeech(9, u"a"), PlainSpeech(9, u"b", 0x0481, "FRA")}));
}

TEST_F(SpeechExecute, TwoIdsGoOutAsCountAndTwelveBitValuesInAscendingOrderEachOnce)
{
    // Table order is phrase order; 0x456 comes first there, and two phrases share 0x123.
    LoadKeywords(u"1110,*alpha*\n291,*omega*\n291,*beta*\n");
    ASSERT_EQ(Say(52, u"Beta Alpha Omega"), qm_actions::kExecuteFinished);
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_GE(sent[0].size(), 17u);
    EXPECT_EQ(Bytes(sent[0].begin() + 12, sent[0].begin() + 17), (Bytes{0x00, 0x21, 0x23, 0x45, 0x60}));
    const std::string tail(sent[0].begin() + 17, sent[0].end());
    EXPECT_EQ(tail, std::string("Beta Alpha Omega\0\0\0\0\0", 21)) << "block and text odd: one pad byte";
}

TEST_F(SpeechExecute, AKeywordLineThatDoesNotFitTheBufferGoesOutAsPlainSpeech)
{
    LoadKeywords(u"5,*bank*\n");
    std::u16string text = u"bank";
    text.append(1100, u'x');
    ASSERT_EQ(Say(52, text), qm_actions::kExecuteFinished);
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], PlainSpeech(0, text));
    // Characters of three UTF-8 bytes: fits in units, not in bytes.
    const std::u16string wide = u"bank" + std::u16string(400, u'\u20AC');
    ASSERT_EQ(Say(52, wide), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(), (std::vector<Bytes>{PlainSpeech(0, wide)}));
}

TEST_F(SpeechExecute, ASpeechTextTooLongForTheLengthFieldIsCutToFitIt)
{
    const std::u16string text(40000, u'y');
    ASSERT_EQ(Say(55, text), qm_actions::kExecuteFinished);
    ASSERT_EQ(Say(70, text), qm_actions::kExecuteFinished);
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    for (const Bytes& message : sent)
    {
        EXPECT_GE(message.size(), 0xFFFFu - 2) << "cut, not dropped";
        EXPECT_LE(message.size(), 0xFFFFu);
    }
    EXPECT_EQ(Bytes(sent[0].end() - 4, sent[0].end()), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(sent[1].end() - 6, sent[1].end()), (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST_F(SpeechExecute, ConferenceTextIsTheChatTextRequestAndTellSendsNothing)
{
    ASSERT_EQ(Say(70, u"hi"), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(), (std::vector<Bytes>{{0xB3, 0x00, 0x13, 0x45, 0x4E, 0x55, 0x00, 0x00, 0x61, 0x00,
                                               0x68, 0x00, 0x69, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}));
    ASSERT_EQ(Say(57, u"psst"), qm_actions::kExecuteFinished);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(SpeechExecute, PartySpeechGoesToEachMemberOrOutOfAPartyAsPartySpeechWithANotice)
{
    PartyList* party = CreatePartyList();
    ASSERT_EQ(Say(65, u"hello"), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(), (std::vector<Bytes>{PlainSpeech(11, u"hello")}));
    EXPECT_EQ(ChatLines(), (std::vector<std::u16string>{u"9||notice 1079161"}));

    party->Append(0x1000A);
    party->Append(0);
    party->Append(0x2000000B);
    ASSERT_EQ(Say(65, u"hi"), qm_actions::kExecuteFinished);
    const std::vector<Bytes> sent = TakeSent();
    DestroyPartyList();
    ASSERT_EQ(sent.size(), 2u) << "one message per member, none for the zero entry, no speech";
    const uint32_t members[] = {0x1000A, 0x2000000B};
    for (size_t i = 0; i < 2; ++i)
    {
        Bytes expected = {0xBF, 0, 16, 0, 6, 3};
        for (int shift = 24; shift >= 0; shift -= 8)
            expected.push_back(static_cast<uint8_t>(members[i] >> shift));
        const Bytes units = Units(u"hi");
        expected.insert(expected.end(), units.begin(), units.end());
        expected.insert(expected.end(), {0, 0});
        EXPECT_EQ(sent[i], expected);
    }
    EXPECT_EQ(Chat().GetEntryCount(), 1u);
}

class GlobalChatSpeech : public SpeechExecute
{
protected:
    void SetUp() override
    {
        SpeechExecute::SetUp();
        chat = HandlerInstance<ChatPacketHandler>::Create();
        chat->myJid = "me@chat";
        chat->gchatJids = {"ann@chat", "bo&b@chat"};
        chat->gchatNames = {"Ann", "Bob"};
        chat->gchatPresence = {1.0, 0.5};
        chat->gchatConnectionState = 1;
        ASSERT_TRUE(CreateLoginManager());
        GetLoginManager()->SelectCharacter("Ria", "", 0);
        TakeSent();
    }
    void TearDown() override
    {
        DestroyLoginManager();
        HandlerInstance<ChatPacketHandler>::Destroy();
        SpeechExecute::TearDown();
    }
    void Choose(int index)
    {
        ASSERT_TRUE(
            Run(("WindowData = WindowData or {} WindowData.GChatIndex = " + std::to_string(index)).c_str()));
    }

    ChatPacketHandler* chat = nullptr;
};

TEST_F(GlobalChatSpeech, AFriendOutOfRangeAwayOrWhileDisconnectedGetsNothingAndTheNoticeSaysWhy)
{
    struct Case
    {
        int index;
        int32_t connected;
        const char16_t* notice;
    };
    const Case cases[] = {
        {0, 1, u"14||notice 1158423"}, {51, 1, u"14||notice 1158423"}, {3, 1, u"14||notice 1158423"},
        {2, 1, u"14||notice 1158409"}, {1, 0, u"14||notice 1158429"},
    };
    for (const Case& c : cases)
    {
        Chat().Clear();
        Choose(c.index);
        chat->gchatConnectionState = c.connected;
        EXPECT_EQ(Say(118, u"hello"), qm_actions::kExecuteNoEffect) << c.index;
        EXPECT_TRUE(TakeSent().empty()) << c.index;
        EXPECT_EQ(ChatLines(), (std::vector<std::u16string>{c.notice})) << c.index;
    }
    Chat().Clear();
    chat->gchatConnectionState = 1;
    Choose(1);
    EXPECT_EQ(Say(118, u""), qm_actions::kExecuteNoEffect);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(ChatLines().empty());
}

TEST_F(GlobalChatSpeech, ALineToAReachableFriendIsAOneLineStanzaWithItsTextEscapedAndShownInTheChat)
{
    Choose(1);
    ASSERT_EQ(Say(118, u"a<b & \u00e9"), qm_actions::kExecuteFinished);
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_GE(sent[0].size(), 5u);
    EXPECT_EQ(sent[0][0], 0xF9);
    EXPECT_EQ(sent[0][3], 1);
    EXPECT_EQ(sent[0].back(), 0);
    const std::string stanza(sent[0].begin() + 4, sent[0].end() - 1);
    EXPECT_EQ(stanza,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><varrow_stanza>"
              "<message from=\"me@chat\" to=\"ann@chat\" type=\"chat\"><body>a&lt;b &amp; \xC3\xA9</body>"
              "</message></varrow_stanza>");
    EXPECT_EQ(ChatLines(), (std::vector<std::u16string>{u"14|Ria->Ann|[Ria->Ann]: a<b & \u00e9"}));
}

class UserCommand : public SpeechExecute
{
protected:
    void SetUp() override
    {
        SpeechExecute::SetUp();
        auto def = WindowTest::MakeDef("DebugWindow");
        defs.push_back(def);
        CorvUi::Window& root = *CorvUi::CorvelInterface::Get()->GetRootWindow();
        auto made =
            CorvUi::MakeWindow<CorvUi::Window>(*def, CorvUi::CorvelInterface::Get()->MakeCreationInfo(&root));
        debug = made.get();
        root.AttachChild(std::move(made));
        debug->SetShowingState(false);
    }
    std::vector<std::shared_ptr<CorvUi::WindowDef>> defs;
    CorvUi::Window* debug = nullptr;
};

TEST_F(UserCommand, CommandsRunLocallyAndNothingReachesTheServer)
{
    struct Case
    {
        const char16_t* text;
        bool debugShowing;
        std::vector<std::u16string> chat;
    };
    const Case cases[] = {
        {u"DebugWindow", true, {}},           {u"  debugwindow now", false, {}},
        {u"/anything at all", false, {}},     {u"hello", false, {u"1||notice 1079336"}},
        {u"", false, {u"1||notice 1079336"}},
    };
    for (const Case& c : cases)
    {
        Chat().Clear();
        EXPECT_EQ(Say(61, c.text), qm_actions::kExecuteFinished);
        EXPECT_EQ(debug->IsShowing(), c.debugShowing)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(ChatLines(), c.chat);
    }
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(UserCommand, AScriptCommandRunsInTheInterfacesRestrictedState)
{
    ASSERT_EQ(Say(61, u"Script Answer = 6 * 7 HasIo = io ~= nil"), qm_actions::kExecuteFinished);
    EXPECT_EQ(Read("Answer", LuaData::kNumber).GetNumber(), 42.0);
    ASSERT_EQ(Say(61, u"script HasLoadlib = (package and package.loadlib) ~= nil"),
              qm_actions::kExecuteFinished);
    ASSERT_TRUE(Run("IoSeen = tostring(HasIo) LoadlibSeen = tostring(HasLoadlib)"));
    EXPECT_EQ(std::string(Read("IoSeen", LuaData::kString).GetString()), "false");
    EXPECT_EQ(std::string(Read("LoadlibSeen", LuaData::kString).GetString()), "false");
    // A binary chunk is refused.
    ASSERT_EQ(Say(61, u"script \x1bLua Refused = 1"), qm_actions::kExecuteFinished);
    EXPECT_EQ(Read("Refused", LuaData::kNumber).GetType(), LuaData::kNil);
    EXPECT_TRUE(TakeSent().empty());
}

struct SavedSpeechCase
{
    const char* element;
    bool made;
    const char16_t* text;
};

TEST_F(SpeechExecute, ASavedActionComesBackWithItsTextAndItsTypeDecidesWhatIsSent)
{
    qm_actions::QMUserActionRegistry& registry = qm_actions::CreateUserActionRegistry();
    const std::string longText(300, 'a');
    const SavedSpeechCase cases[] = {
        {"<UserAction type=\"Yell\" id=\"0\" text=\"hey\"/>", true, u"hey"},
        {"<UserAction type=\"Yell\" id=\"77\" iconId=\"3\"/>", true, u""},
        {"<UserAction type=\"Yell\" text=\"hey\"/>", false, nullptr},
        {"<UserAction type=\"Emote\" id=\"9\" text=\"\xC3\xA9t\xC3\xA9\"/>", true, u"\u00e9t\u00e9"},
    };
    for (const SavedSpeechCase& c : cases)
    {
        TiXmlDocument document;
        document.Parse(c.element);
        ASSERT_NE(document.RootElement(), nullptr);
        const qm_actions::UserActionPtr action = registry.CreateFromSettings(*document.RootElement());
        ASSERT_EQ(action != nullptr, c.made) << c.element;
        if (!c.made)
            continue;
        auto* speech = dynamic_cast<qm_actions::QMUserActionSpeech*>(action.get());
        ASSERT_NE(speech, nullptr);
        EXPECT_EQ(speech->GetText(), c.text);
    }
    TiXmlDocument document;
    document.Parse("<UserAction type=\"Yell\" id=\"0\" text=\"hey\"/>");
    const qm_actions::UserActionPtr yell = registry.CreateFromSettings(*document.RootElement());
    yell->SetId(2);
    ASSERT_EQ(yell->Execute(0.0f, false), qm_actions::kExecuteFinished);
    EXPECT_EQ(TakeSent(), (std::vector<Bytes>{PlainSpeech(9, u"hey")})) << "the id changes no mode";

    // Texts are saved as at most 255 UTF-8 bytes of whole characters, and loaded as at most 255.
    const auto say = CreateSpeechAction(52);
    say->SetText(u"x" + std::u16string(200, u'\u00e9'));
    TiXmlElement saved("UserAction");
    ASSERT_TRUE(say->Save(saved));
    EXPECT_STREQ(saved.Attribute("type"), "Say");
    EXPECT_STREQ(saved.Attribute("id"), "0");
    ASSERT_NE(saved.Attribute("text"), nullptr);
    std::string expected = "x";
    for (int i = 0; i < 127; ++i)
        expected += "\xC3\xA9";
    EXPECT_EQ(std::string(saved.Attribute("text")), expected);
    TiXmlElement longSaved("UserAction");
    longSaved.SetAttribute("type", "Say");
    longSaved.SetAttribute("id", "0");
    longSaved.SetAttribute("text", longText.c_str());
    const qm_actions::UserActionPtr loaded = registry.CreateFromSettings(longSaved);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(dynamic_cast<qm_actions::QMUserActionSpeech&>(*loaded).GetText(), std::u16string(255, u'a'));
    qm_actions::DestroyUserActionRegistry();
}

TEST_F(SpeechExecute, PetAndBoatCommandsSayTheirPhraseOnceInOneFrameAndKeepItAcrossLanguages)
{
    english->SetString(1079313, u"Forward left");
    english->SetString(1079307, u"Stop");
    english->SetString(1079332, u"Furl sail");
    french->SetString(1079307, u"Arrete");
    qm_actions::QMUserActionRegistry& registry = qm_actions::CreateUserActionRegistry();
    for (int32_t type : {78, 92, 93})
    {
        const auto command =
            std::dynamic_pointer_cast<qm_actions::QMUserActionSpeech>(registry.GetFactory(type)->Create());
        ASSERT_NE(command, nullptr) << type;
        EXPECT_EQ(command->GetText(), u"Forward left") << type;
        EXPECT_EQ(command->GetId(), 0u);
    }

    // A boat Stop saved and loaded comes back as the pet Stop with the boat's phrase.
    TiXmlElement saved("UserAction");
    ASSERT_TRUE(registry.GetFactory(91)->Create()->Save(saved));
    EXPECT_STREQ(saved.Attribute("type"), "Stop");
    const qm_actions::UserActionPtr reloaded = registry.CreateFromSettings(saved);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetType(), 77);
    EXPECT_EQ(dynamic_cast<qm_actions::QMUserActionSpeech&>(*reloaded).GetText(), u"Furl sail");

    // Made in English, the language switched: made commands keep their phrase, new ones take the new.
    const qm_actions::UserActionPtr madeBefore = registry.GetFactory(77)->Create();
    GetLanguageSettings()->SetLanguageId(4);
    const qm_actions::UserActionPtr madeAfter = registry.GetFactory(77)->Create();
    for (const qm_actions::UserActionPtr& command : {madeBefore, madeAfter})
    {
        registry.SetActiveAction(command);
        registry.Update(0.016f);
        EXPECT_EQ(registry.GetActiveAction(), nullptr) << "done in one frame";
    }
    EXPECT_EQ(TakeSent(),
              (std::vector<Bytes>{PlainSpeech(0, u"Stop", 52, "FRA"), PlainSpeech(0, u"Arrete", 52, "FRA")}));
    qm_actions::DestroyUserActionRegistry();
}

TEST(SpeechTypes, OnlyTheSpeechKindsAndCommandsCountAsSpeech)
{
    for (int32_t type = -1; type <= 130; ++type)
    {
        const bool speech = (type >= 52 && type <= 57) || (type >= 59 && type <= 68) ||
                            (type >= 70 && type <= 95) || type == 118;
        EXPECT_EQ(qm_actions::IsSpeechType(type), speech) << type;
        EXPECT_EQ(qm_actions::IsPetCommandType(type), type >= 71 && type <= 77) << type;
        EXPECT_EQ(qm_actions::IsBoatCommandType(type), type >= 78 && type <= 95) << type;
        EXPECT_EQ(CreateSpeechAction(type) != nullptr, speech) << type;
    }
}
} // namespace
