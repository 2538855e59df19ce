// The party and the player's pets on the wire: the party command (0xBF sub-command 0x06) into the
// party list and the party chat, the pet list (0x31) into the pet list, the party requests and
// the pet rename (0x75); the script functions "IsObjectIdPet" and "HasEntitlement".
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <string>

class LuaScriptHost;
struct lua_State;

constexpr uint16_t kPartySubCommand = 0x06;
constexpr uint8_t kPetListMessageId = 0x31;
constexpr uint8_t kRenameRequestMessageId = 0x75;
constexpr int32_t kPartyMiniModel = 20;
constexpr int32_t kPetsMiniModel = 21;
// A party text is read up to this many code units.
constexpr size_t kMaxPartyTextUnits = 1024;
constexpr size_t kMaxPrivatePartyTextChars = 116;
constexpr size_t kMaxPublicPartyTextChars = 118;
constexpr size_t kRenameNameBytes = 30;

class PartyPacketHandler
{
public:
    // Binds 0x31 and 0xBF sub-command 0x06, installs the party system's services and registers
    // the script functions on the host (when given).
    void RegisterHandlers(LuaScriptHost* interfaceHost);

    void HandlePartyCommand(QMNetMessageReceivePtr message);
    void HandlePetList(QMNetMessageReceivePtr message);

    static int IsObjectIdPet(lua_State* state);
    static int HasEntitlement(lua_State* state);

private:
    LuaScriptHost* m_host = nullptr;
};

// The name shown before a party chat line: the text between the first character and the
// guild's " [" (or the last character).
std::u16string TrimPartyChatName(const std::u16string& name);

// The party request of one operation with its payload still to write.
QMNetMessageSendPtr BuildPartyRequest(uint8_t operation);
QMNetMessageSendPtr BuildPartyPrivateMessage(uint32_t memberId, const std::u16string& text);
QMNetMessageSendPtr BuildPartyPublicMessage(const std::u16string& text);
QMNetMessageSendPtr BuildRenameRequest(const std::string& name, uint32_t serial);

// Each sends at once on the game connection; false when it could not be queued.
bool SendPartyAddMember();
bool SendPartyRemoveMember(uint32_t memberId);
// Texts beyond 116 (private) or 118 (public) characters are cut.
bool SendPartyPrivateMessage(uint32_t memberId, const std::u16string& text);
bool SendPartyPublicMessage(const std::u16string& text);
// The party list's loot flag (0 without a list).
bool SendPartyLootFlag();
// For the party list's inviter, then the loot flag.
bool SendPartyAccept();
// For the party list's first member, or 0 outside a party.
bool SendPartyDecline();
// The new name padded with zero bytes or cut to 30 bytes.
bool SendRenameRequest(const std::string& name, uint32_t serial);

// The handlers' side of the party system's services (the player, names, chat, events and the
// requests above); RegisterHandlers installs it.
void InstallPartySystemServices();
