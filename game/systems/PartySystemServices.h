// What the party and pet lists, the party's slash commands and the damage numbers need from
// above: the player, the item-properties names, the cursor, the chat, the application's events
// and the party requests of the message handlers. The handlers install it at start-up; without it nothing is
// sent or shown and no name is known.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <string>

class IPartySystemServices
{
public:
    virtual ~IPartySystemServices() = default;

    // 0 without a player object.
    virtual uint64_t GetPlayerId() = 0;
    // The object's item-properties name; false when the item-properties manager does not know it.
    virtual bool FindItemPropertiesName(uint64_t id, std::u16string& name) = 0;
    virtual int32_t GetCursorKind() = 0;
    virtual void AddChatTextFromTid(uint32_t textId, int32_t channel) = 0;
    // Delivered at once on the application's event processor.
    virtual void DispatchEvent(uint32_t eventId) = 0;

    // The party requests (0xBF sub-command 0x06).
    virtual void SendPartyAddMember() = 0;
    virtual void SendPartyRemoveMember(uint32_t memberId) = 0;
    virtual void SendPartyPrivateMessage(uint32_t memberId, const std::u16string& text) = 0;
    // For the party list's inviter, followed by its loot flag.
    virtual void SendPartyAccept() = 0;
    // For the party list's first member (0 outside a party).
    virtual void SendPartyDecline() = 0;
};
// The installed services are `ServiceSlot<IPartySystemServices>::GetInstalled()`, null without
// them.
