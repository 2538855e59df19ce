// The acting actions' factories and their script functions: starting spells, skills, abilities,
// item uses and virtues, and editing the delay, equipment, arm/disarm, kind-of-item and resource
// actions held by hotbar slots and macro steps.
#include "game_ui/actions/ActingActionFamily.h"

#include "game_ui/actions/ActingActions.h"
#include "game_ui/actions/ActingWorld.h"
#include "game_ui/actions/EquipmentActions.h"
#include "game_ui/actions/ObjectTypeIndex.h"
#include "game_ui/actions/UserActionItems.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "game_ui/interface/ScriptArguments.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <lua.hpp>

#include <string>
#include <utility>

namespace qm_actions
{
namespace
{
using qm_interface::TruncateScriptNumber;

constexpr uint8_t kEquipLayerProperty = 6;
constexpr int32_t kLastEquipLayer = 25;
constexpr uint32_t kNoEquipListItem = 0xFFFFFFFFu;

// A script number as an object id: the low 32 bits, so -1 is 4294967295.
uint32_t ActingScriptId(double value)
{
    LuaData number;
    number.SetNumber(value);
    return qm_interface::ScriptObjectSerial(number);
}

// The action of that class at the address in the first three numbers; null otherwise.
template <typename Action> Action* FindActingAction(const double* address)
{
    const UserActionPtr& action = FindUserAction(
        TruncateScriptNumber(address[0]), TruncateScriptNumber(address[1]), TruncateScriptNumber(address[2]));
    if (action == nullptr || action->GetType() != Action::kTypeId)
        return nullptr;
    return dynamic_cast<Action*>(action.get());
}

// Reads exactly count numbers; any other number of arguments is the host's invalid-parameters
// report.
bool ReadExactActingNumbers(lua_State* state, LuaNativeFunction function, int count, double* values)
{
    if (lua_gettop(state) != count)
    {
        if (LuaScriptHost* host = LuaScriptHost::FromState(state))
        {
            LuaData expected[2];
            for (int i = 0; i < count; ++i)
                expected[i].Preset(LuaData::kNumber);
            host->ReportInvalidParameters(state, function, lua_gettop(state), expected, count);
        }
        return false;
    }
    return LuaScriptHost::GetNumberParameters(state, function, count, values);
}

bool ActingInClick()
{
    return GetActingWorld().IsInClickHandler();
}

int ActingPushNumber(lua_State* state, double value)
{
    lua_pushnumber(state, value);
    return 1;
}

int ActingPushBoolean(lua_State* state, bool value)
{
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

// A new action of the type with the id, started while the user clicks.
template <int32_t kType> int StartOnClickFunction(lua_State* state)
{
    double id = 0.0;
    if (!LuaScriptHost::GetNumberParameters(state, &StartOnClickFunction<kType>, 1, &id))
        return 0;
    if (ActingInClick())
        StartActingAction(MakeActingAction(kType, ActingScriptId(id)));
    return 0;
}

// ---- Use item, spells, skills, virtues ---------------------------------------------------------

int UserActionUseItemFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    LuaData arguments[2] = {LuaData(LuaData::kNumber), LuaData(LuaData::kBoolean)};
    if (host == nullptr || !host->GetParameters(state, &UserActionUseItemFunction, 2, arguments))
        return 0;
    const uint32_t id = qm_interface::ScriptObjectSerial(arguments[0]);
    const bool directUse = arguments[1].GetBoolean();
    if (!ActingInClick())
    {
        // Outside a click only the player (the paperdoll) and the backpack may be used.
        const std::shared_ptr<QMObjectComponentEquipment> equipment = GetPlayerEquipment();
        const uint64_t backpack =
            equipment != nullptr ? equipment->GetLayerItem(QMObjectComponentEquipment::kBackpackLayer) : 0;
        const uint64_t player = GetWorldPlayerId();
        const bool allowed = (player != 0 && id == static_cast<uint32_t>(player)) ||
                             (backpack != 0 && id == static_cast<uint32_t>(backpack));
        if (!allowed)
            return 0;
    }
    RequestUseItem(id, directUse);
    return 0;
}

int UserActionCastSpellOnIdFunction(lua_State* state)
{
    double arguments[2];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionCastSpellOnIdFunction, 2, arguments) ||
        !ActingInClick())
        return 0;
    UserActionPtr action = MakeActingAction(kTypeSpell, ActingScriptId(arguments[0]));
    if (action == nullptr)
        return 0;
    action->SetTargetType(kTargetObjectId);
    action->SetTargetId(ActingScriptId(arguments[1]));
    action->SetForceTarget(true);
    StartActingAction(std::move(action));
    return 0;
}

