// The party and pet messages: member lists and removals, party chat and its names, invitations,
// the pet list, the party requests' bytes, the slash commands that send them and the two script
// functions.
#include "game/handlers/PartyPacketHandler.h"

#include "game/systems/Entitlements.h"
#include "game/systems/PartyList.h"
#include "game/systems/PartySystemServices.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "script/LuaScriptHost.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>
#include <lua.h>

#include <algorithm>
#include <cstring>

namespace
{

constexpr uint32_t kPartyPlayer = 0x0000A001;
constexpr uint32_t kLeader = 0x0000B002;
constexpr uint32_t kMember = 0x0000C003;
constexpr uint32_t kStranger = 0x0000D004;

Bytes Joined(Bytes head, const Bytes& body)
{
    head.insert(head.end(), body.begin(), body.end());
    return head;
}

// BF, the length, sub-command 6 and the operation.
Bytes PartyHead(uint16_t length, uint8_t operation)
{
    return {0xBF, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x00, 0x06, operation};
}

Bytes IdBytes(uint32_t id)
{
    return Writer().U32(id).bytes;
}

class PartyPacketHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateGameServerConnection());
        auto player = std::make_shared<QMObject>();
        player->SetId(kPartyPlayer);
        player->SetType(10000400);
        m_world.world.objects[kPartyPlayer] = player;
        m_world.world.player = player;
        party = CreatePartyList();
        pets = CreatePetList();
        InstallPartySystemServices();
        Entitlements::SetMask(0);
    }
    void TearDown() override
    {
        ServiceSlot<IPartySystemServices>::Install(nullptr);
        DestroyPartyList();
        DestroyPetList();
        DestroyGameServerConnection();
    }

    Bytes TakeSent()
    {
        const Bytes sent = ContainerBytes(GetGameServerConnection()->GetSendQueue());
        DestroyGameServerConnection();
        EXPECT_TRUE(CreateGameServerConnection());
        return sent;
    }

    void Party(const Bytes& body) { handler.HandlePartyCommand(Received(0xBF, body, true, 0x06)); }

    void MemberList(std::initializer_list<uint32_t> ids)
    {
        Writer w;
        w.U8(1).U8(static_cast<uint8_t>(ids.size()));
        for (uint32_t id : ids)
            w.U32(id);
        Party(w.bytes);
    }

    std::vector<uint64_t> Members() const { return {party->begin(), party->end()}; }

    size_t CountLog(const std::string& line) const
    {
        return static_cast<size_t>(std::count(m_world.world.log.begin(), m_world.world.log.end(), line));
    }

    FakeHandlerServices services;
    ScopedFakeObjectWorld m_world;
    PartyPacketHandler handler;
    PartyList* party = nullptr;
    PetList* pets = nullptr;
};

TEST_F(PartyPacketHandlerTest, AMemberListWithThePlayerFirstMakesThePlayerLeaderAndPublishes)
{
    services.itemNames[kMember] = u"<Cora>";
    MemberList({kPartyPlayer, kMember});
    EXPECT_EQ(Members(), (std::vector<uint64_t>{kPartyPlayer, kMember}));
    EXPECT_EQ(party->GetIsLeader(), 1);
    EXPECT_EQ(party->GetMemberName(kMember), u"<Cora>");
    EXPECT_EQ(CountLog("mini-model 20 0"), 1u);
    EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "refresh party health bars"), 1);
}

TEST_F(PartyPacketHandlerTest, AMemberListWithThePlayerSecondLeavesIsLeaderAtZero)
{
    MemberList({kLeader, kPartyPlayer, kMember});
    EXPECT_EQ(Members(), (std::vector<uint64_t>{kLeader, kPartyPlayer, kMember}));
    EXPECT_EQ(party->GetIsLeader(), 0);
}

TEST_F(PartyPacketHandlerTest, AnEmptyMemberListEmptiesThePartyAndLeavesIsLeaderAtZero)
{
    MemberList({kLeader, kPartyPlayer});
    MemberList({});
    EXPECT_TRUE(Members().empty());
    EXPECT_EQ(party->GetIsLeader(), 0);
}

