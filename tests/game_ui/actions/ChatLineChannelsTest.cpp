// The chat line's channels: prefixes and slash commands, the channel prompt the chat window shows
// ("CheckForNewChannel") and the speech script functions.
#include "SpeechActionsFixture.h"

#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/systems/PartyList.h"
#include "game_ui/actions/QMUserActionSpeech.h"
#include "tests/support/game_ui/RecordingUserActions.h"
#include "ui/definitions/TextDefs.h"
#include "ui/widgets/TextEditBox.h"

namespace
{
using namespace speechtest;

class ChatLineChannels : public SpeechActions
{
protected:
    void SetUp() override
    {
        SpeechActions::SetUp();
        chat = HandlerInstance<ChatPacketHandler>::Create();
        // Hues of the colour indices: the index times 100.
        for (int32_t index = 1; index <= 14; ++index)
            chat->SetChannelHue(index, static_cast<uint16_t>(index * 100));
        CorvUi::Window& root = *CorvUi::CorvelInterface::Get()->GetRootWindow();
        auto editDef = std::make_shared<CorvUi::EditBoxDef>();
        editDef->name = "ChatBox";
        defs.push_back(editDef);
        auto made = CorvUi::MakeWindow<CorvUi::TextEditBox>(
            *editDef, CorvUi::CorvelInterface::Get()->MakeCreationInfo(&root));
        box = made.get();
        root.AttachChild(std::move(made));
        auto plainDef = WindowTest::MakeDef("PlainWindow");
        defs.push_back(plainDef);
        root.AttachChild(CorvUi::MakeWindow<CorvUi::Window>(
            *plainDef, CorvUi::CorvelInterface::Get()->MakeCreationInfo(&root)));
    }
    void TearDown() override
    {
        HandlerInstance<ChatPacketHandler>::Destroy();
        SpeechActions::TearDown();
    }
    // "CheckForNewChannel" on the window: "prompt|hue", or "error: " and the message.
    std::string Check(const std::string& arguments)
    {
        const std::string call =
            arguments.empty() ? "CheckForNewChannel" : "CheckForNewChannel, " + arguments;
        const std::string code = "local ok, prompt, hue = pcall(" + call +
                                 ") "
                                 "Out = ok and (tostring(prompt) .. '|' .. tostring(hue)) or ('error: ' .. "
                                 "tostring(prompt))";
        EXPECT_TRUE(Run(code.c_str()));
        return std::string(Read("Out", LuaData::kString).GetString());
    }