int UserActionUseSkillFunction(lua_State* state)
{
    double skill = 0.0;
    if (LuaScriptHost::GetNumberParameters(state, &UserActionUseSkillFunction, 1, &skill) && ActingInClick())
        RequestUseSkill(ActingScriptId(skill));
    return 0;
}

int UserActionIsSkillAvalibleFunction(lua_State* state)
{
    double skill = 0.0;
    if (!ReadExactActingNumbers(state, &UserActionIsSkillAvalibleFunction, 1, &skill))
        return 0;
    return ActingPushBoolean(state, IsSkillAvailable(ActingScriptId(skill)));
}

int UserActionInvokeVirtueFunction(lua_State* state)
{
    double virtue = 0.0;
    if (ReadExactActingNumbers(state, &UserActionInvokeVirtueFunction, 1, &virtue))
        RequestInvokeVirtue(ActingScriptId(virtue));
    return 0;
}

// ---- Delay -------------------------------------------------------------------------------------

int UserActionDelayGetDelayFunction(lua_State* state)
{
    double address[3];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionDelayGetDelayFunction, 3, address))
        return 0;
    const QMUserActionDelay* delay = FindActingAction<QMUserActionDelay>(address);
    return delay != nullptr ? ActingPushNumber(state, delay->GetDelay()) : 0;
}

int UserActionDelaySetDelayFunction(lua_State* state)
{
    double arguments[4];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionDelaySetDelayFunction, 4, arguments))
        return 0;
    if (QMUserActionDelay* delay = FindActingAction<QMUserActionDelay>(arguments))
        delay->SetDelay(static_cast<float>(arguments[3]));
    return 0;
}

// ---- Equip items -------------------------------------------------------------------------------

int UserActionEquipItemsAddItemFunction(lua_State* state)
{
    double arguments[5];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionEquipItemsAddItemFunction, 5, arguments))
        return 0;
    QMUserActionEquipItems* equip = FindActingAction<QMUserActionEquipItems>(arguments);
    if (equip == nullptr)
        return ActingPushBoolean(state, false);
    const std::shared_ptr<const IQMObjectDefinition> definition =
        FindObjectDefinition(static_cast<uint32_t>(TruncateScriptNumber(arguments[4])));
    const uint32_t layer = definition != nullptr ? definition->GetProperty(kEquipLayerProperty) : 0;
    const bool wearable = layer >= 1 && layer <= static_cast<uint32_t>(kLastEquipLayer);
    return ActingPushBoolean(state, wearable && equip->AddItem(ActingScriptId(arguments[3])));
}

int UserActionEquipItemsAddEquippedItemsFunction(lua_State* state)
{
    double address[3];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionEquipItemsAddEquippedItemsFunction, 3, address))
        return 0;
    if (QMUserActionEquipItems* equip = FindActingAction<QMUserActionEquipItems>(address))
        equip->AddEquippedItems();
    return 0;
}

int UserActionEquipItemsRemoveItemFunction(lua_State* state)
{
    double arguments[4];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionEquipItemsRemoveItemFunction, 4, arguments))
        return 0;
    if (QMUserActionEquipItems* equip = FindActingAction<QMUserActionEquipItems>(arguments))
        equip->RemoveItem(ActingScriptId(arguments[3]));
    return 0;
}

