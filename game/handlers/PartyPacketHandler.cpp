// Party commands, party chat, the pet list and the party requests.
#include "game/handlers/PartyPacketHandler.h"

#include "game/handlers/HandlerServices.h"
#include "game/handlers/PlayerRequests.h"
#include "game/systems/Entitlements.h"
#include "game/systems/PartyList.h"
#include "game/systems/PartySystemServices.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/MessageFieldWriters.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"
#include "world/objects/ObjectServices.h"

#include <lua.h>

#include <cmath>
#include <vector>

namespace
{

constexpr uint8_t kOperationMemberList = 1;
constexpr uint8_t kOperationMemberRemoved = 2;
constexpr uint8_t kOperationChatFirst = 3;
constexpr uint8_t kOperationChatLast = 5;
constexpr uint8_t kOperationInvitation = 7;

constexpr uint8_t kRequestAdd = 1;
constexpr uint8_t kRequestRemove = 2;
constexpr uint8_t kRequestPrivate = 3;
constexpr uint8_t kRequestPublic = 4;
constexpr uint8_t kRequestLootFlag = 6;
constexpr uint8_t kRequestAccept = 8;
constexpr uint8_t kRequestDecline = 9;

uint8_t ReadPartyByte(QMNetMessageReceive& message)
{
    uint8_t value = 0;
    if (message.GetRemaining() >= 1)
        message.ReadUInt8(value);
    return value;
}

uint32_t ReadPartyId(QMNetMessageReceive& message)
{
    uint32_t value = 0;
    message.ReadUInt32(value);
    return value;
}

// Up to count ids; a count beyond the message gives only the whole ids present.
std::vector<uint64_t> ReadIds(QMNetMessageReceive& message, uint32_t count)
{
    std::vector<uint64_t> ids;
    for (uint32_t i = 0; i < count && message.GetRemaining() >= 4; ++i)
        ids.push_back(ReadPartyId(message));
    return ids;
}

std::u16string ReadPartyText(QMNetMessageReceive& message)
{
    std::u16string text;
    uint16_t unit = 0;
    while (text.size() < kMaxPartyTextUnits && message.GetRemaining() >= 2 && message.ReadUInt16(unit) &&
           unit != 0)
        text.push_back(static_cast<char16_t>(unit));
    return text;
}

void PublishMiniModel(int32_t type)
{
    if (IGameInterfaceAccess* gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
        gameInterface->UpdateMiniModel(0, type);
}

void PublishParty()
{
    PublishMiniModel(kPartyMiniModel);
    if (IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled())
        gameInterface->RefreshPartyHealthBars();
}

bool FindName(uint64_t id, std::u16string& name)
{
    IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled();
    return gameInterface != nullptr && gameInterface->FindItemPropertiesName(id, name);
}

void RebuildParty(PartyList& party, const std::vector<uint64_t>& ids)
{
    party.Clear();
    for (uint64_t id : ids)
        party.AddMember(id);
    const uint64_t player = GetWorldPlayerId();
    party.SetIsLeader(
        GetWorldPlayer() != nullptr && party.GetMemberCount() > 0 && party.GetFirstMember() == player ? 1
                                                                                                      : 0);
    PublishParty();
}

void HandlePartyChat(QMNetMessageReceive& message, PartyList& party)
{
    const uint64_t sender = ReadPartyId(message);
    const std::u16string text = ReadPartyText(message);
    const bool fromPlayer = GetWorldPlayer() != nullptr && sender == GetWorldPlayerId();
    if (!party.ContainsEntry(sender) && !fromPlayer)
        return;
    std::u16string name;
    if (!FindName(sender, name))
        name = party.GetMemberName(sender);
    if (IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled())
        gameInterface->AddChatText(TrimPartyChatName(name), -1, kPartyChatChannel, 0, false, text, 0);
}

void HandleInvitation(QMNetMessageReceive& message, PartyList& party, LuaScriptHost* host)
{
    const uint64_t inviter = ReadPartyId(message);
    party.SetInviterId(inviter);
    party.SetInvitePending(1);
    IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled();
    if (shell == nullptr || !shell->IsPartyInvitePopUpEnabled())
        return;
    std::u16string name;
    FindName(inviter, name);
    LuaVariablePath path;
    if (host != nullptr && host->MakeVariablePath(0, path, "WindowData.PartyInviteName") &&
        !host->SetWString(path, name))
    {
        host->RegisterWString(path, 0, name);
    }
    shell->DispatchEvent(kShowPartyInviteEvent);
}

void WriteText(QMNetMessageSend& message, const std::u16string& text, size_t maxChars)
{
    const size_t count = std::min(text.size(), maxChars);
    for (size_t i = 0; i < count; ++i)
        message.WriteUInt16(static_cast<uint16_t>(text[i]));
    message.WriteUInt16(0);
}

// The single number argument of a script function; false after the invalid-parameters report.
bool ReadNumberArgument(lua_State* state, LuaNativeFunction function, double& number, int& result)
{
    result = 0;
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return false;
    LuaData argument(LuaData::kNumber);
    if (lua_gettop(state) != 1 || lua_type(state, 1) != LUA_TNUMBER)
    {
        result = host->ReportInvalidParameters(state, function, lua_gettop(state), &argument, 1);
        return false;
    }
    if (!host->GetParameters(state, function, 1, &argument))
        return false;
    number = argument.GetNumber();
    return true;
}

class HandlerPartySystemServices final : public IPartySystemServices
{
public:
    uint64_t GetPlayerId() override { return GetWorldPlayer() != nullptr ? GetWorldPlayerId() : 0; }
    bool FindItemPropertiesName(uint64_t id, std::u16string& name) override { return FindName(id, name); }
    int32_t GetCursorKind() override
    {
        IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled();
        return shell != nullptr ? shell->GetCursorKind() : 0;
    }
    void AddChatTextFromTid(uint32_t textId, int32_t channel) override
    {
        if (IHandlerInterface* gameInterface = ServiceSlot<IHandlerInterface>::GetInstalled())
            gameInterface->AddChatTextFromTid(textId, channel);
    }
    void DispatchEvent(uint32_t eventId) override
    {
        if (IHandlerShell* shell = ServiceSlot<IHandlerShell>::GetInstalled())
            shell->DispatchEvent(eventId);
    }
    void SendPartyAddMember() override { ::SendPartyAddMember(); }
    void SendPartyRemoveMember(uint32_t memberId) override { ::SendPartyRemoveMember(memberId); }
    void SendPartyPrivateMessage(uint32_t memberId, const std::u16string& text) override
    {
        ::SendPartyPrivateMessage(memberId, text);
    }
    void SendPartyAccept() override { ::SendPartyAccept(); }
    void SendPartyDecline() override { ::SendPartyDecline(); }
};

HandlerPartySystemServices s_partyServices;

} // namespace

void InstallPartySystemServices()
{
    ServiceSlot<IPartySystemServices>::Install(&s_partyServices);
}

void PartyPacketHandler::RegisterHandlers(LuaScriptHost* interfaceHost)
{
    m_host = interfaceHost;
    RegisterMessageHandler(kPetListMessageId, MakeClassCallback(this, &PartyPacketHandler::HandlePetList));
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(kPartySubCommand,
                                    MakeClassCallback(this, &PartyPacketHandler::HandlePartyCommand));
    }
    InstallPartySystemServices();
    if (interfaceHost != nullptr)
    {
        interfaceHost->RegisterFunction("IsObjectIdPet", &PartyPacketHandler::IsObjectIdPet);
        interfaceHost->RegisterFunction("HasEntitlement", &PartyPacketHandler::HasEntitlement);
    }
}

