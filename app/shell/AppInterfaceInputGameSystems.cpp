// The party is the game systems' party list with its mini-model; the global chat is the chat
// handler's roster, own address and presence, and exists while the handler does.
#include "app/shell/AppInterfaceInputGameSystems.h"

#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/systems/PartyList.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/minimodels/MiniModelTable.h"

namespace
{
using qm_interface::GlobalChatRosterEntry;

ChatPacketHandler* GlobalChat()
{
    return HandlerInstance<ChatPacketHandler>::Get();
}

class AppInterfaceInputParty final : public qm_interface::IInterfaceInputParty
{
public:
    void ClearPartyMembers() override
    {
        if (PartyList* party = GetPartyList())
            party->Clear();
    }
    void PublishMiniModel(int32_t type, uint64_t objectId) override
    {
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), static_cast<uint32_t>(type),
                                       static_cast<uint32_t>(objectId));
    }
};

class AppInterfaceInputGlobalChat final : public qm_interface::IInterfaceInputGlobalChat
{
public:
    bool GlobalChatExists() override { return GlobalChat() != nullptr; }
    bool IsGlobalChatConnected() override
    {
        const ChatPacketHandler* chat = GlobalChat();
        return chat != nullptr && chat->gchatConnectionState == ChatPacketHandler::kGChatConnected;
    }
    std::string GetGlobalChatOwnId() override
    {
        const ChatPacketHandler* chat = GlobalChat();
        return chat != nullptr ? chat->myJid : std::string();
    }
    int32_t GetGlobalChatPresence() override
    {
        const ChatPacketHandler* chat = GlobalChat();
        return chat != nullptr ? chat->GetMyPresence() : 0;
    }
    void SetGlobalChatPresence(int32_t state) override
    {
        if (ChatPacketHandler* chat = GlobalChat())
            chat->SetMyPresence(state);
    }
    std::vector<GlobalChatRosterEntry> GetGlobalChatRoster() override
    {
        std::vector<GlobalChatRosterEntry> roster;
        if (const ChatPacketHandler* chat = GlobalChat())
        {
            for (size_t i = 0; i < chat->gchatJids.size() && i < chat->gchatNames.size(); ++i)
                roster.push_back(GlobalChatRosterEntry{chat->gchatJids[i], chat->gchatNames[i]});
        }
        return roster;
    }
    void ResetGlobalChatChannel() override
    {
        if (ChatPacketHandler* chat = GlobalChat())
            chat->ResetGChatSelection();
    }
    void DisconnectGlobalChat() override
    {
        if (ChatPacketHandler* chat = GlobalChat())
            chat->DisconnectGlobalChat();
    }
    void PublishGlobalChatPresence() override
    {
        if (ChatPacketHandler* chat = GlobalChat())
            chat->PublishGChatMyPresence();
    }
};

AppInterfaceInputParty s_party;
AppInterfaceInputGlobalChat s_globalChat;

} // namespace

void InstallAppInterfaceInputGameSystems()
{
    ServiceSlot<qm_interface::IInterfaceInputParty>::Install(&s_party);
    ServiceSlot<qm_interface::IInterfaceInputGlobalChat>::Install(&s_globalChat);
}

void RemoveAppInterfaceInputGameSystems()
{
    ServiceSlot<qm_interface::IInterfaceInputGlobalChat>::Remove(&s_globalChat);
    ServiceSlot<qm_interface::IInterfaceInputParty>::Remove(&s_party);
}