int UserActionEquipItemsGetItemFunction(lua_State* state)
{
    double arguments[4];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionEquipItemsGetItemFunction, 4, arguments))
        return 0;
    const QMUserActionEquipItems* equip = FindActingAction<QMUserActionEquipItems>(arguments);
    if (equip == nullptr)
        return 0;
    const int32_t index = TruncateScriptNumber(arguments[3]);
    const std::vector<uint32_t>& items = equip->GetItems();
    return ActingPushNumber(state, index >= 0 && static_cast<size_t>(index) < items.size()
                                       ? items[static_cast<size_t>(index)]
                                       : kNoEquipListItem);
}

int UserActionEquipItemsGetNumItemsFunction(lua_State* state)
{
    double address[3];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionEquipItemsGetNumItemsFunction, 3, address))
        return 0;
    const QMUserActionEquipItems* equip = FindActingAction<QMUserActionEquipItems>(address);
    return equip != nullptr ? ActingPushNumber(state, static_cast<double>(equip->GetItems().size())) : 0;
}

// ---- Unequip layers ----------------------------------------------------------------------------

int UserActionAddSlotFunction(lua_State* state)
{
    double arguments[4];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionAddSlotFunction, 4, arguments))
        return 0;
    if (QMUserActionUnequipItems* unequip = FindActingAction<QMUserActionUnequipItems>(arguments))
        unequip->AddSlot(static_cast<uint8_t>(TruncateScriptNumber(arguments[3])));
    return 0;
}

int UserActionRemoveSlotFunction(lua_State* state)
{
    double arguments[4];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionRemoveSlotFunction, 4, arguments))
        return 0;
    if (QMUserActionUnequipItems* unequip = FindActingAction<QMUserActionUnequipItems>(arguments))
        unequip->RemoveSlot(static_cast<uint8_t>(TruncateScriptNumber(arguments[3])));
    return 0;
}

int UserActionFindSlotFunction(lua_State* state)
{
    double arguments[4];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionFindSlotFunction, 4, arguments))
        return 0;
    const QMUserActionUnequipItems* unequip = FindActingAction<QMUserActionUnequipItems>(arguments);
    if (unequip == nullptr)
        return 0;
    const int32_t layer = TruncateScriptNumber(arguments[3]);
    return ActingPushBoolean(state,
                             layer >= 0 && layer <= 0xFF && unequip->FindSlot(static_cast<uint8_t>(layer)));
}

int UserActionGetNumSlotsFunction(lua_State* state)
{
    double address[3];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionGetNumSlotsFunction, 3, address))
        return 0;
    const QMUserActionUnequipItems* unequip = FindActingAction<QMUserActionUnequipItems>(address);
    return unequip != nullptr ? ActingPushNumber(state, static_cast<double>(unequip->GetSlots().size())) : 0;
}

// ---- Arm and disarm ----------------------------------------------------------------------------

int UserActionArmDisarmSelectSlotFunction(lua_State* state)
{
    double arguments[4];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionArmDisarmSelectSlotFunction, 4, arguments))
        return 0;
    const int32_t layer = TruncateScriptNumber(arguments[3]);
    QMUserActionArmDisarm* arm = FindActingAction<QMUserActionArmDisarm>(arguments);
    if (arm != nullptr && layer >= 1 && layer <= kLastEquipLayer)
        arm->SetSlot(static_cast<uint8_t>(layer));
    return 0;
}

int UserActionArmDisarmGetSlotNumberFunction(lua_State* state)
{
    double address[3];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionArmDisarmGetSlotNumberFunction, 3, address))
        return 0;
    const QMUserActionArmDisarm* arm = FindActingAction<QMUserActionArmDisarm>(address);
    return arm != nullptr ? ActingPushNumber(state, arm->GetSlot()) : 0;
}

// ---- Use by kind -------------------------------------------------------------------------------

int UserActionUseObjectTypeSetIconObjectTypeHueFunction(lua_State* state)
{
    double arguments[5];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionUseObjectTypeSetIconObjectTypeHueFunction, 5,
                                            arguments))
        return 0;
    if (QMUserActionUseObjectType* useType = FindActingAction<QMUserActionUseObjectType>(arguments))
        useType->SetIcon(static_cast<uint16_t>(TruncateScriptNumber(arguments[3])),
                         static_cast<uint16_t>(TruncateScriptNumber(arguments[4])));
    return 0;
}

