// Party members and pets answer from the game systems' lists, the chat channel from the chat
// handler; the object manager's status requests go out through the mobile-status handler.
#include "app/shell/AppGameSystemsServices.h"

#include "app/settings/SettingsServices.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/handlers/MobileStatusPacketHandler.h"
#include "game/systems/PartyList.h"
#include "world/objects/ObjectManagerServices.h"

namespace
{
constexpr size_t kMaxSavedChannel = 127;

bool IsPetId(uint64_t id)
{
    const PetList* pets = GetPetList();
    return pets != nullptr && pets->Contains(id);
}

bool IsPartyMemberId(uint64_t id)
{
    const PartyList* party = GetPartyList();
    return party != nullptr && party->ContainsEntry(id);
}

class AppObjectManagerGameSystems final : public IObjectManagerGameSystems
{
public:
    bool IsPet(uint64_t id) override { return IsPetId(id); }
    bool IsPartyMember(uint64_t id) override { return IsPartyMemberId(id); }
    // The object manager's ids carry the serial in their low 32 bits.
    void SendStatusRequest(uint64_t id) override { ::SendStatusRequest(static_cast<uint32_t>(id)); }
};

class AppSettingsGameSystems final : public ISettingsGameSystems
{
public:
    bool IsInPartyOrPets(uint32_t objectId) override
    {
        return IsPartyMemberId(objectId) || IsPetId(objectId);
    }
    // The character file keeps narrow text: each character's low byte, at most 127 of them.
    bool GetCurrentChatChannel(std::string& channel) override
    {
        const ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Get();
        if (chat == nullptr)
            return false;
        const std::u16string& current = chat->GetCurrentChannel();
        channel.clear();
        for (size_t i = 0; i < current.size() && i < kMaxSavedChannel; ++i)
            channel.push_back(static_cast<char>(current[i] & 0xFF));
        return true;
    }
};

AppObjectManagerGameSystems s_objectManager;
AppSettingsGameSystems s_settings;

} // namespace

void InstallAppGameSystemsServices()
{
    ServiceSlot<IObjectManagerGameSystems>::Install(&s_objectManager);
    ServiceSlot<ISettingsGameSystems>::Install(&s_settings);
}

void RemoveAppGameSystemsServices()
{
    ServiceSlot<IObjectManagerGameSystems>::Remove(&s_objectManager);
    ServiceSlot<ISettingsGameSystems>::Remove(&s_settings);
}
