// The party and pet lists, the invitation answers and the party's slash commands.
#include "game/systems/PartyList.h"

#include "game/systems/PartySystemServices.h"

#include <algorithm>
#include <memory>

namespace
{

constexpr uint32_t kNoPartyToLeaveText = 3000211;
constexpr uint32_t kNoInviteInPartyText = 3000221;
constexpr uint32_t kNoInviteText = 3000222;
constexpr uint32_t kNoInviteToDeclineInPartyText = 3000223;
constexpr uint32_t kNoInviteToDeclineText = 3000238;
constexpr uint32_t kHighestMemberNumber = 10;

std::unique_ptr<PartyList>& PartySlot()
{
    static std::unique_ptr<PartyList> list;
    return list;
}

std::unique_ptr<PetList>& PetSlot()
{
    static std::unique_ptr<PetList> list;
    return list;
}

template <typename Value> void WriteOnChange(Value& field, Value value)
{
    if (field != value)
        field = value;
}

void AddPartyText(uint32_t textId)
{
    if (IPartySystemServices* services = ServiceSlot<IPartySystemServices>::GetInstalled())
        services->AddChatTextFromTid(textId, kPartyChatChannel);
}

bool IsSpace(char16_t c)
{
    return c == u' ';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The member number of "t<n>", leading blanks allowed; 0 when there is no number in range.
// digits receives the count of digits of n itself, blanks the blanks before it.
uint32_t ReadMemberNumber(const std::u16string& rest, size_t& blanks, size_t& digits)
{
    size_t position = 1;
    while (position < rest.size() && IsSpace(rest[position]))
        ++position;
    blanks = position - 1;
    uint32_t number = 0;
    bool any = false;
    while (position < rest.size() && IsDigit(rest[position]))
    {
        number = number * 10 + static_cast<uint32_t>(rest[position] - u'0');
        any = true;
        ++position;
        if (number > kHighestMemberNumber)
            return 0;
    }
    if (!any || number == 0)
        return 0;
    digits = number >= 10 ? 2 : 1;
    return number;
}

void SendToMember(const std::u16string& rest, uint32_t number, size_t blanks, size_t digits)
{
    const PartyList* party = GetPartyList();
    IPartySystemServices* services = ServiceSlot<IPartySystemServices>::GetInstalled();
    if (party == nullptr || services == nullptr)
        return;
    const uint64_t member = party->GetMember(number - 1);
    if (member == 0)
        return;
    const size_t start = std::min(rest.size(), 1 + blanks + digits);
    services->SendPartyPrivateMessage(static_cast<uint32_t>(member), rest.substr(start));
}

void LeaveParty(IPartySystemServices* services)
{
    const uint64_t player = services != nullptr ? services->GetPlayerId() : 0;
    if (player != 0)
        services->SendPartyRemoveMember(static_cast<uint32_t>(player));
}

} // namespace

void PartyList::AddMember(uint64_t id)
{
    if (ContainsEntry(id))
        return;
    Append(id);
    std::u16string name;
    if (IPartySystemServices* services = ServiceSlot<IPartySystemServices>::GetInstalled();
        services != nullptr && services->FindItemPropertiesName(id, name))
    {
        SetMemberName(id, name);
    }
}

void PartyList::RemoveMember(uint64_t id)
{
    RemoveEntry(id);
    m_names.erase(id);
}

void PartyList::SetMemberName(uint64_t id, const std::u16string& name)
{
    m_names.emplace(id, name);
}

std::u16string PartyList::GetMemberName(uint64_t id) const
{
    const auto found = m_names.find(id);
    return found != m_names.end() ? found->second : std::u16string();
}

void PartyList::Clear()
{
    ObjectIdList::Clear();
    m_names.clear();
}

void PartyList::SetAmLootable(uint8_t value)
{
    WriteOnChange(m_amLootable, value);
}

void PartyList::SetIsLeader(uint8_t value)
{
    WriteOnChange(m_isLeader, value);
}

void PartyList::SetInviterId(uint64_t id)
{
    WriteOnChange(m_inviterId, id);
}

void PartyList::SetInvitePending(uint8_t value)
{
    WriteOnChange(m_invitePending, value);
}

void PartyList::AcceptInvite()
{
    if (m_invitePending != 0)
    {
        if (IPartySystemServices* services = ServiceSlot<IPartySystemServices>::GetInstalled())
            services->SendPartyAccept();
    }
    else
    {
        AddPartyText(GetMemberCount() > 0 ? kNoInviteInPartyText : kNoInviteText);
    }
    SetInvitePending(0);
}

void PartyList::DeclineInvite()
{
    if (m_invitePending != 0)
    {
        if (IPartySystemServices* services = ServiceSlot<IPartySystemServices>::GetInstalled())
            services->SendPartyDecline();
    }
    else
    {
        AddPartyText(GetMemberCount() > 0 ? kNoInviteToDeclineInPartyText : kNoInviteToDeclineText);
    }
    SetInvitePending(0);
}

PartyList* CreatePartyList()
{
    if (!PartySlot())
        PartySlot() = std::make_unique<PartyList>();
    return PartySlot().get();
}

PartyList* GetPartyList()
{
    return PartySlot().get();
}

void DestroyPartyList()
{
    PartySlot().reset();
}

PetList* CreatePetList()
{
    if (!PetSlot())
        PetSlot() = std::make_unique<PetList>();
    return PetSlot().get();
}

PetList* GetPetList()
{
    return PetSlot().get();
}

void DestroyPetList()
{
    PetSlot().reset();
}

bool HandlePartySlashCommand(const std::u16string& text)
{
    if (text.empty() || text[0] != u'/')
        return false;
    const std::u16string rest = text.substr(1);

    size_t wordStart = 0;
    while (wordStart < rest.size() && IsSpace(rest[wordStart]))
        ++wordStart;
    std::u16string word;
    for (size_t i = wordStart; i < rest.size() && !IsSpace(rest[i]); ++i)
    {
        const char16_t c = rest[i];
        word.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
    }

    size_t blanks = 0;
    size_t digits = 0;
    uint32_t memberNumber = 0;
    if (!rest.empty() && (rest[0] == u't' || rest[0] == u'T'))
        memberNumber = ReadMemberNumber(rest, blanks, digits);
    if (memberNumber != 0)
    {
        SendToMember(rest, memberNumber, blanks, digits);
        return true;
    }

    IPartySystemServices* services = ServiceSlot<IPartySystemServices>::GetInstalled();
    PartyList* party = GetPartyList();
    if (word == u"quit")
    {
        LeaveParty(services);
        return true;
    }
    if (word == u"rem")
    {
        if (party != nullptr && party->GetMemberCount() > 0)
            LeaveParty(services);
        else
            AddPartyText(kNoPartyToLeaveText);
        return true;
    }
    if (word == u"add")
    {
        const int32_t cursor = services != nullptr ? services->GetCursorKind() : 0;
        if (services != nullptr && cursor != 2 && cursor != 3 && cursor != 4)
            services->SendPartyAddMember();
        return true;
    }
    if (word == u"list")
        return true;
    if (word == u"accept" || word == u"decline")
    {
        if (party != nullptr)
        {
            if (word == u"accept")
                party->AcceptInvite();
            else
                party->DeclineInvite();
        }
        if (services != nullptr)
            services->DispatchEvent(kClosePartyInviteEvent);
        return true;
    }
    return false;
}
