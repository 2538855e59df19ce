// Spell, skill, ability, item, kind-of-item, virtue, repeat, dismount and bandage actions, the
// last-used state and the request operations.
#include "game_ui/actions/ActingActions.h"

#include "files/gamedata/GameData.h"
#include "game/handlers/PlayerRequests.h"
#include "game/handlers/TargetPacketHandler.h"
#include "game_ui/actions/Abilities.h"
#include "game_ui/actions/ActingWorld.h"
#include "game_ui/actions/ObjectTypeIndex.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/actions/TargetingScripts.h"
#include "game_ui/actions/TargetingWorld.h"
#include "net/core/GameRequests.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tinyxml.h>
#include <utility>

namespace qm_actions
{
namespace
{
constexpr uint32_t kSelfUseIdBit = 0x80000000u;
constexpr int32_t kTypeUseSkill = 4;
constexpr int32_t kTypeInvokeVirtue = 13;
// The ability row's integer field that holds the spell number the server knows.
constexpr int32_t kSpellNumberField = 2;
// The bandages are looked for in the backpack, then in the container worn on layer 12.
constexpr int32_t kBandageLayers[] = {QMObjectComponentEquipment::kBackpackLayer, 12};
// The skills a reduced skill list offers.
constexpr uint32_t kReducedSkills[] = {0,  1,  2,  3,  4,  5,  7,  9,  11, 13, 14, 15, 16,
                                       17, 18, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 33,
                                       34, 35, 38, 39, 40, 41, 42, 43, 44, 45, 46, 48, 50};

void SetActingUseRequest(const char* field, uint32_t value)
{
    GetService<ITargetingScripts>().SetScriptNumber((std::string("GameData.UseRequests.") + field).c_str(),
                                                    value);
}

void PublishActingUse(const char* field, uint32_t value, uint64_t target, uint32_t eventId)
{
    SetActingUseRequest(field, value);
    SetActingUseRequest("UseTarget", static_cast<uint32_t>(target));
    GetService<ITargetingScripts>().DispatchEvent(eventId);
}

bool UseTargetedRequestForm(uint64_t target)
{
    return target != 0 && HasCharacterListFlag(kCharacterListTargetedRequests);
}

// The mount bookkeeping of a use: used while mounted, nothing is to be mounted.
void NoteUseForMount(uint64_t objectId, bool mounted)
{
    if (mounted)
    {
        GetActingWorld().SetMountCandidate(0);
        GetService<ITargetingScripts>().SetScriptNumber("WindowData.MountedObjId", 0);
    }
    else
    {
        GetActingWorld().SetMountCandidate(objectId);
    }
}

void SendActingUse(uint32_t objectId, uint64_t target)
{
    if (UseTargetedRequestForm(target))
        TargetPacketHandler::SendUseItemOnTarget(objectId, static_cast<uint32_t>(target));
    else
        SendUseObjectRequest(objectId);
}

uint64_t FindCarriedBandage()
{
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetPlayerEquipment();
    const uint64_t last = GetLastUsedState().bandageId;
    for (int32_t layer : kBandageLayers)
    {
        const std::shared_ptr<IQMObject> holder = FindWorldObject(equipment->GetLayerItem(layer));
        const auto container = holder != nullptr ? std::dynamic_pointer_cast<QMObjectComponentContainer>(
                                                       holder->GetComponent(kComponentContainer))
                                                 : nullptr;
        if (container == nullptr)
            continue;
        if (last != 0 && container->Contains(last))
            return last;
        for (uint64_t id : container->GetContents())
        {
            const std::shared_ptr<IQMObject> item = FindWorldObject(id);
            if (item != nullptr && (item->GetType() & 0xFFFF) == kBandageType)
                return id;
        }
    }
    return 0;
}
} // namespace

LastUsedState& GetLastUsedState()
{
    static LastUsedState state;
    return state;
}

// ---- Spells, abilities, skills -----------------------------------------------------------------

int32_t QMUserActionCastSpell::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    const AbilityRecord* row = FindAbilityRecord(GetId());
    if (row == nullptr)
        return kExecuteNoEffect;
    const uint64_t target = ResolveTargetId(GetTargetType(), *this);
    const auto number = static_cast<uint16_t>(row->values[kSpellNumberField]);
    if (UseTargetedRequestForm(target))
        SendCastSpellAtTargetRequest(number, static_cast<uint32_t>(target));
    else
        SendCastSpellRequest(number);
    GetLastUsedState().spellId = GetId();
    if (GetId() != 0)
        PublishActingUse("UseSpellcast", GetId(), target, kEventSpellUseRequest);
    return kExecuteFinished;
}

int32_t QMUserActionWeaponAbility::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    UseWeaponAbility(static_cast<int32_t>(GetId()));
    return kExecuteFinished;
}

