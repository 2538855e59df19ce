// Speech end to end in the default interface: a line typed into the chat box goes to the test
// shard, which sends it back as the player's speech, as a server does to all who hear it; it
// lands in the "Chat" log under the character's name and in SystemData.Text. The shard's
// scripted mobiles speak now and then, and their lines land there too.
#include "DefaultInterfaceFixture.h"

#include "app/settings/ScriptVar.h"
#include "game/systems/PartyList.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "ui/core/TextLog.h"

namespace defaultui
{
namespace
{
// The "Chat" log holds an entry with this whole text.
bool ChatLogHolds(const std::u16string& text)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    const CorvUi::TextLog* chat = ui != nullptr ? ui->FindTextLog("Chat") : nullptr;
    if (chat == nullptr)
        return false;
    for (size_t i = 0; i < chat->GetEntryCount(); ++i)
    {
        if (chat->GetEntry(i).text == text)
            return true;
    }
    return false;
}

TEST_F(DefaultInterfaceTest, ALineTypedIntoTheChatBoxComesBackAsThePlayersSpeechIntoTheChatLog)
{
    StartShard();
    std::u16string systemText;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the chat box", [] { return Showing("ChatWindowContainerTextInput"); },
                     [] { Click("ChatWindowContainerTextInput"); }});
    steps.push_back({"the chat box focused",
                     [] { return Ui()->GetFocusWindow() == Find("ChatWindowContainerTextInput"); },
                     [] { Type("Hello from the meadow"); }});
    steps.push_back({"the line typed", [] { return true; }, [] { Key(kKeyEnter); }});
    steps.push_back({"the line back from the shard",
                     [] { return ChatLogHolds(u"[Tester]: Hello from the meadow"); },
                     [&] { ScriptVarGetWStringByName("SystemData.Text", systemText); }});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_EQ(systemText, u"Hello from the meadow") << "the scripts saw the line";
    EXPECT_EQ(shard->CountMessages(true, 0xAD), 1u);
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

// The client's speech requests as the shard received them, in order: 0xAD, 0xB3 and the party
// private messages (0xBF sub-command 6, operation 3).
std::vector<std::vector<uint8_t>> SpeechSent(const TestShard& shard)
{
    std::vector<std::vector<uint8_t>> sent;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        const std::vector<uint8_t>& bytes = record.bytes;
        if (!record.game || bytes.empty())
            continue;
        const bool party =
            bytes[0] == 0xBF && bytes.size() > 5 && bytes[3] == 0 && bytes[4] == 6 && bytes[5] == 3;
        if (bytes[0] == 0xAD || bytes[0] == 0xB3 || party)
            sent.push_back(bytes);
    }
    return sent;
}

TEST_F(DefaultInterfaceTest, TypedLinesGoOutAsKeywordSpeechYellEmoteConferenceAndPartyMessages)
{
    config.partyStep = true;
    StartShard();
    const char* lines[] = {"bank please", "!help", ":waves", ",hi", "/p hello"};
    // Requests the shard holds after each line: the party line makes one per member.
    const size_t expected[] = {1, 2, 3, 4, 6};
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the party member list",
                     [] { return GetPartyList() != nullptr && GetPartyList()->GetMemberCount() == 2; },
                     [] { Click("ChatWindowContainerTextInput"); }});
    for (size_t i = 0; i < std::size(lines); ++i)
    {
        const char* line = lines[i];
        steps.push_back({std::string("the chat box focused for ") + line,
                         [] { return Ui()->GetFocusWindow() == Find("ChatWindowContainerTextInput"); },
                         [line] { Type(line); }});
        steps.push_back({std::string("typed ") + line, [] { return true; }, [] { Key(kKeyEnter); }});
        const size_t count = expected[i];
        steps.push_back({std::string("sent ") + line,
                         [this, count] { return SpeechSent(*shard).size() >= count; },
                         [] { Click("ChatWindowContainerTextInput"); }});
    }
    std::u16string prompt;
    steps.push_back({"the prompt", [] { return true; }, [&] { prompt = LabelText("ChatWindowChannel"); }});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    const std::vector<std::vector<uint8_t>> sent = SpeechSent(*shard);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0][3], 0xC0);
    EXPECT_EQ(std::vector<uint8_t>(sent[0].begin() + 12, sent[0].begin() + 15),
              (std::vector<uint8_t>{0x00, 0x10, 0x02}));
    EXPECT_EQ(std::string(sent[0].begin() + 15, sent[0].begin() + 26), "bank please");
    const auto text = [](const std::vector<uint8_t>& bytes, size_t from, size_t trailer)
    {
        std::u16string units;
        for (size_t at = from; at + 1 + trailer < bytes.size(); at += 2)
            units.push_back(static_cast<char16_t>(bytes[at] << 8 | bytes[at + 1]));
        return units;
    };
    EXPECT_EQ(sent[1][3], 9);
    EXPECT_EQ(text(sent[1], 12, 4), u"help");
    EXPECT_EQ(sent[2][3], 2);
    EXPECT_EQ(text(sent[2], 12, 4), u"*waves*");
    EXPECT_EQ(sent[3][0], 0xB3);
    EXPECT_EQ(text(sent[3], 7, 6), u"ahi");
    const uint32_t members[] = {scripted_world::kPartyLeader, config.playerSerial};
    for (size_t i = 0; i < 2; ++i)
    {
        const std::vector<uint8_t>& party = sent[4 + i];
        EXPECT_EQ(static_cast<uint32_t>(party[6] << 24 | party[7] << 16 | party[8] << 8 | party[9]),
                  members[i]);
        EXPECT_EQ(text(party, 10, 2), u"hello");
    }
    EXPECT_EQ(prompt, u"PARTY");
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

TEST_F(DefaultInterfaceTest, TheRunCommandsMobilesSpeakNowAndThen)
{
    config = MakeDemonstrationShardConfig();
    config.loginPorts = {0};
    config.gamePort = 0;
    config.pingPort = 0;
    config.chatterSeconds = 1;
    StartShard();
    const std::vector<ShardSpeech> lines = ChatterLines();
    ASSERT_GE(lines.size(), 2u);
    const auto shown = [](const ShardSpeech& line)
    { return u"[" + std::u16string(line.name.begin(), line.name.end()) + u"]: " + line.text; };
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the first line", [&] { return ChatLogHolds(shown(lines[0])); }, nullptr});
    steps.push_back(
        {"the second line, a second later", [&] { return ChatLogHolds(shown(lines[1])); }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_NE(lines[0].speaker, lines[1].speaker) << "the mobiles speak in turn";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