void PartyPacketHandler::HandlePartyCommand(QMNetMessageReceivePtr message)
{
    PartyList* party = GetPartyList();
    if (message == nullptr || party == nullptr)
        return;
    const uint8_t operation = ReadPartyByte(*message);
    if (operation == kOperationMemberList)
    {
        const uint8_t count = ReadPartyByte(*message);
        RebuildParty(*party, ReadIds(*message, count));
    }
    else if (operation == kOperationMemberRemoved)
    {
        const uint8_t count = ReadPartyByte(*message);
        const uint64_t removed = ReadPartyId(*message);
        const std::vector<uint64_t> remaining = ReadIds(*message, count);
        if (GetWorldPlayer() != nullptr &&
            (removed == party->GetFirstMember() || removed == GetWorldPlayerId()))
        {
            // The party has ended for the player.
            party->Clear();
            party->SetIsLeader(1);
            PublishParty();
            return;
        }
        RebuildParty(*party, remaining);
    }
    else if (operation >= kOperationChatFirst && operation <= kOperationChatLast)
    {
        HandlePartyChat(*message, *party);
    }
    else if (operation == kOperationInvitation)
    {
        HandleInvitation(*message, *party, m_host);
    }
}

void PartyPacketHandler::HandlePetList(QMNetMessageReceivePtr message)
{
    PetList* pets = GetPetList();
    if (message == nullptr || pets == nullptr)
        return;
    const uint32_t listValue = ReadPartyId(*message);
    const uint8_t count = ReadPartyByte(*message);
    pets->Clear();
    pets->SetListValue(listValue);
    for (uint32_t i = 0; i < count && message->GetRemaining() >= 4; ++i)
    {
        pets->Append(ReadPartyId(*message));
        ReadPartyByte(*message); // carried with each pet and not used
    }
    PublishMiniModel(kPetsMiniModel);
}