TEST_F(PartyPacketHandlerTest, ACountBeyondTheMessageAddsOnlyTheWholeIdsPresent)
{
    // Two whole ids and half of a third.
    Party(Joined(Writer().U8(1).U8(5).U32(kLeader).U32(kPartyPlayer).bytes, {0x00, 0x00}));
    EXPECT_EQ(Members(), (std::vector<uint64_t>{kLeader, kPartyPlayer}));
}

TEST_F(PartyPacketHandlerTest, RemovingTheLeaderEndsThePartyEvenWithMembersListed)
{
    MemberList({kLeader, kPartyPlayer, kMember});
    Party(Writer().U8(2).U8(2).U32(kLeader).U32(kPartyPlayer).U32(kMember).bytes);
    EXPECT_TRUE(Members().empty());
    EXPECT_EQ(party->GetIsLeader(), 1);
    EXPECT_EQ(CountLog("mini-model 20 0"), 2u);
}

TEST_F(PartyPacketHandlerTest, RemovingThePlayerEndsTheParty)
{
    MemberList({kLeader, kPartyPlayer, kMember});
    Party(Writer().U8(2).U8(2).U32(kPartyPlayer).U32(kLeader).U32(kMember).bytes);
    EXPECT_TRUE(Members().empty());
    EXPECT_EQ(party->GetIsLeader(), 1);
}

TEST_F(PartyPacketHandlerTest, RemovingAnotherMemberRebuildsTheListFromTheMessage)
{
    MemberList({kLeader, kPartyPlayer, kMember});
    // The message's list, not the old one less the removed member.
    Party(Writer().U8(2).U8(2).U32(kMember).U32(kLeader).U32(kStranger).bytes);
    EXPECT_EQ(Members(), (std::vector<uint64_t>{kLeader, kStranger}));
    EXPECT_EQ(party->GetIsLeader(), 0);
}

TEST_F(PartyPacketHandlerTest, PartyChatFromAMemberShowsTheTrimmedNameOnChannelNine)
{
    MemberList({kLeader, kPartyPlayer});
    services.itemNames[kLeader] = u"<Bob> [Guild]";
    Party(Writer().U8(3).U32(kLeader).U16('h').U16('i').U16(0).U16('x').bytes);
    ASSERT_EQ(services.chat.size(), 1u);
    const FakeHandlerServices::ChatLine& line = services.chat[0];
    EXPECT_EQ(line.name, u"Bob");
    EXPECT_EQ(line.text, u"hi");
    EXPECT_EQ(line.sourceId, -1);
    EXPECT_EQ(line.channel, 9);
    EXPECT_EQ(line.colour, 0u);
    EXPECT_FALSE(line.alwaysShow);
    EXPECT_EQ(line.textId, 0u);
}

TEST_F(PartyPacketHandlerTest, PartyChatWithoutAnItemNameUsesTheStoredNameAndThePlayerMayTalk)
{
    MemberList({kLeader, kPartyPlayer});
    party->SetMemberName(kPartyPlayer, u"<Ann>");
    Party(Writer().U8(4).U32(kPartyPlayer).U16('y').bytes);
    Party(Writer().U8(5).U32(kLeader).U16('z').bytes);
    ASSERT_EQ(services.chat.size(), 2u);
    EXPECT_EQ(services.chat[0].name, u"Ann");
    EXPECT_EQ(services.chat[0].text, u"y");
    EXPECT_EQ(services.chat[1].name, u"");
}

TEST_F(PartyPacketHandlerTest, PartyChatFromAStrangerIsDropped)
{
    MemberList({kLeader, kPartyPlayer});
    Party(Writer().U8(3).U32(kStranger).U16('h').U16(0).bytes);
    EXPECT_TRUE(services.chat.empty());
}

