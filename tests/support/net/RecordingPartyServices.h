// The party system's neighbours for tests: a player id, item-properties names and the events
// dispatched; every send does nothing.
#pragma once

#include "game/systems/PartySystemServices.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qm::test
{
class RecordingPartyServices : public IPartySystemServices
{
public:
    uint64_t GetPlayerId() override { return playerId; }
    bool FindItemPropertiesName(uint64_t id, std::u16string& name) override
    {
        const auto found = names.find(id);
        if (found == names.end())
        {
            return false;
        }
        name = found->second;
        return true;
    }
    int32_t GetCursorKind() override { return 0; }
    void AddChatTextFromTid(uint32_t, int32_t) override {}
    void DispatchEvent(uint32_t eventId) override { events.push_back(eventId); }
    void SendPartyAddMember() override {}
    void SendPartyRemoveMember(uint32_t) override {}
    void SendPartyPrivateMessage(uint32_t, const std::u16string&) override {}
    void SendPartyAccept() override {}
    void SendPartyDecline() override {}

    uint64_t playerId = 0;
    std::map<uint64_t, std::u16string> names;
    std::vector<uint32_t> events;
};
} // namespace qm::test
