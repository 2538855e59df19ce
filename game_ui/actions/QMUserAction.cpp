// The common part of every user action: availability under the targeting mode, the saved
// attributes and the resolution of a target type into an object id.
#include "game_ui/actions/QMUserAction.h"

#include "game/handlers/HandlerServices.h"
#include "game_ui/actions/UserActionTypes.h"
#include "game_ui/interface/InterfaceShell.h"
#include "world/objects/ObjectServices.h"

#include <cstring>
#include <tinyxml.h>

namespace qm_actions
{
namespace
{
constexpr const char* kTargetTypeNames[kTargetTypeCount] = {"None", "Current", "Cursor", "Self", "ObjectId"};

// The current target of the targeting of the user actions (0 while there is none).
uint64_t CurrentTargetId()
{
    ITargetingService* targeting = ServiceSlot<ITargetingService>::GetInstalled();
    return targeting != nullptr ? targeting->GetCurrentTarget() : 0;
}
} // namespace

const UserActionPtr& NoUserAction()
{
    static const UserActionPtr none;
    return none;
}

const char* GetTargetTypeName(int32_t targetType)
{
    return targetType >= 0 && targetType < kTargetTypeCount ? kTargetTypeNames[targetType] : nullptr;
}

int32_t FindTargetTypeByName(const char* name)
{
    if (name == nullptr)
        return kTargetNone;
    for (int32_t type = 0; type < kTargetTypeCount; ++type)
    {
        if (std::strcmp(name, kTargetTypeNames[type]) == 0)
            return type;
    }
    return kTargetNone;
}

bool IsLegacyTargetingOn()
{
    return GetService<qm_interface::IInterfaceSettings>().IsLegacyTargeting();
}

bool QMUserAction::IsEnabled() const
{
    const uint32_t mode = IsLegacyTargetingOn() ? kModeLegacyTargeting : kModeStandardTargeting;
    return (m_availableModes & mode) != 0;
}

bool QMUserAction::Save(TiXmlElement& element) const
{
    // The factory names are the type table's, so a type whose family is missing still saves.
    if (const char* name = GetUserActionFactoryName(GetType()))
        element.SetAttribute("type", name);
    element.SetAttribute("id", static_cast<int>(GetId()));
    element.SetAttribute("iconId", static_cast<int>(GetIconId()));
    // A target type stored out of range (scripts set it unchecked) is not saved: it loads as None.
    const int32_t targetType = GetTargetType();
    const char* targetName = GetTargetTypeName(targetType);
    if (targetType != kTargetNone && targetName != nullptr)
    {
        element.SetAttribute("targetType", targetName);
        if (targetType == kTargetObjectId)
            element.SetAttribute("targetId", static_cast<int>(m_targetId));
    }
    return true;
}

uint64_t ResolveTargetId(int32_t targetType, const QMUserAction& action)
{
    if (targetType != kTargetCurrent && targetType != kTargetSelf && targetType != kTargetObjectId)
        return 0;
    if (IsLegacyTargetingOn() && !action.GetForceTarget())
        return 0;
    switch (targetType)
    {
    case kTargetCurrent:
        return CurrentTargetId();
    case kTargetSelf:
        return GetWorldPlayerId();
    default:
        return FindWorldObject(action.GetTargetId()) != nullptr ? action.GetTargetId() : 0;
    }
}
} // namespace qm_actions
