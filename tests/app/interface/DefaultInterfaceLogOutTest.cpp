// The log-out end to end: the menu bar's "Log Out" takes the client back to the login screen,
// and the next character starts without the last one's party, conference channel, recent
// speakers or global chat.
#include "DefaultInterfaceFixture.h"

#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/systems/PartyList.h"
#include "tests/game/handlers/ChatTestSupport.h"

namespace defaultui
{
namespace
{
struct ChatSnapshot
{
    std::u16string channel;
    size_t channels = 0;
    size_t recentPlayers = 0;
    size_t roster = 0;
    std::string ownAddress;
    int32_t connected = 0;
    size_t partyMembers = 0;
};

ChatSnapshot TakeChatSnapshot()
{
    ChatSnapshot snapshot;
    if (const ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Get())
    {
        snapshot.channel = chat->GetCurrentChannel();
        snapshot.channels = chat->GetChannelList().size();
        snapshot.recentPlayers = chat->GetRecentPlayers().size();
        snapshot.roster = chat->gchatJids.size();
        snapshot.ownAddress = chat->myJid;
        snapshot.connected = chat->gchatConnectionState;
    }
    if (const PartyList* party = GetPartyList())
        snapshot.partyMembers = party->GetMemberCount();
    return snapshot;
}

TEST_F(DefaultInterfaceTest, LoggingOutLeavesNoPartyChannelRecentSpeakerOrGlobalChatBehind)
{
    config.partyStep = true;
    StartShard();
    ChatSnapshot inPlay;
    ChatSnapshot afterLogOut;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the party member list",
                     [] { return GetPartyList() != nullptr && GetPartyList()->GetMemberCount() == 2; },
                     []
                     {
                         // What a chat server would have told this character.
                         ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Get();
                         chat->OnChatCommand(CommandMessage(1009, u"Help", u""));
                         chat->OnChatCommand(CommandMessage(1000, u"Help", u""));
                         chat->AddRecentChatPlayer(0x55, u"Rook");
                         chat->OnGlobalChat(GlobalChatMessage(2, "<s><iq type='6' jid='me@x'/></s>"));
                         chat->OnGlobalChat(GlobalChatMessage(
                             2, "<s><iq type='3'><query><item jid='a@x' name='Anna'/></query></iq></s>"));
                     }});
    steps.push_back({"the game screen", [] { return Showing("MenuBarLogOut"); },
                     [&inPlay]
                     {
                         inPlay = TakeChatSnapshot();
                         Click("MenuBarLogOut");
                     }});
    steps.push_back({"the login screen again",
                     [this] { return !InPlayState() && Showing("LoginWindowAccount"); },
                     [&afterLogOut] { afterLogOut = TakeChatSnapshot(); }});
    ASSERT_TRUE(RunClient(steps)) << "stopped before " << missing;

    EXPECT_EQ(inPlay.channel, u"Help");
    EXPECT_EQ(inPlay.channels, 1u);
    EXPECT_EQ(inPlay.recentPlayers, 1u);
    EXPECT_EQ(inPlay.roster, 1u);
    EXPECT_EQ(inPlay.connected, ChatPacketHandler::kGChatConnected);
    EXPECT_EQ(inPlay.partyMembers, 2u);

    EXPECT_EQ(afterLogOut.channel, u"");
    EXPECT_EQ(afterLogOut.channels, 0u);
    EXPECT_EQ(afterLogOut.recentPlayers, 0u);
    EXPECT_EQ(afterLogOut.roster, 0u);
    EXPECT_EQ(afterLogOut.ownAddress, "");
    EXPECT_EQ(afterLogOut.connected, 0);
    EXPECT_EQ(afterLogOut.partyMembers, 0u);
}
} // namespace
} // namespace defaultui