int32_t QMUserActionRacialAbility::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    if (GetId() == 0)
        return kExecuteNoEffect;
    const uint64_t target = ResolveTargetId(GetTargetType(), *this);
    SendRacialAbilityRequest(static_cast<uint16_t>(GetId()), static_cast<uint32_t>(target));
    return kExecuteFinished;
}

int32_t QMUserActionUseSkill::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    const uint64_t target = ResolveTargetId(GetTargetType(), *this);
    if (UseTargetedRequestForm(target))
        SendUseSkillOnTargetRequest(static_cast<uint16_t>(GetId()), static_cast<uint32_t>(target));
    else
        SendUseSkillRequest(GetId());
    GetLastUsedState().skillId = GetId();
    if (GetId() != 0)
        PublishActingUse("UseSkill", GetId(), target, kEventSkillUseRequest);
    return kExecuteFinished;
}

// ---- Objects -----------------------------------------------------------------------------------

int32_t QMUserActionUseItem::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    const uint32_t id = GetId();
    const uint64_t target = ResolveTargetId(GetTargetType(), *this);
    const std::shared_ptr<IQMObject> object = FindWorldObject(id);
    if (object == nullptr || (object->GetId() >> 32) != 0)
        return kExecuteNoEffect;
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    const bool mounted = IsPlayerMounted();
    const bool self = player != nullptr && id == player->GetId();
    uint32_t sent = id;
    if (self && (m_directUse || !mounted))
        sent |= kSelfUseIdBit;
    int32_t warMode = 0;
    if (player == nullptr || !GetService<ITargetingWorld>().GetPlayerWarMode(warMode))
        return kExecuteNoEffect;
    if (!m_directUse && !self && object->IsMobile() &&
        (object->CountsAsMobile() || object->HasComponent(kComponentMovement)) && warMode == 1)
    {
        // Using a mobile in war mode attacks it.
        GetTargeting().SetCurrentTarget(id, kCurrentTargetMobile);
        GetTargeting().AttackCurrentTargetIfWarMode();
    }
    else
    {
        NoteUseForMount(id, mounted);
        SendActingUse(sent, target);
    }
    LastUsedState& last = GetLastUsedState();
    last.objectId = id;
    last.objectWasType = false;
    if ((object->GetType() & 0xFFFF) == kBandageType)
        last.bandageId = id;
    if (id != 0)
        PublishActingUse("UseItem", sent, target, kEventItemUseRequest);
    return kExecuteFinished;
}

int32_t QMUserActionUseObjectType::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    const uint64_t target = ResolveTargetId(GetTargetType(), *this);
    const uint64_t objectId = GetObjectTypeIndex().GetNextObjectId(GetId());
    const std::shared_ptr<IQMObject> object = objectId != 0 ? FindWorldObject(objectId) : nullptr;
    if (object == nullptr || (object->GetId() >> 32) != 0)
        return kExecuteNoEffect;
    NoteUseForMount(objectId, GetWorldPlayer() != nullptr && IsPlayerMounted());
    SendActingUse(static_cast<uint32_t>(objectId), target);
    LastUsedState& last = GetLastUsedState();
    last.objectType = GetId();
    last.objectWasType = true;
    PublishActingUse("UseItem", static_cast<uint32_t>(objectId), target, kEventItemUseRequest);
    return kExecuteFinished;
}

bool QMUserActionUseObjectType::Save(TiXmlElement& element) const
{
    QMUserAction::Save(element);
    element.SetAttribute("iconObjectType", m_iconObjectType);
    element.SetAttribute("iconObjectHue", m_iconObjectHue);
    return true;
}

UserActionPtr QMUserActionUseObjectTypeFactory::CreateFromSettings(const TiXmlElement& element) const
{
    UserActionPtr action = QMUserActionFactory::CreateFromSettings(element);
    auto* useType = dynamic_cast<QMUserActionUseObjectType*>(action.get());
    if (useType == nullptr)
        return nullptr;
    // Leading digits count; what follows them is ignored.
    const auto leading = [&](const char* name)
    {
        const char* text = element.Attribute(name);
        return static_cast<uint16_t>(text != nullptr ? std::strtoul(text, nullptr, 10) : 0);
    };
    useType->SetIcon(leading("iconObjectType"), leading("iconObjectHue"));
    return action;
}

int32_t QMUserActionInvokeVirtue::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    SendInvokeVirtueRequest(static_cast<int32_t>(GetId()));
    if (const uint64_t player = GetWorldPlayerId(); player != 0)
    {
        SetActingUseRequest("UseVirtue", static_cast<uint32_t>(player));
        SetActingUseRequest("UseTarget", 0);
    }
    return kExecuteFinished;
}