TEST_F(PartyPacketHandlerTest, A1024UnitTextWithoutTerminatorIsReadWholeAndTheRestIgnored)
{
    MemberList({kLeader, kPartyPlayer});
    Writer w;
    w.U8(3).U32(kLeader);
    for (int i = 0; i < 1030; ++i)
        w.U16(static_cast<uint16_t>(i < 1024 ? 'a' + i % 26 : '!'));
    Party(w.bytes);
    ASSERT_EQ(services.chat.size(), 1u);
    EXPECT_EQ(services.chat[0].text.size(), 1024u);
    EXPECT_EQ(services.chat[0].text.find(u'!'), std::u16string::npos);
}

TEST(PartyChatNameTest, TrimsTheFirstCharacterAndTheGuild)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"<Bob> [Guild]", u"Bob"},
        {u"<Bob>", u"Bob"},
        {u"", u""},
        {u"B", u"B"},
        {u"<>", u"<>"},
        {u"[x", u"x"}, // a "[" before position 3
        {u"<A[", u"A["},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(TrimPartyChatName(name), shown) << std::string(name.begin(), name.end());
}

TEST_F(PartyPacketHandlerTest, AnInvitationWithThePopUpSetsTheNameAndRaisesTheEvent)
{
    LuaScriptHost host;
    ASSERT_TRUE(host.OpenState());
    handler.RegisterHandlers(&host);
    services.itemNames[kLeader] = u"<Bob> [Guild]";
    Party(Writer().U8(7).U32(kLeader).bytes);
    EXPECT_EQ(party->GetInviterId(), kLeader);
    EXPECT_EQ(party->GetInvitePending(), 1);
    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x1003C}));
    const char* script = "shown = tostring(WindowData.PartyInviteName)";
    ASSERT_TRUE(host.RunString(script, std::strlen(script), "test"));
    lua_getglobal(host.GetState(), "shown");
    EXPECT_STREQ(lua_tostring(host.GetState(), -1), "<Bob> [Guild]"); // not trimmed
    lua_pop(host.GetState(), 1);
}

TEST_F(PartyPacketHandlerTest, AnInvitationWithThePopUpOffSetsTheFieldsAndRaisesNothing)
{
    services.partyInvitePopUp = false;
    Party(Writer().U8(7).U32(kLeader).bytes);
    EXPECT_EQ(party->GetInviterId(), kLeader);
    EXPECT_EQ(party->GetInvitePending(), 1);
    EXPECT_TRUE(services.events.empty());
}

TEST_F(PartyPacketHandlerTest, UnknownAndShortOperationsChangeNothingHarmful)
{
    MemberList({kLeader, kPartyPlayer});
    for (const Bytes& body : {Bytes{}, Bytes{6, 1, 2}, Bytes{0x42}, Bytes{2}, Bytes{3, 0}, Bytes{7, 0}})
        Party(body);
    EXPECT_TRUE(services.chat.empty());
}

TEST_F(PartyPacketHandlerTest, ThePetListReplacesThePetsAndPublishes)
{
    pets->Append(77);
    handler.HandlePetList(Received(0x31, Writer().U32(9).U8(2).U32(0x10).U8(1).U32(0x20).U8(0).bytes, true));
    EXPECT_EQ((std::vector<uint64_t>{pets->begin(), pets->end()}), (std::vector<uint64_t>{0x10, 0x20}));
    EXPECT_EQ(pets->GetListValue(), 9u);
    EXPECT_EQ(CountLog("mini-model 21 0"), 1u);
    // A count beyond the message: only whole ids.
    handler.HandlePetList(Received(0x31, Writer().U32(1).U8(9).U32(0x30).U8(0).U16(0).bytes, true));
    EXPECT_EQ((std::vector<uint64_t>{pets->begin(), pets->end()}), (std::vector<uint64_t>{0x30}));
}