int PartyPacketHandler::IsObjectIdPet(lua_State* state)
{
    double number = 0.0;
    int result = 0;
    if (!ReadNumberArgument(state, &PartyPacketHandler::IsObjectIdPet, number, result))
        return result;
    const uint64_t id = ScriptNumberLowBits<uint32_t>(number).value_or(0);
    const PetList* pets = GetPetList();
    lua_pushboolean(state, pets != nullptr && pets->Contains(id));
    return 1;
}

int PartyPacketHandler::HasEntitlement(lua_State* state)
{
    double number = 0.0;
    int result = 0;
    if (!ReadNumberArgument(state, &PartyPacketHandler::HasEntitlement, number, result))
        return result;
    lua_pushboolean(state, Entitlements::Has(ScriptNumberLowBits<uint32_t>(number).value_or(0)));
    return 1;
}

std::u16string TrimPartyChatName(const std::u16string& name)
{
    ptrdiff_t n = name.size() < 2 ? 0 : static_cast<ptrdiff_t>(name.size()) - 2;
    const size_t bracket = name.find(u'[');
    if (bracket != std::u16string::npos)
        n = static_cast<ptrdiff_t>(bracket) - 3;
    if (n == 0)
        return name;
    if (n < 0)
        return name.substr(1);
    return name.substr(1, static_cast<size_t>(n));
}

QMNetMessageSendPtr BuildPartyRequest(uint8_t operation)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kPartySubCommand);
    message->WriteUInt8(operation);
    return message;
}

QMNetMessageSendPtr BuildPartyPrivateMessage(uint32_t memberId, const std::u16string& text)
{
    QMNetMessageSendPtr message = BuildPartyRequest(kRequestPrivate);
    message->WriteUInt32(memberId);
    WriteText(*message, text, kMaxPrivatePartyTextChars);
    return message;
}

QMNetMessageSendPtr BuildPartyPublicMessage(const std::u16string& text)
{
    QMNetMessageSendPtr message = BuildPartyRequest(kRequestPublic);
    WriteText(*message, text, kMaxPublicPartyTextChars);
    return message;
}

QMNetMessageSendPtr BuildRenameRequest(const std::string& name, uint32_t serial)
{
    QMNetMessageSendPtr message = CreateGameMessage(kRenameRequestMessageId, false);
    message->WriteUInt32(serial);
    for (size_t i = 0; i < kRenameNameBytes; ++i)
        message->WriteUInt8(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    return message;
}

bool SendPartyAddMember()
{
    QMNetMessageSendPtr message = BuildPartyRequest(kRequestAdd);
    message->WriteUInt32(0);
    return SendGameMessage(message);
}

bool SendPartyRemoveMember(uint32_t memberId)
{
    QMNetMessageSendPtr message = BuildPartyRequest(kRequestRemove);
    message->WriteUInt32(memberId);
    return SendGameMessage(message);
}

bool SendPartyPrivateMessage(uint32_t memberId, const std::u16string& text)
{
    return SendGameMessage(BuildPartyPrivateMessage(memberId, text));
}

bool SendPartyPublicMessage(const std::u16string& text)
{
    return SendGameMessage(BuildPartyPublicMessage(text));
}

bool SendPartyLootFlag()
{
    const PartyList* party = GetPartyList();
    QMNetMessageSendPtr message = BuildPartyRequest(kRequestLootFlag);
    message->WriteUInt8(party != nullptr ? party->GetAmLootable() : 0);
    return SendGameMessage(message);
}

bool SendPartyAccept()
{
    const PartyList* party = GetPartyList();
    QMNetMessageSendPtr message = BuildPartyRequest(kRequestAccept);
    message->WriteUInt32(party != nullptr ? static_cast<uint32_t>(party->GetInviterId()) : 0);
    const bool sent = SendGameMessage(message);
    return SendPartyLootFlag() && sent;
}

bool SendPartyDecline()
{
    const PartyList* party = GetPartyList();
    QMNetMessageSendPtr message = BuildPartyRequest(kRequestDecline);
    message->WriteUInt32(party != nullptr ? static_cast<uint32_t>(party->GetFirstMember()) : 0);
    return SendGameMessage(message);
}

bool SendRenameRequest(const std::string& name, uint32_t serial)
{
    return SendGameMessage(BuildRenameRequest(name, serial));
}