int UserActionUseObjectTypeGetIconObjectTypeHueFunction(lua_State* state)
{
    double address[3];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionUseObjectTypeGetIconObjectTypeHueFunction, 3,
                                            address))
        return 0;
    const QMUserActionUseObjectType* useType = FindActingAction<QMUserActionUseObjectType>(address);
    if (useType == nullptr)
        return 0;
    ActingPushNumber(state, useType->GetIconObjectType());
    ActingPushNumber(state, useType->GetIconObjectHue());
    return 2;
}

int UserActionGetSpecialIdFunction(lua_State* state)
{
    double arguments[2];
    if (!LuaScriptHost::GetNumberParameters(state, &UserActionGetSpecialIdFunction, 2, arguments))
        return 0;
    return ActingPushNumber(state, MakeSpecialId(static_cast<uint32_t>(TruncateScriptNumber(arguments[0])),
                                                 static_cast<uint32_t>(TruncateScriptNumber(arguments[1]))));
}

int UserActionUseObjectTypeGetObjectTypeHueFunction(lua_State* state)
{
    double specialId = 0.0;
    if (!ReadExactActingNumbers(state, &UserActionUseObjectTypeGetObjectTypeHueFunction, 1, &specialId))
        return 0;
    const uint32_t id = ActingScriptId(specialId);
    ActingPushNumber(state, id >> 16);
    ActingPushNumber(state, id & 0xFFFF);
    return 2;
}

int UserActionGetNextObjectIdFunction(lua_State* state)
{
    double specialId = 0.0;
    if (!ReadExactActingNumbers(state, &UserActionGetNextObjectIdFunction, 1, &specialId))
        return 0;
    return ActingPushNumber(
        state, static_cast<uint32_t>(GetObjectTypeIndex().GetNextObjectId(ActingScriptId(specialId))));
}

// ---- Target by resource ------------------------------------------------------------------------

// The setters: the resource action at the address gets the fourth number.
template <void (*Apply)(QMUserActionTargetByResource&, double)> int ResourceSetterFunction(lua_State* state)
{
    double arguments[4];
    if (!LuaScriptHost::GetNumberParameters(state, &ResourceSetterFunction<Apply>, 4, arguments))
        return 0;
    if (QMUserActionTargetByResource* resource = FindActingAction<QMUserActionTargetByResource>(arguments))
        Apply(*resource, arguments[3]);
    return 0;
}

template <double (*Read)(const QMUserActionTargetByResource&)> int ResourceGetterFunction(lua_State* state)
{
    double address[3];
    if (!LuaScriptHost::GetNumberParameters(state, &ResourceGetterFunction<Read>, 3, address))
        return 0;
    const QMUserActionTargetByResource* resource = FindActingAction<QMUserActionTargetByResource>(address);
    return resource != nullptr ? ActingPushNumber(state, Read(*resource)) : 0;
}

void SetUseObjectId(QMUserActionTargetByResource& resource, double value)
{
    resource.useObjectId = ActingScriptId(value);
}
void SetUseObjectInstanceId(QMUserActionTargetByResource& resource, double value)
{
    resource.SetUseObjectInstance(ActingScriptId(value));
}
void SetResourceType(QMUserActionTargetByResource& resource, double value)
{
    resource.resourceType = static_cast<uint16_t>(TruncateScriptNumber(value));
}
void SetResourceCategory(QMUserActionTargetByResource& resource, double value)
{
    resource.resourceCategory = ActingScriptId(value);
}
double GetUseObjectId(const QMUserActionTargetByResource& resource)
{
    return resource.useObjectId;
}
double GetUseObjectInstanceId(const QMUserActionTargetByResource& resource)
{
    return static_cast<uint32_t>(GetObjectTypeIndex().GetNextObjectId(resource.useObjectId));
}
double GetResourceType(const QMUserActionTargetByResource& resource)
{
    return resource.resourceType;
}
double GetResourceCategory(const QMUserActionTargetByResource& resource)
{
    return resource.resourceCategory;
}