// ---- Repeats -----------------------------------------------------------------------------------

template <int32_t kType, uint32_t kModes>
int32_t RepeatAction<kType, kModes>::Execute(float elapsedSeconds, bool interrupt)
{
    if constexpr (kType == 17)
    {
        if (IsLegacyTargetingOn())
            return kExecuteNoEffect;
    }
    if (m_inner == nullptr)
    {
        const LastUsedState& last = GetLastUsedState();
        int32_t innerType = kTypeUseItem;
        uint32_t source = 0;
        if constexpr (kType == 14)
        {
            innerType = kTypeUseSkill;
            source = last.skillId;
        }
        else if constexpr (kType == 15)
        {
            innerType = kTypeSpell;
            source = last.spellId;
        }
        else if constexpr (kType == 16)
        {
            innerType = last.objectWasType ? kTypeUseObjectType : kTypeUseItem;
            source = last.objectWasType ? last.objectType : last.objectId;
        }
        else
        {
            source = static_cast<uint32_t>(GetTargeting().GetCurrentTarget());
        }
        if (source != 0)
        {
            m_inner = MakeActingAction(innerType, source);
            if (m_inner != nullptr)
                m_inner->SetTargetType(this->GetTargetType());
        }
    }
    if (m_inner == nullptr)
        return kExecuteNoEffect;
    const int32_t result = m_inner->Execute(elapsedSeconds, interrupt);
    if (result == kExecuteFinished || result == kExecuteNoEffect)
        m_inner.reset();
    return result;
}

template class RepeatAction<14>;
template class RepeatAction<15>;
template class RepeatAction<16>;
template class RepeatAction<17, kModeStandardTargeting>;

// ---- Dismount and bandages ---------------------------------------------------------------------

int32_t QMUserActionDismount::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    const uint64_t player = GetWorldPlayerId();
    if (player != 0 && IsPlayerMounted())
    {
        NoteUseForMount(player, true);
        SendUseObjectRequest(static_cast<uint32_t>(player));
    }
    return kExecuteFinished;
}

template <int32_t kType, uint32_t kModes>
int32_t BandageAction<kType, kModes>::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    const uint64_t found =
        GetWorldPlayer() != nullptr && GetPlayerEquipment() != nullptr ? FindCarriedBandage() : 0;
    if (found == 0)
    {
        GetService<ITargetingScripts>().AddChatTextFromTid(kTextNoBandage, kNoBandageChannel);
        return kExecuteFinished;
    }
    UserActionPtr use = MakeActingAction(kTypeUseItem, static_cast<uint32_t>(found));
    if (use == nullptr)
        return kExecuteFinished;
    if constexpr (kType == 102)
    {
        use->SetTargetType(kTargetSelf);
        use->SetForceTarget(true);
    }
    else
    {
        use->SetTargetType(kTargetCurrent);
    }
    StartActingAction(std::move(use));
    return kExecuteFinished;
}

template class BandageAction<102, kModeStandardTargeting | kModeLegacyTargeting>;
template class BandageAction<103, kModeStandardTargeting>;

// ---- Requests ----------------------------------------------------------------------------------

UserActionPtr MakeActingAction(int32_t type, uint32_t id)
{
    const QMUserActionRegistry* registry = GetUserActionRegistry();
    const UserActionFactoryPtr factory = registry != nullptr ? registry->GetFactory(type) : nullptr;
    UserActionPtr action = factory != nullptr ? factory->Create() : nullptr;
    if (action != nullptr)
        action->SetId(id);
    return action;
}

void StartActingAction(UserActionPtr action)
{
    QMUserActionRegistry* registry = GetUserActionRegistry();
    if (action != nullptr && registry != nullptr)
        registry->SetActiveAction(std::move(action));
}

void RequestUseItem(uint32_t objectId, bool directUse)
{
    if (objectId == 0)
        return;
    UserActionPtr action = MakeActingAction(kTypeUseItem, objectId);
    if (auto* use = dynamic_cast<QMUserActionUseItem*>(action.get()))
        use->SetDirectUse(directUse);
    StartActingAction(std::move(action));
}

void RequestUseSkill(uint32_t skill)
{
    if (IsSkillAvailable(skill))
        StartActingAction(MakeActingAction(kTypeUseSkill, skill));
}

bool IsSkillAvailable(uint32_t skill)
{
    if (!HasCharacterListFlag(kCharacterListReducedSkills))
        return true;
    return std::find(std::begin(kReducedSkills), std::end(kReducedSkills), skill) != std::end(kReducedSkills);
}

void RequestInvokeVirtue(uint32_t virtue)
{
    StartActingAction(MakeActingAction(kTypeInvokeVirtue, virtue));
}
} // namespace qm_actions
