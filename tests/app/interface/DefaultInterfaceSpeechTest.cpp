// Speech end to end in the default interface: a line typed into the chat box goes to the test
// shard, which sends it back as the player's speech, as a server does to all who hear it; it
// lands in the "Chat" log under the character's name and in SystemData.Text. The shard's
// scripted mobiles speak now and then, and their lines land there too.
#include "DefaultInterfaceFixture.h"

#include "app/settings/ScriptVar.h"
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