TEST_F(PartyPacketHandlerTest, RequestBytes)
{
    const std::u16string long200(200, u'w');
    ASSERT_TRUE(SendPartyPublicMessage(long200));
    Bytes expected = PartyHead(0xF4, 4);
    for (int i = 0; i < 118; ++i)
        expected.insert(expected.end(), {0x00, 'w'});
    expected.insert(expected.end(), {0x00, 0x00});
    EXPECT_EQ(TakeSent(), expected);

    ASSERT_TRUE(SendPartyPrivateMessage(kLeader, long200));
    EXPECT_EQ(TakeSent().size(), 6u + 4u + 2u * 117u);

    ASSERT_TRUE(SendPartyAddMember());
    EXPECT_EQ(TakeSent(), Joined(PartyHead(10, 1), IdBytes(0)));
    ASSERT_TRUE(SendPartyRemoveMember(kMember));
    EXPECT_EQ(TakeSent(), Joined(PartyHead(10, 2), IdBytes(kMember)));

    party->SetInviterId(kLeader);
    party->SetAmLootable(1);
    ASSERT_TRUE(SendPartyAccept());
    EXPECT_EQ(TakeSent(), Joined(Joined(PartyHead(10, 8), IdBytes(kLeader)), Joined(PartyHead(7, 6), {1})));

    ASSERT_TRUE(SendPartyDecline());
    EXPECT_EQ(TakeSent(), Joined(PartyHead(10, 9), IdBytes(0))); // outside a party
    MemberList({kLeader, kPartyPlayer});
    ASSERT_TRUE(SendPartyDecline());
    EXPECT_EQ(TakeSent(), Joined(PartyHead(10, 9), IdBytes(kLeader)));
}

TEST_F(PartyPacketHandlerTest, TheRenameRequestPadsOrCutsTheNameToThirtyBytes)
{
    ASSERT_TRUE(CreateMessageDefinitionTable()); // 0x75 has a fixed length
    ASSERT_TRUE(SendRenameRequest("Rex", 0x01020304));
    Bytes expected{0x75, 1, 2, 3, 4, 'R', 'e', 'x'};
    expected.resize(35, 0);
    EXPECT_EQ(TakeSent(), expected);

    ASSERT_TRUE(SendRenameRequest(std::string(40, 'n'), 7));
    Bytes cut{0x75, 0, 0, 0, 7};
    cut.resize(35, 'n');
    EXPECT_EQ(TakeSent(), cut);
}

struct SlashCase
{
    const char16_t* text;
    size_t members; // of kLeader, kPartyPlayer, kMember, then invented ids
    int32_t cursorKind;
    bool handled;
    Bytes sent;
    std::vector<std::string> log;
    std::vector<uint32_t> events;
};

Bytes PrivateRequest(uint32_t member, const std::u16string& text)
{
    Writer w;
    w.U8(0xBF).U16(static_cast<uint16_t>(6 + 4 + 2 * (text.size() + 1))).U16(6).U8(3).U32(member);
    for (char16_t c : text)
        w.U16(c);
    w.U16(0);
    return w.bytes;
}