void PublishResourceConstants(LuaScriptHost& host)
{
    // The setter writes on the script-variable host, so the path must be that host's.
    if (&host != GetScriptVarHost())
        return;
    LuaVariablePath path;
    if (!host.MakeVariablePath(0, path, "SystemData.UserAction"))
        return;
    const int parts = path.count;
    for (const ResourceConstant& constant : kResourceConstants)
    {
        if (host.MakeVariablePath(parts, path, constant.name))
            ScriptVarSetInt(path, constant.value);
    }
}

struct ActingFunctionEntry
{
    UserActionScriptGroup group;
    const char* name;
    LuaNativeFunction function;
};

// In registration order.
constexpr ActingFunctionEntry kActingFunctions[] = {
    {UserActionScriptGroup::kUseItem, "UserActionUseItem", &UserActionUseItemFunction},
    {UserActionScriptGroup::kCastSpell, "UserActionCastSpell", &StartOnClickFunction<kTypeSpell>},
    {UserActionScriptGroup::kCastSpell, "UserActionCastSpellOnId", &UserActionCastSpellOnIdFunction},
    {UserActionScriptGroup::kUseSkill, "UserActionUseSkill", &UserActionUseSkillFunction},
    {UserActionScriptGroup::kUseSkill, "UserActionIsSkillAvalible", &UserActionIsSkillAvalibleFunction},
    {UserActionScriptGroup::kDelay, "UserActionDelayGetDelay", &UserActionDelayGetDelayFunction},
    {UserActionScriptGroup::kDelay, "UserActionDelaySetDelay", &UserActionDelaySetDelayFunction},
    {UserActionScriptGroup::kEquipItems, "UserActionEquipItemsAddItem", &UserActionEquipItemsAddItemFunction},
    {UserActionScriptGroup::kEquipItems, "UserActionEquipItemsAddEquippedItems",
     &UserActionEquipItemsAddEquippedItemsFunction},
    {UserActionScriptGroup::kEquipItems, "UserActionEquipItemsRemoveItem",
     &UserActionEquipItemsRemoveItemFunction},
    {UserActionScriptGroup::kEquipItems, "UserActionEquipItemsGetItem", &UserActionEquipItemsGetItemFunction},
    {UserActionScriptGroup::kEquipItems, "UserActionEquipItemsGetNumItems",
     &UserActionEquipItemsGetNumItemsFunction},
    {UserActionScriptGroup::kSlots, "UserActionAddSlot", &UserActionAddSlotFunction},
    {UserActionScriptGroup::kSlots, "UserActionRemoveSlot", &UserActionRemoveSlotFunction},
    {UserActionScriptGroup::kSlots, "UserActionFindSlot", &UserActionFindSlotFunction},
    {UserActionScriptGroup::kSlots, "UserActionGetNumSlots", &UserActionGetNumSlotsFunction},
    {UserActionScriptGroup::kInvokeVirtue, "UserActionInvokeVirtue", &UserActionInvokeVirtueFunction},
    {UserActionScriptGroup::kArmDisarm, "UserActionArmDisarmSelectSlot",
     &UserActionArmDisarmSelectSlotFunction},
    {UserActionScriptGroup::kArmDisarm, "UserActionArmDisarmGetSlotNumber",
     &UserActionArmDisarmGetSlotNumberFunction},
    {UserActionScriptGroup::kUseObjectType, "UserActionUseObjectTypeSetIconObjectTypeHue",
     &UserActionUseObjectTypeSetIconObjectTypeHueFunction},
    {UserActionScriptGroup::kUseObjectType, "UserActionUseObjectTypeGetIconObjectTypeHue",
     &UserActionUseObjectTypeGetIconObjectTypeHueFunction},
    {UserActionScriptGroup::kUseObjectType, "UserActionGetSpecialId", &UserActionGetSpecialIdFunction},
    {UserActionScriptGroup::kUseObjectType, "UserActionUseObjectTypeGetObjectTypeHue",
     &UserActionUseObjectTypeGetObjectTypeHueFunction},
    {UserActionScriptGroup::kUseObjectType, "UserActionGetNextObjectId", &UserActionGetNextObjectIdFunction},
    {UserActionScriptGroup::kTargetByResource, "UserActionTargetByResourceSetUseObjectId",
     &ResourceSetterFunction<&SetUseObjectId>},
    {UserActionScriptGroup::kTargetByResource, "UserActionTargetByResourceSetUseObjectInstanceId",
     &ResourceSetterFunction<&SetUseObjectInstanceId>},
    {UserActionScriptGroup::kTargetByResource, "UserActionTargetByResourceSetResourceType",
     &ResourceSetterFunction<&SetResourceType>},
    {UserActionScriptGroup::kTargetByResource, "UserActionTargetByResourceSetResourceCategory",
     &ResourceSetterFunction<&SetResourceCategory>},
    {UserActionScriptGroup::kTargetByResource, "UserActionTargetByResourceGetUseObjectId",
     &ResourceGetterFunction<&GetUseObjectId>},
    {UserActionScriptGroup::kTargetByResource, "UserActionTargetByResourceGetUseObjectInstanceId",
     &ResourceGetterFunction<&GetUseObjectInstanceId>},
    {UserActionScriptGroup::kTargetByResource, "UserActionTargetByResourceGetResourceType",
     &ResourceGetterFunction<&GetResourceType>},
    {UserActionScriptGroup::kTargetByResource, "UserActionTargetByResourceGetResourceCategory",
     &ResourceGetterFunction<&GetResourceCategory>},
    {UserActionScriptGroup::kAbilities, "UserActionUseWeaponAbility", &StartOnClickFunction<2>},
    {UserActionScriptGroup::kAbilities, "UserActionUseRacialAbility", &StartOnClickFunction<3>},
};

