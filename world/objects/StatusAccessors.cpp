// Mobile status accessors, notoriety and health-bar state.
#include "world/objects/StatusAccessors.h"

#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentMobileStatus.h"

#include <initializer_list>

namespace
{

constexpr uint8_t kCorpseNotoriety = 4;
// Account flag that switches the notoriety rules on everywhere.
constexpr uint32_t kAccountFlagNotorietyRules = 0x4;
constexpr int32_t kStatusGargoyleRace = 3;

int8_t SignedNotoriety(uint64_t id)
{
    return static_cast<int8_t>(GetObjectNotoriety(id));
}

bool OneOf(int8_t value, std::initializer_list<int8_t> set)
{
    for (const int8_t candidate : set)
    {
        if (candidate == value)
        {
            return true;
        }
    }
    return false;
}

} // namespace

QMObjectComponentMobileStatus* FindMobileStatus(const std::shared_ptr<IQMObject>& object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    // The object's map keeps the component alive for as long as the caller holds the object.
    const QMObjectComponentPtr component = object->GetComponent(kComponentStatus);
    return FindMobileStatus(component != nullptr ? component->AsObjectStatus() : nullptr);
}

QMObjectComponentMobileStatus* FindMobileStatus(QMObjectComponentObjectStatus* status)
{
    if (status == nullptr)
    {
        return nullptr;
    }
    const int32_t kind = status->GetStatusKind();
    if (kind != kStatusMobile && kind != kStatusPlayer)
    {
        return nullptr;
    }
    return static_cast<QMObjectComponentMobileStatus*>(status);
}

QMMobileStatusBlock* GetMobileStatus(const std::shared_ptr<IQMObject>& object)
{
    QMObjectComponentMobileStatus* status = FindMobileStatus(object);
    return status != nullptr ? &status->GetStatusBlock() : nullptr;
}

bool GetMobileWarMode(int32_t& warMode, const std::shared_ptr<IQMObject>& object)
{
    const QMMobileStatusBlock* status = GetMobileStatus(object);
    if (status == nullptr)
    {
        return false;
    }
    warMode = status->warMode;
    return true;
}

bool GetMobileWarAndFlying(int32_t& warMode, int32_t& flying, const std::shared_ptr<IQMObject>& object)
{
    const QMMobileStatusBlock* status = GetMobileStatus(object);
    if (status == nullptr)
    {
        return false;
    }
    warMode = status->warMode;
    flying = status->flying;
    return true;
}

bool GetMobileRace(int32_t& race, const std::shared_ptr<IQMObject>& object)
{
    const QMMobileStatusBlock* status = GetMobileStatus(object);
    if (status == nullptr)
    {
        return false;
    }
    race = status->Race;
    return true;
}

bool GetMobileFlying(int32_t& flying, const std::shared_ptr<IQMObject>& object)
{
    const QMMobileStatusBlock* status = GetMobileStatus(object);
    if (status == nullptr)
    {
        return false;
    }
    flying = status->flying;
    return true;
}

bool SetMobileWarMode(int32_t value, const std::shared_ptr<IQMObject>& object)
{
    QMObjectComponentMobileStatus* status = FindMobileStatus(object);
    if (status == nullptr)
    {
        return false;
    }
    status->SetWarMode(value);
    return true;
}

bool SetMobileFlying(int32_t value, const std::shared_ptr<IQMObject>& object)
{
    QMObjectComponentMobileStatus* status = FindMobileStatus(object);
    if (status == nullptr)
    {
        return false;
    }
    status->SetFlying(value);
    return true;
}

bool SetGargoyleFlying(bool value, const std::shared_ptr<IQMObject>& object)
{
    QMObjectComponentMobileStatus* status = FindMobileStatus(object);
    if (status == nullptr || status->GetStatusBlock().Race != kStatusGargoyleRace ||
        !IsFlyingAnimationEnabled())
    {
        return false;
    }
    status->SetFlying(value ? 1 : 0);
    return true;
}

uint8_t GetObjectNotoriety(uint64_t id)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(id);
    return object != nullptr ? GetObjectNotoriety(*object, GetMobileStatus(object)) : 0;
}

uint8_t GetObjectNotoriety(const IQMObject& object, const QMMobileStatusBlock* status)
{
    if (status != nullptr)
    {
        return static_cast<uint8_t>(status->Notoriety);
    }
    return object.IsCorpse() ? kCorpseNotoriety : 0;
}

void SetObjectNotoriety(uint64_t id, uint8_t notoriety)
{
    QMMobileStatusBlock* status = GetMobileStatus(FindWorldObject(id));
    if (status == nullptr || status->Notoriety == notoriety)
    {
        return;
    }
    status->Notoriety = notoriety;
    if (IUserActionsAccess* const userActions = ServiceSlot<IUserActionsAccess>::GetInstalled())
    {
        userActions->RefreshHealthBar(id);
    }
    if (IGameInterfaceAccess* const gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
    {
        gameInterface->UpdateMiniModel(id, kMiniModelMobileName);
    }
}

int32_t GetHealthBarVisualState(const QMMobileStatusBlock& status)
{
    if (status.healthBarFlags[1] != 0)
    {
        return 1;
    }
    return status.healthBarFlags[2] != 0 ? 2 : 0;
}

void SetHealthBarFlag(QMMobileStatusBlock& status, uint32_t index, uint8_t value)
{
    if (index < 3)
    {
        status.healthBarFlags[index] = value;
    }
}

void ClearHealthBarFlags(QMMobileStatusBlock& status)
{
    for (uint8_t& flag : status.healthBarFlags)
    {
        flag = 0;
    }
}

bool IsGargoyle(const QMMobileStatusBlock& status)
{
    return status.Race == kStatusGargoyleRace;
}

int32_t GetRace(const QMMobileStatusBlock& status)
{
    return status.Race;
}

const char16_t* GetPlayerName()
{
    const QMMobileStatusBlock* status = GetMobileStatus(GetWorldPlayer());
    return status != nullptr ? status->MobName : nullptr;
}

bool NotorietyRulesActive()
{
    ILoginAccess* login = ServiceSlot<ILoginAccess>::GetInstalled();
    if (login != nullptr && (login->GetAccountFlags() & kAccountFlagNotorietyRules) != 0)
    {
        return true;
    }
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    return player != nullptr && player->GetFacet() == 0;
}

bool MatchesNotorietyRule1(uint64_t sourceId, uint64_t targetId)
{
    return OneOf(SignedNotoriety(sourceId), {1, 2}) && OneOf(SignedNotoriety(targetId), {0, 1, 2});
}

bool MatchesNotorietyRule2(uint64_t sourceId, uint64_t targetId)
{
    return OneOf(SignedNotoriety(sourceId), {0, 1, 2}) && OneOf(SignedNotoriety(targetId), {4, 5, 6});
}

bool IsNotorietyRuleHit(uint64_t sourceId, uint64_t targetId, uint8_t kind)
{
    if (!NotorietyRulesActive())
    {
        return false;
    }
    return (kind == 1 && MatchesNotorietyRule1(sourceId, targetId)) ||
           (kind == 2 && MatchesNotorietyRule2(sourceId, targetId));
}

bool IsAttackableNotoriety(uint64_t id)
{
    return OneOf(SignedNotoriety(id), {3, 4, 5, 6});
}