TEST_F(PartyPacketHandlerTest, SlashCommands)
{
    const std::vector<SlashCase> cases = {
        {u"/Quit", 0, 0, true, Joined(PartyHead(10, 2), IdBytes(kPartyPlayer)), {}, {}},
        {u"quit", 0, 0, false, {}, {}, {}},
        {u"/t3 hello", 3, 0, true, PrivateRequest(kMember, u" hello"), {}, {}},
        {u"/t3 hello", 2, 0, true, {}, {}, {}},
        {u"/t9 hi", 10, 0, true, PrivateRequest(1009, u" hi"), {}, {}},
        {u"/t10 hi", 10, 0, true, PrivateRequest(1010, u" hi"), {}, {}},
        {u"/t11 hi", 10, 0, false, {}, {}, {}},
        {u"/t0 hi", 10, 0, false, {}, {}, {}},
        {u"/rem", 0, 0, true, {}, {"chat tid 3000211 on 9"}, {}},
        {u"/rem", 2, 0, true, Joined(PartyHead(10, 2), IdBytes(kPartyPlayer)), {}, {}},
        {u"/accept", 0, 0, true, {}, {"chat tid 3000222 on 9"}, {0x1003D}},
        {u"/accept", 2, 0, true, {}, {"chat tid 3000221 on 9"}, {0x1003D}},
        {u"/decline", 0, 0, true, {}, {"chat tid 3000238 on 9"}, {0x1003D}},
        {u"/decline", 2, 0, true, {}, {"chat tid 3000223 on 9"}, {0x1003D}},
        {u"/add", 0, 4, true, {}, {}, {}},
        {u"/add", 0, 1, true, Joined(PartyHead(10, 1), IdBytes(0)), {}, {}},
        {u"/list", 2, 0, true, {}, {}, {}},
        {u"/tell", 2, 0, false, {}, {}, {}},
        {u"/", 0, 0, false, {}, {}, {}},
        {u"", 0, 0, false, {}, {}, {}},
    };
    for (const SlashCase& c : cases)
    {
        const std::string label(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        party->Clear();
        const uint32_t ids[] = {kLeader, kPartyPlayer, kMember};
        for (size_t i = 0; i < c.members; ++i)
            party->AddMember(i < 3 ? ids[i] : 1001 + static_cast<uint32_t>(i));
        services.cursorKind = c.cursorKind;
        services.log.clear();
        services.events.clear();
        EXPECT_EQ(HandlePartySlashCommand(c.text), c.handled) << label;
        EXPECT_EQ(TakeSent(), c.sent) << label << " with " << c.members;
        EXPECT_EQ(services.log, c.log) << label << " with " << c.members;
        EXPECT_EQ(services.events, c.events) << label;
    }
}

TEST_F(PartyPacketHandlerTest, AcceptingAPendingInvitationSendsTheAcceptAndTheLootFlag)
{
    Party(Writer().U8(7).U32(kLeader).bytes);
    services.events.clear();
    EXPECT_TRUE(HandlePartySlashCommand(u"/accept"));
    EXPECT_EQ(TakeSent(), Joined(Joined(PartyHead(10, 8), IdBytes(kLeader)), Joined(PartyHead(7, 6), {0})));
    EXPECT_EQ(party->GetInvitePending(), 0);
    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x1003D}));
}

TEST_F(PartyPacketHandlerTest, RegistrationBindsTheMessagesAndTheScriptFunctions)
{
    GenericCommandDispatcher* dispatcher = CreateGenericCommandDispatcher();
    LuaScriptHost host;
    handler.RegisterHandlers(&host);
    ASSERT_TRUE(host.OpenState());
    EXPECT_NE(GetGameServerConnection()->GetHandlerMap().handlers[0x31], nullptr);
    EXPECT_TRUE(dispatcher->HasHandler(0x06));

    Entitlements::SetMask(4);
    pets->Append(0x10);
    const char* script = "a = HasEntitlement(5)\n b = HasEntitlement(8)\n c = IsObjectIdPet(16)\n"
                         "d = IsObjectIdPet(4294967296 + 16)\n e = IsObjectIdPet(17)\n"
                         "okPet, errPet = pcall(IsObjectIdPet, 'x')\n okEnt = pcall(HasEntitlement)";
    ASSERT_TRUE(host.RunString(script, std::strlen(script), "test"));
    lua_State* state = host.GetState();
    auto global = [state](const char* name)
    {
        lua_getglobal(state, name);
        const std::string value =
            lua_isstring(state, -1) ? lua_tostring(state, -1) : (lua_toboolean(state, -1) ? "true" : "false");
        lua_pop(state, 1);
        return value;
    };
    EXPECT_EQ(global("a"), "true");
    EXPECT_EQ(global("b"), "false");
    EXPECT_EQ(global("c"), "true");
    EXPECT_EQ(global("d"), "true"); // the low 32 bits
    EXPECT_EQ(global("e"), "false");
    EXPECT_EQ(global("okPet"), "false");
    EXPECT_NE(global("errPet").find("IsObjectIdPet"), std::string::npos);
    EXPECT_EQ(global("okEnt"), "false");

    Entitlements::SetMask(0);
    const char* zero = "z = HasEntitlement(0)";
    ASSERT_TRUE(host.RunString(zero, std::strlen(zero), "test"));
    EXPECT_EQ(global("z"), "true");
    DestroyGenericCommandDispatcher();
}

} // namespace