template <typename Action> UserActionFactoryRow ActingRow()
{
    return {Action::kTypeId, std::make_shared<UserActionFactoryFor<Action>>()};
}

template <typename Action, typename Factory> UserActionFactoryRow ActingRowWith()
{
    return {Action::kTypeId, std::make_shared<Factory>()};
}
} // namespace

std::vector<UserActionFactoryRow> ActingActionFamily::MakeFactories() const
{
    return {
        ActingRow<QMUserActionCastSpell>(),
        ActingRow<QMUserActionWeaponAbility>(),
        ActingRow<QMUserActionRacialAbility>(),
        ActingRow<QMUserActionUseSkill>(),
        ActingRow<QMUserActionUseItem>(),
        ActingRowWith<QMUserActionUseObjectType, QMUserActionUseObjectTypeFactory>(),
        ActingRowWith<QMUserActionDelay, QMUserActionDelayFactory>(),
        ActingRowWith<QMUserActionEquipItems, QMUserActionEquipItemsFactory>(),
        ActingRowWith<QMUserActionUnequipItems, QMUserActionUnequipItemsFactory>(),
        ActingRow<QMUserActionInvokeVirtue>(),
        ActingRow<QMUserActionLastSkill>(),
        ActingRow<QMUserActionLastSpell>(),
        ActingRow<QMUserActionLastObject>(),
        ActingRow<QMUserActionUseTargetedObject>(),
        ActingRowWith<QMUserActionArmDisarm, QMUserActionArmDisarmFactory>(),
        ActingRow<QMUserActionDismount>(),
        ActingRowWith<QMUserActionTargetByResource, QMUserActionTargetByResourceFactory>(),
        ActingRow<QMUserActionEquipLastWeapon>(),
        ActingRow<QMUserActionBandageSelf>(),
        ActingRow<QMUserActionBandageSelectedTarget>(),
    };
}

void ActingActionFamily::RegisterLuaFunctions(UserActionScriptGroup group, LuaScriptHost& host) const
{
    for (const ActingFunctionEntry& entry : kActingFunctions)
    {
        if (entry.group == group)
            host.RegisterFunction(entry.name, entry.function);
    }
    if (group == UserActionScriptGroup::kTargetByResource)
        PublishResourceConstants(host);
}

const UserActionFamily& GetActingActionFamily()
{
    static const ActingActionFamily family;
    return family;
}
} // namespace qm_actions