    ChatPacketHandler* chat = nullptr;
    CorvUi::TextEditBox* box = nullptr;
    std::vector<std::shared_ptr<CorvUi::WindowDef>> defs;
};

TEST_F(ChatLineChannels, PrefixesChooseTheTypeAndOnlySlashCommandsChangeTheChannel)
{
    struct Case
    {
        const char16_t* line;
        int32_t type;
        size_t start;
        int32_t channelAfter;
        uint16_t hueAfter;
    };
    const Case cases[] = {
        {u"hello", 52, 0, 52, 53},        {u"!help", 55, 0, 52, 53},   {u"'far", 118, 0, 52, 53},
        {u",conf", 70, 0, 52, 53},        {u":waves", 53, 0, 52, 53},  {u";psst", 54, 0, 52, 53},
        {u"[gm", 60, 0, 52, 53},          {u"\\guild", 67, 0, 52, 53}, {u"`bow", 66, 0, 52, 53},
        {u"|ally", 68, 0, 52, 53},        {u"/xyz hi", 61, 0, 52, 53}, {u"/P hello", 65, 3, 65, 900},
        {u"after party", 65, 0, 65, 900}, {u"/yell", 55, 5, 55, 800},  {u"/x  two", 118, 3, 118, 1400},
        {u"", 118, 0, 118, 1400},
    };
    for (const Case& c : cases)
    {
        size_t start = 99;
        const std::u16string line = c.line;
        EXPECT_EQ(qm_actions::GetChannelFromPrefix(line, start), c.type)
            << std::string(line.begin(), line.end());
        EXPECT_EQ(start, c.start) << std::string(line.begin(), line.end());
        EXPECT_EQ(qm_actions::GetChatLineState().channel, c.channelAfter);
        EXPECT_EQ(qm_actions::GetChatLineState().hue, c.hueAfter);
    }
}

TEST_F(ChatLineChannels, TheChannelPromptFollowsTheCommandAtTheStartOfTheBox)
{
    qm_actions::SetReplyTarget(u"Ann");
    struct Case
    {
        const char16_t* text;
        const char* result;
        const char16_t* boxAfter;
        const char16_t* tellAfter;
        int32_t channelAfter;
    };
    const Case cases[] = {
        {u"/say hi", "SAY|200", u"hi", u"", 52},
        {u"/say", "SAY|200", u"/say", u"", 52},
        {u"/t Bob, hello", "TELL Bob|300", u" hello", u"Bob", 57},
        {u"/t Cy", " Cy|300", u"/t Cy", u"Cy", 57},
        {u"/chat hello", "|400", u"/chat hello", u"", 70},
        {u"/r back", "TELL Ann|300", u"back", u"Ann", 58},
        {u"/p  two", "PARTY|900", u" two", u"", 65},
        {u"plain words", "PARTY|900", u"plain words", u"", 65},
        {u"", "PARTY|900", u"", u"", 65},
    };
    for (const Case& c : cases)
    {
        box->SetText(c.text);
        const std::u16string text = c.text;
        EXPECT_EQ(Check("'ChatBox'"), c.result) << std::string(text.begin(), text.end());
        EXPECT_EQ(box->GetText(), c.boxAfter) << std::string(text.begin(), text.end());
        EXPECT_EQ(qm_actions::GetChatLineState().tellTarget, c.tellAfter)
            << std::string(text.begin(), text.end());
        EXPECT_EQ(qm_actions::GetChatLineState().channel, c.channelAfter)
            << std::string(text.begin(), text.end());
    }
}

TEST_F(ChatLineChannels, AMissingWindowANonEditBoxOrAWrongArgumentChangesNothing)
{
    box->SetText(u"/p hi");
    struct Case
    {
        const char* arguments;
        const char* error;
    };
    const Case cases[] = {
        {"'Nowhere'",
         "Error in function call 'TextEditBoxCheckForNewChannel': Window Nowhere does not exist"},
        {"'PlainWindow'",
         "Error in function call 'TextEditBoxCheckForNewChannel': Window PlainWindow is not a "
         "TextEditBox"},
        {"", "Invalid Parameters to:"},
        {"'ChatBox', 'ChatBox'", "Invalid Parameters to:"},
        {"7", "Invalid Parameters to:"},
    };
    // The script errors of the host outside a raising call are posted, not raised.
    std::string posted;
    Host().SetMessageSink([&posted](int, std::string_view text) { posted.append(text); });
    for (const Case& c : cases)
    {
        posted.clear();
        const std::string out = Check(c.arguments);
        EXPECT_TRUE(out == "nil|nil" || out.rfind("error: ", 0) == 0) << c.arguments << ": " << out;
        EXPECT_NE((out + posted).find(c.error), std::string::npos) << c.arguments << ": " << out << posted;
        EXPECT_EQ(qm_actions::GetChatLineState().channel, 52);
        EXPECT_EQ(box->GetText(), u"/p hi");
    }
    Host().SetMessageSink(nullptr);
}

TEST_F(ChatLineChannels, TheSpeechFunctionsReadAndWriteOnlySpeechActions)
{
    using namespace useractiontest;
    TestActionItems items;
    ScopedActionItems installed{items};
    const auto say = qm_actions::CreateSpeechAction(52);
    say->SetText(u"old");
    const auto faction = std::make_shared<qm_actions::QMUserActionSpeechKind<69>>();
    faction->SetText(u"for the cause");
    items.hotbar[{1, 1}] = say;
    items.hotbar[{1, 2}] = faction;
    items.hotbar[{1, 3}] = std::make_shared<RecordingAction>(1);
    ASSERT_TRUE(Run("A = UserActionSpeechGetText(1, 1, 0) B = select('#', UserActionSpeechGetText(1, 2, 0)) "
                    "C = select('#', UserActionSpeechGetText(1, 9, 0)) "
                    "D = UserActionIsSpeechType(1.9, 1, 0) E = UserActionIsSpeechType(1, 2, 0) "
                    "F = UserActionIsSpeechType(1, 3, 0) G = UserActionIsSpeechType(1, 9, 0) "
                    "UserActionSpeechSetText(1, 1, 0, towstring('new')) UserActionSpeechSetText(1, 2, 0, "
                    "towstring('not set')) "
                    "Flags = tostring(D) .. tostring(E) .. tostring(F) .. tostring(G)"));
    EXPECT_EQ(std::u16string(Read("A", LuaData::kWString).GetWString()), u"old");
    EXPECT_EQ(Read("B", LuaData::kNumber).GetNumber(), 0.0) << "Faction is not speech to the scripts";
    EXPECT_EQ(Read("C", LuaData::kNumber).GetNumber(), 0.0);
    EXPECT_EQ(std::string(Read("Flags", LuaData::kString).GetString()), "truefalsefalsefalse");
    EXPECT_EQ(say->GetText(), u"new");
    EXPECT_EQ(faction->GetText(), u"for the cause");
    ASSERT_TRUE(Run("ok, message = pcall(UserActionSpeechSetText, 1, 1, 0, 5) Message = tostring(message)"));
    EXPECT_NE(std::string(Read("Message", LuaData::kString).GetString()).find("Invalid Parameters to:"),
              std::string::npos);
    EXPECT_EQ(say->GetText(), u"new");
}

TEST_F(ChatLineChannels, TheChatLineSendsThroughTheSpeechActions)
{
    LoadKeywords(u"2,*bank*\n");
    PartyList* party = CreatePartyList();
    party->Append(0x44);
    const char* lines[] = {"bank please", "!help", ":waves", ",hi", "/p hello", "`bow", "/xyz"};
    for (const char* line : lines)
        ASSERT_TRUE(Run((std::string("SendChat(towstring(''), towstring('") + line + "'))").c_str())) << line;
    DestroyPartyList();
    const std::vector<Bytes> sent = TakeSent();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(Bytes(sent[0].begin() + 3, sent[0].begin() + 4), Bytes{0xC0});
    EXPECT_EQ(Bytes(sent[0].begin() + 12, sent[0].begin() + 15), (Bytes{0x00, 0x10, 0x02}));
    EXPECT_EQ(sent[1][3], 9);
    EXPECT_EQ(Bytes(sent[1].begin() + 12, sent[1].end()),
              (Bytes{0, 'h', 0, 'e', 0, 'l', 0, 'p', 0, 0, 0, 0}));
    EXPECT_EQ(sent[2][3], 2);
    EXPECT_EQ(Bytes(sent[2].begin() + 12, sent[2].end() - 4), Units(u"*waves*"));
    EXPECT_EQ(sent[3][0], 0xB3);
    EXPECT_EQ(Bytes(sent[3].begin() + 7, sent[3].end() - 6), Units(u"ahi"));
    EXPECT_EQ(Bytes(sent[4].begin(), sent[4].begin() + 6), (Bytes{0xBF, 0, 22, 0, 6, 3}));
    EXPECT_EQ(Bytes(sent[4].begin() + 10, sent[4].end() - 2), Units(u"hello"));
    // "`bow" is sent whole on the party channel the "/p" made current.
    EXPECT_EQ(Bytes(sent[5].begin(), sent[5].begin() + 4), (Bytes{0xBF, 0, 20, 0}));
    EXPECT_EQ(qm_actions::GetChatLineState().channel, 65);
}
} // namespace
