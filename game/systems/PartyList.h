// The player's party: its members in the server's order (the leader first), their display names
// and the invitation state. Filled only by the party messages; cleared when the player leaves the
// world. Main thread only.
#pragma once

#include "game/systems/ObjectIdList.h"

#include <cstdint>
#include <map>
#include <string>

// The chat channel of every party line.
constexpr int32_t kPartyChatChannel = 9;
// Raised after an invitation has been answered.
constexpr uint32_t kClosePartyInviteEvent = 0x1003D;
constexpr uint32_t kShowPartyInviteEvent = 0x1003C;

class PartyList : public ObjectIdList
{
public:
    // Appends a new member and records its item-properties name when that is known; a member
    // already listed is left as it is.
    void AddMember(uint64_t id);
    void RemoveMember(uint64_t id);
    // The first name given to an id stays.
    void SetMemberName(uint64_t id, const std::u16string& name);
    std::u16string GetMemberName(uint64_t id) const;
    uint64_t GetMember(size_t index) const { return GetEntry(index); }
    uint64_t GetFirstMember() const { return GetEntry(0); }
    size_t GetMemberCount() const { return GetCount(); }
    // Members and names.
    void Clear() override;

    uint8_t GetAmLootable() const { return m_amLootable; }
    void SetAmLootable(uint8_t value);
    uint8_t GetIsLeader() const { return m_isLeader; }
    void SetIsLeader(uint8_t value);
    uint64_t GetInviterId() const { return m_inviterId; }
    void SetInviterId(uint64_t id);
    uint8_t GetInvitePending() const { return m_invitePending; }
    void SetInvitePending(uint8_t value);

    // Answers the pending invitation, or says in the party chat that there is none.
    void AcceptInvite();
    void DeclineInvite();

private:
    std::map<uint64_t, std::u16string> m_names;
    uint8_t m_amLootable = 0;
    uint8_t m_isLeader = 1;
    uint64_t m_inviterId = 0;
    uint8_t m_invitePending = 0;
};

// The player's pets and the value the pet-list message carries with them.
class PetList : public ObjectIdList
{
public:
    uint64_t GetListValue() const { return m_listValue; }
    void SetListValue(uint64_t value) { m_listValue = value; }

private:
    uint64_t m_listValue = 0;
};

// The program's lists: created on first use during start-up, destroyed at shutdown.
PartyList* CreatePartyList();
PartyList* GetPartyList();
void DestroyPartyList();
PetList* CreatePetList();
PetList* GetPetList();
void DestroyPetList();

// A chat-entry text that is a party command ("/quit", "/rem", "/add", "/list", "/accept",
// "/decline", "/t1" to "/t10") is carried out here and true returned; any other text is left for
// speech.
bool HandlePartySlashCommand(const std::u16string& text);
